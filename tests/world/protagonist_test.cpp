/*
 * Checks the protagonist's record: its new-game values, the limits its setters keep, and what a
 * day's update does to it. Most tests put values into the record or the world tables, set the date
 * with StartDay, run DailyUpdate and read the results back, along with the notices gathered in
 * g_notices. Work that belongs to a month or a year hangs on day 0, so the date chosen decides
 * which parts of the update run. The navigator, land map and system file are global and are put
 * back by the tests or the fixture.
 */
#include "engine/base.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "ui/message_text.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/player.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "world/world_notices.h"
#include "tests/world/sample_world.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Filled by the observer in SetUp. Tests that loop over cases clear it in each round, so a notice
// from one case cannot satisfy the next.
std::vector<std::tuple<int, int, int, int>> g_notices;

// Makes person 1 the protagonist on a fresh sample world. State() gives the protagonist object and
// its own State() the raw record, which is why tests write State().State() to set fields directly.
class Protagonist : public worldtest::SampleWorldTest {
protected:
    static constexpr int kMe = 1;  // a class-3 officer of force 0

    void SetUp() override {
        SampleWorldTest::SetUp();
        g_Shell.SetProtagonistId(kMe);
        g_SystemFile.MakeDefaults();
        g_notices.clear();
        SetWorldNoticeObserver([](int kind, int a, int b, int c) { g_notices.emplace_back(kind, a, b, c); });
    }
    void TearDown() override {
        SetWorldNoticeObserver(nullptr);
        g_SystemFile.MakeDefaults();
        SampleWorldTest::TearDown();
    }
    static CProtagonist& State() { return GetProtagonistTable(); }
    static COfficer& Me() { return GetOfficerById(kMe); }
    // Sets the date that DailyUpdate will read. Month and day count from 0, so StartDay(0, 0) is
    // the new year. It also zeroes the fast-forward flag, so a test that wants the flag must set
    // it after this call.
    static void StartDay(int month, int day) {
        WorldHeaderRecord& h = g_World.CWorldHeader::Record();
        h.month = static_cast<uint8_t>(month);
        h.day = static_cast<uint8_t>(day);
        h.quarter = 0;
        h.fastForward = 0;
    }
    static bool Told(int kind, int message) {
        // A sound notice carries its number in the first argument, the other kinds in the second.
        for (auto& [k, a, b, c] : g_notices)
            if (k == kind && (kind == NOTICE_SOUND ? a : b) == message) return true;
        return false;
    }
};

TEST_F(Protagonist, TheNewGameValuesOfTheRecord) {
    const ProtagonistRecord& s = State().State();
    EXPECT_EQ(s.health, 100);
    EXPECT_EQ(s.workKind, 19);
    EXPECT_EQ(s.workClient, FORCE_NONE);
    EXPECT_EQ(s.rival, PERSON_NONE);
    // Index 99 is the last of the hundred item slots, so this also shows that the list is filled
    // to its end.
    EXPECT_EQ(s.items[99], ITEM_NONE);
    // 255 means no countdown is running; the escort test below sees the same byte return to it.
    EXPECT_EQ(s.counterBytes[3], 255);
    EXPECT_EQ(s.ownFaction, FACTION_NONE);
    // Only bounded to 10 to 39, because this counter has no single starting value.
    EXPECT_GE(s.counters[17], 10u);
    EXPECT_LT(s.counters[17], 40u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.reserved[i], 205);
}

// Health stays within 1 and 100, and illness lowers the top to 80. A sick man set to 95 gets 80,
// while 60 is below the cap and stays.
TEST_F(Protagonist, HealthKeepsItsFloorAndTheCapOfIllness) {
    struct Case {
        bool ill;
        int set, expected;
    } cases[] = {{false, 0, 1},     {false, 1, 1},  {false, 2, 2}, {false, 95, 95},
                 {false, 250, 100}, {true, 95, 80}, {true, 60, 60}};
    for (const Case& c : cases) {
        Me().SetIll(c.ill ? 1 : 0);
        State().SetHealth(c.set);
        EXPECT_EQ(State().GetHealth(), c.expected) << c.ill << "/" << c.set;
    }
    Me().SetIll(0);
    State().SetHealth(30);
    // 30 less 250 stops at 1, and that 1 is what is stored: adding 40 gives 41, not a value still
    // weighed down by the overshoot.
    ChangeProtagonistHealth(-250);
    EXPECT_EQ(State().GetHealth(), 1);
    ChangeProtagonistHealth(40);
    EXPECT_EQ(State().GetHealth(), 41);
}

// 999950 and 150 make 1000100. The purse stops at 1000000 and the 100 left over go to the deposit.
TEST_F(Protagonist, GoldOverTheCapGoesToTheDepositInTens) {
    SetProtagonistGold(999950);
    SetProtagonistDeposit(5000);
    ReceiveGold(150);
    EXPECT_EQ(GetProtagonistGold(), 1000000);
    EXPECT_EQ(GetProtagonistDeposit(), 5100);
    // The deposit moves in whole tens: of 19 only 10 go in, and taking 5 takes nothing.
    AddToProtagonistDeposit(19);
    EXPECT_EQ(GetProtagonistDeposit(), 5110);
    TakeFromProtagonistDeposit(5);
    EXPECT_EQ(GetProtagonistDeposit(), 5110);
    PayGold(2000000);
    EXPECT_EQ(GetProtagonistGold(), 0);
    SetProtagonistDeposit(20000000);
    EXPECT_EQ(GetProtagonistDeposit(), 9999999);
    SetProtagonistDeposit(100);
    SetProtagonistGold(50);
    // The deposit gives its 100 first. Of the 25 still owed the purse pays 20, since it moves in
    // tens as well, so 50 becomes 30.
    PayFromDepositFirst(125);
    EXPECT_EQ(GetProtagonistDeposit(), 0);
    EXPECT_EQ(GetProtagonistGold(), 30);
    EXPECT_EQ(GetProtagonistWealth(), 30);
}

TEST_F(Protagonist, MeritMarksGrantOneTitleACall) {
    // A jump to 60 brings title 39 alone, and 38 follows with the next call, at 61. The third call
    // shows that calls alone are not enough, as the mark for title 37 is not reached at 62.
    AddProtagonistCounter(0, 60);
    EXPECT_EQ(Me().HoldsTitle(39), 1);
    EXPECT_EQ(Me().HoldsTitle(38), 0);
    EXPECT_TRUE(Told(NOTICE_SOUND, 123));
    // The title granted is also entered as seen in the system file, outside the world data.
    EXPECT_EQ(g_SystemFile.bIsPersonSeen(839), 1);
    AddProtagonistCounter(0, 1);
    EXPECT_EQ(Me().HoldsTitle(38), 1);
    EXPECT_EQ(Me().HoldsTitle(37), 0);
    AddProtagonistCounter(0, 1);
    EXPECT_EQ(Me().HoldsTitle(37), 0);
    AddProtagonistCounter(1, 30);
    EXPECT_EQ(Me().HoldsTitle(35), 1);
    // Counters 8..15 stop at 60,000; the others do not.
    State().nAddCounter(9, 70000);
    EXPECT_EQ(State().GetCounter(9), 60000u);
    State().nAddCounter(3, 70000);
    EXPECT_EQ(State().GetCounter(3), 70000u);
    // The counters are unsigned, so a subtraction larger than the value has to stop at 0 instead
    // of wrapping round.
    State().nSubCounter(3, 80000);
    EXPECT_EQ(State().GetCounter(3), 0u);
}

// A stipend of 30 pays 300, ten times the figure in the row. The second update, on day 1, must
// leave the deposit at 1300.
TEST_F(Protagonist, AMonthStartPaysTheStipendIntoTheDeposit) {
    GetPersonTable().StatusRows()[kMe].stipend = 30;
    ASSERT_EQ(Me().GetClass(), 3);
    SetProtagonistDeposit(1000);
    StartDay(4, 0);
    State().DailyUpdate();
    EXPECT_EQ(GetProtagonistDeposit(), 1300);
    StartDay(4, 1);
    State().DailyUpdate();
    EXPECT_EQ(GetProtagonistDeposit(), 1300);
}

// At the new year state 2 falls back to 1 and state 3 moves on to 4, while 0, 1 and 4 stay. The
// start of month 6 changes nothing, so the move belongs to the year and not to each month.
TEST_F(Protagonist, TheNewYearMovesTheStateByte) {
    struct Case {
        int before, after;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 4}, {4, 4}};
    for (const Case& c : cases) {
        State().SetYearState(c.before);
        StartDay(0, 0);
        State().DailyUpdate();
        EXPECT_EQ(State().GetYearState(), c.after) << c.before;
        State().SetYearState(c.before);
        StartDay(6, 0);
        State().DailyUpdate();
        EXPECT_EQ(State().GetYearState(), c.before) << c.before;
    }
    // A value above the range is brought down to 4, the highest state.
    State().SetYearState(5);
    EXPECT_EQ(State().GetYearState(), 4);
}

TEST_F(Protagonist, SeeingPersonSeventyThreeUnlocksAFacePart) {
    // Milestone 0 decides how the part is unlocked: when set, the part goes to state 1 and a
    // notice names it; when clear, it goes to state 2 without that notice.
    for (int milestone : {1, 0}) {
        // Puts the person back to unseen, without which the second round's grant would do nothing.
        g_SystemFile.MakeDefaults();
        g_SystemFile.SetMilestone(0, milestone);
        g_notices.clear();
        GrantCatalogueEntry(73, 1);
        EXPECT_EQ(g_SystemFile.bIsPersonSeen(73), 1);
        EXPECT_EQ(g_SystemFile.GetFaceState(3), milestone ? 1 : 2) << milestone;
        EXPECT_EQ(Told(NOTICE_NOTICE, 10758), milestone == 1);
        if (milestone) {
            // The notice names the part's category and the part.
            EXPECT_EQ(plat::Big5ToUtf8(g_MessageText.GetStringArg(0)), "頭部");
            EXPECT_EQ(plat::Big5ToUtf8(g_MessageText.GetStringArg(1)), "大百");
        }
        EXPECT_TRUE(Told(NOTICE_SOUND, 129));
        EXPECT_TRUE(Told(NOTICE_TEXT, 10707));
        // Seeing him again changes nothing.
        g_notices.clear();
        GrantCatalogueEntry(73, 1);
        EXPECT_TRUE(g_notices.empty());
    }
    // Only face part 3 belongs to this person; its neighbour stays locked.
    EXPECT_EQ(g_SystemFile.GetFaceState(4), 0);
}

TEST_F(Protagonist, RecordOperationsAtTheirEdges) {
    // Slots 0 to 14 get the values 3 to 17, which leaves slot 15 as the first free one. Value 5 is
    // then found in slot 2.
    for (int i = 0; i < 15; ++i) State().SetFactionSlot(i, i + 3);
    EXPECT_EQ(State().nFindOrAddFactionSlot(40), 15);
    EXPECT_EQ(State().nFindOrAddFactionSlot(5), 2);
    State().SetFactionSlot(7, 121);
    // 121 marks a slot as free. The search takes the first slot that either matches or is free, so
    // it answers 7 although it gave 15 for the same value before.
    EXPECT_EQ(State().nFindOrAddFactionSlot(40), 7);
    State().RecordTrainingStep(4);
    // Repeating the step just recorded does not count again; a different step does.
    State().RecordTrainingStep(4);
    EXPECT_EQ(State().State().trainingCount, 1);
    State().RecordTrainingStep(5);
    EXPECT_EQ(State().State().trainingCount, 2);
    EXPECT_EQ(State().GainSkillExperience(16, 50, 1), 0);
    EXPECT_EQ(IsPersonMet(800), 0);
    MarkPersonMet(12);
    EXPECT_EQ(IsPersonMet(12), 1);
    ClearPersonMet(12);
    EXPECT_EQ(IsPersonMet(12), 0);
    State().State().calling = 0;
    // The class sits in the low six bits of the class word, so the mask 0x3F changes it and leaves
    // the other bits alone. With class 0 and no calling the display class is 0, while calling 3
    // shows as 39.
    SetBits16(GetPersonTable().BaseRows()[kMe].classWord, 0, 0x3F);
    EXPECT_EQ(GetProtagonistDisplayClass(), 0);
    State().State().calling = 3;
    EXPECT_EQ(GetProtagonistDisplayClass(), 39);
    // The protagonist cannot be his own rival, so his own id is stored as nobody.
    State().SetRivalPerson(kMe);
    EXPECT_EQ(State().GetRivalPerson(), PERSON_NONE);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(State().AddItem(300 + i), 1);
    // The hundred slots are full, so the item is refused with 0 and nothing is overwritten.
    EXPECT_EQ(State().AddItem(5), 0);
    EXPECT_EQ(State().RemoveItem(301), 1);
    EXPECT_EQ(State().nCountItems(), 99);
}

// The cases work in pairs: rows two and three differ in class, and the first and fourth in the job
// status, so each condition is tried by itself.
TEST_F(Protagonist, AnIdleBandMemberIsCalledToTheCouncil) {
    struct Case {
        int faction, cls, job;
        bool called;
        int countdown, message;
    } cases[] = {
        {95, 15, 0, true, 25 + 5, 10014}, {110, 20, 0, true, 30 + 5, 10013},
        {110, 22, 0, false, 255, 0},  // an upper class is not called
        {95, 15, 1, false, 255, 0},   // nor one with a job
        {0, 3, 0, false, 255, 0},     // nor a lord's man
    };
    WorldHeaderRecord& h = g_World.CWorldHeader::Record();
    for (const Case& c : cases) {
        GetPersonTable().StatusRows()[kMe].faction = static_cast<uint8_t>(c.faction);
        SetBits16(GetPersonTable().BaseRows()[kMe].classWord, static_cast<uint32_t>(c.cls), 0x3F);
        Me().SetJobStatus(c.job);
        // Both countdowns start at their idle values, 0 for the band and 255 for the council, so a
        // change can only come from this update.
        h.bandCountdown = 0;
        h.councilCountdown = 255;
        g_notices.clear();
        StartDay(2, 3);
        State().DailyUpdate();
        EXPECT_EQ(h.councilCountdown, c.countdown) << c.faction << "/" << c.cls;
        EXPECT_EQ(h.bandCountdown != 0, c.called);
        if (c.called) {
            // The next call is set by chance within 55 to 75, so only its bounds can be checked.
            EXPECT_GE(h.bandCountdown, 55);
            EXPECT_LE(h.bandCountdown, 75);
            EXPECT_TRUE(Told(NOTICE_TALK, c.message));
            EXPECT_TRUE(Told(NOTICE_SOUND, 126));
        }
    }
}

// The escort's countdown goes from 1 to its end in one day. His kind is cleared, the countdown
// returns to 255, and the sound depends on where the player is.
TEST_F(Protagonist, AnEscortLeavesWhenItsCountdownRunsOut) {
    ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    MapPoint water = MAP_POINT_NONE, land = MAP_POINT_NONE;
    // Keeps the first water point and the first land point, row by row.
    for (int y = 0; y < g_LandMap.GetHeight(); ++y)
        for (int x = 0; x < g_LandMap.GetWidth(); ++x) {
            const MapPoint p{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
            if (g_LandMap.IsWaterAtPoint(p) && water == MAP_POINT_NONE) water = p;
            if (!g_LandMap.IsWaterAtPoint(p) && land == MAP_POINT_NONE) land = p;
        }
    ASSERT_NE(water, MAP_POINT_NONE);
    ASSERT_NE(land, MAP_POINT_NONE);
    struct Case {
        const char* what;
        uint32_t scene;
        MapPoint at;
        int sound;
    };
    // Water matters only on the world map. The last case stands on a water point as well, but at a
    // place, and still gives sound 82.
    const Case cases[] = {
        {"on the road", SCENE_ROUTE_TRAVEL, land, 15},
        {"on the world map over water", SCENE_WORLD_MAP, water, 15},
        {"on the world map on land", SCENE_WORLD_MAP, land, 82},
        {"at a place", SCENE_PLACE_VIEW, water, 82},
    };
    for (const Case& c : cases) {
        g_Navigator.sceneKind = c.scene;
        g_Navigator.SetMapPosition(c.at);
        g_Navigator.personListValue = 1;
        g_Navigator.controlsShown = 1;
        ProtagonistRecord& r = State().State();
        // Writes kind 5 into the escort bits, which begin at bit 2, and keeps the rest of the
        // status word.
        r.statusWord = static_cast<uint16_t>((r.statusWord & ~PROTAGONIST_ESCORT_KIND_MASK) | (5 << 2));
        r.counterBytes[3] = 1;
        // Zeroed first, so that the 5 read back later must have been put there by this update.
        g_MessageText.SetNumberArg(0, 0);
        g_notices.clear();
        StartDay(2, 3);
        State().DailyUpdate();
        EXPECT_EQ(r.counterBytes[3], 255) << c.what;
        EXPECT_EQ(r.statusWord & PROTAGONIST_ESCORT_KIND_MASK, 0) << c.what;
        EXPECT_TRUE(Told(NOTICE_TALK, 10024)) << c.what;
        EXPECT_EQ(g_MessageText.GetArg(ARG_NUMBER, 0), 5u) << c.what;  // the escort's kind
        EXPECT_TRUE(Told(NOTICE_SOUND, c.sound)) << c.what;
        // The update must leave the navigator's list value and controls as they were set above.
        EXPECT_EQ(g_Navigator.personListValue, 1u) << c.what;
        EXPECT_EQ(g_Navigator.controlsShown, 1u) << c.what;
    }
    g_Navigator.sceneKind = SCENE_PLACE_VIEW;
    g_Navigator.SetMapPosition(MAP_POINT_NONE);
    g_LandMap.FreeCells();
}

TEST_F(Protagonist, FastForwardCostsHealthUnlessTheWorkOfKindSevenIsUnderWay) {
    struct Case {
        int kind, status, fastForward, health;
    };
    // Fast-forward takes one point, 90 to 89. Work of kind 7 spares it with status 1 or 3, but not
    // with 0 or 2, and kind 6 spares it with neither. The last two cases show that without
    // fast-forward nothing is lost.
    const Case cases[] = {
        {7, 0, 1, 89}, {7, 1, 1, 90}, {7, 2, 1, 89}, {7, 3, 1, 90},
        {6, 1, 1, 89}, {6, 3, 1, 89}, {7, 2, 0, 90}, {7, 0, 0, 90},
    };
    for (const Case& c : cases) {
        CProtagonist& p = State();
        p.State().workKind = static_cast<uint8_t>(c.kind);
        p.SetWorkStatus(c.status);
        p.State().workDaysLeft = 20;
        p.SetHealth(90);
        ASSERT_EQ(p.GetHealth(), 90);
        ASSERT_EQ(p.GetWorkStatus(), c.status);
        StartDay(3, 5);
        // Has to follow StartDay, which zeroes the flag.
        g_World.CWorldHeader::Record().fastForward = static_cast<uint8_t>(c.fastForward);
        p.DailyUpdate();
        EXPECT_EQ(p.GetHealth(), c.health)
            << "kind " << c.kind << " status " << c.status << " fast-forward " << c.fastForward;
    }
    g_World.CWorldHeader::Record().fastForward = 0;
    State().ClearWork();
}

TEST_F(Protagonist, HouseProjectsAgentsAndMembersKeepTheirCaps) {
    CProtagonist& p = State();
    p.ResetHouse();
    EXPECT_EQ(p.GetProjectKind(0), 6);
    EXPECT_EQ(p.GetAgentJob(3), JOB_NONE);
    // The adding and subtracting methods return the amount after the limit is applied, so 12000
    // comes back as 10000, and taking 20000 from that gives 0.
    EXPECT_EQ(p.nAddProjectAmount(1, 12000), 10000);
    EXPECT_EQ(p.nSubProjectAmount(1, 20000), 0);
    EXPECT_EQ(p.nAddAgentValue(2, 5000), 3000);
    EXPECT_EQ(p.nAddInvestedAmount(10001), 10000);
    p.SetProjectFaction(0, 75);
    p.SetProjectFaction(1, 130);
    // Faction 130 does not count as a project's target, so only the first of the two projects is
    // counted.
    EXPECT_EQ(p.nCountProjects(), 1);
    p.SetProjectPlace(2, 274);
    EXPECT_EQ(p.GetProjectPlace(2), PLACE_NONE);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.AddHouseMemberKey(100 + i), 1);
    // Five keys are the most the list takes; the sixth is refused and the count below stays at 5.
    EXPECT_EQ(p.AddHouseMemberKey(200), 0);
    EXPECT_EQ(p.HasHouseMemberKey(103), 1);
    EXPECT_EQ(p.HasHouseMemberKey(65535), 0);
    EXPECT_EQ(p.nCountHouseMemberKeys(), 5);
    EXPECT_EQ(p.AddHouseMember(30), 1);
    EXPECT_EQ(p.GetLastHouseMember(), 30);
    // Indices outside their lists read the none values and change nothing.
    p.SetAgentPerson(4, 12);
    EXPECT_EQ(p.GetAgentPerson(4), PERSON_NONE);
    EXPECT_EQ(p.GetProjectAmount(3), 0);
    // The value 3 lands in bits 1 and 2 of the flags, which gives 0x06.
    p.SetHouseFlags12(3);
    EXPECT_EQ(p.State().houseFlags & 0x06, 0x06);
}

TEST_F(Protagonist, AHallMastersMonth) {
    // Nobody of class 33 lives at his home: he keeps his disciples alone.
    const int home = Me().GetHomePlaceId();
    // Any teacher living there would add to the hall's standing, so those of class 33 are stripped
    // of their class before the month is run.
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (p.GetClass() == 33 && p.GetHomePlaceId() == home) p.SetClass(0, 0, 0);
    }
    ProtagonistRecord& s = State().State();
    s.calling = 1;
    s.hallIncome = 2500;
    s.hallSize = 3;
    s.disciples = 1000;
    s.instructorMonths = 2;
    s.instructedFaction = 0;
    GetPersonTable().CoreRows()[0].intimacy = 50;
    // Removes what would be added to the base ability, so that the 40 set next is the figure the
    // update works with.
    worldtest::StripAbilityBonuses(kMe);
    Me().SetBaseAbility(1, 40);
    SetProtagonistDeposit(0);
    StartDay(5, 0);
    State().DailyUpdate();
    // The hall grows by one size for each 1000 of income: 2500 pays for two steps, from 3 to 5,
    // and leaves 500.
    EXPECT_EQ(s.hallSize, 5);
    EXPECT_EQ(s.hallIncome, 500);
    // No teachers: the standing is the disciples, paid into the deposit.
    EXPECT_EQ(GetProtagonistDeposit(), 1000);
    // 1,000 disciples are more than 20 x 40: a tenth leave, then newcomers
    // come up to the hall's room.
    EXPECT_GE(s.disciples, 900 + 3);
    EXPECT_LE(s.disciples, 900 + 1 + 25 + 1 + 100);
    EXPECT_EQ(s.instructorMonths, 0);
    EXPECT_EQ(s.instructedFaction, FACTION_NONE);
    EXPECT_TRUE(Told(NOTICE_NOTICE, 10035));
    EXPECT_EQ(g_MessageText.GetPersonArg(2), 0u);  // the taught house's head
    // The end of the teaching also costs intimacy with the head of the taught house, which drops
    // from 50 to 25.
    EXPECT_EQ(GetPersonTable().CoreRows()[0].intimacy, 25);

    // Illness halves the ability that keeps the disciples: 60 counts as 30,
    // and 1,000 disciples are more than 20 x 30, so a tenth leave.
    s.disciples = 1000;
    s.hallSize = 3;
    Me().SetBaseAbility(1, 60);
    Me().SetIll(1);
    ASSERT_EQ(Me().nGetAbility(1), 30);
    Me().SetFame(0);
    StartDay(6, 0);
    State().DailyUpdate();
    // With the full ability of 60 the limit would be 1200 and most would stay. The upper bound of
    // 917 is below 980, so it tells the two outcomes apart.
    EXPECT_LE(s.disciples, 900 + 1 + 15 + 1);  // a fiftieth leaving would keep 980
}

TEST_F(Protagonist, SectsAndTechniques) {
    int known = CountProtagonistTechniques();
    int fresh = 0;
    while (Me().KnowsTechnique(fresh)) ++fresh;
    // The loop above stopped at the first technique he does not know, so learning it must raise
    // the count by exactly one.
    Me().SetKnowsTechnique(fresh, 1);
    EXPECT_EQ(CountProtagonistTechniques(), known + 1);
    // Sects 2 and 6 of the sample hold their scrolls.
    EXPECT_EQ(AnySectHasMasteryScroll(), 1);
    for (int s : {2, 6}) GetMartialSectTable().SetMasteryScroll(s, 0);
    EXPECT_EQ(AnySectHasMasteryScroll(), 0);
    GetMartialSectTable().SetMasteryScroll(4, 1);
    EXPECT_EQ(AnySectHasMasteryScroll(), 1);
    EXPECT_EQ(SectHasMasteryScroll(4), 1);
    // A sect number outside the table answers 0.
    EXPECT_EQ(SectHasMasteryScroll(30), 0);
    uint8_t* sect = GetMartialSectTable().Rows() + 8 * 4;
    // The leader's id is written straight into the row as two bytes, low byte first, so person 1
    // is 1 followed by 0.
    sect[0] = kMe;
    sect[1] = 0;
    EXPECT_EQ(IsProtagonistSectLeader(), 1);
}

// Ten units make one of the larger coin, and each unit left over counts as 100 of the smaller: 123
// gives 12 and 300. The numbers are padded with blanks to four and three places, and an amount of
// 5 gives blanks alone.
TEST_F(Protagonist, MoneyTexts) {
    EXPECT_EQ(FormatMoneyText(5), "      ");
    EXPECT_EQ(FormatMoneyText(120), "  12" + plat::Utf8ToBig5("貫") + "  0" + plat::Utf8ToBig5("文"));
    EXPECT_EQ(FormatMoneyText(123), "  12" + plat::Utf8ToBig5("貫") + "300" + plat::Utf8ToBig5("文"));
}

}  // namespace
