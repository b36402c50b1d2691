#pragma once
// A picture in memory as premultiplied ARGB (pixman a8r8g8b8), the unit that
// sprites show and canvases draw into. Draws recorded into it, or recorded
// elsewhere from it, are executed before its pixels are handed out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Damage.h"

union pixman_image;  // pixman declares it a union

namespace engine {

struct Image;
class Canvas;
struct DrawList;

class Texture : public Ref {
public:
    // Fully transparent; null if a side is not positive.
    static Texture* create(int width, int height, const std::string& file = {});
    static Texture* fromImage(const Image& image, const std::string& file = {});
    // Straight RGBA pixels, 4 bytes each, made this one's words in place,
    // premultiplied as fromImage makes them.
    static void premultiplyRgba(std::uint32_t* pixels, std::size_t count);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& file() const { return file_; }
    pixman_image* pixman() const;
    std::uint32_t* pixels() const;  // row-major, top row first, premultiplied ARGB
    // The same pixels, only to be read: what is drawn into it is settled, and
    // its generation stays.
    const std::uint32_t* pixelsForReading() const;
    // Changes whenever its pixels may have changed (drawn into, handed out
    // by pixels() or pixman()); never the same for two textures.
    std::uint64_t generation() const { return version_; }
    // A box (rows down) outside which every pixel is fully transparent;
    // empty when all are. Known as drawn, or found by looking.
    PixelBox contentBounds() const;
    Image toImage() const;          // straight RGBA
    // Rows [firstRow, firstRow + rows) as straight RGBA, width * 4 bytes a row.
    void straightRows(int firstRow, int rows, std::uint8_t* out) const;
    long opaquePixels() const;
    // Maps the memory of its (still transparent) pixels now, so that a target
    // drawn into during play pays for that when it is made, not in the frame
    // of its first draw.
    void commitPixels();

private:
    friend class Canvas;
    friend struct DrawList;
    Texture() = default;
    ~Texture() override;
    void settleForRead() const;  // executes the draws recorded into it
    void settle() const;         // and those recorded from it elsewhere
    const std::uint32_t* bits() const;
    static std::uint64_t nextGeneration();
    void setContentBounds(PixelBox box) const {
        content_ = box;
        contentGeneration_ = version_;
    }
    // Copies of its pixels the span compositor reads, each made again after a change:
    using SpanCopy = std::shared_ptr<const std::vector<std::uint32_t>>;
    SpanCopy spanQuads() const;   // its taps grouped in fours
    SpanCopy spanPadded() const;  // transparent margins around it

    int width_ = 0;
    int height_ = 0;
    std::string file_;
    pixman_image* image_ = nullptr;
    // The canvas holding unexecuted draws into this, and those holding
    // unexecuted draws from it.
    mutable Canvas* writer_ = nullptr;
    mutable std::vector<Canvas*> readers_;
    // Its generation, from one count shared by every texture.
    mutable std::uint64_t version_ = 0;
    // contentBounds() as of generation contentGeneration_.
    mutable PixelBox content_;
    mutable std::uint64_t contentGeneration_ = 0;
    // Every pixel known to be transparent: made so, or cleared so, and not changed since.
    bool knownTransparent() const { return contentGeneration_ == version_ && content_.empty(); }
    struct KeptCopy {
        SpanCopy copy;
        std::uint64_t generation = 0;
    };
    using BuildCopy = std::vector<std::uint32_t> (*)(const std::uint32_t* bits, int width, int height, int stride);
    SpanCopy keptCopy(KeptCopy& kept, BuildCopy build) const;
    mutable KeptCopy quads_, padded_;
};

}  // namespace engine
