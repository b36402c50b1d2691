#include "HairSalon.h"

namespace {
constexpr int kPanelZ = 10000;  // the settings panel above everything of the scene
}

engine::Scene* HairSalon::createScene() {
    return makeover::createSceneOf<HairSalon>("HairSalon");
}

bool HairSalon::init() {
    return initActivity(kPanelZ);
}
