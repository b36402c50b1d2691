// Nodes: placement of ordinary and layer-like nodes, boxes, draw order,
// life in the running scene and the dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/actions/Interval.h"
#include "engine/render/Canvas.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "scene_fixture.h"

using engine::Layer;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace scenetest {
namespace {

// Records the order in which nodes draw themselves.
class Recorder : public Node {
public:
    static Recorder* create(std::string name, std::vector<std::string>* out) {
        auto* r = new Recorder();
        r->init();
        r->setName(std::move(name));
        r->out_ = out;
        r->autorelease();
        return r;
    }
    void draw(engine::Canvas&, const engine::AffineTransform&) const override { out_->push_back(name()); }

private:
    std::vector<std::string>* out_ = nullptr;
};

Node* box(float w, float h, Vec2 pos, Vec2 anchor = {0.5f, 0.5f}) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    n->setAnchor(anchor);
    n->setPosition(pos);
    return n;
}

using SceneNode = DirectorFixture;

TEST_F(SceneNode, OrdinaryNodeIsPlacedByItsAnchor) {
    struct Case {
        float sx, sy, rotation;
        Vec2 local, world;
    };
    // A 100 x 50 node at (200, 300), anchor at its centre.
    const Case cases[] = {
        {1, 1, 0, {0, 0}, {150, 275}},     {1, 1, 0, {50, 25}, {200, 300}},  // the anchor stays put
        {2, 2, 0, {0, 0}, {100, 250}},     {1, 0.5f, 0, {100, 50}, {250, 312.5f}},
        {1, 1, 90, {100, 25}, {200, 250}},  // clockwise: +x turns to -y
        {1, 1, 90, {50, 50}, {225, 300}},  {1, 1, 180, {0, 0}, {250, 325}},
    };
    for (const auto& c : cases) {
        Node* n = box(100, 50, {200, 300});
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rotation);
        const Vec2 w = n->toWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-3) << c.sx << " " << c.sy << " " << c.rotation;
        EXPECT_NEAR(w.y, c.world.y, 1e-3) << c.sx << " " << c.sy << " " << c.rotation;
        const auto back = n->toNodeSpace(c.world);
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(back->x, c.local.x, 1e-3);
        EXPECT_NEAR(back->y, c.local.y, 1e-3);
    }
}

TEST_F(SceneNode, LayerIsPlacedByItsCornerAndScalesAboutItsCentre) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->contentSize(), engine::Size(768, 1024));
    EXPECT_EQ(layer->anchor(), Vec2(0.5f, 0.5f));
    layer->setScaleY(0.75f);
    for (float y : {0.0f, 112.0f, 212.0f, 512.0f, 1024.0f}) {
        const Vec2 w = layer->toWorldSpace({384, y});
        EXPECT_NEAR(w.x, 384, 1e-3);
        EXPECT_NEAR(w.y, 512 + (y - 512) * 0.75f, 1e-3) << y;
    }
    // The way back: a GL point at y 212 is layer y 112.
    const auto local = layer->toNodeSpace({384, 212});
    ASSERT_TRUE(local.has_value());
    EXPECT_NEAR(local->y, 112, 1e-3);

    // A page placed at (330, 250) shows its point (384, y) at (714, 250 + y), whatever its anchor.
    for (Vec2 anchor : {Vec2(0.5f, 0.5f), Vec2(0, 0.5f)}) {
        Layer* page = Layer::create();
        page->setAnchor(anchor);
        page->setPosition(330, 250);
        const Vec2 w = page->toWorldSpace({384, 100});
        EXPECT_NEAR(w.x, 714, 1e-3);
        EXPECT_NEAR(w.y, 350, 1e-3);
    }
}

TEST_F(SceneNode, ChildPointsGoThroughTheWholeChain) {
    Layer* layer = runScene();
    layer->setScaleY(0.75f);
    Node* page = Layer::create();
    page->setPosition(100, 0);
    layer->addChild(page);
    Node* thumb = box(40, 40, {300, 512});
    page->addChild(thumb);
    const Vec2 centre = thumb->toWorldSpace({20, 20});
    EXPECT_NEAR(centre.x, 400, 1e-3);
    EXPECT_NEAR(centre.y, 512, 1e-3);
    const Vec2 top = thumb->toWorldSpace({20, 40});
    EXPECT_NEAR(top.y, 512 + 20 * 0.75f, 1e-3);
}

TEST_F(SceneNode, BoundingBoxFollowsScaleAndRotationButNotChildrenOrVisibility) {
    struct Case {
        float scale, rotation;
        Rect expected;
    };
    const Case cases[] = {
        {1, 0, {150, 275, 100, 50}},
        {1, 90, {175, 250, 50, 100}},
        {2, 0, {100, 250, 200, 100}},
        {0, 0, {200, 300, 0, 0}},
    };
    for (const auto& c : cases) {
        Node* n = box(100, 50, {200, 300});
        n->setScale(c.scale);
        n->setRotation(c.rotation);
        n->setVisible(false);
        n->addChild(box(1000, 1000, {0, 0}));
        const Rect b = n->boundingBox();
        EXPECT_NEAR(b.origin.x, c.expected.origin.x, 1e-3);
        EXPECT_NEAR(b.origin.y, c.expected.origin.y, 1e-3);
        EXPECT_NEAR(b.size.width, c.expected.size.width, 1e-3);
        EXPECT_NEAR(b.size.height, c.expected.size.height, 1e-3);
    }
    // At scale 0 the box is a point and not even its own position hits it.
    Node* gone = box(100, 50, {200, 300});
    gone->setScale(0);
    EXPECT_FALSE(gone->boundingBox().containsPoint({200, 300}));
    EXPECT_FALSE(gone->toNodeSpace({200, 300}).has_value());
    // An empty sprite (missing picture) has a 0 x 0 box.
    engine::Sprite* empty = engine::Sprite::create();
    empty->setPosition(10, 10);
    EXPECT_FALSE(empty->boundingBox().containsPoint({10, 10}));
}

TEST_F(SceneNode, DrawOrderIsZThenArrivalAndAReorderGoesOnTop) {
    std::vector<std::string> drawn;
    Node* parent = Recorder::create("P", &drawn);
    struct Child {
        const char* name;
        int z;
    };
    for (Child c :
         {Child{"a", 0}, Child{"b", -1}, Child{"c", 0}, Child{"d", 1}, Child{"e", 0}, Child{"f", -5}})
        parent->addChild(Recorder::create(c.name, &drawn), c.z);

    engine::Canvas canvas(nullptr);
    parent->visit(canvas, engine::AffineTransform::identity());
    EXPECT_EQ(drawn, (std::vector<std::string>{"f", "b", "P", "a", "c", "e", "d"}));

    // Setting the same z again still moves it above the others of its z.
    parent->childByName("a")->setLocalZ(0);
    parent->reorderChild(parent->childByName("d"), -1);
    drawn.clear();
    parent->visit(canvas, engine::AffineTransform::identity());
    EXPECT_EQ(drawn, (std::vector<std::string>{"f", "b", "d", "P", "c", "e", "a"}));

    // Hidden nodes are skipped with their subtree.
    parent->childByName("c")->addChild(Recorder::create("c1", &drawn));
    parent->childByName("c")->setVisible(false);
    drawn.clear();
    parent->visit(canvas, engine::AffineTransform::identity());
    EXPECT_EQ(drawn, (std::vector<std::string>{"f", "b", "d", "P", "e", "a"}));

    // A child added or removed after a walk shows in the next one.
    parent->removeChild(parent->childByName("e"));
    parent->addChild(Recorder::create("g", &drawn), -1);
    drawn.clear();
    parent->visit(canvas, engine::AffineTransform::identity());
    EXPECT_EQ(drawn, (std::vector<std::string>{"f", "b", "d", "g", "P", "a"}));
    // children() keeps the order of addition.
    EXPECT_EQ(parent->children().front()->name(), "a");
}

TEST_F(SceneNode, TreeOperationsKeepOwnershipAndRefuseCycles) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child, 3, 77);
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(child->localZ(), 3);
    EXPECT_EQ(parent->childByTag(77), child);
    EXPECT_EQ(parent->childByTag(78), nullptr);
    EXPECT_EQ(Node::create()->tag(), Node::kNoTag);

    Node* other = Node::create();
    other->addChild(child);  // already has a parent
    EXPECT_EQ(child->parent(), parent);
    child->addChild(parent);  // would make a cycle
    EXPECT_EQ(parent->parent(), nullptr);
    parent->addChild(nullptr);
    EXPECT_EQ(logs.size(), 3u);

    // A removed child that nobody else holds goes with the next drain.
    engine::RefPtr<Node> keep(child);
    child->removeFromParent();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
    engine::AutoreleasePool::instance().drain();
    EXPECT_EQ(child->refCount(), 1);
}

TEST_F(SceneNode, ANodeAddedToTheRunningSceneStartsItsTimers) {
    Layer* layer = runScene();
    engine::RefPtr<Node> n(Node::create());
    int fired = 0;
    n->scheduleOnce(
        "step", [&] { ++fired; }, 0.1f);
    frames(20);  // not in the scene: the timer waits
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(n->running());
    layer->addChild(n.get());
    EXPECT_TRUE(n->running());
    frames(5);
    EXPECT_EQ(fired, 0);
    frames(1);  // 6 frames = 100002 us >= 0.1 s
    EXPECT_EQ(fired, 1);
}

TEST_F(SceneNode, RemovalWithCleanupDropsTimersAndWithoutItPausesThem) {
    Layer* layer = runScene();
    engine::RefPtr<Node> kept(Node::create());
    engine::RefPtr<Node> paused(Node::create());
    layer->addChild(kept.get());
    layer->addChild(paused.get());
    int keptFired = 0, pausedFired = 0;
    kept->scheduleOnce(
        "a", [&] { ++keptFired; }, 0.05f);
    paused->scheduleOnce(
        "b", [&] { ++pausedFired; }, 0.05f);
    frames(1);
    kept->removeFromParent(true);
    paused->removeFromParent(false);
    EXPECT_FALSE(kept->isScheduled("a"));
    EXPECT_TRUE(paused->isScheduled("b"));
    frames(10);
    EXPECT_EQ(keptFired + pausedFired, 0);
    layer->addChild(kept.get());
    layer->addChild(paused.get());
    frames(2);
    EXPECT_EQ(keptFired, 0);
    EXPECT_EQ(pausedFired, 1);
}

TEST_F(SceneNode, ADestroyedNodeLeavesNoTimerBehind) {
    Layer* layer = runScene();
    int fired = 0;
    {
        Node* n = Node::create();
        layer->addChild(n);
        n->scheduleOnce(
            "late", [&] { ++fired; }, 0.05f);
        n->removeFromParent(false);  // no cleanup: only the destructor can drop it
    }
    frames(10);
    EXPECT_EQ(fired, 0);
}

TEST_F(SceneNode, ActionsWaitOffstageRunInTheSceneAndStopWithCleanup) {
    Layer* layer = runScene();
    engine::RefPtr<Node> n(Node::create());
    n->runAction(engine::MoveTo::create(0.1f, Vec2(100, 0)));
    frames(20);
    EXPECT_EQ(n->position(), Vec2(0, 0));  // set up offstage: waits
    EXPECT_EQ(n->runningActionCount(), 1);
    layer->addChild(n.get());
    frames(6);
    EXPECT_EQ(n->position(), Vec2(100, 0));
    EXPECT_EQ(n->runningActionCount(), 0);

    // Removed without cleanup: paused, and it goes on where it was when added again.
    n->runAction(engine::MoveTo::create(0.1f, Vec2(200, 0)));
    frames(3);
    const float halfway = n->position().x;
    n->removeFromParent(false);
    frames(10);
    EXPECT_EQ(n->position().x, halfway);
    layer->addChild(n.get());
    frames(3);
    EXPECT_EQ(n->position(), Vec2(200, 0));

    // Removed with cleanup: the action is gone for good.
    n->runAction(engine::MoveTo::create(0.1f, Vec2(300, 0)));
    n->removeFromParent(true);
    EXPECT_EQ(n->runningActionCount(), 0);
    layer->addChild(n.get());
    frames(10);
    EXPECT_EQ(n->position(), Vec2(200, 0));
}

namespace game {
class StatefulLayer : public engine::Layer {
public:
    static StatefulLayer* create() {
        auto* l = new StatefulLayer();
        l->init();
        l->autorelease();
        return l;
    }
    void describeState(nlohmann::json& state) const override { state["stepDone"] = {false, true}; }
};
}  // namespace game

TEST_F(SceneNode, DescribeWritesTheDumpKeysAndChildrenInDrawOrder) {
    auto* layer = game::StatefulLayer::create();
    layer->setName("spaLayer");
    Node* top = box(10, 10, {5, 5});
    Node* bottom = box(10, 10, {5, 5});
    layer->addChild(top, 2);
    layer->addChild(bottom, 1);
    top->setRotation(0.1f);

    nlohmann::json out;
    layer->describe(out);
    EXPECT_EQ(out["type"], "Layer");
    EXPECT_EQ(out["class"], "StatefulLayer");
    EXPECT_EQ(out["name"], "spaLayer");
    EXPECT_EQ(out["tag"], -1);
    EXPECT_EQ(out["size"], nlohmann::json({768, 1024}));
    EXPECT_EQ(out["state"]["stepDone"][1], true);
    for (const char* key : {"pos", "world", "anchor", "scale", "rotation", "z", "arrival", "visible",
                            "opacity", "color", "bbox", "actions"})
        EXPECT_TRUE(out.contains(key)) << key;
    ASSERT_EQ(out["children"].size(), 2u);
    EXPECT_EQ(out["children"][0]["z"], 1);
    EXPECT_EQ(out["children"][1]["z"], 2);
    EXPECT_EQ(out["children"][1]["rotation"].get<double>(), 0.1);  // no float noise
    EXPECT_FALSE(out["children"][0].contains("name"));
    EXPECT_FALSE(out["children"][0].contains("state"));
    EXPECT_EQ(out["children"][0]["class"], "Node");

    engine::Sprite* s = engine::Sprite::create();
    s->setFlipX(true);
    s->setBlend(engine::BlendFunc::erase());
    nlohmann::json sprite;
    s->describe(sprite);
    EXPECT_EQ(sprite["type"], "Sprite");
    EXPECT_EQ(sprite["blend"], nlohmann::json({"ZERO", "ONE_MINUS_SRC_ALPHA"}));
    EXPECT_EQ(sprite["flip"], nlohmann::json({true, false}));
    EXPECT_FALSE(sprite.contains("texture"));
}

// The drops fade in by one step a frame from wherever they are: at the ends
// the opacity stays put instead of wrapping round.
TEST_F(SceneNode, OpacityIsHeldInItsRange) {
    Node* n = Node::create();
    const std::pair<int, int> cases[] = {{255 + 1, 255}, {0 - 1, 0}, {1000, 255}, {-1000, 0}, {150, 150}};
    for (const auto& [given, held] : cases) {
        n->setOpacity(given);
        EXPECT_EQ(n->opacity(), held) << given;
    }
    n->setOpacity(255);
    n->setOpacity(n->opacity() + 1);
    EXPECT_EQ(n->opacity(), 255);
}

// A game node whose exit hook takes it out of its parent by itself: the
// removal that called the hook must not go on with a freed node.
class LeavesOnExit : public Node {
public:
    static LeavesOnExit* create() {
        auto* n = new LeavesOnExit();
        n->init();
        n->autorelease();
        return n;
    }
    void onExit() override {
        Node::onExit();
        removeFromParent();
    }
};

TEST_F(SceneNode, AnExitHookThatRemovesItsOwnNodeIsSafe) {
    Layer* layer = runScene();
    engine::RefPtr<Node> holder(Node::create());
    layer->addChild(holder.get());
    holder->addChild(LeavesOnExit::create());
    frames(1);  // only the tree holds it now
    ASSERT_EQ(holder->children().size(), 1u);
    holder->removeChild(holder->children()[0]);
    EXPECT_TRUE(holder->children().empty());
    holder->addChild(LeavesOnExit::create());
    frames(1);
    holder->removeFromParent();  // the exit reaches the child through its parent
    EXPECT_TRUE(holder->children().empty());
    frames(1);
}

// A layer whose set-up fails, and says when it is freed.
class FailingLayer : public Layer {
public:
    explicit FailingLayer(bool* freed) : freed_(freed) {}
    ~FailingLayer() override { *freed_ = true; }
    bool init() override {
        Layer::init();
        return false;
    }

private:
    bool* freed_;
};

TEST_F(SceneNode, CreateGivesNullAndFreesANodeWhoseSetUpFailed) {
    bool freed = false;
    EXPECT_EQ(Node::made(new FailingLayer(&freed)), nullptr);
    EXPECT_TRUE(freed);
    EXPECT_EQ(Node::made<Node>(nullptr), nullptr);  // an allocation that failed

    Layer* layer = Layer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->refCount(), 1);  // the pool's, released at the next drain
}

}  // namespace
}  // namespace scenetest
