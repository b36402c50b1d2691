#pragma once
// Decoded pictures and PNG files (libpng). Pixels are straight RGBA, 8 bits a
// channel, top row first; a texture's are premultiplied.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4
};

// What phones draw: a picture larger than this on a side is refused by the reader.
constexpr int kMaxPictureSide = 4096;

Result<Image> loadPng(const std::string& path);
Result<Image> decodePng(const std::vector<std::uint8_t>& bytes);
class Texture;
// The texture of a PNG file, autoreleased: the pixels of
// Texture::fromImage(decodePng(bytes)). The common files (8-bit RGB or RGBA,
// not interlaced, sRGB) are read straight into the texture, row by row, with
// no straight copy of the picture between.
Result<Texture*> decodePngTexture(const std::vector<std::uint8_t>& bytes, const std::string& file = {});
// What a PNG file's pixels take decoded (4 bytes each), from its header
// alone; nullopt when the bytes do not start as a PNG of a size the reader takes.
std::optional<std::size_t> pngPixelBytes(const std::vector<std::uint8_t>& bytes);

// Writes to a temporary beside `path` and renames it into place. The
// temporary is "<path>.tmp.<pid>.XXXXXX": removeStaleTemporaries(dir) at the
// next start removes those of a process that no longer runs.
Status savePng(const std::string& path, const Image& image);
// The same for a texture's pixels, made straight row by row.
Status savePng(const std::string& path, const Texture& texture);

}  // namespace engine
