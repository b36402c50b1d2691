// The settings panel inside an activity, driven in process: fan out and
// fold, the Level pulse started once, the busy rules, and the two ways a fold
// could leave the buttons astray.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Dressup.h"
#include "GameGlobals.h"
#include "HairSalon.h"
#include "Mackup.h"
#include "Setting_panel.h"
#include "Spa.h"
#include "engine/platform/Host.h"
#include "engine/render/Image.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "stage.h"

namespace {

// The home point and the open offsets, in the menu's space (window centre).
const engine::Vec2 kHome(-320, 465);
const engine::Vec2 kTallHome(-320, 625);
constexpr std::array<float, 4> kOpen{88, 176, 264, 348};  // Level, Sound, Music, Share
constexpr std::array<float, 4> kTallOpen{96, 192, 288, 384};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage.run(Mackup::createScene());
        auto* layer = dynamic_cast<Mackup*>(stage.scene()->children().at(0));
        ASSERT_NE(layer, nullptr);
        panel = layer->settingPanel;
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->parent(), layer);
        ASSERT_EQ(panel->localZ(), 10000);
    }

    void tap(engine::ImageItem* button) { panel->menuItemFunction(button); }
    std::array<engine::ImageItem*, 4> four() const {
        return {panel->levelButton, panel->soundButton, panel->musicButton, panel->shareButton};
    }
    static engine::Vec2 home() { return isIphone5 ? kTallHome : kHome; }
    static float offsetOf(const engine::ImageItem* b) { return b->position().x - home().x; }
    void expectOpen() {
        EXPECT_EQ(panel->panelState, 1);
        const std::array<float, 4>& open = isIphone5 ? kTallOpen : kOpen;
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(four()[i]->name());
            EXPECT_NEAR(offsetOf(four()[i]), open[i], 1e-3);
            EXPECT_NEAR(four()[i]->position().y, home().y, 1e-3);
            EXPECT_TRUE(four()[i]->visible());
            EXPECT_TRUE(four()[i]->enabled());
        }
    }
    void expectFolded() {
        EXPECT_EQ(panel->panelState, 0);
        for (auto* b : four()) {
            SCOPED_TRACE(b->name());
            EXPECT_NEAR(b->position().x, home().x, 1e-3);
            EXPECT_NEAR(b->position().y, home().y, 1e-3);
            EXPECT_FALSE(b->visible());
            EXPECT_FALSE(b->enabled());
        }
    }

    // Folds between the end of Sound's fan (0.95 s) and the end of Level's (1.0 s), three times.
    void foldInLevelsLastMoments() {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            tap(panel->settingButton);
            stage.frames(58);
            ASSERT_EQ(panel->soundButton->runningActionCount(), 0);
            ASSERT_GT(panel->levelButton->runningActionCount(), 0);
            tap(panel->settingButton);
            ASSERT_EQ(panel->panelState, 0);
            stage.wait(1.2);
            expectFolded();
        }
    }

    gametest::Stage stage;
    Setting_panel* panel = nullptr;
};

TEST_F(PanelTest, NewPanelIsFoldedUnderSetting) {
    EXPECT_EQ(panel->panelState, 0);
    EXPECT_FALSE(panel->levelPulseStarted);
    EXPECT_FALSE(panel->isLandscape);
    EXPECT_EQ(panel->touchListener, nullptr);  // refused by the dispatcher, not kept
    panel->setTouchOff();                      // harmless
    panel->setTouchOn();
    // The placeholder picture is 80 x 80: its centre is the home point (64, 977) of the window.
    engine::Vec2 centre = panel->settingButton->toWorldSpace(engine::Vec2(40, 40));
    EXPECT_NEAR(centre.x, 64, 1e-3);
    EXPECT_NEAR(centre.y, 977, 1e-3);
    EXPECT_EQ(panel->settingButton->position(), kHome);
    EXPECT_TRUE(panel->settingButton->enabled());
    for (auto* b : four()) {
        SCOPED_TRACE(b->name());
        EXPECT_EQ(b->position(), kHome);
        EXPECT_FALSE(b->enabled());
        EXPECT_FLOAT_EQ(b->scaleX(), 0.8f);
        EXPECT_EQ(b->visible(), b != panel->musicButton);
    }
}

TEST_F(PanelTest, SettingFansOutAndFoldsBack) {
    tap(panel->settingButton);
    EXPECT_EQ(panel->panelState, 1);
    stage.wait(1.0);
    expectOpen();
    tap(panel->settingButton);
    EXPECT_EQ(panel->panelState, 0);
    for (auto* b : four()) EXPECT_FALSE(b->enabled());
    stage.wait(1.0);
    expectFolded();
    EXPECT_FALSE(panel->levelPulseStarted);
}

TEST_F(PanelTest, TapsDuringAFanAreIgnoredWithoutASound) {
    tap(panel->settingButton);
    const int taps = stage.countAudio("playEffect");
    stage.frames(56);  // the Sound button's fan runs until 0.95 s (frame 57)
    tap(panel->soundButton);
    tap(panel->settingButton);
    EXPECT_EQ(stage.countAudio("playEffect"), taps);
    EXPECT_FALSE(isSoundOnOff);
    EXPECT_EQ(panel->panelState, 1);
    stage.wait(0.1);
    tap(panel->soundButton);
    EXPECT_TRUE(isSoundOnOff);
    stage.wait(0.35);  // inside its own 0.4 s pop
    tap(panel->soundButton);
    EXPECT_TRUE(isSoundOnOff);
    stage.wait(0.1);
    tap(panel->soundButton);
    EXPECT_FALSE(isSoundOnOff);
}

TEST_F(PanelTest, OpenSettingPanelFansOutAndPulsesOnce) {
    panel->OpenSettingPanel();
    EXPECT_EQ(panel->panelState, 1);
    EXPECT_TRUE(panel->levelPulseStarted);
    EXPECT_EQ(stage.countAudio("playEffect"), 0);  // no sound of its own
    stage.wait(0.2);                               // the pulse starts at once, alongside the fan
    EXPECT_NEAR(panel->levelButton->scaleX(), 0.7f, 1e-4);
    stage.wait(0.2);
    EXPECT_NEAR(panel->levelButton->scaleX(), 0.8f, 1e-4);
    stage.wait(0.6);
    expectOpen();
    EXPECT_EQ(panel->levelButton->runningActionCount(), 1);  // the pulse, for ever
    panel->OpenSettingPanel();
    EXPECT_EQ(panel->levelButton->runningActionCount(), 1);
}

TEST_F(PanelTest, OpenSettingPanelOnAnOpenPanelOnlyPulses) {
    tap(panel->settingButton);
    stage.wait(1.1);
    panel->OpenSettingPanel();
    EXPECT_TRUE(panel->levelPulseStarted);
    EXPECT_EQ(panel->levelButton->runningActionCount(), 1);
    for (auto* b : {panel->soundButton, panel->musicButton, panel->shareButton})
        EXPECT_EQ(b->runningActionCount(), 0);
    stage.wait(1.0);
    expectOpen();
}

TEST_F(PanelTest, FoldingAPulsingPanelStopsThePulseForGood) {
    panel->OpenSettingPanel();
    stage.wait(1.1);
    tap(panel->settingButton);
    EXPECT_FLOAT_EQ(panel->levelButton->scaleX(), 0.8f);
    stage.wait(1.1);
    expectFolded();
    EXPECT_TRUE(panel->levelPulseStarted);
    EXPECT_FLOAT_EQ(panel->levelButton->scaleX(), 0.8f);

    panel->OpenSettingPanel();  // (0, true): nothing
    EXPECT_EQ(panel->panelState, 0);
    EXPECT_EQ(panel->levelButton->runningActionCount(), 0);

    tap(panel->settingButton);
    stage.wait(1.1);
    expectOpen();
    EXPECT_EQ(panel->levelButton->runningActionCount(), 0);  // no pulse
}

TEST_F(PanelTest, OpenSettingPanelDuringAFoldEndsOpenAndShown) {
    tap(panel->settingButton);
    stage.wait(1.1);
    tap(panel->settingButton);  // fold
    stage.wait(0.5);            // its hides still to come
    panel->OpenSettingPanel();
    stage.wait(1.5);
    expectOpen();
    EXPECT_TRUE(panel->levelPulseStarted);
    EXPECT_EQ(panel->levelButton->runningActionCount(), 1);
}

// The tall-screen layout: Setting 160 higher, rest scale 1, longer hops.
class TallPanelTest : public PanelTest {
protected:
    void SetUp() override {
        isIphone5 = true;
        iphone5_Pos = 160;
        PanelTest::SetUp();
    }
};

TEST_F(TallPanelTest, FansWithTheTallHops) {
    EXPECT_EQ(panel->settingButton->position(), kTallHome);
    EXPECT_FLOAT_EQ(panel->levelButton->scaleX(), 1.0f);
    panel->OpenSettingPanel();
    stage.wait(0.4);
    EXPECT_NEAR(panel->levelButton->scaleX(), 1.0f, 1e-4);  // the pulse returns to (POSX, POSY)
    stage.wait(0.6);
    expectOpen();
    tap(panel->settingButton);
    stage.wait(1.1);
    expectFolded();
    EXPECT_FLOAT_EQ(panel->levelButton->scaleY(), 1.0f);
}

TEST_F(PanelTest, FoldInTheLastMomentsOfLevelsFanLeavesNoDrift) {
    foldInLevelsLastMoments();
}
TEST_F(TallPanelTest, FoldInTheLastMomentsOfLevelsFanLeavesNoDrift) {
    foldInLevelsLastMoments();
}

TEST_F(PanelTest, SoundAndMusicMuteByVolume) {
    auto& audio = engine::Audio::instance();
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.4f);
    tap(panel->settingButton);
    stage.wait(1.0);

    stage.audio.clear();
    tap(panel->soundButton);
    ASSERT_EQ(stage.audio.size(), 2u);
    EXPECT_EQ(stage.audio[0].op, "playEffect");  // the tap is started before the volume drops
    EXPECT_EQ(stage.audio[1].op, "effectsVolume");
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.0f);
    EXPECT_EQ(panel->soundButton->normalImage()->file(), "Mute.png");
    EXPECT_TRUE(isSoundOnOff);

    stage.wait(0.5);
    tap(panel->musicButton);
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.0f);
    EXPECT_EQ(panel->musicButton->normalImage()->file(), "Music-off.png");
    stage.wait(0.5);
    audio.setMusicVolume(0.9f);
    tap(panel->musicButton);
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.4f);  // always the launch volume
    EXPECT_EQ(panel->musicButton->normalImage()->file(), "Music-on.png");
    EXPECT_FALSE(isMusicOnOff);
}

}  // namespace

// A new panel applies the mute flags the last one left.
TEST(PanelSetUp, AppliesTheMuteFlags) {
    gametest::Stage stage;
    isSoundOnOff = true;
    isMusicOnOff = false;
    stage.run(Mackup::createScene());
    auto* panel = dynamic_cast<Mackup*>(stage.scene()->children().at(0))->settingPanel;
    EXPECT_EQ(panel->soundButton->normalImage()->file(), "Mute.png");
    EXPECT_EQ(panel->musicButton->normalImage()->file(), "Music-on.png");
    EXPECT_FLOAT_EQ(engine::Audio::instance().effectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(engine::Audio::instance().musicVolume(), 0.4f);
}

// Every activity has its panel as a direct child, at its own z.
TEST(PanelSetUp, EachActivityAddsItsPanel) {
    struct Row {
        const char* cls;
        engine::Scene* (*make)();
        int z;
    };
    for (const Row& row :
         {Row{"Spa", &Spa::createScene, 100}, Row{"HairSalon", &HairSalon::createScene, 10000},
          Row{"Mackup", &Mackup::createScene, 10000}, Row{"Dressup", &Dressup::createScene, 100000}}) {
        SCOPED_TRACE(row.cls);
        gametest::Stage stage;
        stage.run(row.make());
        engine::Node* layer = stage.scene()->children().at(0);
        engine::Node* panel = layer->childByName("settingPanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->localZ(), row.z);
    }
}

namespace {

// Alpha of the picture's pixel at a world point (rows top of the window first).
int alphaAt(const engine::Image& image, float x, float y) {
    const int col = static_cast<int>(x);
    const int row = image.height - 1 - static_cast<int>(y);
    return image.rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) +
                       static_cast<std::size_t>(col)) * 4 + 3];
}

class FileCheckingHost : public engine::HostBackend {
public:
    FileCheckingHost(std::vector<std::string>* calls, std::string file) : calls_(calls), file_(std::move(file)) {}
    bool call(const std::string& method) override {
        calls_->push_back(method + (std::filesystem::exists(file_) ? " after the file" : " before the file"));
        return true;
    }

private:
    std::vector<std::string>* calls_;
    std::string file_;
};

}  // namespace

// Share pictures the activity layer as it stands on screen (the tall squash
// included), leaves the open buttons out, and asks the host once the file is there.
TEST(PanelShare, PicturesTheActivityAsShownWithoutTheButtons) {
    gametest::Stage stage;
    isIphone5 = true;
    iphone5_Pos = 160;
    stage.run(Mackup::createScene());
    auto* layer = dynamic_cast<Mackup*>(stage.scene()->children().at(0));
    ASSERT_NE(layer, nullptr);
    Setting_panel* panel = layer->settingPanel;
    // Only the panel and a mark of the activity's own show: the studio's own pictures are hidden.
    for (engine::Node* child : layer->children())
        if (child != panel) child->setVisible(false);
    // Something of the activity's own: 80 x 80 at (384, 900) of the layer, so
    // at world y 773..833 once the layer is squashed around y 512.
    engine::Sprite* mark = engine::Sprite::create("Setting.png");
    mark->setPosition(384, 900);
    layer->addChild(mark, 1);

    panel->menuItemFunction(panel->settingButton);
    stage.wait(1.1);
    ASSERT_EQ(panel->panelState, 1);

    const std::string file = stage.writable + "/Image_Save.png";
    std::vector<std::string> calls;
    engine::Host::setBackend(std::make_unique<FileCheckingHost>(&calls, file));
    panel->menuItemFunction(panel->shareButton);
    EXPECT_TRUE(panel->buttonMenu->visible());  // shown again at once
    EXPECT_TRUE(calls.empty());                 // the save runs in a later frame's render
    stage.frames(2);
    engine::Host::setBackend(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"ShowShareDailog after the file"});

    auto image = engine::loadPng(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 768);
    EXPECT_EQ(image->height, 1024);
    EXPECT_GT(alphaAt(*image, 384, 803), 0);   // the mark, squashed as on screen
    EXPECT_EQ(alphaAt(*image, 384, 900), 0);   // not where the unsquashed layer would put it
    // The open row, at world y 512 + 625 * 0.75: none of the panel's buttons.
    for (float x : {64.0f, 160.0f, 256.0f, 352.0f, 448.0f}) EXPECT_EQ(alphaAt(*image, x, 980), 0) << x;
    isIphone5 = false;
    iphone5_Pos = 0;
}
