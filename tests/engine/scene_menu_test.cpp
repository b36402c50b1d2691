// Menus: which item a touch picks, when the menu claims, and what activates.
#include <gtest/gtest.h>

#include "engine/input/Dispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/input/Touch.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "scene_fixture.h"

using engine::ImageItem;
using engine::Menu;
using engine::MenuItem;
using engine::TouchPhase;
using engine::Vec2;

namespace scenetest {
namespace {

class SceneMenu : public DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        layer = runScene();
        // The layer under the menu claims whatever the menu lets through.
        auto* l = engine::TouchListener::create();
        l->setSwallow(true);
        l->onBegan = [this](engine::Touch*) {
            activated.push_back("layer");
            return true;
        };
        engine::Director::instance().dispatcher().addTouchListener(l, layer);
    }

    // A 100 x 50 item at an offset from the window centre.
    ImageItem* item(const std::string& name, Vec2 offset) {
        ImageItem* i = ImageItem::create("", "", [this, name](engine::Ref* sender) {
            activated.push_back(name);
            senders.push_back(sender);
        });
        i->setName(name);
        i->setContentSize({100, 50});
        i->setPosition(offset);
        return i;
    }

    Menu* menuOf(std::vector<MenuItem*> items) {
        Menu* m = Menu::create(items);
        layer->addChild(m, 10);
        return m;
    }

    // GL point (origin bottom left) as the view delivers it.
    void touch(TouchPhase phase, Vec2 gl) {
        engine::Director::instance().dispatcher().dispatchTouch(phase, 0, {gl.x, 1024 - gl.y});
    }
    void tap(Vec2 gl) {
        touch(TouchPhase::Began, gl);
        touch(TouchPhase::Ended, gl);
    }

    engine::Layer* layer = nullptr;
    std::vector<std::string> activated;
    std::vector<engine::Ref*> senders;
};

using Names = std::vector<std::string>;

TEST_F(SceneMenu, MenuSitsAtTheWindowCentreAndItemsGetZInListOrder) {
    ImageItem* a = item("a", {0, 0});
    ImageItem* b = item("b", {-320, 465});
    Menu* m = menuOf({a, b});
    EXPECT_EQ(m->position(), Vec2(384, 512));
    EXPECT_EQ(a->localZ(), 0);
    EXPECT_EQ(b->localZ(), 1);
    const Vec2 w = b->toWorldSpace({50, 25});
    EXPECT_NEAR(w.x, 64, 1e-3);
    EXPECT_NEAR(w.y, 977, 1e-3);
    tap({64, 977});
    EXPECT_EQ(activated, Names{"b"});
    EXPECT_EQ(senders, std::vector<engine::Ref*>{b});
}

TEST_F(SceneMenu, OverlappingItemsAreSearchedInAscendingZ) {
    struct Case {
        bool firstVisible, firstEnabled;
        Names expected;
    };
    const Case cases[] = {
        {true, true, {"first"}},  // first listed wins though the second draws on top
        {false, true, {"second"}},
        {true, false, {"second"}},
    };
    for (const auto& c : cases) {
        activated.clear();
        ImageItem* first = item("first", {0, 0});
        ImageItem* second = item("second", {30, 0});
        Menu* m = menuOf({first, second});
        first->setVisible(c.firstVisible);
        first->setEnabled(c.firstEnabled);
        tap({404, 512});  // inside both
        EXPECT_EQ(activated, c.expected);
        m->removeFromParent();
    }
}

TEST_F(SceneMenu, AHiddenOrDisabledMenuLetsTheTouchThrough) {
    struct Case {
        const char* what;
        std::function<void(Menu*, engine::Node*)> apply;
    };
    const Case cases[] = {
        {"menu hidden", [](Menu* m, engine::Node*) { m->setVisible(false); }},
        {"ancestor hidden", [](Menu*, engine::Node* holder) { holder->setVisible(false); }},
        {"menu disabled", [](Menu* m, engine::Node*) { m->setEnabled(false); }},
        {"item hidden", [](Menu* m, engine::Node*) { m->children()[0]->setVisible(false); }},
        {"item at scale 0", [](Menu* m, engine::Node*) { m->children()[0]->setScale(0); }},
    };
    for (const auto& c : cases) {
        activated.clear();
        engine::Node* holder = engine::Node::create();
        layer->addChild(holder, 20);
        Menu* m = Menu::create({item("a", {0, 0})});
        holder->addChild(m);
        c.apply(m, holder);
        tap({384, 512});
        EXPECT_EQ(activated, Names{"layer"}) << c.what;
        holder->removeFromParent();
    }
}

TEST_F(SceneMenu, TheItemsOwnRectangleCountsItsScale) {
    ImageItem* a = item("a", {0, 0});
    menuOf({a});
    a->setScale(2);
    tap({384 + 90, 512});  // outside the unscaled 100 x 50, inside at scale 2
    EXPECT_EQ(activated, Names{"a"});
    activated.clear();
    a->setScale(0.5f);
    tap({384 + 30, 512});
    EXPECT_EQ(activated, Names{"layer"});
}

TEST_F(SceneMenu, MovesReselectAndOnlyAnEndOnAnItemActivates) {
    ImageItem* a = item("a", {0, 0});
    ImageItem* b = item("b", {0, 200});
    menuOf({a, b});

    touch(TouchPhase::Began, {384, 512});
    EXPECT_TRUE(a->selected());
    touch(TouchPhase::Moved, {384, 612});  // between the two
    EXPECT_FALSE(a->selected());
    touch(TouchPhase::Moved, {384, 712});
    EXPECT_TRUE(b->selected());
    touch(TouchPhase::Ended, {384, 712});
    EXPECT_FALSE(b->selected());
    EXPECT_EQ(activated, Names{"b"});

    activated.clear();
    touch(TouchPhase::Began, {384, 512});
    touch(TouchPhase::Moved, {600, 100});
    touch(TouchPhase::Ended, {600, 100});
    EXPECT_TRUE(activated.empty());  // claimed by the menu, so the layer does not hear it either

    touch(TouchPhase::Began, {384, 512});
    touch(TouchPhase::Cancelled, {384, 512});
    EXPECT_TRUE(activated.empty());
    EXPECT_FALSE(a->selected());

    // Disabled while the finger is down: nothing runs at the end.
    touch(TouchPhase::Began, {384, 512});
    a->setEnabled(false);
    touch(TouchPhase::Ended, {384, 512});
    EXPECT_TRUE(activated.empty());
}

TEST_F(SceneMenu, ACallbackMayRemoveTheMenu) {
    ImageItem* a = item("a", {0, 0});
    Menu* m = menuOf({a});
    a->setCallback([&](engine::Ref*) {
        activated.push_back("a");
        m->removeFromParent();
        engine::AutoreleasePool::instance().drain();
    });
    tap({384, 512});
    EXPECT_EQ(activated, Names{"a"});
    tap({384, 512});
    EXPECT_EQ(activated, (Names{"a", "layer"}));
}

TEST_F(SceneMenu, AMenuAddedAgainAfterCleanupStillHearsTouches) {
    ImageItem* a = item("a", {0, 0});
    Menu* m = menuOf({a});
    engine::RefPtr<Menu> keep(m);
    m->removeFromParent(true);
    layer->addChild(m, 10);
    tap({384, 512});
    EXPECT_EQ(activated, Names{"a"});
}

TEST_F(SceneMenu, ReplacingTheNormalImageResizesTheItem) {
    ImageItem* a = item("a", {0, 0});
    engine::Sprite* other = engine::Sprite::create();
    other->setContentSize({30, 40});
    a->setNormalImage(other);
    EXPECT_EQ(a->contentSize(), engine::Size(30, 40));
    EXPECT_EQ(a->normalImage(), other);
    EXPECT_EQ(other->parent(), a);
}

// The item holds its pictures: one the game takes out of the item itself, or
// one that another node shows, never leaves it pointing at a freed sprite.
TEST_F(SceneMenu, PicturesTakenAwayOrOwnedElsewhereLeaveTheItemSound) {
    ImageItem* a = item("a", {0, 0});
    menuOf({a});
    engine::Sprite* first = engine::Sprite::create();
    first->setContentSize({30, 40});
    a->setNormalImage(first);
    a->removeAllChildren();  // the pictures go; the item still names the first
    engine::AutoreleasePool::instance().drain();
    engine::Sprite* second = engine::Sprite::create();
    second->setContentSize({20, 10});
    a->setNormalImage(second);
    EXPECT_EQ(a->contentSize(), engine::Size(20, 10));
    EXPECT_EQ(a->children().size(), 1u);

    // Shown by another node: refused with a log line, the item keeps its own.
    engine::Sprite* elsewhere = engine::Sprite::create();
    elsewhere->setContentSize({70, 70});
    layer->addChild(elsewhere);
    a->setNormalImage(elsewhere);
    a->setSelectedImage(elsewhere);
    a->setSelectedImage(second);  // its own normal picture cannot be its selected one too
    EXPECT_TRUE(logged("already shown elsewhere"));
    EXPECT_EQ(a->normalImage(), second);
    EXPECT_EQ(a->selectedImage(), nullptr);
    EXPECT_EQ(a->contentSize(), engine::Size(20, 10));
    EXPECT_EQ(elsewhere->parent(), layer);
    elsewhere->removeFromParent();
    engine::AutoreleasePool::instance().drain();
    a->select();
    a->unselect();
    EXPECT_TRUE(second->visible());
    // Put back after the game took it out, it is shown again.
    second->removeFromParent();
    a->setNormalImage(second);
    EXPECT_EQ(second->parent(), a);
}

}  // namespace
}  // namespace scenetest
