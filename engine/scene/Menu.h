#pragma once
// Menus of image items. A menu is layer-like (window size, placed by its
// corner, so at (W/2, H/2) its items' positions are offsets from the window
// centre). It claims a touch only when the touch begins on a shown and enabled
// item, looking in ascending z order and testing the item's own content
// rectangle in its own space; the callback runs when the touch ends on it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class TouchListener;
class Touch;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    void setEnabled(bool e) { enabled_ = e; }
    bool enabled() const { return enabled_; }
    bool selected() const { return selected_; }
    virtual void select() { selected_ = true; }
    virtual void unselect() { selected_ = false; }
    void activate();  // runs the callback when enabled

    void describe(nlohmann::json& out) const override;

protected:
    MenuItem() = default;

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class ImageItem : public MenuItem {
public:
    static ImageItem* create(const std::string& normalFile, const std::string& selectedFile,
                             Callback callback);

    // Replacing the normal image makes the content size follow it.
    void setNormalImage(Sprite* sprite);
    void setSelectedImage(Sprite* sprite);
    Sprite* normalImage() const { return normal_.get(); }
    Sprite* selectedImage() const { return selectedSprite_.get(); }

    void select() override;
    void unselect() override;
    void describe(nlohmann::json& out) const override;

protected:
    ImageItem() = default;
    ~ImageItem() override;

private:
    bool adopt(Sprite* sprite, const Sprite* other, const char* which);
    void showImages();
    // Children of the item, held: the game may take them out of the tree itself.
    RefPtr<Sprite> normal_;
    RefPtr<Sprite> selectedSprite_;
};

class Menu : public Node {
public:
    // Items get local z 0, 1, 2, ... in list order.
    static Menu* create(const std::vector<MenuItem*>& items);
    bool init() override;

    void setEnabled(bool e) { enabled_ = e; }
    bool enabled() const { return enabled_; }

    void onEnter() override;
    void onExit() override;
    void describe(nlohmann::json& out) const override;

protected:
    Menu() = default;
    ~Menu() override;
    bool positionsByCorner() const override { return true; }

private:
    MenuItem* itemAt(Vec2 world) const;
    bool onBegan(Touch* t);
    void onMoved(Touch* t);
    void onEnded(Touch* t);
    void onCancelled(Touch* t);

    bool enabled_ = true;
    RefPtr<MenuItem> selectedItem_;     // kept alive while the finger is down
    bool tracking_ = false;
    RefPtr<TouchListener> listener_;
};

}  // namespace engine
