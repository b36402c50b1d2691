/*
 * Shows the thumbnails of levels 1 to 4 one at a time and opens the activity of the one in the
 * middle. The global Current_level ties the steps together: init places the thumbnails by it, the
 * arrow taps change it, and SetThumb and Go_to_play read it only when their delay has run out. A
 * touch is handled as it begins, by the arrows, then the thumbnail, then Home. An accepted tap
 * starts an animation and schedules its follow-up; running actions and opacity keep a busy or
 * dimmed button from acting again.
 */
#include "Level_Screen.h"

#include <nlohmann/json.hpp>
#include <string>

#include "Dressup.h"
#include "GameGlobals.h"
#include "HairSalon.h"
#include "Mackup.h"
#include "MainScreen.h"
#include "Placement.h"
#include "Spa.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Interval.h"
#include "engine/platform/Audio.h"
#include "engine/platform/UserDefaults.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "pelloqHelper.h"

namespace {

// Opacity doubles as the enabled flag: the tap tests compare with exactly this value, so a dimmed
// arrow stays on screen but does nothing.
constexpr std::uint8_t kLive = 255;
constexpr std::uint8_t kDimmed = 150;

// levelThumbs has five slots with only 1 to 4 filled, so this guards the places that index it by
// Current_level.
bool levelOnShow() {
    return Current_level >= 1 && Current_level <= 4;
}

using makeover::windowSize;

// Folds an arrow to zero width and back; the delay keeps both arrows busy for 0.7 s.
engine::FiniteAction* arrowFold() {
    return engine::Sequence::create({engine::ScaleTo::create(0.2f, 0, 1), engine::ScaleTo::create(0.2f, 1, 1),
                                     engine::DelayTime::create(0.3f)});
}

}  // namespace

engine::Scene* Level_Screen::createScene() {
    return makeover::createSceneOf<Level_Screen>("Level_Screen");
}

bool Level_Screen::init() {
    if (!engine::Layer::init()) return false;
    const float W = windowSize().width;
    const float H = windowSize().height;
    currentScreen = 1;
    pelloqHelper::showFullScreenAd();

    background = engine::Sprite::create("Level_BG.png");
    background->setName("background");
    background->setPosition(W / 2, H / 2);
    background->setScale(POSX, POSY);
    addChild(background, 0);

    auto* glitter = engine::ParticleSystem::create("Glitter.plist");
    glitter->setPosition(W / 2, H / 2);
    glitter->setScale(POSX, POSY);
    addChild(glitter, 0);

    engine::log("temp %d", engine::UserDefaults::instance().getInt("LevelComplet"));

    for (int i = 1; i <= 4; ++i) {
        std::string index = std::to_string(i);
        levelThumbs[i] = engine::Sprite::create("Thumb_" + index + ".png");
        levelThumbs[i]->setName("levelThumbs[" + index + "]");
        levelThumbs[i]->setPosition(1200, H / 2);
        levelThumbs[i]->setScale(POSX, POSY);
        addChild(levelThumbs[i], 0);

        levelTitles[i] = engine::Sprite::create("level_Text" + index + ".png");
        levelTitles[i]->setName("levelTitles[" + index + "]");
        // The title is a child of the thumbnail, so this point is in the thumbnail's own space, 20
        // above its upper edge, and the title slides and scales along with it.
        levelTitles[i]->setPosition(219.61f, levelThumbs[i]->contentSize().height + 20);
        levelThumbs[i]->addChild(levelTitles[i], 0);
    }

    const float arrowY = 164.57f - static_cast<float>(iphone5_Pos);
    prevButton = engine::Sprite::create("L_Prev.png");
    prevButton->setName("prevButton");
    prevButton->setPosition(110.45f, arrowY);
    prevButton->setScale(POSX, POSY);
    addChild(prevButton, 0);
    nextButton = engine::Sprite::create("L_next.png");
    nextButton->setName("nextButton");
    nextButton->setPosition(662.54f, arrowY);
    nextButton->setScale(POSX, POSY);
    addChild(nextButton, 0);

    // Levels before the current one wait on the left, the side they would have left by. With
    // Current_level 3, thumbnails 1 and 2 move left, 4 stays on the right and SetThumb brings 3
    // in. The bound of 4 keeps the index inside the array when Current_level is larger.
    for (int k = 1; k < Current_level && k <= 4; ++k) levelThumbs[k]->setPosition(-300 * POSX, H / 2);
    if (Current_level == 1) prevButton->setOpacity(kDimmed);
    if (Current_level == 4) nextButton->setOpacity(kDimmed);
    SetThumb();

    homeButton = engine::Sprite::create("Home.png");
    homeButton->setName("homeButton");
    homeButton->setPosition(57.71f * POSX, 959.81f * POSY + static_cast<float>(iphone5_Pos));
    homeButton->setScale(0.8f * POSX, 0.8f * POSY);
    addChild(homeButton, 0);

    registerSceneListeners();

    // The layer is squashed to 0.75 of its height, so the background is stretched against it: 0.75
    // x 1.35 = 1.0125, just over the full height.
    if (isIphone5) {
        setScaleY(0.75f);
        background->setScaleY(1.35f);
        prevButton->setPosition(110.45f, 84.57f);
        nextButton->setPosition(662.54f, 84.57f);
        homeButton->setScale(POSX, POSY);
    }
    return true;
}

// The title's pop waits 0.5 s, the length of the slide, so it starts as the thumbnail arrives.
void Level_Screen::SetThumb() {
    if (!levelOnShow()) return;
    const engine::Vec2 centre(windowSize().width / 2, windowSize().height / 2);
    levelThumbs[Current_level]->runAction(
        engine::EaseBackInOut::create(engine::MoveTo::create(0.5f, centre)));
    levelTitles[Current_level]->runAction(
        engine::Sequence::create({engine::DelayTime::create(0.5f), engine::ScaleTo::create(0.2f, 1.2f),
                                  engine::ScaleTo::create(0.2f, 1.0f)}));
}

bool Level_Screen::onTouchBegan(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
    // Each test sees what the one before it left; the thumbnail tests index
    // levelThumbs by Current_level, so they run only while it names a level.
    tapNext();
    // After an accepted Next both arrows count as busy, so the same touch cannot step back again.
    tapPrev();
    if (!tapThumb()) tapHome();
    return true;
}

// The fold keeps the arrows busy for 0.7 s and SetThumb runs after 0.3 s, so a second arrow tap
// cannot change the level before the first one's thumbnail has been called in.
bool Level_Screen::tapNext() {
    if (!levelOnShow()) return false;
    if (!nextButton->boundingBox().containsPoint(touchLocation)) return false;
    if (nextButton->runningActionCount() > 0 || prevButton->runningActionCount() > 0) return false;
    if (nextButton->opacity() != kLive) return false;
    makeover::playTapSound();
    nextButton->runAction(arrowFold());
    const float H = windowSize().height;
    // The outgoing thumbnail has to start moving before Current_level changes, because afterwards
    // the index names the incoming one.
    levelThumbs[Current_level]->runAction(
        engine::EaseBackInOut::create(engine::MoveTo::create(0.5f, engine::Vec2(-300 * POSX, H / 2))));
    Current_level += 1;
    scheduleOnce(
        "SetThumb", [this] { SetThumb(); }, 0.3f);
    if (Current_level == 4) nextButton->setOpacity(kDimmed);
    if (Current_level > 1) prevButton->setOpacity(kLive);
    return true;
}

// The mirror of tapNext: the old thumbnail leaves to the right. Previous is dimmed at level 1, so
// the level cannot fall to 0, and after a step back it is at most 3, so Next can be lit without a
// test.
bool Level_Screen::tapPrev() {
    if (!levelOnShow()) return false;
    if (!prevButton->boundingBox().containsPoint(touchLocation)) return false;
    if (nextButton->runningActionCount() > 0 || prevButton->runningActionCount() > 0) return false;
    if (prevButton->opacity() != kLive) return false;
    makeover::playTapSound();
    prevButton->runAction(arrowFold());
    const float H = windowSize().height;
    levelThumbs[Current_level]->runAction(
        engine::EaseBackInOut::create(engine::MoveTo::create(0.5f, engine::Vec2(1200 * POSX, H / 2))));
    Current_level -= 1;
    scheduleOnce(
        "SetThumb", [this] { SetThumb(); }, 0.3f);
    if (Current_level == 1) prevButton->setOpacity(kDimmed);
    nextButton->setOpacity(kLive);
    return true;
}

bool Level_Screen::tapThumb() {
    if (!levelOnShow()) return false;
    engine::Sprite* thumb = levelThumbs[Current_level];
    if (!thumb->boundingBox().containsPoint(touchLocation) || thumb->runningActionCount() > 0) return false;
    // True means the touch is used up: a dimmed thumbnail opens nothing, but Home is not tested
    // either.
    if (thumb->opacity() != kLive) return true;
    auto* burst = engine::ParticleSystem::create("bl.plist");
    burst->setPosition(thumb->position());
    burst->setScale(designScale);
    addChild(burst, 1000);
    // The bounce takes 0.6 s and Go_to_play comes after 0.5 s, so the thumbnail is still busy then
    // and a second tap cannot schedule it again.
    thumb->runAction(engine::Sequence::create({engine::ScaleTo::create(0.2f, 1, 0.95f),
                                               engine::ScaleTo::create(0.2f, 0.95f, 1),
                                               engine::ScaleTo::create(0.2f, 1, 1)}));
    makeover::playTapSound();
    if (Current_level == 1) reset();
    scheduleOnce(
        "Go_to_play", [this] { Go_to_play(); }, 0.5f);
    return true;
}

void Level_Screen::tapHome() {
    if (!homeButton->boundingBox().containsPoint(touchLocation) || homeButton->runningActionCount() > 0)
        return;
    reset();
    setTouchOff();
    // A value outside 1 to 4 disarms steps still pending: SetThumb returns at once and Go_to_play
    // falls through to its default case.
    Current_level = 6;
    makeover::playTapSound();
    // On tall screens init leaves Home at the full POSX, POSY scale, so the bounce has to end
    // there and not at 0.8.
    engine::FiniteAction* back =
        isIphone5 ? engine::ScaleTo::create(0.3f, POSX, POSY) : engine::ScaleTo::create(0.3f, 0.8f);
    homeButton->runAction(engine::Sequence::create({engine::ScaleTo::create(0.3f, 0.7f), back}));
    // From its resting angle 0 this does not turn: it only keeps Home busy.
    homeButton->runAction(engine::RotateTo::create(0.6f, 360));
    scheduleOnce(
        "MoveNext", [this] { MoveNext(); }, 0.6f);
}

void Level_Screen::onTouchMoved(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
}

void Level_Screen::onTouchEnded(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
    engine::log("Vec2(%0.2f,%0.2f)", touchLocation.x, touchLocation.y);
}

// The back key leaves at once, without Home's animation, and keeps Current_level as it is.
void Level_Screen::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack) return;
    reset();
    engine::Audio::instance().stopAllEffects();
    makeover::playTapSound();
    makeover::replaceWith(MainScreen::createScene());
}

// Levels 1 and 2 start from cleared selections, and reset comes before createScene so that the new
// scene is built from them. Levels 3 and 4 keep the globals, so the girl appears there as she was
// last made up.
void Level_Screen::Go_to_play() {
    engine::log("currentScreen %d", currentScreen);
    setTouchOff();
    switch (Current_level) {
        case 1:
            reset();
            makeover::replaceWith(Spa::createScene());
            break;
        case 2:
            reset();
            makeover::replaceWith(HairSalon::createScene());
            break;
        case 3:
            makeover::replaceWith(Mackup::createScene());
            break;
        case 4:
            makeover::replaceWith(Dressup::createScene());
            break;
        default:
            break;
    }
}

void Level_Screen::MoveNext() {
    reset();
    makeover::replaceWith(MainScreen::createScene());
}

// Dress_No goes back to 1, not to No_Selection. Body_No is not in the list, so a chosen body
// colour survives a reset.
void Level_Screen::reset() {
    for (int* selection :
         {&Hair_No, &EyeBall_No, &EyeLash_No, &EyeShadow_No, &EyeBrow_No, &EyeLiner_No, &Blush_No,
          &Lipstik_No, &Earing_No, &Necklase_No, &Shose_No, &Prop_No, &Stocking_No})
        *selection = No_Selection;
    Dress_No = 1;
}

void Level_Screen::describeState(nlohmann::json& state) const {
    state["touchLocation"] = {touchLocation.x, touchLocation.y};
}
