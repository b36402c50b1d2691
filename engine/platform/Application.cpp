#include "engine/platform/Application.h"

#include "engine/scene/Director.h"
#include "engine/scene/View.h"

namespace engine {

namespace {
Application* currentApp = nullptr;
}

Application::Application() {
    currentApp = this;
}

Application::~Application() {
    if (currentApp == this) currentApp = nullptr;
}

Application* Application::current() {
    return currentApp;
}

bool startApplication(Application& app, Size framePixels) {
    // The delegate hands over its context attributes before any view exists.
    app.initContextAttributes();
    Director& director = Director::instance();
    if (!director.view()) director.setView(View::create("makeover", framePixels));
    return app.launched();
}

}  // namespace engine
