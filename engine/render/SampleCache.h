#pragma once
// A picture's bilinear samples at one fraction of a texel, for pictures drawn
// unturned and unscaled at the same fraction frame after frame (a scene laid
// out at a scale leaves most of its pictures between pixels). Such a draw
// takes the kept samples at a whole pixel: the same pixels, without the
// filter. Samples are made when a picture is asked for at a fraction in a
// later round (a canvas's flush) than before, with no change to it in
// between; they are kept while it stays unchanged, within one budget for all
// pictures, the least recently used dropped first.
// Internal to the renderer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Texture;

// (width + 1) x (height + 1) premultiplied pixels, row-major: pixel (i, j)
// is the sample whose top-left tap is texel (i - 1, j - 1) of the picture.
struct FilteredSamples {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
};

// The samples of texture at the filter's weights (wx, wy) of its right and
// lower taps (each 1 .. 127 of 128, or one of them 0): kept ones, or made now
// when this was asked in an earlier round with the texture unchanged since; null when
// neither, or when the picture is too small to be worth it or too big for the budget.
std::shared_ptr<const FilteredSamples> filteredSamples(const Texture& texture, std::uint32_t wx,
                                                       std::uint32_t wy);

// Ends a round: every canvas flush that draws calls it.
void nextFilteredSampleRound();

// The bytes all pictures' samples may take together: 24 MiB unless set; 0 keeps none.
void setFilteredSampleBudget(std::size_t bytes);
std::size_t filteredSampleBudget();
std::size_t filteredSampleBytes();  // kept now
// Everything kept for texture, and what was asked of it, let go (it is going).
void forgetFilteredSamples(const Texture* texture);

}  // namespace engine
