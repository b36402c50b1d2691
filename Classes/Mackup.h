#pragma once
// The makeup studio (level 3): the girl as the selection globals describe
// her, the item list of the open category in a side panel on the right, and
// a bottom panel whose icon strip of four pages opens the eleven categories.
#include <array>
#include <vector>

#include "ActivityFrame.h"
#include "MackupTables.h"
#include "SideList.h"

namespace engine {
class Layer;
class RenderTexture;
class Sprite;
}  // namespace engine
class ScrollLayer;

class Mackup : public makeover::ActivityFrame<Mackup>, public makeover::SideListFrame {
public:
    static constexpr int kCategories = makeover::kMackupCategories;
    static constexpr int kStripPages = 4;

    static engine::Scene* createScene();
    bool init() override;

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    // The side list: open currentCategory at page 1; the next and the previous page.
    void SetScroll();
    void SetNext();
    void SetBack();
    // The icon strip's page panelPage comes in from the right or from the left.
    void Next_Tap();
    void Prev_Tap();
    // Takes the snapshot for the tool in hand and gives its paint layer the new colour.
    void Photo_Inti();
    // Applies the thumbnail of selectedItemTag, or arms its painting tool.
    void SetObject();
    // Disarms the three painting-tool icons.
    void StopEffect();
    // All eleven categories used: "LevelComplet" + 1 and the settings panel opens, once.
    void LevelComplet();
    void playVoice();
    void setVoice();

    void describeState(nlohmann::json& state) const override;

    // Plain state.
    engine::Vec2 tapLocation{};         // touch end, in this layer's space
    engine::Vec2 panelTouchLocation{};  // touch down, in panelLayer's space
    engine::Vec2 lastBrushPoint{};
    int currentCategory = 0;  // the open list, 1..11; 0 while the strip changes page
    int panelPage = 0;        // the strip page on show, 1..4
    int selectedItemTag = 0;
    int selectedTool = 0;  // 0 none, 1 blush brush, 2 eyeshadow brush, 3 lipstick
    int voiceId = 0;
    std::array<bool, kCategories + 1> stepDone{};  // by category; index 0 is never set
    bool levelDone = false;
    bool panelHidden = false;

    // The scene, the face parts, the photo copies.
    engine::Sprite* background = nullptr;
    engine::Sprite* bodySprite = nullptr;
    engine::Sprite* eyeBackSprite = nullptr;
    engine::Sprite* eyeBallSprite = nullptr;
    engine::Sprite* eyeShadowSprite = nullptr;
    engine::Sprite* eyeLinerSprite = nullptr;
    engine::Sprite* eyeBrowSprite = nullptr;
    engine::Sprite* lipSprite = nullptr;
    engine::Sprite* blushSprite = nullptr;
    engine::Sprite* necklaceSprite = nullptr;
    engine::Sprite* eyeLashSprite = nullptr;
    engine::Sprite* hairSprite = nullptr;
    engine::Sprite* earringSprite = nullptr;
    engine::Sprite* lipPaintSprite = nullptr;
    engine::Sprite* bodyCopy = nullptr;
    engine::Sprite* lipCopy = nullptr;
    engine::Sprite* eyeShadowCopy = nullptr;
    engine::Sprite* blushCopy = nullptr;
    engine::RenderTexture* photo = nullptr;
    engine::Sprite* eraserBrush = nullptr;
    std::array<engine::Sprite*, 4> toolSprite{};  // [1] blush brush, [2] eyeshadow brush, [3] lipstick

    // The bottom panel and its icon strip.
    engine::Layer* panelLayer = nullptr;
    engine::Sprite* panelStrip = nullptr;
    engine::Sprite* panelNext = nullptr;
    engine::Sprite* panelPrev = nullptr;
    engine::Sprite* hairIcon = nullptr;
    engine::Sprite* eyeBallIcon = nullptr;
    engine::Sprite* eyeLashIcon = nullptr;
    engine::Sprite* eyeShadowBoxIcon = nullptr;
    engine::Sprite* eyeShadowBrushIcon = nullptr;
    engine::Sprite* eyeBrowIcon = nullptr;
    engine::Sprite* eyeLinerIcon = nullptr;
    engine::Sprite* blushBoxIcon = nullptr;
    engine::Sprite* blushBrushIcon = nullptr;
    engine::Sprite* lipstickIcon = nullptr;
    engine::Sprite* bodyColorIcon = nullptr;
    engine::Sprite* earringIcon = nullptr;
    engine::Sprite* necklaceIcon = nullptr;
    engine::Sprite* eyeShadowBrushShadow = nullptr;
    engine::Sprite* blushBrushShadow = nullptr;
    engine::Sprite* lipstickShadow = nullptr;
    engine::Sprite* lipstickShadow1 = nullptr;
    engine::Sprite* panelToggle = nullptr;

    // The side panel: itemPages[c] holds the pages of category c, page 1 first.
    std::array<std::vector<engine::Layer*>, kCategories + 1> itemPages{};
    std::array<ScrollLayer*, kCategories + 1> itemScrollers{};

private:
    void buildCatalogues();
    void buildFace();
    void buildArrows();
    void buildPanel();
    void buildTools();
    void tallScreenLayout();

    // The open list's scroller, or null when no category is open.
    ScrollLayer* openScroller() const;
    // The open list shows a page it has.
    bool listShowsAPage() const;
    void closeSideList();

    // The icons of strip page `page`, in the order they move; none outside 1..4.
    std::vector<engine::Sprite*> stripIcons(int page) const;
    std::vector<engine::Sprite*> allIcons() const;
    void bringStripIn(float fromX);
    void lockTouch();
    bool stripArrowTakes(const engine::Sprite* arrow) const;
    void stripArrows();
    bool panelToggleTap();
    bool sidePanelStep();
    bool categoryIconTap();
    void thumbnailScan();
    void applyThumb(int tag, engine::Node* thumb);

    // The painting tools.
    void pickUpTool();
    void eraseSegment(engine::Touch* touch);
    void releaseTool();
    void armTool(engine::Sprite* icon);
};
