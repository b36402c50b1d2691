#include "Spa.h"

namespace {
constexpr int kPanelZ = 100;  // the settings panel above everything of the scene
}

engine::Scene* Spa::createScene() {
    return makeover::createSceneOf<Spa>("Spa");
}

bool Spa::init() {
    return initActivity(kPanelZ);
}
