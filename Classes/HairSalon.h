#pragma once
// The hair salon (level 2): so far its settings panel and its back key to level select.
#include "ActivityFrame.h"

class HairSalon : public makeover::ActivityFrame<HairSalon> {
public:
    static engine::Scene* createScene();
    bool init() override;
};
