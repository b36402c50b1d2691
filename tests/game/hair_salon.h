#pragma once
// A hair salon running in the test's own process on a window of a chosen
// size (the design space stretched to it), with its nodes at hand and touches
// sent through the director as a finger's pixels.
#include <string>

#include "GameGlobals.h"
#include "HairSalon.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/View.h"
#include "stage.h"

namespace gametest::hair {

struct Options {
    engine::Size window{768, 1024};
    bool tall = false;  // isIphone5, iphone5_Pos 160
    int bodyNo = 1;
    bool enter = true;  // run the first frame (false: the set-up's own state)
};

class Salon {
public:
    explicit Salon(Options options = {}) {
        if (!(options.window == engine::Size(768, 1024))) {
            engine::View* view = engine::View::create("salon", options.window);
            view->setDesignResolution(options.window, engine::ResolutionPolicy::ExactFit);
            engine::Director::instance().setView(view);
        }
        isIphone5 = options.tall;
        iphone5_Pos = options.tall ? 160 : 0;
        Body_No = options.bodyNo;
        engine::useSeededRandom(7);
        scene_ = HairSalon::createScene();
        if (!scene_) return;
        salon = static_cast<HairSalon*>(scene_->children().front());
        if (options.enter) enter();
    }
    ~Salon() {
        engine::useSystemRandom();
        isIphone5 = false;
        iphone5_Pos = 0;
        Body_No = 1;
    }
    Salon(const Salon&) = delete;
    Salon& operator=(const Salon&) = delete;

    void enter() { stage.run(scene_); }

    // A touch at a point of the world (GL, y up), sent through the director
    // as the window's pixels, with one frame after each event.
    void down(engine::Vec2 p) { send(engine::TouchPhase::Began, p); }
    void move(engine::Vec2 p) { send(engine::TouchPhase::Moved, p); }
    void up(engine::Vec2 p) { send(engine::TouchPhase::Ended, p); }
    void tap(engine::Vec2 p) {
        down(p);
        up(p);
    }
    // A drag of `steps` even moves from `from` to `to`, ending there.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 10) {
        down(from);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            move(from + (to - from) * t);
        }
        up(to);
    }
    void key(int code) {
        engine::Director::instance().queueKeyRelease(code);
        stage.frames(1);
    }

    engine::Sprite* front(int n) const { return salon->FrontHair[n]; }
    engine::Sprite* back(int n) const { return salon->BackHair[n]; }
    engine::Node* named(const std::string& name) const { return find(scene_, name); }
    static engine::Node* find(engine::Node* node, const std::string& name) {
        if (!node) return nullptr;
        if (node->name() == name) return node;
        for (engine::Node* child : node->children())
            if (engine::Node* hit = find(child, name)) return hit;
        return nullptr;
    }
    // Children of the scene layer of one name (falling pieces, sprays).
    int count(const std::string& name) const {
        int n = 0;
        for (engine::Node* child : salon->children())
            if (child->name() == name) ++n;
        return n;
    }
    int played(const std::string& file, bool loop) const {
        int n = 0;
        for (const auto& call : stage.audio)
            if (call.op == "playEffect" && call.args.value("file", "") == file &&
                call.args.value("loop", !loop) == loop)
                ++n;
        return n;
    }

    gametest::Stage stage;
    HairSalon* salon = nullptr;

private:
    void send(engine::TouchPhase phase, engine::Vec2 world) {
        engine::Director& director = engine::Director::instance();
        const engine::Vec2 view(world.x, director.windowSize().height - world.y);
        director.queueTouch(phase, 0, director.view()->viewToPixel(view));
        stage.frames(1);
    }
    engine::Scene* scene_ = nullptr;
};

}  // namespace gametest::hair
