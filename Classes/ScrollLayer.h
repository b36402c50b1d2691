#pragma once
// The paged list behind every side list: the caller's page layers stacked
// upwards one page height apart, page 1 lowest. It shows one page by moving
// itself as a whole; it draws nothing of its own, clips nothing and handles
// no touches (the callers hit-test the page that currentScreen names).
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"

// A reference-counted list of pages, page 1 first; it holds its pages.
class PageArray : public engine::Ref {
public:
    static PageArray* create();
    void addObject(engine::Node* page);
    int count() const { return static_cast<int>(pages_.size()); }
    engine::Node* objectAtIndex(int i) const;  // null outside 0..count-1

private:
    PageArray() = default;
    ~PageArray() override;
    std::vector<engine::Node*> pages_;
};

class ScrollLayer : public engine::Layer {
public:
    // A null list acts as an empty one. offset is taken from the window
    // height to give the page height; (x, y) is where page 1's origin lies.
    static ScrollLayer* create(PageArray* pages, int offset, float x, float y);
    static ScrollLayer* create(const std::vector<engine::Node*>& pages, int offset, float x, float y);

    using engine::Layer::init;
    bool init(PageArray* pages, int offset, float x, float y);

    // Page n at x 0 at once, from wherever the list stands; currentScreen = n.
    void setToPage(int n);
    // After delay, slides in duration to x = window width + 200 at page n's height.
    void moveToBack(int n, float delay, float duration);
    void moveToPage(int n, float delay, float duration);
    void moveToNextPage();
    void moveToPreviousPage();
    void changePageIndicator() {}

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void describeState(nlohmann::json& state) const override;

    int pageCount = 0;
    int pageHeight = 0;
    int screenWidth = 0;

protected:
    ScrollLayer() = default;

private:
    engine::Vec2 pagePlace(int n) const;  // where the list stands to show page n
};
