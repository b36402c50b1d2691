// The hair salon as its set-up leaves it: the fixed nodes on every window
// shape, the 243 strands on their roots with the draw order of the first blow
// and the default hairstyle, the tool panel, the parked body-colour list and
// the tall-screen layout; the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "HairSalonTables.h"
#include "Harness.h"
#include "ScrollLayer.h"
#include "engine/scene/ParticleSystem.h"
#include "hair_salon.h"

namespace {

using engine::Size;
using engine::Vec2;
using gametest::hair::Options;
using gametest::hair::Salon;
namespace hair = makeover::hair;

// At this size both scale factors are 768/768 and 1024/1024, exactly 1, so tests on it can compare
// positions with the raw design numbers.
const Size kDesign{768, 1024};
const Size kTallWindow{1000, 2000};  // POSX 1000/768, POSY 2000/1024
const Size kLandscape{2000, 1000};   // POSX 2000/1024, POSY 1000/768

// The short side is measured against 768 and the long side against 1024, so the divisor swaps with
// the orientation. A 1000-wide portrait window gives 1.302, a 2000-wide landscape one 1.953. A
// square window fails both strict comparisons, so both functions then divide by 1024.
double posX(Size w) {
    return w.width / (w.width < w.height ? 768.0 : 1024.0);
}
// Mirrors posX with the comparison turned round: height 2000 in portrait gives 2000/1024 =
// 1.953125, height 1000 in landscape gives 1000/768 = 1.302.
double posY(Size w) {
    return w.height / (w.width > w.height ? 768.0 : 1024.0);
}

// Sprites and particle systems are tried in turn because the base node type carries no file here.
// A null pointer fails both casts as well, so it yields the same empty text as a node of another
// kind.
std::string fileOf(const engine::Node* node) {
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) return sprite->file();
    if (auto* particles = dynamic_cast<const engine::ParticleSystem*>(node)) return particles->file();
    return "";
}

// ---- the fixed nodes ----

struct Placed {
    // Doubles as the lookup key given to s.named and as the trace label that tells which row
    // failed.
    const char* name;
    const char* file;
    bool inPanel;  // a child of panelLayer, else of the scene layer
    // x, y: design numbers; kHalf stands for half the window's side.
    double x, y;
    // Says whether the design number is multiplied by the window's factor. Both flags are ignored
    // for a coordinate that is kHalf, since that case is decided first.
    bool xScaled, yScaled;
    int z;
};
// A marker and not a coordinate, so no row may use -1 as a real position. It is exactly
// representable, which makes the plain == test against it reliable.
constexpr double kHalf = -1;

// Scaling differs from row to row and has to be kept that way. On the tall window panelNext lands
// at (727.91 * 1.302, 148.05 * 1.953) = (947.8, 289.16), while panelPrev keeps x = 41 and the two
// eye sprites behind the body keep their raw design numbers in both directions.
const std::vector<Placed> kLayout = {
    {"background", "HairSalon_BG.png", false, kHalf, kHalf, false, false, 0},
    {"panelStrip", "Spa_Panel.png", true, kHalf, 0, false, false, 6009},
    {"panelNext", "Spa_Next.png", true, 727.91, 148.05, true, true, 6009},
    {"panelPrev", "Spa_Prev.png", true, 41, 148.05, false, true, 6009},
    {"eyeBackSprite", "SpaChar_Eyeback.png", false, 389.49, 566.91, false, false, 2},
    {"eyeBallSprite", "SpaChar_Eyeball.png", false, 385.5, 567.41, false, false, 2},
    {"bodySprite", "Character_body1.png", false, 368.03, 247.93, true, true, 2},
    {"eyeLinerSprite", "SpaChar_EyeLiner.png", false, 387.99, 568.41, true, true, 2},
    {"eyeLashSprite", "SpaChar_Eyelash.png", false, 388.49, 559.42, true, true, 5},
    {"eyeBrowSprite", "SpaChar_eyebrow.png", false, 386.99, 633.8, true, true, 2},
    {"lipSprite", "SpaChar_Lip.png", false, 387, 401.18, true, true, 4},
    {"touchDot", "Kavrel_Black_Dot.png", false, 650, 100, true, true, -1000},
    {"sidePanel", "Mackup_SidePanel.png", false, 700, 608.39, true, true, 100000},
    {"pageUp", "Mackup_PanleUp.png", false, 722.4, 950, true, true, 100000},
    {"pageDown", "Mackup_PanleDown.png", false, 722.4, 270, true, true, 100000},
};

TEST(HairSalonLayout, FixedNodesStandAtTheirPlacesOnEveryWindowShape) {
    for (Size w : {kDesign, kTallWindow, kLandscape}) {
        SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
        // The second option selects the tall-screen layout and the third is the body number, as
        // later tests show. The last is false here and in the panel item test, which needs to see
        // the scene before item 1 starts to hop.
        Salon s(Options{w, false, 1, false});
        ASSERT_NE(s.salon, nullptr);
        const double px = posX(w), py = posY(w);
        for (const Placed& row : kLayout) {
            SCOPED_TRACE(row.name);
            engine::Node* node = s.named(row.name);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(fileOf(node), row.file);
            // The two arms have different pointer types, so one is cast to the common base to give
            // the conditional a single type.
            EXPECT_EQ(node->parent(),
                      row.inPanel ? static_cast<engine::Node*>(s.salon->panelLayer) : s.salon);
            // kHalf is tested before any scaling, otherwise the marker would be multiplied and
            // placed just left of the window. Half the side needs no factor, as it already follows
            // the window.
            const double x = row.x == kHalf ? w.width / 2 : row.x * (row.xScaled ? px : 1);
            const double y = row.y == kHalf ? w.height / 2 : row.y * (row.yScaled ? py : 1);
            // The expected value is computed in double and the node holds floats, so an exact
            // comparison would fail on scaled rows.
            EXPECT_NEAR(node->position().x, x, 1e-3);
            EXPECT_NEAR(node->position().y, y, 1e-3);
            EXPECT_EQ(node->localZ(), row.z);
            // The std::string is needed because == on two const char pointers compares addresses,
            // not letters. These two arrows are expected at scale 0 in both directions, unlike the
            // other rows, which carry the window's factors.
            const bool arrow = row.name == std::string("pageUp") || row.name == std::string("pageDown");
            EXPECT_NEAR(node->scaleX(), arrow ? 0 : px, 1e-5);
            EXPECT_NEAR(node->scaleY(), arrow ? 0 : py, 1e-5);
        }
        EXPECT_EQ(s.salon->panelLayer->parent(), s.salon);
        EXPECT_EQ(s.salon->panelLayer->localZ(), 8000);
        EXPECT_EQ(s.salon->panelStrip->anchor(), Vec2(0.5f, 0));
        // The tool particles, made far away, were parked by the start styling.
        for (engine::Node* p : {static_cast<engine::Node*>(s.salon->dryerParticle), s.named("oilParticle")}) {
            // Exact equality works on these large numbers because whole numbers below 2^24 are
            // held by a float without rounding. The place does not depend on the window.
            EXPECT_EQ(p->position(), Vec2(4545, 564564));
            EXPECT_EQ(p->localZ(), 6010);
            EXPECT_NEAR(p->scaleX(), px, 1e-5);
            EXPECT_NEAR(p->scaleY(), py, 1e-5);
        }
        EXPECT_EQ(fileOf(s.salon->dryerParticle), "drier.plist");
        EXPECT_EQ(fileOf(s.salon->oilParticle), "magic.plist");
        // Stops the test here when the panel is absent, since the next lines dereference it.
        ASSERT_NE(s.salon->settingPanel, nullptr);
        EXPECT_EQ(s.salon->settingPanel->parent(), s.salon);
        EXPECT_EQ(s.salon->settingPanel->localZ(), 10000);
    }
}

TEST(HairSalonLayout, DrawOrderLaysTheFaceBetweenTheBackAndTheFrontHair) {
    Salon s;
    std::vector<std::string> order;
    // Walks the children as they are painted and squeezes neighbours of the same label into one
    // entry, so that 243 strands become two words in the expected list.
    for (engine::Node* child : s.salon->childrenInDrawOrder()) {
        std::string name = child->name();
        // A node without a name is known by its file instead, which is how the glitter gets into
        // the list as Glitter.plist.
        if (name.empty()) name = fileOf(child);
        // rfind with start 0 can match only at the front, so this is a prefix test. Dropping the
        // index makes the 98 back strands share one label.
        if (name.rfind("BackHair[", 0) == 0) name = "BackHair";
        if (name.rfind("FrontHair[", 0) == 0) name = "FrontHair";
        // Repeats are dropped only when adjacent. A strand painted outside its group would
        // therefore add a second BackHair or FrontHair entry and break the comparison.
        if (order.empty() || order.back() != name) order.push_back(name);
    }
    // The sequence follows localZ, then the order of adding among equals: touchDot at -1000, the
    // back strands at 0, most face parts at 2, the lips at 4, the lashes at 5, the front hair
    // between 1341 and 1609, the particles at 6010, and the panels from 8000 upwards.
    // eyeBrowSprite thus comes before eyeLashSprite.
    const std::vector<std::string> expected = {
        "touchDot",      "background", "Glitter.plist",  "BackHair",      "eyeBackSprite",
        "eyeBallSprite", "bodySprite", "eyeLinerSprite", "eyeBrowSprite", "lipSprite",
        "eyeLashSprite", "FrontHair",  "dryerParticle",  "oilParticle",   "panelLayer",
        "settingPanel",  "sidePanel",  "pageUp",         "pageDown",      "bodyScroller",
    };
    EXPECT_EQ(order, expected);
    // Taken by index because it has no name to look up. The file is checked first, so a shifted
    // child list shows up as a wrong file and not just as a wrong position. The expected place is
    // the middle of the 768 by 1024 window.
    engine::Node* glitter = s.salon->children()[2];
    EXPECT_EQ(fileOf(glitter), "Glitter.plist");
    EXPECT_EQ(glitter->position(), Vec2(384, 512));
}

TEST(HairSalonLayout, BodyPictureFollowsBodyNo) {
    Salon s(Options{kDesign, false, 5});
    EXPECT_EQ(s.salon->bodySprite->file(), "Character_body5.png");
}

TEST(HairSalonLayout, PageOneShowsWithItsPreviousArrowDimmed) {
    Salon s;
    EXPECT_EQ(s.salon->panelPage, 1);
    // Opacity is the sign that there is no page before the first: 100 for the dimmed arrow,
    // against the full 255 on the arrow that leads on.
    EXPECT_EQ(s.salon->panelPrev->opacity(), 100);
    EXPECT_EQ(s.salon->panelNext->opacity(), 255);
}

TEST(HairSalonLayout, TallScreenSquashesTheSceneAndLowersThePanel) {
    for (Size w : {kDesign, kTallWindow}) {
        // The fixed scales are expected to be the same for both windows, even though posY is 1 for
        // one and 1.953 for the other. What still follows the window is the background's x scale,
        // the strip's x and the page height.
        Salon s(Options{w, true});
        EXPECT_FLOAT_EQ(s.salon->scaleY(), 0.75f);
        EXPECT_FLOAT_EQ(s.salon->scaleX(), 1);
        // The background is a child of the squashed scene, so its height on screen is multiplied
        // by 0.75 * 1.35 = 1.0125, which makes up for the squash.
        EXPECT_FLOAT_EQ(s.salon->background->scaleY(), 1.35f);
        EXPECT_NEAR(s.salon->background->scaleX(), posX(w), 1e-5);
        EXPECT_EQ(s.salon->panelLayer->position(), Vec2(0, -160));
        EXPECT_FLOAT_EQ(s.salon->panelStrip->scaleY(), 1.2f);
        EXPECT_EQ(s.salon->panelStrip->position(), Vec2(w.width / 2, -10));
        // The page height is the window's height plus 110: 1134 for the design size and 2110 for
        // the tall one. Without the tall layout it is the height less 50, so 974.
        EXPECT_EQ(s.salon->bodyScroller->pageHeight, static_cast<int>(w.height) + 110);
    }
    // A default scene as the counterpart, to show that the squash and the lowered panel come from
    // the option and not from the set-up in general.
    Salon plain;
    EXPECT_FLOAT_EQ(plain.salon->scaleY(), 1);
    EXPECT_EQ(plain.salon->panelLayer->position(), Vec2(0, 0));
    EXPECT_EQ(plain.salon->bodyScroller->pageHeight, 1024 - 50);
}

// ---- the body-colour list ----

TEST(HairSalonBodyList, EightThumbnailsOnTwoParkedPages) {
    for (Size w : {kDesign, kTallWindow}) {
        // A value the set-up does not produce, written before the scene is built. The later check
        // for 1 then proves that the set-up assigned this global, whatever an earlier test or loop
        // pass left in it.
        currentScreen = 7;
        Salon s(Options{w});
        // Pages count from 1 and tags are 1300 plus the number of the body colour, which runs on
        // across the pages: 1 to 4 on the first, 5 to 8 on the second.
        const std::map<int, std::vector<int>> pages = {{1, {1301, 1302, 1303, 1304}},
                                                       {2, {1305, 1306, 1307, 1308}}};
        for (const auto& [page, tags] : pages) {
            engine::Layer* layer = s.salon->bodyPages[page];
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->name(), "bodyPages[" + std::to_string(page) + "]");
            EXPECT_EQ(layer->localZ(), 11);
            EXPECT_EQ(layer->parent(), s.salon->bodyScroller);
            ASSERT_EQ(layer->children().size(), 4u);
            // The running height starts at the first thumbnail's place. Each picture's own content
            // height is added after its check, so a thumbnail is expected exactly one picture
            // height above the one before.
            float y = 180;
            for (int tag : tags) {
                engine::Node* thumb = layer->childByTag(tag);
                ASSERT_NE(thumb, nullptr) << tag;
                EXPECT_FLOAT_EQ(thumb->position().x, w.width / 2);
                EXPECT_FLOAT_EQ(thumb->position().y, y);
                // The tag gives the picture number back: 1305 - 1300 = 5 asks for the fifth
                // colour's thumbnail.
                EXPECT_EQ(fileOf(thumb), "Mackup_Thumb_boduy_color" + std::to_string(tag - 1300) + ".png");
                y += thumb->contentSize().height;
            }
        }
        // Slots 0 and 3 flank the two used pages and have to stay null, which shows that the list
        // is filled from 1 and ends at 2.
        EXPECT_EQ(s.salon->bodyPages[0], nullptr);
        EXPECT_EQ(s.salon->bodyPages[3], nullptr);
        // The page's own place is scaled, on the tall window to about (429.7, 488.3), while the
        // thumbnails inside it start at an unscaled 180.
        EXPECT_NEAR(s.salon->bodyPages[1]->position().x, 330 * posX(w), 1e-3);
        EXPECT_NEAR(s.salon->bodyPages[1]->position().y, 250 * posY(w), 1e-3);
        // Parked at x = 1024 regardless of the window, which is past the right edge of both the
        // 768 and the 1000 wide one.
        EXPECT_EQ(s.salon->bodyScroller->position(), Vec2(1024, 0));
        EXPECT_EQ(s.salon->bodyScroller->localZ(), 500000);
        EXPECT_EQ(currentScreen, 1);
        EXPECT_FALSE(s.salon->sidePanel->visible());
        EXPECT_EQ(s.salon->pageUp->opacity(), 150);
        EXPECT_EQ(s.salon->pageDown->opacity(), 255);
    }
}

TEST(HairSalonBodyList, LogsEachThumbnailThenTheBodyColour) {
    Salon s(Options{kDesign, false, 4});
    std::vector<std::string> lines;
    // Other log lines may stand between these, so they are filtered out. The relative order is
    // kept, which lets the comparison prove that BodyNo is written after the eight thumbnails.
    for (const std::string& line : s.stage.logs)
        if (line.rfind("m=", 0) == 0 || line.rfind("BodyNo", 0) == 0) lines.push_back(line);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"m=1", "m=2", "m=3", "m=4", "m=5", "m=6", "m=7", "m=8", "BodyNo 4"}));
}

// ---- the strands ----

// Root tables: a typo in one coordinate breaks one of the shapes the head has.
TEST(HairSalonRoots, TablesHoldTheHeadsShape) {
    const auto front = hair::frontRoots();
    const auto back = hair::backRoots();
    ASSERT_EQ(front.size(), 145u);
    ASSERT_EQ(back.size(), 98u);
    // Works on the raw table points in design units, without any window factor.
    auto dist = [](hair::RootPoint a, hair::RootPoint b) { return std::hypot(a.x - b.x, a.y - b.y); };
    // The hairline runs left to right, its centre point 3 between 20 and 21.
    for (int n = 1; n <= 35; ++n) {
        if (n == 3 || n == 4) continue;
        EXPECT_LT(front[n - 1].x, front[n].x) << n;
    }
    EXPECT_LT(front[2].x, front[4].x);
    EXPECT_GT(front[3].x, front[20].x);
    EXPECT_LT(front[3].x, front[21].x);
    // The crown's top, and the scalp fill starting 41.67 from the outline's end.
    for (std::size_t n = 0; n < front.size(); ++n)
        if (n != 52) {
            // Strict comparison, so root 52 has to be the single highest point and a tie fails
            // too.
            EXPECT_LT(front[n].y, front[52].y) << n;
        }
    EXPECT_NEAR(dist(front[68], front[69]), 41.67, 0.005);
    // The back loop: steps of 11.5 to 20, closing from 97 to 0.
    for (std::size_t n = 0; n < back.size(); ++n) {
        // The modulo makes the last step go from root 97 back to root 0, so 98 points give 98
        // steps and the loop is checked as closed.
        const double step = dist(back[n], back[(n + 1) % back.size()]);
        EXPECT_GE(step, 11.5) << n;
        EXPECT_LE(step, 20.0) << n;
    }
    // Three roots are the outermost ones, with no ties: 18 is the highest, 38 the furthest right
    // and 65 the lowest. Each is left out of its own comparison, since it can't be less than
    // itself.
    for (std::size_t n = 0; n < back.size(); ++n) {
        if (n != 18) {
            EXPECT_LT(back[n].y, back[18].y) << n;
        }
        if (n != 38) {
            EXPECT_LT(back[n].x, back[38].x) << n;
        }
        if (n != 65) {
            EXPECT_GT(back[n].y, back[65].y) << n;
        }
    }
    // Back roots 0..38 run beside the front's outline and temples.
    for (int n = 0; n <= 38; ++n) {
        // Starts far above possible distances, so the first front root replaces it. The search
        // then keeps the closest of the 145 front roots for this back root.
        double nearest = 1e9;
        for (const auto& f : front) nearest = std::min(nearest, dist(back[n], f));
        EXPECT_LE(nearest, 9.2) << n;
    }
    // A set keeps one copy of equal pairs, so 145 + 98 = 243 entries remain only if no two roots
    // coincide, within a table or between the two.
    std::set<std::pair<double, double>> seen;
    for (const auto& p : front) seen.insert({p.x, p.y});
    for (const auto& p : back) seen.insert({p.x, p.y});
    EXPECT_EQ(seen.size(), 243u) << "no root repeats another";
}

TEST(HairSalonStrands, StandOnTheirRootsOnEveryWindowShape) {
    struct Probe {
        Size window;
        int front;
        Vec2 at;
    };
    // Root 52 is probed on both scaled windows because the factors swap there. Its design point
    // (370.52, 823.99) becomes (482.448, 1609.355) in portrait with 1.302 and 1.953, and (723.672,
    // 1072.904) in landscape with 1.953 and 1.302.
    for (const Probe& p :
         {Probe{kDesign, 0, {191.82f, 634.3f}}, Probe{kDesign, 3, {387.49f, 733.64f}},
          Probe{kTallWindow, 52, {482.448f, 1609.355f}}, Probe{kLandscape, 52, {723.672f, 1072.904f}}}) {
        Salon s(Options{p.window});
        EXPECT_NEAR(s.salon->PositionsFrontHair[static_cast<std::size_t>(p.front)].x, p.at.x, 2e-3);
        EXPECT_NEAR(s.salon->PositionsFrontHair[static_cast<std::size_t>(p.front)].y, p.at.y, 2e-3);
    }
    Salon s;
    ASSERT_EQ(s.salon->PositionsFrontHair.size(), 145u);
    ASSERT_EQ(s.salon->PositionsBackHair.size(), 98u);
    EXPECT_EQ(s.salon->FrontHairCount, 145);
    EXPECT_EQ(s.salon->BackHairCount, 98);
    EXPECT_EQ(s.salon->PositionsBackHair[97], Vec2(200.8f, 650.27f));
    // The slot just past the last strand has to be null, so the sprite arrays hold more room than
    // strands and the counts, not the array sizes, mark the end.
    EXPECT_EQ(s.salon->FrontHair[145], nullptr);
    EXPECT_EQ(s.salon->BackHair[98], nullptr);
    for (int n = 0; n < 145; ++n) {
        engine::Sprite* strand = s.front(n);
        ASSERT_NE(strand, nullptr) << n;
        EXPECT_EQ(strand->name(), "FrontHair[" + std::to_string(n) + "]");
        // Exact equality is right here: the sprite should carry the very floats stored in the
        // position list, with no second scaling.
        EXPECT_EQ(strand->position(), s.salon->PositionsFrontHair[static_cast<std::size_t>(n)]);
    }
    for (int n = 0; n < 98; ++n) {
        engine::Sprite* strand = s.back(n);
        ASSERT_NE(strand, nullptr) << n;
        EXPECT_EQ(strand->name(), "BackHair[" + std::to_string(n) + "]");
        EXPECT_EQ(strand->position(), s.salon->PositionsBackHair[static_cast<std::size_t>(n)]);
        EXPECT_EQ(strand->localZ(), 0);
    }
    for (int n = 0; n < 243; ++n) {
        // One running number covers both sides: 0 to 144 are front strands, and 145 to 242 map to
        // back strands 0 to 97.
        engine::Sprite* strand = n < 145 ? s.front(n) : s.back(n - 145);
        EXPECT_EQ(strand->parent(), s.salon);
        // Puts the strand's reference point at the middle of its width and 0.04 of its height, so
        // the root position refers to a point near one end of the picture and not to its centre.
        EXPECT_EQ(strand->anchor(), Vec2(0.5f, 0.04f));
        EXPECT_FLOAT_EQ(strand->scaleX(), 1);
        EXPECT_TRUE(strand->visible());
    }
}

// The first blow's draw order: z = 1800 - the root's distance to (283, 1003),
// truncated, nearer on top, and among equal z the later strand on top.
TEST(HairSalonStrands, FirstBlowLayersTheFrontStrandsByDistance) {
    Salon s;
    std::set<int> distinct;
    for (int n = 0; n < 145; ++n) {
        const Vec2 root = s.salon->PositionsFrontHair[static_cast<std::size_t>(n)];
        // For root 52 at (370.52, 823.99) the offsets are 87.52 and -179.01, the distance is about
        // 199.26, and 1800 - 199.26 = 1600.74 is cut to z 1600, not rounded to 1601.
        const double d = std::hypot(static_cast<double>(root.x) - 283, static_cast<double>(root.y) - 1003);
        EXPECT_EQ(s.front(n)->localZ(), static_cast<int>(1800 - d)) << n;
        distinct.insert(s.front(n)->localZ());
    }
    EXPECT_EQ(s.front(49)->localZ(), 1609);
    EXPECT_EQ(s.front(35)->localZ(), 1341);
    EXPECT_EQ(*distinct.begin(), 1341);
    EXPECT_EQ(*distinct.rbegin(), 1609);
    // With 104 values for 145 strands, ties do occur, so the check of equal pairs below has real
    // cases to work on.
    EXPECT_EQ(distinct.size(), 104u);
    for (int a = 0; a < 145; ++a)
        for (int b = a + 1; b < 145; ++b)
            if (s.front(a)->localZ() == s.front(b)->localZ()) {
                // Since b is the higher index, a smaller arrival for a means that tied strands
                // keep their index order.
                EXPECT_LT(s.front(a)->arrival(), s.front(b)->arrival()) << a << " " << b;
            }
}

TEST(HairSalonStrands, FarFromTheBlowAFrontStrandKeepsItsZ) {
    // Four times the design size: every root lies more than 1799 from the point.
    Salon s(Options{{3072, 4096}});
    int kept = 0;
    for (int n = 0; n < 145; ++n) {
        const Vec2 root = s.salon->PositionsFrontHair[static_cast<std::size_t>(n)];
        const double d = std::hypot(root.x - 283.0 * 4, root.y - 1003.0 * 4);
        // A result below 1 is not applied, so the strand stays at z 2, level with several face
        // parts. The test repeats this limit to decide which outcome to expect for each root.
        if (1800 - d < 1) {
            EXPECT_EQ(s.front(n)->localZ(), 2) << n;
            ++kept;
        } else {
            EXPECT_EQ(s.front(n)->localZ(), static_cast<int>(1800 - d)) << n;
        }
    }
    // Guards against the loop passing without having met a strand that is out of reach.
    EXPECT_GT(kept, 0);
    EXPECT_EQ(s.front(35)->localZ(), 2);
}

// One strand's expected look. factor is the length before the window's scaling, and type is 1 for
// straight, 2 for curl and 3 for soft curl.
struct FixedRow {
    bool front;
    int n;
    float rotation;
    double factor;
    int type;
    engine::Color3B colour;
};
// The two colours of the default hairstyle. They equal the tints of panel bottles 14 and 10, so a
// change to one set may call for a change to the other.
const engine::Color3B kInk{11, 15, 24};
const engine::Color3B kPlum{144, 7, 80};
// A sample covering both sides, the three hair types and both colours. It is used twice: here
// against the strands on scaled windows, and later against the style tables themselves.
const std::vector<FixedRow> kFixedRows = {
    {true, 0, 208.300f, 0.8, 2, kInk},         {true, 3, 180.001f, 0.410256, 1, kPlum},
    {true, 13, 202.518f, 0.384615, 1, kInk},   {true, 29, 153.393f, 1.0, 2, kPlum},
    {true, 42, 212.050f, 1.0, 3, kInk},        {true, 65, 147.549f, 1.082051, 2, kInk},
    {true, 144, 209.312f, 1.010256, 2, kInk},  {false, 0, 208.931f, 0.871795, 2, kInk},
    {false, 5, 212.815f, 1.043590, 2, kInk},   {false, 59, 172.798f, 0.330769, 2, kInk},
    {false, 70, 184.540f, 1.094872, 2, kPlum}, {false, 97, 208.251f, 0.846154, 2, kInk},
};

TEST(HairSalonDefaultStyle, FixedRowsOnTheStrandsOnEveryWindowShape) {
    // Indexed by hair type, which starts at 1, so slot 0 is just a filler that keeps the numbers
    // aligned.
    const char* pictures[] = {"", "Kavrel_Straight_Hair_1.png", "Kavrel_Curl_Hair_1.png",
                              "Kavrel_Soft_Curl_Hair_1.png"};
    for (Size w : {kDesign, kTallWindow, kLandscape}) {
        Salon s(Options{w});
        for (const FixedRow& row : kFixedRows) {
            SCOPED_TRACE((row.front ? "front " : "back ") + std::to_string(row.n));
            engine::Sprite* strand = row.front ? s.front(row.n) : s.back(row.n);
            const int type =
                row.front ? s.salon->isFrontHairStraight[row.n] : s.salon->isBackHairStraight[row.n];
            EXPECT_NEAR(strand->rotation(), row.rotation, 5e-4);
            // The length is height times factor over the base, computed in double and narrowed
            // once. Front strand 3 on the tall window gives 2000 * 0.410256 / 1024 = 0.80128.
            EXPECT_FLOAT_EQ(strand->scaleY(), static_cast<float>(w.height * row.factor /
                                                                 (w.width > w.height ? 768.0 : 1024.0)));
            EXPECT_EQ(type, row.type);
            EXPECT_EQ(strand->file(), pictures[row.type]);
            EXPECT_EQ(strand->color(), row.colour);
            EXPECT_FLOAT_EQ(strand->scaleX(), static_cast<float>(posX(w)));
        }
        // The strands of factor 1.0 are exactly POSY long.
        for (int n : {29, 41, 42, 43, 44, 45, 60, 61, 62, 63, 71, 72, 73, 74, 75, 76, 138, 140})
            EXPECT_EQ(s.front(n)->scaleY(), static_cast<float>(posY(w))) << n;
        // EXPECT_EQ and not a near comparison: multiplying by exactly 1.0 adds no rounding, so the
        // float has to match posY bit for bit. The two lists hold 18 and 11 strands, the 29 ones
        // the table test counts.
        for (int n : {6, 7, 8, 9, 10, 26, 27, 28, 29, 30, 35})
            EXPECT_EQ(s.back(n)->scaleY(), static_cast<float>(posY(w))) << n;
    }
}

TEST(HairSalonDefaultStyle, EveryStrandWearsItsRowAndRemembersItsRotation) {
    Salon s;
    const char* pictures[] = {"", "Kavrel_Straight_Hair_1.png", "Kavrel_Curl_Hair_1.png",
                              "Kavrel_Soft_Curl_Hair_1.png"};
    // Shared by both sides, with the type and remembered rotation passed in because they live in
    // separate arrays for front and back. At design size posY is 1, so scaleY should equal the
    // row's factor alone.
    const auto check = [&](engine::Sprite* strand, const hair::StyleRow& row, int type, float previous) {
        EXPECT_FLOAT_EQ(strand->rotation(), row.rotation);
        EXPECT_FLOAT_EQ(strand->scaleY(), static_cast<float>(row.factor));
        EXPECT_EQ(type, row.hairType);
        EXPECT_EQ(strand->file(), pictures[row.hairType]);
        EXPECT_EQ(strand->color(), row.colour);
        // The stored rotation has to be exactly the sprite's present one, so styling that turns a
        // strand must update both together.
        EXPECT_EQ(previous, strand->rotation());
    };
    for (int n = 0; n < 145; ++n)
        check(s.front(n), hair::frontStyle()[static_cast<std::size_t>(n)], s.salon->isFrontHairStraight[n],
              s.salon->previousRotationFront[n]);
    for (int n = 0; n < 98; ++n)
        check(s.back(n), hair::backStyle()[static_cast<std::size_t>(n)], s.salon->isBackHairStraight[n],
              s.salon->previousRotationBack[n]);
    // The hair oil is in hand and nothing else.
    const HairSalon& h = *s.salon;
    // The tool flags are separate booleans, not one value, so nothing in their type stops two from
    // being true. The loop over the other ten checks that the starting state picks a single tool.
    EXPECT_TRUE(h.isHairOil);
    for (bool other : {h.isComb, h.isBlower, h.isScissor, h.isTrimmer, h.isRazor, h.isStraight, h.isSoftCurl,
                       h.isCurl, h.isColor, h.isBodyColor})
        EXPECT_FALSE(other);
    EXPECT_TRUE(h.isToolSoundArmed);
}

// ---- the default hairstyle's table ----

std::set<int> indices(std::initializer_list<std::pair<int, int>> ranges) {
    // Both ends of a range count, so {0, 2} gives 0, 1 and 2, and a single strand is written as
    // {3, 3}.
    std::set<int> out;
    for (auto [a, b] : ranges)
        for (int n = a; n <= b; ++n) out.insert(n);
    return out;
}

TEST(HairSalonDefaultStyle, TableKeepsItsTypesColoursAndCounts) {
    using Ranges = std::initializer_list<std::pair<int, int>>;
    // Describes one half of the head. A strand in neither curl nor soft is expected to be
    // straight, and one outside plum to be ink, so those two groups need no list of their own.
    struct Side {
        const char* name;
        std::span<const hair::StyleRow> rows;
        std::set<int> curl, soft, plum;
        // Totals kept apart from the sets as a cross-check on them. The three type counts have to
        // add up to the strands: 87 + 38 + 20 = 145 in front and 21 + 74 + 3 = 98 behind.
        int straights, curls, softs, plums;
    };
    // clang-format off
    const std::vector<Side> sides = {
        {"front", hair::frontStyle(),
         indices(Ranges{{0, 2}, {4, 12}, {28, 40}, {63, 71}, {140, 140}, {142, 144}}),
         indices(Ranges{{25, 27}, {41, 42}, {61, 62}, {72, 78}, {81, 83}, {135, 135}, {138, 138}, {141, 141}}),
         indices(Ranges{{3, 3}, {9, 12}, {14, 35}, {45, 47}, {57, 59}, {67, 73}, {75, 88}, {91, 105},
                        {107, 107}, {109, 115}, {120, 122}, {124, 126}, {128, 129}, {132, 132}, {135, 135},
                        {138, 141}, {143, 143}}),
         87, 38, 20, 92},
        {"back", hair::backStyle(), indices(Ranges{{0, 6}, {31, 97}}), indices(Ranges{{7, 7}, {29, 30}}),
         indices(Ranges{{10, 12}, {17, 17}, {22, 25}, {35, 43}, {63, 71}, {87, 95}}), 21, 74, 3, 35},
    };
    // clang-format on
    for (const Side& side : sides) {
        // Indexed by hair type with slot 0 unused, so the rows must keep to types 1 to 3 for the
        // tally to work.
        int counts[4] = {};
        int plums = 0;
        for (int n = 0; n < static_cast<int>(side.rows.size()); ++n) {
            const hair::StyleRow& row = side.rows[static_cast<std::size_t>(n)];
            const int type = side.curl.count(n) ? 2 : side.soft.count(n) ? 3 : 1;
            EXPECT_EQ(row.hairType, type) << side.name << " " << n;
            EXPECT_EQ(row.colour, side.plum.count(n) ? kPlum : kInk) << side.name << " " << n;
            ++counts[row.hairType];
            // The comparison counts as 1 or 0, which adds up the plum strands without a branch.
            plums += row.colour == kPlum;
        }
        EXPECT_EQ(counts[1], side.straights) << side.name;
        EXPECT_EQ(counts[2], side.curls) << side.name;
        EXPECT_EQ(counts[3], side.softs) << side.name;
        EXPECT_EQ(plums, side.plums) << side.name;
    }
    for (const FixedRow& row : kFixedRows) {
        const hair::StyleRow& t =
            (row.front ? hair::frontStyle() : hair::backStyle())[static_cast<std::size_t>(row.n)];
        // Compared exactly, since the table and the sample write the same decimals in the same
        // types. This is stricter than the 5e-4 allowed on the sprites.
        EXPECT_EQ(t.rotation, row.rotation) << row.n;
        EXPECT_EQ(t.factor, row.factor) << row.n;
    }
}

TEST(HairSalonDefaultStyle, TableLengthsAreWholeNinetiethsWithTwentyNineOnes) {
    // Strands of exactly full length, 18 here and 11 in the back list, which gives the 29 checked
    // at the end.
    const std::set<int> frontOnes = indices({{29, 29}, {41, 45}, {60, 63}, {71, 76}, {138, 138}, {140, 140}});
    const std::set<int> backOnes = indices({{6, 10}, {26, 30}, {35, 35}});
    int ones = 0;
    auto check = [&](std::span<const hair::StyleRow> rows, const std::set<int>& expectedOnes,
                     const char* side) {
        for (std::size_t n = 0; n < rows.size(); ++n) {
            const double f = rows[n].factor;
            // Finds the nearest whole numerator over 390. For 0.410256 the product is 159.99984,
            // so k is 160, and 160/390 rounded to six decimals gives 0.410256 again. A mistyped
            // digit would not survive this round trip.
            const double k = std::round(f * 390);
            // k/390 written to six decimals.
            EXPECT_NEAR(f, std::round(k / 390 * 1e6) / 1e6, 1e-12) << side << " " << n;
            // Tests both directions: a listed strand must be 1.0, and one that is not listed must
            // differ from it.
            EXPECT_EQ(f == 1.0, expectedOnes.count(static_cast<int>(n)) == 1) << side << " " << n;
            ones += f == 1.0;
        }
    };
    check(hair::frontStyle(), frontOnes, "front");
    check(hair::backStyle(), backOnes, "back");
    EXPECT_EQ(ones, 29);
}

TEST(HairSalonDefaultStyle, TableStaysWithinItsRangesAndBands) {
    const auto front = hair::frontStyle();
    const auto back = hair::backStyle();
    // Hands the smallest and largest rotation and factor back through its reference parameters,
    // since there are four results of two types.
    auto extremes = [](std::span<const hair::StyleRow> rows, float& rLo, float& rHi, double& fLo,
                       double& fHi) {
        // The limits start beyond the data and are reset at the start of a call, so reusing the
        // same four variables for the back does not carry over the front's extremes.
        rLo = fLo = 1e9;
        rHi = fHi = -1e9;
        for (const auto& row : rows) {
            rLo = std::min(rLo, row.rotation);
            rHi = std::max(rHi, row.rotation);
            fLo = std::min(fLo, row.factor);
            fHi = std::max(fHi, row.factor);
        }
    };
    float rLo, rHi;
    double fLo, fHi;
    extremes(front, rLo, rHi, fLo, fHi);
    EXPECT_EQ(rLo, 147.549f);
    EXPECT_EQ(rHi, 212.050f);
    EXPECT_EQ(fLo, 0.384615);
    EXPECT_EQ(fHi, 1.092308);
    extremes(back, rLo, rHi, fLo, fHi);
    EXPECT_EQ(rLo, 148.259f);
    EXPECT_EQ(rHi, 212.815f);
    EXPECT_EQ(fLo, 0.330769);
    EXPECT_EQ(fHi, 1.094872);

    // Bands of the style: rotation about lo..hi (within a degree), length
    // factors fLo..fHi; falling or rising bands are checked for their trend.
    struct Band {
        // A run of neighbouring strands with a common look. The runs join without gaps, 0 to 144
        // in front and 0 to 97 behind, so a strand added to a table also needs a band.
        bool front;
        int first, last;
        float rotFrom, rotTo;  // about; a falling or rising band when they differ by much
        double fLo, fHi;
        // Strands in the run that skip both the rotation and the length check. Front 3, at
        // 180.001, would fall outside its band's 205 to 210, and front 132 is too long for its
        // band; both are pinned one by one at the end.
        std::set<int> except;
    };
    const std::vector<Band> bands = {
        {true, 0, 12, 205, 210, 0.8, 1.1, {3}},       {true, 13, 24, 202.5, 165, 0.38, 0.47, {}},
        {true, 25, 35, 151, 162, 0.8, 1.1, {}},       {true, 36, 47, 205, 212, 0.8, 1.1, {}},
        {true, 48, 57, 203, 160, 0.58, 0.69, {}},     {true, 58, 82, 148, 158, 0.8, 1.1, {65}},
        {true, 83, 134, 159, 206, 0.45, 0.63, {132}}, {true, 135, 144, 202, 210, 0.8, 1.1, {}},
        {false, 0, 12, 204, 213, 0.8, 1.1, {}},       {false, 13, 23, 201, 160, 0.59, 0.69, {}},
        {false, 24, 35, 148, 157, 0.8, 1.1, {}},      {false, 36, 51, 149, 166, 0.8, 1.0, {}},
        {false, 52, 63, 165, 178, 0.33, 0.45, {}},    {false, 64, 71, 177, 186, 1.015, 1.095, {}},
        {false, 72, 81, 185, 196, 0.33, 0.45, {}},    {false, 82, 97, 194, 209, 0.8, 1.0, {}},
    };
    for (const Band& band : bands) {
        const auto rows = band.front ? front : back;
        // A difference above 20 makes the band a slope. 202.5 to 165 is one, while 149 to 166
        // differs by 17 and is held to its limits only.
        const bool trend = std::abs(band.rotTo - band.rotFrom) > 20;
        for (int n = band.first; n <= band.last; ++n) {
            if (band.except.count(n)) continue;
            SCOPED_TRACE((band.front ? "front " : "back ") + std::to_string(n));
            const hair::StyleRow& row = rows[static_cast<std::size_t>(n)];
            if (trend) {
                // The strand's share of the way through the band, 0 at the first and 1 at the
                // last. In the band 13 to 24, strand 18 has t = 5/11 and is expected near 202.5 -
                // 37.5 * 5/11 = 185.5, give or take 3. A sloping band needs at least two strands,
                // or this divides by zero.
                const float t =
                    static_cast<float>(n - band.first) / static_cast<float>(band.last - band.first);
                EXPECT_NEAR(row.rotation, band.rotFrom + (band.rotTo - band.rotFrom) * t, 3.0f);
            } else {
                // min and max let a band be written in either direction, with one degree of slack
                // on both sides.
                EXPECT_GE(row.rotation, std::min(band.rotFrom, band.rotTo) - 1);
                EXPECT_LE(row.rotation, std::max(band.rotFrom, band.rotTo) + 1);
            }
            EXPECT_GE(row.factor, band.fLo);
            EXPECT_LE(row.factor, band.fHi);
        }
    }
    // The back's last run fans steadily.
    for (int n = 37; n <= 97; ++n) EXPECT_GT(back[n].rotation, back[n - 1].rotation) << n;
    // The two excepted strands are checked here by value, so leaving them out of the bands does
    // not leave them untested.
    EXPECT_EQ(front[132].factor, 1.025641);
    EXPECT_EQ(front[3].rotation, 180.001f);
}

// ---- the tool panel ----

TEST(HairSalonPanel, ItemsStandOnTheirPagesWithShadowsAndTints) {
    // x and y are the item's place within the panel. dx and dy shift its shadow from the middle of
    // the item's bottom edge, in the item's own coordinates.
    struct Item {
        int n;
        const char* picture;
        float x, y;
        const char* shadow;
        float dx, dy;
    };
    // Covers items 1 to 9, the body-colour item 25 and five of the bottles between them. The
    // colours of bottles 10 to 24 are checked in a test of their own.
    const std::vector<Item> items = {
        {1, "Kavrel_Panel_Hairoil.png", 184, 110, "Kavrel_Panel_Hairoil_Shadow.png", 0, 0},
        {2, "Kavrel_Panel_Comb.png", 384, 110, "Kavrel_Panel_Comb_Shadow.png", 0, 40},
        {3, "Kavrel_Panel_Dryer.png", 584, 100, "Kavrel_Panel_Dryer_Shadow.png", 0, 8},
        {4, "Kavrel_Panel_Scissor.png", 174, 95, "Kavrel_Panel_Scissor_Shadow.png", 0, 45},
        {5, "Kavrel_Panel_Trimmer.png", 384, 95, "Kavrel_Panel_Trimmer_Shadow.png", 0, 28},
        {6, "Kavrel_ToolRazor.png", 594, 95, "Kavrel_ToolRazor_Shadow.png", 0, 40},
        {7, "Kavrel_Panel_Straightner.png", 174, 100, "Kavrel_Panel_Straightner_Shadow.png", 0, 40},
        {8, "Kavrel_Panel_Curlytool.png", 384, 100, "Kavrel_Panel_Curlytool_Shadow.png", 0, 20},
        {9, "Kavrel_Panel_SoftCurly.png", 594, 100, "Kavrel_Panel_SoftCurly_Shadow.png", 0, 20},
        {13, "Kavrel_Color_Bottle_Part1.png", 620, 94, "Kavrel_Color_Bottle_Shadow.png", 5, 25},
        {18, "Kavrel_Color_Bottle_Part1.png", 140, 90, "Kavrel_Color_Bottle_Shadow.png", 5, 25},
        {19, "Kavrel_Color_Bottle_Part1.png", 300, 94, "Kavrel_Color_Bottle_Shadow.png", 5, 25},
        {22, "Kavrel_Color_Bottle_Part1.png", 140, 90, "Kavrel_Color_Bottle_Shadow.png", 5, 25},
        {24, "Kavrel_Color_Bottle_Part1.png", 460, 94, "Kavrel_Color_Bottle_Shadow.png", 5, 25},
        {25, "Panel_BodyColor.png", 620, 94, "dumy_shadow.png", 0, 0},
    };
    for (Size w : {kDesign, kTallWindow}) {
        Salon s(Options{w, false, 1, false});  // before the hop moves item 1
        const double py = posY(w);
        for (const Item& item : items) {
            SCOPED_TRACE(item.n);
            engine::Sprite* sprite = s.salon->panelItems[item.n];
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->name(), "panelItems[" + std::to_string(item.n) + "]");
            EXPECT_EQ(sprite->file(), item.picture);
            EXPECT_EQ(sprite->parent(), s.salon->panelLayer);
            EXPECT_EQ(sprite->localZ(), 8000);
            EXPECT_EQ(sprite->tag(), 10000 + item.n);
            EXPECT_EQ(sprite->anchor(), Vec2(0.5f, 0));
            // x is not scaled although y is: on the tall window item 1 stays at 184 but rises to
            // 110 * 1.953 = 214.8.
            EXPECT_FLOAT_EQ(sprite->position().x, item.x);
            EXPECT_NEAR(sprite->position().y, item.y * py, 1e-4);
            EXPECT_FLOAT_EQ(sprite->scaleX(), 1);
            // Items 1 to 3 belong to the first page and are shown at full height. The others exist
            // from the start but are flattened to zero, so a missing page turn and a missing item
            // look different to this test.
            EXPECT_FLOAT_EQ(sprite->scaleY(), item.n <= 3 ? 1 : 0);
            engine::Sprite* shadow = s.salon->panelShadows[item.n];
            ASSERT_NE(shadow, nullptr);
            EXPECT_EQ(shadow->parent(), sprite);
            EXPECT_EQ(shadow->file(), item.shadow);
            EXPECT_EQ(shadow->localZ(), -1);
            // The middle is taken from the unscaled content size, because a child's position is
            // given in its parent's coordinates. This also holds for items whose height is
            // currently scaled to zero.
            EXPECT_EQ(shadow->position(), Vec2(sprite->contentSize().width / 2 + item.dx, item.dy));
            EXPECT_FLOAT_EQ(shadow->scaleX(), 1);
            EXPECT_EQ(shadow->visible(), item.n != 1);
        }
    }
    Salon s;
    // In a default scene item 1 runs its hop and the others rest. A second action on item 1 would
    // fail too, so the hop must not be started twice.
    for (int n = 1; n <= 25; ++n)
        EXPECT_EQ(s.salon->panelItems[n]->runningActionCount(), n == 1 ? 1 : 0) << n;
    EXPECT_EQ(s.salon->panelItems[0], nullptr);
    EXPECT_EQ(s.salon->panelItems[26], nullptr);
}

TEST(HairSalonPanel, BottlesCarryTheirColours) {
    // Starts at bottle 10, so bottle n has entry n - 10: entry 0 is the plum of the default
    // hairstyle and entry 4, bottle 14, its ink.
    const engine::Color3B tints[] = {{144, 7, 80},  {8, 46, 15},    {250, 237, 8},  {137, 38, 0},
                                     {11, 15, 24},  {21, 23, 89},   {154, 87, 0},   {23, 182, 3},
                                     {97, 47, 255}, {56, 113, 125}, {128, 53, 128}, {192, 145, 80},
                                     {90, 6, 56},   {64, 5, 64},    {107, 70, 52}};
    Salon s;
    for (int n = 10; n <= 24; ++n) {
        SCOPED_TRACE(n);
        engine::Sprite* tint = s.salon->bottleTints[n];
        ASSERT_NE(tint, nullptr);
        EXPECT_EQ(tint->parent(), s.salon->panelItems[n]);
        EXPECT_EQ(tint->file(), "Kavrel_Color_Bottle_Part2.png");
        // Level 0 places the coloured part above the bottle's shadow, which sits at -1 under the
        // same parent.
        EXPECT_EQ(tint->localZ(), 0);
        const Size box = s.salon->panelItems[n]->contentSize();
        EXPECT_EQ(tint->position(), Vec2(box.width / 2, box.height / 2));
        EXPECT_EQ(tint->color(), tints[n - 10]);
    }
    // The slots on either side of the bottles stay null, as items 9 and 25 are not bottles and
    // have no tint.
    EXPECT_EQ(s.salon->bottleTints[9], nullptr);
    EXPECT_EQ(s.salon->bottleTints[25], nullptr);
}

TEST(HairSalonPanel, ItemOneHopsFifteenAboveItsPlace) {
    Salon s;
    // Begins below the resting height of 110, so the first frame's height replaces it. The loop
    // then keeps the highest point seen.
    float top = 0;
    for (int f = 0; f < 40; ++f) {
        s.stage.frames(1);
        top = std::max(top, s.salon->panelItems[1]->position().y);
        // Checked at each frame, not just at the end, because a dip below the resting place would
        // leave no trace in the maximum. The small slack absorbs float rounding.
        EXPECT_GE(s.salon->panelItems[1]->position().y, 110 - 1e-3);
    }
    // 110 + 15 = 125. The position is sampled once a frame, so the peak itself may fall between
    // two samples and a tolerance of 0.1 is allowed.
    EXPECT_NEAR(top, 125, 0.1);
    EXPECT_FLOAT_EQ(s.salon->panelItems[1]->position().x, 184);
}

// ---- the frame: the back key, the set-up's silence ----

TEST(HairSalonFrame, SetUpPlaysNothingAndSchedulesNothing) {
    Salon s;
    // Styling 243 strands at the start goes through without an effect being played, so the set-up
    // must not trigger the sounds that belong to using a tool.
    EXPECT_EQ(s.stage.countAudio("playEffect"), 0);
    EXPECT_FALSE(s.salon->isScheduled("SetNext"));
    EXPECT_FALSE(s.salon->isScheduled("SetObject"));
}

TEST(HairSalonFrame, BackKeyStopsTheEffectsAndReturnsToLevelSelect) {
    // Key 4 comes first as a counter-check: the dump after it must still show the salon, so the
    // change of scene in the second dump is due to the back key. The frames between give the scene
    // time to react before a dump.
    auto run = harness::run("frames 2\nkey 4\nframes 2\ndump stay.json\nback\nframes 2\ndump gone.json\n",
                            {"--start", "HairSalon"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.dump("stay.json").at("scene"), "HairSalon");
    EXPECT_EQ(run.dump("gone.json").at("scene"), "Level_Screen");
    // value() with a default returns that default when an event lacks the field, so events of
    // other kinds are passed over without an exception.
    auto isTap = [](const nlohmann::json& e) { return e.value("file", "") == "tap.mp3"; };
    auto isStop = [](const nlohmann::json& e) { return e.value("op", "") == "stopAllEffects"; };
    auto isScene = [](const nlohmann::json& e) {
        return e.value("type", "") == "scene" && e.value("class", "") == "HairSalon";
    };
    // The searches below begin from the salon's opening, which keeps sounds made before the scene
    // existed out of the result.
    const long opened = run.indexOf(isScene);
    ASSERT_GE(opened, 0);
    const long stop = run.indexOf(isStop, opened);
    const long tap = run.indexOf(isTap, opened);
    ASSERT_GE(tap, 0);
    EXPECT_GT(tap, stop);
    // The search goes on after the first tap and must come back with -1, the result for nothing
    // found.
    EXPECT_EQ(run.indexOf(isTap, tap), -1) << "one tap sound";
    // Stopping and pausing are both looked for, since either would silence the music on the way
    // back to the level screen.
    const auto music = run.indexOf(
        [](const nlohmann::json& e) {
            const std::string op = e.value("op", "");
            return op == "stopMusic" || op == "pauseMusic";
        },
        opened);
    EXPECT_EQ(music, -1) << "the music plays on";
}

}  // namespace
