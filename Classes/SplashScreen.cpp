/*
 * Shows one picture centred in the window, then moves on to MainScreen by itself. init() builds
 * the sprite, starts a one-shot timer and registers the listeners; the timer calls OpenLevel(),
 * which replaces the scene. Touches only update touchLocation, which describeState() reports, and
 * do not affect when the scene changes.
 */
#include "SplashScreen.h"

#include <nlohmann/json.hpp>

#include "GameGlobals.h"
#include "MainScreen.h"
#include "engine/scene/Sprite.h"

engine::Scene* SplashScreen::createScene() {
    return makeover::createSceneOf<SplashScreen>("SplashScreen");
}

bool SplashScreen::init() {
    // A failed base init ends here, before the sprite or the timer exists.
    if (!Layer::init()) return false;

    engine::Size win = engine::Director::instance().windowSize();
    splashSprite = engine::Sprite::create("Potrait.png");
    splashSprite->setName("splashSprite");
    splashSprite->setPosition(win.width / 2, win.height / 2);
    addChild(splashSprite, 0);
    // Formed in double and stored as float: (1.45, 1.3) under the start-up design size.
    splashSprite->setScaleX(static_cast<float>(POSX * 1.15));
    splashSprite->setScaleY(POSY);
    // Reads back the scale set just above and adds to it, so these two lines must stay after the
    // ones that assign it.
    splashSprite->setScaleX(static_cast<float>(splashSprite->scaleX() + 0.3));
    splashSprite->setScaleY(static_cast<float>(splashSprite->scaleY() + 0.3));

    scheduleOnce(
        "OpenLevel", [this] { OpenLevel(); }, 1.5f);

    registerSceneListeners();
    return true;
}

void SplashScreen::OpenLevel() {
    makeover::replaceWith(MainScreen::createScene());
}

bool SplashScreen::onTouchBegan(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
    return true;
}

void SplashScreen::onTouchMoved(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
}

void SplashScreen::onTouchEnded(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
    engine::log("Vec2(%0.2f,%0.2f)", touchLocation.x, touchLocation.y);
}

// The splash cannot be left early: every key is ignored.
void SplashScreen::onKeyReleased(int) {}

void SplashScreen::setTouchOn() {
    setTouchEnabled(true);
}

void SplashScreen::setTouchOff() {
    setTouchEnabled(false);
}

void SplashScreen::describeState(nlohmann::json& state) const {
    state["touchLocation"] = {touchLocation.x, touchLocation.y};
}
