#pragma once
// The application delegate: the engine calls it when the host starts the game,
// when the game goes to the background and when it comes back. It also carries
// the requests to the host activity (each a static "()V" method of the host).
#include "engine/platform/Application.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    bool launched() override;
    void enteredBackground() override;
    void enteredForeground() override;
    void initContextAttributes() override;

    // The one delegate (made on first use, never deleted).
    static AppDelegate& shared();

    // Requests to the host activity.
    void ShowFullAd();
    void ShowBannerAd();
    void HideBannerAd();
    void ExitPopUp();
    void MoreApps();
    void SaveImageToAlbum();
    void ShowShareDailog();
    void startPlaying();
    void stopPlaying();
    void startRecording();
    void stopRecording();
};

namespace makeover {

// The tall-screen test on a frame of w x h pixels. The ratio is kept in single
// precision and compared with the double 0.7, so 700 x 1000 counts as tall.
// A frame without area (or a non-finite size) is not tall.
bool isTallFrame(float w, float h);

// The design size the launch handler sets for a window of w x h.
engine::Size designSizeFor(float w, float h);

}  // namespace makeover
