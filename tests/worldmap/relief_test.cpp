// Relief requests and the planning window: who may be asked, how the asked
// holder decides, what a request writes and pays, and the window's passes.
#include "worldmap/relief_planning.h"
#include "worldmap/relief_requests.h"

#include "engine/base.h"
#include "info/place_map.h"
#include "shell/game_shell.h"
#include "siege/war_table.h"
#include "tests/ui/sample_screen_fixture.h"
#include "tests/worldmap/relief_plan_recorder.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "worldmap/map_picture_cache.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// The sample: faction 0 holds castles 0, 1, 2, 9, 12..; its ally faction 1
// holds 3, 4, 5, 16; faction 2 holds 6..8 and faction 3 holds 38..40.
constexpr int kOwn = 0, kAlly = 1, kEnemy = 3;
// The test armies stand at kHere and march on or besiege kTarget, a castle of kEnemy; kOwnCastle
// and kAllyCastle are the places asked for help.
constexpr int kHere = 0, kOwnCastle = 9, kAllyCastle = 3, kTarget = 40;

// Sets up the sample world with armies, holders and relations that a test can steer. The tables
// are global, so what a test changes in armies, wars, the story flag or the protagonist is put
// back in TearDown.
class Relief : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        BuildMapPictureCache();
        g_World.CArmyTable::InitFromScenario(nullptr);
        // Neither side starts with an alliance term or hostility towards kEnemy, so a holder's
        // answer isn't swayed by them; a test that wants a refusal over the enemy sets the
        // relation itself.
        for (int f : {kOwn, kAlly}) {
            GetFactionById(f).SetAllianceTermBoth(kEnemy, 0);
            GetFactionById(f).SetHostilityBoth(kEnemy, 0);
        }
    }
    void TearDown() override {
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        GetProtagonistTable().SetStoryFlag(1, 0);
        g_Shell.SetProtagonistId(PERSON_NONE);
        FreeMapPictureCache();
        SampleScreenTest::TearDown();
    }
    // Army i of faction 0 at castle 0 without officers, marching on the
    // target (mode 1), besieging it (mode 2) or holding (mode 0).
    static CArmy& Army(int i, int mode, int target = kTarget) {
        // The army is the table's own entry i, cleared on each call: a second Army(5, ...) also
        // wipes the requests and funds given to the first.
        CArmy& a = GetArmyByIndex(i);
        a.Clear();
        ArmyRecord& r = a.Record();
        for (uint16_t& o : r.troops.officers) o = PERSON_NONE;
        r.state.word |= ARMY_ACTIVE;
        r.state.owner = kOwn;
        r.state.place = kHere;
        r.troops.soldiers = 8000;
        r.troops.morale = 100;
        r.order = {ORDER_HOLD, ARMY_NONE, 65535};
        // An entry keeps its place from bit 2 of word0 upwards, so PLACE_NONE has to be shifted
        // too for the slot to count as free.
        for (ArmyTargetEntry& e : r.state.entries) e = {static_cast<uint16_t>(PLACE_NONE << 2), 0};
        a.ResetAt(GetPlaceMapPoint(kHere), 0);
        if (mode == 1) a.SetAttackTarget(target, 0);
        if (mode == 2) a.SetPlaceTargetKind7(target, 0);
        return a;
    }
    // Finds the first seed whose first Rand(201) gives the wanted draw. The draw has to be one
    // that Rand(201) can return, or the search never ends. The search itself uses up the draw, so
    // the caller sets the seed again.
    static uint32_t SeedForDraw(int draw) {
        for (uint32_t seed = 1;; ++seed) {
            SetRandomSeed(seed);
            if (Rand(201) == draw) return seed;
        }
    }
    // The holder's character for the roll.
    static void Character(int place, int notoriety, int ambition, int duty) {
        CPerson& h = GetPerson(GetPlaceById(place).GetHolderId());
        h.SetNotoriety(notoriety);
        h.SetAmbition(ambition);
        h.SetDuty(duty);
        h.SetInArmy(0);
        h.SetAbsent(0);
    }
    // Asks for an army to join, with no provisions, under a seed that fixes the roll. This holds
    // only while the roll is the first random number bWillSendHelp takes; another Rand before it
    // would shift each result.
    static int AgreesOnDraw(const CArmy& a, int place, int draw, int marching, int gift) {
        SetRandomSeed(SeedForDraw(draw));
        int reason = -1, faction = -1;
        return bWillSendHelp(a, place, marching, RELIEF_JOIN, gift, 0, &reason, &faction, kTarget);
    }
    // The lowest draw that makes the holder agree; 201 when none.
    static int Threshold(const CArmy& a, int place, int marching, int gift) {
        // Fits a holder of another faction, who refuses low draws and agrees from some draw on. An
        // own holder agrees on the low draws, so there this would give 0 and tell nothing; that
        // test tries the draws directly.
        for (int r = 0; r < 201; ++r)
            if (AgreesOnDraw(a, place, r, marching, gift)) return r;
        return 201;
    }
    // The place is the nine bits above the two low flag bits: for castle 3 with both flags set
    // word0 is 15, and 15 >> 2 gives 3 again.
    static int EntryPlace(const CArmy& a, int i) { return (a.Record().state.entries[i].word0 >> 2) & 0x1FF; }
};

TEST_F(Relief, ReachKeepsSixteenDaysAndSeaFortsToTheirOwnWaters) {
    const struct {
        uint32_t cost;
        int inReach;
    } costs[] = {{0, 1}, {24, 1}, {360, 1}, {361, 0}, {ROUTE_COST_UNREACHED, 0}};
    for (const auto& c : costs) EXPECT_EQ(bIsReliefCostInReach(c.cost), c.inReach) << c.cost;
    // A castle without a foothold can be helped from a sea fort.
    int noFoothold = PLACE_NONE, foothold = PLACE_NONE;
    // The conditional picks which variable is assigned, so one pass leaves the last castle of
    // either sort in noFoothold and foothold. The asserts after it make sure the sample has both.
    for (int c = 0; c < CASTLE_COUNT; ++c) (GetCastleById(c).GetFoothold() == 0 ? noFoothold : foothold) = c;
    ASSERT_NE(noFoothold, PLACE_NONE);
    ASSERT_NE(foothold, PLACE_NONE);
    // From sea fort 258 help may go to another sea fort or a castle without a foothold, but not to
    // a mountain fort or a castle with one. The last two rows start from a castle and a mountain
    // fort, where the same targets are allowed.
    const struct {
        int from, to, allowed;
    } kinds[] = {{258, FIRST_MOUNTAIN_FORT, 0},
                 {258, 260, 1},
                 {258, noFoothold, 1},
                 {258, foothold, 0},
                 {kOwnCastle, FIRST_MOUNTAIN_FORT, 1},
                 {FIRST_MOUNTAIN_FORT, foothold, 1}};
    for (const auto& k : kinds) EXPECT_EQ(bIsReliefKindInReach(k.from, k.to), k.allowed) << k.from << " " << k.to;
}

// The first argument of nListReliefPlaces tells the player's list (1) from the computer's (0). The
// result is the count, and the places are written to a bare pointer, so the list starts with room
// for PLACE_COUNT of them.
TEST_F(Relief, CandidatesAreTheSidesOwnHeldPlacesWithinReach) {
    CArmy& a = Army(5, 1);
    std::vector<int32_t> list(PLACE_COUNT);
    const int n = nListReliefPlaces(1, a, list.data(), PLACE_NONE);
    ASSERT_GT(n, 1);
    list.resize(static_cast<size_t>(n));
    bool own = false, ally = false;
    for (int p : list) {
        const int o = GetPlaceById(p).GetOwnerFactionId();
        EXPECT_TRUE(o == kOwn || GetFactionById(o).GetRelationStatus(kOwn) != 0) << p;
        EXPECT_NE(p, kHere);
        EXPECT_FALSE(bIsTownId(p));
        EXPECT_TRUE(bIsReliefCostInReach(nGetTravelCost(p, kTarget))) << p;
        // Both flags must end up set; otherwise the checks in the loop could pass on a list that
        // holds places of one faction only.
        own |= o == kOwn;
        ally |= o == kAlly;
    }
    EXPECT_TRUE(own);
    EXPECT_TRUE(ally);
    // The computer asks only places with 5000 soldiers and more.
    const int m = nListReliefPlaces(0, a, list.data(), PLACE_NONE);
    for (int i = 0; i < m; ++i) EXPECT_GE(GetPlaceById(list[static_cast<size_t>(i)]).GetSoldiers(), 5000);
    EXPECT_LT(m, n);
    // The army of a link, or one of 60 and more, asks nobody.
    EXPECT_EQ(nListReliefPlaces(1, Army(60, 1), nullptr, PLACE_NONE), 0);
    // In mode 0 the army has no target, so there is nothing to be relieved at. This call also
    // clears army 5, which is why it stands last.
    EXPECT_EQ(nListReliefPlaces(1, Army(5, 0), nullptr, PLACE_NONE), 0);
}

TEST_F(Relief, ThreeUsedEntriesAskNobodyUntilARefusalIsReported) {
    CArmy& a = Army(5, 1);
    ArmyTargetEntry* e = a.Record().state.entries;
    // word0 holds the place from bit 2, accepted in bit 1 and a refusal's reason from bit 13;
    // word1 holds a faction in its low nine bits and the relief army above them. Here that makes
    // word0 (3 << 2) | 3 = 15 and word1 (64 << 9) | 275 = 33043.
    e[0] = {static_cast<uint16_t>((kAllyCastle << 2) | 3), static_cast<uint16_t>((64 << 9) | 275)};
    EXPECT_EQ(nCountFreeRequestSlots(a), 2);
    // The owner of an asked place is asked no more.
    std::vector<int32_t> list(PLACE_COUNT);
    const int n = nListReliefPlaces(1, a, list.data(), PLACE_NONE);
    ASSERT_GT(n, 0);
    // One entry for castle 3 bars the other places of kAlly as well, while kOwn's places keep the
    // list from being empty.
    for (int i = 0; i < n; ++i) EXPECT_NE(GetPlaceById(list[static_cast<size_t>(i)]).GetOwnerFactionId(), kAlly);
    e[1] = {static_cast<uint16_t>((4 << 2) | 3), static_cast<uint16_t>((65 << 9) | 275)};
    e[2] = {static_cast<uint16_t>((1 << 2) | (1 << 13)), 275};  // refused for want of provisions
    EXPECT_EQ(nCountFreeRequestSlots(a), 0);
    EXPECT_EQ(nListReliefPlaces(1, a, nullptr, PLACE_NONE), 0);
    ASSERT_EQ(GetPlaceById(1).GetOwnerFactionId(), kOwn);
    // The refusal's notice is clicked away.
    Script(Click(300, 400, 300) + "\n" + Click(900, 400, 300));
    // Telling the refusal clears its entry, while the two accepted ones stay. So one slot of three
    // is free again, and one is enough for places to be listed.
    a.ShowPendingReports();
    EXPECT_EQ(nCountFreeRequestSlots(a), 1);
    EXPECT_GT(nListReliefPlaces(1, a, nullptr, PLACE_NONE), 0);
}

TEST_F(Relief, EachOutcomeIsToldByItsOwnNotice) {
    // accepted, then the refusals by reason; 0 for no notice.
    struct Case {
        int accepted, reason, faction;
        MessageId notice;
    };
    // Reasons 3 and 4 share a notice that needs a faction: reason 3 with 275 in its place tells
    // nothing, just as reason 6 does.
    const Case cases[] = {{1, 0, 275, 11039}, {0, 0, 275, 11040},    {0, 1, 275, 11042},
                          {0, 2, 275, 11044}, {0, 3, kEnemy, 11041}, {0, 4, kEnemy, 11041},
                          {0, 5, 275, 11043}, {0, 6, 275, 0},        {0, 3, 275, 0}};
    CArmy& a = Army(5, 1);
    for (const Case& c : cases) {
        ArmyTargetEntry& e = a.Record().state.entries[0];
        // Accepted with reason 0 gives word0 12 | 2 = 14; refused for reason 5 gives 12 | (5 <<
        // 13) = 40972. The reason fills the top three bits, so 7 is the largest that fits.
        e = {static_cast<uint16_t>((kAllyCastle << 2) | (c.accepted << 1) | (c.reason << 13)),
             static_cast<uint16_t>((64 << 9) | c.faction)};
        // The last text is set to a known "-" first. A case without a notice must leave it there;
        // without this step the notice of the case before would still be found.
        g_MessageWindow.Begin(kTalkZOrder);
        g_MessageWindow.ShowText("-", nullptr, 0);
        g_MessageWindow.End();
        Script(Click(300, 400, 300) + "\n" + Click(900, 400, 300));
        a.ShowPendingReports();
        if (c.notice) {
            EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(c.notice)) << c.reason;
        } else {
            EXPECT_EQ(g_MessageWindow.GetLastText(), "-") << c.reason;
        }
        EXPECT_FALSE(g_MessageWindow.bIsOpen());
        // An accepted entry stays, told; a refusal is cleared.
        EXPECT_EQ(EntryPlace(a, 0), c.accepted ? kAllyCastle : PLACE_NONE) << c.reason;
    }
}

TEST_F(Relief, AnOwnHolderOfTheWorstCharacterAgreesOnTheFirstFiftyDraws) {
    CArmy& a = Army(5, 1);
    Character(kOwnCastle, 100, 100, 0);
    // Compatibility 0: the commander's temper is the holder's.
    const int holder = GetPlaceById(kOwnCastle).GetHolderId();
    // Army() leaves the army without officers, so a commander is put in here. Person 61 steps in
    // when 60 is the holder, so that the commander and the holder are two people.
    a.Record().troops.officers[0] = static_cast<uint16_t>(holder == 60 ? 61 : 60);
    GetPerson(a.GetCommander()).SetTemperValue(GetPerson(holder).GetTemperValue());
    ASSERT_EQ(GetCompatibility(a.GetCommander(), holder), 0);
    // The draws checked are the ends of both ranges: 0 and 49 agree, 50 and 200 refuse. A shift of
    // the limit by one shows at 49 or 50.
    for (int r : {0, 49}) EXPECT_EQ(AgreesOnDraw(a, kOwnCastle, r, 1, 0), 1) << r;
    for (int r : {50, 200}) EXPECT_EQ(AgreesOnDraw(a, kOwnCastle, r, 1, 0), 0) << r;
}

TEST_F(Relief, AGiftOfTenThousandAddsFiftyToAnotherFactionsRoll) {
    Character(kAllyCastle, 0, 0, 0);
    GetFactionById(kAlly).SetFriendship(kOwn, 10);
    for (int marching : {1, 0}) {
        // The army's order has to fit the marching flag passed on to the roll: mode 1 for an army
        // on its way, mode 2 for one in a siege.
        const CArmy& a = Army(5, marching ? 1 : 2);
        const int bare = Threshold(a, kAllyCastle, marching, 0);
        // The bare threshold must leave room for the whole fifty. From 120 a gift would bring it
        // to 70, but from 40 the search would stop at 0 instead of -10, and at 201 no draw agrees
        // at all.
        ASSERT_GT(bare, 50) << marching;
        ASSERT_LT(bare, 201) << marching;
        EXPECT_EQ(Threshold(a, kAllyCastle, marching, 10000), bare - 50) << marching;
    }
}

// Each step changes one condition and looks at the reason that comes back. No seed is set, so
// these refusals must not hang on the roll.
TEST_F(Relief, RefusalsNameTheirReason) {
    CArmy& a = Army(5, 1);
    Character(kAllyCastle, 0, 0, 3);
    CPlace& p = GetPlaceById(kAllyCastle);
    p.SetProvisions(6000);
    p.SetSoldiers(6000);
    int reason = -1, faction = -1;
    // The castle has 6000 provisions and is asked for 2000, yet refuses: having the amount in
    // store is not enough.
    EXPECT_EQ(bWillSendHelp(a, kAllyCastle, 1, RELIEF_PROVISIONS, 0, 2000, &reason, &faction, kTarget), 0);
    EXPECT_EQ(reason, RELIEF_PROVISIONS_SHORT);
    p.SetSoldiers(4999);
    EXPECT_EQ(bWillSendHelp(a, kAllyCastle, 1, RELIEF_JOIN, 0, 0, &reason, &faction, kTarget), 0);
    EXPECT_EQ(reason, RELIEF_FEW_SOLDIERS);
    // The soldiers go back above the limit first, or the castle would still be refusing for too
    // few of them and the relation would not be what is tested.
    p.SetSoldiers(6000);
    GetFactionById(kAlly).SetRelationStatus(kEnemy, 1);
    EXPECT_EQ(bWillSendHelp(a, kAllyCastle, 1, RELIEF_JOIN, 0, 0, &reason, &faction, kTarget), 0);
    EXPECT_EQ(reason, RELIEF_ENEMY_RELATION);
    EXPECT_EQ(faction, kEnemy);
}

TEST_F(Relief, UnderStoryFlagOneNoArmyIsRaisedAndTheRequestFails) {
    CArmy& a = Army(0, 1);
    Character(kOwnCastle, 0, 0, 3);
    GetProtagonistTable().SetStoryFlag(1, 1);
    // The computer chooses whom it asks, so the notoriety of everyone is noted beforehand and the
    // holder looked up afterwards from the entry.
    std::vector<int> notoriety(STATUS_PERSON_COUNT);
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) notoriety[static_cast<size_t>(id)] = GetPerson(id).GetNotoriety();
    int reason = -1, faction = -1;
    // The holder is shown to agree first. The failure that follows thus comes from raising the
    // army, not from a refusal.
    ASSERT_EQ(bWillSendHelp(a, kOwnCastle, 1, RELIEF_JOIN, 0, 0, &reason, &faction, kTarget), 1);
    EXPECT_EQ(nRaiseReliefArmy(RELIEF_JOIN, 0, 0, kOwnCastle, kTarget), ARMY_NONE);
    // The computer asks for army 0 (the entry is written for the player).
    EXPECT_EQ(RequestHelpInSiege(PERSON_NONE, a, 1, RELIEF_JOIN, 0, PLACE_NONE), 1);
    const int asked = EntryPlace(a, 0);
    ASSERT_LT(asked, PLACE_EMPTY);
    // Bit 1 is clear although the holder was willing: without an army the entry is not written as
    // accepted.
    EXPECT_EQ(a.Record().state.entries[0].word0 & 3, 0);
    EXPECT_EQ(a.Record().state.entries[0].word1 >> 9, ARMY_NONE);
    for (int i = 60; i < 64; ++i) EXPECT_FALSE(GetArmyByIndex(i).IsActive());
    // It counts as refused: the asked holder's notoriety grew by one.
    const int holder = GetPlaceById(asked).GetHolderId();
    EXPECT_EQ(GetPerson(holder).GetNotoriety(), notoriety[static_cast<size_t>(holder)] + 1);
}

// The number asked for is in thousands and its limit of 20 follows from the army's 20000. The gift
// is paid by kHere, though, which has only 3000: of the 10000 promised 3000 move, and kHere is
// left with 0.
TEST_F(Relief, TheCouncilsGiftCreditsOnlyWhatThePlaceHad) {
    g_Shell.SetProtagonistId(GetPlaceById(12).GetHolderId());
    CArmy& a = Army(0, 1);
    a.SetWarFunds(20000);
    Character(kAllyCastle, 0, 0, 3);
    GetFactionById(kAlly).SetFriendship(kOwn, 20);
    CPlace& here = GetPlaceById(kHere);
    CPlace& helper = GetPlaceById(kAllyCastle);
    helper.SetSoldiers(9000);
    helper.SetProvisions(90000);
    here.SetWarFunds(3000);
    const int before = helper.GetWarFunds();
    // Ask yes, pick the ally's castle, join, a gift of 10 thousand, yes.
    std::vector<int32_t> list(PLACE_COUNT);
    // The map answers with an index into the list and not with a place id, so the same list is
    // built here to find where the ally's castle stands in it.
    const int n = nListReliefPlaces(1, a, list.data(), PLACE_NONE);
    int index = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<size_t>(i)] == kAllyCastle) index = i;
    ASSERT_GE(index, 0);
    CPlanRecorder talk;
    talk.maps = {index};
    talk.menus = {RELIEF_JOIN};
    talk.numbers = {10};
    RequestHelpFromCouncil(GetProtagonistId(), a);
    EXPECT_TRUE(talk.Has("Q11023"));
    EXPECT_TRUE(talk.Has("N0-20"));
    EXPECT_TRUE(talk.Has("Q11038"));
    ASSERT_EQ(EntryPlace(a, 0), kAllyCastle);
    const int relief = a.Record().state.entries[0].word1 >> 9;
    ASSERT_LT(relief, ARMY_COUNT) << "the ally's castle raised no army";
    EXPECT_GE(relief, 60);
    EXPECT_EQ(here.GetWarFunds(), 0);
    // The helper gets the 3000 that were there, besides what its army took.
    EXPECT_EQ(helper.GetWarFunds() + GetArmyByIndex(relief).GetWarFunds(), before + 3000);
}

TEST_F(Relief, TheCouncilWithoutCandidatesSays11022) {
    g_Shell.SetProtagonistId(GetPlaceById(12).GetHolderId());
    CArmy& a = Army(0, 1);
    // The battle flag keeps a place off the list. Towns are never candidates and kHere is the
    // army's own place, so flagging the rest leaves nobody to ask.
    for (int p = 0; p < PLACE_COUNT; ++p)
        if (!bIsTownId(p) && p != kHere && p != kTarget) GetPlaceById(p).SetBattleFlag(1);
    CPlanRecorder talk;
    RequestHelpFromCouncil(GetProtagonistId(), a);
    // The whole log is compared: the notice comes alone, with no question before it and no map.
    EXPECT_EQ(talk.log, std::vector<std::string>{"S11022"});
    EXPECT_EQ(EntryPlace(a, 0), PLACE_NONE);
}

// ------------------------------------------------------- the window

TEST_F(Relief, AnArmyWithoutDestinationGets275WithoutAWindow) {
    CArmy& a = Army(5, 0);
    const int32_t places[1] = {kAllyCastle};
    CPlanRecorder talk;
    int kind = -1, gift = -1, asked = -1, target = -1;
    EXPECT_EQ(nChooseReliefPlace(a, places, 1, &kind, &gift, &asked, &target), PLACE_NONE);
    EXPECT_TRUE(talk.log.empty());
    // The early return leaves the outputs as they were, so a caller must go by the returned
    // PLACE_NONE and not by kind.
    EXPECT_EQ(kind, -1);
}

TEST_F(Relief, TheMenuOffersTwoKindsMarchingAndThreeInASiege) {
    const int32_t places[1] = {kAllyCastle};
    for (int mode : {1, 2}) {
        CArmy& a = Army(5, mode);
        CPlanRecorder talk;
        // The first map answer picks the castle. Cancelling the menu leads back to the map, 9999
        // closes it, and a yes to 11033 ends the window with PLACE_NONE.
        talk.maps = {0, 9999};
        talk.menus = {-1};
        talk.yes = {1};
        int kind = -1, gift = -1, asked = -1, target = -1;
        EXPECT_EQ(nChooseReliefPlace(a, places, 1, &kind, &gift, &asked, &target), PLACE_NONE);
        const std::vector<std::string> expected = {"map1", "P11034", "M" + std::to_string(mode == 1 ? 2 : 3), "map1",
                                                   "Q11033"};
        EXPECT_EQ(talk.log, expected) << mode;
    }
}

// The army besieges by its order, but no war record names an enemy for it, so there is no
// stronghold to offer. The menu is then asked again instead of the window ending; the second
// answer, -1, cancels it.
TEST_F(Relief, NoReachableStrongholdSays11026AndTheMenuComesAgain) {
    CArmy& a = Army(5, 2);
    const int32_t places[1] = {kAllyCastle};
    CPlanRecorder talk;
    talk.maps = {0, 9999};
    talk.menus = {RELIEF_ATTACK, -1};
    int kind = -1, gift = -1, asked = -1, target = -1;
    EXPECT_EQ(nChooseReliefPlace(a, places, 1, &kind, &gift, &asked, &target), PLACE_NONE);
    const std::vector<std::string> expected = {"map1", "P11034", "M3", "S11026", "P11034", "M3", "map1", "Q11033"};
    EXPECT_EQ(talk.log, expected);
}

TEST_F(Relief, AGiftOfNothingIsQuestionedOnlyForJoining) {
    const int32_t places[1] = {kAllyCastle};
    GetPlaceById(kAllyCastle).SetProvisions(90000);
    struct Case {
        int mode, menu;
        std::deque<int> numbers;
        std::vector<std::string> expected;
        int kind, asked;
    };
    // The provisions case takes two numbers: 5 is the amount in thousands, returned as 5000 in
    // asked, and 0 is the gift. Joining asks for the gift alone, and its question differs between
    // marching (11029) and a siege (11030).
    const Case cases[] = {
        {1, RELIEF_JOIN, {0}, {"map1", "P11034", "M2", "P11037", "N0-20", "Q11029", "S11035"}, RELIEF_JOIN, 0},
        {2, RELIEF_JOIN, {0}, {"map1", "P11034", "M3", "P11037", "N0-20", "Q11030", "S11035"}, RELIEF_JOIN, 0},
        {1,
         RELIEF_PROVISIONS,
         {5, 0},
         {"map1", "P11034", "M2", "P11031", "N1-60", "P11037", "N0-20", "Q11032", "S11035"},
         RELIEF_PROVISIONS,
         5000},
    };
    for (const Case& c : cases) {
        CArmy& a = Army(5, c.mode);
        a.SetWarFunds(20000);
        CPlanRecorder talk;
        talk.maps = {0};
        talk.menus = {c.menu};
        talk.numbers = c.numbers;
        int kind = -1, gift = -1, asked = -1, target = -1;
        EXPECT_EQ(nChooseReliefPlace(a, places, 1, &kind, &gift, &asked, &target), kAllyCastle) << c.mode;
        EXPECT_EQ(talk.log, c.expected) << c.mode << " " << c.menu;
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(gift, 0);
        EXPECT_EQ(asked, c.asked);
        // Only an attack picks a place to strike, so the other kinds return PLACE_NONE here.
        EXPECT_EQ(target, PLACE_NONE);
    }
}

TEST_F(Relief, AnAttackTakesAGiftOfNothingWithoutAQuestion) {
    // Army 5 stands in a siege facing army 7 of the enemy on side 1.
    CArmy& a = Army(5, 2);
    a.SetWarFunds(20000);
    Army(7, 0).Record().state.owner = kEnemy;
    // The strongholds on offer belong to the enemy in the army's war, so a record with army 5 on
    // side 0 and army 7 on side 1 is needed. Army 7 must have its owner changed first, as Army()
    // gives it to kOwn.
    CWarRecord* record = GetWarTable().FindFreeRecord();
    ASSERT_NE(record, nullptr);
    record->Clear();
    record->SetPlaceId(kTarget);
    record->SetSideFromArmy(0, 5);
    record->SetSideFromArmy(1, 7);
    ASSERT_EQ(GetWarTable().GetRecordByArmy(5), record);
    const int32_t places[1] = {kAllyCastle};
    CPlanRecorder talk;
    // Two maps are answered: the first picks the helper, the second the stronghold to attack.
    talk.maps = {0, 0};
    talk.menus = {RELIEF_ATTACK};
    talk.numbers = {0};
    int kind = -1, gift = -1, asked = -1, target = -1;
    EXPECT_EQ(nChooseReliefPlace(a, places, 1, &kind, &gift, &asked, &target), kAllyCastle);
    ASSERT_GE(talk.log.size(), 5u);
    // How many strongholds the second map offers depends on the sample. The entry is therefore
    // checked for being a map with at least one place and then put into the expected log as it is.
    ASSERT_EQ(talk.log[4].rfind("map", 0), 0u) << "no stronghold of the enemy was offered";
    EXPECT_GT(std::stoi(talk.log[4].substr(3)), 0);
    const std::vector<std::string> expected = {"map1",   "P11034", "M3",    "P11027", talk.log[4],
                                               "Q11028", "P11037", "N0-20", "S11035"};
    EXPECT_EQ(talk.log, expected);
    EXPECT_EQ(kind, RELIEF_ATTACK);
    EXPECT_EQ(gift, 0);
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(bIsValidPlaceId(target));
    EXPECT_EQ(GetPlaceById(target).GetOwnerFactionId(), kEnemy);
}

TEST_F(Relief, TheWindowShowsTheMapThePanelAndTheQuestion) {
    CArmy& a = Army(5, 2);
    a.SetWarFunds(20000);
    const int32_t places[2] = {kOwnCastle, kAllyCastle};
    CPlanRecorder talk;
    // Index 1 is the ally's castle. The choice matters, since the panel's place on the screen
    // depends on whether the helper is of another faction.
    talk.maps = {1};
    talk.menus = {RELIEF_JOIN};
    talk.numbers = {-1};
    std::vector<std::string> shots;
    uint16_t panel = 0, beside = 0;
    // Prompt 11034 comes while the window is still open and before the menu is answered, so the
    // picture and the pixels have to be taken in here; after nChooseReliefPlace returns it would
    // be too late.
    talk.onQuestion = [&](MessageId id) {
        if (id != 11034) return;
        // The real talk window shows the question over the map and panel.
        g_MessageWindow.ShowText(g_MessageText.GetText(id), nullptr, 0);
        sb->Present();
        shots.push_back(Capture("relief-plan-window"));
        panel = Shown(66, 300);
        beside = Shown(20, 300);
    };
    int kind = -1, gift = -1, asked = -1, target = -1;
    EXPECT_EQ(nChooseReliefPlace(a, places, 2, &kind, &gift, &asked, &target), PLACE_NONE);
    // The gift is cancelled with -1 and the dry queues then lead out of the window, so 11034 is
    // asked once and one picture is taken.
    ASSERT_EQ(shots.size(), 1u);
    // The panel's frame stands at x 64 (the ally is another faction), the
    // map beside it.
    EXPECT_NE(panel, beside);
}

}  // namespace
