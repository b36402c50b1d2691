#pragma once
// Static wrappers the scenes use to reach the host activity, and a few
// helpers for the title girl's skeleton.
#include <string>

namespace engine {
class SkeletonNode;
}

class pelloqHelper {
public:
    pelloqHelper() = delete;

    static void showFullScreenAd();
    static void MoreApps();
    static void shareImage();
    static void saveImageToCameraRoll();
    static void Show_Banner();
    static void Hide_Banner();

    // Kept for the host's interface; they do nothing here.
    static void SetMultiTouch(bool enabled);
    static void openParentalGate();
    static void preloadFullScreenAd();

    // Slot colour alpha 0 (hide) or 1 (show); an unknown slot is skipped with a log line.
    static void hideSlot(engine::SkeletonNode* skeleton, const std::string& slotName);
    static void showSlot(engine::SkeletonNode* skeleton, const std::string& slotName);
    static void printAllAnimation(engine::SkeletonNode* skeleton);
};
