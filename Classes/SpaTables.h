#pragma once
// The spa's numbers: where the face's small parts, the coverage points and
// the water drops stand, the bottom panel's items and pages, and the eye
// boxes of the detail tools. Points are in the 768 x 1024 design space,
// multiplied by (POSX, POSY) where they are used unless marked plain.
#include <vector>

#include "engine/core/Geometry.h"

class Spa;
namespace engine {
class Sprite;
}

namespace spa {

using SpriteMember = engine::Sprite* Spa::*;

struct DesignPoint {
    float x, y;
};

// Index 0 is pimple, hair, point or drop 1.
extern const DesignPoint kPimples[10];
extern const DesignPoint kStrayHairs[10];
constexpr int kPlacedFaceDumy = 45;  // of the 70 points; the rest stay at the origin
constexpr int kFaceDumyCount = 70;
extern const DesignPoint kFaceDumy[kPlacedFaceDumy];

struct DropPlace {
    DesignPoint at;
    bool plain;  // drop 3 stands at its plain numbers
};
extern const DropPlace kWaterDrops[10];

// A bottom-panel item: the member that keeps it (and names it), its picture,
// its row height and its z inside panelLayer.
struct PanelItem {
    SpriteMember member;
    const char* name;
    const char* picture;
    float y;
    int z;
};
// In the order the set-up creates them.
const std::vector<PanelItem>& panelItems();
// In the order a page build stages them off screen.
const std::vector<SpriteMember>& stagingOrder();

struct PagePlace {
    SpriteMember member;
    float x;
};
// The items a page build brings in, with their x; empty outside 1..7.
const std::vector<PagePlace>& pageLayout(int page);
// The items an arrow slides out of page `page`; empty outside 1..7.
const std::vector<SpriteMember>& slideOutItems(int page);
// Pages 1..4 give 1..4, page 6 gives 5, the others 0.
int washGroupOf(int page);

// Eye boxes of the cucumbers and the steamer: lower-left corner and size.
struct DesignBox {
    float x, y, w, h;
};
constexpr DesignBox kLeftEyeBox{274.8f, 574.46f, 30, 30};
constexpr DesignBox kRightEyeBox{492.33f, 577.49f, 30, 30};
constexpr DesignBox kSteamerRightEyeBox{491.9f, 567.98f, 30, 30};

}  // namespace spa
