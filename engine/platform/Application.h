#pragma once
// The application delegate the game implements, and the start-up the hosts run.
#include "engine/core/Geometry.h"

namespace engine {

class Application {
public:
    virtual ~Application();
    // Called before the view exists; hands over the context attributes.
    virtual void initContextAttributes() {}
    virtual bool launched() = 0;
    virtual void enteredBackground() = 0;
    virtual void enteredForeground() = 0;

    static Application* current();

protected:
    Application();
};

// What a host does to start the game: context attributes, a view of the frame
// size in pixels, then the launch handler. Returns the launch handler's result.
bool startApplication(Application& app, Size framePixels);

}  // namespace engine
