#pragma once
// A canvas's recorded draws and their execution: the target's rows cut into
// bands, the bands handed out to the worker pool heaviest first, each band
// running every command that meets it, in the order they were recorded.
// Internal to the renderer.
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Damage.h"
#include "engine/render/SpanCompositor.h"
#include "engine/render/TriangleClip.h"

namespace engine {

class Texture;
struct FilteredSamples;

struct DrawSource {
    RefPtr<Texture> texture;
    std::uint32_t* bits = nullptr;
    int width = 0, height = 0, stride = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> quads;  // when a span draw asked for them
    std::shared_ptr<const std::vector<std::uint32_t>> padded;  // likewise
};

struct DrawCommand {
    enum class Path : std::uint8_t {
        Clear,     // fill with clearPixel
        Span,      // our span compositor
        Pixman,    // one pixman operator
        Equation,  // pixman filters, we blend as GL's equation says
    };
    enum class Mask : std::uint8_t { None, Opacity, Self };

    Path path = Path::Clear;
    std::uint32_t clearPixel = 0;
    int source = -1;
    // The target box the command may change, [x0, x1) x [y0, y1).
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A triangle draw: its index in the list's triangles, whose pixels alone it changes.
    int triangle = -1;
    // The footprint's corners in target pixels (rows down), for the columns a band needs.
    double corners[4][2] = {};
    // Pixels it touches per row, roughly, for sharing out the bands.
    double weightPerRow = 0;
    // Geometry, and for the span path the whole draw.
    SpanDraw span;
    pixman_transform_t transform{};
    pixman_op_t op = PIXMAN_OP_OVER;
    Mask mask = Mask::None;
    std::uint8_t opacity = 255;
    BlendFunc blend;
    // What the pixels drawn depend on beyond the geometry, for telling two
    // frames' draws apart: the picture's content generation, and the tint and
    // opacity asked for (a tinted copy is made again each frame).
    std::uint64_t generation = 0;
    std::uint32_t tintKey = 0;
};

struct DrawList {
    std::vector<DrawSource> sources;
    std::vector<DrawCommand> commands;
    std::vector<TriangleClip> triangles;
    std::unordered_map<const Texture*, int> sourceIndex;
    // Kept samples the span draws read in place of their pictures.
    std::vector<std::shared_ptr<const FilteredSamples>> samples;

    int addSource(const Texture& texture);
    bool empty() const { return commands.empty(); }
    // Runs every command into target's pixels, or only into the pixels of
    // region's boxes (which must not overlap) when there is one.
    void execute(std::uint32_t* target, int width, int height, const std::vector<PixelBox>* region = nullptr);
    void clear();
};

// Columns [begin, end) of rows [top, bottom) that the command can change.
void bandColumns(const DrawCommand& c, int top, int bottom, int& begin, int& end);

}  // namespace engine
