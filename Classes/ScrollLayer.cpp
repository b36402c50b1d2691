/*
 * Stacks pages vertically in one layer and shows one of them by moving the whole layer. init()
 * puts the page at index i at pageHeight * i above the first, and pagePlace gives the layer
 * position that brings page n, counted from 1, into view. The setToPage and moveTo methods run an
 * action towards such a place; all but moveToBack also update currentScreen and the page
 * indicator.
 */
#include "ScrollLayer.h"

#include <new>
#include <nlohmann/json.hpp>

#include "GameGlobals.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Interval.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

PageArray* PageArray::create() {
    auto* list = new PageArray();
    list->autorelease();
    return list;
}

PageArray::~PageArray() {
    // Balances the one retain that addObject took per entry, so a page added twice is released
    // twice.
    for (auto* page : pages_) page->release();
}

void PageArray::addObject(engine::Node* page) {
    // Nulls are kept out, so init() can use each entry within count() without a check.
    if (!page) return;
    page->retain();
    pages_.push_back(page);
}

engine::Node* PageArray::objectAtIndex(int i) const {
    if (i < 0 || i >= count()) return nullptr;
    return pages_[static_cast<std::size_t>(i)];
}

ScrollLayer* ScrollLayer::create(PageArray* pages, int offset, float x, float y) {
    auto* list = new (std::nothrow) ScrollLayer();
    if (!list) return nullptr;
    if (!list->init(pages, offset, x, y)) {
        list->release();
        return nullptr;
    }
    list->autorelease();
    return list;
}

ScrollLayer* ScrollLayer::create(const std::vector<engine::Node*>& pages, int offset, float x, float y) {
    PageArray* list = PageArray::create();
    for (auto* page : pages) list->addObject(page);
    return create(list, offset, x, y);
}

bool ScrollLayer::init(PageArray* pages, int offset, float x, float y) {
    if (!engine::Layer::init()) return false;
    engine::log("Come init");
    currentScreen = 1;

    engine::Size window = engine::Director::instance().windowSize();
    screenWidth = static_cast<int>(window.width);
    // With a window height of 1024 and an offset of 100 a page is 924 high, and the third page
    // sits at 1848 + y. Fractions are cut off by the cast.
    pageHeight = static_cast<int>(window.height - static_cast<float>(offset));

    // A null array gives a list without pages, not a failure.
    const int count = pages ? pages->count() : 0;
    for (int i = 0; i < count; ++i) {
        engine::log("Come in %d", i);
        engine::Node* page = pages->objectAtIndex(i);
        page->setAnchor(engine::Vec2(0.5f, 0.5f));
        page->setPosition(x, static_cast<float>(pageHeight * i) + y);
        addChild(page);
    }
    scheduleUpdate();
    pageCount = count;
    return true;
}

engine::Vec2 ScrollLayer::pagePlace(int n) const {
    // Page 1 leaves the layer at y 0; page 3 with a height of 924 moves it down to -1848.
    return engine::Vec2(0, static_cast<float>(pageHeight * (1 - n)));
}

void ScrollLayer::setToPage(int n) {
    // A slide still running (moveToBack) would otherwise carry the list off
    // screen again after this jump.
    stopAllActions();
    // A duration of 0 makes this a jump, not a slide.
    runAction(engine::EaseBackOut::create(engine::MoveTo::create(0, pagePlace(n))));
    currentScreen = n;
    changePageIndicator();
}

void ScrollLayer::moveToBack(int n, float delay, float duration) {
    float width = engine::Director::instance().windowSize().width;
    // Slides the list 200 past the window's right edge at the height of page n. currentScreen
    // keeps its value, as no other page is chosen.
    engine::Vec2 target(width + 200, pagePlace(n).y);
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(delay), engine::MoveTo::create(duration, target)}));
}

void ScrollLayer::moveToPage(int n, float delay, float duration) {
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(delay), engine::MoveTo::create(duration, pagePlace(n))}));
    // Changes at once, before the delay and the slide have run.
    currentScreen = n;
    changePageIndicator();
}

void ScrollLayer::moveToNextPage() {
    // Same place as pagePlace(currentScreen + 1): from page 1 with height 924 it is -924. The
    // target has to be computed before currentScreen is raised.
    runAction(
        engine::MoveTo::create(0.3f, engine::Vec2(0, static_cast<float>(-(pageHeight * currentScreen)))));
    currentScreen += 1;
    changePageIndicator();
}

void ScrollLayer::moveToPreviousPage() {
    // Same place as pagePlace(currentScreen - 1): from page 3 with height 924 it is 924 * (2 - 3)
    // = -924.
    runAction(
        engine::MoveTo::create(0.3f, engine::Vec2(0, static_cast<float>(pageHeight * (2 - currentScreen)))));
    currentScreen -= 1;
    changePageIndicator();
}

void ScrollLayer::onEnter() {
    engine::Layer::onEnter();
}
void ScrollLayer::onExit() {
    engine::Layer::onExit();
}
void ScrollLayer::update(float) {}

void ScrollLayer::describeState(nlohmann::json& state) const {
    state["pageCount"] = pageCount;
    state["pageHeight"] = pageHeight;
    state["screenWidth"] = screenWidth;
}
