#pragma once
// Shared by the scene, input and director tests: a clean director with a
// portrait 768 x 1024 view, and the log captured line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace scenetest {

class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        engine::setLogSink([this](const std::string& line) { logs.push_back(line); });
        useView({768, 1024}, engine::Size(768, 1024));
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::setLogSink({});
    }

    void useView(engine::Size frame, std::optional<engine::Size> design) {
        engine::View* view = engine::View::create("test", frame);
        if (design) view->setDesignResolution(*design, engine::ResolutionPolicy::ExactFit);
        engine::Director::instance().setView(view);
    }

    // A running scene holding one layer at z 0.
    engine::Layer* runScene() {
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer, 0);
        engine::Director::instance().runWithScene(scene);
        return layer;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().tick(engine::kFrameMicros);
    }

    bool logged(const std::string& part) const {
        for (const std::string& line : logs)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> logs;
};

}  // namespace scenetest
