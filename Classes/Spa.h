/*
 * Keeps the whole state of the level in one scene object, with the methods that work on it. Setup
 * runs through the private build steps; after that the touch handlers are the way in,
 * toolUnderTouch yields a tool number, pickUp accepts one and the Step methods do the dragging.
 * panelPage and selectedTool are shared by the panel and tool code, and the same numbers are the
 * keys into the tables of SpaTables.cpp.
 */
#pragma once
// The face spa (level 1): the girl's dirty face close up, fourteen tools on a
// seven-page bottom panel that clean and treat it, and the body-colour list.
// Members keep the names the dumps and the tests know them by; the tables of
// positions are in SpaTables.h.
#include "ActivityFrame.h"
#include "SideList.h"

namespace engine {
// Forward declarations are enough here because the fields hold these classes by pointer. Vec2 is
// held by value, so its full definition has to arrive through the includes.
class Layer;
class ParticleSystem;
class RenderTexture;
class Sprite;
}  // namespace engine
class ScrollLayer;

// Spa is still incomplete when ActivityFrame<Spa> is instantiated as its base, so the frame can
// use Spa's members inside its method bodies but not in its own class-level declarations.
class Spa : public makeover::ActivityFrame<Spa>, public makeover::BodyColourList {
public:
    static engine::Scene* createScene();
    bool init() override;

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    // Panel pages: the builders lay out page panelPage, Reset clears a page's state.
    void Next_Tap();
    void Prev_Tap();
    void Reset();

    // Body-colour list, completion, touch lock and voice.
    void SetObject();
    void SetNext();
    void SetBack();
    void level_complite();
    void playVoice();
    void setVoice();

    void Photo_Init();
    void EyeBlink();
    void StopeEyeBlink();

    void describeState(nlohmann::json& state) const override;

    // Tool numbers of selectedTool.
    enum Tool {
        // Zero is also the starting value of selectedTool, and toolRow returns null for it, so a
        // row must be checked before it is used.
        kNoTool = 0,
        // The values count up from kNoTool: kSoap is 1, kMask1 is 4, kLeftEyePad is 13. Inserting
        // a name shifts all the later ones; tools() survives that because its rows carry the name
        // and are searched, not indexed.
        kSoap,
        kShower,
        kTowel,
        kMask1,
        kMask2,
        kMask3,
        kTweezers,
        kPimpleTool,
        kCucumber1,
        kCucumber2,
        kSteamer,
        kRightEyePad,
        kLeftEyePad,
        // The only real tool without a row in tools(), so toolRow(kBodyColour) is null.
        kBodyColour,
    };

    engine::Vec2 tapLocation{};
    engine::Sprite* background = nullptr;
    // Pages 1 to 7 have contents in the tables; the starting value 0 gives empty lists there.
    int panelPage = 0;
    int washGroup = 0;
    int cucumber1Eye = 0;
    int cucumber2Eye = 0;
    int selectedTool = 0;
    int dumyCount = 0;
    int voiceId = 0;
    int loopSoundOn = 0;
    unsigned int loopSoundId = 0;
    int dropCount = 0;
    // Valid indexes are 0 to 49, and each flag starts false.
    bool stepDone[50] = {};
    bool levelDone = false;
    // The sprite pointers are raw and start null. Spa declares no destructor, so destroying the
    // object does not by itself delete what they point to.
    engine::Sprite* dirtCopy = nullptr;
    engine::Sprite* dirt1Copy = nullptr;
    engine::Sprite* dirt2Copy = nullptr;
    engine::Sprite* dirt3Copy = nullptr;
    engine::Sprite* bodyCopy = nullptr;
    engine::Sprite* shadowSprite = nullptr;
    engine::Sprite* eyeDirtLeftCopy = nullptr;
    engine::Sprite* eyeDirtRightCopy = nullptr;
    engine::Sprite* strayHairCopies[20] = {};
    // Twenty slots, while kPimples lists ten points; a loop over the full array has to expect null
    // entries. The stray hairs have the same sizes.
    engine::Sprite* pimpleCopies[20] = {};
    engine::Sprite* eyeBrowCopy = nullptr;
    engine::Layer* panelLayer = nullptr;
    engine::Vec2 panelTouchLocation{};
    engine::Sprite* bodySprite = nullptr;
    engine::Sprite* eyeBackSprite = nullptr;
    engine::Sprite* eyeLinerSprite = nullptr;
    engine::Sprite* eyeBallSprite = nullptr;
    engine::Sprite* eyeLashSprite = nullptr;
    engine::Sprite* hairSprite = nullptr;
    engine::Sprite* eyeBrowSprite = nullptr;
    engine::Sprite* lipSprite = nullptr;
    engine::Sprite* eyeCloseSprite = nullptr;
    engine::Sprite* eyeDirtLeft = nullptr;
    engine::Sprite* eyeDirtRight = nullptr;
    engine::Sprite* mask1Overlay = nullptr;
    engine::Sprite* mask2Overlay = nullptr;
    engine::Sprite* mask3Overlay = nullptr;
    engine::Sprite* soapOverlay = nullptr;
    int pluckedCount = 0;
    int pimpleCount = 0;
    int selectedItemTag = 0;
    engine::Sprite* eraserBrush = nullptr;
    engine::Sprite* waterDrops[50] = {};
    // Has room for 100 probes, though kFaceDumy lists 45 points, so the tail can stay null.
    engine::Sprite* FaceDumy[100] = {};
    engine::ParticleSystem* showerParticle = nullptr;
    engine::ParticleSystem* steamParticle = nullptr;
    engine::Sprite* dirt1Sprite = nullptr;
    engine::Sprite* dirt2Sprite = nullptr;
    engine::Sprite* dirt3Sprite = nullptr;
    engine::Sprite* dirtSprite = nullptr;
    engine::Sprite* dumyProbe = nullptr;
    engine::Sprite* pimples[20] = {};
    engine::Sprite* strayHairs[20] = {};
    // The thumbs and tool sprites must stay public: SpaTables.cpp names them as &Spa::soapThumb
    // and the like from outside the class, which would not compile for private members.
    engine::Sprite* soapThumb = nullptr;
    engine::Sprite* showerThumb = nullptr;
    engine::Sprite* towelThumb = nullptr;
    // In the tool rows this is the bowl of mask 1, while brush1Thumb is the thumb of its brush;
    // masks 2 and 3 are paired the same way.
    engine::Sprite* mask1Thumb = nullptr;
    engine::Sprite* brush1Thumb = nullptr;
    engine::Sprite* mask2Thumb = nullptr;
    engine::Sprite* brush2Thumb = nullptr;
    engine::Sprite* mask3Thumb = nullptr;
    engine::Sprite* brush3Thumb = nullptr;
    engine::Sprite* pimpleToolThumb = nullptr;
    engine::Sprite* tweezersThumb = nullptr;
    engine::Sprite* eyePadPlate = nullptr;
    engine::Sprite* leftEyePadThumb = nullptr;
    engine::Sprite* rightEyePadThumb = nullptr;
    engine::Sprite* steamerThumb = nullptr;
    engine::Sprite* cucumberPlate = nullptr;
    engine::Sprite* cucumberPlateFront = nullptr;
    engine::Sprite* cucumber1Thumb = nullptr;
    engine::Sprite* cucumber2Thumb = nullptr;
    engine::Sprite* bodyColorThumb = nullptr;
    engine::RenderTexture* photo = nullptr;
    engine::Sprite* soapSprite = nullptr;
    engine::Sprite* showerSprite = nullptr;
    engine::Sprite* towelSprite = nullptr;
    engine::Sprite* brush1Sprite = nullptr;
    engine::Sprite* brush2Sprite = nullptr;
    engine::Sprite* brush3Sprite = nullptr;
    engine::Sprite* cucumber1Sprite = nullptr;
    engine::Sprite* cucumber2Sprite = nullptr;
    engine::Sprite* tweezersSprite = nullptr;
    engine::Sprite* pimpleToolSprite = nullptr;
    engine::Sprite* steamerSprite = nullptr;
    engine::Sprite* leftEyePadSprite = nullptr;
    engine::Sprite* rightEyePadSprite = nullptr;
    engine::Sprite* panelStrip = nullptr;
    engine::Sprite* panelNext = nullptr;
    engine::Sprite* panelPrev = nullptr;

private:
    // Set-up steps, in the order init runs them.
    void buildFace();
    void buildDirtPimplesAndHairs();
    void buildPhotoCopiesAndOverlays();
    void buildToolSprites();
    void buildWaterDrops();
    void startDrip();
    void buildPanel();
    void buildFaceDumy();
    void buildBodyColourList();
    void applyTallScreen();

    void buildPage(float stageX);
    void pageArrow(bool next);
    int toolUnderTouch() const;
    void pickUp(int tool);
    void setStep(int flag);
    void startToolLoop(const char* file);
    void takeBodyColourList();
    void releaseTool();
    // throughWorld is off by default; the ToolRow field of the same name is switched on in the
    // steamer's row alone.
    void returnTool(engine::Sprite* sprite, engine::Sprite* thumb, bool throughWorld = false);
    void clearCoverage();
    void serveBodyColourList();

    // Drag steps of the tools in hand.
    engine::Vec2 layerPoint(engine::Vec2 viewPoint) const;
    void soapStep(engine::Touch* touch);
    void maskStep(engine::Touch* touch, int mask);
    void showerStep(engine::Touch* touch);
    void towelStep();
    void tweezersStep();
    void pimpleToolStep();
    void cucumberStep(int slice);
    void eyePadStep(bool left);
    void steamerStep();
    void takeSliceOff(int slice, bool fromRightEye);
    void countCoverage(const engine::Node* box, int tag);
    void loopWhileOnFace(const engine::Node* box, const char* file);
    void treatmentFinish(engine::Vec2 at);
};
