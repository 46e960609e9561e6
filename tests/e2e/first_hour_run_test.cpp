// A new player's first hour in one run: the title menu's "戰爭指南" and its
// box, a new game, the first scene's question, the information menu, the
// tavern's greeting, a save and the load screen. The captures show every
// closed box gone, the question beside its answers, each menu under its own
// button and the question of the save closed before the save is written.
#include "tests/e2e/run_fixture.h"

namespace {

using e2e::Picture;

class FirstHourRun : public e2e::HeadlessRun {
protected:
    std::string Captures() const { return std::string(TESSALY_BIN_DIR) + "/../captures/first-hour"; }
    Picture Shot(const std::string& name) const {
        Picture p;
        EXPECT_TRUE(e2e::ReadPng(Captures() + "/" + name + ".png", p)) << name << "\n" << errors_;
        return p;
    }
};

// The talk window's paper.
bool FirstHourRunPaper(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 170; }
// The yes/no popup's green "是" button.
bool YesGreen(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return g > r + 4 && g > b + 40 && r > 120;
}

using e2e::Area;
using e2e::Count;
using e2e::Differing;

std::string FirstHourRunClick(int at, int x, int y) { return e2e::ClickAt(at, x, y); }
std::string FirstHourRunLine(int at, const std::string& what) { return std::to_string(at) + " " + what + "\n"; }


TEST_F(FirstHourRun, ClosedBoxesGoQuestionsStandBesideTheirAnswersAndMenusOpenUnderTheirButtons) {
    e2e::fs::create_directories(Captures());
    std::string s = FirstHourRunClick(4000, 400, 300);
    // "戰爭指南": the guide's menu under his question, cancelled by a right click.
    s += FirstHourRunLine(6300, "capture title-menu-before") + FirstHourRunClick(6500, 135, 440);
    s += FirstHourRunLine(8800, "capture guide-box") + FirstHourRunLine(9000, "rclick 400 300");
    s += FirstHourRunLine(11300, "capture title-menu-after");
    // "重新開始", scenario 1, the first story, its person, the abilities and
    // the settings; the new life's greeting.
    int at = 11500;
    for (const auto& [x, y] : {std::pair{113, 186}, {626, 106}, {400, 110}, {750, 514}, {750, 514}, {632, 436}}) {
        s += FirstHourRunClick(at, x, y);
        at += 2500;
    }
    s += FirstHourRunClick(27000, 400, 450);
    // The opening's narration clicked away inside its box; the question, then
    // Enter for yes, and the talk at home.
    s += FirstHourRunClick(29500, 400, 450) + FirstHourRunLine(31000, "capture question") +
         FirstHourRunLine(31500, "key 13");
    for (int i = 0; i < 4; ++i) s += FirstHourRunClick(33500 + 2000 * i, 300, 300);
    s += FirstHourRunLine(41500, "capture home");
    // "情報": its menu, closed by a right click.
    s += FirstHourRunClick(42000, 659, 44) + FirstHourRunLine(43500, "capture info-menu") +
         FirstHourRunLine(44000, "rclick 400 300");
    s += FirstHourRunLine(45000, "capture after-info");
    // The tavern: choosing a facility at home has its thought first, then
    // the greetings of the event and the keeper, each advanced by Enter; his menu is cancelled
    // by a right click; back out.
    s += FirstHourRunClick(45500, 530, 540) + FirstHourRunLine(47500, "key 13");
    s += FirstHourRunLine(49600, "capture tavern") + FirstHourRunLine(49800, "key 13") +
         FirstHourRunLine(50200, "key 13") + FirstHourRunLine(50600, "rclick 400 300");
    s += FirstHourRunLine(51100, "capture tavern-after") + FirstHourRunClick(51500, 757, 565);
    // "功能", "儲存", slot 0, yes; captured while the save is written.
    s += FirstHourRunClick(53500, 741, 44) + FirstHourRunClick(55000, 640, 117) +
         FirstHourRunLine(56300, "capture save-screen");
    s += FirstHourRunClick(56500, 140, 140) + FirstHourRunLine(58000, "capture save-question") +
         FirstHourRunClick(59500, 138, 138);
    s += FirstHourRunLine(60000, "capture saving") + FirstHourRunClick(61500, 400, 450);
    // "功能", "載入": the load screen with the new save; a right click leaves
    // it, and "結束", "結束Orvane Tessaly" and yes quit.
    s += FirstHourRunClick(63500, 741, 44) + FirstHourRunClick(65000, 640, 157) +
         FirstHourRunLine(67000, "capture load-screen");
    s += FirstHourRunLine(67500, "rclick 400 300");
    s += FirstHourRunClick(69000, 741, 44) + FirstHourRunClick(70000, 664, 277) + FirstHourRunClick(71500, 676, 390) +
         FirstHourRunLine(73000, "key 13");
    EXPECT_EQ(Run(s, "--capture-dir '" + Captures() + "'"), 1) << errors_;

    // The guide's question box, then the title menu without it.
    const Area guide{420, 505, 340, 70};
    EXPECT_GT(Count(Shot("guide-box"), guide, FirstHourRunPaper), 300);
    EXPECT_LE(Count(Shot("title-menu-after"), guide, FirstHourRunPaper),
              Count(Shot("title-menu-before"), guide, FirstHourRunPaper) + 5);

    // The question's box is whole; its answers stand beside it.
    const Picture question = Shot("question");
    const Area box{275, 432, 250, 36};
    EXPECT_GT(Count(question, box, FirstHourRunPaper), 250 * 36 / 4 * 8 / 10);
    EXPECT_EQ(Count(question, box, YesGreen), 0);
    EXPECT_GT(Count(question, Area{0, 0, 800, 600}, YesGreen), 200);

    // The information menu opens under "情報", leaving "功能" as it was.
    const Picture menu = Shot("info-menu"), after = Shot("after-info");
    EXPECT_GT(Differing(menu, after, Area{560, 60, 90, 300}), 1000);
    EXPECT_EQ(Differing(menu, after, Area{705, 8, 72, 40}), 0);
    EXPECT_EQ(Differing(menu, after, Area{0, 0, 540, 600}), 0);

    // The keeper's greeting, and the room clear of it after Enter.
    const Area greeting{420, 505, 230, 80};  // left of "離開"
    EXPECT_GT(Count(Shot("tavern"), greeting, FirstHourRunPaper), 3000);
    EXPECT_EQ(Count(Shot("tavern-after"), greeting, FirstHourRunPaper), 0);

    // While the save is written, its question is gone already.
    const Picture before = Shot("save-screen"), saving = Shot("saving");
    EXPECT_EQ(Differing(before, saving, Area{290, 415, 220, 70}), 0);
    EXPECT_GT(Count(Shot("save-question"), Area{300, 430, 200, 40}, FirstHourRunPaper), 500);

    // The load screen shows the save in the first panel (its portrait and
    // texts), the other panels empty.
    const Picture load = Shot("load-screen");
    int firstVsSecond = 0;
    for (int y = 120; y < 200; y += 2)
        for (int x = 20; x < 260; x += 2) firstVsSecond += load.At(x, y) != load.At(x + 260, y);
    EXPECT_GT(firstVsSecond, 1000);
    // The save's year: the scenario's first, year index 0 (byte 183 of the
    // header), which the panel shows as 135.
    const std::string save = e2e::Slurp(dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SaveDat0.QZR");
    ASSERT_GT(save.size(), 512u);
    EXPECT_EQ(save[180], 1);  // scenario 1
    EXPECT_EQ(save[183], 0);
}

TEST_F(FirstHourRun, TheProtagonistsOwnHomeOpensOnHisOwnMenuWithoutAShopkeepersGreeting) {
    // A new game as 高長政, then "自宅" of his town: his house with its own
    // plate, and no greeting of a keeper before his own question.
    int at = 0;
    std::string s = e2e::ToTheFirstTown(at);
    for (const char* name : {"own-home-town", "own-home", "own-home-after"})
        e2e::ForgetCapture(Captures() + "/" + name + ".png");
    s += FirstHourRunLine(at, "capture own-home-town") + FirstHourRunClick(at + 500, 217, 520) +
         FirstHourRunLine(at + 2500, "key 13");
    s += FirstHourRunLine(at + 4500, "capture own-home") + FirstHourRunLine(at + 4700, "key 13") +
         FirstHourRunLine(at + 5200, "key 13");
    s += FirstHourRunLine(at + 6000, "capture own-home-after") + FirstHourRunLine(at + 6500, "close") +
         FirstHourRunLine(at + 6500, "answer yes");
    EXPECT_EQ(Run(s, "--capture-dir '" + Captures() + "'"), 1) << errors_;
    const Picture town = Shot("own-home-town"), home = Shot("own-home"), after = Shot("own-home-after");
    // The room instead of the town, and at once his own menu beside his
    // question, with no greeting of a keeper to page through first.
    EXPECT_GT(Differing(town, home, Area{0, 120, 800, 300}), 10000);
    EXPECT_GT(e2e::Colours(home, Area{362, 212, 76, 176}), 20);
    EXPECT_GT(Count(home, Area{420, 505, 200, 80}, FirstHourRunPaper), 3000);
    EXPECT_EQ(Differing(home, after, Area{362, 212, 76, 176}), 0);
}

TEST_F(FirstHourRun, TheTavernsCupNamesTheSumItTakes) {
    // A new game, "酒肆" of the first town, the keeper's menu: a cup. The
    // question names the price as it is paid (the cheapest cup, 400 文),
    // and the status panel's money falls by it when the cup is drunk.
    int at = 0;
    std::string s = e2e::ToTheFirstTown(at);
    for (const char* name : {"cup-menu", "cup-price", "cup-paid"}) e2e::ForgetCapture(Captures() + "/" + name + ".png");
    s += FirstHourRunClick(at, 530, 540) + FirstHourRunLine(at + 2000, "key 13") +
         FirstHourRunLine(at + 4000, "key 13") + FirstHourRunLine(at + 4400, "key 13");
    s += FirstHourRunLine(at + 5500, "capture cup-menu") + FirstHourRunClick(at + 6000, 400, 342) +
         FirstHourRunLine(at + 7500, "capture cup-price");
    s += FirstHourRunLine(at + 7800, "key 13") + FirstHourRunLine(at + 9000, "capture cup-paid") +
         FirstHourRunLine(at + 9300, "key 13");
    s += FirstHourRunLine(at + 11000, "close") + FirstHourRunLine(at + 11000, "answer yes");
    EXPECT_EQ(Run(s, "--capture-dir '" + Captures() + "'"), 1) << errors_;
    const Picture menu = Shot("cup-menu"), price = Shot("cup-price"), paid = Shot("cup-paid");
    // The question in the talk box, its answers beside it over the room.
    EXPECT_GT(Differing(menu, price, Area{420, 505, 200, 60}), 100);
    EXPECT_GT(Count(price, Area{346, 322, 108, 80}, YesGreen), 300);
    // The money on the panel (60貫 at the start) changes only with the cup.
    const Area money{250, 38, 100, 18};
    EXPECT_EQ(Differing(menu, price, money), 0);
    EXPECT_GT(Differing(price, paid, money), 20);
}

TEST_F(FirstHourRun, ATapOnTheInformationButtonOpensItsMenu) {
    // A touchpad's tap: the press and the release of "情報" come at the same
    // moment, between two looks of the button loop; the menu opens as for a
    // click, under the button.
    int at = 0;
    std::string s = e2e::ToTheFirstTown(at);
    for (const char* name : {"tap-before", "tap-menu"}) e2e::ForgetCapture(Captures() + "/" + name + ".png");
    s += FirstHourRunLine(at, "capture tap-before") + FirstHourRunLine(at + 300, "move 659 44") +
         FirstHourRunLine(at + 500, "ldown 659 44") + FirstHourRunLine(at + 500, "lup 659 44") +
         FirstHourRunLine(at + 2000, "capture tap-menu");
    s += FirstHourRunLine(at + 2500, "close") + FirstHourRunLine(at + 2500, "answer yes");
    EXPECT_EQ(Run(s, "--capture-dir '" + Captures() + "'"), 1) << errors_;
    const Picture before = Shot("tap-before"), menu = Shot("tap-menu");
    EXPECT_GT(Differing(before, menu, Area{560, 60, 90, 300}), 1000);
    EXPECT_EQ(Differing(before, menu, Area{0, 120, 540, 480}), 0);
}

}  // namespace
