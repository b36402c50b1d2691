#pragma once
// The z values that mean the same in every scene. What is a scene's own (its
// face parts, its panel layer) stays a named constant in the scene's file. The
// settings panel stands above all of its scene, and the scenes differ in how
// high that is, so each names its own kSettingPanelZ.

namespace makeover {

// The star that flies from a tapped thumbnail to the girl.
constexpr int kStarTrailZ = 200;
// The sparkle over a part that changed, and the stars of a finished treatment.
constexpr int kSparkleZ = 1000;
// The sparkle over the body when its colour changes.
constexpr int kBodySparkleZ = 200;
// The body-colour list stands over everything of its scene; its scroller and
// the star trail from it over that.
constexpr int kSideListZ = 100000;
constexpr int kSideScrollerZ = 500000;

}  // namespace makeover
