#include "engine/render/Image.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "engine/platform/Files.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"

namespace engine {

namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool isPng(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

std::uint32_t big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// libpng takes a chunk's declared length on trust and allocates it before it
// reads: a 100-byte file whose text chunk claims 2 GiB asks for 2 GiB. Every
// chunk must fit in what the file holds.
bool chunksFit(const std::vector<std::uint8_t>& bytes) {
    std::size_t at = 8;  // past the signature
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = big32(&bytes[at]);
        if (length > bytes.size() - at - 8) return false;
        if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) return true;
        at += std::size_t{12} + length;  // length, type, data, checksum
    }
    return true;  // a file cut short is libpng's to report
}

// What every reader refuses before libpng sees the file.
Status checkPng(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return fail("empty file");
    if (!isPng(bytes)) return fail("not a PNG");
    if (!chunksFit(bytes)) return fail("damaged: a chunk claims more bytes than the file has");
    return {};
}

bool sideTooLarge(std::uint32_t width, std::uint32_t height) {
    constexpr auto kSide = static_cast<std::uint32_t>(kMaxPictureSide);
    return width == 0 || height == 0 || width > kSide || height > kSide;
}

Error tooLarge(std::uint32_t width, std::uint32_t height) {
    return fail("a picture of " + std::to_string(width) + "x" + std::to_string(height) + " is larger than " +
                std::to_string(kMaxPictureSide) + " on a side");
}

}  // namespace

std::optional<std::size_t> pngPixelBytes(const std::vector<std::uint8_t>& bytes) {
    // The signature, then IHDR first: its length, its type, width and height.
    if (!isPng(bytes) || bytes.size() < 24 || std::memcmp(&bytes[12], "IHDR", 4) != 0) return std::nullopt;
    const std::uint32_t width = big32(&bytes[16]), height = big32(&bytes[20]);
    // Past the limit the decoder refuses it, and says why.
    if (sideTooLarge(width, height)) return std::nullopt;
    return std::size_t{width} * height * 4;
}

Result<Image> decodePng(const std::vector<std::uint8_t>& bytes) {
    if (Status checked = checkPng(bytes); !checked) return fail(checked.error());
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        Error error = fail(png.message);
        png_image_free(&png);
        return error;
    }
    // Refused from the header, before anything the size of the picture is allocated.
    if (sideTooLarge(png.width, png.height)) {
        Error error = tooLarge(png.width, png.height);
        png_image_free(&png);
        return error;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        Error error = fail(png.message);
        png_image_free(&png);
        return error;
    }
    png_image_free(&png);
    return image;
}

namespace {

// One read of a file straight into a texture. libpng reports errors by
// longjmp, so everything it must survive lives here, not on the stack of
// the function that calls setjmp.
struct DirectRead {
    const std::vector<std::uint8_t>* bytes = nullptr;
    std::size_t at = 0;
    const std::string* file = nullptr;
    Texture* texture = nullptr;
    bool general = false;  // a file the general reader takes instead
    char message[200] = {};
};

void readBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* read = static_cast<DirectRead*>(png_get_io_ptr(png));
    if (n > read->bytes->size() - read->at) png_error(png, "damaged: the file is cut short");
    std::memcpy(out, read->bytes->data() + read->at, n);
    read->at += n;
}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* read = static_cast<DirectRead*>(png_get_error_ptr(png));
    std::snprintf(read->message, sizeof read->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

constexpr png_fixed_point kSrgbFileGamma = 45455;  // 1 / 2.2, as a gAMA chunk holds it

// Whether the general reader would hand the file's bytes on as they stand:
// 8-bit RGB or RGBA, not interlaced, no transparent colour, in sRGB (no
// gamma, or sRGB's). Everything else goes to it.
bool readsAsStored(png_structp png, png_infop info) {
    if (png_get_bit_depth(png, info) != 8 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return false;
    const int type = png_get_color_type(png, info);
    if (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA) return false;
    if (png_get_valid(png, info, PNG_INFO_tRNS | PNG_INFO_iCCP | PNG_INFO_sBIT)) return false;
    // An sRGB chunk brings its own gamma and primaries with it.
    if (png_get_valid(png, info, PNG_INFO_sRGB)) return true;
    if (png_get_valid(png, info, PNG_INFO_cHRM)) return false;
    png_fixed_point gamma = 0;
    return !png_get_gAMA_fixed(png, info, &gamma) || gamma == kSrgbFileGamma;
}

// false on a failure (read.message says why) or when read.general is set.
bool readDirect(png_structp png, png_infop info, DirectRead& read) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Every chunk's CRC is still checked, and covers every byte of the
    // compressed pixels; the zlib stream's own checksum would cover them
    // again, decompressed, at a millisecond a large picture.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_read_fn(png, &read, readBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (sideTooLarge(width, height)) {
        std::snprintf(read.message, sizeof read.message, "%s", tooLarge(width, height).message.c_str());
        return false;
    }
    if (!readsAsStored(png, info)) {
        read.general = true;
        return false;
    }
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4) {
        read.general = true;
        return false;
    }
    read.texture = Texture::create(static_cast<int>(width), static_cast<int>(height), *read.file);
    if (!read.texture) {
        std::snprintf(read.message, sizeof read.message, "cannot make its texture");
        return false;
    }
    std::uint32_t* pixels = read.texture->pixels();
    for (png_uint_32 y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + std::size_t{y} * width;
        png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
        Texture::premultiplyRgba(row, width);
    }
    return true;
}

}  // namespace

Result<Texture*> decodePngTexture(const std::vector<std::uint8_t>& bytes, const std::string& file) {
    if (Status checked = checkPng(bytes); !checked) return fail(checked.error());
    DirectRead read;
    read.bytes = &bytes;
    read.file = &file;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail("out of memory");
    }
    const bool done = readDirect(png, info, read);
    png_destroy_read_struct(&png, &info, nullptr);
    if (done) return read.texture;
    // A texture made before a failure goes with the autorelease pool.
    if (!read.general) return fail(read.message);
    auto image = decodePng(bytes);
    if (!image) return fail(image.error());
    Texture* texture = Texture::fromImage(*image, file);
    if (!texture) return fail("cannot make its texture");
    return texture;
}

Result<Image> loadPng(const std::string& path) {
    const auto bytes = Files::instance().readPath(path);
    if (!bytes) return fail("cannot read " + path + ": " + bytes.error());
    return decodePng(*bytes);
}

namespace {

// Straight RGBA rows, top first, for the writer; a row may live in `buffer`.
using RowSource = const std::uint8_t* (*)(const void* picture, int row, std::uint8_t* buffer);

// Saves are fast rather than small: every band of 64 rows is Up-filtered and
// deflated at zlib's fastest level by the worker pool on its own, each band
// ending on a byte boundary so that the bands join into one zlib stream, and
// the checksum is combined from the bands' (as pigz does). Five times faster
// than libpng's defaults on one thread, for about a fifth more bytes, and the
// bands share out over the threads.
constexpr int kRowsPerBand = 64;

struct Band {
    std::vector<std::uint8_t> bytes;
    uLong adler = 1;  // of the band's filtered rows
    uLong length = 0;
    bool ok = false;
};

void deflateBand(int width, int first, int last, bool final, RowSource rows, const void* picture,
                 Band& band) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> previous(rowBytes, 0), current(rowBytes), filtered(rowBytes + 1);
    if (first > 0) std::memcpy(previous.data(), rows(picture, first - 1, current.data()), rowBytes);
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    band.length = static_cast<uLong>((rowBytes + 1) * static_cast<std::size_t>(last - first));
    band.bytes.resize(deflateBound(&z, band.length) + 64);  // room for the closing flush
    z.next_out = band.bytes.data();
    z.avail_out = static_cast<uInt>(band.bytes.size());
    int result = Z_OK;
    for (int y = first; y < last && result == Z_OK; ++y) {
        const std::uint8_t* row = rows(picture, y, current.data());
        filtered[0] = 2;  // Up
        for (std::size_t i = 0; i < rowBytes; ++i)
            filtered[i + 1] = static_cast<std::uint8_t>(row[i] - previous[i]);
        std::memcpy(previous.data(), row, rowBytes);
        band.adler = adler32(band.adler, filtered.data(), static_cast<uInt>(filtered.size()));
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(filtered.size());
        const int flush = y + 1 < last ? Z_NO_FLUSH : final ? Z_FINISH : Z_SYNC_FLUSH;
        result = deflate(&z, flush);
        if (z.avail_in != 0) result = Z_BUF_ERROR;
        if (result == Z_STREAM_END && y + 1 == last) result = Z_OK;
    }
    band.ok = result == Z_OK;
    band.bytes.resize(band.bytes.size() - z.avail_out);
    deflateEnd(&z);
}

void put32(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v >> 24);
    out[1] = static_cast<std::uint8_t>(v >> 16);
    out[2] = static_cast<std::uint8_t>(v >> 8);
    out[3] = static_cast<std::uint8_t>(v);
}

// A chunk of the file: length, type, data given in parts, CRC.
void writeChunk(FILE* file, const char* type,
                std::initializer_list<std::pair<const std::uint8_t*, std::size_t>> parts) {
    std::size_t length = 0;
    for (const auto& [data, n] : parts) length += n;
    std::uint8_t head[8];
    put32(head, static_cast<std::uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    std::fwrite(head, 1, 8, file);
    for (const auto& [data, n] : parts) {
        crc = crc32(crc, data, static_cast<uInt>(n));
        std::fwrite(data, 1, n, file);
    }
    std::uint8_t tail[4];
    put32(tail, static_cast<std::uint32_t>(crc));
    std::fwrite(tail, 1, 4, file);
}

Status encodePng(FILE* file, int width, int height, RowSource rows, const void* picture) {
    const int bandCount = (height + kRowsPerBand - 1) / kRowsPerBand;
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    WorkerPool::instance().run(bandCount, [&](int, int i) {
        const int first = i * kRowsPerBand, last = std::min(height, first + kRowsPerBand);
        deflateBand(width, first, last, i + 1 == bandCount, rows, picture,
                    bands[static_cast<std::size_t>(i)]);
    });
    uLong adler = adler32(0, nullptr, 0);
    for (const Band& b : bands) {
        if (!b.ok) return fail("cannot compress the picture");
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.length));
    }
    std::fwrite(kSignature, 1, sizeof kSignature, file);
    std::uint8_t header[13] = {};
    put32(header, static_cast<std::uint32_t>(width));
    put32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits a channel
    header[9] = 6;  // RGBA
    writeChunk(file, "IHDR", {{header, sizeof header}});
    static const std::uint8_t kZlibHeader[] = {0x78, 0x01};  // deflate, 32 KiB window, fastest level
    std::uint8_t checksum[4];
    put32(checksum, static_cast<std::uint32_t>(adler));
    for (int i = 0; i < bandCount; ++i) {
        const Band& b = bands[static_cast<std::size_t>(i)];
        const bool first = i == 0, last = i + 1 == bandCount;
        writeChunk(file, "IDAT",
                   {{kZlibHeader, first ? sizeof kZlibHeader : 0},
                    {b.bytes.data(), b.bytes.size()},
                    {checksum, last ? sizeof checksum : 0}});
    }
    writeChunk(file, "IEND", {});
    return {};
}

Status writePng(const std::string& path, int width, int height, RowSource rows, const void* picture) {
    // A temporary beside the target, renamed into place, so a reader never
    // sees a half-written file.
    std::string temp = Files::temporaryFor(path);
    int fd = mkstemp(temp.data());
    if (fd < 0) return fail("cannot create " + temp + ": " + std::strerror(errno));
    fchmod(fd, 0644);  // mkstemp makes it private; the share dialog must read it
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        Error error = fail(std::string("cannot open temporary file: ") + std::strerror(errno));
        close(fd);
        unlink(temp.c_str());
        return error;
    }
    // The first failure is the one reported.
    Status status = encodePng(file, width, height, rows, picture);
    if ((std::fflush(file) != 0 || fsync(fileno(file)) != 0) && status)
        status = fail(std::string("cannot write ") + temp + ": " + std::strerror(errno));
    if (std::fclose(file) != 0 && status)
        status = fail(std::string("cannot write ") + temp + ": " + std::strerror(errno));
    if (status && std::rename(temp.c_str(), path.c_str()) != 0)
        status = fail("cannot rename into " + path + ": " + std::strerror(errno));
    if (!status) unlink(temp.c_str());
    return status;
}

}  // namespace

Status savePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return fail("no picture to write");
    }
    const RowSource rows = [](const void* picture, int row, std::uint8_t*) {
        const auto* p = static_cast<const Image*>(picture);
        return p->rgba.data() + static_cast<std::size_t>(row) * p->width * 4;
    };
    return writePng(path, image.width, image.height, rows, &image);
}

Status savePng(const std::string& path, const Texture& texture) {
    if (texture.width() <= 0 || texture.height() <= 0) {
        return fail("no picture to write");
    }
    texture.pixels();  // settles what is recorded into it, before the rows are read on other threads
    const RowSource rows = [](const void* picture, int row, std::uint8_t* buffer) -> const std::uint8_t* {
        static_cast<const Texture*>(picture)->straightRows(row, 1, buffer);
        return buffer;
    };
    return writePng(path, texture.width(), texture.height(), rows, &texture);
}

}  // namespace engine
