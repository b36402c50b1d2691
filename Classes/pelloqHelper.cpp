/*
 * Forwards requests for ads, sharing and saving to the shared AppDelegate, and changes or lists
 * parts of a skeleton. hideSlot() and showSlot() both go through setSlotAlpha() and differ only in
 * the alpha and the name they log.
 */
#include "pelloqHelper.h"

#include "AppDelegate.h"
#include "engine/core/Log.h"
#include "engine/scene/SkeletonNode.h"

void pelloqHelper::showFullScreenAd() {
    AppDelegate::shared().ShowFullAd();
}

void pelloqHelper::MoreApps() {
    AppDelegate::shared().MoreApps();
}

void pelloqHelper::shareImage() {
    AppDelegate::shared().ShowShareDailog();
}

void pelloqHelper::saveImageToCameraRoll() {
    AppDelegate::shared().SaveImageToAlbum();
}

void pelloqHelper::Show_Banner() {
    AppDelegate::shared().ShowBannerAd();
}

void pelloqHelper::Hide_Banner() {
    AppDelegate::shared().HideBannerAd();
}

void pelloqHelper::SetMultiTouch(bool) {}

void pelloqHelper::openParentalGate() {}

void pelloqHelper::preloadFullScreenAd() {}

namespace {

void setSlotAlpha(const char* operation, engine::SkeletonNode* skeleton, const std::string& slotName,
                  float alpha) {
    // A null skeleton is handled like an unknown slot: it is logged and nothing changes.
    engine::SkeletonNode::Slot* slot = skeleton ? skeleton->findSlot(slotName) : nullptr;
    if (!slot) {
        engine::log("%s: no slot named \"%s\"", operation, slotName.c_str());
        return;
    }
    // Only alpha is written, so the slot keeps its red, green and blue. A partial alpha is not
    // remembered: showing a hidden slot sets it to 1.
    slot->color.a = alpha;
}

}  // namespace

void pelloqHelper::hideSlot(engine::SkeletonNode* skeleton, const std::string& slotName) {
    setSlotAlpha("hideSlot", skeleton, slotName, 0.0f);
}

void pelloqHelper::showSlot(engine::SkeletonNode* skeleton, const std::string& slotName) {
    setSlotAlpha("showSlot", skeleton, slotName, 1.0f);
}

void pelloqHelper::printAllAnimation(engine::SkeletonNode* skeleton) {
    if (!skeleton) return;
    for (const std::string& name : skeleton->animationNames()) engine::log("%s", name.c_str());
}
