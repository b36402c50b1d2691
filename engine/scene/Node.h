#pragma once
// The scene graph's node: geometry, appearance, identity, children, actions,
// timers and drawing. Layers, sprites, menus, particles, render textures and
// skeletons derive from it.
#include <new>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Action;
class Canvas;

class Node : public Ref {
public:
    static constexpr int kNoTag = -1;

    static Node* create();
    // Set-up of the node; subclasses call their base's init first.
    virtual bool init();

    // The one create pattern of every node class: create() makes the node
    // with new (std::nothrow) and hands it here: init() runs, the node goes to
    // the autorelease pool; a node that could not be made or whose init()
    // failed is freed and gives null, so no caller holds a half-made node.
    template <class T>
    static T* made(T* fresh) {
        if (!fresh) return nullptr;
        if (!fresh->init()) {
            fresh->release();
            return nullptr;
        }
        return autoreleased(fresh);
    }

    // Geometry. An ordinary node is placed by its anchor; a layer-like node
    // (see positionsByCorner) by its lower-left corner, the anchor being only
    // the pivot of its scale and rotation.
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    // One axis moves, the other stays where it is.
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    Vec2 position() const { return position_; }
    void setAnchor(Vec2 a);
    Vec2 anchor() const { return anchor_; }
    virtual void setContentSize(Size s);
    Size contentSize() const { return contentSize_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setRotation(float degreesClockwise);
    float rotation() const { return rotation_; }

    // Appearance. Neither opacity nor colour cascades to children.
    void setVisible(bool v) { visible_ = v; }
    bool visible() const { return visible_; }
    // Held in 0..255: 255 + 1 stays 255 and 0 - 1 stays 0, never wrapping round.
    void setOpacity(int o) { opacity_ = static_cast<std::uint8_t>(o < 0 ? 0 : o > 255 ? 255 : o); }
    std::uint8_t opacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }

    // Identity.
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& name() const { return name_; }
    std::string className() const;  // the dynamic class, demangled

    // Tree. addChild without a z keeps the child's own local z.
    void addChild(Node* child);
    void addChild(Node* child, int localZ);
    void addChild(Node* child, int localZ, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* childByTag(int tag) const;    // first match, or null
    Node* childByName(const std::string& name) const;
    const std::vector<Node*>& children() const { return children_; }  // order of addition
    std::vector<Node*> childrenInDrawOrder() const;  // local z, then order of arrival
    Node* parent() const { return parent_; }
    // A new local z also gives the node a new order of arrival (it draws on top of its new z).
    void setLocalZ(int z);
    int localZ() const { return localZ_; }
    std::uint64_t arrival() const { return arrival_; }
    void reorderChild(Node* child, int localZ) { if (child) child->setLocalZ(localZ); }

    // Life in the running scene.
    bool running() const { return running_; }
    virtual void onEnter();   // resumes timers, actions and listeners
    virtual void onExit();    // pauses them
    virtual void cleanup();   // stops actions and drops timers, recursively

    // Transforms. The inverse of a singular transform (a scale of 0) does not exist.
    virtual AffineTransform nodeToParent() const;
    AffineTransform nodeToWorld() const;
    std::optional<AffineTransform> parentToNode() const;
    std::optional<AffineTransform> worldToNode() const;
    std::optional<Vec2> toNodeSpace(Vec2 world) const;
    Vec2 toWorldSpace(Vec2 local) const;
    // The axis-aligned box, in the parent's space, of the content rectangle
    // under nodeToParent; children and visibility do not count.
    virtual Rect boundingBox() const;

    // Actions (started paused while the node is not running).
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    int runningActionCount() const;

    // Timers, keyed by name. Scheduling a one-shot that is already pending
    // leaves the pending one as it was.
    void scheduleOnce(const std::string& key, std::function<void()> fn, float delaySeconds);
    void schedule(const std::string& key, std::function<void()> fn, float intervalSeconds);
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;
    void scheduleUpdate();       // update(dt) every frame
    void unscheduleUpdate();
    virtual void update(float dt);

    // Drawing: visit draws this node and its visible subtree, negative z
    // children first, with parentToCanvas mapping the parent's space.
    void visit(Canvas& canvas, const AffineTransform& parentToCanvas) const;
    virtual void draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const;
    // True when draw would draw nothing as the node stands (a sprite without a
    // picture, a particle system with no live particle): the walk then skips
    // a childless node without working out where it is.
    virtual bool drawsNothing() const { return false; }
    // The rectangle, in the node's own space, outside which draw marks no
    // pixel (a sprite: its picture, with the half texel the filter reaches
    // beyond it), or none when its draws may land anywhere (particles, a
    // skeleton): the walk skips a childless node whose rectangle lies wholly
    // outside the canvas before any recording work.
    virtual std::optional<Rect> drawnBox() const { return std::nullopt; }

    // Dump support: the node's keys as the runner's dump lists them, and the
    // plain members a game class reports as `state`.
    virtual void describe(nlohmann::json& out) const;
    virtual void describeState(nlohmann::json& state) const;

protected:
    Node();
    ~Node() override;
    // Layer-like nodes (scenes, layers, menus) return true.
    virtual bool positionsByCorner() const { return false; }
    // The window's size, anchor at the centre, at the origin: how scenes and layers start.
    void fillWindow();

private:
    void insertChild(Node* child, int localZ);
    bool drawsOutside(const Canvas& canvas, const AffineTransform& nodeToCanvas) const;
    void setRunning(bool running);
    // The children in draw order, sorted again only after a child came, went
    // or changed its z, so a frame's walk sorts nothing.
    const std::vector<Node*>& drawOrder() const;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    AffineTransform turn_;  // rotationClockwise(rotation_), worked out when set: a walk takes no sine
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = kNoTag;
    std::string name_;
    int localZ_ = 0;
    std::uint64_t arrival_ = 0;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    mutable std::vector<Node*> drawOrder_;
    mutable bool drawOrderStale_ = true;
    bool running_ = false;
};

}  // namespace engine
