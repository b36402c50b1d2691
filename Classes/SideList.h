#pragma once
// The paged side lists of the activities (the body-colour list of the spa,
// the hair salon and the makeup studio, the makeup and dress-up catalogues):
// a catalogue of thumbnails on page layers, the scroller that shows one page,
// the two page arrows, the deferred page step and the thumbnail hit scan.
// Each scene passes its own numbers; the pieces hold no state of their own
// beyond the process-wide currentScreen that every list shares.
#include <functional>
#include <string>
#include <vector>

#include "ZOrder.h"
#include "engine/core/Geometry.h"

namespace engine {
class Layer;
class Node;
class Sprite;
}  // namespace engine
class ScrollLayer;

namespace makeover {

constexpr int kNoneItem = 11;  // the "nothing" thumbnail's item number
constexpr int kArrowEnabled = 255;
constexpr int kArrowDimmed = 150;

// One page: its item numbers from the lowest thumbnail up (kNoneItem for the
// none thumbnail), the y of the lowest one, the gap between thumbnails and how
// far the page's column stands right of the catalogue's.
struct CataloguePage {
    std::vector<int> items;
    float firstY = 0;
    float gap = 0;
    float dx = 0;
};

struct Catalogue {
    int tagBase = 0;              // a thumbnail's tag is tagBase + item
    std::string picture;          // "%d" takes the item number
    std::string nonePicture;      // the none thumbnail's picture
    bool noneKeepsScale = false;  // the none thumbnail keeps the scale 1
    std::vector<CataloguePage> pages;
    float dx = 0;  // from half the window width
    static constexpr int kZAsMade = -1000000;
    int pageZ = 11;                            // the page layers' local z (kZAsMade: left as made)
    bool anchorPages = false;                  // page layers anchored at (0, 0.5)
    bool truncateY = true;                     // y kept whole after each step
    std::function<void(int item)> beforeItem;  // developer log lines, as each scene has them
    std::function<void(int page)> afterPage;
};

// The eight body colours on two pages of four, tags 1301..1308, from y 180
// without a gap, logging "m=%d" before each thumbnail.
Catalogue bodyColourCatalogue();

// The page layers of a catalogue with their thumbnails, page 1 first, each
// named pageMember[p] (p from 1). Thumbnails stand at (W/2 + the catalogue's
// dx + the page's dx, y); y goes up by each picture's unscaled height plus the
// gap (truncated to an integer unless the catalogue says otherwise).
std::vector<engine::Layer*> buildCataloguePages(const Catalogue& catalogue, const std::string& pageMember);

// The scroller over `pages` (offset and page origin as ScrollLayer takes
// them), named `name`, added to `parent` at `z` and parked at x `parkX`.
ScrollLayer* makeSideScroller(engine::Node* parent, const std::vector<engine::Layer*>& pages, int offset,
                              engine::Vec2 pageOrigin, int z, float parkX, const std::string& name);

// The page of `pages` that currentScreen names, or null when the list has no
// such page.
engine::Node* shownPage(const std::vector<engine::Layer*>& pages);

// An arrow takes a tap in its box while it is enabled (opacity 255) and
// neither arrow runs an action.
bool arrowAccepts(const engine::Node* arrow, const engine::Node* other, engine::Vec2 point);
// The same without the idle test, for lists that hold the touch lock instead.
bool arrowLive(const engine::Node* arrow, engine::Vec2 point);

// The accepted arrow tap: the tap sound, the arrow bounces, the other arrow is
// enabled and the list slides out to the right in 0.3 s. The scene defers its
// SetNext or SetBack by 0.3 s.
void startPageTurn(engine::Node* tapped, engine::Node* other, ScrollLayer* scroller);

// Whether a page step stays within the list's pages (Guarded) or steps
// currentScreen wherever it goes, as a step still pending after its list
// closed and reset currentScreen does in the hair salon (Open).
enum class PageBounds { Guarded, Open };

// The arrow test and the page turn in one: +1 when pageDown took the tap, -1
// when pageUp did (in that order), 0 when neither; the scene then defers its
// SetNext or SetBack by 0.3 s.
int takeArrowTap(engine::Node* pageUp, engine::Node* pageDown, engine::Vec2 point, ScrollLayer* scroller);

// SetNext (+1) or SetBack (-1): currentScreen steps, the scroller shows that
// page at once; SetNext dims pageDown on `lastPage`; SetBack dims pageUp on
// page 1 and enables pageDown. Does nothing and returns false when there is no
// list (closed) or, Guarded, it has no such page.
bool stepPage(ScrollLayer* scroller, int delta, int lastPage, engine::Node* pageUp, engine::Node* pageDown,
              PageBounds bounds = PageBounds::Guarded);

// The thumbnails of `page` with tags lo..hi, in that order, whose box holds
// the GL point `glPoint` carried into the page's space. onHit returns whether
// the scan goes on. A null page is scanned as empty. Returns the hit count.
int scanThumbs(engine::Node* page, int lo, int hi, engine::Vec2 glPoint,
               const std::function<bool(int tag, engine::Node* thumb)>& onHit);

// A thumbnail taken from a list: it bounces, a star flies from the tap to
// `to` (added to `scene` at `starZ`) and the tap sound plays.
void chooseThumb(engine::Node* scene, engine::Node* thumb, int starZ, engine::Vec2 from, engine::Vec2 to);

// The side list's panel and its two page arrows, kept as members of the scene
// layer that derives from it (their node names are the member names).
class SideListFrame {
public:
    engine::Sprite* sidePanel = nullptr;
    engine::Sprite* pageUp = nullptr;
    engine::Sprite* pageDown = nullptr;

protected:
    // The panel at the design point `at`; shown or hidden until the list opens.
    void placeSidePanel(engine::Node* scene, engine::Vec2 at, int z, bool shown);
    // The arrows at their design points, at `scale`; pageUp dimmed (page 1).
    void placePageArrows(engine::Node* scene, engine::Vec2 upAt, engine::Vec2 downAt, engine::Vec2 scale,
                         int z);
    // The list opens: the panel shows and the arrows take `arrowScale`.
    void showSideList(engine::Vec2 arrowScale);
    // The list closes: the arrows' bounces stop (they would grow them back),
    // the arrows shrink to nothing and the panel hides.
    void hideSideList();
    // Page 1 again: currentScreen 1, pageUp dimmed, pageDown enabled.
    void rewindSideList();
};

// The body-colour list of the spa and the hair salon: the side list over the
// eight colours on two pages, with its scroller.
class BodyColourList : public SideListFrame {
public:
    static constexpr int kTagBase = 1300;  // a colour's thumbnail tag is 1300 + its number
    static constexpr int kPages = 2;

    engine::Layer* bodyPages[10] = {};
    ScrollLayer* bodyScroller = nullptr;

protected:
    // The hidden panel and the shrunk arrows at kSideListZ of `scene`.
    void placeBodyColourFrame(engine::Node* scene);
    // The pages and their scroller at kSideScrollerZ, parked off screen.
    void buildBodyColourPages(engine::Node* scene, bool anchorPages);

    // Shown at page 1.
    void openBodyColourList();
    // Hidden, rewound to page 1 and parked (a slide under way goes on).
    void closeBodyColourList();
    // An arrow tap on the open list: +1 pageDown, -1 pageUp, 0 none (the
    // scene then defers its SetNext or SetBack by 0.3 s).
    int bodyColourArrowTap(engine::Vec2 point);
    // The colours of the shown page under the GL point `tap`; the first hit
    // is chosen (chooseThumb towards `starTo`) and `chosen` gets its tag.
    void scanBodyColours(engine::Node* scene, engine::Vec2 tap, engine::Vec2 starTo,
                         const std::function<void(int tag)>& chosen);
    // SetNext (+1) or SetBack (-1) of the list.
    void stepBodyColours(int delta, PageBounds bounds);
    std::vector<engine::Layer*> bodyPageList() const;
};

}  // namespace makeover
