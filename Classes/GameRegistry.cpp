/*
 * Lets a host work with the game by name: it creates scenes from their class names, lists the
 * global variables and sets them from text. Two static tables drive this, one for scenes and one
 * for globals, and the functions search them from the top. It also hands out the single
 * application delegate.
 */
#include "GameRegistry.h"

#include <charconv>

#include "AppDelegate.h"
#include "Dressup.h"
#include "GameGlobals.h"
#include "HairSalon.h"
#include "Level_Screen.h"
#include "Mackup.h"
#include "MainScreen.h"
#include "Spa.h"
#include "SplashScreen.h"
#include "engine/core/Log.h"

namespace makeover {

engine::Application& application() {
    // Plain allocation, never deleted: the delegate lives as long as the process.
    static AppDelegate* delegate = new AppDelegate();
    return *delegate;
}

namespace {

struct SceneEntry {
    const char* name;
    // Lets a scene be opened directly with the level number that belongs to it.
    int level;  // Current_level an activity sets before it opens; 0: none
    engine::Scene* (*create)();
};

const std::vector<SceneEntry>& sceneTable() {
    static const std::vector<SceneEntry> table = {
        {"SplashScreen", 0, &SplashScreen::createScene}, {"MainScreen", 0, &MainScreen::createScene},
        {"Level_Screen", 0, &Level_Screen::createScene}, {"Spa", 1, &Spa::createScene},
        {"HairSalon", 2, &HairSalon::createScene},       {"Mackup", 3, &Mackup::createScene},
        {"Dressup", 4, &Dressup::createScene},
    };
    return table;
}

}  // namespace

// The name must match exactly, including case; any other name gives null and leaves Current_level
// alone.
engine::Scene* createSceneByClass(const std::string& className) {
    for (const SceneEntry& entry : sceneTable()) {
        if (className != entry.name) continue;
        // Set before create, so the scene's set-up already sees its level: "Dressup" makes it 4.
        // Entries with 0 keep the present value.
        if (entry.level) Current_level = entry.level;
        return entry.create();
    }
    return nullptr;
}

std::vector<std::string> sceneClasses() {
    std::vector<std::string> names;
    for (const SceneEntry& entry : sceneTable()) names.emplace_back(entry.name);
    return names;
}

// The addresses carry no type, so each Kind must match the variable it stands beside. setGlobal
// casts by it, and a bool listed as Int would be written past its end.
const std::vector<GlobalVar>& globals() {
    using K = GlobalVar::Kind;
    static const std::vector<GlobalVar> table = {
        {"Hair_No", K::Int, &Hair_No},
        {"EyeBall_No", K::Int, &EyeBall_No},
        {"EyeLash_No", K::Int, &EyeLash_No},
        {"EyeShadow_No", K::Int, &EyeShadow_No},
        {"EyeBrow_No", K::Int, &EyeBrow_No},
        {"EyeLiner_No", K::Int, &EyeLiner_No},
        {"Blush_No", K::Int, &Blush_No},
        {"Lipstik_No", K::Int, &Lipstik_No},
        {"Earing_No", K::Int, &Earing_No},
        {"Necklase_No", K::Int, &Necklase_No},
        {"Shose_No", K::Int, &Shose_No},
        {"Prop_No", K::Int, &Prop_No},
        {"Stocking_No", K::Int, &Stocking_No},
        {"Dress_No", K::Int, &Dress_No},
        {"Body_No", K::Int, &Body_No},
        {"Current_level", K::Int, &Current_level},
        {"currentScreen", K::Int, &currentScreen},
        {"isIphone5", K::Bool, &isIphone5},
        {"iphone5_Pos", K::Int, &iphone5_Pos},
        {"isSoundOnOff", K::Bool, &isSoundOnOff},
        {"isMusicOnOff", K::Bool, &isMusicOnOff},
        {"temp", K::Int, &temp},
        {"c", K::Int, &c},
    };
    return table;
}

// Changes the variable only after the whole text has been accepted; on failure the old value
// stays.
engine::Status setGlobal(const std::string& name, const std::string& value) {
    for (const GlobalVar& var : globals()) {
        if (name != var.name) continue;
        if (var.kind == GlobalVar::Kind::Bool) {
            if (value == "true" || value == "1")
                *static_cast<bool*>(var.address) = true;
            else if (value == "false" || value == "0")
                *static_cast<bool*>(var.address) = false;
            else
                return engine::fail(name + " is true or false");
            return {};
        }
        int parsed = 0;
        const char* first = value.data();
        const char* last = first + value.size();
        // from_chars takes a leading minus but no plus sign or spaces. It stops at the first
        // character that does not fit, so "12a" parses as 12 and is refused because end is not
        // last. A number too large for int is reported through error.
        auto [end, error] = std::from_chars(first, last, parsed);
        if (value.empty() || error != std::errc() || end != last || parsed < -kGlobalIntLimit ||
            parsed > kGlobalIntLimit)
            return engine::fail(name + " is an integer from " + std::to_string(-kGlobalIntLimit) + " to " +
                                std::to_string(kGlobalIntLimit));
        *static_cast<int*>(var.address) = parsed;
        return {};
    }
    return engine::fail("unknown name");
}

void BannerAdLoaded(const char* text) {
    engine::logText("Banner Ad Loaded");
    // What the host sends (possibly null) is not used, and never as a format.
    (void)text;
}

}  // namespace makeover
