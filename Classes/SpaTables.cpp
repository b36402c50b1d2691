/*
 * Holds the fixed data of the spa: points on the face, the panel thumbs with their places on each
 * page, and a row of behaviour for each tool that is carried. Sprites are named by pointer to
 * member, so the tables can be built before any sprite exists and must be combined with a Spa
 * object to reach one. A thumb's place is split in two, with height and z in panelItems and x in
 * pageLayout. A tool number leads to its row through toolRow, and a page leads to its wash step
 * through washGroupOf. The lists are built on first call and then shared as constants.
 */
#include "SpaTables.h"

#include "Spa.h"

namespace makeover::spa {

// The bound is spelled out, so an eleventh point fails to compile, while removing one still
// compiles and leaves a default point at the end.
const DesignPoint kPimples[10] = {
    {258.27f, 476.99f}, {346.12f, 683.17f}, {421.44f, 687.71f}, {512.86f, 453.65f}, {360.6f, 326.78f},
    {260.32f, 431.17f}, {455.92f, 466.61f}, {307.65f, 466.18f}, {387.51f, 463.59f}, {501.3f, 406.1f},
};

const DesignPoint kStrayHairs[10] = {
    {269.19f, 669.74f}, {348.56f, 656.26f}, {326.59f, 663.75f}, {313.62f, 641.29f}, {300.14f, 668.74f},
    {431.92f, 653.27f}, {457.38f, 664.25f}, {492.82f, 646.28f}, {481.34f, 668.74f}, {515.28f, 671.74f},
};

// Nine lines of five make 45 points. Keep kPlacedFaceDumy equal to that: a smaller value is a
// compile error, a larger one silently adds default points at the end.
const DesignPoint kFaceDumy[kPlacedFaceDumy] = {
    {225.76f, 524.48f}, {223.26f, 495.03f}, {249.22f, 508.51f}, {283.67f, 489.04f}, {294.15f, 499.52f},
    {331.59f, 503.51f}, {227.76f, 461.08f}, {233.75f, 436.62f}, {247.72f, 412.66f}, {263.70f, 402.18f},
    {279.67f, 387.70f}, {307.63f, 357.25f}, {390.99f, 547.44f}, {321.60f, 348.27f}, {335.58f, 342.28f},
    {380.01f, 345.27f}, {414.95f, 347.27f}, {434.92f, 355.26f}, {396.98f, 320.32f}, {480.34f, 379.22f},
    {485.83f, 406.17f}, {520.77f, 426.14f}, {537.75f, 449.10f}, {536.75f, 477.56f}, {508.79f, 488.04f},
    {451.89f, 502.02f}, {500.31f, 511.00f}, {553.22f, 532.97f}, {526.77f, 706.68f}, {498.31f, 698.19f},
    {477.35f, 726.65f}, {442.40f, 730.14f}, {388.99f, 729.14f}, {344.07f, 722.15f}, {290.15f, 709.18f},
    {313.12f, 719.16f}, {246.23f, 689.71f}, {274.68f, 683.22f}, {392.49f, 682.72f}, {394.98f, 649.27f},
    {467.86f, 677.23f}, {399.97f, 616.83f}, {392.99f, 569.41f}, {394.98f, 523.98f}, {394.98f, 491.03f},
};

// The third drop is the only one whose flag is true, so keep each flag with its point when
// reordering.
const DropPlace kWaterDrops[10] = {
    {{232.33f, 475.04f}, false}, {{318.14f, 364.17f}, false}, {{486.93f, 672.80f}, true},
    {{483.90f, 455.16f}, false}, {{531.78f, 494.06f}, false}, {{387.08f, 537.93f}, false},
    {{413.99f, 681.66f}, false}, {{291.77f, 669.77f}, false}, {{311.65f, 488.44f}, false},
    {{486.82f, 399.18f}, false},
};

// One name gives both the member pointer and, through #member, its text: SPA_ITEM(soapThumb, ...)
// yields &Spa::soapThumb and "soapThumb". Renaming a field therefore also changes the string.
#define SPA_ITEM(member, picture, y, z)      \
    PanelItem {                              \
        &Spa::member, #member, picture, y, z \
    }

// Height and z belong to the thumb, whatever page shows it; only x changes from page to page. The
// z values 0 to 3 layer the cucumber page: plate, first slice, second slice, then the plate's
// front, so the slices lie between the two plate pictures.
const std::vector<PanelItem>& panelItems() {
    static const std::vector<PanelItem> items{
        SPA_ITEM(soapThumb, "Soap_Thumb1.png", 142.21f, 0),
        SPA_ITEM(showerThumb, "Shower_Thumb.png", 163.61f, 0),
        SPA_ITEM(towelThumb, "Spa_Towel_Thumb.png", 134.65f, 0),
        SPA_ITEM(mask1Thumb, "Spa_Panel_Mask1.png", 152.15f, 0),
        SPA_ITEM(brush1Thumb, "Spa_Panel_Brush1.png", 165.12f, 0),
        SPA_ITEM(mask2Thumb, "Spa_Panel_Mask2.png", 152.15f, 0),
        SPA_ITEM(brush2Thumb, "Spa_Panel_Brush2.png", 165.12f, 0),
        SPA_ITEM(mask3Thumb, "Spa_Panel_Mask3.png", 152.15f, 0),
        SPA_ITEM(brush3Thumb, "Spa_Panel_Brush3.png", 165.12f, 0),
        SPA_ITEM(eyePadPlate, "Spa_Plate_EyeDut.png", 133.13f, 0),
        SPA_ITEM(leftEyePadThumb, "Spa_panel_Left_eye.png", 136.16f, 0),
        SPA_ITEM(rightEyePadThumb, "Spa_panel_Right_eye.png", 148.05f, 0),
        SPA_ITEM(tweezersThumb, "Spa_Twizzer_Thumb.png", 137.67f, 0),
        SPA_ITEM(pimpleToolThumb, "Pimpl_Thumb.png", 140.7f, 0),
        SPA_ITEM(cucumberPlate, "Spa_Plate.png", 132.7f, 0),
        SPA_ITEM(cucumber1Thumb, "Spa_Panel_cucumber.png", 170.64f, 1),
        SPA_ITEM(cucumber2Thumb, "Spa_Panel_cucumber.png", 166.53f, 2),
        SPA_ITEM(cucumberPlateFront, "Spa_Plate_Front.png", 132.7f, 3),
        SPA_ITEM(steamerThumb, "Spa_SteamerThumb.png", 186.95f, 0),
        SPA_ITEM(bodyColorThumb, "Panel_BodyColor.png", 130, 0),
    };
    // The vector is static, so the reference stays valid after the call.
    return items;
}

#undef SPA_ITEM

// Names the same twenty thumbs as panelItems, but with steamerThumb ahead of cucumberPlateFront. A
// new thumb needs an entry in both lists.
const std::vector<SpriteMember>& stagingOrder() {
    static const std::vector<SpriteMember> order{
        &Spa::soapThumb,      &Spa::showerThumb,     &Spa::towelThumb,         &Spa::mask1Thumb,
        &Spa::brush1Thumb,    &Spa::mask2Thumb,      &Spa::brush2Thumb,        &Spa::mask3Thumb,
        &Spa::brush3Thumb,    &Spa::eyePadPlate,     &Spa::leftEyePadThumb,    &Spa::rightEyePadThumb,
        &Spa::tweezersThumb,  &Spa::pimpleToolThumb, &Spa::cucumberPlate,      &Spa::cucumber1Thumb,
        &Spa::cucumber2Thumb, &Spa::steamerThumb,    &Spa::cucumberPlateFront, &Spa::bodyColorThumb,
    };
    return order;
}

// Gives the x of each thumb on a page. The shower and towel recur on pages 1 to 4 at the same
// places, 374 and 579.21, but on page 6 the towel moves to 600 beside the steamer, and there is no
// shower.
const std::vector<PagePlace>& pageLayout(int page) {
    // Slot 0 is left empty so that page numbers index directly and bad ones have something to
    // return.
    static const std::vector<PagePlace> pages[8] = {
        {},
        {{&Spa::soapThumb, 172.9f}, {&Spa::showerThumb, 374}, {&Spa::towelThumb, 579.21f}},
        {{&Spa::mask1Thumb, 165.88f},
         {&Spa::brush1Thumb, 233.31f},
         {&Spa::showerThumb, 374},
         {&Spa::towelThumb, 579.21f}},
        {{&Spa::mask2Thumb, 165.88f},
         {&Spa::brush2Thumb, 233.31f},
         {&Spa::showerThumb, 374},
         {&Spa::towelThumb, 579.21f}},
        {{&Spa::mask3Thumb, 165.88f},
         {&Spa::brush3Thumb, 233.31f},
         {&Spa::showerThumb, 374},
         {&Spa::towelThumb, 579.21f}},
        {{&Spa::eyePadPlate, 197.32f},
         {&Spa::leftEyePadThumb, 242.82f},
         {&Spa::rightEyePadThumb, 156.47f},
         {&Spa::tweezersThumb, 428.47f},
         {&Spa::pimpleToolThumb, 602.66f}},
        {{&Spa::cucumberPlate, 197.86f},
         {&Spa::cucumberPlateFront, 197.86f},
         {&Spa::cucumber1Thumb, 159.46f},
         {&Spa::cucumber2Thumb, 245.37f},
         {&Spa::steamerThumb, 413},
         {&Spa::towelThumb, 600}},
        {{&Spa::bodyColorThumb, 380}},
    };
    // The range check keeps the index inside the eight slots: page 3 gives the mask 2 page, while
    // 0, 8 or a negative number gives the empty list and not an out-of-bounds read.
    return page >= 1 && page <= 7 ? pages[page] : pages[0];
}

// Each page lists the same thumbs as in pageLayout, though pages 5 and 6 order them differently. A
// thumb added to a page has to be added in both places.
const std::vector<SpriteMember>& slideOutItems(int page) {
    static const std::vector<SpriteMember> pages[8] = {
        {},
        {&Spa::soapThumb, &Spa::showerThumb, &Spa::towelThumb},
        {&Spa::mask1Thumb, &Spa::brush1Thumb, &Spa::showerThumb, &Spa::towelThumb},
        {&Spa::mask2Thumb, &Spa::brush2Thumb, &Spa::showerThumb, &Spa::towelThumb},
        {&Spa::mask3Thumb, &Spa::brush3Thumb, &Spa::showerThumb, &Spa::towelThumb},
        {&Spa::leftEyePadThumb, &Spa::rightEyePadThumb, &Spa::eyePadPlate, &Spa::tweezersThumb,
         &Spa::pimpleToolThumb},
        {&Spa::cucumberPlate, &Spa::cucumber1Thumb, &Spa::cucumber2Thumb, &Spa::steamerThumb,
         &Spa::towelThumb, &Spa::cucumberPlateFront},
        {&Spa::bodyColorThumb},
    };
    return page >= 1 && page <= 7 ? pages[page] : pages[0];
}

namespace {

// Entries line up with the groups of washGroupOf, so one shower can complete a different step on
// each page: page 3 is group 3, which is kStepShowerAfterMask2. Groups 0 and 5 hold 0, as those
// pages have no shower.
constexpr WashSteps kShowerSteps = {
    0, kStepShowerAfterSoap, kStepShowerAfterMask1, kStepShowerAfterMask2, kStepShowerAfterMask3, 0};
// Unlike the shower, the towel has a step in group 5, because it is also on the steamer's page.
constexpr WashSteps kTowelSteps = {0,
                                   kStepTowelAfterSoap,
                                   kStepTowelAfterMask1,
                                   kStepTowelAfterMask2,
                                   kStepTowelAfterMask3,
                                   kStepTowelAfterSteam};

// The three mask rows share these settings and differ just in the arguments, so a change here
// reaches all of them. The row names two panel pieces, the brush's own thumb and the bowl.
ToolRow mask(int tool, SpriteMember brush, SpriteMember brushThumb, SpriteMember bowl, int step,
             SpriteMember overlay, bool silences) {
    // Designated initialisers must follow the order in which ToolRow declares its fields; a field
    // left out takes its default.
    return {.tool = tool,
            .sprite = brush,
            .thumb = brushThumb,
            .bowl = bowl,
            .guard = TakeGuard::kIdle,
            .step = step,
            .eraser = 0.7f,
            .silences = silences,
            .growPeak = 1.2f,
            .z = 20,
            .overlay = overlay,
            .clearsCoverage = true};
}

// The pads are the only rows to turn off closesEyes and parksEraser and to end with
// LoopEnd::kLeave. They set no guard, so the default one applies.
ToolRow eyePad(int tool, SpriteMember pad, SpriteMember thumb, int step) {
    return {.tool = tool,
            .sprite = pad,
            .thumb = thumb,
            .step = step,
            .closesEyes = false,
            .growPeak = 1.2f,
            .z = 20,
            .parksEraser = false,
            .loopEnd = LoopEnd::kLeave};
}

// The slices have their own guard, kNotLaid, and the highest z of the tools, 51, one above the
// shower and towel.
ToolRow cucumber(int tool, SpriteMember slice, SpriteMember thumb, int step) {
    return {.tool = tool,
            .sprite = slice,
            .thumb = thumb,
            .guard = TakeGuard::kNotLaid,
            .step = step,
            .growPeak = 1,
            .z = 51,
            .loopEnd = LoopEnd::kStop};
}

}  // namespace

// Order is free here, since toolRow searches by number; the left eye pad comes before the right
// although its number is higher. Each tool number should appear once, because the first match
// wins.
const std::vector<ToolRow>& tools() {
    // The soap swaps its thumb picture while in hand, and its thumbBack has to match the picture
    // in panelItems for the thumb to look as it did at first. The shower and towel use washSteps
    // in place of a single step, pointing at the constants above, which live as long as the
    // program. Particle z is set against the tool's own: the shower's water is one below it, 49
    // against 50, and the steam one above, 20 against 19.
    static const std::vector<ToolRow> rows{
        {.tool = Spa::kSoap,
         .sprite = &Spa::soapSprite,
         .thumb = &Spa::soapThumb,
         .guard = TakeGuard::kIdle,
         .step = kStepSoap,
         .eraser = 1,
         .restartsCount = true,
         .thumbOut = ThumbOut::kPicture,
         .thumbInHand = "Soap_Thumb2.png",
         .thumbBack = "Soap_Thumb1.png",
         .z = 25,
         .overlay = &Spa::soapOverlay,
         .clearsCoverage = true},
        {.tool = Spa::kShower,
         .sprite = &Spa::showerSprite,
         .thumb = &Spa::showerThumb,
         .washSteps = &kShowerSteps,
         .eraser = 1,
         .restartsCount = true,
         .loop = "p1_p2_p4_shower.mp3",
         .thumbOut = ThumbOut::kHidden,
         .z = 50,
         .particle = &Spa::showerParticle,
         .particleUse = ParticleUse::kFollows,
         .particleOffset = {-20, 20},
         .particleZ = 49,
         .clearsCoverage = true},
        {.tool = Spa::kTowel,
         .sprite = &Spa::towelSprite,
         .thumb = &Spa::towelThumb,
         .guard = TakeGuard::kIdle,
         .washSteps = &kTowelSteps,
         .eraser = 1,
         .restartsCount = true,
         .growPeak = 1.2f,
         .thumbOut = ThumbOut::kShrinks,
         .z = 50},
        mask(Spa::kMask1, &Spa::brush1Sprite, &Spa::brush1Thumb, &Spa::mask1Thumb, kStepMask1,
             &Spa::mask1Overlay, true),
        // Mask 2 leaves whatever still plays.
        mask(Spa::kMask2, &Spa::brush2Sprite, &Spa::brush2Thumb, &Spa::mask2Thumb, kStepMask2,
             &Spa::mask2Overlay, false),
        mask(Spa::kMask3, &Spa::brush3Sprite, &Spa::brush3Thumb, &Spa::mask3Thumb, kStepMask3,
             &Spa::mask3Overlay, true),
        {.tool = Spa::kTweezers,
         .sprite = &Spa::tweezersSprite,
         .thumb = &Spa::tweezersThumb,
         .step = kStepTweezers,
         .eraser = 0.3f,
         .growPeak = 1,
         .z = 20},
        {.tool = Spa::kPimpleTool,
         .sprite = &Spa::pimpleToolSprite,
         .thumb = &Spa::pimpleToolThumb,
         .step = kStepPimpleTool,
         .eraser = 0.3f,
         .growPeak = 1,
         .z = 20,
         .loopEnd = LoopEnd::kStop},
        cucumber(Spa::kCucumber1, &Spa::cucumber1Sprite, &Spa::cucumber1Thumb, kStepCucumber1),
        cucumber(Spa::kCucumber2, &Spa::cucumber2Sprite, &Spa::cucumber2Thumb, kStepCucumber2),
        {.tool = Spa::kSteamer,
         .sprite = &Spa::steamerSprite,
         .thumb = &Spa::steamerThumb,
         .step = kStepSteamer,
         .eraser = 1,
         .growPeak = 1,
         .z = 19,
         .particle = &Spa::steamParticle,
         .particleUse = ParticleUse::kShown,
         .particleOffset = {0, 50},
         .particleZ = 20,
         .loopEnd = LoopEnd::kEndSteam,
         .throughWorld = true},
        eyePad(Spa::kLeftEyePad, &Spa::leftEyePadSprite, &Spa::leftEyePadThumb, kStepLeftEyePad),
        eyePad(Spa::kRightEyePad, &Spa::rightEyePadSprite, &Spa::rightEyePadThumb, kStepRightEyePad),
    };
    return rows;
}

// The pointer leads into the static vector, which is constant after it is built, so it can be kept
// without going stale.
const ToolRow* toolRow(int tool) {
    for (const ToolRow& row : tools())
        if (row.tool == tool) return &row;
    // Reached for kNoTool, kBodyColour and unknown numbers.
    return nullptr;
}

// Turns a page number into an index for kShowerSteps and kTowelSteps.
int washGroupOf(int page) {
    // Pages 1 to 4 are their own group.
    if (page >= 1 && page <= 4) return page;
    // Page 6 becomes group 5, closing the gap left by page 5, which has nothing to wash with.
    // Pages 5, 7 and out-of-range numbers give 0, whose entry is 0 in both step tables.
    return page == 6 ? 5 : 0;
}

}  // namespace makeover::spa
