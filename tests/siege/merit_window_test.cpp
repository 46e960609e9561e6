// The merit result window: a capture after the count-up with a revealed
// row's stamp, bonus and highlighted bar.
#include "siege/merit_result.h"

#include "tests/ui/sample_screen_fixture.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "ui/modal_loop.h"

#include <gtest/gtest.h>


namespace {

class MeritWindowTest : public SampleScreenTest {};

// Where row `row`'s stamp ("戰功第一" and on) stands.
e2e::Area MeritStampArea(int row) { return {212, 38 + 108 * row, 78, 22}; }

TEST_F(MeritWindowTest, CountedUpWithTheBestRowsStamp) {
    MeritRow rows[5];
    const uint32_t achievements[5] = {500, 500, 300, 200, 40};
    for (int i = 0; i < 5; ++i) {
        rows[i].person = static_cast<uint32_t>(i);
        rows[i].achievement = achievements[i];
        rows[i].merit = 3 * achievements[i] / 100 + 10;
    }
    rows[4].person = 1084;  // not an officer: "-" as merit
    RankMeritRows(rows);
    CMeritResultWindow w(rows);
    w.Build(0x500, MERIT_KIND_SIEGE_ATTACK);
    w.CountUp();
    EXPECT_EQ(w.step, 20);
    w.RevealRow(1);
    EXPECT_TRUE(w.revealed[1]);
    w.EnableOkButton(1);
    Shoot("merit_result_window");
    // The window with its portraits and bars; the stamp on the revealed row
    // only.
    const e2e::Picture p = Captured("merit_result_window");
    EXPECT_GT(e2e::Colours(p, {20, 25, 330, 550}), 150);
    EXPECT_GT(e2e::Colours(p, MeritStampArea(1)), 25);
    EXPECT_LT(e2e::Colours(p, MeritStampArea(0)), 10);
    w.Hide();
}

// Four officers of one lord's force and a non-officer; their rows of
// achievements 500, 500, 300, 200, 40.
void ForceRows(MeritRow rows[5]) {
    const uint32_t achievements[5] = {500, 500, 300, 200, 40};
    int n = 0;
    int faction = FACTION_NONE;
    for (int id = 0; id < 1000 && n < 4; ++id) {
        const int f = GetPerson(id).GetFactionId();
        if (!bIsForceFactionId(f) || (faction != FACTION_NONE && f != faction)) continue;
        faction = f;
        rows[n++].person = static_cast<uint32_t>(id);
    }
    ASSERT_EQ(n, 4);
    rows[4].person = 1084;
    for (int i = 0; i < 5; ++i) {
        rows[i].achievement = achievements[i];
        rows[i].merit = 3 * achievements[i] / 100 + 10;
    }
}

// The whole run: count-up, praise of ranks 0 and 2 (one message a key), the
// OK button or a right click with a yes, then the merits with their bonuses.
TEST_F(MeritWindowTest, PraiseThenOkOrARightClickWithYesEndTheRunAndPay) {
    struct Case {
        const char* close;
    };
    const Case cases[] = {{"ok"}, {"right"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.close);
        MeritRow rows[5];
        ForceRows(rows);
        if (HasFatalFailure()) return;
        int before[4];
        for (int i = 0; i < 4; ++i) before[i] = GetPerson(static_cast<int>(rows[i].person)).GetWarriorMerit();
        ForgetCaptured(std::string("merit_praised_") + k.close);
        std::string lines;
        for (int i = 1; i <= 14; ++i) lines += At(400u * i) + "key 13\n";
        lines += At(6500) + "capture merit_praised_" + k.close + "\n";
        if (std::string(k.close) == "ok") lines += Click(7000, 757, 565) + "\n";
        else lines += Click(7000, 500, 300, "r") + "\n" + At(7600) + "key 13\n";
        Script(lines);
        const uint64_t start = plat::headless::Now();
        ShowMeritResult(rows, MERIT_KIND_SIEGE_ATTACK);
        EXPECT_GE(plat::headless::Now() - start, 7000u);
        const uint32_t ranks[5] = {0, 0, 2, 3, 4}, bonuses[5] = {50, 50, 15, 0, 0};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(rows[i].rank, ranks[i]) << i;
            EXPECT_EQ(rows[i].bonus, bonuses[i]) << i;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(GetPerson(static_cast<int>(rows[i].person)).GetWarriorMerit(),
                      std::min(before[i] + static_cast<int>(rows[i].merit + rows[i].bonus), 9999))
                << i;
        // Stamps on the praised rows of ranks 0 and 2, none on the fourth.
        const e2e::Picture p = Captured(std::string("merit_praised_") + k.close);
        for (int row : {0, 1, 2}) EXPECT_GT(e2e::Colours(p, MeritStampArea(row)), 25) << row;
        EXPECT_LT(e2e::Colours(p, MeritStampArea(3)), 10);
    }
}

}  // namespace
