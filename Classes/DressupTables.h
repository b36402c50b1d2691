#pragma once
// The dress-up room's numbers: the girl's sixteen parts and the seven
// catalogues, with what choosing an item of each changes. Dressup builds and
// dresses her from these tables alone.
#include <vector>

#include "SideList.h"
#include "engine/core/Geometry.h"

class Dressup;
namespace engine {
class Sprite;
}

namespace makeover {

enum DressupCategory : int { kHair = 1, kEarring, kNecklace, kDress, kProp, kStocking, kShoe };
constexpr int kDressupCategories = 7;

// One part of the girl on the character layer, in the order of addition.
struct DressupPart {
    engine::Sprite* Dressup::*member;
    const char* name;       // the member's name, for the dump
    const char* picture;    // "%d" takes the global's value
    const int* global;      // null: a picture without a number
    engine::Vec2 position;  // design units, not multiplied
    int z;
    const char* removedPicture;  // non-null: a global of 0 or less shows this, hidden
};
const std::vector<DressupPart>& dressupParts();

// Where the star of a tap flies and the sparkle of the choice bursts.
enum class ApplyTarget {
    HairPoint,   // (390 x POSX, 880 x POSY + iphone5_Pos)
    PartRaised,  // the part's position + (0, sparkleYOffset)
    Part,        // the part's position
};

struct DressupCatalogue {
    Catalogue catalogue;  // pages, pictures and tags of the side list
    int lastScannedTag;   // a tap scans tagBase + 1 .. this on the shown page
    int lastPage;         // pageDown is dimmed here
    int* global;          // the selection global that an item sets
    const char* partPicture;
    engine::Sprite* Dressup::*part;
    ApplyTarget target;
};

// Category k = 1..7 (DressupCategory); null for any other k.
const DressupCatalogue* dressupCatalogue(int k);

// The category of a tag that one of the catalogues' thumbnails bears, or 0.
int dressupCategoryOfTag(int tag);

}  // namespace makeover
