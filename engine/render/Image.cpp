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


void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// libpng takes a chunk's declared length on trust and allocates it before it
// reads: a 100-byte file whose text chunk claims 2 GiB asks for 2 GiB. Every
// chunk must fit in what the file holds.
bool chunksFit(const std::vector<std::uint8_t>& bytes) {
    std::size_t at = 8;  // past the signature
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
        if (length > bytes.size() - at - 8) return false;
        if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) return true;
        at += std::size_t{12} + length;  // length, type, data, checksum
    }
    return true;  // a file cut short is libpng's to report
}

}  // namespace

std::optional<Image> decodePng(const std::vector<std::uint8_t>& bytes, std::string* error) {
    if (bytes.empty()) {
        setError(error, "empty file");
        return std::nullopt;
    }
    if (!chunksFit(bytes)) {
        setError(error, "damaged: a chunk claims more bytes than the file has");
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
    // Refused from the header, before anything the size of the picture is allocated.
    if (png.width == 0 || png.height == 0 || png.width > kMaxPictureSide || png.height > kMaxPictureSide) {
        setError(error, "a picture of " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                            " is larger than " + std::to_string(kMaxPictureSide) + " on a side");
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
