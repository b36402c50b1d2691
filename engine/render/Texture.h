#pragma once
// A picture in memory as premultiplied ARGB (pixman a8r8g8b8), the unit that
// sprites show and canvases draw into.
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"

union pixman_image;   // pixman declares it a union

namespace engine {

struct Image;

class Texture : public Ref {
public:
    static Texture* create(int width, int height);      // fully transparent; null if not positive
    static Texture* fromImage(const Image& image, const std::string& file = {});

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& file() const { return file_; }
    pixman_image* pixman() const { return image_; }
    std::uint32_t* pixels() const;       // row-major, top row first, premultiplied ARGB
    Image toImage() const;               // straight RGBA
    long opaquePixels() const;

private:
    Texture() = default;
    ~Texture() override;
    int width_ = 0;
    int height_ = 0;
    std::string file_;
    pixman_image* image_ = nullptr;
};

}  // namespace engine
