/*
 * Builds the title screen and turns touches on it into sounds, animations and scene changes.
 * init() places the sprites, starts their endless loops and then registers the listeners;
 * onTouchBegan answers taps on the girl, onTouchEnded taps on the buttons and the title. A
 * picture's count of running actions serves as its busy flag: a tap counts only while nothing but
 * its endless loops is running. What a button leads to is deferred with scheduleOnce, so its tap
 * animation is seen first.
 */
#include "MainScreen.h"

#include <nlohmann/json.hpp>

#include "AppDelegate.h"
#include "GameGlobals.h"
#include "Level_Screen.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Interval.h"
#include "engine/core/Random.h"
#include "engine/platform/Audio.h"
#include "engine/scene/SkeletonNode.h"
#include "engine/scene/Sprite.h"
#include "pelloqHelper.h"

namespace {

// The girl's tag while her tap animation plays; any other value: ready.
constexpr int kGirlTapping = 1;
// How many one-shot idle animations Character_idel queues at a time.
constexpr int kIdleAnimations = 500;

}  // namespace

engine::Scene* MainScreen::createScene() {
    return makeover::createSceneOf<MainScreen>("MainScreen");
}

bool MainScreen::init() {
    using namespace engine;
    if (!Layer::init()) return false;

    Body_No = 1;

    Size win = Director::instance().windowSize();
    background = Sprite::create("mani_screenbg.png");
    background->setName("background");
    background->setPosition(win.width / 2, win.height / 2);
    background->setScale(POSX, POSY);
    addChild(background, 0);

    girl = SkeletonNode::create("Girl.json", "Girl.atlas", 1.0f);
    girl->setName("girl");
    girl->setPosition(static_cast<float>(340.61 * POSX), static_cast<float>(-50 * POSY - iphone5_Pos));
    girl->setScale(POSX, POSY);
    addChild(girl, 0);

    titleSprite = Sprite::create("main_Title.png");
    titleSprite->setName("titleSprite");
    titleSprite->setPosition(static_cast<float>(384.05 * POSX), static_cast<float>(1025.2 * POSY));
    titleSprite->setScale(POSX, 0);
    titleSprite->setAnchor(Vec2(0.5f, 1.0f));
    addChild(titleSprite, 0);

    playButton = Sprite::create("main_Play.png");
    playButton->setName("playButton");
    playButton->setPosition(static_cast<float>(593.7 * POSX), static_cast<float>(537.93 * POSY));
    playButton->setScale(0);
    playButton->setAnchor(Vec2(0.4f, 0.3f));
    addChild(playButton, 0);

    moreButton = Sprite::create("main_more_app.png");
    moreButton->setName("moreButton");
    // Starts at design x 900, beyond the 768-wide design space, and slides in to 720 below.
    moreButton->setPosition(static_cast<float>(900 * POSX), static_cast<float>(950 * POSY + iphone5_Pos));
    moreButton->setScale(POSX, POSY);
    moreButton->setAnchor(Vec2(0.5f, 0.3f));
    addChild(moreButton, 0);

    // The rocking is one endless action and the scale-in below a second one until 1.2 s, so Play
    // takes no tap before it has reached full size.
    playButton->runAction(RepeatForever::create(Sequence::create({
        RotateTo::create(0.5f, -5),
        RotateTo::create(0.5f, 0),
        RotateTo::create(0.5f, 5),
        RotateTo::create(0.5f, 0),
    })));
    playButton->runAction(Sequence::create({DelayTime::create(0.2f), ScaleTo::create(1.0f, POSX, POSY)}));

    moreButton->runAction(Sequence::create({
        DelayTime::create(0.2f),
        MoveTo::create(0.5f,
                       Vec2(static_cast<float>(720 * POSX), static_cast<float>(965 * POSY + iphone5_Pos))),
    }));
    // The pulse waits 1.2 s, longer than the slide-in's 0.7 s. After the slide-in this loop is the
    // only action left, which is the count onTouchEnded asks for.
    moreButton->runAction(RepeatForever::create(Sequence::create({
        DelayTime::create(1.2f),
        ScaleTo::create(1.0f, static_cast<float>(0.8 * POSX), static_cast<float>(0.8 * POSY)),
        ScaleTo::create(1.0f, POSX, POSY),
        DelayTime::create(0.4f),
    })));

    // The 0.8 s match the delay before the title unfolds, so sound and picture begin together.
    scheduleOnce(
        "playTitle", [this] { playTitle(); }, 0.8f);

    // It unfolds downwards from its top edge, since it starts at scale y 0.
    titleSprite->runAction(Sequence::create({
        DelayTime::create(0.8f),
        ScaleTo::create(0.6f, POSX, POSY),
        DelayTime::create(1.59f),
    }));
    // The first stretch starts at 1.8 s, after the unfolding has ended at 0.8 + 0.6 = 1.4 s, so
    // the two do not compete for the scale.
    titleSprite->runAction(RepeatForever::create(Sequence::create({
        DelayTime::create(1.8f),
        ScaleTo::create(1.0f, static_cast<float>(1.2 * POSX), POSY),
        ScaleTo::create(1.0f, POSX, POSY),
    })));
    // Two hops of height 30 that land where they began. One round takes 1.8 + 2.0 = 3.8 s, as long
    // as the stretch above, which keeps the two in step.
    titleSprite->runAction(RepeatForever::create(Sequence::create({
        DelayTime::create(1.8f),
        JumpBy::create(2.0f, Vec2(0, 0), 30, 2),
    })));

    // Comes after the sprites are made, since the touch handlers use their pointers directly.
    registerSceneListeners();

    if (isIphone5) {
        // The layer is squeezed to 0.75, and the background's 1.35 makes up for it: 0.75 * 1.35 =
        // 1.0125. Touches are converted into the layer's space, so the hit tests still match the
        // pictures.
        setScaleY(0.75f);
        background->setScaleY(1.35f);
        titleSprite->setPosition(static_cast<float>(384.05 * POSX), static_cast<float>(1085.2 * POSY));
    }
    return true;
}

void MainScreen::playTitle() {
    makeover::playEffectOnce("title.mp3");
}

// Ends the tap state by resetting the tag, then queues the idles on track 0 to play one after
// another, each picked at random from the two.
void MainScreen::Character_idel() {
    girl->clearTracks();
    girl->setTag(0);
    for (int i = 0; i < kIdleAnimations; ++i)
        girl->addAnimation(0, engine::random32() % 2 == 0 ? "Idle" : "Idle_EB", false, 0);
}

void MainScreen::GotoPlay() {
    // Set before createScene(), so the new scene's set-up already finds level 1.
    Current_level = 1;
    makeover::replaceWith(Level_Screen::createScene());
}

void MainScreen::GotoMore() {
    pelloqHelper::MoreApps();
}

bool MainScreen::onTouchBegan(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
    // The tag blocks further taps on the girl until Character_idel resets it 2.24 s later.
    if (girl->boundingBox().containsPoint(touchLocation) && girl->tag() != kGirlTapping) {
        makeover::playEffectOnce("happy2.mp3");
        girl->setTag(kGirlTapping);
        girl->clearTracks();
        girl->addAnimation(0, "Tap", false, 0);
        scheduleOnce(
            "Character_idel", [this] { Character_idel(); }, 2.24f);
    }
    // True for hits and misses alike, because the buttons are tested only when the touch ends.
    return true;
}

void MainScreen::onTouchMoved(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
}

void MainScreen::onTouchEnded(engine::Touch* touch) {
    using namespace engine;
    touchLocation = makeover::touchInNode(this, touch);
    log("Vec2(%0.2f,%0.2f)", touchLocation.x, touchLocation.y);

    // The first button that is hit and not busy takes the tap.
    if (playButton->boundingBox().containsPoint(touchLocation) && playButton->runningActionCount() == 1) {
        makeover::playEffectOnce("test11.mp3");
        // Lasts 0.25 + 0.25 + 0.2 = 0.7 s, the same as the delay of GotoPlay. Meanwhile the count
        // is 2, so another tap does not start Play again.
        playButton->runAction(Sequence::create({
            ScaleTo::create(0.25f, static_cast<float>(0.7 * POSX), static_cast<float>(1.2 * POSY)),
            ScaleTo::create(0.25f, POSX, POSY),
            DelayTime::create(0.2f),
        }));
        scheduleOnce(
            "GotoPlay", [this] { GotoPlay(); }, 0.7f);
    } else if (moreButton->boundingBox().containsPoint(touchLocation) &&
               moreButton->runningActionCount() == 1) {
        makeover::playTapSound();
        moreButton->runAction(RotateBy::create(0.3f, 360));
        scheduleOnce(
            "GotoMore", [this] { GotoMore(); }, 0.8f);
    } else if (titleSprite->boundingBox().containsPoint(touchLocation) &&
               titleSprite->runningActionCount() == 2) {
        // The count of 2 stands for the stretch and hop loops. A third action is the unfolding
        // sequence, until 0.8 + 0.6 + 1.59 = 2.99 s, or an earlier tap's 2.2 s move.
        makeover::playEffectOnce("title.mp3");
        float y = titleSprite->position().y;
        titleSprite->runAction(Sequence::create({
            EaseBackInOut::create(MoveBy::create(1.0f, Vec2(-40, 0))),
            MoveTo::create(1.0f, Vec2(static_cast<float>(384.05 * POSX), y)),
            DelayTime::create(0.2f),
        }));
    }
}

void MainScreen::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack) return;
    // Comes before the tap sound, which would otherwise be stopped as well.
    engine::Audio::instance().stopAllEffects();
    makeover::playTapSound();
    AppDelegate::shared().ExitPopUp();
}

void MainScreen::describeState(nlohmann::json& state) const {
    state["touchLocation"] = {touchLocation.x, touchLocation.y};
}
