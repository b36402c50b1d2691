#pragma once
// The hair salon (level 2): the girl's hair as 243 strand sprites on fixed
// roots, wearing the default hairstyle when the salon opens, and the bottom
// panel's 25 items: nine hair tools that cut, shave, regrow, comb, blow,
// straighten and curl the strands under the finger, fifteen colour bottles
// and the body-colour list.
#include <vector>

#include "ActivityFrame.h"
#include "HairSalonTables.h"
#include "SideList.h"
#include "engine/core/Geometry.h"

namespace engine {
class Layer;
class Node;
class ParticleSystem;
class Sprite;
class Touch;
}  // namespace engine
class ScrollLayer;

class HairSalon : public makeover::ActivityFrame<HairSalon>, public makeover::BodyColourList {
public:
    static engine::Scene* createScene();
    bool init() override;

    // Touch handling: every touch is claimed; an item or panel arrow takes a
    // touch as it begins, every drag step of 10 or more runs the tool in hand.
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    // The panel.
    void scrollTouchHandler(int item);
    void resetPosition();
    void ResetAllFlag();
    void doneCheck() {}  // kept, though nothing calls it

    // The tools, each with the touch point in the scene layer's space.
    void HairOilMethod(engine::Vec2 point);
    void CombMethod(engine::Vec2 point);
    void BlowerMethod(engine::Vec2 point);
    void SccisorMethod(engine::Vec2 point);
    void TrimmerMethod(engine::Vec2 point);
    void RazorMethod(engine::Vec2 point);
    void StraightMethod(engine::Vec2 point);
    void CurlMethod(engine::Vec2 point);
    void SoftCurlMethod(engine::Vec2 point);
    void ColorMethod(engine::Vec2 point);
    void ParticleGenerator(engine::Sprite* strand, engine::Vec2 point, float fraction);
    void SetPreviousRotation();
    float changingAngleAccordingToCoordinateSystem(engine::Vec2 root, engine::Vec2 point, float angle);
    void RemoveChildSeq(engine::Node* node);
    void SetDefaultHait();

    // The body-colour list's deferred steps.
    void SetNext();
    void SetBack();
    void SetObject();

    void describeState(nlohmann::json& state) const override;

    struct Colour {
        int r = 0, g = 0, b = 0;
    };

    // Members in the order the scene lays them out; settingPanel,
    // touchListener and touchLocation come from the frame.
    engine::Layer* panelLayer = nullptr;
    engine::Vec2 panelTouchLocation{};
    engine::Vec2 tapLocation{};
    engine::Vec2 touchStart{};
    engine::Vec2 lastMovePoint{};
    int FrontHairCount = 0;
    int BackHairCount = 0;
    std::vector<engine::Vec2> PositionsFrontHair;
    std::vector<engine::Vec2> PositionsBackHair;
    engine::Sprite* eyeBackSprite = nullptr;
    engine::Sprite* eyeBallSprite = nullptr;
    engine::Sprite* bodySprite = nullptr;
    engine::Sprite* eyeLinerSprite = nullptr;
    engine::Sprite* eyeLashSprite = nullptr;
    engine::Sprite* eyeBrowSprite = nullptr;
    engine::Sprite* lipSprite = nullptr;
    engine::ParticleSystem* dryerParticle = nullptr;
    engine::ParticleSystem* oilParticle = nullptr;
    engine::Sprite* FrontHair[5000] = {};
    engine::Sprite* BackHair[5000] = {};
    engine::Sprite* panelStrip = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* panelNext = nullptr;
    engine::Sprite* panelPrev = nullptr;
    int panelPage = 0;
    engine::Sprite* panelItems[250] = {};
    engine::Sprite* panelShadows[250] = {};
    engine::Sprite* bottleTints[250] = {};
    Colour selectedColor;
    int selectedItemTag = 0;
    int isFrontHairStraight[5000] = {};
    int isBackHairStraight[5000] = {};
    bool isHairOil = false;
    bool isScissor = false;
    bool isBlower = false;
    bool isComb = false;
    bool isStraight = false;
    bool isCurl = false;
    bool isSoftCurl = false;
    bool isTrimmer = false;
    bool isColor = false;
    bool isRazor = false;
    bool isBodyColor = false;  // the body-colour list is open
    bool isToolSoundArmed = false;
    engine::Sprite* touchDot = nullptr;
    float previousRotationFront[3000] = {};
    float combAngleFront[3000] = {};
    float previousRotationBack[3000] = {};
    float combAngleBack[3000] = {};

    static constexpr engine::Color3B defaultHairColor{236, 188, 147};

private:
    // The set-up's parts, in the order it runs them.
    void placeBackdrop();
    void buildBodyList();
    void placeFace();
    void placeProbes();
    void plantStrands();
    void buildToolPanel();
    void applyTallScreen();

    // One strand of either side, with its per-strand slots.
    struct Strand {
        engine::Sprite* sprite;
        int& hairType;
        float& previousRotation;
        float& combAngle;
    };
    template <class Fn>
    void forEachStrand(Fn&& fn);

    bool strandUnder(const engine::Sprite* strand, engine::Vec2 point, bool mustBeVisible) const;
    void restyle(engine::Vec2 point, int hairType);
    void turnPanelPage(int step);
    void startBlowerFlap();
    void bodyListTap();
};
