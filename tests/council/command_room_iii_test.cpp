/*
 * Tests the command room's orders for a lord, for the head of a merchant house and for members who
 * break away from their heads. A test bends the world into the state that one rule looks at, often
 * asserts that state, scripts the answers in a CTalkRecorder and calls a room method; the recorded
 * ids show which refusal or path was taken and the world tables show what changed. LordCommands
 * starts from the shared castle fixture, while HouseCommands and SampleHouse hand the
 * protagonist's role to a house's head. Choosers and name entries are installed globally, so the
 * tests set them back to nullptr after use.
 */
#include "council/command/breakaway.h"
#include "council/command/command_room.h"
#include "council/command/guild_seat.h"
#include "council/command/transport.h"
#include "persons/rebellion.h"
#include "shell/scene_navigator.h"
#include "siege/war_table.h"
#include "sim/library.h"
#include "tests/council/command_room_fixture.h"
#include "ui/game_sound.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/region_table.h"
#include "world/route_search.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using commandtest::CommandRoomTest;

// Only the given places of the lord's faction stay his; the others pass to
// person 0 of another faction's holder id space (an officer not the lord).
void KeepOnlyHeld(int lord, const std::vector<int>& places) {
    // Places the lord holds that are not listed end up with no holder at all (PERSON_NONE), places
    // held by others keep theirs, and the listed ones are then given to him whoever held them
    // before.
    uint32_t ids[PLACE_COUNT];
    const int n = QueryPlaces(ids, 0, nullptr, GetAnyPersonById(lord).GetFactionId(), 67, 11);
    for (int i = 0; i < n; ++i) {
        const int p = static_cast<int>(ids[i]);
        const bool keep = std::find(places.begin(), places.end(), p) != places.end();
        if (!keep && GetPlaceById(p).GetHolderId() == lord) GetPlaceById(p).SetHolderId(PERSON_NONE);
    }
    for (int p : places) GetPlaceById(p).SetHolderId(lord);
}

// A siege record at the place with the army as side 1.
CWarRecord& Siege(int place, int attackerFaction, int army) {
    CArmy& a = GetArmyByIndex(army);
    // The active bit is added with OR, so whatever else the state word of this army already
    // carries stays in place.
    a.Record().state.word |= ARMY_ACTIVE;
    a.Record().state.owner = static_cast<uint8_t>(attackerFaction);
    CWarRecord* r = GetWarTable().FindFreeRecord();
    // EXPECT is used because the function returns a reference, and an ASSERT can only stand in a
    // function returning void.
    EXPECT_NE(r, nullptr);
    r->SetPlaceId(place);
    r->SetState(WAR_STATE_UNDER_WAY);
    r->Side(1).army = static_cast<uint8_t>(army);
    // The siege is noted twice, in the war record and as a flag on the place. A test that ends a
    // siege by hand has to undo both, as the sixteen-day test does.
    GetPlaceById(place).SetBattleFlag(1);
    return *r;
}

// ------------------------------------------------------------ the lord's

class LordCommands : public CommandRoomTest {
protected:
    // Another castle of force 0 reachable from the lord's castle.
    int OtherCastle() const {
        // A travel cost of 65535 stands for no way there, so such a castle is passed over even if
        // force 0 owns it.
        for (int c = 0; c < CASTLE_COUNT; ++c)
            if (c != castle && GetPlaceById(c).GetOwnerFactionId() == 0 && nGetTravelCost(castle, c) != 65535) return c;
        return PLACE_NONE;
    }
};

TEST_F(LordCommands, TransportNeedsTwoDirectPlaces) {
    // With a single direct place there is nowhere to send anything, and the order stops at S15002
    // before a menu opens.
    KeepOnlyHeld(lord, {castle});
    {
        CTalkRecorder talk;
        Room()->Transport();
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15002"}));
    }
    // Two direct places, one of them besieged: only one takes part.
    const int other = OtherCastle();
    ASSERT_NE(other, PLACE_NONE);
    KeepOnlyHeld(lord, {castle, other});
    GetPlaceById(castle).SetBattleFlag(0);
    GetPlaceById(other).SetBattleFlag(1);
    uint32_t places[PLACE_COUNT];
    // The two counts separate the refusals: two direct places pass the first check, but the
    // besieged one drops out of the transport list, and the one left leads to S15004.
    ASSERT_EQ(ListDirectPlaces(places), 2);
    ASSERT_EQ(nListTransportPlaces(places), 1);
    CTalkRecorder talk;
    Room()->Transport();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15004"}));
}

TEST_F(LordCommands, NoFrontCastleSays7387) {
    KeepOnlyHeld(lord, {castle});
    uint32_t front[PLACE_COUNT];
    // Asserted first so that S7387 is known to come from an empty list of front castles.
    ASSERT_EQ(ListFrontCastles(front), 0);
    CTalkRecorder talk;
    Room()->TransportToFront();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7387"}));
}

TEST_F(LordCommands, DistributionThroughTheSubmenuSharesProvisions) {
    const int other = OtherCastle();
    ASSERT_NE(other, PLACE_NONE);
    KeepOnlyHeld(lord, {castle, other});
    GetPlaceById(castle).SetBattleFlag(0);
    GetPlaceById(other).SetBattleFlag(0);
    // Eleven over two places is 5 each with 1 left over, and the odd unit stays with the lord's
    // castle: 6 and 5.
    GetPlaceById(castle).SetProvisions(11);
    GetPlaceById(other).SetProvisions(0);
    CTalkRecorder talk;
    // Row 0 picks the distribution, then the resource is chosen. The submenu returns after the
    // sharing, so the -1 is needed to leave it, which is why M7373 is also the last id.
    talk.answers = {0, TRANSPORT_PROVISIONS, -1};
    Room()->Transport();
    EXPECT_EQ(GetPlaceById(castle).GetProvisions(), 6);
    EXPECT_EQ(GetPlaceById(other).GetProvisions(), 5);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M7373", "S7372", "M7374", "S7378", "M7373"}));
}

TEST_F(LordCommands, AFullDestinationIsRefusedAndAskedAgain) {
    const int other = OtherCastle();
    ASSERT_NE(other, PLACE_NONE);
    KeepOnlyHeld(lord, {castle, other});
    GetPlaceById(castle).SetBattleFlag(0);
    GetPlaceById(other).SetBattleFlag(0);
    CCastle& full = GetCastleById(castle);
    // The six stores are raised together, since a place with room left in one of them might not
    // count as full; the assertion after them confirms it does.
    full.SetProvisions(9999999);
    full.SetWarFunds(9999999);
    full.SetSoldiers(50000);
    full.SetWarHorses(60000);
    full.SetCrossbows(60000);
    full.SetSiegeEngines(6000);
    ASSERT_TRUE(IsPlaceStoreFull(castle));
    CTalkRecorder talk;
    // The full castle is picked first and refused with N7385, which brings the place list back;
    // PLACE_NONE then cancels the second list.
    talk.answers = {castle, PLACE_NONE};
    Room()->GatherSupplies();
    // The destination comes from the place list of kind 9.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7379", "K0", "N7385", "S7379", "K0"}));
    EXPECT_EQ(talk.lines[1].number0, 9u);
    EXPECT_EQ(talk.lines[2].place0, static_cast<uint32_t>(castle));
}

TEST_F(LordCommands, MovingTheBaseWithOneOfTwoCastlesBesiegedIsRefused) {
    const int other = OtherCastle();
    ASSERT_NE(other, PLACE_NONE);
    KeepOnlyHeld(lord, {castle, other});
    // Both castles are his, but a siege at one of them leaves only one that could take part in the
    // move, hence S15007.
    GetPlaceById(other).SetBattleFlag(1);
    CTalkRecorder talk;
    Room()->MoveBase();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15007"}));
}

TEST_F(LordCommands, AnyArmyAtTheBaseStopsTheMove) {
    CArmy& a = GetArmyByIndex(30);
    a.Record().state.word |= ARMY_ACTIVE;
    // The army belongs to faction 5, not to the lord's faction 0, which shows that the move is
    // stopped by an army's presence whoever owns it.
    a.Record().state.owner = 5;
    a.Record().state.place = static_cast<uint16_t>(castle);
    ASSERT_EQ(a.GetCurrentPlaceId(), castle);
    const int other = OtherCastle();
    ASSERT_NE(other, PLACE_NONE);
    KeepOnlyHeld(lord, {castle, other});
    // Both siege flags are cleared so that the refusal can only be the one about the army, not the
    // one about a besieged castle.
    GetPlaceById(castle).SetBattleFlag(0);
    GetPlaceById(other).SetBattleFlag(0);
    CTalkRecorder talk;
    Room()->MoveBase();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15009"}));
}

// The present base is never offered; the move takes the subordinates who
// live there along, gives the new base its holder and leaves for the place
// view.
TEST_F(LordCommands, MovingTheBaseTakesTheHouseholdAlongAndNeverOffersThePresentBase) {
    const int other = OtherCastle();
    ASSERT_NE(other, PLACE_NONE);
    KeepOnlyHeld(lord, {castle, other});
    GetPlaceById(castle).SetBattleFlag(0);
    GetPlaceById(other).SetBattleFlag(0);
    // An active army at the present base would end the order with S15009, as the test above shows.
    // The loop also rules out armies standing at the new base or heading for it, so the move meets
    // a clear road.
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& a = GetArmyByIndex(i);
        if (!a.IsActive()) continue;
        ASSERT_NE(a.GetCurrentPlaceId(), castle);
        ASSERT_NE(a.GetCurrentPlaceId(), other);
        ASSERT_NE(a.GetTargetPlaceId(), other);
    }
    ASSERT_EQ(Hero().GetHomePlaceId(), castle);
    // The household is listed before the move, because afterwards the same query for the old
    // castle would no longer find the people who went along.
    const std::vector<int> household = Present(castle);
    ASSERT_FALSE(household.empty());
    // Reset beforehand, so that the place view found at the end must have been requested by this
    // move.
    g_Navigator.destination = 0;
    CTalkRecorder talk;
    // The first answer picks the new base from the list shown as G0, the second is the yes to
    // Q15022.
    talk.answers = {other, 1};
    Room()->MoveBase();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15021", "G0", "Q15022", "S15023"}));
    // The lord holds two castles but the list has one entry, because the castle he is moving from
    // is left out.
    EXPECT_EQ(talk.lines[1].list, (std::vector<uint32_t>{static_cast<uint32_t>(other)}));
    EXPECT_EQ(talk.Find(15023)->place0, static_cast<uint32_t>(other));
    EXPECT_EQ(Hero().GetHomePlaceId(), other);
    for (int p : household) EXPECT_EQ(GetAnyPersonById(p).GetHomePlaceId(), other) << p;
    EXPECT_EQ(GetPlaceById(other).GetHolderId(), lord);
    EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW));
}

TEST_F(LordCommands, ABesiegedOwnPlaceStopsTheRebellionBeforeTheMusic) {
    Hero().SetClass(6, 0, 0);
    GetPlaceById(castle).SetHolderId(lord);
    GetPlaceById(castle).SetBattleFlag(1);
    // A known track is started so that there is something to compare with; the number is read back
    // afterwards and not assumed to be 5.
    g_GameSound.PlayBGM(5, 1);
    const int before = g_GameSound.GetBGMNum();
    CTalkRecorder talk;
    Room()->RebelOrSecede();
    // S7395 is the sole message and the track is unchanged, so the siege is checked before the
    // order touches the music.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7395"}));
    EXPECT_EQ(g_GameSound.GetBGMNum(), before);
}

TEST_F(LordCommands, SayingNoToTheRebellionRestoresTheMusic) {
    GetPlaceById(castle).SetBattleFlag(0);
    g_GameSound.PlayBGM(5, 1);
    const int before = g_GameSound.GetBGMNum();
    CTalkRecorder talk;
    // In the recorder 0 is no and 1 is yes, the reverse of the row numbers handed to Tour, where
    // row 0 is the yes.
    talk.answers = {0};
    Room()->RebelOrSecede();
    EXPECT_EQ(g_GameSound.GetBGMNum(), before);
    // Unless the question was really reached, an unchanged track would prove nothing about the
    // music being put back.
    ASSERT_NE(talk.IndexOf(15033), -1);
    EXPECT_EQ(talk.Ids().back(), "S15035");
    EXPECT_EQ(talk.sounds, (std::vector<int>{18}));
}

// An own siege is advised, but not one opened by an unrestricted army (its
// record's naval-attack mark) nor a place such an army is ordered against
// (the place's army flag).
TEST_F(LordCommands, AnOwnSiegeIsAdvisedButNotOneMarkedForAnUnrestrictedArmy) {
    // An own army besieged at a near castle of another owner.
    uint32_t near[PLACE_COUNT];
    const int n = nListReachableCastles(castle, 7, near, 180);
    int place = PLACE_NONE;
    for (int i = 0; i < n && place == PLACE_NONE; ++i) {
        const int p = static_cast<int>(near[i]);
        // Costs count 24 to the day and are rounded up: 360 gives 383 / 24 = 15 days and is
        // accepted, 361 gives 384 / 24 = 16 and is not.
        if (p != castle && (nGetTravelCost(castle, p) + 23) / 24 < 16) place = p;
    }
    ASSERT_NE(place, PLACE_NONE);
    CWarRecord& r = Siege(place, 3, 40);
    CArmy& own = GetArmyByIndex(41);
    // Owner 0 is the lord's own faction, which makes the siege an own one; the besieger set up
    // above is faction 3.
    own.Record().state.owner = 0;
    own.Record().state.place = static_cast<uint16_t>(place);
    own.Record().order.link = ARMY_NONE;
    auto room = Room();
    // Only a march without the attacking bit (bit 8) is a relief march; the
    // flag given with an attack target (bit 9) does not make one an attack.
    const struct {
        uint16_t word;
        std::vector<std::string> said;
    } marches[] = {
        {static_cast<uint16_t>(ARMY_ACTIVE | (MOVE_TARGET_PLACE << 6)), {"S7360"}},
        {static_cast<uint16_t>(ARMY_ACTIVE | (MOVE_TARGET_PLACE << 6) | ARMY_ATTACKING), {}},
        {static_cast<uint16_t>(ARMY_ACTIVE | (MOVE_TARGET_PLACE << 6) | ARMY_ATTACK_FLAG), {"S7360"}},
    };
    // Both words share 0x0081 for an active army with a place as its target. The attacking bit
    // adds 0x0100 and the attack flag 0x0200, so these two lines pin the bit positions that the
    // cases rely on.
    ASSERT_EQ(marches[1].word, 0x0181);
    ASSERT_EQ(marches[2].word, 0x0281);
    for (const auto& m : marches) {
        SCOPED_TRACE(m.word);
        // The whole word is replaced for each case, so no bit of the case before it is left
        // behind.
        own.Record().state.word = m.word;
        CTalkRecorder talk;
        room->AdviseOnSieges();
        ASSERT_EQ(talk.Ids(), m.said);
        // A silent case has no recorded line, and reading lines[0] below would run past the end of
        // an empty vector.
        if (m.said.empty()) continue;
        EXPECT_EQ(talk.lines[0].place0, static_cast<uint32_t>(place));
        // The affiliation named in the advice is the besieger, faction 3, not the owner of the
        // army marching to help.
        EXPECT_EQ(talk.lines[0].affiliation0, 3u);
    }
    // A plain relief march, against the marks of an unrestricted army.
    own.Record().state.word = static_cast<uint16_t>(ARMY_ACTIVE | (MOVE_TARGET_PLACE << 6));
    // Each mark is tried by itself against the unmarked case, so either one alone has to be enough
    // to silence the advice.
    const struct {
        int armyFlag, naval;
        bool advised;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}};
    for (const auto& c : cases) {
        GetPlaceById(place).SetArmyFlag(c.armyFlag);
        // The naval mark shares its word with other bits of the header, so it is set and cleared
        // by mask; storing the mark alone would wipe the rest.
        r.Header().placeWord = static_cast<uint16_t>(c.naval ? r.Header().placeWord | WAR_NAVAL_ATTACK
                                                             : r.Header().placeWord & ~WAR_NAVAL_ATTACK);
        ASSERT_EQ(GetPlaceById(place).GetArmyFlag() != 0, c.armyFlag != 0);
        ASSERT_EQ(r.IsNavalAttack(), c.naval);
        CTalkRecorder talk;
        room->AdviseOnSieges();
        if (!c.advised) {
            EXPECT_TRUE(talk.lines.empty()) << c.armyFlag << " " << c.naval;
            continue;
        }
        ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"S7360"}));
        EXPECT_EQ(talk.lines[0].place0, static_cast<uint32_t>(place));
        EXPECT_EQ(talk.lines[0].affiliation0, 3u);
    }
}

// A place other than the lord's castle whose distance from it is `days` days.
int CastleAtDays(int from, uint32_t days, int except = PLACE_NONE) {
    // Walks the place ids upwards and returns the first match, which need not be a castle despite
    // the name. The days must match exactly after rounding up: for 15 days a cost from 337 to 360
    // fits, while 336 counts as 14 and 361 as 16.
    for (int p = 0; p < PLACE_COUNT; ++p) {
        const uint32_t cost = nGetTravelCost(from, p);
        if (p != from && p != except && cost != 65535 && (cost + 23) / 24 == days) return p;
    }
    return PLACE_NONE;
}

// The army heads for the place without attacking it (a relief march); the
// flag that comes with an attack target (bit 9) is set and changes nothing.
void HeadFor(int army, int owner, int place) {
    CArmy& a = GetArmyByIndex(army);
    // The word is assigned and not added to, so an attacking bit from an earlier use of the same
    // army cannot survive and turn the relief march into an attack.
    a.Record().state.word = static_cast<uint16_t>(ARMY_ACTIVE | (MOVE_TARGET_PLACE << 6) | ARMY_ATTACK_FLAG);
    a.Record().state.owner = static_cast<uint8_t>(owner);
    a.Record().state.place = static_cast<uint16_t>(place);
    a.Record().order.link = ARMY_NONE;
}

// A pair of places `days` days apart: the room's castle and the siege.
std::pair<int, int> PlacesDaysApart(uint32_t days) {
    // Starts only from castles, because the first of the pair becomes the room where the advice is
    // heard. If no pair fits, both values are PLACE_NONE and the caller's assertion catches it.
    for (int from = 0; from < CASTLE_COUNT; ++from) {
        const int to = CastleAtDays(from, days);
        if (to != PLACE_NONE) return {from, to};
    }
    return {PLACE_NONE, PLACE_NONE};
}

TEST_F(LordCommands, ASiegeSixteenDaysAwayIsNeverNamed) {
    struct Case {
        uint32_t days;
        bool named;
    };
    // The other lords' castles stand empty, so that the ways across their
    // lands are open and a siege lies as far as fifteen and sixteen days.
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetPlaceById(c).GetOwnerFactionId() != 0) GetCastleById(c).SetHolderId(PERSON_NONE);
    // The two cases sit on either side of the limit: fifteen days is still named, sixteen is the
    // first distance that is not.
    for (const Case c : {Case{15, true}, Case{16, false}}) {
        SCOPED_TRACE(c.days);
        const auto [from, place] = PlacesDaysApart(c.days);
        ASSERT_NE(place, PLACE_NONE);
        CWarRecord& r = Siege(place, 3, 40);
        GetPlaceById(place).SetArmyFlag(0);
        HeadFor(41, 0, place);
        CTalkRecorder talk;
        // The room is opened at the first place of the pair and not at the lord's castle, since
        // the distance was measured from there.
        Room(from)->AdviseOnSieges();
        EXPECT_EQ(talk.Ids(), c.named ? std::vector<std::string>{"S7360"} : std::vector<std::string>{});
        // The record, the place's flag and the relief army are all cleared, so that the
        // fifteen-day siege cannot be named in the sixteen-day round.
        r.Clear();
        GetPlaceById(place).SetBattleFlag(0);
        GetArmyByIndex(41).Record().state.word = 0;
    }
}

TEST_F(LordCommands, AnOwnSiegeBeatsANearerAlliedOne) {
    // The ally's besieged castle lies nearer than the lord's own siege.
    const int nearPlace = CastleAtDays(castle, 3);
    const int farPlace = CastleAtDays(castle, 10, nearPlace);
    ASSERT_NE(nearPlace, PLACE_NONE);
    ASSERT_NE(farPlace, PLACE_NONE);
    const int ally = 5;
    CFaction& mine = GetFactionById(0);
    // Faction 5 becomes the ally whose siege may be mentioned, while faction 3 is set to no
    // relation so that the besieger is not taken for a friend.
    mine.SetRelationStatus(ally, RELATION_ALLIED);
    mine.SetRelationStatus(3, RELATION_NONE);
    // An army flag on either place would silence the advice, as the marks test shows, so both are
    // cleared.
    GetPlaceById(nearPlace).SetArmyFlag(0);
    GetPlaceById(farPlace).SetArmyFlag(0);
    Siege(nearPlace, 3, 40);
    HeadFor(43, ally, nearPlace);
    {
        // Alone, the ally's siege is named.
        CTalkRecorder talk;
        Room()->AdviseOnSieges();
        // The first round proves that the allied siege is worth naming with S7365. Without it, the
        // S7360 below could just mean that allied sieges are ignored.
        ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"S7365"}));
        EXPECT_EQ(talk.lines[0].place0, static_cast<uint32_t>(nearPlace));
    }
    Siege(farPlace, 3, 42);
    HeadFor(41, 0, farPlace);
    CTalkRecorder talk;
    Room()->AdviseOnSieges();
    ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"S7360"}));
    // The lord's own siege is ten days away and the ally's three, yet the farther one is named, so
    // ownership is weighed before distance.
    EXPECT_EQ(talk.lines[0].place0, static_cast<uint32_t>(farPlace));
}

TEST_F(LordCommands, AGovernorsBreakawayFoundsAForceUnderHim) {
    Hero().SetClass(6, 0, 0);
    const int oldLord = GetFactionById(0).GetHeadId();
    CArmy& idle = GetArmyByIndex(2);
    idle.Record().state.word = 0;
    CArmy& active = GetArmyByIndex(3);
    active.Record().state.word = ARMY_ACTIVE;
    active.Record().state.owner = 0;
    // Read before the breakaway because two steps of 25 are added, each capped at 100: 40 becomes
    // 65 and then 90, while 60 becomes 85 and then 100.
    const int notoriety = Hero().GetNotoriety();
    // The slot is looked up in advance, as this is the id the new force should receive; once the
    // force is founded the same search would no longer return it.
    const int free = GetForceTable().FindFreeForce(0);
    ASSERT_TRUE(bIsForceIdInRange(free));
    AnswerEverything();
    CTalkRecorder talk;
    Room()->FoundBreakawayFaction();
    EXPECT_EQ(Hero().GetFactionId(), free);
    EXPECT_EQ(GetFactionById(free).GetHeadId(), lord);
    // 25 for the breakaway, 25 more as a force's head taken by force.
    EXPECT_EQ(Hero().GetNotoriety(), std::min(std::min(notoriety + 25, 100) + 25, 100));
    // The grudge is stored on the old force against the new one, for 48 months.
    EXPECT_EQ(GetFactionById(0).GetHostilityMonths(free), 48);
    EXPECT_EQ(GetFactionById(0).GetStateMode(), 3);
    EXPECT_EQ(GetFactionById(0).GetStateTimer(), 6);
    EXPECT_EQ(GetAnyPersonById(oldLord).GetIntimacy(), 1);
    // The army had been made active under faction 0 above, so finding it inactive shows that the
    // breakaway disbanded it.
    EXPECT_FALSE(active.IsActive());
}

TEST_F(LordCommands, AGovernorsOldLordAndItsMembersTurnColdTowardsHim) {
    const std::vector<int> present = Present(castle);
    ASSERT_GE(present.size(), 3u);
    // A subordinate takes the leading role this time, so the old lord stays behind as head of
    // force 0 and his feelings can be checked apart from the rebel's.
    const int governor = present[0];
    g_Shell.SetProtagonistId(governor);
    Hero().ClearJob();
    Hero().SetClass(6, 0, 0);
    // A member already marked as a former vassal keeps his mark.
    const int marked = present[2];
    ASSERT_EQ(GetAnyPersonById(marked).GetSuperiorId(), lord);
    // Flag value 1 is set beforehand on one member. The others are expected to end at 3, so a
    // breakaway that overwrote every member would show up on this person.
    GetAnyPersonById(marked).SetFormerVassalFlag(1);
    const int free = GetForceTable().FindFreeForce(0);
    ASSERT_TRUE(bIsForceIdInRange(free));
    AnswerEverything();
    CTalkRecorder talk;
    Room()->FoundBreakawayFaction();
    ASSERT_EQ(Hero().GetFactionId(), free);
    ASSERT_EQ(GetFactionById(0).GetHeadId(), lord);
    EXPECT_EQ(GetFactionById(0).GetHostilityMonths(free), 48);
    EXPECT_EQ(GetAnyPersonById(lord).GetIntimacy(), 1);
    // The old lord gets 2 where his members get 3, so the value tells a former superior from
    // former fellow members.
    EXPECT_EQ(GetAnyPersonById(lord).GetFormerVassalFlag(), 2);
    EXPECT_EQ(GetAnyPersonById(lord).GetFormerRelationFlag(), 1);
    uint32_t members[PERSON_COUNT];
    // Asked after the breakaway, so the list holds those who are still the old lord's people,
    // which is the group meant to turn cold.
    const int count = QuerySubordinates(lord, members, 0, nullptr, PLACE_NONE, 7);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        const int id = static_cast<int>(members[i]);
        const CPerson& m = GetAnyPersonById(id);
        EXPECT_EQ(m.GetIntimacy(), 1) << id;
        EXPECT_EQ(m.GetFormerRelationFlag(), 1) << id;
        EXPECT_EQ(m.GetFormerVassalFlag(), id == marked ? 1 : 3) << id;
    }
    // The marked member must be in that list, or the branch for his kept flag in the loop above
    // would never have run.
    EXPECT_NE(std::find(members, members + count, static_cast<uint32_t>(marked)), members + count);
}

// The sample's breakaway leaders: governor 371 of force 7 with his four
// officers at castle 175, and the 知寨 761 of mountain band 8 at his fort
// 253.
TEST_F(LordCommands, TheSampleGovernorAndZhizhaiBreakAwayFromTheirHeads) {
    struct Case {
        int rebel, heroClass, place, oldHead;
        size_t men;
    };
    // The two rows cover two kinds of faction: a governor of a force with four officers at his
    // place, and a band member who has nobody under him there.
    const Case cases[] = {{371, 6, 175, 370, 4}, {761, 17, 253, 760, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rebel);
        g_Shell.SetProtagonistId(c.rebel);
        Hero().ClearJob();
        // The class is asserted and not set, since this test leans on the persons as the sample
        // world has them.
        ASSERT_EQ(Hero().GetClass(), c.heroClass);
        StandIn(c.place);
        const int old = Hero().GetFactionId();
        ASSERT_EQ(GetFactionById(old).GetHeadId(), c.oldHead);
        uint32_t men[PERSON_COUNT];
        ASSERT_EQ(static_cast<size_t>(QuerySubordinates(c.rebel, men, 0, nullptr, c.place, 7)), c.men);
        // The free slot is searched among factions of the old one's kind, so a force yields
        // another force and a band another band.
        const int free = FindFreeFactionOfKind(GetFactionKind(old), 0);
        ASSERT_TRUE(bIsValidFactionId(free));
        AnswerEverything();
        CTalkRecorder talk;
        Room(c.place)->FoundBreakawayFaction();
        EXPECT_EQ(Hero().GetFactionId(), free);
        EXPECT_EQ(GetFactionById(free).GetHeadId(), c.rebel);
        // The old head must still lead what is left; only the rebel gets a new faction.
        EXPECT_EQ(GetFactionById(old).GetHeadId(), c.oldHead);
        EXPECT_EQ(GetAnyPersonById(c.oldHead).GetIntimacy(), 1);
        EXPECT_EQ(GetFactionById(old).GetStateMode(), 3);
    }
}

// The names the organisations bear, as the name entry would give them: a
// band's or a house's bare name (its suffix is only shown beside the entry)
// and a force's name, its lord's family name with "軍". The last water band
// is made inactive first: its name stays taken.
struct BorneName {
    const char* whose;
    std::string name;
};
std::vector<BorneName> NamesBorne() {
    CWaterBand& idle = GetWaterBandTable().GetBand(BAND_COUNT - 1);
    // Without a head the band counts as inactive, which the next line checks, but its name record
    // is left alone.
    idle.SetHeadId(PERSON_NONE);
    EXPECT_FALSE(idle.IsActive());
    // The name fields are read with their size as a bound, so a name that fills its field needs no
    // terminator.
    const auto& mountain = GetMountainBandTable().GetBand(0).GetNameRecord();
    const auto& water = GetWaterBandTable().GetBand(0).GetNameRecord();
    const auto& house = GetMerchantHouseTable().GetHouse(0).GetNameRecord();
    const auto& idleWater = idle.GetNameRecord();
    std::vector<BorneName> names = {
        {"mountain band 0", FixedText(mountain.name, sizeof mountain.name)},
        {"water band 0", FixedText(water.name, sizeof water.name)},
        {"house 0", FixedText(house.name, sizeof house.name)},
        {"force 0", GetFactionById(0).GetNameText()},
        {"the inactive water band", FixedText(idleWater.name, sizeof idleWater.name)},
    };
    // An empty entry would make the name checks meaningless. EXPECT is used because the function
    // returns a value, which rules out ASSERT.
    for (const BorneName& n : names) EXPECT_FALSE(n.name.empty()) << n.whose;
    return names;
}

// Has to differ from the organisation names in the loaded world, which the first test below
// checks; the name entry in the second test relies on it to get through.
constexpr const char* kFreeName = "\xb7\x73\xa4\x73";

TEST_F(LordCommands, ANameOfAnyOrganisationIsTaken) {
    for (const BorneName& n : NamesBorne()) EXPECT_TRUE(IsOrganisationNameTaken(n.name.c_str())) << n.whose;
    EXPECT_FALSE(IsOrganisationNameTaken(kFreeName));
    // A band's display text is no organisation's name.
    const std::string shown = GetFactionById(FIRST_MOUNTAIN_BAND_FACTION).GetNameText();
    // The display text must differ from the bare stored name, or the next line would contradict
    // the loop above, where the bare name is taken.
    ASSERT_NE(shown, NamesBorne()[0].name);
    EXPECT_FALSE(IsOrganisationNameTaken(shown.c_str()));
}

// The name entry gives the taken name first, then a free one.
std::string g_takenName;
// Has to be set to 0 before each run, because it decides whether the taken or the free name is
// entered.
int g_namesAsked = 0;
void EnterNames(int, char* name, char* reading) {
    const char* text = g_namesAsked++ == 0 ? g_takenName.c_str() : kFreeName;
    // strncpy fills all 40 bytes, padding with zeros after a shorter text, so both buffers must
    // have at least that room.
    std::strncpy(name, text, 40);
    std::strncpy(reading, "\xa4\x73", 40);
}

TEST_F(LordCommands, ABandsNewNameIsRefusedWhileAnOrganisationBearsIt) {
    int second = PERSON_NONE;
    // Looks for a living member of a mountain band who is not its head, since only somebody under
    // a head has anyone to break away from.
    for (int id = 0; id < PERSON_COUNT && second == PERSON_NONE; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (p.bExists() && !p.bIsDead() && bIsMountainBandFactionId(p.GetFactionId()) &&
            GetFactionById(p.GetFactionId()).GetHeadId() != id)
            second = id;
    }
    ASSERT_NE(second, PERSON_NONE);
    g_Shell.SetProtagonistId(second);
    SetBreakawayNameEntry(EnterNames);
    for (const BorneName& n : NamesBorne()) {
        // Both globals are set again for every name, so each round starts with the refused name
        // and goes on to the free one.
        g_takenName = n.name;
        g_namesAsked = 0;
        CTalkRecorder talk;
        talk.answers = {1};
        const int named = Room()->NameBreakawayFaction();
        EXPECT_EQ(named, 1) << n.whose;
        // Two requests mean that the refusal led back to the name entry and did not end the order.
        EXPECT_EQ(g_namesAsked, 2) << n.whose;
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7396", "N14613", "Q7397", "S7398"})) << n.whose;
        // At this stage the name sits in the protagonist's state, from where it is read here; no
        // band has been founded yet.
        const char* stored = reinterpret_cast<const char*>(GetProtagonistTable().State().mountainBandName);
        EXPECT_STREQ(stored, kFreeName) << n.whose;
    }
    SetBreakawayNameEntry(nullptr);
}

// --------------------------------------------------------- a house head

class HouseCommands : public CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        // The first house in use whose main branch has a real person as manager and stands in a
        // town is taken; the others lack something the orders need.
        for (int h = 0; h < MERCHANT_HOUSE_COUNT && !house; ++h) {
            CMerchantHouse& m = GetMerchantHouseTable().GetHouse(h);
            if (m.IsInUse() && bIsPersonId(m.GetMainBranchManager()) && bIsTownId(m.GetMainBranchPlace())) house = &m;
        }
        ASSERT_NE(house, nullptr);
        head = house->GetMainBranchManager();
        town = house->GetMainBranchPlace();
        g_Shell.SetProtagonistId(head);
        Hero().ClearJob();
        Hero().SetClass(13, 0, 0);
        StandIn(town);
        // Enough for the orders tested here, such as the 50000 needed before a branch can be
        // opened; tests about a shortage lower it themselves.
        house->SetBranchFunds(house->GetMainBranch(), 60000);
    }
    // A new branch of the house run by the generic manager, in a town of the
    // home town's region or of a region without a branch; the base is moved
    // there with a yes.
    void MoveBaseToNewBranch(bool sameRegion, CTalkRecorder& talk) {
        const int region = GetTownById(town).GetRegion();
        for (int t = FIRST_TOWN; t < 242 && target == PLACE_NONE; ++t) {
            const bool same = GetTownById(t).GetRegion() == region;
            // Within the region it is enough that the house has no branch in that very town. For
            // another region the house must have none in the whole region.
            if (same == sameRegion && !(same ? house->HasBranchAt(t) : house->HasBranchInRegionOf(t))) target = t;
        }
        ASSERT_NE(target, PLACE_NONE);
        main = house->GetMainBranch();
        branch = house->nFindFreeBranch();
        ASSERT_LT(branch, BRANCH_NONE);
        house->SetBranchPlace(branch, target);
        // The generic manager is given the new branch so that a later swap is visible: the head
        // and 1094 are different people.
        house->SetBranchManager(branch, 1094);
        Hero().SetHomePlace(town);
        GetTownById(town).SetHouseSmithy(0);
        // An active army in the home town could stop the move, as it does for a lord.
        for (int i = 0; i < ARMY_COUNT; ++i)
            ASSERT_FALSE(GetArmyByIndex(i).IsActive() && GetArmyByIndex(i).GetCurrentPlaceId() == town);
        talk.answers = {target, 1};
        Room(town)->MoveBase();
        // An ASSERT in a helper only leaves the helper, so the calling tests look at
        // HasFatalFailure before they go on.
        ASSERT_NE(talk.IndexOf(15023), -1) << ::testing::PrintToString(talk.Ids());
        EXPECT_EQ(Hero().GetHomePlaceId(), target);
    }
    CMerchantHouse* house = nullptr;
    int head = PERSON_NONE, town = PLACE_NONE;
    int target = PLACE_NONE, main = -1, branch = -1;
};

// Four branches in four regions: the head's at home, two run by the generic
// manager, one by another member. Gathered into branch 1's town, the sources
// are the towns of branches 0 and 2 (n = 2), and the resource menu enables an
// entry on what branch slots 0 and 1 hold, whoever runs them and whatever
// the others would give.
TEST_F(HouseCommands, TheGatheringMenuCountsTheBranchSlotsBelowTheSourceCount) {
    // Slot 0 is the head's town and the search adds three more, each in a region not taken yet, so
    // no two branches share a region.
    int towns[4] = {town, PLACE_NONE, PLACE_NONE, PLACE_NONE};
    int found = 1;
    for (int t = FIRST_TOWN; t < FIRST_TOWN + 62 && found < 4; ++t) {
        bool newRegion = true;
        for (int i = 0; i < found; ++i)
            newRegion = newRegion && GetTownById(t).GetRegion() != GetTownById(towns[i]).GetRegion();
        if (newRegion) towns[found++] = t;
    }
    ASSERT_EQ(found, 4);
    // All fifteen slots are emptied first, so that no branch left from the loaded house adds stock
    // or a transport place.
    for (int b = 0; b < 15; ++b) house->SetBranchPlace(b, PLACE_EMPTY);
    // Slots 1 and 2 go to the generic manager and slot 3 to another manager, whose branch does not
    // take part.
    const int managers[4] = {head, 1094, 1094, 1095};
    for (int b = 0; b < 4; ++b) {
        house->SetBranchPlace(b, towns[b]);
        house->SetBranchManager(b, managers[b]);
    }
    house->SetMainBranch(0);
    uint32_t places[PLACE_COUNT];
    // Three of the four branches count as transport places; the one under 1095 is left out. With
    // the destination taken off, two sources remain.
    ASSERT_EQ(nListTransportPlaces(places), 3);
    struct Case {
        int resource;
        int stock[4];
        uint32_t enabled;
    };
    const Case cases[] = {
        {TRANSPORT_CROSSBOWS, {0, 500, 0, 0}, 1},  // the destination's own slot is below n
        {TRANSPORT_CROSSBOWS, {0, 0, 40, 70}, 0},  // slots 2 and 3 are not
        {TRANSPORT_CROSSBOWS, {3, 0, 0, 0}, 1},
        {TRANSPORT_SHOP_FUNDS, {1000, 0, 0, 0}, 1},  // the head's branch, funds not above 1000
        {TRANSPORT_SHOP_FUNDS, {0, 0, 1300, 9000}, 0},
    };
    // The resource not under test is set to 0 everywhere, so a menu entry can only be enabled by
    // the stock of the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.stock));
        for (int b = 0; b < 4; ++b) {
            house->SetBranchFunds(b, c.resource == TRANSPORT_SHOP_FUNDS ? c.stock[b] : 0);
            house->SetBranchAmount2(b, c.resource == TRANSPORT_CROSSBOWS ? c.stock[b] : 0);
        }
        CTalkRecorder talk;
        talk.answers = {towns[1], -1};
        Room(town)->GatherSupplies();
        ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"S7379", "K0", "M7374"}));
        // The entry is shown in every case; what the stock decides is whether it can be picked.
        ASSERT_EQ(talk.menuShown.at(static_cast<size_t>(c.resource)), 1u);
        EXPECT_EQ(talk.menuEnabled.at(static_cast<size_t>(c.resource)), c.enabled);
        // A cancelled menu moves nothing.
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(c.resource == TRANSPORT_SHOP_FUNDS ? house->GetBranchFunds(b) : house->GetBranchAmount2(b),
                      c.stock[b]);
    }
    // Picked, an entry enabled on the destination's own stock alone gathers
    // nothing and loses nothing.
    const int own[4] = {0, 500, 0, 0};
    // The 500 lie in slot 1, which is the destination, and the sources in slots 0 and 2 hold
    // nothing. The entry can be picked, but the order ends with S7386 and the stock stays where it
    // is.
    for (int b = 0; b < 4; ++b) house->SetBranchAmount2(b, own[b]);
    CTalkRecorder talk;
    talk.answers = {towns[1], TRANSPORT_CROSSBOWS};
    Room(town)->GatherSupplies();
    ASSERT_EQ(talk.menuEnabled.at(TRANSPORT_CROSSBOWS), 1u);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7379", "K0", "M7374", "S7386"}));
    for (int b = 0; b < 4; ++b) EXPECT_EQ(house->GetBranchAmount2(b), own[b]);
}

TEST_F(HouseCommands, AHouseHearsNoSiegeAdvice) {
    CTalkRecorder talk;
    Room(town)->AdviseOnSieges();
    EXPECT_TRUE(talk.lines.empty());
}

TEST_F(HouseCommands, MovingTheBaseToAnotherRegionSwapsTheMainBranchAndManagers) {
    CTalkRecorder talk;
    MoveBaseToNewBranch(false, talk);
    if (HasFatalFailure()) return;
    // The new branch keeps its own slot and becomes the main one. The managers change places: the
    // head now runs the new slot and 1094 the old one, which stays open in the old town.
    EXPECT_EQ(house->GetMainBranch(), branch);
    EXPECT_EQ(house->GetBranchPlace(branch), target);
    EXPECT_EQ(house->GetBranchManager(branch), head);
    EXPECT_EQ(house->GetBranchPlace(main), town);
    EXPECT_EQ(house->GetBranchManager(main), 1094);
}

// Within the region the main branch itself moves, its index and manager
// kept; the question is 7394.
TEST_F(HouseCommands, MovingTheBaseWithinTheRegionMovesTheMainBranch) {
    CTalkRecorder talk;
    MoveBaseToNewBranch(true, talk);
    if (HasFatalFailure()) return;
    // Which question was asked tells the two cases apart: 7394 for a move within the region, 15022
    // for a move to another one.
    EXPECT_NE(talk.IndexOf(7394), -1);
    EXPECT_EQ(talk.IndexOf(15022), -1);
    EXPECT_EQ(house->GetMainBranch(), main);
    EXPECT_EQ(house->GetBranchPlace(main), target);
    EXPECT_EQ(house->GetBranchManager(main), head);
    // The branch that was opened for the move keeps the generic manager, as no swap takes place
    // within a region.
    EXPECT_EQ(house->GetBranchManager(branch), 1094);
}

TEST_F(HouseCommands, BranchCostsFollowScaleSmithyAndMajorTowns) {
    struct Case {
        int town, scale, smithy, expected;
    };
    // The figures fit 50000 plus 1000 for each point of scale: town 183 at 10 gives 60000. Town
    // 187 at 20 gives 70000 and another 10000 as a major town, so 80000. A smithy adds 10000 in
    // either town.
    const Case cases[] = {
        {183, 10, 0, 60000},
        {183, 10, 1, 70000},
        {187, 20, 0, 80000},
        {187, 20, 1, 90000},
    };
    for (const Case& c : cases) {
        // The house's own seat must not be the town being priced, so the cost is that of a new
        // branch.
        ASSERT_NE(house->GetMainBranchPlace(), c.town);
        GetTownById(c.town).SetScale(c.scale);
        GetTownById(c.town).SetHouseSmithy(c.smithy);
        ASSERT_EQ(GetTownById(c.town).GetScale(), c.scale);
        EXPECT_EQ(BranchOpeningCost(c.town), c.expected) << "town " << c.town;
    }
}

TEST_F(HouseCommands, AnotherHousesSeatThatIsAMajorTownCostsOnce) {
    CMerchantHouse* other = nullptr;
    for (int h = 0; h < MERCHANT_HOUSE_COUNT && !other; ++h) {
        CMerchantHouse& m = GetMerchantHouseTable().GetHouse(h);
        if (&m != house && m.IsInUse()) other = &m;
    }
    ASSERT_NE(other, nullptr);
    // Placing the other house's main branch in 212 gives the town two reasons for the surcharge at
    // once.
    other->SetBranchPlace(other->GetMainBranch(), 212);
    GetTownById(212).SetScale(10);
    GetTownById(212).SetHouseSmithy(0);
    // At scale 10 the plain cost is 60000, so 70000 contains the surcharge of 10000 once; counted
    // twice it would be 80000.
    EXPECT_EQ(BranchOpeningCost(212), 70000);
}

TEST_F(HouseCommands, OpeningABranchNeedsFiftyThousand) {
    // One below the limit, so the order has to stop before any region or town is offered.
    house->SetBranchFunds(house->GetMainBranch(), 49999);
    CTalkRecorder talk;
    Room(town)->OpenBranch();
    ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"S7543"}));
    // The message carries ten times the stored figure: 50000 in the books is spoken of as 500000.
    // The smithy messages below do the same.
    EXPECT_EQ(talk.lines[0].number0, 500000u);
}

TEST_F(HouseCommands, ABranchRunByTheHeadIsGivenTheGenericManager) {
    // A town the main branch can pay for, of another region than the home
    // town's, where the house's branches are closed.
    const int region = GetTownById(town).GetRegion();
    int target = PLACE_NONE;
    for (int t = FIRST_TOWN; t <= 241 && target == PLACE_NONE; ++t)
        if (GetTownById(t).GetRegion() != region &&
            BranchOpeningCost(t) <= house->GetBranchFunds(house->GetMainBranch()))
            target = t;
    ASSERT_NE(target, PLACE_NONE);
    // Branches of the house in the target region are closed one at a time until the search finds
    // none. The loop also stops at the main branch, which must not lose its place because it pays
    // for the opening.
    for (int b = house->nFindBranchInRegionOf(target); b < BRANCH_NONE && b != house->GetMainBranch();
         b = house->nFindBranchInRegionOf(target))
        house->SetBranchPlace(b, PLACE_NONE);
    ASSERT_FALSE(house->HasBranchInRegionOf(target));
    // Taken before the order runs, since this is the slot the new branch is expected to fill.
    const int slot = house->nFindFreeBranch();
    ASSERT_LT(slot, 15);
    // The balance is read beforehand so that the price can be checked as a difference; the new
    // branch starts with funds of its own.
    const int before = house->GetBranchFunds(house->GetMainBranch());
    const int cost = BranchOpeningCost(target);
    CTalkRecorder talk;
    talk.answers = {target, 1};
    // The head is picked as manager of the new branch, but he already runs the main one, so 1094
    // is expected in his place.
    talk.chosen = {head};
    Room(town)->OpenBranch();
    EXPECT_EQ(house->GetBranchPlace(slot), target);
    EXPECT_EQ(house->GetBranchManager(slot), 1094);
    EXPECT_EQ(house->GetBranchFunds(slot), 10000);
    EXPECT_EQ(house->GetBranchFunds(house->GetMainBranch()), before - cost);
}

TEST_F(HouseCommands, HiringTheSmithyAtScaleThirtyCostsFortyThousand) {
    CTown& t = GetTownById(town);
    t.SetScale(30);
    // The smithy has to be without an owner and the house must not have one yet, otherwise there
    // would be nobody to hire.
    t.SetFacilityOwner(12, PERSON_NONE);
    t.SetHouseSmithy(0);
    const int before = house->GetBranchFunds(house->GetMainBranch());
    CTalkRecorder talk;
    talk.answers = {1};
    Room(town)->HireSmithy();
    ASSERT_NE(talk.IndexOf(7536), -1);
    EXPECT_EQ(talk.lines[static_cast<size_t>(talk.IndexOf(7536))].number0, 400000u);
    // At scale 30 the price is (30 + 10) * 1000 = 40000, while the question names 400000.
    EXPECT_EQ(house->GetBranchFunds(house->GetMainBranch()), before - 40000);
    EXPECT_TRUE(t.bIsHouseSmithy());
    EXPECT_EQ(t.GetFacilityOwner(12), 1095);
    EXPECT_NE(talk.IndexOf(7537), -1);
}

TEST_F(HouseCommands, ClosingTheSmithyNeedsAnEmptyWorkSlot) {
    CTown& t = GetTownById(town);
    t.SetHouseSmithy(1);
    t.SetFacilityOwner(12, 1095);
    // Any value but 255 is taken as work in the forge; 3 makes the slot busy, so the closing is
    // refused without a question.
    t.SetForgeCounter(3);
    {
        CTalkRecorder talk;
        Room(town)->CloseSmithy();
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7538"}));
        EXPECT_TRUE(t.bIsHouseSmithy());
    }
    t.SetForgeCounter(255);
    // A rival's order is left open on purpose, because closing the smithy has to clear it along
    // with the owner.
    t.SetRivalOrder(1);
    CTalkRecorder talk;
    talk.answers = {1};
    Room(town)->CloseSmithy();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q7540", "N7541"}));
    EXPECT_FALSE(t.bIsHouseSmithy());
    EXPECT_EQ(t.GetFacilityOwner(12), PERSON_NONE);
    EXPECT_FALSE(t.bIsRivalOrder());
}

TEST_F(HouseCommands, ClosingTheSmithyIsRefusedWhileHisSmithyWorkIsUnderWayThere) {
    CTown& t = GetTownById(town);
    // Some town other than the house's own, whichever id that one has, for the case where the work
    // is under way in another place.
    const int elsewhere = town == FIRST_TOWN ? FIRST_TOWN + 1 : FIRST_TOWN;
    struct Case {
        int kind, place;
        std::vector<std::string> expected;
    };
    // Kinds 12..17 are the smithy's commissions; 11 is not one of them.
    const Case cases[] = {
        {12, town, {"S7539"}},
        {17, town, {"S7539"}},
        {12, elsewhere, {"Q7540"}},
        {11, town, {"Q7540"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " at " << c.place);
        // Smithy, owner and forge are set afresh for each case, so that the protagonist's work is
        // the only thing that differs.
        t.SetHouseSmithy(1);
        t.SetFacilityOwner(12, 1095);
        t.SetForgeCounter(255);
        JobOfferRecord offer{static_cast<uint8_t>(c.kind), 0, 0, 1, 100, 100};
        GetProtagonistTable().SetWorkFromRecord(offer, c.place);
        ASSERT_TRUE(GetProtagonistTable().bHasJob());
        ASSERT_EQ(GetProtagonistTable().GetWorkKind(), c.kind);
        CTalkRecorder talk;
        // The question is answered no, so the smithy stays open in every case and the final checks
        // hold for refusals and questions alike.
        talk.answers = {0};
        Room(town)->CloseSmithy();
        EXPECT_EQ(talk.Ids(), c.expected);
        EXPECT_TRUE(t.bIsHouseSmithy());
        EXPECT_EQ(t.GetFacilityOwner(12), 1095);
    }
}

// A member who breaks away from his house takes none of its trade along:
// every route he trades closes, and so does every route of the old house
// with an end at his home town; its other routes and the routes of other
// houses run on.
TEST_F(HouseCommands, ABreakawayClosesHisRoutesAndTheOldHousesRoutesAtHisHome) {
    const int f = Hero().GetFactionId();
    int member = PERSON_NONE, stranger = PERSON_NONE;
    // One pass finds both people: a member of the head's house who is not the head, and somebody
    // from any other house.
    for (int p = 0; p < STATUS_PERSON_COUNT; ++p) {
        const int of = GetPerson(p).GetFactionId();
        if (of == f && p != head && member == PERSON_NONE) member = p;
        if (of != f && bIsMerchantHouseFactionId(of) && stranger == PERSON_NONE) stranger = p;
    }
    ASSERT_NE(member, PERSON_NONE);
    ASSERT_NE(stranger, PERSON_NONE);
    g_Shell.SetProtagonistId(member);
    Hero().ClearJob();
    Hero().SetClass(12, 0, 0);
    Hero().SetHomePlace(town);
    // The two towns are moved by one if the home town happens to be 200 or 210, so a route meant
    // to be elsewhere never ends at his home.
    const int t1 = town == 200 ? 201 : 200, t2 = town == 210 ? 211 : 210;
    struct Case {
        int trader, a, b;
        bool closed;
    };
    const Case cases[] = {
        {member, t1, t2, true},       // his own, away from home
        {member, town, t1, true},     // his own at home
        {head, town, t2, true},       // the old house's at his home
        {head, t1, t2, false},        // the old house's elsewhere
        {stranger, town, t1, false},  // another house's at his home
    };
    CTradeRouteTable& routes = GetTradeRouteTable();
    // With the whole table cleared, case k sits in route k, and no route of the loaded world can
    // disturb the result.
    for (int k = 0; k < TRADE_ROUTE_COUNT; ++k) routes.GetRoute(k).Clear();
    for (size_t k = 0; k < std::size(cases); ++k)
        routes.GetRoute(static_cast<int>(k)).Open(cases[k].trader, FACTION_NONE, cases[k].a, cases[k].b, 2);
    AnswerEverything();
    CTalkRecorder talk;
    Room(town)->FoundBreakawayFaction();
    // A failed breakaway would leave all routes open, so the new house is asserted before the
    // routes are looked at.
    ASSERT_NE(Hero().GetFactionId(), f) << "a new house";
    ASSERT_TRUE(bIsMerchantHouseFactionId(Hero().GetFactionId()));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(::testing::Message() << c.trader << " " << c.a << "-" << c.b);
        const CTradeRoute& r = routes.GetRoute(static_cast<int>(k));
        // A closed route loses both its two ends and its trader, while one that runs on must keep
        // the trader it was opened with.
        EXPECT_EQ(r.LinksTwoTowns(), c.closed ? 0 : 1);
        EXPECT_EQ(r.GetTrader(), c.closed ? PERSON_NONE : c.trader);
    }
}

// A route between two towns traded by the head, with the two goods of the
// silk rule sold at its ends and nothing else.
class SpecialtyCommand : public HouseCommands {
protected:
    void Route(int a, int b, int levelX, int levelY) {
        // The head's other routes are taken from him first, so that route 0 is the one he has left
        // when the order asks for a route.
        for (int r = 0; r < TRADE_ROUTE_COUNT; ++r)
            if (GetTradeRouteTable().GetRoute(r).GetTrader() == head)
                GetTradeRouteTable().GetRoute(r).SetTrader(PERSON_NONE);
        CTradeRoute& route = GetTradeRouteTable().GetRoute(0);
        route.SetEnds(a, b);
        route.SetTrader(head);
        x = y = -1;
        // The two goods come from the first rule that yields goods 40 and are not written out
        // here, so the helper follows the rule table.
        for (int i = 0; i < TRADE_RULE_COUNT && x < 0; ++i)
            if (GetTradeRule(i).result == 40)
                x = static_cast<int>(GetTradeRule(i).first), y = static_cast<int>(GetTradeRule(i).second);
        ASSERT_GE(x, 0);
        // All ten selling slots of both towns are emptied with 255, so nothing but the two goods
        // set below can form a combination.
        for (int t : {a, b})
            for (int s = 0; s < 10; ++s) GetTownById(t).SetSoldGoods(s, 255);
        GetTownById(a).SetSoldGoods(0, x);
        GetTownById(a).SetSoldGoodsByte(0, levelX);
        GetTownById(b).SetSoldGoods(0, y);
        GetTownById(b).SetSoldGoodsByte(0, levelY);
        RouteGoodsEntry combos[TRADE_RULE_COUNT];
        // The ends are passed with the lower id first, whatever order the test named them in.
        const int n = ListTradeRouteGoods(combos, std::min(a, b), std::max(a, b));
        // The index in this list is the row to answer in the order's menu, which is why it is kept
        // for Develop.
        pick = -1;
        for (int i = 0; i < n && pick < 0; ++i)
            if (combos[i].result == 40) pick = i;
        ASSERT_GE(pick, 0);
    }
    int Develop() {
        // The developed specialties have a counter of their own; the fight
        // record's streak (protagonist counter 10) stays as it was.
        const int counter = GetProtagonistTable().GetEncounterCounter(10);
        const uint32_t streak = GetProtagonistTable().GetCounter(10);
        CTalkRecorder talk;
        // The answers are route 0, the row found by Route and a yes, so Route has to be called
        // before every Develop.
        talk.answers = {0, pick, 1};
        Room(town)->DevelopSpecialty();
        narrations = 0;
        for (const TalkLine& l : talk.lines) narrations += l.id == 7531;
        EXPECT_EQ(GetProtagonistTable().GetCounter(10), streak);
        // Returns the change and not the total, so that a test does not depend on what the loaded
        // world had already counted.
        return GetProtagonistTable().GetEncounterCounter(10) - counter;
    }
    int x = -1, y = -1, pick = -1, narrations = 0;
};

TEST_F(SpecialtyCommand, SilkBetween187And191GivesTheLocalVariantInBoth) {
    Route(187, 191, 2, 12);
    // Both towns turn the silk into the same goods 41. It counts once although it is narrated
    // twice, one time for each town.
    EXPECT_EQ(Develop(), 1);
    EXPECT_TRUE(GetTownById(187).SellsGoods(41));
    EXPECT_TRUE(GetTownById(191).SellsGoods(41));
    EXPECT_EQ(narrations, 2);
    EXPECT_EQ(GetTownById(187).GetSoldGoodsByte(GetTownById(187).nFindSoldGoods(41)), 2);
}

TEST_F(SpecialtyCommand, Town212AndATownWithoutVariantCountTwice) {
    Route(212, 183, 0, 0);
    // Here the towns get different products, 43 and 40, so the counter goes up by two.
    EXPECT_EQ(Develop(), 2);
    EXPECT_TRUE(GetTownById(212).SellsGoods(43));
    EXPECT_TRUE(GetTownById(183).SellsGoods(40));
    // Levels 0 and 0 still give level 1.
    EXPECT_EQ(GetTownById(183).GetSoldGoodsByte(GetTownById(183).nFindSoldGoods(40)), 1);
}

TEST_F(SpecialtyCommand, ABranchManagerEarnsMeritTheHeadNone) {
    Route(187, 191, 1, 1);
    const int merit = Hero().GetMeritOfKind(1);
    Develop();
    EXPECT_EQ(Hero().GetMeritOfKind(1), merit);

    // The first run has already changed towns 187 and 191, so the second half uses another pair
    // with fresh goods.
    Route(212, 183, 1, 1);
    Hero().SetClass(12, 0, 0);
    // A third of the two base prices added together, rounded down after adding: 100 and 101 would
    // give 201 / 3 = 67.
    const int expected = (GetTownById(212).nGetGoodsBasePrice(43) + GetTownById(183).nGetGoodsBasePrice(40)) / 3;
    const int before = Hero().GetMeritOfKind(1);
    Develop();
    // Merit stops at 60000, so somebody at 59990 who is due 67 gains only 10.
    EXPECT_EQ(Hero().GetMeritOfKind(1) - before, std::min(expected, 60000 - before));
}

// The bid's choices: the region given, the agents picked two at a time
// first (the choice is asked again), then three.
int g_region = 20;
// Decides what PickAgents returns and has to be 0 before each bid; afterwards it tells how often
// the choice was made.
int g_agentAsks = 0;
int ChooseRegion() { return g_region; }
// Gives two people on the first call and three on later ones. If the list offered is too short,
// the ids 350, 351 and 352 fill the gaps, so the count returned always matches what was written.
int PickAgents(uint32_t* ids, int count, uint32_t* picked) {
    ++g_agentAsks;
    const int want = g_agentAsks == 1 ? 2 : 3;
    for (int i = 0; i < want; ++i) picked[i] = i < count ? ids[i] : static_cast<uint32_t>(350 + i);
    return want;
}

// Force 0 rules the region of the town, deals only with the house and its
// lord is at his unbesieged seat: a bid there may go on. The region.
int ReadyForBid(int houseIndex, int town) {
    const int region = GetTownById(town).GetRegion();
    CRegion& r = GetRegionByIndex(region);
    r.SetRulerFactionId(0);
    r.SetGuildFactionId(FACTION_NONE);
    CForce& force = GetForceByIndex(0);
    // All three slots are filled with 21 before the house is entered, so no house of the loaded
    // world still deals with the force and could bid against it.
    for (int slot = 0; slot < 3; ++slot) force.SetMerchantSlot(slot, 21);
    force.SetMerchantSlot(0, houseIndex);
    force.SetHouseStanding(0, 100);
    const int seat = force.GetHomePlaceId();
    GetPlaceById(seat).SetBattleFlag(0);
    // The force's lord has to be at his seat, neither absent nor with an army; the refusal test
    // below uses absence and a siege to stop the bid.
    GetAnyPersonById(force.GetHeadId()).SetAbsent(0);
    GetAnyPersonById(force.GetHeadId()).SetInArmy(0);
    return region;
}

TEST_F(HouseCommands, ABidSetsUpTheContestAndPaysNineThousand) {
    const int houseIndex = Hero().GetMerchantHouseIndex();
    const int region = ReadyForBid(houseIndex, town);
    const int before = house->GetBranchFunds(house->GetMainBranch());
    g_region = region;
    g_agentAsks = 0;
    SetGuildRegionChooser(ChooseRegion);
    SetGuildAgentChooser(PickAgents);
    CTalkRecorder talk;
    auto room = Room(town);
    const int started = room->SeizeGuildSeat();
    // The choosers are taken out before the first ASSERT, so a failure cannot leave them behind
    // for the next test.
    SetGuildRegionChooser(nullptr);
    SetGuildAgentChooser(nullptr);
    ASSERT_EQ(started, 1) << ::testing::PrintToString(talk.Ids());
    // Two requests show that a choice of two agents was turned down and asked again.
    EXPECT_EQ(g_agentAsks, 2);
    EXPECT_EQ(house->GetBranchFunds(house->GetMainBranch()), before - 9000);
    CProtagonist& state = GetProtagonistTable();
    EXPECT_EQ(state.GetOwnFactionId(), 0);
    EXPECT_EQ(state.GetProjectFaction(0), Hero().GetFactionId());
    // The project's place must be a town of the region that was bid for, whichever town the order
    // picked.
    EXPECT_EQ(GetTownById(state.GetProjectPlace(0)).GetRegion(), region);
    EXPECT_EQ(state.GetAgentPerson(0), head);
    // Only the protagonist's house deals with the force: one project, 15294's
    // number 0.
    const TalkLine* bid = talk.Find(15294);
    ASSERT_NE(bid, nullptr);
    EXPECT_EQ(bid->number0, 0u);
}


// ------------------------------------------- the sample world's house 4

// House 4 of the sample world: its head 644 keeps the main branch at 228,
// where no smithy has an owner; member 645 runs 232 and the generic manager
// 1094 runs 236, each in a region of its own. The head trades 187-191 and
// 212-219.
class SampleHouse : public CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        house = &GetMerchantHouseTable().GetHouse(4);
        g_Shell.SetProtagonistId(kHead);
        Hero().ClearJob();
        // The class is checked and not set, since this fixture takes the house as the sample world
        // has it and should stop if that data changes.
        ASSERT_EQ(Hero().GetClass(), 13);
        ASSERT_EQ(Hero().GetMerchantHouseIndex(), 4);
        StandIn(kTown);
    }
    static constexpr int kHead = 644, kTown = 228;
    CMerchantHouse* house = nullptr;
};

TEST_F(SampleHouse, DistributionSharesFundsOverTheHeadsAndTheGenericManagersBranches) {
    const int places[3] = {228, 232, 236}, managers[3] = {kHead, 645, 1094};
    std::vector<int> regions;
    for (int b = 0; b < 3; ++b) {
        ASSERT_EQ(house->GetBranchPlace(b), places[b]);
        ASSERT_EQ(house->GetBranchManager(b), managers[b]);
        regions.push_back(GetTownById(places[b]).GetRegion());
    }
    // Three separate regions are confirmed, so each branch is the house's only one in its region.
    ASSERT_EQ(std::set<int>(regions.begin(), regions.end()).size(), 3u);
    const int member = house->GetBranchFunds(1);
    // Only branches 0 and 2 are pooled. A sum of 5001 would be shared as 2501 for the head's
    // branch, which keeps the odd unit, and 2500 for the generic manager's.
    const int shared = house->GetBranchFunds(0) + house->GetBranchFunds(2);
    DistributeOverBranches(*house, TRANSPORT_SHOP_FUNDS);
    EXPECT_EQ(house->GetBranchFunds(0), shared / 2 + shared % 2);
    EXPECT_EQ(house->GetBranchFunds(2), shared / 2);
    // The branch run by member 645 neither gives nor receives.
    EXPECT_EQ(house->GetBranchFunds(1), member);
}

TEST_F(SampleHouse, ItsTownsSmithyWithoutOwnerIsHiredForTheTownsScale) {
    CTown& t = GetTownById(kTown);
    ASSERT_EQ(t.GetFacilityOwner(12), PERSON_NONE);
    const int scale = t.GetScale();
    const int before = house->GetBranchFunds(0);
    CTalkRecorder talk;
    talk.answers = {1};
    Room(kTown)->HireSmithy();
    const int asked = talk.IndexOf(7536);
    ASSERT_NE(asked, -1);
    EXPECT_EQ(talk.lines[static_cast<size_t>(asked)].number0, static_cast<uint32_t>((scale + 10) * 10000));
    // The price is (scale + 10) * 1000 and is paid by the main branch in slot 0, while the
    // question above names ten times as much.
    EXPECT_EQ(house->GetBranchFunds(0), before - (scale + 10) * 1000);
    EXPECT_EQ(t.GetFacilityOwner(12), 1095);
}

TEST_F(SampleHouse, TheHeadsRoutesDevelopSilkIntoTheLocalVariants) {
    struct Case {
        int route, a, b;
        int goodsA, goodsB;  // sold at the ends, turned into 40 by the rules
        int productA, productB;
        uint32_t counted;
    };
    const Case cases[] = {
        {8, 187, 191, 2, 12, 41, 41, 1},
        {9, 212, 219, 13, 89, 43, 40, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        const CTradeRoute& r = GetTradeRouteTable().GetRoute(c.route);
        ASSERT_EQ(r.GetTrader(), kHead);
        // The ends may be stored in either order, so they are compared as lower and higher id.
        ASSERT_EQ(std::min(r.GetTownA(), r.GetTownB()), c.a);
        ASSERT_EQ(std::max(r.GetTownA(), r.GetTownB()), c.b);
        ASSERT_TRUE(GetTownById(c.a).SellsGoods(c.goodsA));
        ASSERT_TRUE(GetTownById(c.b).SellsGoods(c.goodsB));
        RouteGoodsEntry combos[TRADE_RULE_COUNT];
        const int n = ListTradeRouteGoods(combos, c.a, c.b);
        int pick = -1;
        // The result alone may not be enough here, because real towns sell several goods; the
        // first ingredient is matched as well.
        for (int i = 0; i < n && pick < 0; ++i)
            if (combos[i].result == 40 && static_cast<int>(combos[i].goodsA) == c.goodsA) pick = i;
        ASSERT_GE(pick, 0);
        const int counter = GetProtagonistTable().GetEncounterCounter(10);
        CTalkRecorder talk;
        // The route is answered with its number in the route table, 8 or 9.
        talk.answers = {c.route, pick, 1};
        Room(kTown)->DevelopSpecialty();
        EXPECT_EQ(GetProtagonistTable().GetEncounterCounter(10) - counter, static_cast<int>(c.counted));
        EXPECT_TRUE(GetTownById(c.a).SellsGoods(c.productA));
        EXPECT_TRUE(GetTownById(c.b).SellsGoods(c.productB));
    }
}

// Region 12 of the sample, where the house's member runs the branch at 232:
// force 4 rules it and deals with the house, while house 3 holds its guild
// seat. The head's bid there goes on against the force's other houses.
TEST_F(SampleHouse, ABidForARegionWhoseSeatAnotherHouseHolds) {
    const int region = GetTownById(232).GetRegion();
    ASSERT_EQ(region, 12);
    const CRegion& r = GetRegionByIndex(region);
    ASSERT_EQ(r.GetRulerFactionId(), 4);
    // The seat belongs to house 3 and not to the protagonist's own house, which would be refused
    // with 15293 as the refusal test shows.
    ASSERT_EQ(r.GetGuildFactionId(), FIRST_MERCHANT_HOUSE_FACTION + 3);
    ASSERT_TRUE(GetForceByIndex(4).bTradesWithHouse(4));
    g_region = region;
    g_agentAsks = 0;
    SetGuildRegionChooser(ChooseRegion);
    SetGuildAgentChooser(PickAgents);
    const int funds = house->GetBranchFunds(house->GetMainBranch());
    CTalkRecorder talk;
    const int started = Room(kTown)->SeizeGuildSeat();
    SetGuildRegionChooser(nullptr);
    SetGuildAgentChooser(nullptr);
    ASSERT_EQ(started, 1) << ::testing::PrintToString(talk.Ids());
    EXPECT_EQ(talk.Find(15289), nullptr) << "the seat's holder does not stand higher with the force";
    EXPECT_EQ(house->GetBranchFunds(house->GetMainBranch()), funds - 9000);
    const CProtagonist& state = GetProtagonistTable();
    EXPECT_EQ(state.GetOwnFactionId(), 4);
    EXPECT_EQ(state.GetProjectFaction(0), Hero().GetFactionId());
    // The other houses the force deals with bid against him: house 2, and
    // house 3 that holds the seat.
    EXPECT_EQ(state.GetProjectFaction(1), FIRST_MERCHANT_HOUSE_FACTION + 2);
    EXPECT_EQ(state.GetProjectFaction(2), FIRST_MERCHANT_HOUSE_FACTION + 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GetTownById(state.GetProjectPlace(i)).GetRegion(), region) << i;
}

// The agents picked: four first, then two, then three; or two with a game
// loaded meanwhile.
bool g_loadWhileChoosing = false;
int PickFourTwoThree(uint32_t* ids, int count, uint32_t* picked) {
    static const int wants[] = {4, 2, 3};
    // The index stops at 2, so any call after the third still asks for three and cannot read past
    // the array.
    const int want = wants[std::min(g_agentAsks++, 2)];
    // At most three ids are written even when four are reported, so the oversized choice does not
    // write a fourth entry into the caller's array.
    for (int i = 0; i < std::min(want, 3); ++i) picked[i] = i < count ? ids[i] : static_cast<uint32_t>(350 + i);
    if (g_loadWhileChoosing) {
        // Stands in for a game loaded while the choice is open. The two returned next would
        // normally be asked again, so a single request shows that the pending jump ended the loop.
        g_Shell.RequestSceneJump(DEST_WORLD_MAP_CODE);
        return 2;
    }
    return want;
}

TEST_F(HouseCommands, TheAgentChoiceRepeatsUntilThreeOrAPendingRequest) {
    struct Case {
        bool load;
        int started, asks, paid;
    };
    // Undisturbed, the choices of 4, 2 and 3 take three requests and then cost 9000. With the jump
    // it is one request, no bid and no payment.
    for (const Case c : {Case{false, 1, 3, 9000}, Case{true, 0, 1, 0}}) {
        SCOPED_TRACE(c.load);
        g_region = ReadyForBid(Hero().GetMerchantHouseIndex(), town);
        g_agentAsks = 0;
        g_loadWhileChoosing = c.load;
        // The agents are cleared so that a person left over from the round before is not taken for
        // one entered by this bid.
        for (int i = 0; i < 4; ++i) GetProtagonistTable().SetAgentPerson(i, PERSON_NONE);
        SetGuildRegionChooser(ChooseRegion);
        SetGuildAgentChooser(PickFourTwoThree);
        const int before = house->GetBranchFunds(house->GetMainBranch());
        CTalkRecorder talk;
        const int started = Room(town)->SeizeGuildSeat();
        SetGuildRegionChooser(nullptr);
        SetGuildAgentChooser(nullptr);
        // The pending jump would otherwise carry over into whatever runs next and end its choices
        // early.
        g_Shell.ClearRequest();
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(g_agentAsks, c.asks);
        EXPECT_EQ(before - house->GetBranchFunds(house->GetMainBranch()), c.paid);
        EXPECT_EQ(GetProtagonistTable().GetAgentPerson(0), c.started ? head : PERSON_NONE);
        EXPECT_EQ(talk.IndexOf(15301) != -1, c.started == 1);
    }
}


int g_regionsAsked = 0;
// Each refusal leads back to the region choice. The second call gives 20, which lies outside the
// regions 0 to 14 searched below, and that ends the order.
int ChooseRegionOnce() { return g_regionsAsked++ == 0 ? g_region : 20; }

TEST_F(HouseCommands, GuildSeatRefusalsComeInTheirOrder) {
    const int houseIndex = Hero().GetMerchantHouseIndex();
    // A region of towns where the house has no branch yet.
    int region = -1, regionTown = PLACE_NONE;
    // The town is remembered with its region because a later step opens the missing branch there.
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT && region < 0; ++t) {
        const int g = GetTownById(t).GetRegion();
        if (g >= 0 && g < 15 && !house->HasBranchInRegion(g)) region = g, regionTown = t;
    }
    ASSERT_GE(region, 0);
    CRegion& r = GetRegionByIndex(region);
    CForce& force = GetForceByIndex(0);
    // The force starts out dealing with no house, so the steps decide when the protagonist's house
    // and its rival come in.
    for (int slot = 0; slot < 3; ++slot) force.SetMerchantSlot(slot, 21);
    const int seat = force.GetHomePlaceId();
    CPerson& forceLord = GetAnyPersonById(force.GetHeadId());
    forceLord.SetInArmy(0);
    // Each step mends the refusal before it; the next one is heard.
    struct Step {
        MessageId expected;
        std::function<void()> mend;
    };
    // The steps build on each other and must stay in this order: nothing is reset in between, so
    // each message also proves that the checks before it now pass.
    const Step steps[] = {
        {15293, [&] { r.SetGuildFactionId(GetProtagonist().GetFactionId()); }},
        {15287,
         [&] {
             r.SetGuildFactionId(FACTION_NONE);
             r.SetRulerFactionId(FACTION_NONE);
         }},
        {15286, [&] { r.SetRulerFactionId(0); }},
        {15288,
         [&] {
             const int slot = house->nFindFreeBranch();
             // An ASSERT inside a lambda leaves only the lambda; the step would then go on and
             // fail at the message comparison.
             ASSERT_LT(slot, BRANCH_NONE);
             house->SetBranchPlace(slot, regionTown);
         }},
        {15289,
         [&] {
             force.SetMerchantSlot(0, houseIndex);
             force.SetHouseStanding(0, 10);
             // A rival at 90 against the house's 10 brings the refusal; the choice between 0 and 1
             // keeps the rival from being the house itself.
             force.SetMerchantSlot(1, houseIndex == 0 ? 1 : 0);
             force.SetHouseStanding(1, 90);
         }},
        {15291,
         [&] {
             // Raised to 90, level with the rival, which is enough to pass: the bid is refused
             // only when another house stands higher.
             force.SetHouseStanding(0, 90);
             GetPlaceById(seat).SetBattleFlag(1);
         }},
        {15290,
         [&] {
             GetPlaceById(seat).SetBattleFlag(0);
             forceLord.SetAbsent(1);
         }},
        {15292,
         [&] {
             forceLord.SetAbsent(0);
             CArmy& marching = GetArmyByIndex(44);
             marching.Record().state.word |= ARMY_ACTIVE;
             marching.Record().state.owner = 3;
             marching.Record().order.kind = ORDER_ATTACK_PLACE;
             marching.Record().order.target = static_cast<uint16_t>(seat);
             // Confirms that the march is seen as aimed at the seat, so the last refusal is caused
             // by the army and not by an earlier condition.
             ASSERT_TRUE(IsPlaceTargetedByArmy(seat, FACTION_NONE));
         }},
    };
    SetGuildRegionChooser(ChooseRegionOnce);
    g_region = region;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.expected);
        step.mend();
        g_regionsAsked = 0;
        CTalkRecorder talk;
        EXPECT_EQ(Room(town)->SeizeGuildSeat(), 0);
        // The region prompt appears on both sides of the refusal: the first leads to it, the
        // second is the repeated choice that ends with 20.
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15285", "S" + std::to_string(step.expected), "S15285"}));
    }
    SetGuildRegionChooser(nullptr);
}

}  // namespace
