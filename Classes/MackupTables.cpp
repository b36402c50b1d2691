#include "MackupTables.h"

#include <array>

#include "engine/core/Log.h"

namespace makeover {

namespace {

constexpr int kNone = kNoneItem;

// Pages 1 and 2 of the ten-item lists hold three items and the none thumbnail
// below four items; page 3 the last three.
std::vector<CataloguePage> tenItems(float firstY, float gap, float lastFirstY, float lastGap) {
    return {{{1, 2, 3, kNone}, firstY, gap}, {{4, 5, 6, 7}, firstY, gap}, {{8, 9, 10}, lastFirstY, lastGap}};
}

const std::array<MackupCatalogueRow, kMackupCategories>& rows() {
    static const std::array<MackupCatalogueRow, kMackupCategories> table{{
        // 1 hair: no item 9; the last page holds item 10 alone.
        {100,
         "Mackup_Thumb_hair%d.png",
         "common_non.png",
         false,
         {{{1, 2, kNone}, 145, 0}, {{3, 4, 5}, 145, 0}, {{6, 7, 8}, 145, 0}, {{10}, 400, 0}}},
        {200, "Mackup_Thumb_eyeball%d.png", "common_non.png", false, tenItems(135, 35, 200, 35)},
        {300, "Mackup_Thumb_eyelash%d.png", "common_non.png", false, tenItems(135, 35, 200, 35)},
        {400, "Mackup_Thumb_eyeshadow%d.png", "common_non.png", true, tenItems(135, 35, 200, 35)},
        {500, "Mackup_Thumb_eyebrow%d.png", "common_non.png", true, tenItems(135, 35, 200, 35)},
        {600, "Mackup_Thumb_eyeliner%d.png", "common_non.png", false, tenItems(135, 35, 200, 35)},
        {700, "Mackup_Thumb_blusher%d.png", "common_non.png", false, tenItems(135, 35, 200, 35)},
        {800, "Mackup_Thumb_lipstic%d.png", "common_non.png", false, tenItems(135, 35, 200, 35)},
        {1100, "Mackup_Thumb_earring%d.png", "Earring_non.png", true, tenItems(160, 10, 200, 0)},
        {1200, "Mackup_Thumb_necklase%d.png", "Necklase_non.png", false, tenItems(150, 30, 220, 30)},
        // 11 body colour: the body-colour list every activity shares.
        {bodyColourCatalogue().tagBase, "Mackup_Thumb_boduy_color%d.png", "", false,
         bodyColourCatalogue().pages},
    }};
    return table;
}

}  // namespace

const MackupCatalogueRow* mackupCatalogueRow(int c) {
    if (c < 1 || c > kMackupCategories) return nullptr;
    return &rows()[static_cast<std::size_t>(c - 1)];
}

Catalogue mackupCatalogue(int c) {
    if (c == kMackupCategories) return bodyColourCatalogue();
    Catalogue catalogue;
    const MackupCatalogueRow* row = mackupCatalogueRow(c);
    if (!row) return catalogue;
    catalogue.tagBase = row->tagBase;
    catalogue.picture = row->picture;
    catalogue.nonePicture = row->nonePicture;
    catalogue.noneKeepsScale = row->noneKeepsScale;
    catalogue.pages = row->pages;
    if (c == 1) {
        // "Come %d" as each of the first three pages is done, and 4 before item 10.
        catalogue.afterPage = [](int page) {
            if (page < 4) engine::log("Come %d", page);
        };
        catalogue.beforeItem = [](int item) {
            if (item == 10) engine::log("Come %d", 4);
        };
    }
    return catalogue;
}

}  // namespace makeover
