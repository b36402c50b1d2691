#include "DressupTables.h"

#include <algorithm>
#include <utility>

#include "Dressup.h"
#include "GameGlobals.h"

namespace makeover {

// A part's member and its name, spelt once.
#define PART(member) &Dressup::member, #member

const std::vector<DressupPart>& dressupParts() {
    // Drawn in this order within equal z: eyes under the body, the face over
    // the dress, jewellery and hair on top. The last column: the picture of a
    // paint removed in the makeup studio.
    // clang-format off
    static const std::vector<DressupPart> parts = {
        {PART(eyeBackSprite),    "dressup_Eyeback.png",       nullptr,       {345.06f, 827.98f}, 0, nullptr},
        {PART(eyeBallSprite),    "dressup_eyeBall%d.png",     &EyeBall_No,   {345.56f, 829.48f}, 0, nullptr},
        {PART(bodySprite),       "dressup_body%d.png",        &Body_No,      {365.53f, 479.05f}, 0, nullptr},
        {PART(stockingSprite),   "dressup_stocking%d.png",    &Stocking_No,  {410.46f, 264.41f}, 0, nullptr},
        {PART(shoeSprite),       "dressup_shose%d.png",       &Shose_No,     {398.48f, 205.5f},  0, nullptr},
        {PART(dressSprite),      "dressup_Type1_Dress%d.png", &Dress_No,     {358.54f, 456.59f}, 0, nullptr},
        {PART(eyeLinerSprite),   "dressup_eyeliner%d.png",    &EyeLiner_No,  {345.56f, 828.48f}, 0, nullptr},
        {PART(eyeShadowSprite),  "dressup_eyeshadow%d.png",   &EyeShadow_No, {345.56f, 832.97f}, 0, "dressup_eyeshadow1.png"},
        {PART(eyeLashSprite),    "dressup_eyelasshes%d.png",  &EyeLash_No,   {345.06f, 826.98f}, 0, nullptr},
        {PART(eyeBrowSprite),    "dressup_eyebrow%d.png",     &EyeBrow_No,   {346.5f, 844.95f},  0, nullptr},
        {PART(blushSprite),      "dressup_Blusher%d.png",     &Blush_No,     {344.07f, 806.02f}, 0, "dressup_Blusher1.png"},
        {PART(lipSprite),        "dressup_lips%d.png",        &Lipstik_No,   {344.56f, 794.54f}, 0, nullptr},
        {PART(necklaceSprite),   "dressup_necklace%d.png",    &Necklase_No,  {350.06f, 730.14f}, 2, nullptr},
        {PART(propSprite),       "dressup_pro%d.png",         &Prop_No,      {522.77f, 722.65f}, 2, nullptr},
        {PART(hairSprite),       "dressup_hair%d.png",        &Hair_No,      {344.07f, 798.53f}, 4, nullptr},
        {PART(earringSprite),    "dressup_earring%d.png",     &Earing_No,    {345.06f, 795.03f}, 5, nullptr},
    };
    // clang-format on
    return parts;
}
#undef PART

namespace {

constexpr int N = kNoneItem;

// The page layers keep the z they are made with; no log lines while they fill.
Catalogue catalogue(int tagBase, const char* picture, const char* nonePicture,
                    std::vector<CataloguePage> pages) {
    Catalogue c;
    c.tagBase = tagBase;
    c.picture = picture;
    c.nonePicture = nonePicture ? nonePicture : "";
    c.pages = std::move(pages);
    c.pageZ = Catalogue::kZAsMade;
    c.truncateY = false;
    return c;
}

// Per category: its side list (tag base, thumbnail picture, none picture, and
// per page the items from the bottom up, the first y, the gap and the column's
// offset), the last tag a tap scans, the last page, the global, the part's
// picture, the part and where the star flies.
std::vector<DressupCatalogue> makeTable() {
    using T = ApplyTarget;
    std::vector<DressupCatalogue> table;
    table.push_back(
        {catalogue(100, "Mackup_Thumb_hair%d.png", "common_non.png",
                   {{{1, 2, N}, 130, -20}, {{3, 4, 5}, 130, -20}, {{6, 7, 8}, 130, -20}, {{10}, 280, 0}}),
         111, 4, &Hair_No, "dressup_hair%d.png", &Dressup::hairSprite, T::HairPoint});
    table.push_back({catalogue(200, "Mackup_Thumb_earring%d.png", "Earring_non.png",
                               {{{1, 2, 3, N}, 120, 5}, {{4, 5, 6, 7}, 120, 5}, {{8, 9, 10}, 240, 5}}),
                     211, 3, &Earing_No, "dressup_earring%d.png", &Dressup::earringSprite, T::PartRaised});
    table.push_back(
        {catalogue(300, "Mackup_Thumb_necklase%d.png", "Necklase_non.png",
                   {{{1, 2, 3, N}, 120, 10, 5}, {{4, 5, 6, 7}, 120, 10, 5}, {{8, 9, 10}, 240, 0}}),
         311, 3, &Necklase_No, "dressup_necklace%d.png", &Dressup::necklaceSprite, T::PartRaised});
    table.push_back(
        {catalogue(400, "dressup_dress1_Thumb%d.png", nullptr,
                   {{{1, 2, 3}, 120, 0}, {{4, 5, 6}, 120, 0}, {{7, 8, 9}, 120, 0}, {{10}, 350, 0}}),
         410, 4, &Dress_No, "dressup_Type1_Dress%d.png", &Dressup::dressSprite, T::Part});
    table.push_back({catalogue(500, "dressup_prop_Thumb%d.png", "common_non.png",
                               {{{1, 2, 3, N}, 85, 0}, {{4, 5, 6, 7}, 85, 0}, {{8, 9, 10}, 180, 0}}),
                     511, 3, &Prop_No, "dressup_pro%d.png", &Dressup::propSprite, T::Part});
    table.push_back(
        {catalogue(600, "dressup_stocking_Thumb%d.png", "common_non.png",
                   {{{1, 2, N}, 150, 5}, {{3, 4, 5}, 150, 5}, {{6, 7, 8}, 150, 5}, {{9, 10}, 150, 5}}),
         611, 4, &Stocking_No, "dressup_stocking%d.png", &Dressup::stockingSprite, T::Part});
    table.push_back({catalogue(700, "dressup_shose_Thumb%d.png", "common_non.png",
                               {{{1, 2, 3, 4, 5, N}, 85, 10}, {{6, 7, 8}, 160, 10}, {{9, 10}, 250, 40}}),
                     711, 3, &Shose_No, "dressup_shose%d.png", &Dressup::shoeSprite, T::Part});
    return table;
}

}  // namespace

const DressupCatalogue* dressupCatalogue(int k) {
    static const std::vector<DressupCatalogue> table = makeTable();
    if (k < 1 || k > kDressupCategories) return nullptr;
    return &table[static_cast<std::size_t>(k - 1)];
}

int dressupCategoryOfTag(int tag) {
    const int k = (tag - 1) / 100;  // 100k + 1 .. 100k + 99 belongs to k
    const DressupCatalogue* entry = tag > 0 ? dressupCatalogue(k) : nullptr;
    if (!entry) return 0;
    const int item = tag - entry->catalogue.tagBase;
    for (const CataloguePage& page : entry->catalogue.pages)
        if (std::find(page.items.begin(), page.items.end(), item) != page.items.end()) return k;
    return 0;
}

}  // namespace makeover
