// A PNG file read straight into a texture gives the pixels of the general
// reader's picture made a texture, for every kind of file; damaged files
// give an error or a picture, never a crash.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "media_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the cache made of a file before pictures were read straight into textures.
std::vector<std::uint32_t> generalPixels(const engine::Image& image) {
    engine::RefPtr<engine::Texture> t(engine::Texture::fromImage(image));
    return {t->pixels(), t->pixels() + static_cast<std::size_t>(image.width) * image.height};
}

// Both readers agree: both refuse the file, or give the same pixels.
void expectSameAsGeneral(const Bytes& png, const std::string& what) {
    SCOPED_TRACE(what);
    const auto general = engine::decodePng(png);
    const auto direct = engine::decodePngTexture(png, "direct.png");
    ASSERT_EQ(direct.ok(), general.ok()) << "direct: " << direct.error() << "; general: " << general.error();
    if (!general) {
        EXPECT_FALSE(direct.error().empty());
        return;
    }
    engine::RefPtr<engine::Texture> t(*direct);
    ASSERT_EQ(t->width(), general->width);
    ASSERT_EQ(t->height(), general->height);
    EXPECT_EQ(t->file(), "direct.png");
    const std::vector<std::uint32_t> want = generalPixels(*general);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), t->pixels()));
}

// A file written by libpng itself, every filter allowed.
struct Kind {
    const char* name;
    int colorType;
    int bitDepth;
    int interlace = PNG_INTERLACE_NONE;
    std::function<void(png_structp, png_infop)> extra = {};
};

Bytes writePng(const Kind& kind, int w, int h) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), kind.bitDepth, kind.colorType,
                 kind.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
        png_set_PLTE(png, info, palette, 256);
    }
    if (kind.extra) kind.extra(png, info);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * channels * (kind.bitDepth == 16 ? 2 : 1);
    Bytes row(rowBytes);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            // Smooth runs, edges, every alpha from 0 to 255.
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<std::uint8_t>(i % 7 == 0 ? y * 37 + i : (i * i + y * 3) >> 2);
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(MediaPngDirect, EveryKindOfFileGivesTheGeneralReadersPixels) {
    const Kind kinds[] = {
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"RGB", PNG_COLOR_TYPE_RGB, 8},
        {"RGBA, sRGB", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE,
         [](png_structp p, png_infop i) { png_set_sRGB_gAMA_and_cHRM(p, i, PNG_sRGB_INTENT_PERCEPTUAL); }},
        {"RGBA, sRGB's gamma", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE,
         [](png_structp p, png_infop i) { png_set_gAMA_fixed(p, i, 45455); }},
        {"RGBA, linear gamma", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE,
         [](png_structp p, png_infop i) { png_set_gAMA_fixed(p, i, 100000); }},
        {"RGBA, primaries", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE,
         [](png_structp p, png_infop i) {
             png_set_cHRM_fixed(p, i, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
         }},
        {"RGB, transparent colour", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE,
         [](png_structp p, png_infop i) {
             png_color_16 key{};
             key.red = 0;
             key.green = 0;
             key.blue = 0;
             png_set_tRNS(p, i, nullptr, 0, &key);
         }},
        {"RGBA, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7},
        {"RGBA, 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"grey", PNG_COLOR_TYPE_GRAY, 8},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette with alpha", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE,
         [](png_structp p, png_infop i) {
             png_byte alpha[200];
             for (int k = 0; k < 200; ++k) alpha[k] = static_cast<png_byte>(k * 5 / 4);
             png_set_tRNS(p, i, alpha, 200, nullptr);
         }},
    };
    for (const Kind& kind : kinds)
        for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 23}}) {
            const Bytes png = writePng(kind, w, h);
            ASSERT_FALSE(png.empty()) << kind.name;
            expectSameAsGeneral(png, std::string(kind.name) + " " + std::to_string(w) + "x" + std::to_string(h));
        }
    engine::AutoreleasePool::instance().drain();
}

// A file made by hand from raw rows (each with its filter byte), so any of it can be damaged.
void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(out.size() - at))));
}

Bytes handMade(std::uint32_t w, std::uint32_t h, const Bytes& rows, const std::function<void(Bytes&)>& spoilZlib = {}) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, w);
    put32(header, h);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    chunk(out, "IHDR", header);
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    Bytes z(size);
    compress2(z.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 6);
    z.resize(size);
    if (spoilZlib) spoilZlib(z);
    // In two chunks, as writers split them.
    const auto half = static_cast<long>(z.size() / 2);
    chunk(out, "IDAT", Bytes(z.begin(), z.begin() + half));
    chunk(out, "IDAT", Bytes(z.begin() + half, z.end()));
    chunk(out, "IEND", {});
    return out;
}

// Rows of a w x h RGBA picture, each row's filter byte from the list in turn.
Bytes rawRows(int w, int h, const Bytes& filters) {
    Bytes rows;
    for (int y = 0; y < h; ++y) {
        rows.push_back(filters[static_cast<std::size_t>(y) % filters.size()]);
        for (int i = 0; i < w * 4; ++i) rows.push_back(static_cast<std::uint8_t>(i * 13 + y * 5));
    }
    return rows;
}

TEST(MediaPngDirect, DamagedFilesAreRefusedWithAReasonOrGiveAPicture) {
    const int w = 16, h = 12;
    const Bytes good = handMade(w, h, rawRows(w, h, {0, 1, 2, 3, 4}));
    expectSameAsGeneral(good, "every filter");

    // Cut anywhere: in the header, in the pixels, before the end chunk.
    for (std::size_t keep : {std::size_t{8}, std::size_t{20}, std::size_t{40}, good.size() / 2, good.size() - 12,
                             good.size() - 1})
        expectSameAsGeneral(Bytes(good.begin(), good.begin() + static_cast<long>(keep)),
                            "cut to " + std::to_string(keep) + " bytes");

    // A byte of the pixels changed, the chunk's CRC left as it was.
    Bytes crc = good;
    crc[8 + 25 + 8 + 3] ^= 0x40;
    expectSameAsGeneral(crc, "wrong CRC");
    EXPECT_FALSE(engine::decodePngTexture(crc));

    // A row whose filter byte is none of the five.
    const Bytes filter = handMade(w, h, rawRows(w, h, {0, 1, 7}));
    expectSameAsGeneral(filter, "bad filter byte");
    EXPECT_FALSE(engine::decodePngTexture(filter));

    // Fewer rows than the header says, and more.
    expectSameAsGeneral(handMade(w, h, rawRows(w, h - 3, {1})), "rows missing");
    expectSameAsGeneral(handMade(w, h, rawRows(w, h + 3, {1})), "rows over");

    // The zlib stream's checksum wrong, every chunk's CRC right: the CRCs
    // vouch for every byte, so the direct reader gives the picture.
    const Bytes adler = handMade(w, h, rawRows(w, h, {2}), [](Bytes& z) { z.back() ^= 1; });
    const auto read = engine::decodePngTexture(adler);
    ASSERT_TRUE(read) << read.error();
    const auto general = engine::decodePng(handMade(w, h, rawRows(w, h, {2})));
    ASSERT_TRUE(general);
    const std::vector<std::uint32_t> want = generalPixels(*general);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), (*read)->pixels()));

    // Sizes past what phones draw refused from the header, with the reason;
    // past what PNG allows, or none, refused by libpng.
    for (auto [cw, ch] : {std::pair{4097u, 1u}, std::pair{1u, 100000u}, std::pair{0x7fffffffu, 0x7fffffffu},
                          std::pair{0u, 5u}}) {
        const Bytes file = handMade(cw, ch, rawRows(1, 1, {0}));
        expectSameAsGeneral(file, std::to_string(cw) + "x" + std::to_string(ch));
        const auto big = engine::decodePngTexture(file);
        EXPECT_FALSE(big);
        if (cw == 4097 || ch == 100000) {
            EXPECT_NE(big.error().find("larger than 4096 on a side"), std::string::npos) << big.error();
        }
    }
    engine::AutoreleasePool::instance().drain();
}

}  // namespace
