#include "Dressup.h"

namespace {
constexpr int kPanelZ = 100000;  // the settings panel above everything of the scene
}

engine::Scene* Dressup::createScene() {
    return makeover::createSceneOf<Dressup>("Dressup");
}

bool Dressup::init() {
    return initActivity(kPanelZ);
}
