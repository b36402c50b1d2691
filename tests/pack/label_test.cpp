// The names written on the placeholder pictures: how a name is laid out in
// the room a picture has, and what drawing it changes.
#include "Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using pack::kEllipsis;
using Lines = std::vector<std::string>;

// The ellipsis counts as a single glyph in the widths below: "dre", the ellipsis and "e11" make
// seven glyphs, which just fill a width of 41.
std::string shortened(const std::string& head, const std::string& tail) {
    return head + kEllipsis + tail;
}

// One name, the room it gets and the layout expected of it. An empty list of lines goes with scale
// 0 and complete false, even for the empty name, so complete means that something was written and
// nothing was cut out.
struct LayoutCase {
    const char* why;
    std::string name;
    int width, height, maxScale;
    Lines lines;
    int scale;
    bool upward;
    bool complete;
};

TEST(LabelLayout, FitsTheNameAsLargeAndWholeAsTheRoomAllows) {
    // At scale 1 the widths follow 6n - 1 pixels for n glyphs: 5 holds one, 11 two, 41 seven. So
    // main_Play, nine glyphs, is 53 wide; three times that is 159 and fits in 190, four times is
    // 212 and does not. In the case beyond ASCII, the two bytes of the accented letter become one
    // question mark and the control byte another.
    const LayoutCase cases[] = {
        {"one line at the largest scale that holds it", "Home", 94, 94, 2, {"Home"}, 2, false, true},
        {"one line rather than two at a larger scale",
         "main_Play",
         190,
         190,
         4,
         {"main_Play"},
         3,
         false,
         true},
        {"broken after an underscore",
         "Kavrel_Panel_Comb_Shadow",
         96,
         26,
         1,
         {"Kavrel_Panel_", "Comb_Shadow"},
         1,
         false,
         true},
        {"broken between a small and a capital letter",
         "Mackup_PanleDown",
         56,
         56,
         1,
         {"Mackup_", "PanleDown"},
         1,
         false,
         true},
        {"upright in lines before upward",
         "Spa_Twizzer_use1",
         56,
         156,
         1,
         {"Spa_", "Twizzer_", "use1"},
         1,
         false,
         true},
        {"upward rather than words cut in pieces",
         "Kavrel_Straight_Hair_1",
         16,
         396,
         1,
         {"Kavrel_Straight_Hair_1"},
         1,
         true,
         true},
        {"shortened in the middle on one line",
         "dressup_necklace11",
         41,
         9,
         1,
         {shortened("dre", "e11")},
         1,
         false,
         false},
        {"the last line holds the rest, shortened",
         "Kavrel_Panel_Straightner_Shadow",
         96,
         26,
         1,
         {"Kavrel_Panel_", shortened("Straight", "_Shadow")},
         1,
         false,
         false},
        {"two glyphs: a letter and the ellipsis",
         "Spa_pimpal1",
         11,
         9,
         1,
         {shortened("S", "")},
         1,
         false,
         false},
        {"one glyph: the first letter", "Spa_pimpal1", 5, 9, 1, {"S"}, 1, false, false},
        {"beyond printable ASCII", "Caf\xc3\xa9\x01", 100, 20, 1, {"Caf??"}, 1, false, true},
        {"too narrow for a letter", "brush", 4, 40, 1, {}, 0, false, false},
        {"too low for a letter", "dressup_eyebrow1", 60, 8, 1, {}, 0, false, false},
        {"nothing to write", "", 100, 100, 1, {}, 0, false, false},
    };
    for (const auto& c : cases) {
        auto l = pack::layoutLabel(c.name, c.width, c.height, c.maxScale);
        EXPECT_EQ(l.lines, c.lines) << c.why;
        EXPECT_EQ(l.scale, c.scale) << c.why;
        EXPECT_EQ(l.upward, c.upward) << c.why;
        EXPECT_EQ(l.complete, c.complete) << c.why;
    }
}

// A framed picture as the generator makes it: partly transparent fill.
pack::Picture filled(int w, int h) {
    // An alpha of 150 tells untouched pixels from those of the label, which is() accepts at 255
    // alone.
    pack::Picture pic(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pic.set(x, y, {200, 120, 80}, 150);
    return pic;
}

bool is(const std::uint8_t* p, pack::Rgb c) {
    // The colour must match exactly and be opaque, so a blended pixel counts as neither ink nor
    // halo.
    return p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == 255;
}

struct Box {
    // The box starts inside out, so the first ink pixel sets all four sides. Without ink it stays
    // that way, which is why callers assert on count before they use the sides.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    int count = 0;
};

Box inkOf(pack::Picture& pic) {
    Box b;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (is(pic.at(x, y), pack::kLabelInk)) {
                // Both sides are updated for each pixel, since a lone pixel is the leftmost and
                // the rightmost at once.
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
                ++b.count;
            }
    return b;
}

TEST(LabelDrawing, InkIsCentredInItsAreaWithARimAndNothingElseChanges) {
    auto pic = filled(120, 60);
    const pack::Area area{10, 5, 100, 50};
    pack::drawLabel(pic, "Setting", area, 1);
    Box ink = inkOf(pic);
    ASSERT_GT(ink.count, 20);
    // The strict bounds on left and right leave at least one column of the area on either side of
    // the ink, where the rim goes.
    EXPECT_GT(ink.left, area.x);
    EXPECT_LT(ink.right, area.x + area.width - 1);
    // The margins may differ by one because an odd remainder cannot be halved: 41 columns of ink
    // in 100 would leave 59, split into 29 and 30.
    EXPECT_LE(std::abs((ink.left - area.x) - (area.x + area.width - 1 - ink.right)), 1) << "centred across";
    EXPECT_LE(std::abs((ink.top - area.y) - (area.y + area.height - 1 - ink.bottom)), 1) << "centred down";
    int rim = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const auto* p = pic.at(x, y);
            bool inArea = x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
            if (is(p, pack::kLabelHalo)) ++rim;
            if (!inArea) {
                EXPECT_EQ(p[3], 150) << "outside the area at " << x << "," << y;
            }
            EXPECT_GT(p[3], 0);
        }
    EXPECT_GT(rim, ink.count) << "every stroke has its rim";
}

TEST(LabelDrawing, AnUpwardLabelRunsUpTheTallPicture) {
    auto pic = filled(20, 300);
    // The 22 glyphs are 131 pixels long at scale 1, far more than the 18 columns of the area, so
    // the name has to be turned to stay whole.
    pack::drawLabel(pic, "Kavrel_Straight_Hair_1", {1, 1, 18, 298}, 1);
    Box ink = inkOf(pic);
    ASSERT_GT(ink.count, 0);
    EXPECT_GT(ink.bottom - ink.top, 100);
    EXPECT_LE(ink.right - ink.left, 8);
    // Read from the foot: the stem of the first letter, "K", lies along the bottom row.
    int stem = 0;
    // Once turned, the tops of the letters face left, so a stem seven pixels high becomes seven
    // pixels in a row from ink.left. Each match adds one.
    for (int x = ink.left; x <= ink.left + 6; ++x) stem += is(pic.at(x, ink.bottom), pack::kLabelInk);
    EXPECT_EQ(stem, 7);
}

TEST(LabelDrawing, APictureTooSmallForALetterIsLeftAlone) {
    auto pic = filled(8, 20);
    const auto before = pic.rgba;
    // By layoutLabel a letter needs just 5 by 9, which this area has. Drawing asks for more width
    // than that, as it keeps room for the rim.
    pack::drawLabel(pic, "Spa_left_eybro1", {1, 1, 6, 18}, 1);
    EXPECT_EQ(pic.rgba, before);
}

}  // namespace
