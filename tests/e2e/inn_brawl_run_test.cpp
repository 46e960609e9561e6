// A new sample game's first evening at the inn of the starting town, played
// to the end of its brawl as a player would: two ronin pick a fight; the
// protagonist walks up to the nearer one and strikes until the leader falls
// (the victory banner); the keeper warns of their fellows outside; the second
// fight, at an ally's side, is won too; and the keeper has his word for how
// it ended before the inn greets its guest again. The orders of each round
// were given once the walk prompt stood, under a pinned seed: one under which
// the sample's man of no class wins the first fight in three rounds, and the
// second in two by walking up to the ronin beside the ally.
#include "tests/e2e/run_fixture.h"

namespace {

using e2e::Area;
using e2e::Count;
using e2e::Differing;
using e2e::Picture;

class InnBrawlRun : public e2e::CapturedRun {
protected:
    InnBrawlRun() : CapturedRun("inn-brawl") {}
};

// One round's orders: where the protagonist walks (one step towards the
// point) and where he then faces; `at` is the time the walk prompt stands.
// The times are those of FightRun's script (a new game, the opening, the inn).
struct InnBrawlRound {
    int at;
    int walkX, walkY, faceX, faceY;
};
constexpr InnBrawlRound kInnBrawlRounds[] = {
    // The first fight: towards the ronin coming from the lower right.
    {26250, 605, 485, 634, 505},
    {32900, 548, 445, 577, 466},
    {43100, 510, 419, 540, 437},
    // The second fight: towards the ronin on the left, who stands up to the
    // ally, and facing him.
    {66350, 330, 340, 260, 330},
    {77500, 325, 360, 240, 320},
};
// Enter on the words said during the fights (a ronin's technique and its
// card, a dodge's boast) and on the keeper's warning between them (62300).
constexpr int kInnBrawlEnters[] = {42050, 48000, 48550, 49100, 50150, 50700, 51250, 62300, 74000};
constexpr int kInnBrawlSeed = 29;

// The two lines of the talk window's text, and the whole of it.
Area InnBrawlLine(int line) { return Area{420, 508 + 24 * line, 300, 14}; }
const Area kInnBrawlText{420, 505, 340, 60};
// Where the result banners stand: the victory's red, the defeat's slate.
const Area kInnBrawlBanner{250, 230, 300, 140};
bool InnBrawlDefeatSlate(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r < 60 && g < 60 && b > 45 && b < 80 && b > r + 10;
}

TEST_F(InnBrawlRun, TheKeeperSpeaksAfterTheSecondFightWon) {
    int at = 0;
    std::string s = e2e::NewGameScript(at, false);
    const int shift = at - 7500;
    const auto T = [shift](int t) { return t + shift; };
    // The opening, the town, the inn and the keeper's cry before the fight.
    s += e2e::ClickAt(T(7500), 300, 300) + e2e::EnterAt(T(9500));
    s += e2e::ClickAt(T(11000), 300, 300) + e2e::ClickAt(T(13000), 300, 300) + e2e::ClickAt(T(15500), 300, 300);
    s += e2e::ClickAt(T(17500), 426, 540);
    for (int t : {19000, 20500, 22000}) s += e2e::EnterAt(T(t));
    // Under the sanitizers every decision of the ronin takes many seconds: that
    // run stops at the first round's orders; the normal run plays both fights.
    if (e2e::kUnderSanitizers) {
        s += Capture(T(kInnBrawlRounds[0].at), "first-round") + "0 answer yes\n" +
             std::to_string(T(kInnBrawlRounds[0].at + 500)) + " close\n";
        ASSERT_EQ(RunCaptured(s, "--seed " + std::to_string(kInnBrawlSeed)), 1) << errors_;
        const Picture p = Shot("first-round");
        ASSERT_GT(p.width, 0);
        EXPECT_GT(e2e::Colours(p, Area{0, 0, 800, 600}), 60);
        return;
    }
    for (const InnBrawlRound& r : kInnBrawlRounds) {
        s += e2e::ClickAt(T(r.at + 250), r.walkX, r.walkY);
        s += std::to_string(T(r.at + 1200)) + " move " + std::to_string(r.faceX) + " " + std::to_string(r.faceY) + "\n";
        s += e2e::ClickAt(T(r.at + 1400), r.faceX, r.faceY);
    }
    for (int t : kInnBrawlEnters) s += e2e::EnterAt(T(t));
    // The end of each fight, every half second: its banner.
    constexpr int kBannerShots = 22;
    constexpr int kFirstEnds = 51500, kSecondEnds = 87500;
    for (int i = 0; i < kBannerShots; ++i) {
        s += Capture(T(kFirstEnds + 500 * i), "first-end-" + std::to_string(i));
        s += Capture(T(kSecondEnds + 500 * i), "second-end-" + std::to_string(i));
    }
    // The keeper's warning, the second fight standing, the keeper's word after
    // it, and the greeting after that word.
    s += Capture(T(62200), "warning") + Capture(T(66450), "second-fight");
    s += Capture(T(102500), "outcome") + e2e::EnterAt(T(103000)) + Capture(T(104500), "greeting");
    s += "0 answer yes\n" + std::to_string(T(105000)) + " close\n";
    ASSERT_EQ(RunCaptured(s, "--seed " + std::to_string(kInnBrawlSeed)), 1) << errors_;

    // Each fight ends with the victory banner and never with the defeat's.
    for (const char* fight : {"first-end-", "second-end-"}) {
        SCOPED_TRACE(fight);
        int victory = -1;
        for (int i = 0; i < kBannerShots; ++i) {
            const Picture p = Shot(fight + std::to_string(i));
            ASSERT_GT(p.width, 0);
            if (victory < 0 && Count(p, kInnBrawlBanner, e2e::IsVictoryRed) > 2000) victory = i;
            EXPECT_LT(Count(p, kInnBrawlBanner, InnBrawlDefeatSlate), 500) << i;
        }
        EXPECT_GE(victory, 0) << "no victory banner";
    }
    const Picture warning = Shot("warning"), secondFight = Shot("second-fight"), outcome = Shot("outcome"),
                  greeting = Shot("greeting");
    ASSERT_GT(outcome.width, 0);
    // The warning and the word after the fight are two lines each (the
    // warning's first is four characters); the second fight stands between
    // them (the fight ground, no talk window).
    for (int line = 0; line < 2; ++line) {
        EXPECT_GT(Count(warning, InnBrawlLine(line), e2e::IsInk), 8) << line;
        EXPECT_GT(Count(outcome, InnBrawlLine(line), e2e::IsInk), 20) << line;
    }
    EXPECT_LT(Count(secondFight, kInnBrawlText, e2e::IsPaper), 200);
    EXPECT_GT(e2e::Colours(secondFight, Area{0, 0, 800, 600}), 60);
    // The word after the second fight is neither the warning nor the greeting
    // that follows it.
    EXPECT_GT(Differing(outcome, warning, kInnBrawlText), 300);
    EXPECT_GT(Differing(outcome, greeting, kInnBrawlText), 300);
    EXPECT_GT(Count(greeting, InnBrawlLine(0), e2e::IsInk), 20);
}

}  // namespace
