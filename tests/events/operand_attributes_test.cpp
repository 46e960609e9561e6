// The attributes of persons, places, factions, armies, items and the
// situation, read and written through script operands on the sample world.
#include "events/event_manager.h"
#include "events/operand_attributes.h"
#include "events/operands.h"
#include "events/trigger.h"
#include "tests/world/sample_world.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/commandery.h"
#include "world/calendar.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The tests lean on two facts about him: he heads no faction, so naming him as somebody's lord has
// to change nothing, and the purse attribute answers for him alone.
constexpr int kProtagonist = 11;  // an officer of force 1, whose lord is person 10

// Script operands are lists of 32-bit words here: one operand word, followed by a constant word
// where the attribute takes an argument. Get and Set pass such a list as a byte span to
// GetOperandValue and SetOperandValue, and the tests compare the result with the world's own
// getters. The world, the event manager and the shell are globals, so each test gets them set up
// anew.
class OperandAttributes : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // The base set-up has run by now, and TearDown goes the other way round: the event manager
        // is cleared before the base fixture is taken down.
        g_EventManager.BuildFromFiles({ParseEventFileId("ECF00000")}, PERSON_NONE, 1);
        // A default context replaces whatever trigger the global manager held before, so no
        // operand is read against an earlier test's trigger.
        g_EventManager.SetContext(CTriggerContext());
        g_Shell.SetProtagonistId(kProtagonist);
    }
    void TearDown() override {
        g_EventManager.Clear();
        SampleWorldTest::TearDown();
    }

    // The span only points into the vector and owns nothing, so the vector must outlive it. Its
    // end lies one past the last word: two words make a span of 8 bytes.
    static OperandSpan Span(const std::vector<uint32_t>& w) {
        return {reinterpret_cast<const uint8_t*>(w.data()), reinterpret_cast<const uint8_t*>(w.data() + w.size())};
    }
    // The value and the length come back by different ways: the value is left in the context,
    // while the call itself returns the number of bytes the operand took. The length is handed on
    // only when a pointer is given.
    static int32_t Get(const std::vector<uint32_t>& w, uint32_t* length = nullptr) {
        OperandContext context;
        const uint32_t n = GetOperandValue(context, Span(w).begin, Span(w));
        if (length) *length = n;
        return context.value;
    }
    // Returns the bytes taken by the operand, not a sign of success: a write that is refused or
    // clamped reports the same length as one that is stored.
    static uint32_t Set(const std::vector<uint32_t>& w, int32_t value) {
        OperandContext context;
        return SetOperandValue(context, Span(w).begin, value, Span(w));
    }
};

// One write and what it leaves: through the operand itself and in the world.
struct WriteCase {
    const char* what;
    std::vector<uint32_t> operand;
    int32_t input;
    int32_t readBack;            // the operand's get after the set
    // Called after the write, so it sees the new state. An empty function means that the row
    // checks the operand's read alone, and worldValue is then ignored.
    std::function<int()> world;  // the world's own view, when the row has one
    int worldValue;
};

// The rows run in order on one world with no reset between them, so a row may depend on those
// before it. The accessors come in as parameters because Get and Set are protected members of the
// fixture, which a free function can't reach.
void RunWrites(const std::vector<WriteCase>& cases, const std::function<int32_t(const std::vector<uint32_t>&)>& get,
               const std::function<uint32_t(const std::vector<uint32_t>&, int32_t)>& set) {
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Four bytes for each word, also for rows whose write does nothing: faction 121 with its
        // argument still has to report 8.
        EXPECT_EQ(set(c.operand, c.input), 4u * c.operand.size());
        EXPECT_EQ(get(c.operand), c.readBack);
        // A row's nullptr makes an empty std::function, which tests as false here; calling it
        // would throw.
        if (c.world) {
            EXPECT_EQ(c.world(), c.worldValue);
        }
    }
}

// Scans upwards and returns the lowest officer id that has made his debut and serves the force.
// PERSON_NONE comes back when there is none, so callers must check before using the result as an
// id.
int PersonOf(int force, int except) {
    for (int id = 0; id < OFFICER_COUNT; ++id)
        if (id != except && GetOfficerById(id).bHasDebuted() && GetOfficerById(id).GetForceIndex() == force) return id;
    return PERSON_NONE;
}

TEST_F(OperandAttributes, PersonRowsClampAndServeTheirPersons) {
    const int other = 12;
    const auto person = [](int id, int attribute) { return MakeOperand(OPERAND_PERSON, attribute, 0, id); };
    // The purse operand drops the last digit: 12345 / 10 reads as 1234. Writes go the other way,
    // so 200,000 would need 2,000,000 in the table; the store stops at 1,000,000, which reads back
    // as 100,000.
    GetProtagonistTable().SetGold(12345);
    EXPECT_EQ(Get({person(kProtagonist, 37)}), 1234);  // the purse is kept in tenths

    // The order of these rows matters. Writing force 71 takes person 12 out of his faction, which
    // the kind 4 row after it needs, and the row for another person's purse expects the 1,000,000
    // left by the row before. Note that 80 is clamped to 69, while 71 is taken as a value of its
    // own.
    const std::vector<WriteCase> cases = {
        {"intimacy below 1 stores 1",
         {person(other, 10)},
         0,
         1,
         [&] { return GetAnyPersonById(other).GetIntimacy(); },
         1},
        {"intimacy above 100 stores 100", {person(other, 10)}, 250, 100, nullptr, 0},
        {"force 80 clamps to 69", {person(other, 14)}, 80, 69, [&] { return GetPerson(other).GetFactionId(); }, 69},
        {"force 71 leaves the force",
         {person(other, 14)},
         71,
         71,
         [&] { return GetPerson(other).GetFactionId(); },
         FACTION_NONE},
        {"a person without faction is of kind 4", {person(other, 13)}, 2, 4, nullptr, 0},
        {"a negative purse stores 0", {person(kProtagonist, 37)}, -5, 0, [] { return GetProtagonistGold(); }, 0},
        {"a purse of 200,000 stores a million tenths",
         {person(kProtagonist, 37)},
         200000,
         100000,
         [] { return GetProtagonistGold(); },
         1000000},
        {"another person's purse reads 0 and keeps",
         {person(other, 37)},
         500,
         0,
         [] { return GetProtagonistGold(); },
         1000000},
        {"luck clamps to its two bits", {person(other, 135)}, 9, 3, [&] { return GetPersonLuck(other); }, 3},
        {"fame clamps to 100", {person(other, 23)}, 300, 100, [&] { return GetPerson(other).GetFame(); }, 100},
        {"a skill clamps to 5", {person(other, 62)}, 7, 5, [&] { return GetPerson(other).GetRawSkillLevel(0); }, 5},
        {"an event person's merit row serves officers only", {person(900, 19)}, 500, 0, nullptr, 0},
        {"a townsperson's home", {person(1001, 11)}, 400, 273, nullptr, 0},
        {"the parent of a generic opponent falls back", {person(1070, 116)}, 3, PERSON_NONE, nullptr, 0},
    };
    // Get needs the lambda because its default argument is not part of its type: as a plain
    // function it takes two parameters and would not fit the one-parameter std::function. Set fits
    // as it is.
    RunWrites(
        cases, [](const std::vector<uint32_t>& w) { return Get(w); }, Set);

    // The lord of a faction: joining the faction that a person heads, or nothing.
    Set({person(other, 14)}, 1);
    const int otherLord = PersonOf(2, PERSON_NONE);
    ASSERT_NE(otherLord, PERSON_NONE);
    // Taken after person 12 has been put into force 1. The rows above left him without a faction,
    // and against that a write that wrongly removed him would go unnoticed.
    const int before = GetPerson(other).GetFactionId();
    Set({person(other, 1)}, kProtagonist);  // heads no faction
    EXPECT_EQ(GetPerson(other).GetFactionId(), before);
}

// An age written through the operand reads back in any year of the game;
// beyond what the birth byte holds, the oldest birth it holds stays.
TEST_F(OperandAttributes, AnAgeWrittenReadsBackThroughTheBirthYear) {
    const int other = 12;
    const uint32_t age = MakeOperand(OPERAND_PERSON, 95, 0, other);
    // The highest age moves with the date because the oldest birth year is fixed. In year index 0
    // it is 51, so 255 reads as 51; a hundred years later it is 51 + 100 = 151, which is what 300
    // reads as.
    const struct {
        int yearIndex, input, reads;
    } cases[] = {
        {0, 30, 30},     {60, 30, 30}, {120, 1, 1}, {0, 51, 51},  // born in the first year the byte holds
        {0, 0, 1},                                                // an age is at least 1
        {0, -4, 1},                                               // clamped to 0
        {0, 255, 51},                                             // older than the byte reaches
        {100, 300, 151},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.yearIndex) + " " + std::to_string(c.input));
        // The date has to be set before the write, since the age is turned into a birth year by
        // the current year. The qualified name picks the header's own SetDate, whatever g_World's
        // class declares under that name.
        g_World.CWorldHeader::SetDate(c.yearIndex, 0, 0);
        Set({age}, c.input);
        EXPECT_EQ(GetPerson(other).GetAge(), c.reads);
        EXPECT_EQ(Get({age}), c.reads);
    }
}

// The house the protagonist instructs reads as a lord's-house index, 71 for
// none; 71 written stores no faction.
TEST_F(OperandAttributes, TheInstructedHouseReadsAsAForceIndex) {
    const uint32_t house = MakeOperand(OPERAND_PERSON, 153, 0, kProtagonist);
    // There are two marks for none: the protagonist's table stores FACTION_NONE, while the operand
    // reads FORCE_NONE. An input of 80 also becomes none here, unlike the force attribute of a
    // person, which clamps 80 to 69.
    const struct {
        const char* what;
        int input, stored, reads;
    } cases[] = {
        {"a lord's house", 5, 5, 5},
        {"71 is none", 71, FACTION_NONE, FORCE_NONE},
        {"past the lord's houses is none", 80, FACTION_NONE, FORCE_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Set({house}, c.input);
        EXPECT_EQ(GetProtagonistTable().GetInstructedFaction(), c.stored);
        EXPECT_EQ(Get({house}), c.reads);
    }
    // A merchant house is no lord's house.
    GetProtagonistTable().SetInstructedFaction(FIRST_MERCHANT_HOUSE_FACTION);
    // The merchant house went straight into the table, past the operand's write, so this checks
    // the read alone: it has to map the stored faction to FORCE_NONE by itself.
    EXPECT_EQ(Get({house}), FORCE_NONE);
}

TEST_F(OperandAttributes, CardOwnershipTakesItsArgument) {
    uint32_t length = 0;
    // The second word is the card number. Card 805 is the one the person's own record knows as
    // title 5, which the check through HoldsTitle shows.
    const std::vector<uint32_t> title = {MakeOperand(OPERAND_PERSON, 146, 0, kProtagonist), MakeConstantOperand(805)};
    EXPECT_EQ(Set(title, 1), 8u);
    EXPECT_EQ(Get(title, &length), 1);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(GetPerson(kProtagonist).HoldsTitle(5), 1);
    // A card outside the catalogue does nothing but still takes its length.
    EXPECT_EQ(Get({MakeOperand(OPERAND_PERSON, 146, 0, kProtagonist), MakeConstantOperand(5000)}, &length), 0);
    // The argument counts even when the card is refused. With a length of 4, a reader stepping on
    // by it would take the constant 5000 for the next operand.
    EXPECT_EQ(length, 8u);
}

TEST_F(OperandAttributes, PlacesCountriesAndTheirEdges) {
    const auto castle = [](int ref, int attribute) { return MakeOperand(OPERAND_CASTLE, attribute, 0, ref); };
    const int holder = GetCastleById(3).GetHolderId();
    // The expected values read from the world, such as the holder of castle 3 and the scale of
    // place 200, are fetched while this table is built. That is before the first write, so the
    // rows for refused writes compare with the untouched state.
    const std::vector<WriteCase> cases = {
        {"scale 45 stores 30", {castle(3, 2)}, 45, 30, [] { return GetCastleById(3).GetScale(); }, 30},
        {"scale -3 stores 0", {castle(3, 2)}, -3, 0, [] { return GetCastleById(3).GetScale(); }, 0},
        {"soldiers clamp to 50,000",
         {castle(3, 10)},
         90000,
         50000,
         [] { return GetCastleById(3).GetSoldiers(); },
         50000},
        {"an event person may not hold a castle",
         {castle(3, 6)},
         900,
         holder,
         [] { return GetCastleById(3).GetHolderId(); },
         holder},
        {"a castle operand naming a town does nothing",
         {castle(200, 2)},
         5,
         0,
         [] { return GetPlaceById(200).GetScale(); },
         GetPlaceById(200).GetScale()},
        {"a town's rice stock clamps to 250",
         {MakeOperand(OPERAND_TOWN, 6, 0, 190)},
         999,
         250,
         [] { return GetTownById(190).GetRiceStock(); },
         250},
    };
    RunWrites(
        cases, [](const std::vector<uint32_t>& w) { return Get(w); }, Set);

    uint32_t length = 0;
    EXPECT_EQ(Get({MakeOperand(OPERAND_TOWN, 13, 0, 190), MakeConstantOperand(150)}, &length), 0);
    // An argument that yields 0 is still consumed, so operand and argument together make 8 bytes.
    EXPECT_EQ(length, 8u);
    EXPECT_GT(Get({MakeOperand(OPERAND_TOWN, 13, 0, 190), MakeConstantOperand(3)}), 0);

    // Country 2: every castle of the country held by one force.
    const int country = GetCastleById(0).GetCountryId();
    const int lord = GetFactionById(1).GetHeadId();
    std::vector<int> castles;
    for (int id = 0; id < CASTLE_COUNT; ++id)
        if (GetCastleById(id).GetCountryId() == country) castles.push_back(id);
    ASSERT_FALSE(castles.empty());
    // A castle's owner follows from its holder, so making the head of faction 1 the holder puts
    // each of these castles under force 1.
    for (int id : castles) GetCastleById(id).SetHolderId(lord);
    // Both attributes take the force as their argument: 2 asks whether it holds every castle of
    // the country, 1 whether it holds at least one.
    const std::vector<uint32_t> all = {MakeOperand(OPERAND_COUNTRY, 2, 0, country), MakeConstantOperand(1)};
    const std::vector<uint32_t> any = {MakeOperand(OPERAND_COUNTRY, 1, 0, country), MakeConstantOperand(1)};
    EXPECT_EQ(Get(all), 1);
    EXPECT_EQ(Get(any), 1);
    const int stranger = PersonOf(2, PERSON_NONE);
    ASSERT_NE(stranger, PERSON_NONE);
    // One castle in other hands is enough to turn "all" to 0. "Any" stays 1 because another castle
    // of the country still belongs to force 1.
    GetCastleById(castles.back()).SetHolderId(stranger);
    EXPECT_EQ(Get(all), 0);
    EXPECT_EQ(Get(any), 1);
    EXPECT_EQ(Get({MakeOperand(OPERAND_COUNTRY, 1, 0, country), MakeConstantOperand(60)}), 0);
}

// Castle attributes 8 and 9: whether the argument's castle lies on the
// routes open to this castle's owner, whoever holds it.
TEST_F(OperandAttributes, ACastleReachesTheCastlesOnItsOwnersRoutes) {
    const auto reach = [](int attribute, int from, int to) {
        return Get({MakeOperand(OPERAND_CASTLE, attribute, 0, from), MakeConstantOperand(to)});
    };
    // Pairs of held castles: one of the same owner and one of another, each
    // on the routes of the first castle's owner.
    int from = -1, own = -1, foreign = -1;
    // The castles are searched for instead of being fixed by number, so the test follows whatever
    // the sample world holds. The loop stops at the first castle that has both kinds of partner.
    for (int a = 0; a < CASTLE_COUNT && (own < 0 || foreign < 0); ++a) {
        if (!GetPlaceById(a).IsHeld()) continue;
        int o = -1, f = -1;
        for (int b = 0; b < CASTLE_COUNT; ++b) {
            // Candidates without a holder are passed over because they have no owner to compare,
            // and so are those for which the travel cost reports no route.
            if (b == a || !GetPlaceById(b).IsHeld() || nGetTravelCost(a, b) == ROUTE_COST_UNREACHED) continue;
            const bool same = GetPlaceById(b).GetOwnerFactionId() == GetPlaceById(a).GetOwnerFactionId();
            if (same && o < 0) o = b;
            if (!same && f < 0) f = b;
        }
        // All three are set in one go and only when both partners exist, so a castle with just one
        // of them leaves nothing behind.
        if (o >= 0 && f >= 0) from = a, own = o, foreign = f;
    }
    // If the search fails, all three are still -1; stopping here keeps that from being used as a
    // castle id.
    ASSERT_GE(from, 0);
    ASSERT_EQ(GetPlaceById(own).GetOwnerFactionId(), GetPlaceById(from).GetOwnerFactionId());
    ASSERT_NE(GetPlaceById(foreign).GetOwnerFactionId(), GetPlaceById(from).GetOwnerFactionId());
    const struct {
        const char* what;
        int to, reads;
    } cases[] = {{"a castle of the same owner", own, 1}, {"a castle of another owner", foreign, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reach(8, from, c.to), c.reads);
        EXPECT_EQ(reach(9, from, c.to), c.reads);
    }
    // A castle nobody holds has no owner whose routes it could take.
    GetCastleById(from).SetHolderId(PERSON_NONE);
    // Makes sure that taking away the holder really leaves the castle unheld. The target castles
    // keep theirs, so the zeros below come from the first castle having no owner.
    ASSERT_EQ(GetPlaceById(from).IsHeld(), 0);
    EXPECT_EQ(reach(8, from, own), 0);
    EXPECT_EQ(reach(9, from, foreign), 0);
}

// Countries and provinces count only the castles in use: one nobody holds
// is no other owner's, and a country without any answers "all" and not "one".
TEST_F(OperandAttributes, CountriesCountOnlyTheCastlesInUse) {
    const int country = GetCastleById(0).GetCountryId();
    const int province = GetCountryProvinceById(country);
    const int lord = GetFactionById(1).GetHeadId();
    std::vector<int> castles;
    for (int id = 0; id < CASTLE_COUNT; ++id)
        if (GetCastleById(id).GetCountryId() == country) castles.push_back(id);
    // One castle is emptied below and another must stay with force 1, or "any" could not answer 1
    // for the country.
    ASSERT_GE(castles.size(), 2u);
    for (int id : castles) GetCastleById(id).SetHolderId(lord);
    // Every castle of the province outside the country held by force 1 too.
    for (int id = 0; id < CASTLE_COUNT; ++id)
        if (GetCountryProvinceById(GetCastleById(id).GetCountryId()) == province) GetCastleById(id).SetHolderId(lord);
    const auto ask = [](int kind, int id, int attribute, int force) {
        return Get({MakeOperand(kind, attribute, 0, id), MakeConstantOperand(force)});
    };
    // The country lies inside the province, so emptying the same castle tests both areas with the
    // same questions.
    const struct { int kind, id; } areas[] = {{OPERAND_COUNTRY, country}, {OPERAND_PROVINCE, province}};
    for (const auto& area : areas) {
        SCOPED_TRACE(area.kind);
        GetCastleById(castles.back()).SetHolderId(PERSON_NONE);
        ASSERT_EQ(GetCastleById(castles.back()).IsHeld(), 0);
        // The unheld castle reports FORCE_NONE as its owner. A plain comparison with the argument
        // would therefore count it as held by FORCE_NONE; the question for that force below has to
        // answer 0 all the same.
        ASSERT_EQ(GetCastleById(castles.back()).GetOwnerForceIndex(), FORCE_NONE);
        EXPECT_EQ(ask(area.kind, area.id, 2, 1), 1);
        EXPECT_EQ(ask(area.kind, area.id, 1, FORCE_NONE), 0);
        EXPECT_EQ(ask(area.kind, area.id, 1, 1), 1);
        // Given back so that the province round starts with all its castles held by force 1 again.
        GetCastleById(castles.back()).SetHolderId(lord);
    }
    // No castle of the country in use.
    for (int id : castles) GetCastleById(id).SetHolderId(PERSON_NONE);
    EXPECT_EQ(ask(OPERAND_COUNTRY, country, 2, 1), 1);
    // Force 5 gets the same 1 as force 1, so the answer comes from there being no castle to speak
    // against it and not from earlier holdings.
    EXPECT_EQ(ask(OPERAND_COUNTRY, country, 2, 5), 1);
    EXPECT_EQ(ask(OPERAND_COUNTRY, country, 1, 1), 0);
    EXPECT_EQ(ask(OPERAND_COUNTRY, country, 1, FORCE_NONE), 0);
}

TEST_F(OperandAttributes, FactionsBandsArmiesItemsAndGoods) {
    const int army = 7;
    // A reference into the army table, so the changes made through it are what the operands for
    // army 7 read. The army is marked active and given owner 1 before any row runs.
    CArmy& a = GetArmyByIndex(army);
    a.Record().state.word = static_cast<uint16_t>(ARMY_ACTIVE);
    a.Record().state.owner = 1;
    const uint32_t friendship = MakeOperand(OPERAND_FORCE, 6, 0, 1);
    // Read before the rows run, because the write of 77 to this item must leave its value as it
    // was.
    const int itemValue = GetItemById(12).GetValue();
    // The friendship is written on force 1 towards force 2 and checked from the side of faction 2,
    // so both must see the same level. The limit of a band's target depends on its kind: 300
    // becomes 258 for a mountain band and 274 for a water band.
    const std::vector<WriteCase> cases = {
        {"friendship 9 stores level 6",
         {friendship, MakeConstantOperand(2)},
         9,
         6,
         [] { return GetFactionById(2).GetFriendshipLevel(1); },
         6},
        {"alliance -1 stores 0", {MakeOperand(OPERAND_FORCE, 5, 0, 1), MakeConstantOperand(2)}, -1, 0, nullptr, 0},
        {"a faction of 121 does nothing",
         {MakeOperand(OPERAND_FACTION, 4, 0, 1), MakeConstantOperand(121)},
         2,
         0,
         nullptr,
         0},
        {"a lord's house of 71 does nothing", {MakeOperand(OPERAND_FORCE, 9, 0, 71)}, 2, 0, nullptr, 0},
        {"a mountain band's target stops at 258",
         {MakeOperand(OPERAND_MOUNTAIN_BAND, 14, 0, 0)},
         300,
         258,
         [] { return GetMountainBandTable().GetBand(0).GetPolicyTarget(); },
         258},
        {"a water band's target stops at 274",
         {MakeOperand(OPERAND_WATER_BAND, 14, 0, 0)},
         300,
         274,
         [] { return GetWaterBandTable().GetBand(0).GetPolicyTarget(); },
         274},
        {"a water band's grand policy is read-only",
         {MakeOperand(OPERAND_WATER_BAND, 13, 0, 0)},
         3,
         GetWaterBandTable().GetBand(0).GetGrandPolicy(),
         nullptr,
         0},
        {"army soldiers stop at 150,000",
         {MakeOperand(OPERAND_ARMY, 17, 0, army)},
         200000,
         150000,
         [&] { return a.GetSoldiers(); },
         150000},
        {"army morale stops at 200", {MakeOperand(OPERAND_ARMY, 24, 0, army)}, 900, 200, nullptr, 0},
        {"a fixed item keeps its value", {MakeOperand(OPERAND_ITEM, 1, 0, 12)}, 77, itemValue, nullptr, 0},
        {"an item's count stops at 99", {MakeOperand(OPERAND_ITEM, 4, 0, 12)}, 500, 99, nullptr, 0},
        {"goods below 0 store 0",
         {MakeOperand(OPERAND_GOODS, 1, 0, 4)},
         -10,
         0,
         [] { return GetProtagonistTable().GetGoodsCount(4); },
         0},
    };
    RunWrites(
        cases, [](const std::vector<uint32_t>& w) { return Get(w); }, Set);

    EXPECT_EQ(Get({MakeOperand(OPERAND_ARMY, 1, 0, army)}), 1);
    // The order's target: a place for orders that go to a place, else an army.
    a.Record().order.kind = 0;
    a.Record().state.targetPlace = 150;
    a.SetAttackTarget(150, 0);
    EXPECT_EQ(Get({MakeOperand(OPERAND_ARMY, 9, 0, army)}), a.GetTargetPlaceId());
    // The expectation follows the order kind the army has after this call: class 1 still reads the
    // target place, any other class reads the number of the target army, 3.
    a.SetArmyTarget(3, 1, 0);
    EXPECT_EQ(Get({MakeOperand(OPERAND_ARMY, 9, 0, army)}),
              GetOrderKindClass(a.GetOrderKind()) == 1 ? a.GetTargetPlaceId() : 3);
}

TEST_F(OperandAttributes, SituationItems) {
    struct Case {
        const char* what;
        int year, countdown, item, value;
    };
    // The year item adds the year index to 129, so index 12 reads 141. Items 9, 10 and 11 all come
    // from the countdown: at 3 they read 3, 1 and 0, and at 0 item 10 falls to 0 while item 11
    // rises to 1.
    const Case cases[] = {
        {"the year in the first year", 0, 255, 1, 129},
        {"the year later", 12, 255, 1, 141},
        {"in the council period", 0, 3, 10, 1},
        {"not yet due", 0, 3, 11, 0},
        {"at the council", 0, 0, 10, 0},
        {"the council due", 0, 0, 11, 1},
        {"the countdown itself", 0, 3, 9, 3},
        {"an item without a value", 0, 3, 13, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_World.SetDate(c.year, 0, 0);
        // The cast to a reference reaches the header part of g_World itself; a cast by value would
        // change a copy. The countdown is a single byte, so a row can use 0 to 255.
        static_cast<CWorldHeader&>(g_World).Record().councilCountdown = static_cast<uint8_t>(c.countdown);
        EXPECT_EQ(Get({MakeOperand(OPERAND_SITUATION, 0, 0, c.item)}), c.value);
    }
    // The elapsed days are fixed before item 18 is written and stay the same until both reads, so
    // the 30 has to come back unchanged.
    static_cast<CWorldHeader&>(g_World).Record().daysElapsed = 100;
    Set({MakeOperand(OPERAND_SITUATION, 0, 0, 18)}, 30);
    EXPECT_EQ(Get({MakeOperand(OPERAND_SITUATION, 0, 0, 18)}), 30);
    EXPECT_EQ(Get({MakeOperand(OPERAND_SITUATION, 0, 0, 19)}), 1);
}

}  // namespace
