#pragma once
// The spa's numbers: where the face's small parts, the coverage points and
// the water drops stand, the bottom panel's items and pages, and the eye
// boxes of the detail tools. Points are in the 768 x 1024 design space,
// multiplied by (POSX, POSY) where they are used unless marked plain.
#include <vector>

#include "engine/core/Geometry.h"

class Spa;
namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine

namespace makeover::spa {

using SpriteMember = engine::Sprite* Spa::*;
using ParticleMember = engine::ParticleSystem* Spa::*;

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

// The step flags (stepDone[flag]) the level counts: all 21 make it complete.
enum Step {
    kStepSoap = 1,
    kStepShowerAfterSoap,
    kStepTowelAfterSoap,
    kStepMask1,
    kStepShowerAfterMask1,
    kStepTowelAfterMask1,
    kStepMask2,
    kStepShowerAfterMask2,
    kStepTowelAfterMask2,
    kStepMask3,
    kStepShowerAfterMask3,
    kStepTowelAfterMask3,
    kStepLeftEyePad,
    kStepRightEyePad,
    kStepTweezers,
    kStepPimpleTool,
    kStepCucumber1,
    kStepCucumber2,
    kStepSteamer,
    kStepTowelAfterSteam,
    kStepBodyColour,
};
constexpr int kStepCount = 21;

// The shower and the towel mark the step of the page's wash group
// (washGroup 0..5; 0: none).
using WashSteps = int[6];

// What a thumbnail needs before it gives its tool up.
enum class TakeGuard {
    kAlways,
    kIdle,     // not while its own action (the last release's regrowth) runs
    kNotLaid,  // not while its slice lies on an eye (tag 1)
};

// What the thumbnail does as its tool is taken.
enum class ThumbOut {
    kPicture,  // shows its in-hand picture
    kHidden,   // vanishes at once
    kShrinks,  // shrinks in 0.1 s, then holds 0.2 s
    kEmptied,  // empties at once and holds 0.2 s
};

// What a release does with the tool's sound loop.
enum class LoopEnd {
    kLeave,     // nothing
    kStop,      // stops the loop by loopSoundId, loopSoundOn stays
    kEnd,       // stops it and clears loopSoundOn
    kEndSteam,  // the steam loop's id is loopSoundOn itself
};

// What the tool's particle system does.
enum class ParticleUse {
    kNone,
    kFollows,  // placed beside the tool, parked far away on release
    kShown,    // placed beside the tool and shown, hidden on release
};

// A tool of the bottom panel, from its pick-up to its release. Eraser scales
// are of designScale (0 leaves the brush as it is); offsets are scaled by
// (POSX, POSY).
struct ToolRow {
    int tool;  // Spa::Tool
    SpriteMember sprite;
    SpriteMember thumb;           // taken from, and returned to
    SpriteMember bowl = nullptr;  // also takes the touch, and bounces with the pick-up
    TakeGuard guard = TakeGuard::kAlways;
    int step = 0;                          // marked first, 0: none
    const WashSteps* washSteps = nullptr;  // or marked once the tool is in hand
    float eraser = 0;
    bool closesEyes = true;      // the blink stops, eyes open
    bool restartsCount = false;  // dumyCount starts again
    bool silences = false;       // every effect stops before the tap
    const char* loop = nullptr;  // started with the pick-up
    float growPeak = 0;          // grows to peak then 1 (0.2 s each); 0: appears at once
    ThumbOut thumbOut = ThumbOut::kEmptied;
    const char* thumbInHand = nullptr;  // for ThumbOut::kPicture
    const char* thumbBack = nullptr;    // shown again 0.15 s after the release
    int z = 0;                          // in hand
    ParticleMember particle = nullptr;
    ParticleUse particleUse = ParticleUse::kNone;
    DesignPoint particleOffset{0, 0};
    int particleZ = 0;
    SpriteMember overlay = nullptr;  // the tool's paint over the photo; untagged on release
    // The release.
    bool parksEraser = true;
    bool clearsCoverage = false;  // the count and every coverage point's tag
    LoopEnd loopEnd = LoopEnd::kEnd;
    bool throughWorld = false;  // returns through world space (see Spa::returnTool)
};

// The tools in the order a touch tests their thumbnails.
const std::vector<ToolRow>& tools();
// The row of a Spa::Tool; null for kNoTool and the body-colour list.
const ToolRow* toolRow(int tool);

}  // namespace makeover::spa
