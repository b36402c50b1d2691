#pragma once
// The face spa (level 1): so far its settings panel and its back key to level select.
#include "ActivityFrame.h"

class Spa : public makeover::ActivityFrame<Spa> {
public:
    static engine::Scene* createScene();
    bool init() override;
};
