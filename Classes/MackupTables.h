#pragma once
// The makeup studio's eleven catalogues as plain numbers, one row per
// MakeupCategory (1 hair .. 11 body colour): the tag base, the thumbnail
// picture, the none thumbnail, and per page its items (kNoneItem for the none
// thumbnail), the y of its lowest thumbnail and the gap above each one.
#include <vector>

#include "SideList.h"

namespace makeover {

constexpr int kMackupCategories = 11;

// The studio's categories, in the order of its icons and of currentCategory;
// a thumbnail's tag is its category's tagBase plus its item number.
enum MakeupCategory : int {
    kMakeupHair = 1,
    kMakeupEyeBall,
    kMakeupEyeLash,
    kMakeupEyeShadow,
    kMakeupEyeBrow,
    kMakeupEyeLiner,
    kMakeupBlush,
    kMakeupLipstick,
    kMakeupEarring,
    kMakeupNecklace,
    kMakeupBodyColour,
};
static_assert(kMakeupBodyColour == kMackupCategories);

struct MackupCatalogueRow {
    int tagBase = 0;
    const char* picture = "";
    const char* nonePicture = "";  // "" when the list has no none thumbnail
    bool noneKeepsScale = false;   // the none thumbnail keeps the scale 1
    std::vector<CataloguePage> pages;
    int lastPage() const { return static_cast<int>(pages.size()); }
};

// The row of category c, 1..11; a category outside that range has no row (null).
const MackupCatalogueRow* mackupCatalogueRow(int c);

// The catalogue of category c as the side-list builder takes it, with the
// studio's developer log lines ("Come %d" for the hair pages, "m=%d" for the
// body colours).
Catalogue mackupCatalogue(int c);

}  // namespace makeover
