// The makeup studio's set-up in process: the face from the selection globals,
// the draw order around the photo, the design scaling against plain numbers,
// the tall-screen layout and the opening state.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScrollLayer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "mackup_stage.h"

namespace {

using gametest::mackup::Studio;

// The cast gives null for a node that is not a sprite and for a null node too, and both come back
// as an empty name. A caller that must tell a missing node apart has to check it first.
std::string pictureOf(const engine::Node* node) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite ? sprite->file() : "";
}

// Every part and copy of the face, as the studio names them.
const char* const kFace[] = {
    "eyeBackSprite",  "eyeBallSprite",  "bodySprite",    "eyeShadowSprite", "eyeLinerSprite", "eyeBrowSprite",
    "lipSprite",      "blushSprite",    "lipCopy",       "bodyCopy",        "eyeShadowCopy",  "blushCopy",
    "lipPaintSprite", "necklaceSprite", "eyeLashSprite", "hairSprite",      "earringSprite"};

TEST(MackupSetUp, FaceFollowsTheSelectionGlobals) {
    struct Row {
        const char* what;
        // The layer picks its pictures from these globals during set-up, so the function is handed
        // to Studio's constructor and not run after it.
        std::function<void()> globals;
        // May be partial: only the nodes named here have their picture compared.
        std::map<std::string, std::string> pictures;
        // Must be complete, unlike the pictures: a name from kFace that is absent here is expected
        // to be visible.
        std::set<std::string> hidden;
    };
    // These two start hidden whatever is chosen. A lipstick stroke makes lipPaintSprite visible at
    // its first contact with the lips.
    const std::set<std::string> alwaysHidden{"bodyCopy", "lipPaintSprite"};
    const std::vector<Row> rows{
        {"first visit: nothing chosen gives the pictures numbered 11",
         [] {},
         {{"hairSprite", "Mackup_Use_Hair11.png"},
          {"eyeBallSprite", "Mackup_Use_eyeball11.png"},
          {"eyeLashSprite", "Mackup_Use_eyelash11.png"},
          {"eyeBrowSprite", "Mackup_Use_eyebrow11.png"},
          {"eyeLinerSprite", "Mackup_Use_eyeliner11.png"},
          {"necklaceSprite", "Mackup_Use_necklase11.png"},
          {"earringSprite", "Mackup_Use_earring11.png"},
          {"lipSprite", "Mackup_Use_Lips11.png"},
          {"lipCopy", "Mackup_Use_Lips11.png"},
          {"lipPaintSprite", "Mackup_Use_Lips11.png"},
          {"eyeShadowSprite", "Mackup_Use_eyeshadow11.png"},
          {"eyeShadowCopy", "Mackup_Use_eyeshadow11.png"},
          {"blushSprite", "Mackup_Use_blush11.png"},
          {"blushCopy", "Mackup_Use_blush11.png"},
          {"bodySprite", "Character_body1.png"},
          {"bodyCopy", "Character_body1.png"},
          {"eyeBackSprite", "SpaChar_Eyeback.png"}},
         alwaysHidden},
        {"paint removed: fixed pictures, hidden",
         [] {
             // Removed is not the same as nothing chosen: number 11 still shows a picture, while
             // Paint_Removed hides both the layer and its copy, though each still holds a picture.
             EyeShadow_No = Paint_Removed;
             Blush_No = Paint_Removed;
         },
         {{"eyeShadowSprite", "Mackup_Use_eyeshadow1.png"},
          {"eyeShadowCopy", "Mackup_Use_eyeshadow1.png"},
          {"blushSprite", "Mackup_Use_blush10.png"},
          {"blushCopy", "Mackup_Use_blush10.png"}},
         {"bodyCopy", "lipPaintSprite", "eyeShadowSprite", "eyeShadowCopy", "blushSprite", "blushCopy"}},
        {"below zero counts as removed",
         [] {
             // Two different negative values, so the rule is tested as a range and not as one
             // special number.
             EyeShadow_No = -2;
             Blush_No = -7;
         },
         {{"eyeShadowSprite", "Mackup_Use_eyeshadow1.png"}, {"blushCopy", "Mackup_Use_blush10.png"}},
         {"bodyCopy", "lipPaintSprite", "eyeShadowSprite", "eyeShadowCopy", "blushSprite", "blushCopy"}},
        {"chosen items; the body starts from the character picture",
         [] {
             // Nearly every global gets its own number, so a sprite fed from the wrong one shows
             // the wrong picture. Only 5 is used twice, for eye shadow and body, whose file names
             // differ anyway.
             Hair_No = 10;
             EyeBall_No = 3;
             EyeLash_No = 4;
             EyeShadow_No = 5;
             EyeBrow_No = 6;
             EyeLiner_No = 7;
             Blush_No = 8;
             Lipstik_No = 9;
             Earing_No = 2;
             Necklase_No = 1;
             Body_No = 5;
         },
         {{"hairSprite", "Mackup_Use_Hair10.png"},
          {"eyeBallSprite", "Mackup_Use_eyeball3.png"},
          {"eyeLashSprite", "Mackup_Use_eyelash4.png"},
          {"eyeShadowSprite", "Mackup_Use_eyeshadow5.png"},
          {"eyeShadowCopy", "Mackup_Use_eyeshadow5.png"},
          {"eyeBrowSprite", "Mackup_Use_eyebrow6.png"},
          {"eyeLinerSprite", "Mackup_Use_eyeliner7.png"},
          {"blushSprite", "Mackup_Use_blush8.png"},
          {"blushCopy", "Mackup_Use_blush8.png"},
          {"lipSprite", "Mackup_Use_Lips9.png"},
          {"lipCopy", "Mackup_Use_Lips9.png"},
          {"lipPaintSprite", "Mackup_Use_Lips9.png"},
          {"earringSprite", "Mackup_Use_earring2.png"},
          {"necklaceSprite", "Mackup_Use_necklase1.png"},
          {"bodySprite", "Character_body5.png"},
          {"bodyCopy", "Character_body5.png"},
          // The tools keep their own pictures whatever the lips hold.
          {"lipstickIcon", "Mackup_panel_lipsttick11.png"},
          {"toolSprite[3]", "Mackup_panel_lipsttick1.png"}},
         alwaysHidden},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Studio studio({768, 1024}, row.globals);
        ASSERT_NE(studio.layer, nullptr);
        for (const auto& [name, picture] : row.pictures) {
            engine::Node* node = studio.named(name);
            // Checked before pictureOf, which would turn a missing node into an empty name and
            // hide the real cause.
            ASSERT_NE(node, nullptr) << name;
            EXPECT_EQ(pictureOf(node), picture) << name;
        }
        for (const char* name : kFace)
            EXPECT_EQ(studio.named(name)->visible(), row.hidden.count(name) == 0) << name;
        // The paint layers' "not met yet" tag.
        for (const char* name : {"eyeShadowSprite", "blushSprite", "lipPaintSprite"})
            EXPECT_EQ(studio.named(name)->tag(), 0) << name;
    }
}

TEST(MackupSetUp, PhotoLiesOverTheFaceAndUnderItsLines) {
    Studio studio;
    // The list runs from back to front and must match as a whole, so a new child of the layer has
    // to be added here in its place. Eye shadow, blush and lips lie under the photo, which is what
    // lets erasing the photo uncover them; during a stroke the paint not being worked on is raised
    // above it.
    std::vector<std::string> expected{"eraserBrush",    "background",      "eyeBackSprite",  "eyeBallSprite",
                                      "bodySprite",     "eyeShadowSprite", "lipSprite",      "blushSprite",
                                      "lipCopy",        "bodyCopy",        "eyeShadowCopy",  "blushCopy",
                                      "lipPaintSprite", "photo",           "eyeLinerSprite", "necklaceSprite",
                                      "eyeLashSprite",  "eyeBrowSprite",   "hairSprite",     "earringSprite",
                                      "sidePanel"};
    // The lists come after the side panel and before the page arrows, so thumbnails cover the
    // panel and the arrows cover the thumbnails.
    for (int c = 1; c <= 11; ++c) expected.push_back("itemScrollers[" + std::to_string(c) + "]");
    for (const char* name : {"pageUp", "pageDown", "panelLayer", "panelToggle", "toolSprite[1]",
                             "toolSprite[2]", "toolSprite[3]", "settingPanel"})
        expected.emplace_back(name);
    EXPECT_EQ(gametest::mackup::drawOrder(studio.layer), expected);
    // The setting panel is drawn last although it is the first child: the draw order follows z
    // before the order of adding.
    EXPECT_EQ(studio.layer->children().front()->name(), "settingPanel") << "the panel is the first child";

    // The two strip arrows come last, so icons sliding in or out pass beneath them.
    EXPECT_EQ(gametest::mackup::drawOrder(studio.layer->panelLayer),
              (std::vector<std::string>{
                  "panelStrip", "hairIcon", "eyeBallIcon", "eyeLashIcon", "eyeShadowBoxIcon",
                  "eyeShadowBrushIcon", "eyeBrowIcon", "eyeLinerIcon", "blushBoxIcon", "blushBrushIcon",
                  "lipstickIcon", "bodyColorIcon", "earringIcon", "necklaceIcon", "panelNext", "panelPrev"}));
    // The icon shadows ride on their icons; the lipstick's second one behind it.
    EXPECT_EQ(studio.layer->eyeShadowBrushShadow->parent(), studio.layer->eyeShadowBrushIcon);
    EXPECT_EQ(studio.layer->blushBrushShadow->parent(), studio.layer->blushBrushIcon);
    EXPECT_EQ(gametest::mackup::drawOrder(studio.layer->lipstickIcon),
              (std::vector<std::string>{"lipstickShadow1", "lipstickShadow"}));
    EXPECT_FLOAT_EQ(studio.layer->lipstickShadow1->position().y, 90.46f);
    // Anchored at the middle of its top edge, so necklace pictures of different heights hang from
    // the same point.
    EXPECT_EQ(studio.layer->necklaceSprite->anchor(), engine::Vec2(0.5f, 1));
    // With this blend a stamp takes pixels out of the photo instead of adding any, which is how a
    // stroke uncovers the colour below.
    EXPECT_EQ(studio.layer->eraserBrush->blend(), engine::BlendFunc::erase());
}

TEST(MackupSetUp, DesignPointsFollowTheWindowAndPlainNumbersStay) {
    {
        Studio studio({1536, 3072});  // POSX 2, POSY 3
        Mackup* m = studio.layer;
        ASSERT_NE(m, nullptr);
        // The eyes stand at plain numbers: the factors 2 and 3 do not touch them, nor are they
        // centred, as half of this window would be 768.
        EXPECT_EQ(m->eyeBackSprite->position(), engine::Vec2(384, 567.41f));
        EXPECT_EQ(m->eyeBallSprite->position(), engine::Vec2(385.5f, 567.41f));
        // A scaled design point: 368.03 x 2, and 247.93 x 3 for y. The tolerance allows for float
        // rounding in the products.
        EXPECT_NEAR(m->bodySprite->position().x, 736.06f, 1e-3);
        EXPECT_NEAR(m->bodySprite->position().y, 743.79f, 1e-3);
        EXPECT_FLOAT_EQ(m->bodySprite->scaleX(), 2);
        EXPECT_FLOAT_EQ(m->bodySprite->scaleY(), 3);
        EXPECT_EQ(m->lipCopy->position(), m->lipSprite->position());
        // A plain number again, the same 10 as in the 768 x 1024 window.
        EXPECT_FLOAT_EQ(m->panelLayer->position().y, 10);
        // The photo spans the whole window and sits at its centre, so its size and place follow
        // the window itself.
        EXPECT_EQ(m->photo->contentSize(), engine::Size(1536, 3072));
        EXPECT_EQ(m->photo->position(), engine::Vec2(768, 1536));
        // The eraser is scaled alike on both axes, unlike the sprites, which take 2 and 3.
        EXPECT_FLOAT_EQ(m->eraserBrush->scaleX(), 2.5f);
        EXPECT_FLOAT_EQ(m->eraserBrush->scaleY(), 2.5f);
        // The waiting place is outside the window at the lower left: -100 x 2 and -100 x 3.
        EXPECT_EQ(m->eraserBrush->position(), engine::Vec2(-200, -300));
        EXPECT_EQ(m->toolSprite[1]->position(), engine::Vec2(-200, -300));
        // A tool is hidden by a y scale of 0 alone; its x scale keeps the window's factor.
        EXPECT_FLOAT_EQ(m->toolSprite[1]->scaleX(), 2);
        EXPECT_FLOAT_EQ(m->toolSprite[1]->scaleY(), 0);
        EXPECT_EQ(m->toolSprite[1]->anchor(), engine::Vec2(0.5f, 0.2f));
        EXPECT_EQ(m->toolSprite[3]->anchor(), engine::Vec2(0.5f, 0.5f));
        // 700 x 2, and 608.39 x 3 for y.
        EXPECT_NEAR(m->sidePanel->position().x, 1400, 1e-3);
        EXPECT_NEAR(m->sidePanel->position().y, 1825.17f, 1e-2);
        // 33.72 x 2, and 260 x 3 for y: the design point that the tall-screen test sees unscaled.
        EXPECT_NEAR(m->panelToggle->position().x, 67.44f, 1e-3);
        EXPECT_NEAR(m->panelToggle->position().y, 780, 1e-3);
        // Scrollers: pages from (330 x POSX, 250 x POSY), parked at the plain x 1024.
        for (int c = 2; c <= 11; ++c) EXPECT_FLOAT_EQ(m->itemScrollers[c]->position().x, 1024) << c;
        EXPECT_EQ(m->itemPages[3][0]->position(), engine::Vec2(660, 750));
        // The second page stands one pageHeight above the first: 750 + 3022 = 3772.
        EXPECT_EQ(m->itemPages[3][1]->position(),
                  engine::Vec2(660, 750 + static_cast<float>(m->itemScrollers[3]->pageHeight)));
        // Only the window height counts here; the 50 is plain and not multiplied by POSY.
        EXPECT_EQ(m->itemScrollers[3]->pageHeight, 3072 - 50);
    }
    // The factors trade places, so a formula that happened to fit the first window fails here: the
    // page stands at 330 x 3 and 250 x 2.
    Studio wide({3072, 1536});  // POSX 3, POSY 2
    EXPECT_EQ(wide.layer->itemPages[5][0]->position(), engine::Vec2(990, 500));
    EXPECT_FLOAT_EQ(wide.layer->itemPages[5][0]->childByTag(501)->position().x, 1536);
}

// The window is 768 x 1024 both times, so the differences come from the two globals alone.
TEST(MackupSetUp, TallScreenSquashesTheLayerAndLowersThePanel) {
    for (bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "tall" : "not tall");
        // Both globals are set on each pass, so neither pass depends on values left by an earlier
        // studio.
        Studio studio({768, 1024}, [tall] {
            isIphone5 = tall;
            iphone5_Pos = tall ? 160 : 0;
        });
        Mackup* m = studio.layer;
        ASSERT_NE(m, nullptr);
        // The background inside the layer is stretched to make up for this squash: 0.75 x 1.35 is
        // just over 1.
        EXPECT_FLOAT_EQ(m->scaleY(), tall ? 0.75f : 1);
        EXPECT_FLOAT_EQ(m->background->scaleY(), tall ? 1.35f : 1);
        EXPECT_FLOAT_EQ(m->panelStrip->scaleY(), tall ? 1.2f : 1);
        // The panel goes down by 140 and the toggle by 100, so the two do not share one offset.
        EXPECT_FLOAT_EQ(m->panelLayer->position().y, tall ? -130 : 10);
        EXPECT_EQ(m->panelToggle->position(), engine::Vec2(33.72f, tall ? 160 : 260));
        // The tall height is the usual one plus iphone5_Pos: 1024 - 50 + 160 = 1134, against 974.
        EXPECT_EQ(m->itemScrollers[7]->pageHeight, tall ? 1024 + 110 : 1024 - 50);
        // The face keeps its places inside the squashed layer.
        EXPECT_EQ(m->hairSprite->position(), engine::Vec2(381.5f, 418.15f));
    }
}

TEST(MackupSetUp, OpensOnTheHairListWithStripPageOneComingIn) {
    Studio studio;
    Mackup* m = studio.layer;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->currentCategory, 1);
    EXPECT_EQ(m->panelPage, 1);
    EXPECT_EQ(currentScreen, 1);
    EXPECT_EQ(m->selectedTool, 0);
    EXPECT_FALSE(m->levelDone);
    EXPECT_FALSE(m->panelHidden);
    for (bool done : m->stepDone) EXPECT_FALSE(done);
    // The open list stands at the origin and the others wait at 1024. SetScroll later parks them
    // at the window width + 200 instead, which is 968 here.
    EXPECT_EQ(m->itemScrollers[1]->position(), engine::Vec2(0, 0));
    for (int c = 2; c <= 11; ++c) EXPECT_FLOAT_EQ(m->itemScrollers[c]->position().x, 1024) << c;
    EXPECT_TRUE(m->sidePanel->visible());
    // Both upward and backward arrows start dimmed, since the list and the strip each open on
    // their first page.
    EXPECT_EQ(m->pageUp->opacity(), 150);
    EXPECT_EQ(m->pageDown->opacity(), 255);
    EXPECT_EQ(m->panelPrev->opacity(), 150);
    EXPECT_EQ(m->panelNext->opacity(), 255);
    EXPECT_EQ(m->panelToggle->tag(), 0);
    // Tag 0 means not armed. Choosing a colour sets it to 1, and only then does a touch on the
    // icon give the tool.
    for (engine::Sprite* tool : {m->eyeShadowBrushIcon, m->blushBrushIcon, m->lipstickIcon})
        EXPECT_EQ(tool->tag(), 0) << tool->name();
    // The photo starts empty and without a single draw; its snapshot is taken when a stroke first
    // meets a paint layer.
    EXPECT_EQ(m->photo->clears(), 0);
    EXPECT_EQ(m->photo->draws(), 0);
    EXPECT_EQ(m->photo->opaquePixels(), 0);

    // The page-1 icons slide home in 0.2 s; the others wait right of the window.
    studio.stage.wait(0.2);
    const std::map<std::string, float> home{
        {"hairIcon", 146.96f}, {"eyeBallIcon", 382}, {"eyeLashIcon", 614.12f}};
    for (engine::Node* icon : m->panelLayer->children()) {
        const std::string& name = icon->name();
        // The strip and its two arrows are children of the same layer but do not slide, and their
        // names lack "Icon".
        if (name.find("Icon") == std::string::npos) continue;
        SCOPED_TRACE(name);
        // The slide has ended and no pulse is running, as no icon is armed yet.
        EXPECT_EQ(icon->runningActionCount(), 0);
        // Three icons are at home; the other ten wait at 1200, well beyond the window's 768.
        EXPECT_FLOAT_EQ(icon->position().x, home.count(name) ? home.at(name) : 1200);
    }
    EXPECT_FLOAT_EQ(m->hairIcon->position().y, 179.6f);
}

}  // namespace
