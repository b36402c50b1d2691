// Choosing items in the dress-up room: the touch lock while a choice is on
// its way, two thumbnails under one finger, the back key during a choice,
// tags that no thumbnail bears, and the completion check once per visit.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "Dressup.h"
#include "dressup_support.h"
#include "engine/scene/Sprite.h"
#include "stage.h"

namespace {

using namespace gametest::dressup;

long frameOf(const harness::Run& run, const std::string& type, const std::string& key,
             const std::string& value, long from = -1) {
    long i = run.indexOf(
        [&](const json& e) { return e.value("type", "") == type && e.value(key, "") == value; }, from);
    return i < 0 ? -1 : run.events[static_cast<std::size_t>(i)].at("f").get<long>();
}

TEST(DressupChoice, TouchStaysOffUntilTheChoiceIsMade) {
    // Hair 1, then hair 2 and the earring picture 0.2 s later: both fall on a locked touch.
    auto run = runDressup(thumb(130) + "wait 0.2\n" + thumb(210) + category(2) + "wait 0.4\ndump d.json\n" +
                          thumb(210) + "wait 0.55\ndump again.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(global(d, "Hair_No"), 1);
    EXPECT_EQ(state(d).at("currentCategory"), 1);
    EXPECT_EQ(texture(d, "hairSprite"), "dressup_hair1.png");
    EXPECT_EQ(effects(run, "tap.mp3"), 2);
    // Once SetObject has run, the next tap is taken.
    EXPECT_EQ(global(run.dump("again.json"), "Hair_No"), 2);
    // Off at the tap, on when SetObject runs 0.5 s later (29 frames on: the
    // tap's input runs before its frame's clock step), with the sparkle.
    long off = frameOf(run, "audio", "file", "tap.mp3");
    long sparkle = frameOf(run, "audio", "file", "object_tap_sparkle.mp3");
    EXPECT_EQ(sparkle - off, 29);
}

TEST(DressupChoice, TwoThumbnailsUnderOneFingerBothBounceAndTheHigherIsChosen) {
    // Hair 1 (y 330..430) and hair 2 (410..510) overlap by 20.
    auto run = runDressup(tap(714, 420) + "dump tapped.json\nwait 0.55\ndump chosen.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json tapped = run.dump("tapped.json");
    const json& page = node(tapped, "itemPages[1][1]");
    for (const json& t : page.at("children"))
        EXPECT_EQ(t.at("actions"), t.at("tag") == 111 ? 0 : 1) << "bounce of " << t.at("tag");
    EXPECT_EQ(layerChildren(tapped, "starTrail").size(), 2u);
    EXPECT_EQ(state(tapped).at("selectedItemTag"), 102);
    json chosen = run.dump("chosen.json");
    EXPECT_EQ(global(chosen, "Hair_No"), 2);
    EXPECT_EQ(effects(run, "tap.mp3"), 2);
    EXPECT_EQ(effects(run, "object_tap_sparkle.mp3"), 1) << "one pending SetObject";
    EXPECT_EQ(layerChildren(chosen, "sparkleBurst").size(), 1u);
}

TEST(DressupChoice, BackKeyDuringAChoiceLeavesAtOnceAndDropsIt) {
    auto run = runDressup(thumb(130) + "back\nwait 0.6\ndump d.json\n", {"--global", "Hair_No=4"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(d.at("scene"), "Level_Screen");
    EXPECT_EQ(global(d, "Hair_No"), 4);
    EXPECT_EQ(effects(run, "object_tap_sparkle.mp3"), 0);
    long stop = run.indexOf([](const json& e) { return e.value("op", "") == "stopAllEffects"; });
    long lastTap = -1;
    for (long i = 0; i < static_cast<long>(run.events.size()); ++i)
        if (run.events[static_cast<std::size_t>(i)].value("file", "") == "tap.mp3") lastTap = i;
    ASSERT_GE(stop, 0);
    EXPECT_GT(lastTap, stop) << "the back key's tap sound comes after the stop";
}

// SetObject for a tag that no thumbnail bears changes nothing and gives the touch back.
TEST(DressupChoice, SetObjectIgnoresTagsOutsideTheCatalogues) {
    gametest::Stage stage;
    stage.run(Dressup::createScene());
    auto* room = dynamic_cast<Dressup*>(stage.scene()->children().at(0));
    ASSERT_NE(room, nullptr);
    const int before[] = {Hair_No, Earing_No, Necklase_No, Dress_No, Prop_No, Stocking_No, Shose_No};
    for (int tag : {0, -101, 100, 109, 150, 200, 411, 712, 800, 811, 1101}) {
        SCOPED_TRACE(tag);
        room->selectedItemTag = tag;
        room->setTouchOff();
        room->SetObject();
        const int after[] = {Hair_No, Earing_No, Necklase_No, Dress_No, Prop_No, Stocking_No, Shose_No};
        EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
        for (bool done : room->stepDone) EXPECT_FALSE(done);
    }
    EXPECT_EQ(stage.countAudio("playEffect"), 0);
    EXPECT_EQ(stage.countLogs("Completcount"), 0);
    // The touch came back: a tap on hair 1 is taken.
    auto& director = engine::Director::instance();
    director.queueTouch(engine::TouchPhase::Began, 0, {714, 1024 - 380});
    stage.frames(1);
    director.queueTouch(engine::TouchPhase::Ended, 0, {714, 1024 - 380});
    stage.frames(31);
    EXPECT_EQ(Hair_No, 1);
    EXPECT_EQ(room->hairSprite->file(), "dressup_hair1.png");
    Hair_No = No_Selection;
}

TEST(DressupCompletion, AllSevenOpenThePanelOncePerVisit) {
    const std::string seven = harness::script("dressup_all_seven.txt");
    auto run = runDressup(seven + "dump seventh.json\nwait 0.55\ndump done.json\n" +
                              // Again in a used category: the girl changes, the panel stays as it is.
                              thumb(175) + "wait 0.55\ndump later.json\n" +
                              // A new visit from level select needs all seven again.
                              "back\nwait 0.6\ntap 384 512\nwait 0.6\ndump visit.json\n" + seven +
                              "wait 0.55\ndump second.json\n",
                          {"--default", "LevelComplet=3"});
    ASSERT_EQ(run.status, 0) << run.output;

    json seventh = run.dump("seventh.json");
    EXPECT_EQ(state(seventh).at("levelDone"), false);
    EXPECT_EQ(seventh.at("defaults").at("LevelComplet"), 3);

    json done = run.dump("done.json");
    EXPECT_EQ(state(done).at("levelDone"), true);
    EXPECT_EQ(state(done).at("stepDone"), json({false, true, true, true, true, true, true, true}));
    EXPECT_EQ(done.at("defaults").at("LevelComplet"), 4);
    const json& panel = node(done, "settingPanel").at("state");
    EXPECT_EQ(panel.at("levelPulseStarted"), true);
    EXPECT_EQ(panel.at("panelState"), 1);
    EXPECT_EQ(global(done, "Earing_No"), 11) << "the none thumbnail";
    EXPECT_EQ(global(done, "Shose_No"), 1);

    // The counts as each category came in, and the panel 0.5 s after the seventh tap.
    auto logs = run.logs();
    std::vector<std::string> counts;
    for (const std::string& l : logs)
        if (l.rfind("Completcount", 0) == 0) counts.push_back(l);
    ASSERT_GE(counts.size(), 8u);
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(counts[static_cast<std::size_t>(i - 1)], "Completcount" + std::to_string(i));
    EXPECT_EQ(counts[7], "Completcount7") << "a used category counts once";
    long seventhTap = -1;
    for (const json& e : run.of("audio"))
        if (e.value("file", "") == "tap.mp3" && e.at("f").get<long>() <= seventh.at("frame").get<long>())
            seventhTap = e.at("f").get<long>();
    EXPECT_EQ(frameOf(run, "log", "text", "Opne Seeting Panel") - seventhTap, 29);

    json later = run.dump("later.json");
    EXPECT_EQ(global(later, "Shose_No"), 2);
    EXPECT_EQ(later.at("defaults").at("LevelComplet"), 4);

    json visit = run.dump("visit.json");
    EXPECT_EQ(visit.at("scene"), "Dressup");
    EXPECT_EQ(state(visit).at("stepDone"), json(std::vector<bool>(8, false)));
    EXPECT_EQ(state(visit).at("levelDone"), false);
    EXPECT_EQ(state(visit).at("currentCategory"), 1);
    EXPECT_EQ(node(visit, "settingPanel").at("state").at("levelPulseStarted"), false);
    // She wears what the last visit chose.
    EXPECT_EQ(texture(visit, "shoeSprite"), "dressup_shose2.png");
    EXPECT_EQ(texture(visit, "earringSprite"), "dressup_earring11.png");
    EXPECT_EQ(texture(visit, "dressSprite"), "dressup_Type1_Dress2.png");

    json second = run.dump("second.json");
    EXPECT_EQ(second.at("defaults").at("LevelComplet"), 5);
    EXPECT_EQ(logCount(run, "Opne Seeting Panel"), 2);
    int flushes = static_cast<int>(run.of("flush").size());
    EXPECT_EQ(flushes, 1 + 2) << "start-up's, and one per completed visit";
}

}  // namespace
