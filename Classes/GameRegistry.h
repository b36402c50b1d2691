#pragma once
// What the hosts need of the game beyond the engine: the application
// delegate, the scenes by class name, the globals by name, and the host's
// notification.
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {
class Application;
class Scene;
}  // namespace engine

namespace makeover {

// The one application delegate; made once, never deleted.
engine::Application& application();

// A new scene of the named class as level select would open it (an activity
// sets Current_level to its level first); null for an unknown class.
engine::Scene* createSceneByClass(const std::string& className);
std::vector<std::string> sceneClasses();

struct GlobalVar {
    const char* name;
    enum class Kind { Int, Bool } kind;
    void* address;
};
const std::vector<GlobalVar>& globals();
// The game offsets and multiplies its int globals (iphone5_Pos is a pixel
// offset): a value past this either way is refused, so no sum overflows.
constexpr int kGlobalIntLimit = 1000000;
// Sets a global from text ("5", "true"); why not for an unknown name or a bad
// value (an int outside +-kGlobalIntLimit among them).
engine::Status setGlobal(const std::string& name, const std::string& value);

// The host's notification that a banner ad was loaded; text may be null.
// Safe to call from the host's thread.
void BannerAdLoaded(const char* text);

}  // namespace makeover
