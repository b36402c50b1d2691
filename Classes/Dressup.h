#pragma once
// The dress-up room (level 4): so far its settings panel and its back key to level select.
#include "ActivityFrame.h"

class Dressup : public makeover::ActivityFrame<Dressup> {
public:
    static engine::Scene* createScene();
    bool init() override;
};
