// A new player's evening in a lord's service, in one run: the ronin 高長政
// is taken into service (the steps of the service run), rests at his new
// home until the council (a month after the capital's news his family's
// gift comes, told as its money reaches his purse), says nothing in the
// debate and takes the order "訓練" of 峰光城; he saves, loads that save and
// saves again; he drills the garrison (the field exercise resolved without
// playing it), rests to the order's last day and reports it to the lord then:
// the report is heard, its grade given and his merit raised; he saves once
// more and quits.
#include "tests/e2e/service_steps.h"
#include "tests/world/sample_world.h"
#include "world/person_table.h"
#include "world/player.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

class EveningRun : public e2e::CapturedRun {
protected:
    EveningRun() : CapturedRun("evening") {}
};

// The protagonist of a save as its world holds him: (merit, job type, days
// left of the job, job status, purse); the world constants of the program
// folder must be loaded.
struct Career {
    int merit, job, days, status, gold;
};
Career CareerOf(const std::string& save) {
    std::vector<uint8_t> body(save.begin() + 512, save.end());
    const int id = static_cast<uint8_t>(save[32]) | static_cast<uint8_t>(save[33]) << 8;
    EXPECT_EQ(worldtest::LoadWorld(body), 1);
    CPerson& me = GetPerson(id);
    return {me.GetOwnMerit(), me.GetJobType(), me.GetJobDaysLeft(), me.GetJobStatus(), GetProtagonistGold()};
}

// What the run's log says, in order: the name of each capture written and
// each sum the purse took ("gold N").
std::vector<std::string> CapturesAndPurse(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("gold ", 0) == 0) out.push_back(line);
        else if (line.rfind("captured ", 0) == 0 && line.size() > 4)
            out.push_back(e2e::fs::path(line.substr(9)).stem().string());
    }
    return out;
}

TEST_F(EveningRun, ARoninServesTakesAnOrderAtTheCouncilKeepsItThroughASaveAndReportsItOnItsLastDay) {
    int at = 0;
    std::string s = e2e::ServiceScript(at, [](int, const std::string&) { return std::string(); });
    // A click at a time after `at`, then `at` moves on by `step`.
    auto click = [&](int after, int x, int y, int step) {
        s += e2e::ClickAt(at + after, x, y);
        at += step;
    };
    // Talk lines, each clicked on in the talk window.
    auto talk = [&](int lines, int step) {
        for (int i = 0; i < lines; ++i) click(200, 600, 540, step);
    };
    // Right clicks while days pass: each takes a notice away, or is answered
    // by the next one when it asks to break off the rest. The counts follow
    // the notices of the sample world's days and when they come: the run's
    // clock moves with the work of each day, so what the world does shifts
    // where a click lands (one too many, once the rest is over, would leave
    // the place view's refusal to leave standing, or at home his question
    // whether to go out).
    auto rightClicks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            s += std::to_string(at + 100) + " rclick 600 300\n";
            at += 1200;
        }
    };
    // "功能", "儲存", the slot, yes, and the notice.
    auto save = [&](int x, int y) {
        s += e2e::ClickAt(at, 741, 28) + e2e::ClickAt(at + 1500, 640, 117) + e2e::ClickAt(at + 3000, x, y) +
             e2e::ClickAt(at + 4500, x - 2, y - 2) + e2e::ClickAt(at + 6500, 400, 450);
        at += 8500;
    };
    // The list of the officers' quarter that opens after the service closed.
    s += std::to_string(at + 300) + " rclick 400 300\n";
    at += 1500;
    // "自宅", his own greeting, "休養", "直到評定"; the days to the council.
    click(200, 455, 520, 2500);
    s += e2e::EnterAt(at + 300);
    at += 2000;
    click(200, 400, 300, 2000);
    click(200, 400, 242, 1500);
    rightClicks(7);
    // A month after the capital's news (2月2日) the family's gift comes: its
    // line stands, with the purse grown, until it is clicked away.
    s += Capture(at, "before-gift");
    rightClicks(1);
    s += Capture(at + 1500, "gift");
    click(1600, 400, 450, 2800);
    rightClicks(35);
    // "城": the council; the opening, "不發一語" in the debate, the orders.
    click(200, 745, 520, 2000);
    talk(6, 1500);
    click(200, 400, 333, 2000);
    talk(2, 2000);
    // The order dialog: "訓練" of 峰光城 (its least class, 校尉, is above the
    // new 都尉: the row stands greyed, yet the dialog takes any row clicked);
    // his answer and the lord's close.
    s += Capture(at, "c10");
    click(200, 400, 289, 2000);
    talk(4, 1500);
    at += 1500;
    // Saved with the order in hand; "功能", "載入", slot 0, yes; saved again.
    save(140, 140);
    s += e2e::ClickAt(at, 741, 28) + e2e::ClickAt(at + 1500, 640, 157) + e2e::ClickAt(at + 3200, 140, 140) +
         e2e::ClickAt(at + 4700, 138, 138);
    at += 9000;
    save(400, 140);
    click(200, 400, 450, 2000);
    // The function menu closed; "功能", "環境設定", "迷你遊戲設定": "模擬野戰"
    // is resolved without playing it; both "決定".
    s += std::to_string(at + 100) + " rclick 400 300\n";
    at += 1200;
    s += e2e::ClickAt(at, 741, 28) + e2e::ClickAt(at + 1500, 640, 197);
    at += 3500;
    click(200, 424, 482, 2000);
    s += e2e::ClickAt(at + 200, 594, 484) + e2e::ClickAt(at + 1200, 698, 435) + e2e::ClickAt(at + 2700, 630, 433);
    at += 4500;
    // "城校兵場": the keeper, "訓練", yes; the drill and its twenty days (the
    // clicks left over once its notices are gone fall on the yard's view).
    click(1200, 560, 520, 3000);
    talk(1, 2000);
    click(200, 400, 281, 2000);
    click(200, 400, 280, 2000);
    talk(8, 2000);
    // "出去", "自宅", his greeting, "休養", "指定日數": 39 days, to the
    // order's last day (the number keys "刪除", 3, 9, "決定"), yes.
    s += e2e::ClickAt(at, 757, 563) + e2e::ClickAt(at + 2500, 455, 520);
    at += 5000;
    talk(1, 2000);
    click(200, 400, 300, 2000);
    click(200, 400, 322, 2000);
    talk(1, 2000);
    s += e2e::ClickAt(at + 200, 494, 325) + e2e::ClickAt(at + 700, 380, 362) + e2e::ClickAt(at + 1200, 380, 287) +
         e2e::ClickAt(at + 1900, 337, 444);
    at += 3500;
    click(200, 296, 516, 2000);
    talk(1, 1500);
    rightClicks(14);
    // "出去", "城": the lord's chance talk takes this visit (his menu is
    // cancelled, "出去"); "城" again: the report on the order's last day.
    s += Capture(at, "last-day");
    click(200, 757, 563, 0);
    click(2700, 745, 520, 5000);
    talk(1, 1500);
    s += std::to_string(at + 200) + " rclick 400 300\n";
    click(1700, 757, 563, 0);
    click(4200, 745, 520, 6500);
    // "說說你的成果吧", the grade, the merit it brings; saved to slot 3.
    for (int i = 2; i < 5; ++i) {
        s += Capture(at, "p" + std::to_string(i));
        talk(1, 1500);
    }
    s += Capture(at, "reported");
    at += 500;
    save(140, 260);
    s += std::to_string(at) + " close\n" + std::to_string(at) + " answer yes\n";
    EXPECT_EQ(RunCaptured(s, e2e::kServiceSeed), 1) << errors_;

    // The gift's month: the purse untouched before it; the money came as its
    // line was said, and the line stood over the grown purse on the panel.
    std::vector<std::string> purse;
    for (const std::string& e : CapturesAndPurse(errors_))
        if (e == "before-gift" || e == "gift" || e.rfind("gold ", 0) == 0) purse.push_back(e);
    EXPECT_EQ(purse, (std::vector<std::string>{"before-gift", "gold 700", "gift"})) << errors_;
    const e2e::Picture beforeGift = Shot("before-gift"), gift = Shot("gift");
    // The sum on the panel ("20貫" then "70貫": one digit of it changes) and
    // the lines of the narration box in the middle of the floor.
    const e2e::Area money{225, 38, 75, 18}, lines{310, 415, 190, 60};
    EXPECT_GT(e2e::Differing(beforeGift, gift, money), 5);
    EXPECT_EQ(e2e::Count(beforeGift, lines, e2e::IsPaper), 0);
    EXPECT_GT(e2e::Count(gift, lines, e2e::IsPaper), 1000);
    EXPECT_GT(e2e::Count(gift, lines, e2e::IsInk), 60);

    // Saved with the order in hand, loaded and saved again: the second save
    // holds the same world, navigator, events and shell (date, place, money,
    // class, superior and the order's days among them); only the play clock
    // (the first word of the shell's 72 bytes at the end) has run on.
    const e2e::fs::path saves = dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA";
    const std::string first = e2e::Slurp(saves / "SaveDat0.QZR"), again = e2e::Slurp(saves / "SaveDat1.QZR");
    ASSERT_GT(first.size(), 512u + 72u);
    ASSERT_EQ(first.size(), again.size());
    const size_t clock = first.size() - 72;
    size_t differ = 0, firstAt = 0;
    for (size_t i = 512; i < first.size(); ++i)
        if ((i < clock || i >= clock + 4) && first[i] != again[i] && differ++ == 0) firstAt = i;
    EXPECT_EQ(differ, 0u) << firstAt;
    // The header's summary: 135年3月1日 (the council's day), a lord's 都尉.
    EXPECT_EQ(first.substr(180, 6), again.substr(180, 6));
    EXPECT_EQ(first[182], 1);
    EXPECT_EQ(first[183], 0);
    EXPECT_EQ(first[184], 2);
    EXPECT_EQ(first[185], 0);
    // The last save: 4月30日, the order's last day, the same person and class.
    const std::string last = e2e::Slurp(saves / "SaveDat3.QZR");
    ASSERT_GT(last.size(), 512u);
    EXPECT_EQ(last.substr(32, 2), first.substr(32, 2));
    EXPECT_EQ(last[182], first[182]);
    EXPECT_EQ(last[184], 3);
    EXPECT_EQ(last[185], 29);

    // In the worlds of the saves: the order with its 60 days at the council;
    // on its last day it was reported (no order left) and his merit grew.
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    ASSERT_TRUE(LoadWorldConstants());
    const Career ordered = CareerOf(again), reported = CareerOf(last);
    EXPECT_EQ(ordered.job, 10);
    EXPECT_EQ(ordered.days, 60);
    EXPECT_EQ(ordered.status, 1);
    EXPECT_EQ(reported.status, 0);
    EXPECT_GT(reported.merit, ordered.merit);
    // The family's gift is all the purse took all evening: 20貫 from the start
    // (a man of no class's starting money) to the gift, 70貫 after it, at the
    // council and on the last day.
    EXPECT_EQ(ordered.gold, 700);
    EXPECT_EQ(reported.gold, 700);

    // On the screen: the order's last day on the status panel's order plate
    // (red from ten days left), the lord's two lines of the report, and the
    // notice of the merit.
    const e2e::Picture lastDay = Shot("last-day"), reportedShot = Shot("reported");
    EXPECT_GT(e2e::Differing(lastDay, reportedShot, e2e::Area{12, 108, 104, 24}), 100);
    const e2e::Area talkWindow{420, 505, 340, 40};
    for (const char* line : {"p2", "p3"}) EXPECT_GT(e2e::Count(Shot(line), talkWindow, e2e::IsInk), 15) << line;
    EXPECT_GT(e2e::Differing(Shot("p2"), Shot("p3"), talkWindow), 100);
    EXPECT_GT(e2e::Count(Shot("p4"), e2e::Area{300, 440, 200, 20}, e2e::IsInk), 20);
}

}  // namespace
