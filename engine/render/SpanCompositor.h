#pragma once
// Our own compositor for the renderer's hot cases: a picture turned, scaled
// or only moved (mirrors too), bilinear filtered, drawn OVER, added, erased
// with or drawn under the target, row by row over the picture's exact
// footprint; a moved picture takes the same two weights for every pixel, a scaled one the same rows of
// taps for every pixel of a row, a plain one at a whole pixel its texels. It does pixman's arithmetic step
// for step (16.16 sample points, 7-bit bilinear weights, transparent outside the picture, its rounding), so
// its pixels are pixman's, on every CPU: a portable kernel in plain C++ everywhere, and where the build
// targets x86 an AVX2 one, taken at run time when the CPU has it.
#include <cstdint>
#include <vector>

namespace engine {

struct SpanDraw {
    enum class Op : std::uint8_t {
        Over,           // (ONE, ONE_MINUS_SRC_ALPHA)
        Add,            // (ONE, ONE)
        AddSelfMasked,  // (SRC_ALPHA, ONE): the filtered picture times its own alpha, added
        OutReverse,     // (ZERO, ONE_MINUS_SRC_ALPHA): the erase stamp
        OverReverse,    // (ONE_MINUS_DST_ALPHA, ONE): drawn under what is there
    };

    // Premultiplied ARGB, row-major; stride in pixels.
    const std::uint32_t* bits = nullptr;
    int width = 0, height = 0, stride = 0;
    // Target pixel (x, y) samples the picture at (xx x + xy y + x0, yx x + yy y + y0)
    // in 16.16 fixed point, texel centres at half units: pixman's sample point
    // for the centre of that pixel.
    std::int32_t xx = 0, xy = 0, yx = 0, yy = 0;
    std::int64_t x0 = 0, y0 = 0;
    Op op = Op::Over;
    // Every texel is multiplied by this (ARGB) before filtering, as pixman's
    // component-alpha copy does; 0xffffffff leaves them alone.
    std::uint32_t texelTint = 0xffffffffu;
    // The filtered sample times this alpha, as pixman's solid mask does.
    std::uint8_t opacity = 255;
    // Every pixel the draw may change is transparent before it (the first draw
    // into a cleared target): OVER stores the sample. A hint: the pixels are
    // the same without it.
    bool ontoTransparent = false;
    // Optional: the picture's taps laid out four by four (see buildSpanQuads),
    // read with plain loads instead of gathers.
    const std::uint32_t* quads = nullptr;
    // Above 0: every row of bits may be read this many texels past either
    // end, and rows -1 and height too, all transparent there (a padded copy,
    // see buildSpanPadded): the erase stamp's taps are then plain loads.
    int margin = 0;
    // With the margin: for each row -1 .. height, the first column with
    // alpha above 0 and the end of them (width and 0 when none).
    const std::uint32_t* alphaColumns = nullptr;
};

// For every top-left tap (x, y) with x in -1 .. width - 1 and y in -1 ..
// height - 1, the four texels (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1),
// 0 outside the picture: (width + 1) x (height + 1) groups of four, row by row.
std::vector<std::uint32_t> buildSpanQuads(const std::uint32_t* bits, int width, int height, int stride);

// The margin buildSpanPadded gives: a group of eight pixels' taps at either edge.
constexpr int kSpanMargin = 8;
// The picture with kSpanMargin transparent texels either side of every row
// and a transparent row above and below, row by row; then each of those
// rows' alphaColumns.
std::vector<std::uint32_t> buildSpanPadded(const std::uint32_t* bits, int width, int height, int stride);
// Points the draw at its picture's padded copy (from buildSpanPadded).
void readPadded(SpanDraw& draw, const std::uint32_t* padded);

// A picture only moved (mirrors too): every pixel samples it at the same
// fraction of a texel.
bool isMove(const SpanDraw& draw);

// Sets the sample points from pixman's 16.16 affine matrix (target to
// picture): its point for a pixel's centre, with the half-pixel rounding folded in.
void setSpanTransform(SpanDraw& draw, const std::int32_t (&matrix)[3][3]);

// The columns [begin, end) of row y, within the given ones, where the filter
// gives some texel of the picture a weight above 0 (its footprint): outside
// them the picture is transparent.
void spanFootprint(const SpanDraw& draw, int y, int& begin, int& end);

// The kernels compositeSpans can run, all with the same pixels.
enum class SpanKernel : std::uint8_t {
    Portable,  // plain C++, every CPU
    Avx2,      // x86 builds, on CPUs with AVX2
};
// The kernel in use: the fastest this build and CPU run, unless set below.
SpanKernel spanKernel();
const char* spanKernelName(SpanKernel kernel);  // "portable", "avx2"
// Whether this build has the kernel and this CPU runs it.
bool spanKernelRuns(SpanKernel kernel);
// For tests and benchmarks: use this kernel from now on; false (and no
// change) when it does not run here.
bool setSpanKernel(SpanKernel kernel);

// On by default; off leaves every draw to pixman (for comparing the two).
void setSpanCompositorEnabled(bool on);
bool spanCompositorEnabled();

// Composites rows [rowBegin, rowEnd) of target, columns [columnBegin, columnEnd),
// where the picture's footprint meets them. Every sample point of those
// pixels must fit pixman's 16.16 range (the renderer checks the draw's box).
void compositeSpans(const SpanDraw& draw, std::uint32_t* target, int targetStride, int columnBegin,
                    int columnEnd, int rowBegin, int rowEnd);

// The same, one pixel at a time in plain C++: the reference the tests hold
// the vector code to.
void compositeSpansScalar(const SpanDraw& draw, std::uint32_t* target, int targetStride, int columnBegin,
                          int columnEnd, int rowBegin, int rowEnd);

// Fills rows [rowBegin, rowEnd), columns [columnBegin, columnEnd) with fill
// and composites the picture onto them: the pixels of the fill followed by
// compositeSpans, in one pass where the draw allows it (a plain picture
// drawn OVER at a whole pixel, not mirrored), which reads nothing of the target.
void compositeSpansOntoFill(const SpanDraw& draw, std::uint32_t fill, std::uint32_t* target, int targetStride,
                            int columnBegin, int columnEnd, int rowBegin, int rowEnd);

}  // namespace engine
