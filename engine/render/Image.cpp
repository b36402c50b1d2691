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

bool savePng(const std::string& path, const Image& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        setError(error, "no picture to write");
        return false;
    }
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
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_stdio(&png, file, 0, image.rgba.data(), 0, nullptr) != 0;
    if (!ok) setError(error, png.message);
    png_image_free(&png);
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

}  // namespace engine
