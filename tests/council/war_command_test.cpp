/*
 * Follows a declaration of war from the castle's stores through the choice of a target to the army
 * that leaves, with its cost in trust, notoriety and control. A queue of answers drives the modal
 * windows, and a recorder holds the messages, whose order shows how far the command got. The
 * fixture can also lay out a siege by writing the army and war records directly. A second fixture
 * puts one of the protagonist's men in charge of the castle, where forming an army has another
 * outcome.
 */
#include "council/command/command_room.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/siege.h"
#include "siege/war_table.h"
#include "tests/council/command_room_fixture.h"
#include "tests/worldmap/relief_plan_recorder.h"
#include "ui/modal_loop.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/world_data.h"
#include "worldmap/relief_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>

namespace {

using commandtest::CommandRoomTest;

// Marks a window to be closed in the answer queue. It lies far from the list positions used as
// answers there.
constexpr int32_t kClose = INT32_MIN;

class WarCommand : public CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        CPlace& c = GetPlaceById(castle);
        // Both stores are well above the limits that stop an army, so tests that do not set them
        // get past that check.
        c.SetProvisions(50000);
        c.SetSoldiers(20000);
        c.SetBattleFlag(0);
    }
    // Every modal loop (the place chooser, the army window) takes the next
    // answer: a result, or kClose to close it; each is captured first when
    // a prefix is given.
    void AnswerModals(std::deque<int32_t> answers, std::string prefix = "") {
        modalAnswers = std::move(answers);
        // Runs on each tick but acts only while a modal loop is open, using up one answer each
        // time. An empty queue closes the loop, so a window the test did not expect cannot hang
        // it. The test for empty comes before front(), which needs an element. The callback holds
        // this, so it may run only while the fixture lives.
        facilitytest::g_onTick = [this, prefix] {
            if (g_ModalDepth <= 0) return;
            if (!prefix.empty()) Capture(prefix + "_" + std::to_string(++captured));
            if (modalAnswers.empty() || modalAnswers.front() == kClose) g_ModalClose = 1;
            else g_ModalResult = modalAnswers.front();
            if (!modalAnswers.empty()) modalAnswers.pop_front();
        };
    }
    // A siege of the place laid out as it opens: an army of the attacker as
    // side 1 and, when one can be formed, the owner's garrison as side 0.
    CWarRecord& Siege(int place, int attackerFaction, int army = 20) {
        // The attacker's army is made active straight in its record and has no first officer. Its
        // index must not be in use by another army the test needs, which is why some callers pass
        // their own.
        CArmy& a = GetArmyByIndex(army);
        a.Record().state.word |= ARMY_ACTIVE;
        a.Record().state.owner = static_cast<uint8_t>(attackerFaction);
        a.Record().troops.officers[0] = PERSON_NONE;
        // An EXPECT is used because ASSERT macros return without a value, and this function
        // returns a reference.
        CWarRecord* r = GetWarTable().FindFreeRecord();
        EXPECT_NE(r, nullptr);
        r->SetPlaceId(place);
        r->SetState(WAR_STATE_UNDER_WAY);
        r->SetSideFromArmy(1, army);
        // Forming a garrison may give nothing, in which case side 0 stays unset. Callers that need
        // one check HasGarrison.
        CArmy* garrison = FormDefendingArmy(army, place);
        if (garrison && garrison->IsActive()) r->SetSideFromArmy(0, garrison->nGetIndex());
        GetPlaceById(place).SetBattleFlag(1);
        return *r;
    }
    // The place's siege has the place owner's garrison as side 0.
    static bool HasGarrison(int place) {
        // No record leads to ARMY_NONE, and the index is checked before an army is looked up with
        // it. An active army of a faction other than the place owner's does not count.
        const CWarRecord* r = GetWarTable().GetRecordByPlace(place);
        const int army = r ? r->GetSideArmyIndex(0) : ARMY_NONE;
        return bIsValidArmyIndex(army) && GetArmyByIndex(army).IsActive() &&
               GetArmyByIndex(army).GetOwnerFactionId(0) == GetPlaceById(place).GetOwnerFactionId();
    }
    // The siege at the place ended: its record, its armies and the battle flag.
    static void EndSiege(int place) {
        CWarRecord* r = GetWarTable().GetRecordByPlace(place);
        ASSERT_NE(r, nullptr);
        // The armies are found through the record, so they must be cleared before it is.
        for (int side = 0; side < 2; ++side)
            if (bIsValidArmyIndex(r->GetSideArmyIndex(side))) GetArmyByIndex(r->GetSideArmyIndex(side)).Clear();
        r->Clear();
        GetPlaceById(place).SetBattleFlag(0);
    }
    // The force's own places other than the castle, held and reachable, the
    // nearest first.
    std::vector<std::pair<uint32_t, int>> OwnPlacesByCost() const {
        // The cost comes first in the pair, so sorting orders by distance and breaks ties by place
        // id. The tests take front() as the nearest and back() as the farthest.
        std::vector<std::pair<uint32_t, int>> own;
        for (int p = 0; p < PLACE_COUNT; ++p)
            if (p != castle && !bIsTownId(p) && GetPlaceById(p).GetOwnerFactionId() == 0 &&
                GetPlaceById(p).GetHolderId() < 1100 && nGetTravelCost(castle, p) != 65535)
                own.push_back({nGetTravelCost(castle, p), p});
        std::sort(own.begin(), own.end());
        return own;
    }
    // Another force than force 0 that is active.
    static int OtherForce(int skip = -1) {
        // Force 0 is left out by starting at 1. The default skip of -1 matches no force.
        for (int f = 1; f < FORCE_COUNT; ++f)
            if (f != skip && GetFactionById(f).IsActive()) return f;
        return FACTION_NONE;
    }
    std::deque<int32_t> modalAnswers;
    // Counts on through all modal loops of a test, so that captures with one prefix get different
    // numbers.
    int captured = 0;
};

TEST_F(WarCommand, TheStoresDecideWhetherTheArmyCanLeave) {
    // 1999 of either store is refused outright. 2000 provisions are enough but bring question
    // 15063, and 10000 bring none. The command returns 0 in every row, so the recorded talk is
    // what tells the rows apart.
    const struct {
        int provisions, soldiers;
        std::deque<int> answers;
        std::vector<std::string> talk;
    } cases[] = {
        {1999, 20000, {}, {"S15061"}},
        {50000, 1999, {}, {"S15062"}},
        {2000, 20000, {0}, {"Q15063"}},             // answered no
        {10000, 20000, {1}, {"S15060", "Q15065"}},  // no question; the chooser is closed
    };
    for (const auto& c : cases) {
        GetPlaceById(castle).SetProvisions(c.provisions);
        GetPlaceById(castle).SetSoldiers(c.soldiers);
        ASSERT_EQ(GetPlaceById(castle).GetProvisions(), c.provisions);
        ASSERT_EQ(GetPlaceById(castle).GetSoldiers(), c.soldiers);
        auto room = Room();
        CTalkRecorder talk;
        talk.answers = c.answers;
        AnswerModals({kClose});
        EXPECT_EQ(room->DeclareWar(), 0);
        EXPECT_EQ(talk.Ids(), c.talk) << c.provisions << " " << c.soldiers;
    }
}

// Only a siege in whose defending or attacking army an army of his force is
// already listed is refused; an own army merely holding a side, the
// besiegers of his own siege or the garrison of his own place, can be
// reinforced.
TEST_F(WarCommand, ASiegeHisForceAlreadyReinforcesIsRefused) {
    auto room = Room();
    std::vector<int32_t> selectable, reference;
    room->ListWarChoice(selectable, reference);
    ASSERT_FALSE(selectable.empty());
    const int enemyPlace = selectable[0];
    const auto own = OwnPlacesByCost();
    ASSERT_FALSE(own.empty());
    const int ownPlace = own.front().second;
    // The cost in units of 24, rounded up: 216 gives 9 and 217 gives 10. Above 9 an extra question
    // is asked, which would upset the talk expected below.
    ASSERT_LE((own.front().first + 23) / 24, 9u);
    const struct {
        bool ownSiege;  // his force besieges the enemy's place, else the enemy his
        bool listed;    // an army of his force is listed in the own side's army
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ownSiege) + " " + std::to_string(c.listed));
        const int place = c.ownSiege ? enemyPlace : ownPlace;
        CWarRecord& r = Siege(place, c.ownSiege ? 0 : OtherForce());
        ASSERT_TRUE(HasGarrison(place));
        // His force's army is side 1 when it besieges and side 0, the garrison, when it is
        // besieged.
        const int ownArmy = r.GetSideArmyIndex(c.ownSiege ? 1 : 0);
        ASSERT_EQ(GetArmyByIndex(ownArmy).GetOwnerFactionId(0), 0);
        if (c.listed) {
            // Army 23 becomes the reinforcement, and entry 0 of his own side's army then names
            // both the castle it comes from and its index. This entry is the only difference
            // between the allowed and the refused rows.
            CArmy& reinforcement = GetArmyByIndex(23);
            reinforcement.Record().state.word |= ARMY_ACTIVE;
            reinforcement.Record().state.owner = 0;
            GetArmyByIndex(ownArmy).SetTargetEntryPlace(0, castle);
            GetArmyByIndex(ownArmy).SetTargetEntryArmy(0, 23);
            ASSERT_TRUE(GetArmyByIndex(ownArmy).bIsTargetEntryUsed(0));
        }
        // Listed again because the siege has just been laid out. The chooser answers with a
        // position in this list, not with a place id, so the position must be fresh.
        room->ListWarChoice(selectable, reference);
        const auto at = std::find(selectable.begin(), selectable.end(), place);
        ASSERT_NE(at, selectable.end());
        CTalkRecorder talk;
        talk.answers = {1};
        // The second answer is needed only in the refused rows, where the chooser comes back after
        // message 7413 and has to be closed.
        AnswerModals({static_cast<int32_t>(at - selectable.begin()), kClose});
        ArmyOrder order{ORDER_NONE, ARMY_NONE, 65535};
        const int chosen = room->ChooseWarTarget(order);
        if (c.listed) {
            EXPECT_EQ(chosen, 0);
            EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15060", "S7413", "Q15065"}));
        } else {
            EXPECT_EQ(chosen, 1);
            EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15060", "Q7415"}));
            EXPECT_EQ(room->GetWarOwnArmy(), ownArmy);
            // Against the place with the besiegers; against the besiegers with
            // the garrison.
            EXPECT_EQ(order.kind, c.ownSiege ? ORDER_ATTACK_PLACE : ORDER_ATTACK_ARMY);
            EXPECT_EQ(order.link, ownArmy);
            EXPECT_EQ(order.target, c.ownSiege ? place : r.GetSideArmyIndex(1));
        }
        // The rows reuse the same army indices and places, so the reinforcement, the siege's
        // armies and the battle flag must be gone before the next one.
        GetArmyByIndex(23).Clear();
        EndSiege(place);
    }
}

// A siege whose record says the besiegers came by sea, or a place an event
// army is sent against, is only shown beside the choice.
TEST_F(WarCommand, FlaggedSiegesAreShownButNotOffered) {
    const auto own = OwnPlacesByCost();
    ASSERT_FALSE(own.empty());
    const int place = own.front().second;
    CWarRecord& r = Siege(place, OtherForce());
    const struct {
        uint16_t header;
        int armyFlag;
        bool reference;
    } cases[] = {{0, 0, false}, {WAR_NAVAL_ATTACK, 0, true}, {0, 1, true}, {WAR_TUTORIAL, 0, false}};
    auto room = Room();
    for (const auto& c : cases) {
        // Only the two flag bits are replaced. The rest of the word is kept, since the siege must
        // still belong to the same place.
        r.Header().placeWord =
            static_cast<uint16_t>((r.Header().placeWord & ~(WAR_NAVAL_ATTACK | WAR_TUTORIAL)) | c.header);
        GetPlaceById(place).SetArmyFlag(c.armyFlag);
        ASSERT_EQ(GetPlaceById(place).GetArmyFlag() != 0, c.armyFlag != 0);
        ASSERT_EQ(r.IsNavalAttack(), c.header == WAR_NAVAL_ATTACK ? 1 : 0);
        ASSERT_EQ(GetPlaceById(place).GetBattleFlag(), 1);
        std::vector<int32_t> selectable, reference;
        room->ListWarChoice(selectable, reference);
        const bool offered = std::find(selectable.begin(), selectable.end(), place) != selectable.end();
        const bool shown = std::find(reference.begin(), reference.end(), place) != reference.end();
        EXPECT_EQ(shown, c.reference) << c.header << " " << c.armyFlag;
        // In each row the place stands in exactly one of the two lists. The tutorial flag alone
        // does not take it out of the choice.
        EXPECT_EQ(offered, !c.reference) << c.header << " " << c.armyFlag;
    }
}

TEST_F(WarCommand, AJoinedSiegeFarAwayAsksFirst) {
    // The force's own places under siege, far and near.
    const auto own = OwnPlacesByCost();
    ASSERT_GE(own.size(), 2u);
    const int enemy = OtherForce();
    for (bool far : {true, false}) {
        const auto [cost, place] = far ? own.back() : own.front();
        ASSERT_EQ(far, (cost + 23) / 24 > 9) << cost;
        // The first siege's army is not cleared at the end of its round, so the second siege takes
        // army 21. The target check below relies on that index.
        Siege(place, enemy, far ? 20 : 21);
        auto room = Room();
        std::vector<int32_t> selectable, reference;
        room->ListWarChoice(selectable, reference);
        const auto at = std::find(selectable.begin(), selectable.end(), place);
        ASSERT_NE(at, selectable.end());
        CTalkRecorder talk;
        // Yes to joining the siege, no to the long march, then yes to the last question once the
        // chooser is closed. The near siege uses only the first answer.
        talk.answers = {1, 0, 1};
        AnswerModals({static_cast<int32_t>(at - selectable.begin()), kClose});
        ArmyOrder order{ORDER_NONE, ARMY_NONE, 65535};
        const int chosen = room->ChooseWarTarget(order);
        if (far) {
            EXPECT_EQ(chosen, 0);
            EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15060", "Q7415", "Q7420", "Q15065"}));
            ASSERT_NE(talk.Find(7420), nullptr);
            // The question names the same rounded number that is compared with 9, not the raw
            // cost.
            EXPECT_EQ(talk.Find(7420)->number0, (cost + 23) / 24);
        } else {
            EXPECT_EQ(chosen, 1);
            EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15060", "Q7415"}));
            EXPECT_EQ(room->GetWarInBattle(), 1);
            // On the owner's side: against the besieging army.
            EXPECT_EQ(order.kind, ORDER_ATTACK_ARMY);
            EXPECT_EQ(order.target, 21);
        }
        GetPlaceById(place).SetBattleFlag(0);
        GetWarTable().GetRecordByPlace(place)->Clear();
    }
}

TEST_F(WarCommand, TheAllianceBreachPenaltyByDutyAndNotoriety) {
    // The rows sit on both sides of the steps: with duty 2, notoriety 71 costs 1, 70 costs 2 and
    // 50 costs 3, while 51 with duty 3 still costs 2. Duty 0 costs 1 at either end of the
    // notoriety range.
    const struct {
        int duty, notoriety, d;
    } cases[] = {{0, 0, 1},  {0, 100, 1}, {1, 80, 1}, {1, 60, 2}, {1, 71, 1},
                 {2, 70, 2}, {3, 51, 2},  {2, 50, 3}, {3, 0, 3},  {2, 71, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(GetAllianceBreachPenalty(c.duty, c.notoriety), c.d) << c.duty << "/" << c.notoriety;
}

TEST_F(WarCommand, BreakingAnAllianceCostsEveryOtherForcesTrust) {
    auto room = Room();
    uint32_t targets[PLACE_COUNT];
    ASSERT_GT(ListWarTargetsFrom(castle, targets), 0);
    const int target = static_cast<int>(targets[0]);
    const int t = GetPlaceById(target).GetOwnerFactionId();
    ASSERT_TRUE(bIsForceIdInRange(t));
    GetFactionById(0).SetAllianceTermBoth(t, 12);
    const int x1 = OtherForce(t), x2 = OtherForce(x1 == t ? -1 : x1);
    ASSERT_NE(x1, x2);
    // By the penalty table these heads cost 1 and 2, so two friendships that both start at 10 must
    // end at 9 and 8.
    const int duties[2][2] = {{1, 80}, {1, 60}};
    int i = 0;
    for (int x : {x1, x2}) {
        CPerson& head = GetAnyPersonById(GetFactionById(x).GetHeadId());
        head.SetDuty(duties[i][0]);
        head.SetNotoriety(duties[i][1]);
        ASSERT_EQ(head.GetNotoriety(), duties[i][1]);
        GetFactionById(x).SetFriendship(0, 10);
        ++i;
    }
    const int notoriety = Hero().GetNotoriety();
    const int control = GetCastleById(castle).GetControl();
    // The breach takes 5 control. Starting with at least 5 keeps a floor at zero from hiding part
    // of the loss.
    ASSERT_GE(control, 5);
    // A first argument of 0 and no armies stand for a fresh attack on the place, as opposed to
    // joining a siege.
    room->SetWarTargetState(0, ARMY_NONE, ARMY_NONE, target);
    CTalkRecorder talk;
    room->ApplyWarDeclarationEffects();
    EXPECT_EQ(GetFactionById(x1).GetFriendship(0), 9);
    EXPECT_EQ(GetFactionById(x2).GetFriendship(0), 8);
    // Notoriety comes from the loaded world, so the expected value allows for its limit of 100.
    EXPECT_EQ(Hero().GetNotoriety(), std::min(notoriety + 10, 100));
    EXPECT_EQ(GetCastleById(castle).GetControl(), control - 5);
    EXPECT_EQ(talk.sounds, (std::vector<int>{81}));
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"N7422"}));
    // The pact is torn in both rows: the next army against T is no breach.
    EXPECT_EQ(GetFactionById(0).GetAllianceTerm(t), 0);
    EXPECT_EQ(GetFactionById(t).GetAllianceTerm(0), 0);
    room->ApplyWarDeclarationEffects();
    EXPECT_EQ(GetFactionById(x1).GetFriendship(0), 9);
    EXPECT_EQ(GetFactionById(x2).GetFriendship(0), 8);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"N7422"}));
}

TEST_F(WarCommand, AMountainBandBreakingAnAllianceGainsFameToo) {
    // Another band's fort; the protagonist's band allied with it.
    int target = PLACE_NONE, t = FACTION_NONE;
    for (int p = FIRST_MOUNTAIN_FORT; p < FIRST_SEA_FORT && target == PLACE_NONE; ++p) {
        const int owner = GetPlaceById(p).GetOwnerFactionId();
        // Sets both values on the first fort owned by a different band; the loop condition then
        // ends the search.
        if (bIsMountainBandFactionId(owner) && owner != FIRST_MOUNTAIN_BAND_FACTION) target = p, t = owner;
    }
    ASSERT_NE(target, PLACE_NONE);
    const int band = FIRST_MOUNTAIN_BAND_FACTION;
    // The faction is changed before the room is made, so that the room is opened for a member of
    // the band.
    Hero().SetFaction(band);
    GetFactionById(band).SetAllianceTermBoth(t, 12);
    ASSERT_NE(GetFactionById(band).GetAllianceTerm(t), 0);
    // Starting both at 20 keeps them off their limits, so the full gains show: 20 + 10 notoriety
    // and 20 + 5 fame.
    Hero().SetNotoriety(20);
    Hero().SetFame(20);
    auto room = Room();
    room->SetWarTargetState(0, ARMY_NONE, ARMY_NONE, target);
    CTalkRecorder talk;
    room->ApplyWarDeclarationEffects();
    EXPECT_EQ(Hero().GetNotoriety(), 30);
    EXPECT_EQ(Hero().GetFame(), 25);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"N7422"}));
    EXPECT_EQ(GetFactionById(band).GetAllianceTerm(t), 0);
    EXPECT_EQ(GetFactionById(t).GetAllianceTerm(band), 0);
}

TEST_F(WarCommand, ANonHostileCastleCostsALittleAndAJoinedSiegeNothing) {
    uint32_t targets[PLACE_COUNT];
    ASSERT_GT(ListWarTargetsFrom(castle, targets), 0);
    const int target = static_cast<int>(targets[0]);
    const int t = GetPlaceById(target).GetOwnerFactionId();
    // With no alliance in force, the small cost below cannot come from a broken pact.
    ASSERT_EQ(GetFactionById(0).GetAllianceTerm(t), 0);
    GetFactionById(0).SetHostilityMonths(t, 0);
    Hero().SetNotoriety(20);
    const int control = GetCastleById(castle).GetControl();
    auto room = Room();
    // Joining a siege: nothing.
    room->SetWarTargetState(1, 20, 21, target);
    room->ApplyWarDeclarationEffects();
    EXPECT_EQ(Hero().GetNotoriety(), 20);
    EXPECT_EQ(GetCastleById(castle).GetControl(), control);
    // Without hostility: 3 notoriety, 2 control.
    room->SetWarTargetState(0, ARMY_NONE, ARMY_NONE, target);
    room->ApplyWarDeclarationEffects();
    EXPECT_EQ(Hero().GetNotoriety(), 23);
    EXPECT_EQ(GetCastleById(castle).GetControl(), control - 2);
    // With hostility running: nothing.
    GetFactionById(0).SetHostilityMonths(t, 6);
    room->ApplyWarDeclarationEffects();
    EXPECT_EQ(Hero().GetNotoriety(), 23);
}

TEST_F(WarCommand, TheProtagonistsArmyLeavesForTheWorldMap) {
    uint32_t targets[PLACE_COUNT];
    ASSERT_GT(ListWarTargetsFrom(castle, targets), 0);
    ASSERT_EQ(GetPlaceById(castle).GetHolderId(), lord);
    // His own army is looked for in record 0 below, so that record must be unused beforehand.
    ASSERT_FALSE(GetArmyByIndex(0).IsActive());
    auto room = Room();
    CTalkRecorder talk;
    CPlanRecorder plan;
    plan.yes = {0};
    // The first 0 picks the first target in the place chooser and the second closes the army
    // window with result 0. The captures are named war_lord_1 and war_lord_2.
    AnswerModals({0, 0}, "war_lord");
    EXPECT_EQ(room->DeclareWar(), 1);
    EXPECT_TRUE(GetArmyByIndex(0).IsActive());
    // On its way the army may ask other places for help: he is asked (and
    // declines), or told that no place can send any.
    ASSERT_EQ(GetArmyByIndex(0).GetOrderKind(), ORDER_ATTACK_PLACE);
    // Counts the places that could send relief for the army's actual order. The expected message
    // depends on this count, so the test holds whether or not the loaded world has such places.
    const int candidates = nListReliefPlaces(1, GetArmyByIndex(0), nullptr, PLACE_NONE);
    EXPECT_EQ(plan.log, std::vector<std::string>{candidates > 0 ? "Q11023" : "S11022"});
    EXPECT_EQ(GetArmyByIndex(0).GetCommander(), lord);
    EXPECT_EQ(GetArmyByIndex(0).Record().order.target, targets[0]);
    EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_WORLD_MAP_CODE));
    // The raised leave flag goes with the return value 1: the protagonist marches himself and the
    // room closes behind him.
    EXPECT_EQ(room->GetLeaveFlag(), 1u);
    EXPECT_TRUE(GetProtagonistTable().IsStoryFlagSet(5));
    EXPECT_TRUE(talk.IndexOf(7425) != -1 || talk.IndexOf(7426) != -1);
}

class OfficersWar : public WarCommand {
protected:
    void SetUp() override {
        WarCommand::SetUp();
        // The castle is held by one of his men; he himself lives elsewhere.
        const std::vector<int> present = Present(castle);
        ASSERT_FALSE(present.empty());
        holder = present[0];
        GetPlaceById(castle).SetHolderId(holder);
        // His home moves to the first other castle of force 0. If there is none, the home stays as
        // it was and the assertion below can catch it.
        for (int p = 0; p < CASTLE_COUNT; ++p)
            if (p != castle && GetPlaceById(p).GetOwnerFactionId() == 0) {
                Hero().SetHomePlace(p);
                break;
            }
        ASSERT_NE(Hero().GetHomePlaceId(), castle);
    }
    int holder = PERSON_NONE;
};

TEST_F(OfficersWar, AnOfficersArmyLeavesTheRoomOpen) {
    auto room = Room();
    CTalkRecorder talk;
    AnswerModals({0, 0});
    EXPECT_EQ(room->DeclareWar(), 0);
    CArmy* formed = nullptr;
    // Armies led by his men are looked for in records 1 to 4, apart from record 0, which his own
    // army uses.
    for (int i = 1; i < 5; ++i)
        if (GetArmyByIndex(i).IsActive()) formed = &GetArmyByIndex(i);
    ASSERT_NE(formed, nullptr);
    EXPECT_NE(formed->GetCommander(), lord);
    // The army leaves without him, so DeclareWar returns 0 although it succeeded, and the room
    // stays open.
    EXPECT_EQ(room->GetLeaveFlag(), 0u);
    EXPECT_NE(talk.IndexOf(7428), -1);
    EXPECT_NE(talk.IndexOf(7429), -1);
}

TEST_F(OfficersWar, WithoutAFreeArmyRecordTheAdvisorRefusesAndNothingChanges) {
    // Fills the four records an officer's army could take; the next line confirms that the search
    // finds none.
    for (int i = 1; i < 5; ++i) GetArmyByIndex(i).Record().state.word |= ARMY_ACTIVE;
    ASSERT_EQ(GetArmyTable().FindFreeArmy(1, 5), nullptr);
    // Taken before the command, because the refusal has to come ahead of the cost in notoriety and
    // control and before soldiers leave the castle.
    const int notoriety = Hero().GetNotoriety();
    const int control = GetCastleById(castle).GetControl();
    const int soldiers = GetPlaceById(castle).GetSoldiers();
    auto room = Room();
    CTalkRecorder talk;
    AnswerModals({0, 0});
    EXPECT_EQ(room->DeclareWar(), 0);
    EXPECT_NE(talk.IndexOf(7419), -1);
    EXPECT_EQ(Hero().GetNotoriety(), notoriety);
    EXPECT_EQ(GetCastleById(castle).GetControl(), control);
    EXPECT_EQ(GetPlaceById(castle).GetSoldiers(), soldiers);
}

}  // namespace
