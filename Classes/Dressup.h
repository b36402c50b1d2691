#pragma once
// The dress-up room (level 4): the girl as the earlier levels left her, a
// strip of seven categories on the left in two groups, and on the right the
// paged catalogue of the open category. A chosen item dresses her 0.5 s after
// the tap; using all seven categories opens the settings panel once a visit.
#include <vector>

#include "ActivityFrame.h"
#include "SideList.h"

namespace engine {
class Layer;
class Sprite;
}  // namespace engine
class ScrollLayer;

class Dressup : public makeover::ActivityFrame<Dressup>, public makeover::SideListFrame {
public:
    static engine::Scene* createScene();
    bool init() override;

    void onTouchEnded(engine::Touch* touch);

    // Deferred steps and the completion check.
    void SetObject();  // dresses the girl in selectedItemTag's item
    void Levelcomplet();
    void SetNext();    // the open catalogue's next page
    void SetBack();    // its previous page
    void SetScroll();  // opens currentCategory's catalogue at page 1
    void playVoice() {}
    void setVoice() { voiceId = 0; }

    void describeState(nlohmann::json& state) const override;

    engine::Sprite* background = nullptr;
    int currentCategory = 0;  // DressupCategory of the open catalogue; 0 while closed
    int selectedItemTag = 0;
    engine::Sprite* shadowSprite = nullptr;
    engine::Layer* characterLayer = nullptr;
    engine::Sprite* categoryThumbs[8] = {};  // by DressupCategory, 1..7
    engine::Sprite* stripNext = nullptr;
    engine::Sprite* stripPrev = nullptr;
    std::vector<engine::Layer*> itemPages[8];  // by DressupCategory; page p at [p - 1]
    int sparkleYOffset = 0;
    engine::Sprite* bodySprite = nullptr;
    engine::Sprite* eyeShadowSprite = nullptr;
    engine::Sprite* eyeBackSprite = nullptr;
    engine::Sprite* eyeBrowSprite = nullptr;
    engine::Sprite* eyeLinerSprite = nullptr;
    engine::Sprite* eyeLashSprite = nullptr;
    engine::Sprite* eyeBallSprite = nullptr;
    engine::Sprite* blushSprite = nullptr;
    engine::Sprite* lipSprite = nullptr;
    engine::Sprite* dressSprite = nullptr;
    engine::Sprite* necklaceSprite = nullptr;
    engine::Sprite* hairSprite = nullptr;
    engine::Sprite* earringSprite = nullptr;
    engine::Sprite* propSprite = nullptr;
    engine::Sprite* shoeSprite = nullptr;
    engine::Sprite* stockingSprite = nullptr;
    bool stepDone[8] = {};  // by DressupCategory, 1..7
    bool levelDone = false;
    ScrollLayer* itemScrollers[10] = {};  // 1..7 the catalogues, 8 and 9 empty
    int voiceId = 0;

private:
    void buildStrip();
    void buildCatalogues();
    void buildCharacter();

    bool catalogueOpen() const;
    void stripToSecondGroup();
    void stripToFirstGroup();
    void leaveCategory();   // the open category's picture lit again, currentCategory 0
    void closeCatalogue();  // panel hidden, arrows shrunk, every list off to the right
    void parkScrollers();
    void scanThumbnails(engine::Vec2 p);
    void scanCategories(engine::Vec2 p);
    engine::Vec2 applyTarget(int category) const;
};
