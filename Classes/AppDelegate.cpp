/*
 * Brings the game up, pauses and resumes it with the host, and passes requests on to the host
 * activity. launched depends on its order: the view comes first, then the frame is measured, the
 * tall-screen globals and the design size are derived from it, and the splash scene runs last. The
 * background and foreground handlers are a pair, each undoing the other's stop of the loop, music
 * and effects.
 */
#include "AppDelegate.h"

#include <cmath>

#include "GameGlobals.h"
#include "GameRegistry.h"
#include "SplashScreen.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Host.h"
#include "engine/platform/UserDefaults.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"

namespace makeover {

bool isTallFrame(float w, float h) {
    // A zero, NaN or infinite side would make the ratio 0, inf or NaN, and both
    // 0 and NaN would pass the "not above 0.7" test below.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    float t = w < h ? 768.0f : 1024.0f;
    // A portrait frame of 1080 x 1920 gives 1080 / 1920 = 0.5625 and is tall; 768 x 1024 gives
    // 0.75 and is not. In landscape, 1280 x 720 has h below 1024, so the division turns round to
    // 720 / 1280 = 0.5625.
    float r = h < t ? h / w : w / h;
    return !(static_cast<double>(r) > 0.7);
}

// A square frame fails both strict comparisons and gets 1024 x 1024.
engine::Size designSizeFor(float w, float h) {
    return {w < h ? 768.0f : 1024.0f, w > h ? 768.0f : 1024.0f};
}

}  // namespace makeover

AppDelegate& AppDelegate::shared() {
    // The cast is unchecked: it holds only while makeover::application() returns an AppDelegate.
    return static_cast<AppDelegate&>(makeover::application());
}

void AppDelegate::initContextAttributes() {
    engine::ContextAttributes attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    engine::View::setContextAttributes(attrs);
}

bool AppDelegate::launched() {
    auto& director = engine::Director::instance();
    if (!director.view()) director.setView(engine::View::create("SampleProject", engine::Size(768, 1024)));

    director.setStatsDisplay(false);
    director.setFrameInterval(1.0f / 60);

    auto& defaults = engine::UserDefaults::instance();
    defaults.setFloat("AdScaleRatio", 1.0f);
    defaults.flush();

    // Read before the design size is set, so this is the frame in pixels.
    engine::Size frame = director.windowSize();
    isIphone5 = makeover::isTallFrame(frame.width, frame.height);
    // Otherwise iphone5_Pos keeps the value it already had. Scenes read both globals while they
    // build, so they must be set before the splash is created.
    if (isIphone5) iphone5_Pos = 160;

    auto& audio = engine::Audio::instance();
    audio.playMusic("gloamvale_midnight_BG_Sound.mp3", true);
    audio.setMusicVolume(0.4f);

    director.view()->setDesignResolution(makeover::designSizeFor(frame.width, frame.height),
                                         engine::ResolutionPolicy::ExactFit);

    if (engine::Scene* splash = SplashScreen::createScene())
        director.runWithScene(splash);
    else
        engine::logText("no splash scene: nothing to run");
    return true;
}

void AppDelegate::enteredBackground() {
    engine::Director::instance().stopLoop();
    engine::Audio::instance().pauseMusic();
    engine::Audio::instance().pauseAllEffects();
}

void AppDelegate::enteredForeground() {
    engine::Director::instance().startLoop();
    engine::Audio::instance().resumeMusic();
    engine::Audio::instance().resumeAllEffects();
}

void AppDelegate::ShowFullAd() {
    // The result only decides whether a line is logged; callers are not told of a refusal.
    if (engine::Host::request("showFullAd")) engine::logText("ShowFullAd requested");
}

void AppDelegate::ShowBannerAd() {
    engine::Host::request("showBanner");
}

void AppDelegate::HideBannerAd() {
    engine::Host::request("hideBanner");
}

void AppDelegate::ExitPopUp() {
    if (engine::Host::request("showExitDialog")) engine::logText("ExitPopUp requested");
}

void AppDelegate::MoreApps() {
    if (engine::Host::request("moreApps")) engine::logText("MoreApps requested");
}

void AppDelegate::SaveImageToAlbum() {
    if (engine::Host::request("SaveImageToAlbum"))
        engine::logText("share dialog requested (SaveImageToAlbum)");
}

void AppDelegate::ShowShareDailog() {
    if (engine::Host::request("ShowShareDailog")) engine::logText("share dialog requested (ShowShareDailog)");
}

void AppDelegate::startPlaying() {
    engine::Host::request("startPlaying");
}

void AppDelegate::stopPlaying() {
    engine::Host::request("stopPlaying");
}

void AppDelegate::startRecording() {
    engine::Host::request("startRecording");
}

void AppDelegate::stopRecording() {
    engine::Host::request("stopRecording");
}
