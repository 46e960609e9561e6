// A free man's evening in the first town of the sample, played as a new player
// plays it, with the purse watched at every step: the 俠客 story's 白天俠
// takes the 幫手 job at the tavern and gives it up at once (a failure the
// keeper settles: nothing paid, nothing taken), pays the stable's riding
// lesson, plays it through its days, waits five days on the map, then buys
// charcoal at 左原's market and sells it at 澄前's. The fee is paid once and
// stays paid, the trade pays, and the job panel comes and goes. A second run
// of the same evening stops in 左原's street for a brawl won, and the money
// its line says was taken is what the purse gained.
#include "tests/e2e/run_fixture.h"

#include <regex>
#include <string>
#include <vector>

namespace {

using e2e::Area;
using e2e::Count;
using e2e::Differing;
using e2e::Picture;

class FreeEveningRun : public e2e::CapturedRun {
protected:
    FreeEveningRun() : CapturedRun("free-evening") {}
    // Every sum the purse took, in order, from the run log ("gold N").
    std::vector<int> Purse() const {
        std::vector<int> sums;
        const std::regex line("(^|\n)gold ([0-9]+)");
        for (std::sregex_iterator it(errors_.begin(), errors_.end(), line), end; it != end; ++it)
            sums.push_back(std::stoi((*it)[2].str()));
        return sums;
    }
    std::string ToTheWait(int& at) const;
};

// The status panel's money ("20貫 0文"), the job panel under it and the
// paper of the map's talk window.
const Area kMoney{250, 36, 90, 20};
const Area kJobPanel{12, 112, 100, 70};
const Area kTalkPaper{280, 400, 240, 100};
// The text of a narration box in the middle of the street.
const Area kSpoilsLine{270, 438, 260, 24};

// The pixels of the area that differ from a picture of it kept in
// tests/e2e/golden (-1 when either cannot be read or their sizes differ).
int DifferingFromGolden(const Picture& p, const Area& a, const std::string& name) {
    Picture golden;
    if (p.width == 0 || !e2e::ReadPng(std::string(TESSALY_SOURCE_DIR) + "/tests/e2e/golden/" + name, golden) ||
        golden.width != a.w || golden.height != a.h)
        return -1;
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) n += p.At(a.x + x, a.y + y) != golden.At(x, y);
    return n;
}

// The evening until the five days waited on the map: the 俠客 story's first
// town, the 幫手 job taken and given up, the stable's riding lesson paid and
// played, out to the map and five days of "在原地待命". `at` becomes the time
// the map stands after them.
std::string FreeEveningRun::ToTheWait(int& at) const {
    at = 0;
    // The 俠客 story: the third panel of the story list.
    std::string s = e2e::ToTheFirstTown(at, 295);
    s += Capture(at, "town");
    // The tavern ("酒肆"), the keeper's greetings, "工作", the offers; the
    // first row ("幫手") and its talk, "是".
    s += e2e::ClickAt(at + 500, 528, 540);
    for (int t : {3000, 4500, 6000, 7500}) s += e2e::EnterAt(at + t);
    s += Capture(at + 10500, "tavern") + e2e::ClickAt(at + 11000, 400, 302) + e2e::EnterAt(at + 12500);
    s += Capture(at + 14500, "offers") + e2e::ClickAt(at + 15000, 300, 290);
    for (int t : {17000, 18500, 20000}) s += e2e::EnterAt(at + t);
    s += e2e::ClickAt(at + 21500, 300, 290);
    for (int t : {23500, 25000}) s += e2e::EnterAt(at + t);
    // "工作" again: the keeper asks whether to settle before the time is up
    // ("是"); the hero owns that it was not done; the keeper's word.
    s += Capture(at + 25800, "job-taken") + e2e::ClickAt(at + 26000, 400, 302);
    s += Capture(at + 27800, "settle") + e2e::ClickAt(at + 28000, 400, 300);
    s += Capture(at + 30800, "failed");
    for (int t : {29500, 31000, 32500}) s += e2e::EnterAt(at + t);
    at += 34000;
    s += Capture(at, "job-dropped");
    // Out of the tavern, into the stable ("馬廄"): its staged greeting, "否"
    // to the call into service, "學習騎術" (the first click after the
    // question lights the row only), "是" to the fee.
    s += std::to_string(at + 500) + " rclick 400 300\n" + e2e::ClickAt(at + 1500, 757, 565) +
         e2e::ClickAt(at + 3500, 632, 540);
    for (int t : {6000, 7500, 9000}) s += e2e::EnterAt(at + t);
    s += e2e::ClickAt(at + 11000, 322, 560);
    at += 14000;
    s += e2e::ClickAt(at, 400, 322) + e2e::ClickAt(at + 1000, 400, 322) + Capture(at + 2300, "fee") +
         e2e::ClickAt(at + 2500, 400, 320);
    at += 8500;
    // The riding game: "開始", each word of it clicked on, the lesson's days.
    s += Capture(at - 500, "lesson") + e2e::ClickAt(at, 392, 323);
    for (int i = 0; i < 70; ++i) s += e2e::EnterAt(at + 1500 + i * 800);
    at += 60000;
    s += Capture(at, "after-lesson");
    // Out to the map ("出去" and its talk), "在原地待命" for five days.
    s += std::to_string(at + 500) + " rclick 400 300\n" + e2e::ClickAt(at + 1500, 757, 565) +
         e2e::ClickAt(at + 3500, 756, 402);
    for (int i = 0; i < 5; ++i) s += e2e::EnterAt(at + 7000 + 1200 * i);
    at += 15000;
    s += Capture(at, "map") + e2e::ClickAt(at + 500, 705, 572) + e2e::ClickAt(at + 4000, 563, 408) +
         e2e::ClickAt(at + 5000, 563, 528);
    for (int i = 0; i < 24; ++i) s += e2e::EnterAt(at + 7000 + 1500 * i);
    at += 45000;
    s += Capture(at, "waited");
    return s;
}

// From the map standing at `at`: "指定目的地", the town's point (x, y) on the
// overview, yes to the walk, forty days' news clicked away. The town stands
// 47 s after `at`.
std::string WalkTo(int at, int x, int y) {
    std::string s = e2e::ClickAt(at, 705, 527) + e2e::ClickAt(at + 1600, x, y) + e2e::EnterAt(at + 3500);
    for (int i = 0; i < 40; ++i) s += e2e::EnterAt(at + 5000 + 1000 * i);
    return s;
}

// The walk to a town, then its market ("市" at `marketX` of the row) and its
// keeper's greetings. The market's menu stands 58 s after `at`.
std::string WalkToMarket(int at, int x, int y, int marketX) {
    std::string s = WalkTo(at, x, y) + e2e::ClickAt(at + 47000, marketX, 530);
    for (int t : {49500, 51000, 52500}) s += e2e::EnterAt(at + t);
    return s;
}

// At a market's menu standing at `at`: the command at (x, y), the goods row at
// `row` (its card's "決定"), the most the amount allows, "決定", the talk,
// "承諾"; captured when done.
std::string Trade(int at, int x, int y, int row, const std::string& shot) {
    std::string s = e2e::ClickAt(at, x, y) + e2e::EnterAt(at + 1500);
    s += e2e::ClickAt(at + 4500, 270, row) + e2e::ClickAt(at + 4800, 270, row) + e2e::ClickAt(at + 6000, 548, 385);
    s += e2e::EnterAt(at + 7500) + e2e::ClickAt(at + 10500, 436, 287) + e2e::ClickAt(at + 11500, 337, 445);
    s += e2e::EnterAt(at + 13500) + e2e::ClickAt(at + 16000, 398, 343) + e2e::EnterAt(at + 18500) +
         e2e::EnterAt(at + 20000);
    return s + std::to_string(at + 23000) + " capture " + shot + "\n";
}

TEST_F(FreeEveningRun, TheFeeStaysPaidTheTradePaysAndAJobComesAndGoesForNothing) {
    if (e2e::kUnderSanitizers) GTEST_SKIP() << "a run of several game minutes";
    int at = 0;
    std::string s = ToTheWait(at);
    // A trade: the walk to 左原 and its market, "買進交易品", 木炭 (its card's
    // "決定"), "最大" of two and "決定", "承諾".
    s += WalkToMarket(at, 260, 540, 150);
    at += 58000;
    s += Trade(at, 400, 302, 175, "bought");
    at += 24000;
    // Out of the market and the town, the walk to 澄前 (the overview now
    // shows 左原's part of the map) and its market, "賣出交易品", 木炭, all of
    // it, "承諾".
    s += e2e::ClickAt(at, 545, 497) + std::to_string(at + 2000) + " rclick 400 300\n" +
         e2e::ClickAt(at + 3000, 757, 565) + e2e::ClickAt(at + 5000, 756, 402);
    for (int i = 0; i < 5; ++i) s += e2e::EnterAt(at + 8500 + 1200 * i);
    at += 15500;
    s += WalkToMarket(at, 793, 332, 530);
    at += 58000;
    s += Trade(at, 400, 342, 155, "sold");
    at += 24000;
    s += std::to_string(at + 500) + " close\n0 answer yes\n";
    ASSERT_EQ(RunCaptured(s, "--seed 1"), 1) << errors_;

    // The purse: 20貫 less the lesson's 5貫; two 木炭 bought at 左原 for
    // 5貫800文 each, sold at 澄前 for 6貫600文 each. The job taken and given
    // up cost and paid nothing, and nothing gave the fee back.
    EXPECT_EQ(Purse(), (std::vector<int>{150, 34, 166})) << errors_;
    EXPECT_NE(errors_.find("minigame 13 mode 10 level 1 score"), std::string::npos);
    EXPECT_GT(Differing(Shot("bought"), Shot("sold"), kMoney), 20);
    const Picture town = Shot("town"), fee = Shot("fee"), afterLesson = Shot("after-lesson"), waited = Shot("waited");
    ASSERT_GT(waited.width, 0);
    EXPECT_EQ(Differing(town, fee, kMoney), 0);
    EXPECT_GT(Differing(town, afterLesson, kMoney), 20);
    EXPECT_EQ(Differing(afterLesson, waited, kMoney), 0);
    // The job panel stood while the job was held and went with it.
    const Picture tavern = Shot("tavern"), taken = Shot("job-taken"), dropped = Shot("job-dropped");
    EXPECT_GT(Differing(tavern, taken, kJobPanel), 1000);
    EXPECT_LT(Differing(tavern, dropped, kJobPanel), 50);
    // Five days waited on the map (the day's news clicked away): the date
    // moved, the purse did not.
    EXPECT_GT(Differing(Shot("map"), waited, Area{100, 36, 140, 20}), 4);
    EXPECT_LT(Count(waited, kTalkPaper, e2e::IsPaper), 2000);
}

// The same evening, then the walk to 左原, where a man of the commandery
// stands in the street: "砍人" and "是", one round (a step towards him and the
// blade turned on him), the victory, his plea and the money taken from him.
// The line of the spoils prints what the purse gained, in 貫 and 文.
TEST_F(FreeEveningRun, ABrawlWonInTheStreetTakesTheMoneyItsLinePrints) {
    if (e2e::kUnderSanitizers) GTEST_SKIP() << "a run of several game minutes";
    int at = 0;
    std::string s = ToTheWait(at);
    s += WalkTo(at, 260, 540);
    at += 47000;
    // The town with its visitor beside the panel; his talk ("嗯？找我有什麼
    // 事嗎？", the hero's greeting, his), "砍人", "是" to "你想和我動手嗎？" and
    // his answer.
    s += Capture(at, "street") + e2e::ClickAt(at + 500, 745, 97);
    for (int t : {2500, 4000, 5500}) s += e2e::EnterAt(at + t);
    s += e2e::ClickAt(at + 7500, 400, 382) + e2e::ClickAt(at + 9500, 400, 380) + e2e::EnterAt(at + 11500);
    // The round: a step towards him, then the blade turned on him.
    s += e2e::ClickAt(at + 16000, 320, 320) + std::to_string(at + 16950) + " move 200 300\n" +
         e2e::ClickAt(at + 17150, 200, 300);
    s += Capture(at + 27500, "brawl-won");
    // His plea, the line of the spoils, the street again.
    s += Capture(at + 30000, "plea") + e2e::EnterAt(at + 30500) + Capture(at + 31900, "spoils");
    for (int t : {32000, 33500, 35000}) s += e2e::EnterAt(at + t);
    s += Capture(at + 37000, "after-brawl");
    s += std::to_string(at + 38000) + " close\n0 answer yes\n";
    ASSERT_EQ(RunCaptured(s, "--seed 1"), 1) << errors_;

    // The purse: the 15貫 left after the lesson, then 24貫700文 more.
    EXPECT_EQ(Purse(), (std::vector<int>{150, 397})) << errors_;
    const Picture street = Shot("street"), won = Shot("brawl-won"), spoils = Shot("spoils"),
                  after = Shot("after-brawl");
    ASSERT_GT(after.width, 0);
    EXPECT_GT(Count(won, Area{250, 230, 300, 140}, e2e::IsVictoryRed), 2000);
    // What the panel showed before and after the fight ("15貫 0文",
    // "39貫700文") and what the line printed ("從對方身上搜出了24貫700文的錢。"),
    // each as drawn in a run of this evening.
    EXPECT_EQ(DifferingFromGolden(street, kMoney, "purse-before-brawl.png"), 0);
    EXPECT_EQ(DifferingFromGolden(after, kMoney, "purse-after-brawl.png"), 0);
    EXPECT_EQ(DifferingFromGolden(spoils, kSpoilsLine, "spoils-line.png"), 0);
}

}  // namespace
