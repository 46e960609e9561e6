// A new sample game with its events: the opening narration and question, the
// greeting where the game sets the protagonist down, a keeper's welcome in a
// facility, the news of the second day; saved and loaded, the greeting does
// not come again.
#include "tests/e2e/run_fixture.h"

#include <utility>

namespace {

class EventRun : public e2e::HeadlessRun {
protected:
    std::string Shots() const { return "--capture-dir '" + (dir_ / "shots").string() + "'"; }
    // Whether the talk window's paper is at (x, y) of a capture.
    bool Paper(const std::string& capture, int x, int y) const {
        e2e::Picture p;
        if (!e2e::ReadPng(dir_ / "shots" / (capture + ".png"), p)) return false;
        const uint32_t c = p.At(x, y);
        return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 170;
    }
};

// Clicks at a time (ms) on a point.
std::string Click(int at, int x, int y) {
    return std::to_string(at) + " ldown " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(at + 100) + " lup " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
std::string Capture(int at, const std::string& name) { return std::to_string(at) + " capture " + name + "\n"; }

TEST_F(EventRun, ANewGameShowsItsEventsAndALoadedOneDoesNotGreetAgain) {
    // The new game's screens, then the times of the run as they were when
    // "new game" went straight to the opening (its click at 5 s).
    int at = 0;
    std::string play = e2e::NewGameScript(at, false);
    const int shift = at - 2500 - 5000;
    auto T = [shift](int t) { return t + shift; };
    play += Capture(T(7000), "opening") + Click(T(7500), 300, 300);
    play += Capture(T(9000), "question") + std::to_string(T(9500)) + " key 13\n";  // yes: the land's story
    play += Click(T(11000), 300, 300) + Click(T(13000), 300, 300);
    play += Capture(T(15000), "greeting") + Click(T(15500), 300, 300);
    play += Click(T(17500), 530, 540);  // the tavern
    play += Capture(T(20000), "facility-talk") + Click(T(20500), 300, 300);
    // The tavern keeper's own greeting (Enter, twice in case it comes late),
    // then his menu cancelled by a right click.
    auto keeper = [&T](int at) {
        return std::to_string(T(at)) + " key 13\n" + std::to_string(T(at + 300)) + " key 13\n" +
               std::to_string(T(at + 550)) + " rclick 400 300\n";
    };
    // Out and in again until a day has passed (a quarter-day each time in).
    // Each time in, the news of a new day would come first: it is captured
    // and clicked away before the keeper speaks. `step` moves the time on by
    // its wait (ms) and answers it.
    int when = 20500;
    auto step = [&when](int wait) { return when += wait; };
    play += keeper(step(2500));
    constexpr int kVisits = 3;
    for (int visit = 1; visit <= kVisits; ++visit) {
        play += Click(T(step(1500)), 757, 565);
        play += Click(T(step(2000)), 530, 540);
        play += Capture(T(step(1200)), "day-event-" + std::to_string(visit));
        play += Click(T(step(200)), 300, 300);
        play += keeper(step(2100));
    }
    // Back to the place view; saved to slot 0 through the system button.
    play += Click(T(step(1500)), 757, 565);
    play += Click(T(step(2000)), 741, 28);
    play += Click(T(step(1500)), 640, 117);
    play += Click(T(step(1500)), 140, 140);
    // Then "結束", "結束Orvane Tessaly" in the leave menu and yes.
    play += std::to_string(T(step(1500))) + " key 13\n";
    play += Click(T(step(2000)), 400, 300);
    play += Click(T(step(1500)), 741, 28);
    play += Click(T(step(1000)), 664, 277);
    play += Click(T(step(1500)), 676, 390);
    play += std::to_string(T(step(1500))) + " key 13\n";
    EXPECT_EQ(Run(play, Shots()), 1) << errors_;
    EXPECT_TRUE(Paper("opening", 400, 450)) << errors_;
    EXPECT_TRUE(Paper("question", 400, 450));
    EXPECT_TRUE(Paper("greeting", 450, 578));
    EXPECT_TRUE(Paper("facility-talk", 450, 578));
    // The news came on one of the visits: the margin beside its lines.
    int news = 0;
    for (int visit = 1; visit <= kVisits; ++visit) news += Paper("day-event-" + std::to_string(visit), 292, 450);
    EXPECT_EQ(news, 1);
    ASSERT_TRUE(e2e::fs::exists(dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SaveDat0.QZR"));

    // Slot 0 loaded from the title menu: the place view without a greeting.
    std::string load = Click(4000, 400, 300) + Click(5000, 403, 303) + Click(6500, 140, 140) + Click(7500, 138, 138);
    load += Capture(10000, "loaded") + Capture(15000, "loaded-later") + Click(15500, 741, 28) + Click(16500, 664, 277);
    load += Click(18000, 676, 390) + "19500 key 13\n";
    EXPECT_EQ(Run(load, Shots()), 1) << errors_;
    EXPECT_FALSE(Paper("loaded", 450, 578)) << errors_;
    EXPECT_FALSE(Paper("loaded-later", 450, 578));
    EXPECT_FALSE(Paper("loaded-later", 400, 450));
}

// From the third day the starting town's tavern has its guests' archery
// wager: the keeper asks, the archery game runs for the stake, and the
// keeper pays out or takes it. This run shoots one target of four and loses
// the stake.
TEST_F(EventRun, TheTavernsArcheryWagerPlaysTheGameForTheStake) {
    // The new game's screens, clicked straight through.
    std::string play;
    int at = 4000;
    for (const auto& [x, y] :
         {std::pair{400, 300}, {113, 186}, {626, 106}, {400, 110}, {750, 514}, {750, 514}, {632, 436}}) {
        play += Click(at, x, y);
        at += 2500;
    }
    play += Click(at + 500, 300, 300);
    at += 2500;
    const int shift = at - 2500 - 5000;
    auto T = [shift](int t) { return t + shift; };
    play += Click(T(7500), 300, 300) + std::to_string(T(9500)) + " key 13\n";
    play += Click(T(11000), 300, 300) + Click(T(13000), 300, 300) + Click(T(15500), 300, 300);
    play += Click(T(17500), 530, 540) + Click(T(20500), 300, 300);  // the tavern, his thought
    int when = 20500;
    auto step = [&when](int wait) { return when += wait; };
    auto keeper = [&T](int at) {
        return std::to_string(T(at)) + " key 13\n" + std::to_string(T(at + 300)) + " key 13\n" +
               std::to_string(T(at + 550)) + " rclick 400 300\n";
    };
    play += keeper(step(2500));
    // Out and in, a quarter-day each time in, past the news of the second
    // day, until the third day.
    for (int visit = 1; visit <= 5; ++visit) {
        play += Click(T(step(1500)), 757, 565);
        play += Click(T(step(2000)), 530, 540);
        play += Click(T(step(2000)), 300, 300);
        play += keeper(step(2100));
    }
    play += Click(T(step(1500)), 757, 565);
    play += Click(T(step(2000)), 530, 540);
    play += Click(T(step(2000)), 300, 300);
    play += Capture(T(step(1500)), "wager");
    play += std::to_string(T(step(600))) + " key 13\n";   // yes
    play += std::to_string(T(step(1800))) + " key 13\n";  // the keeper sends him out back
    play += Capture(T(step(2500)), "archery-start");
    play += Click(T(step(300)), 290, 304);  // "開始"
    for (int shot = 0; shot < 7; ++shot) {
        play += Click(T(step(3000)), 56, 484);  // "射擊"
        if (shot == 1) play += Capture(T(step(1200)), "archery");
    }
    play += Capture(T(step(4000)), "lost");
    play += std::to_string(T(step(500))) + " key 13\n";
    play += Capture(T(step(2000)), "paid");
    Run(play, Shots() + " --max-ms 200000");  // the script ends in the tavern
    e2e::Picture wager, start, archery, lost, paid;
    for (auto [name, p] : {std::pair{"wager", &wager},
                           {"archery-start", &start},
                           {"archery", &archery},
                           {"lost", &lost},
                           {"paid", &paid}})
        ASSERT_TRUE(e2e::ReadPng(dir_ / "shots" / (std::string(name) + ".png"), *p)) << name << " " << errors_;
    // The keeper asks in the talk window.
    EXPECT_TRUE(Paper("wager", 760, 540));
    // The archery ground in place of the tavern: its sky over the targets'
    // field, the first targets down at the second shot.
    EXPECT_NE(start.At(560, 200), wager.At(560, 200));
    EXPECT_EQ(archery.At(560, 140), start.At(560, 140));
    int changed = 0;
    for (int y = 200; y < 380; y += 2)
        for (int x = 360; x < 760; x += 2) changed += archery.At(x, y) != start.At(x, y);
    EXPECT_GT(changed, 100);
    // Back in the tavern the keeper takes the stake: the gold in the status
    // panel changes when his words are clicked away.
    EXPECT_TRUE(Paper("lost", 600, 560));
    int gold = 0;
    for (int y = 38; y < 56; ++y)
        for (int x = 250; x < 300; ++x) gold += lost.At(x, y) != paid.At(x, y);
    EXPECT_GT(gold, 10);
}

}  // namespace
