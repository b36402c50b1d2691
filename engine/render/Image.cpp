#include "engine/render/Image.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/render/Texture.h"

namespace engine {

namespace {

// Larger pictures than this are refused rather than allocated.
constexpr long kMaxPixels = 64L * 1024 * 1024;
constexpr int kMaxSide = 16384;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<Image> decodePng(const std::vector<std::uint8_t>& bytes, std::string* error) {
    if (bytes.empty()) {
        setError(error, "empty file");
        return std::nullopt;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        setError(error, png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide ||
        static_cast<long>(png.width) * png.height > kMaxPixels) {
        setError(error, "picture too large");
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        setError(error, png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    png_image_free(&png);
    return image;
}

std::optional<Image> loadPng(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setError(error, "cannot open " + path);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        setError(error, "cannot read " + path);
        return std::nullopt;
    }
    return decodePng(bytes, error);
}

namespace {

// Straight RGBA rows, top first, for the writer; a row may live in `buffer`.
using RowSource = const std::uint8_t* (*)(const void* picture, int row, std::uint8_t* buffer);

struct PngFailure {
    char text[200];
};

[[noreturn]] void pngFailed(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->text, sizeof failure->text, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

// Pictures are saved for sharing and read back by us: zlib's fastest level
// with the Up filter is about five times faster than the defaults, for about
// a fifth more bytes. Only plain data lives here, as libpng leaves by longjmp.
bool encodePng(FILE* file, int width, int height, RowSource rows, const void* picture, std::uint8_t* buffer,
               PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, pngFailed, pngWarned);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_buffer_size(png, 1 << 16);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rows(picture, y, buffer));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePng(const std::string& path, int width, int height, RowSource rows, const void* picture,
              std::string* error) {
    // A temporary beside the target, renamed into place, so a reader never
    // sees a half-written file.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        setError(error, "cannot create " + temp + ": " + std::strerror(errno));
        return false;
    }
    fchmod(fd, 0644);  // mkstemp makes it private; the share dialog must read it
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        setError(error, std::string("cannot open temporary file: ") + std::strerror(errno));
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width) * 4);
    PngFailure failure{"cannot encode the picture"};
    bool ok = encodePng(file, width, height, rows, picture, buffer.data(), failure);
    if (!ok) setError(error, failure.text);
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
        if (ok) setError(error, std::string("cannot write ") + temp + ": " + std::strerror(errno));
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        setError(error, std::string("cannot write ") + temp + ": " + std::strerror(errno));
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        setError(error, "cannot rename into " + path + ": " + std::strerror(errno));
        ok = false;
    }
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace

bool savePng(const std::string& path, const Image& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        setError(error, "no picture to write");
        return false;
    }
    const RowSource rows = [](const void* picture, int row, std::uint8_t*) {
        const auto* p = static_cast<const Image*>(picture);
        return p->rgba.data() + static_cast<std::size_t>(row) * p->width * 4;
    };
    return writePng(path, image.width, image.height, rows, &image, error);
}

bool savePng(const std::string& path, const Texture& texture, std::string* error) {
    if (texture.width() <= 0 || texture.height() <= 0) {
        setError(error, "no picture to write");
        return false;
    }
    const RowSource rows = [](const void* picture, int row, std::uint8_t* buffer) -> const std::uint8_t* {
        static_cast<const Texture*>(picture)->straightRows(row, 1, buffer);
        return buffer;
    };
    return writePng(path, texture.width(), texture.height(), rows, &texture, error);
}

}  // namespace engine
