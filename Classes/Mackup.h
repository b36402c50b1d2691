#pragma once
// The makeup studio (level 3): so far its settings panel and its back key to level select.
#include "ActivityFrame.h"

class Mackup : public makeover::ActivityFrame<Mackup> {
public:
    static engine::Scene* createScene();
    bool init() override;
};
