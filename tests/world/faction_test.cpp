/*
 * Checks how factions and forces keep their relations, funds, timers, merchant houses, names,
 * policies and lords in the sample world. Relations belong to a pair, so many tests write from one
 * side and read from both. Some states are prepared by writing table rows directly, which avoids
 * the side effects of the ordinary setters; the method under test is then called and its results
 * read through getters. Tests of yearly or daily behaviour first set the date in the world header,
 * because the update methods take it from there. The protagonist id is global and changes several
 * outcomes.
 */
#include "shell/game_shell.h"
#include "shell/scenario_file.h"
#include "tools/scenario_writer.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "platform/platform.h"
#include "world/faction.h"
#include "world/labels.h"
#include "world/person_table.h"
#include "world/force.h"
#include "world/person.h"
#include "world/post_table.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "tests/world/sample_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Factions : public worldtest::SampleWorldTest {
protected:
    // Gives an empty force a lord (any person) so that it is active.
    static CForce& Activate(int force, int lord) {
        // Writing the record directly leaves the person's own faction and class as they were,
        // unlike SetLord or FoundUnderHead.
        GetForceTable().Records()[force].lord = static_cast<uint16_t>(lord);
        return GetForceByIndex(force);
    }
    static CFaction& F(int id) { return GetFactionById(id); }
};

TEST_F(Factions, TheSampleRelationsMirrorEachOther) {
    EXPECT_EQ(F(0).GetRelationStatus(1), RELATION_ALLIED);
    EXPECT_EQ(F(1).GetRelationStatus(0), RELATION_ALLIED);
    EXPECT_EQ(F(2).GetRelationStatus(1), RELATION_SERVES);
    EXPECT_EQ(F(1).GetRelationStatus(2), RELATION_MASTER_OF);
    EXPECT_EQ(F(0).GetFriendshipLevel(1), 5);
    EXPECT_EQ(F(2).GetFriendshipLevel(1), 4);
    EXPECT_EQ(F(2).GetMasterForce(), 1);
    EXPECT_EQ(F(4).GetRelationStatus(5), RELATION_ALLIED);
    EXPECT_EQ(F(5).GetRelationStatus(4), RELATION_ALLIED);
    EXPECT_EQ(F(5).GetFriendshipLevel(4), 6);
    // Indexed by the status seen from the other side: none (0) and allied (1) mirror themselves,
    // while serves (2) and master of (3) swap.
    const int mirror[4] = {0, 1, 3, 2};
    for (int a = 0; a < FACTION_COUNT; ++a)
        for (int b = 0; b < FACTION_COUNT; ++b) {
            // A faction has no relation with itself to compare.
            if (a == b) continue;
            ASSERT_EQ(F(a).GetRelationStatus(b), mirror[F(b).GetRelationStatus(a)]) << a << "/" << b;
            ASSERT_EQ(F(a).GetFriendship(b), F(b).GetFriendship(a)) << a << "/" << b;
        }
    // Twenty-five distinct emblems for the twenty-five forces (the eight of
    // factions.csv and the realms raised beside them).
    for (int a = 0; a < 25; ++a)
        for (int b = a + 1; b < 25; ++b) EXPECT_NE(F(a).GetEmblemIndex(), F(b).GetEmblemIndex()) << a << "/" << b;
    EXPECT_EQ(GetForceTable().nCountActiveForces(), 25);
}

TEST_F(Factions, AForceMadeVassalDropsItsTiesAndItsMasterTakesItsVassals) {
    for (int friendship : {0, 1, 2, 5}) {
        SCOPED_TRACE(friendship);
        for (int f = 3; f <= 7; ++f) Activate(f, f);
        // Every round starts from cleared relations, because the round before leaves 4 as master
        // of both 3 and 6.
        for (int f = 3; f <= 7; ++f) F(f).ResetRelations();
        F(3).ChangeRelation(5, RELATION_ALLIED);
        F(3).ChangeRelation(6, RELATION_MASTER_OF);  // 6 serves 3
        // This alliance is made from 7's side and the one with 5 from 3's side, so dropping ties
        // is checked for either origin.
        F(7).ChangeRelation(3, RELATION_ALLIED);
        F(3).SetFriendship(4, friendship);
        F(3).ChangeRelation(4, RELATION_SERVES);
        EXPECT_EQ(F(3).GetRelationStatus(4), RELATION_SERVES);
        EXPECT_EQ(F(4).GetRelationStatus(3), RELATION_MASTER_OF);
        for (int other : {5, 6, 7}) {
            EXPECT_EQ(F(3).GetRelationStatus(other), 0) << other;
            EXPECT_EQ(F(other).GetRelationStatus(3), 0) << other;
        }
        // The vassal of the new vassal is not set free but passes to the new master.
        EXPECT_EQ(F(4).GetRelationStatus(6), RELATION_MASTER_OF);
        EXPECT_EQ(F(6).GetRelationStatus(4), RELATION_SERVES);
        // Becoming a vassal lifts friendship to at least 3: 0, 1 and 2 all become 3, while 5 stays
        // 5.
        int expected = friendship < 3 ? 3 : friendship;
        EXPECT_EQ(F(3).GetFriendship(4), expected);
        EXPECT_EQ(F(4).GetFriendship(3), expected);
    }
}

TEST_F(Factions, KindRulesAndCapsOfTheRelationWriters) {
    Activate(3, 3);
    CFaction& force = F(3);
    force.SetAllianceTermBoth(95, 6);  // a mountain band
    EXPECT_EQ(force.GetAllianceTerm(95), 0);
    force.SetAllianceTermBoth(75, 6);  // a merchant house
    EXPECT_EQ(force.GetAllianceTerm(75), 0);
    force.SetAllianceTermBoth(4, 6);
    // The term was set from force 3 and is read from force 4, which shows that both rows are
    // written.
    EXPECT_EQ(F(4).GetAllianceTerm(3), 6);
    force.SetHostilityMonths(4, 40);
    // A value above 60 is refused rather than cut down, so the 40 set before stays.
    force.SetHostilityMonths(4, 61);
    EXPECT_EQ(force.GetHostilityMonths(4), 40);
    // Adding does cut down: 40 + 50 would be 90 and ends at 60.
    force.AddHostilityMonths(4, 50);
    EXPECT_EQ(force.GetHostilityMonths(4), 60);
    // Friendship stops at 20, so 21 is stored as 20.
    force.SetFriendship(4, 21);
    EXPECT_EQ(force.GetFriendship(4), 20);
    force.ChangeRelation(4, RELATION_MASTER_OF);
    // Between master and vassal friendship cannot sink under 3, so a request for 1 leaves 3 on
    // both sides.
    force.SetFriendship(4, 1);
    EXPECT_EQ(F(4).GetFriendship(3), 3);
    // A band that serves one force and is made to serve another drops the
    // first but keeps its alliances.
    F(95).ChangeRelation(3, RELATION_SERVES);
    F(95).ChangeRelation(96, RELATION_ALLIED);
    F(95).ChangeRelation(4, RELATION_SERVES);
    EXPECT_EQ(F(95).GetRelationStatus(3), 0);
    EXPECT_EQ(F(3).GetRelationStatus(95), 0);
    EXPECT_EQ(F(95).GetRelationStatus(96), RELATION_ALLIED);
    EXPECT_EQ(F(4).GetRelationStatus(95), RELATION_MASTER_OF);
}

// Factions of no relation whose friendship has fallen to the lowest level
// (friendship 0..2) have broken off; friendship 3 is the next level.
TEST_F(Factions, TheRelationLabelNamesABreakByTheFriendshipLevel) {
    Activate(3, 3);
    Activate(4, 4);
    // With the relation cleared, the label depends on the friendship alone.
    F(3).ChangeRelation(4, 0);
    ASSERT_EQ(F(3).GetRelationStatus(4), 0);
    const struct {
        int friendship;
        const char* label;
    } cases[] = {{0, "絕交"}, {2, "絕交"}, {3, "無"}, {10, "無"}};
    for (const auto& c : cases) {
        F(3).SetFriendship(4, c.friendship);
        ASSERT_EQ(F(3).GetFriendship(4), c.friendship);
        EXPECT_EQ(plat::Big5ToUtf8(GetRelationLabel(3, 4)), c.label) << c.friendship;
    }
}

TEST_F(Factions, WritesNamingNoFactionChangeNothing) {
    // Takes a copy of the whole table, 120 rows of 366 bytes, so that a stray write into any row
    // would show at the end, not only one in the row being addressed.
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(GetFactionTable().Rows()),
                                reinterpret_cast<uint8_t*>(GetFactionTable().Rows()) + 120 * 366);
    // Takes in the value just below the valid ids, the first two above them and some far outside.
    for (int x : {-1, 120, 121, 255, 1000}) {
        F(0).SetRelationStatus(x, 2);
        F(0).ChangeRelation(x, 3);
        F(0).ScriptChangeRelation(x, 1);
        F(0).SetFriendship(x, 7);
        F(0).SetFriendshipLevel(x, 2);
        F(0).SetHostilityMonths(x, 5);
        F(0).SetAllianceTerm(x, 5);
        // Reading with such an id gives the neutral answers, no relation and friendship level 3,
        // rather than data from a neighbouring row.
        EXPECT_EQ(F(0).GetRelationStatus(x), 0);
        EXPECT_EQ(F(0).GetFriendshipLevel(x), 3);
    }
    // The stand-in for an id outside 0..119 reads force 0 and writes nothing.
    CFaction& outside = GetFactionById(500);
    EXPECT_EQ(outside.GetHeadId(), 0);
    EXPECT_EQ(outside.GetId(), 0);
    outside.ChangeRelation(5, 1);
    outside.SetFunds(777);
    outside.SetStateMode(3);
    std::vector<uint8_t> after(reinterpret_cast<uint8_t*>(GetFactionTable().Rows()),
                               reinterpret_cast<uint8_t*>(GetFactionTable().Rows()) + 120 * 366);
    EXPECT_EQ(after, before);
}

TEST_F(Factions, ScenarioEntriesNamingNoFactionAreSkipped) {
    kit::CompiledWorld world = kit::EmptyWorld();
    // The entries are triples of faction, faction and relation. Faction 200, faction 130 and the
    // pair 4 with itself are to be skipped. The valid entry 2, 1, 2 stands last, so loading must
    // go on past the bad ones.
    world.chunks[5] = {0, 1, 1, 0, 200, 2, 130, 1, 3, 4, 4, 1, 2, 1, 2};
    // Triples again, here with a friendship level as the third number; only 0, 1, 5 names two
    // factions.
    world.chunks[6] = {0, 1, 5, 0, 121, 6, 255, 0, 6};
    CScenarioFile file;
    ASSERT_EQ(file.bOpenImage(1, kit::BuildScenarioFile(1, world.chunks)), 1);
    ASSERT_EQ(g_World.LoadScenarioFrom(file), 1);
    EXPECT_EQ(F(0).GetRelationStatus(1), RELATION_ALLIED);
    EXPECT_EQ(F(2).GetRelationStatus(1), RELATION_SERVES);
    EXPECT_EQ(F(4).GetRelationStatus(4), 0);
    EXPECT_EQ(F(0).GetFriendshipLevel(1), 5);
    // No usable entry names this pair, so it keeps the starting friendship.
    EXPECT_EQ(F(0).GetFriendship(2), FRIENDSHIP_START);
}

TEST_F(Factions, TheNewYearGrowsFundsByAWholeFivePercent) {
    struct Case {
        // The growth is rounded down: five percent of 19 is under 1 and adds nothing, while 20
        // gains 1. Funds stop at 60000, so 59000 + 2950 ends there.
        int funds, expected;
    } cases[] = {{60000, 60000}, {19, 19}, {20, 21}, {100, 105}, {59000, 60000}};
    WorldHeaderRecord& h = g_World.CWorldHeader::Record();
    for (const Case& c : cases) {
        F(0).SetFunds(c.funds);
        // The month is counted from 0, so this is the first day of the year, the only date here on
        // which funds grow.
        h.month = 0;
        h.day = 0;
        h.quarter = 0;
        GetFactionTable().MonthlyUpdate();
        EXPECT_EQ(F(0).GetFunds(), c.expected) << c.funds;
        // Other months leave the funds.
        h.month = 3;
        GetFactionTable().MonthlyUpdate();
        EXPECT_EQ(F(0).GetFunds(), c.expected) << c.funds;
    }
}

TEST_F(Factions, TheYearlyTickLowersTheDepartureCounterToOne) {
    struct Case {
        // In modes 0 and 1 the timer falls by one but not below 1: 7 becomes 6, 2 becomes 1 and 1
        // stays. A timer of 0 stays 0, and in mode 2 the 5 is left alone.
        int mode, timer, expected;
    } cases[] = {{0, 1, 1}, {0, 2, 1}, {1, 7, 6}, {0, 0, 0}, {2, 5, 5}, {3, 1, 1}};
    for (const Case& c : cases) {
        F(0).SetStateMode(c.mode);
        F(0).SetStateTimer(c.timer);
        F(0).TickStateTimer();
        EXPECT_EQ(F(0).GetStateTimer(), c.expected) << c.mode << "/" << c.timer;
        // Idle needs both a timer of 0 and a mode other than 2 and 3, which only the case {0, 0,
        // 0} meets. Since the tick stops at 1, it does not make a force idle by itself.
        EXPECT_EQ(F(0).IsStateIdle(), c.mode != 2 && c.mode != 3 && c.expected == 0);
    }
}

// ------------------------------------------------------------------ forces

class ForceSlots : public Factions {
protected:
    // Empties the three merchant slots of force 0, so the standings in these tests come only from
    // the houses each test adds.
    void SetUp() override {
        Factions::SetUp();
        force_ = &GetForceByIndex(0);
        for (int s = 0; s < 3; ++s) {
            force_->SetMerchantSlot(s, MERCHANT_HOUSE_NONE);
            force_->SetHouseStanding(s, 0);
        }
        force_->SetNeglectCounter(9);
    }
    // Lists standings in slot order and leaves out empty slots, so the length of the result is
    // also the number of houses.
    std::vector<int> Standings() const {
        std::vector<int> v;
        for (int s = 0; s < 3; ++s)
            if (force_->GetMerchantSlotHouse(s) != MERCHANT_HOUSE_NONE) v.push_back(force_->GetSlotStanding(s));
        return v;
    }
    // Points into the force table and is not owned; SetUp sets it afresh for each test.
    CForce* force_ = nullptr;
};

// The standings of a force's houses always sum to 15 here. The first house gets all of it, and
// each later one starts with 1 taken from the first. AddMerchantHouse returns the slot used, or 3
// when all three are taken.
TEST_F(ForceSlots, HousesShareFifteenPointsOfStanding) {
    EXPECT_EQ(force_->AddMerchantHouse(4), 0);
    EXPECT_EQ(Standings(), (std::vector<int>{15}));
    EXPECT_EQ(force_->AddMerchantHouse(7), 1);
    EXPECT_EQ(Standings(), (std::vector<int>{14, 1}));
    EXPECT_EQ(force_->AddMerchantHouse(9), 2);
    EXPECT_EQ(Standings(), (std::vector<int>{13, 1, 1}));
    // A full force takes no fourth house and its neglect counter stays.
    EXPECT_EQ(force_->AddMerchantHouse(11), 3);
    EXPECT_EQ(Standings(), (std::vector<int>{13, 1, 1}));
    EXPECT_EQ(force_->bTradesWithHouse(11), 0);
    EXPECT_EQ(force_->GetNeglectCounter(), 9);
    EXPECT_EQ(force_->GetPurveyor(), 4);
    // The 13 points of the leaving house are shared out between the other two as 7 and 6, giving 1
    // + 7 = 8 and 1 + 6 = 7.
    force_->RemoveMerchantHouse(4);
    EXPECT_EQ(Standings(), (std::vector<int>{8, 7}));
    EXPECT_EQ(force_->nCountMerchantSlots(), 2);
    EXPECT_EQ(force_->GetHouseStanding(7), 8);
}

TEST_F(ForceSlots, ThePurveyorIsThePlayersHouseAmongEquals) {
    for (int h : {4, 7, 9}) force_->AddMerchantHouse(h);
    force_->SetHouseStanding(0, 7);
    force_->SetHouseStanding(1, 7);
    force_->SetHouseStanding(2, 1);
    // Houses 4 and 7 are level at 7 points, and without a protagonist the earlier slot wins.
    EXPECT_EQ(force_->GetPurveyor(), 4);
    // The protagonist in house 7 (slot 1).
    GetPersonTable().StatusRows()[0].faction = MerchantHouseIndexToFactionId(7);
    g_Shell.SetProtagonistId(0);
    EXPECT_EQ(force_->GetPurveyor(), 7);
    EXPECT_EQ(force_->GetWeakestHouse(), 9);
    g_Shell.SetProtagonistId(PERSON_NONE);
}

TEST_F(ForceSlots, ReplacingTheWeakestHouseOfAFullForce) {
    for (int h : {4, 7, 9}) force_->AddMerchantHouse(h);
    // The standings are 13, 1, 1, so houses 7 and 9 are equally weak, and the later slot, 2, is
    // the one given up. The result is the slot that the new house takes.
    EXPECT_EQ(force_->ReplaceMerchantHouse(12), 2);
    EXPECT_EQ(force_->bTradesWithHouse(9), 0);
    EXPECT_EQ(force_->bTradesWithHouse(12), 1);
    int total = 0;
    for (int s : Standings()) total += s;
    EXPECT_EQ(total, 15);
}

TEST_F(ForceSlots, ShiftingStandingBetweenHouses) {
    for (int h : {4, 7}) force_->AddMerchantHouse(h);
    // The two houses start at 14 and 1. Shifting 5 to house 7 gives 9 and 6; shifting 4 away from
    // it gives 13 and 2. Both calls move points and keep the sum.
    force_->ShiftHouseStanding(7, 5);
    EXPECT_EQ(Standings(), (std::vector<int>{9, 6}));
    force_->ShiftStandingFromHouse(7, 4);
    EXPECT_EQ(Standings(), (std::vector<int>{13, 2}));
}

TEST_F(Factions, EachForceThinksOnceInItsSixtyDayCycle) {
    // Static because the observer is a plain function pointer: its lambda cannot capture, yet must
    // reach this list.
    static std::vector<std::string> steps;
    steps.clear();
    SetDailyStepObserver([](const char* step) { steps.push_back(step); });
    // Lords who serve no sample force: an officer of one may be marching
    // with its army on his day, and a lord in the field does not think.
    for (int f : {5, 35, 65}) Activate(f, f + 80);
    WorldHeaderRecord& h = g_World.CWorldHeader::Record();
    // Indexed by force number, so the array has to reach past 65.
    std::vector<std::pair<int, int>> thought[70];
    for (int month = 0; month < 12; ++month)
        for (int day = 0; day < 30; ++day) {
            h.month = static_cast<uint8_t>(month);
            h.day = static_cast<uint8_t>(day);
            h.quarter = 0;
            // Cleared before every day, so that a step found afterwards belongs to the date just
            // set.
            steps.clear();
            GetForceTable().DailyUpdate();
            for (int f : {5, 35, 65})
                for (const std::string& s : steps)
                    if (s == "think force " + std::to_string(f)) thought[f].push_back({month, day});
        }
    std::vector<std::pair<int, int>> even, odd;
    // A force's turn comes on the day of the cycle equal to its number modulo 60. Force 5 has day
    // 5, in even months; force 35 has day 35, which is day 5 of the odd months; force 65 wraps
    // round to day 5 again.
    for (int m = 0; m < 12; m += 2) even.push_back({m, 5});
    for (int m = 1; m < 12; m += 2) odd.push_back({m, 5});
    EXPECT_EQ(thought[5], even);
    EXPECT_EQ(thought[35], odd);
    EXPECT_EQ(thought[65], even);
}

TEST_F(Factions, ALordChangeOfAConqueringForceCalmsItsPolicy) {
    CForce& force = GetForceByIndex(1);
    force.SetGrandPolicy(3);
    force.SetStrategy(5);
    // SetLord does more than change the head: grand policy 3 falls to 2, strategy 5 becomes 1 with
    // its target at 65535, and the new lord is counted in the force.
    force.SetLord(11);
    EXPECT_EQ(force.GetHeadId(), 11);
    EXPECT_EQ(force.GetGrandPolicy(), 2);
    EXPECT_EQ(force.GetStrategy(), 1);
    EXPECT_EQ(force.GetStrategyTarget(), 65535);
    EXPECT_EQ(GetPerson(11).GetFactionId(), 1);
}

TEST_F(Factions, AForceFoundedByAnOfficerOfAnotherStartsFromHisOldTies) {
    // This friendship of 17 is the number behind the 3 expected below, as 20 - 17 = 3.
    F(0).SetFriendship(2, 17);
    F(0).SetAllianceTermBoth(1, 9);
    CForce& force = GetForceByIndex(10);
    force.FoundUnderHead(3);
    EXPECT_EQ(force.IsActive(), 1);
    EXPECT_EQ(force.GetHeadId(), 3);
    EXPECT_EQ(GetPerson(3).GetFactionId(), 10);
    EXPECT_EQ(GetPerson(3).GetClass(), 8);
    EXPECT_EQ(GetPerson(3).GetVassalStatus(), 0);
    EXPECT_EQ(force.GetGrandPolicy(), 0);
    EXPECT_EQ(force.GetPolicy(), 1);
    EXPECT_EQ(force.GetGrandPolicyTarget(), GetCastleById(1).GetCountryId());
    EXPECT_EQ(force.nCountMerchantSlots(), 0);
    EXPECT_FALSE(IsForceEmblemUsed(force.GetEmblemIndex(), 10));
    // Friendship 0 with the force he left, 20 less that force's elsewhere (at most 12).
    EXPECT_EQ(force.GetFriendship(0), 0);
    EXPECT_EQ(force.GetFriendship(2), 3);
    // Force 0 is allied with force 1 and stands well with it, so the new force begins low there.
    EXPECT_EQ(force.GetFriendship(1), 5);
    EXPECT_EQ(force.GetFriendship(5), 10);
    // Only friendship is derived from the old force. Its alliances, such as the one with force 1,
    // are not carried over.
    for (int z = 0; z < FACTION_COUNT; ++z) EXPECT_EQ(force.GetRelationStatus(z), 0) << z;
    // An unaffiliated founder starts at level 3 with everyone.
    GetPersonTable().StatusRows()[842].faction = FACTION_NONE;
    CForce& other = GetForceByIndex(11);
    other.FoundUnderHead(842);
    EXPECT_EQ(other.GetFriendshipLevel(0), 3);
    EXPECT_EQ(other.GetFriendship(95), 9);
}

TEST_F(Factions, TheProtagonistFoundingAForceBecomesALordWithoutCouncilOrStipend) {
    g_Shell.SetProtagonistId(3);
    // A class below lord, a stipend and a running council countdown are all in place first, so
    // that each of the three later values is a real change.
    GetPerson(3).SetClass(3, 0, 0);
    ASSERT_NE(GetPerson(3).GetStipendValue(), 0);
    g_World.CWorldHeader::Record().councilCountdown = 20;
    GetForceByIndex(10).FoundUnderHead(3);
    EXPECT_EQ(GetPerson(3).GetClass(), 8);
    EXPECT_EQ(GetPerson(3).GetStipendValue(), 0);
    EXPECT_EQ(g_World.CWorldHeader::Record().councilCountdown, 255);  // a lord holds no council duty
    g_Shell.SetProtagonistId(PERSON_NONE);
}

// A force is named by its lord's family with "軍", but the temple house's
// force by the family name alone; the name must be the whole of it.
TEST_F(Factions, TheTempleHousesForceGoesByItsFamilyNameAlone) {
    // The game's text is in Big5, so it is converted to UTF-8 before being compared with the
    // literals of this file.
    const std::string temple = GetTempleHouseName();
    ASSERT_EQ(plat::Big5ToUtf8(temple), "慈光寺");
    // The sample has such a force among its realms.
    int sampleTemple = FORCE_NONE;
    for (int f = 0; f < FORCE_COUNT && sampleTemple == FORCE_NONE; ++f)
        if (GetForceByIndex(f).IsActive() && GetAnyPersonById(GetForceByIndex(f).GetHeadId()).GetFamilyName() == temple)
            sampleTemple = f;
    ASSERT_NE(sampleTemple, FORCE_NONE);
    EXPECT_EQ(GetForceByIndex(sampleTemple).GetNameText(), temple);
    struct Case {
        // Only the exact family name goes without the added character: a shorter name that begins
        // the same way and a longer one that contains it both receive it.
        const char* family;  // UTF-8
        const char* name;
    } cases[] = {{"慈光寺", "慈光寺"}, {"慈光", "慈光軍"}, {"慈光寺僧", "慈光寺僧軍"}, {"林", "林軍"}};
    CForce& force = Activate(10, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        GetPerson(3).SetNames(Big5(c.family).c_str(), Big5("文遠").c_str());
        EXPECT_EQ(plat::Big5ToUtf8(force.GetNameText()), c.name);
    }
    // A force without a lord has an empty name.
    GetForceTable().Records()[10].lord = PERSON_NONE;
    EXPECT_EQ(force.GetNameText(), "");
}

TEST_F(Factions, ANewLordTakesHisMenAndTheLoyalOfHisRetainers) {
    CPersonTable& t = GetPersonTable();
    struct Follower {
        // The man of standing 1 follows even at loyalty 10. Among those of standing 3 loyalty
        // decides: 90 follows and 50 stays behind.
        int id, standing, loyalty;
        bool follows;
    } followers[] = {{4, 1, 10, true}, {5, 3, 90, true}, {7, 3, 50, false}};
    for (const Follower& f : followers) {
        t.StatusRows()[f.id].superior = 3;
        // Replaces only the standing bits; the rest of the status word keeps its other flags.
        SetBits32(t.StatusRows()[f.id].status, static_cast<uint32_t>(f.standing), STATUS_STANDING_MASK);
        t.StatusRows()[f.id].loyalty = static_cast<uint8_t>(f.loyalty);
    }
    // Read before the installation, because the checks below are about increases: 25 for the new
    // lord and 10 for a follower, each capped at 100.
    int notoriety = GetPerson(3).GetNotoriety();
    int followerNotoriety = GetPerson(4).GetNotoriety();
    GetForceByIndex(10).InstallHead(3, 1, 1, 0);
    EXPECT_EQ(GetForceByIndex(10).GetHeadId(), 3);
    EXPECT_EQ(GetPerson(3).GetFactionId(), 10);
    EXPECT_EQ(GetPerson(3).GetNotoriety(), std::min(notoriety + 25, 100));
    for (const Follower& f : followers) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(GetPerson(f.id).GetFactionId(), f.follows ? 10 : 0);
        EXPECT_EQ(GetPerson(f.id).GetVassalStatus(), 1);
        // The tie to the old superior is dissolved for the one who stays as well, and he goes back
        // to the home place of force 0.
        EXPECT_EQ(GetPerson(f.id).GetStoredSuperior(), PERSON_NONE);
    }
    EXPECT_EQ(GetPerson(4).GetNotoriety(), std::min(followerNotoriety + 10, 100));
    EXPECT_EQ(GetPerson(7).GetHomePlaceId(), GetForceByIndex(0).GetHomePlaceId());
}

// Every living man under the new lord comes along, also one who has not yet
// stepped onto the stage or has gone missing; a dead one stays where he was.
TEST_F(Factions, ANewLordTakesEveryLivingManUnderHimButNotTheDead) {
    CPersonTable& t = GetPersonTable();
    struct Follower {
        int id;
        bool debuted, missing, dead, follows;
    } followers[] = {{4, false, false, false, true}, {5, true, true, false, true}, {7, true, false, true, false}};
    for (const Follower& f : followers) {
        ASSERT_EQ(GetPerson(f.id).GetFactionId(), 0) << f.id;
        t.StatusRows()[f.id].superior = 3;
        // Standing 1 follows whatever the loyalty, so only being alive or dead can make the
        // difference here.
        SetBits32(t.StatusRows()[f.id].status, 1u, STATUS_STANDING_MASK);
        GetPerson(f.id).SetDebuted(f.debuted ? 1 : 0);
        GetPerson(f.id).SetMissing(f.missing ? 1 : 0);
        GetPerson(f.id).SetDead(f.dead ? 1 : 0);
        // Confirms that the flags took hold together, since each is set by a separate call.
        ASSERT_EQ(GetPerson(f.id).bHasDebuted(), f.debuted ? 1 : 0) << f.id;
        ASSERT_EQ(GetPerson(f.id).bIsMissing(), f.missing ? 1 : 0) << f.id;
        ASSERT_EQ(GetPerson(f.id).bIsDead(), f.dead ? 1 : 0) << f.id;
    }
    GetForceByIndex(10).InstallHead(3, 1, 0, 0);
    ASSERT_EQ(GetForceByIndex(10).GetHeadId(), 3);
    for (const Follower& f : followers) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(GetPerson(f.id).GetFactionId(), f.follows ? 10 : 0);
        // The dead man is passed over entirely and still names 3 as his superior, unlike the
        // living retainer who declines to follow.
        EXPECT_EQ(GetPerson(f.id).GetStoredSuperior(), f.follows ? PERSON_NONE : 3);
    }
}

// The slot remembers force 0 for contact 12, who now belongs to force 1. That mismatch makes the
// protagonist's house 7, which is faction 77, leave force 0 and trade with force 1 as its vassal.
TEST_F(Factions, AContactWhoChangedForceTakesTheHouseAlong) {
    GetPersonTable().StatusRows()[1].faction = MerchantHouseIndexToFactionId(7);
    g_Shell.SetProtagonistId(1);
    CProtagonist& state = GetProtagonistTable();
    state.SetPersonListA(0, 12);
    state.SetFactionSlot(0, 0);
    GetForceByIndex(0).AddMerchantHouse(7);
    MoveProtagonistClientHouse(12);
    EXPECT_EQ(GetForceByIndex(0).bTradesWithHouse(7), 0);
    EXPECT_EQ(GetForceByIndex(1).bTradesWithHouse(7), 1);
    EXPECT_EQ(GetForceByIndex(1).GetRelationStatus(77), RELATION_MASTER_OF);
    EXPECT_EQ(GetFactionById(77).GetRelationStatus(1), RELATION_SERVES);
    EXPECT_EQ(GetForceByIndex(1).GetFriendshipLevel(77), 3);
    // The remembered force is brought up to date by the move, so a second call finds no difference
    // and does nothing.
    EXPECT_EQ(state.GetFactionSlotRaw(0), 1);
    // Once recorded, nothing moves again.
    MoveProtagonistClientHouse(12);
    EXPECT_EQ(GetForceByIndex(1).bTradesWithHouse(7), 1);
}

TEST_F(Factions, TheStrongestForceTakesTheLeadWhenAllWait) {
    // Every force has to be at grand policy 1, so that no force already leads when the promotion
    // is tried.
    for (int f = 0; f < FORCE_COUNT; ++f) GetForceByIndex(f).SetGrandPolicy(1);
    // The comparison below reads the cached values, so they must be computed first.
    GetForceTable().CacheDominance();
    int strongest = 0;
    // The strict comparison keeps the lowest number when two forces are equal.
    for (int f = 1; f < FORCE_COUNT; ++f)
        if (GetForceByIndex(f).GetCachedDominance() > GetForceByIndex(strongest).GetCachedDominance()) strongest = f;
    ASSERT_GT(GetForceByIndex(strongest).GetCachedDominance(), 0);
    GetForceTable().PromoteStrongestForce();
    int active = 0;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        if (!GetForceByIndex(f).IsActive()) continue;
        ++active;
        // Exactly one force rises to 2, and every other active force stays at 1.
        EXPECT_EQ(GetForceByIndex(f).GetGrandPolicy(), f == strongest ? 2 : 1) << f;
    }
    EXPECT_EQ(active, 25);
    // Force 2 serves force 1: force 1 counts its castles in its dominance.
    EXPECT_GE(GetForceByIndex(1).nGetDominance(), 20 * 5 * 3);
}

}  // namespace

namespace {

// A lord's court rank weighs 20 × rank² in his force's dominance; a lord with
// no post counts the first post's rank, a lord who is no officer none.
TEST_F(Factions, TheLordsCourtRankWeighsInDominance) {
    CForce& force = GetForceByIndex(0);
    COfficer& lord = GetOfficerById(force.GetHeadId());
    // Starts from a lord without a post, so that the later differences show the weight of rank
    // alone.
    lord.SetPost(POST_NONE);
    int noPost = force.nGetDominance();
    // Having no post counts as post 0, whose rank is 4.
    const int rankOfNoPost = GetPostRecord(0).rank;
    struct Case {
        int post, rank;
    };
    for (Case c : {Case{0, 4}, Case{14, 5}, Case{110, 6}, Case{147, 14}}) {
        SCOPED_TRACE(c.post);
        lord.SetPost(c.post);
        ASSERT_EQ(GetPostRecord(c.post).rank, c.rank);
        // Dominance is compared as a difference, which leaves out castles and everything else that
        // stays the same. Rank 6 gives 20 × (36 - 16) = 400, and post 0 itself gives 0.
        EXPECT_EQ(force.nGetDominance() - noPost, 20 * (c.rank * c.rank - rankOfNoPost * rankOfNoPost));
    }
    lord.SetPost(POST_NONE);
    // A force led by someone outside the officers has no rank at all.
    GetForceTable().Records()[0].lord = static_cast<uint16_t>(OFFICER_COUNT);
    EXPECT_EQ(force.nGetDominance(), noPost - 20 * rankOfNoPost * rankOfNoPost);
}

}  // namespace
