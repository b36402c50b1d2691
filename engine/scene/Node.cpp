#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Dispatcher.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

namespace {

// Order of arrival: one counter for the whole process, so a later addition (or
// a reorder) always draws above an earlier one of the same z.
std::uint64_t nextArrival() {
    static std::uint64_t counter = 0;
    return ++counter;
}

// Shortest decimal that reads back as the same float, so dumps show 0.1, not 0.10000000149.
double num(float v) {
    // JSON has no infinity or NaN, so those are written as 0.
    if (!std::isfinite(v)) return 0;
    // to_chars writes no terminator and strtod needs one; a float's shortest form leaves ample
    // room for it in 32 bytes.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

// The class name without its namespaces ("engine::Sprite" -> "Sprite").
std::string stripNamespaces(const std::string& name) {
    // Only a :: outside brackets moves the cut, so "a::Box<b::C>" becomes "Box<b::C>" and not
    // "C>".
    int depth = 0;
    std::size_t cut = 0;
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        const char ch = name[i];
        if (ch == '<' || ch == '(')
            ++depth;
        else if (ch == '>' || ch == ')')
            --depth;
        else if (depth == 0 && ch == ':' && name[i + 1] == ':')
            cut = i + 2;
    }
    return name.substr(cut);
}

}  // namespace

Node* Node::create() {
    return made(new (std::nothrow) Node());
}

Node::Node() = default;

Node::~Node() {
    // Nothing may keep pointing at a node that is gone.
    Director& director = Director::instance();
    director.actions().removeAll(this);
    director.scheduler().unscheduleAll(this);
    director.scheduler().unscheduleUpdate(this);
    director.dispatcher().removeListenersFor(this);
    std::vector<Node*> children;
    children.swap(children_);
    drawOrderStale_ = true;
    for (Node* child : children) {
        child->parent_ = nullptr;
        child->release();
    }
}

bool Node::init() {
    return true;
}

void Node::fillWindow() {
    setContentSize(Director::instance().windowSize());
    setAnchor({0.5f, 0.5f});
    setPosition(0, 0);
}

void Node::setPosition(Vec2 p) {
    position_ = p;
}
void Node::setAnchor(Vec2 a) {
    anchor_ = a;
}
void Node::setContentSize(Size s) {
    contentSize_ = s;
}
void Node::setScale(float s) {
    scaleX_ = scaleY_ = s;
}
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}
void Node::setScaleX(float sx) {
    scaleX_ = sx;
}
void Node::setScaleY(float sy) {
    scaleY_ = sy;
}
void Node::setRotation(float degreesClockwise) {
    rotation_ = degreesClockwise;
    turn_ = AffineTransform::rotationClockwise(degreesClockwise);
}

namespace {
std::string demangledName(const std::type_info& info) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence free as the deleter; on failure the raw
    // type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(info.name());
}
}  // namespace

std::string Node::className() const {
    return stripNamespaces(demangledName(typeid(*this)));
}

// ---- tree ----

void Node::addChild(Node* child) {
    insertChild(child, child ? child->localZ_ : 0);
}

void Node::addChild(Node* child, int localZ) {
    insertChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, int tag) {
    // A child that already has a parent will be refused, so its tag is left alone.
    if (child && !child->parent_) child->tag_ = tag;
    insertChild(child, localZ);
}

void Node::insertChild(Node* child, int localZ) {
    if (!child) {
        logText("Node::addChild: no child to add");
        return;
    }
    if (child->parent_) {
        log("Node::addChild: %s already has a parent", child->className().c_str());
        return;
    }
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            log("Node::addChild: %s cannot be its own descendant", child->className().c_str());
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZ;
    child->arrival_ = nextArrival();
    children_.push_back(child);
    drawOrderStale_ = true;
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // onExit and cleanup are the game's hooks: one may take the child out of
    // the tree itself, and this call must not be left holding a freed node.
    RefPtr<Node> keep(child);
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit or cleanup may have changed the list; look again.
    it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    drawOrderStale_ = true;
    child->parent_ = nullptr;
    child->release();
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) {
        Node* child = children_.back();
        removeChild(child, cleanup);
        // Guard against a child that refuses to leave.
        if (!children_.empty() && children_.back() == child) {
            children_.pop_back();
            drawOrderStale_ = true;
            child->parent_ = nullptr;
            child->release();
        }
    }
}

Node* Node::childByTag(int tag) const {
    // Direct children only, in order of addition; kNoTag finds the first child without a tag.
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::childByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

std::vector<Node*> Node::childrenInDrawOrder() const {
    return drawOrder();
}

const std::vector<Node*>& Node::drawOrder() const {
    if (drawOrderStale_) {
        drawOrder_ = children_;
        std::sort(drawOrder_.begin(), drawOrder_.end(), [](const Node* l, const Node* r) {
            if (l->localZ_ != r->localZ_) return l->localZ_ < r->localZ_;
            return l->arrival_ < r->arrival_;
        });
        drawOrderStale_ = false;
    }
    return drawOrder_;
}

void Node::setLocalZ(int z) {
    localZ_ = z;
    arrival_ = nextArrival();
    if (parent_) parent_->drawOrderStale_ = true;
}

// ---- life in the running scene ----

void Node::setRunning(bool running) {
    running_ = running;
}

void Node::onEnter() {
    // Set before the children are walked: a child that a hook adds meanwhile enters through
    // insertChild, and the running check below keeps it from entering twice.
    setRunning(true);
    Director& director = Director::instance();
    director.actions().resumeTarget(this);
    director.scheduler().resumeTarget(this);
    // A child's onEnter may change the list: walk a retained copy.
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& child : children)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onExit() {
    Director& director = Director::instance();
    director.actions().pauseTarget(this);
    director.scheduler().pauseTarget(this);
    // Cleared before the walk, so a child that a hook adds to this node meanwhile is not entered.
    setRunning(false);
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& child : children)
        if (child->parent_ == this && child->running_) child->onExit();
}

// Drops what onExit only pauses, and the listeners too, for the whole subtree; the nodes stay
// linked.
void Node::cleanup() {
    Director& director = Director::instance();
    director.actions().removeAll(this);
    director.scheduler().unscheduleAll(this);
    director.scheduler().unscheduleUpdate(this);
    director.dispatcher().removeListenersFor(this);
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& child : children) child->cleanup();
}

// ---- transforms ----

AffineTransform Node::nodeToParent() const {
    const Vec2 pivot(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    AffineTransform t = AffineTransform::translation(position_.x, position_.y);
    if (positionsByCorner()) t = t * AffineTransform::translation(pivot.x, pivot.y);
    if (rotation_ != 0) t = t * turn_;
    if (scaleX_ != 1 || scaleY_ != 1) t = t * AffineTransform::scaling(scaleX_, scaleY_);
    return t * AffineTransform::translation(-pivot.x, -pivot.y);
}

AffineTransform Node::nodeToWorld() const {
    AffineTransform t = nodeToParent();
    // Each ancestor multiplies on the left, as its transform applies after those below it. One
    // zero scale anywhere on the path leaves worldToNode without an inverse.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParent() * t;
    return t;
}

std::optional<AffineTransform> Node::parentToNode() const {
    return nodeToParent().inverse();
}

std::optional<AffineTransform> Node::worldToNode() const {
    return nodeToWorld().inverse();
}

std::optional<Vec2> Node::toNodeSpace(Vec2 world) const {
    auto inv = worldToNode();
    if (!inv) return std::nullopt;
    return inv->apply(world);
}

Vec2 Node::toWorldSpace(Vec2 local) const {
    return nodeToWorld().apply(local);
}

Rect Node::boundingBox() const {
    return Rect(0, 0, contentSize_.width, contentSize_.height).transformed(nodeToParent());
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::instance().actions().add(action, this, !running_);
    return action;
}

void Node::stopAction(Action* action) {
    if (action) Director::instance().actions().remove(action);
}

void Node::stopAllActions() {
    Director::instance().actions().removeAll(this);
}

int Node::runningActionCount() const {
    return Director::instance().actions().count(this);
}

// ---- timers ----

void Node::scheduleOnce(const std::string& key, std::function<void()> fn, float delaySeconds) {
    Director::instance().scheduler().scheduleOnce(this, key, std::move(fn), toMicros(delaySeconds),
                                                  !running_);
}

void Node::schedule(const std::string& key, std::function<void()> fn, float intervalSeconds) {
    Director::instance().scheduler().scheduleRepeat(this, key, std::move(fn), toMicros(intervalSeconds),
                                                    !running_);
}

void Node::unschedule(const std::string& key) {
    Director::instance().scheduler().unschedule(this, key);
}

void Node::unscheduleAll() {
    Director::instance().scheduler().unscheduleAll(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().scheduler().isScheduled(this, key);
}

void Node::scheduleUpdate() {
    Director::instance().scheduler().scheduleUpdate(this, !running_);
}

void Node::unscheduleUpdate() {
    Director::instance().scheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

// ---- drawing ----

void Node::visit(Canvas& canvas, const AffineTransform& parentToCanvas) const {
    if (!visible_) return;
    const bool leaf = children_.empty();
    // Many effects stay in a scene long after they have faded: they cost no more than this.
    if (leaf && drawsNothing()) return;
    const AffineTransform toCanvas = parentToCanvas * nodeToParent();
    // Nor does a picture scrolled or slid out of the frame. (A parent's box
    // says nothing of its children's, which may stand anywhere.)
    const bool outside = drawsOutside(canvas, toCanvas);
    if (leaf && outside) return;
    // Nothing in a walk adds, removes or reorders a child, so the order stands throughout.
    const std::vector<Node*>& ordered = drawOrder();
    auto it = ordered.begin();
    for (; it != ordered.end() && (*it)->localZ_ < 0; ++it) (*it)->visit(canvas, toCanvas);
    if (!outside) draw(canvas, toCanvas);
    for (; it != ordered.end(); ++it) (*it)->visit(canvas, toCanvas);
}

void Node::draw(Canvas&, const AffineTransform&) const {}

// True only when the renderer would record nothing of draw either: the
// drawn box in canvas space (worked out in double, where float products are
// exact), grown by the pixel of rounding and the pixel of margin the renderer
// gives a draw's box and a little for the float rounding of the picture's
// own transform, misses the target.
bool Node::drawsOutside(const Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    const Texture* target = canvas.target();
    if (!target) return false;
    const std::optional<Rect> box = drawnBox();
    if (!box) return false;
    const AffineTransform& t = nodeToCanvas;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const double px = i & 1 ? box->maxX() : box->minX(), py = i & 2 ? box->maxY() : box->minY();
        const double x = double{t.a} * px + double{t.c} * py + t.tx, y = double{t.b} * px + double{t.d} * py + t.ty;
        x0 = i ? std::min(x0, x) : x;
        x1 = i ? std::max(x1, x) : x;
        y0 = i ? std::min(y0, y) : y;
        y1 = i ? std::max(y1, y) : y;
    }
    const double slack = 3 + 1e-6 * ((x1 - x0) + (y1 - y0));
    // Comparisons with a NaN are false: such a node goes on to the renderer, which drops it.
    return x1 + slack < 0 || y1 + slack < 0 || x0 - slack > target->width() || y0 - slack > target->height();
}

// ---- dump ----

void Node::describe(nlohmann::json& out) const {
    const std::string cls = className();
    // The type is the engine class the node is (a game class names its engine base).
    std::string type = "Node";
    // rfind at position 0 is a starts-with test. For game classes the order of the casts matters:
    // a class derived from ImageItem is also a MenuItem, so the more derived type is asked first.
    if (demangledName(typeid(*this)).rfind("engine::", 0) == 0)
        type = cls;
    else if (dynamic_cast<const ImageItem*>(this))
        type = "ImageItem";
    else if (dynamic_cast<const MenuItem*>(this))
        type = "MenuItem";
    else if (dynamic_cast<const Menu*>(this))
        type = "Menu";
    else if (dynamic_cast<const Sprite*>(this))
        type = "Sprite";
    else if (dynamic_cast<const Scene*>(this))
        type = "Scene";
    else if (dynamic_cast<const Layer*>(this))
        type = "Layer";
    out["type"] = type;
    out["class"] = cls;
    if (!name_.empty()) out["name"] = name_;
    out["tag"] = tag_;
    // position_ is in the parent's space, so the parent maps it; a root's position is taken as the
    // world position. This is where the anchor lands, or the corner for a corner-placed node.
    const Vec2 world = parent_ ? parent_->toWorldSpace(position_) : position_;
    out["pos"] = {num(position_.x), num(position_.y)};
    out["world"] = {num(world.x), num(world.y)};
    out["anchor"] = {num(anchor_.x), num(anchor_.y)};
    out["size"] = {num(contentSize_.width), num(contentSize_.height)};
    out["scale"] = {num(scaleX_), num(scaleY_)};
    out["rotation"] = num(rotation_);
    out["z"] = localZ_;
    out["arrival"] = arrival_;
    out["visible"] = visible_;
    out["opacity"] = opacity_;
    out["color"] = {color_.r, color_.g, color_.b};
    const Rect box = boundingBox();
    out["bbox"] = {num(box.origin.x), num(box.origin.y), num(box.size.width), num(box.size.height)};
    out["actions"] = runningActionCount();
    nlohmann::json state = nlohmann::json::object();
    describeState(state);
    if (!state.empty()) out["state"] = std::move(state);
    nlohmann::json children = nlohmann::json::array();
    for (const Node* child : childrenInDrawOrder()) {
        nlohmann::json c;
        // describe is virtual, so a child adds its own class's keys; the first key written turns
        // the null c into an object.
        child->describe(c);
        children.push_back(std::move(c));
    }
    out["children"] = std::move(children);
}

void Node::describeState(nlohmann::json&) const {}

}  // namespace engine
