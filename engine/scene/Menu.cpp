/*
 * Turns touches into presses of menu items and swaps each item's pictures to match. The menu's
 * listener hands it every phase of a touch: onBegan picks an item through itemAt and starts
 * tracking, onMoved shifts the selection, and onEnded or onCancelled ends it, with only onEnded
 * running the callback. tracking_ and selectedItem_ carry the press between those calls, and
 * onExit clears both. An image item keeps up to two sprites as children and shows one at a time,
 * according to its selected flag.
 */
#include "engine/scene/Menu.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/input/Dispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

namespace engine {

// ---- items ----

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item (or its whole scene); keep it alive until it returns.
    RefPtr<MenuItem> keep(this);
    // Run a copy: the callback may call setCallback on this item, which would destroy the function
    // while it is still executing.
    Callback cb = callback_;
    cb(this);
}

void MenuItem::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["enabled"] = enabled_;
}

ImageItem* ImageItem::create(const std::string& normalFile, const std::string& selectedFile,
                             Callback callback) {
    ImageItem* item = made(new (std::nothrow) ImageItem());
    if (!item) return nullptr;
    item->setAnchor({0.5f, 0.5f});
    item->setCallback(std::move(callback));
    item->setNormalImage(Sprite::create(normalFile));
    // With no selected file the item has one picture, which stays visible while pressed.
    if (!selectedFile.empty()) item->setSelectedImage(Sprite::create(selectedFile));
    return item;
}

ImageItem::~ImageItem() = default;

// A picture shown elsewhere, or already this item's other picture, cannot be
// taken as well: it would be drawn twice or dropped from under its owner.
bool ImageItem::adopt(Sprite* sprite, const Sprite* other, const char* which) {
    if (sprite->parent() || sprite == other) {
        log("ImageItem: the %s image is already shown elsewhere; the old one stays", which);
        return false;
    }
    // With anchor and position both zero, the picture's lower-left corner sits on the item's
    // origin, so it covers the rectangle that itemAt tests.
    sprite->setAnchor({0, 0});
    sprite->setPosition(0, 0);
    addChild(sprite);
    return true;
}

void ImageItem::setNormalImage(Sprite* sprite) {
    // The same sprite is a no-op only while it is still a child; if the game took it out of the
    // tree, it goes on to be added again.
    if (sprite == normal_.get() && (!sprite || sprite->parent() == this)) return;
    // Adopt the new picture before dropping the old one, so that a refusal leaves the item
    // unchanged.
    if (sprite && !adopt(sprite, selectedSprite_.get(), "normal")) return;
    if (normal_ && normal_.get() != sprite && normal_->parent() == this) removeChild(normal_.get(), true);
    normal_ = sprite;
    setContentSize(sprite ? sprite->contentSize() : Size());
    showImages();
}

void ImageItem::setSelectedImage(Sprite* sprite) {
    if (sprite == selectedSprite_.get() && (!sprite || sprite->parent() == this)) return;
    if (sprite && !adopt(sprite, normal_.get(), "selected")) return;
    if (selectedSprite_ && selectedSprite_.get() != sprite && selectedSprite_->parent() == this)
        removeChild(selectedSprite_.get(), true);
    selectedSprite_ = sprite;
    showImages();
}

void ImageItem::select() {
    // The base call comes first because showImages reads the flag it sets.
    MenuItem::select();
    showImages();
}

void ImageItem::unselect() {
    MenuItem::unselect();
    showImages();
}

void ImageItem::showImages() {
    const bool showSelected = selected() && selectedSprite_;
    if (normal_) normal_->setVisible(!showSelected);
    if (selectedSprite_) selectedSprite_->setVisible(showSelected);
}

void ImageItem::describe(nlohmann::json& out) const {
    MenuItem::describe(out);
    if (normal_ && !normal_->file().empty()) out["texture"] = normal_->file();
    if (selectedSprite_ && !selectedSprite_->file().empty()) out["selectedTexture"] = selectedSprite_->file();
}

// ---- menu ----

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    Menu* menu = made(new (std::nothrow) Menu());
    if (!menu) return nullptr;
    // A null entry uses up no z: {A, null, B} gives A 0 and B 1.
    int z = 0;
    for (MenuItem* item : items)
        if (item) menu->addChild(item, z++);
    return menu;
}

bool Menu::init() {
    if (!Node::init()) return false;
    const Size window = Director::instance().windowSize();
    setContentSize(window);
    setAnchor({0.5f, 0.5f});
    setPosition(window.width / 2, window.height / 2);
    listener_ = TouchListener::create();
    listener_->setSwallow(true);
    listener_->onBegan = [this](Touch* t) { return onBegan(t); };
    listener_->onMoved = [this](Touch* t) { onMoved(t); };
    listener_->onEnded = [this](Touch* t) { onEnded(t); };
    listener_->onCancelled = [this](Touch* t) { onCancelled(t); };
    Director::instance().dispatcher().addTouchListener(listener_.get(), this);
    return true;
}

Menu::~Menu() {
    // The listener's callbacks hold a bare this, so it must not stay registered once the menu is
    // gone.
    if (listener_) Director::instance().dispatcher().removeListener(listener_.get());
}

void Menu::onEnter() {
    Node::onEnter();
    // A cleanup (removal, replaced scene) drops the listener; a menu added again needs it back.
    Dispatcher& dispatcher = Director::instance().dispatcher();
    if (listener_ && !dispatcher.registered(listener_.get()))
        dispatcher.addTouchListener(listener_.get(), this);
}

void Menu::onExit() {
    // Leaving the scene mid-press drops the press: with tracking_ false, later moves and the end
    // of that touch do nothing.
    if (selectedItem_) selectedItem_->unselect();
    selectedItem_.reset();
    tracking_ = false;
    Node::onExit();
}

MenuItem* Menu::itemAt(Vec2 world) const {
    // Ascending z: the first item listed wins where items overlap, even though a later one draws on top.
    for (Node* child : childrenInDrawOrder()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->visible() || !item->enabled()) continue;
        const std::optional<Vec2> local = item->toNodeSpace(world);
        if (!local) continue;  // a singular item (scale 0) cannot be hit
        const Size size = item->contentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(*local)) return item;
    }
    return nullptr;
}

bool Menu::onBegan(Touch* t) {
    // One finger at a time: while a press is tracked, a second touch is refused and cannot disturb
    // the selection.
    if (!enabled_ || tracking_ || !running()) return false;
    for (const Node* n = this; n; n = n->parent())
        if (!n->visible()) return false;
    MenuItem* item = itemAt(Director::instance().toGL(t->location()));
    if (!item) return false;
    tracking_ = true;
    selectedItem_ = item;
    item->select();
    return true;
}

void Menu::onMoved(Touch* t) {
    if (!tracking_) return;
    // Sliding off every item leaves the selection null but tracking_ true, so sliding back, or
    // onto another item, selects again.
    MenuItem* item = itemAt(Director::instance().toGL(t->location()));
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselect();
    selectedItem_ = item;
    if (item) item->select();
}

void Menu::onEnded(Touch*) {
    if (!tracking_) return;
    // Clear the press before the callback runs, since it may take this menu out of the scene and
    // so reach onExit; the local reference keeps the item alive. The item used is the one last
    // selected by onBegan or onMoved; the end point itself is not tested.
    tracking_ = false;
    RefPtr<MenuItem> item = std::move(selectedItem_);
    selectedItem_.reset();
    if (!item) return;
    item->unselect();
    // The item may have been removed while the finger was down.
    if (item->parent() == this && item->enabled()) item->activate();
}

void Menu::onCancelled(Touch*) {
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselect();
    selectedItem_.reset();
}

void Menu::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["enabled"] = enabled_;
}

}  // namespace engine
