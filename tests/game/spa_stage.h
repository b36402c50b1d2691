#pragma once
// The spa running in the test's own process: touches at design points
// (origin bottom left), frames, the panel's pages, and the spa's members.
#include <string>

#include "Spa.h"
#include "engine/scene/ParticleSystem.h"
#include "stage.h"

namespace gametest::spa {

class SpaStage : public gametest::Stage {
public:
    SpaStage() {
        run(Spa::createScene());
        spa = dynamic_cast<Spa*>(scene()->children().at(0));
        wait(0.4);  // the first page has slid in
    }

    // A touch event at a design point; nothing runs until the next frame.
    void down(float x, float y, int id = 0) { queue(engine::TouchPhase::Began, x, y, id); }
    void move(float x, float y, int id = 0) { queue(engine::TouchPhase::Moved, x, y, id); }
    void up(float x, float y, int id = 0) { queue(engine::TouchPhase::Ended, x, y, id); }
    // Down, a frame, up, a frame.
    void tap(float x, float y) {
        down(x, y);
        frames(1);
        up(x, y);
        frames(1);
    }
    // A move event that is delivered at once (in a frame of its own).
    void step(float x, float y) {
        move(x, y);
        frames(1);
    }
    // Next until `page` shows, each step's lock over.
    void toPage(int page) {
        while (spa->panelPage < page) {
            tap(733.96f, 147.24f);
            wait(0.6);
        }
    }
    int plays(const std::string& file) const {
        int n = 0;
        for (const auto& call : audio)
            if (call.op == "playEffect" && call.args.value("file", "") == file) ++n;
        return n;
    }
    // The finish particles the spa has added so far.
    int finishes() const {
        int n = 0;
        for (engine::Node* child : spa->children()) {
            auto* p = dynamic_cast<engine::ParticleSystem*>(child);
            if (p && p->file() == "complete_star_running_particle.plist") ++n;
        }
        return n;
    }

    Spa* spa = nullptr;

private:
    void queue(engine::TouchPhase phase, float x, float y, int id) {
        engine::Director::instance().queueTouch(phase, id, engine::Vec2(x, 1024 - y));
    }
};

}  // namespace gametest::spa
