#pragma once
// The hair salon's fixed data: where the 243 strands stand on the girl's head,
// the hairstyle she wears when the salon opens, and the tool panel's 25 items
// with the colours of its bottles. Strand n of the front (or back) hair is
// entry n of its root table and row n of its hairstyle table everywhere.
#include <span>

#include "engine/core/Color.h"

namespace makeover::hair {

// The most strands any per-strand array of the salon is indexed with: every
// per-strand array has at least this much room, and the strand counts never
// exceed it.
constexpr int kMaxStrands = 3000;

constexpr int kFrontStrands = 145;
constexpr int kBackStrands = 98;
static_assert(kFrontStrands <= kMaxStrands && kBackStrands <= kMaxStrands,
              "the root tables must fit the per-strand arrays");

// A design point of the 768 x 1024 portrait space, y up.
struct RootPoint {
    double x;
    double y;
};

// Root n of the front hair: hairline, crown outline, then the scalp between.
std::span<const RootPoint> frontRoots();
// Root n of the back hair: one loop round the whole head.
std::span<const RootPoint> backRoots();

// HairType: a strand's picture always matches it.
constexpr int kStraight = 1;
constexpr int kCurl = 2;
constexpr int kSoftCurl = 3;
// The strand picture of a type ("_1"; the blower's flap adds "_2"); straight
// for anything else.
const char* hairPicture(int hairType);
const char* hairFlapPicture(int hairType);

// One strand of the default hairstyle.
struct StyleRow {
    float rotation;  // degrees clockwise, 180 hanging straight down
    double factor;   // scaleY = factor x POSY
    int hairType;
    engine::Color3B colour;
};
std::span<const StyleRow> frontStyle();
std::span<const StyleRow> backStyle();

// The tool panel: items 1..25 on pages of 3, 3, 3, 4, 4, 4, 4.
constexpr int kPanelItems = 25;
constexpr int kPanelPages = 7;
struct PanelItem {
    const char* picture;
    float x;  // plain
    float y;  // x POSY
    const char* shadow;
    float shadowDx;  // from the item's horizontal centre, plain
    float shadowDy;  // from the item's lower edge, plain
};
// Item n, 1..25; null outside.
const PanelItem* panelItem(int item);
constexpr int kFirstBottle = 10;
constexpr int kLastBottle = 24;
constexpr int kBodyColourItem = 25;
// The tint of bottle n's inner part, n = 10..24: the colour it gives the hair.
engine::Color3B bottleTint(int item);
// The first and last item of panel page p (1..7); false outside 1..7.
bool pageItems(int page, int& first, int& last);

}  // namespace makeover::hair
