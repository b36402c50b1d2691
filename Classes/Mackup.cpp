#include "Mackup.h"

namespace {
constexpr int kPanelZ = 10000;  // the settings panel above everything of the scene
}

engine::Scene* Mackup::createScene() {
    return makeover::createSceneOf<Mackup>("Mackup");
}

bool Mackup::init() {
    return initActivity(kPanelZ);
}
