#pragma once
// A placeholder's name written on it in a small bitmap font of our own (5 x 9
// units a glyph, descenders included), so a person can tell the pictures apart.
// Only the label's pixels change, and they stay as opaque as the picture was.
#include <string>
#include <vector>

#include "Picture.h"

namespace pack {

constexpr Rgb kLabelInk{24, 24, 32};
constexpr Rgb kLabelHalo{255, 255, 255};  // a one-pixel rim, so the ink reads on any fill
constexpr char kEllipsis = '\x7f';        // stands for the ellipsis glyph in a layout's lines

// A rectangle of a picture, in pixels from its top left.
struct Area {
    int x, y, width, height;
};

struct LabelLayout {
    std::vector<std::string> lines;  // printable ASCII, kEllipsis where text was left out
    int scale = 0;                   // pixels per font unit; 0: not even a letter fits
    bool upward = false;             // turned a quarter left, reading bottom to top
    bool complete = false;           // every character of the name is shown
};

// The largest layout of `name` in a width x height box: one line or several,
// broken after '_', '-', '.', ' ' or between a small and a capital letter;
// upward where the box is taller than wide and only that shows the whole name;
// else shortened in the middle with an ellipsis.
LabelLayout layoutLabel(const std::string& name, int width, int height, int maxScale);

// Writes `name` centred in `area`, ink and rim inside it; nothing where not
// even one letter fits. Bytes outside printable ASCII are drawn as '?'.
void drawLabel(Picture& pic, const std::string& name, Area area, int maxScale);

}  // namespace pack
