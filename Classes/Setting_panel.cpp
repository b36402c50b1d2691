/*
 * Builds a small fan-out menu and tracks in panelState whether it is folded or open. init puts
 * five buttons on one home point, a tap goes through menuItemFunction to one handler, and
 * onSetting moves the other four buttons along a row with timed jumps. Running actions serve as
 * the lock, so a tap during the sound button's fan or pop is dropped. The sound and music choices
 * live in isSoundOnOff and isMusicOnOff, which init reads back to set pictures and volumes.
 * OpenSettingPanel opens the panel from outside and copes with a fold still in progress.
 */
#include "Setting_panel.h"

#include <nlohmann/json.hpp>

#include "GameGlobals.h"
#include "Level_Screen.h"
#include "SceneFrame.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Interval.h"
#include "engine/core/Log.h"
#include "engine/input/Dispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Files.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "pelloqHelper.h"

namespace {

// menuItemFunction tells the buttons apart by these tags alone, so the values must stay distinct.
constexpr int kSettingTag = 1001;
constexpr int kLevelTag = 1002;
constexpr int kSoundTag = 1003;
constexpr int kShareTag = 1004;
constexpr int kMusicTag = 1005;

// The normal and the selected state get a sprite each from the same picture, so a pressed button
// looks no different. init and the two toggles share this.
void setPicture(engine::ImageItem* button, const char* file) {
    button->setNormalImage(engine::Sprite::create(file));
    button->setSelectedImage(engine::Sprite::create(file));
}

}  // namespace

Setting_panel* Setting_panel::create() {
    return makeover::createLayer<Setting_panel>();
}

engine::Scene* Setting_panel::createScene() {
    return makeover::createSceneOf<Setting_panel>("Setting_panel");
}

bool Setting_panel::init() {
    if (!engine::Layer::init()) return false;
    engine::Size window = engine::Director::instance().windowSize();
    // Must be set before the first makeButton call, because homePoint chooses its formula by it.
    isLandscape = window.width > window.height;
    pelloqHelper::SetMultiTouch(false);

    auto callback = [this](engine::Ref* sender) { menuItemFunction(sender); };
    auto makeButton = [&](const char* file, int tag, const char* name) {
        engine::ImageItem* button = engine::ImageItem::create(file, file, callback);
        button->setTag(tag);
        button->setName(name);
        button->setPosition(homePoint());
        return button;
    };
    settingButton = makeButton("Setting.png", kSettingTag, "settingButton");
    levelButton = makeButton("Level.png", kLevelTag, "levelButton");
    soundButton = makeButton("Sound.png", kSoundTag, "soundButton");
    musicButton = makeButton("Music-on.png", kMusicTag, "musicButton");
    // Starts hidden; the Show inside fanOut brings it out.
    musicButton->setVisible(false);
    shareButton = makeButton("Share.png", kShareTag, "shareButton");
    for (auto* button : {settingButton, levelButton, soundButton, musicButton, shareButton})
        restScale(button);

    buttonMenu = engine::Menu::create({levelButton, soundButton, musicButton, shareButton, settingButton});
    buttonMenu->setName("buttonMenu");
    buttonMenu->setPosition(window.width / 2, window.height / 2);
    addChild(buttonMenu, 0);

    auto& audio = engine::Audio::instance();
    // True means muted: the Mute picture and effects at volume 0. onSound keeps the same pairing
    // of flag, picture and volume, so a change here belongs there too.
    if (isSoundOnOff) {
        setPicture(soundButton, "Mute.png");
        audio.setEffectsVolume(0);
    } else {
        setPicture(soundButton, "Sound.png");
        audio.setEffectsVolume(1.0f);
    }
    // The flag has the same sense for music, but music that is on plays at 0.4, the value onMusic
    // restores.
    if (isMusicOnOff) {
        audio.setMusicVolume(0);
        setPicture(musicButton, "Music-off.png");
    } else {
        setPicture(musicButton, "Music-on.png");
        audio.setMusicVolume(0.4f);
    }
    // The folded buttons share one point, so they take no taps until fanOutAll enables them. The
    // Setting button is not in this group and can still open the panel.
    setButtonsEnabled(false);

    // A listener with no handlers: the dispatcher refuses it, so the panel
    // never sees or swallows a touch, and keeps no pointer to what it refused.
    auto& dispatcher = engine::Director::instance().dispatcher();
    auto* listener = engine::TouchListener::create();
    listener->setSwallow(true);
    touchListener = dispatcher.addTouchListener(listener, this) ? listener : nullptr;

    auto* keys = engine::KeyListener::create();
    keys->onReleased = [this](int code) { onKeyReleased(code); };
    dispatcher.addKeyListener(keys, this);
    return true;
}

// The point is relative to the menu, which init places at the window centre. In landscape with
// POSX and POSY at 1 the buttons rest 480 left of the centre and 310 above it.
engine::Vec2 Setting_panel::homePoint() const {
    if (isLandscape) return engine::Vec2(-480 * POSX, 310 * POSY);
    return engine::Vec2(-320 * POSX, 465 * POSY + static_cast<float>(iphone5_Pos));
}

// The size at rest. OpenSettingPanel also calls it to undo a pop that it has cut short.
void Setting_panel::restScale(engine::ImageItem* button) const {
    if (isIphone5)
        button->setScale(POSX, POSY);
    else
        button->setScale(0.8f * POSX, 0.8f * POSY);
}

void Setting_panel::setButtonsEnabled(bool on) {
    for (auto* button : {levelButton, soundButton, shareButton, musicButton}) button->setEnabled(on);
}

// A hop is one of four equal jumps, so a button ends 4 * hop from home: on the tall screen Share
// 384, Music 288, Sound 192 and Level 96 design units. The farthest button has the shortest delay
// and leaves first. The last return is Level's row.
Setting_panel::Fan Setting_panel::fanOf(engine::ImageItem* button) const {
    const bool tall = isIphone5;
    if (button == shareButton) return {button, 0.05f, tall ? 96.0f : 87.0f};
    if (button == musicButton) return {button, 0.10f, tall ? 72.0f : 66.0f};
    if (button == soundButton) return {button, 0.15f, tall ? 48.0f : 44.0f};
    return {button, 0.20f, tall ? 24.0f : 22.0f};
}

// One wave is a jump arching up and one arching down, 0.4 s together; two waves carry the button
// four hops in 0.8 s. Show is needed because fanIn leaves the button hidden.
void Setting_panel::fanOut(engine::ImageItem* button) {
    Fan fan = fanOf(button);
    engine::Vec2 hop(fan.hop * POSX, 0);
    auto* wave = engine::Sequence::create(
        {engine::JumpBy::create(0.2f, hop, 25 * POSY, 1), engine::JumpBy::create(0.2f, hop, -25 * POSY, 1)});
    button->runAction(engine::Sequence::create(
        {engine::DelayTime::create(fan.delay), engine::Show::create(), engine::Repeat::create(wave, 2)}));
}

// The jumps are relative, so the button reaches the home point only when it starts from its open
// place, four hops out.
void Setting_panel::fanIn(engine::ImageItem* button) {
    Fan fan = fanOf(button);
    engine::Vec2 hop(-fan.hop * POSX, 0);
    auto* wave = engine::Sequence::create(
        {engine::JumpBy::create(0.2f, hop, 25 * POSY, 1), engine::JumpBy::create(0.2f, hop, -25 * POSY, 1)});
    button->runAction(engine::Sequence::create(
        {engine::DelayTime::create(fan.delay), engine::Repeat::create(wave, 2), engine::Hide::create()}));
}

void Setting_panel::fanOutAll() {
    for (auto* button : {shareButton, musicButton, soundButton, levelButton}) fanOut(button);
    // The buttons are enabled while the fan still runs; menuItemFunction drops taps until the
    // sound button is idle, at 0.15 + 0.8 = 0.95 s.
    setButtonsEnabled(true);
    panelState = 1;
}

// Scale and position are separate, so the pulse can run together with the fan. It has no end,
// which makes the Level button's running actions useless as a busy test.
void Setting_panel::levelButtonPulse() {
    engine::FiniteAction* back = isIphone5 ? engine::ScaleTo::create(0.2f, POSX, POSY)
                                           : engine::ScaleTo::create(0.2f, designScale * 0.8f);
    levelButton->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::ScaleTo::create(0.2f, designScale * 0.7f), back})));
}

void Setting_panel::OpenSettingPanel() {
    // onSetting stops the pulse but leaves this flag set, so a panel folded by hand and opened
    // again does not pulse a second time.
    if (levelPulseStarted) return;
    if (panelState == 0) {
        // A fold may still be running: its final hide would leave the open
        // buttons invisible, so start the fan from the home point afresh.
        for (auto* button : {shareButton, musicButton, soundButton, levelButton}) {
            button->stopAllActions();
            button->setPosition(homePoint());
            restScale(button);
        }
        fanOutAll();
    }
    levelPulseStarted = true;
    levelButtonPulse();
}

// Grows and settles in 0.4 s. On the sound button this also holds off further taps, through the
// idle test in menuItemFunction.
void Setting_panel::buttonPop(engine::ImageItem* button) {
    if (isIphone5) {
        button->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(0.2f, designScale * 1.2f), engine::ScaleTo::create(0.2f, POSX, POSY)}));
    } else {
        button->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(0.2f, designScale), engine::ScaleTo::create(0.2f, designScale * 0.8f)}));
    }
}

// Away from the tall screen this dips to 0.6 and comes back to 0.8, where buttonPop grows first.
void Setting_panel::settingPop() {
    if (isIphone5) {
        settingButton->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(0.2f, designScale * 1.2f), engine::ScaleTo::create(0.2f, POSX, POSY)}));
    } else {
        settingButton->runAction(
            engine::Sequence::create({engine::ScaleTo::create(0.2f, designScale * 0.6f),
                                      engine::ScaleTo::create(0.2f, designScale * 0.8f)}));
    }
}

void Setting_panel::menuItemFunction(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const int tag = node->tag();
    // The sound button stands for the whole panel: while it fans or pops, a tap on any button is
    // ignored without a sound.
    if (soundButton->runningActionCount() > 0) return;
    makeover::playTapSound();
    // Setting also waits until Share is idle. A tap refused here has already made its tap sound.
    if (tag == kSettingTag && shareButton->runningActionCount() == 0)
        onSetting();
    else if (tag == kLevelTag)
        onLevel();
    else if (tag == kSoundTag)
        onSound();
    else if (tag == kShareTag)
        onShare();
    else if (tag == kMusicTag)
        onMusic();
}

void Setting_panel::onSetting() {
    settingPop();
    if (panelState == 0) {
        fanOutAll();
    } else if (panelState == 1) {
        setButtonsEnabled(false);
        for (auto* button : {shareButton, musicButton, soundButton}) fanIn(button);
        // The endless pulse would go on scaling the button during the fold, so it is stopped and
        // the resting size set by hand.
        levelButton->stopAllActions();
        if (isIphone5)
            levelButton->setScale(POSX, POSY);
        else
            levelButton->setScale(designScale * 0.8f);
        // Its fan may have been cut short; the fold starts from the open place
        // so it always ends on the home point.
        Fan fan = fanOf(levelButton);
        // Four hops is where fanOut ends: with POSX 1 on the tall screen, 4 * 24 = 96 to the right
        // of home.
        levelButton->setPosition(homePoint() + engine::Vec2(4 * fan.hop * POSX, 0));
        fanIn(levelButton);
        // Set at once, although the Level button needs another second to fold; a call to
        // OpenSettingPanel in that time finds state 0 with actions still running.
        panelState = 0;
    }
}

void Setting_panel::onLevel() {
    engine::Audio::instance().stopAllEffects();
    // stopAllEffects has just cut off the tap sound started by menuItemFunction, so it is played
    // again.
    makeover::playTapSound();
    levelButton->stopAllActions();
    levelButton->setScale(designScale * 0.8f);
    buttonPop(levelButton);
    makeover::replaceWith(Level_Screen::createScene());
}

void Setting_panel::onSound() {
    buttonPop(soundButton);
    if (!isSoundOnOff) {
        isSoundOnOff = true;
        setPicture(soundButton, "Mute.png");
        engine::Audio::instance().setEffectsVolume(0);
    } else {
        isSoundOnOff = false;
        setPicture(soundButton, "Sound.png");
        engine::Audio::instance().setEffectsVolume(1.0f);
    }
}

void Setting_panel::onMusic() {
    buttonPop(musicButton);
    if (!isMusicOnOff) {
        isMusicOnOff = true;
        setPicture(musicButton, "Music-off.png");
        engine::Audio::instance().setMusicVolume(0);
    } else {
        isMusicOnOff = false;
        setPicture(musicButton, "Music-on.png");
        engine::Audio::instance().setMusicVolume(0.4f);
    }
}

void Setting_panel::onShare() {
    buttonPop(shareButton);
    engine::Size window = engine::Director::instance().windowSize();
    engine::RenderTexture* shot =
        engine::RenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height));
    if (!shot) {
        engine::log("Share: no picture of a %dx%d window", static_cast<int>(window.width),
                    static_cast<int>(window.height));
        return;
    }
    shot->setPosition(window.width / 2, window.height / 2);
    shot->begin();
    // The buttons are hidden for the draw alone, which keeps them out of the shared picture.
    buttonMenu->setVisible(false);
    if (parent()) shot->draw(parent());
    buttonMenu->setVisible(true);
    shot->end();
    engine::log("Path is => %s", engine::Files::instance().writableDir().c_str());
    // The callback is a static function and carries no pointer to the panel, so it does not depend
    // on the panel when the save reports back.
    shot->saveToFile("Image_Save.png", &Setting_panel::onShareImageSaved);
}

void Setting_panel::onShareImageSaved(engine::RenderTexture*, const std::string& path, bool written) {
    // The host shares the fixed file name; asking it after a failed save would
    // share an older picture, or none.
    if (!written) {
        engine::log("Image_Save.png could not be written to %s: nothing to share", path.c_str());
        return;
    }
    pelloqHelper::shareImage();
}

void Setting_panel::onKeyReleased(int) {}

void Setting_panel::setTouchOn() {
    // The pointer is null when the dispatcher refused the listener in init, and then both switches
    // do nothing.
    if (touchListener) touchListener->setEnabled(true);
}

void Setting_panel::setTouchOff() {
    if (touchListener) touchListener->setEnabled(false);
}

void Setting_panel::describeState(nlohmann::json& state) const {
    state["panelState"] = panelState;
    state["levelPulseStarted"] = levelPulseStarted;
    state["isLandscape"] = isLandscape;
}
