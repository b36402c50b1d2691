#pragma once
// A running scene to put nodes in, and frame helpers, for the action and
// scheduler tests.
#include <gtest/gtest.h>

#include "engine/actions/ActionManager.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"

namespace actions_test {

class RunningScene : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        scene_ = engine::Scene::create();
        engine::Director::instance().runWithScene(scene_);
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::AutoreleasePool::instance().drain();
    }

    // A node in the running scene, owned by the scene only.
    engine::Node* addNode() {
        engine::Node* node = engine::Node::create();
        scene_->addChild(node);
        return node;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().tick(engine::kFrameMicros);
    }
    // One action pass of exactly dt, without the rest of the frame.
    static void stepActions(engine::Micros dt) { engine::Director::instance().actions().step(dt); }

    engine::Scene* scene_ = nullptr;
};

}  // namespace actions_test
