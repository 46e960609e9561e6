/*
 * Checks the places of the map (castles, towns, mountain forts and sea forts) and the routes
 * between them. Tests on the sample world verify the starting state a scenario gives, the limits
 * and fallbacks of the place operations, and that saving and loading keep the bytes. Others feed
 * damaged saves, scenarios and route files to the loaders and check what remains afterwards. The
 * last test replaces the global constants and has to put them back itself, as it runs without the
 * fixture.
 */
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "shell/scenario_file.h"
#include "tools/map_route_writer.h"
#include "tools/scenario_writer.h"
#include "world/person.h"
#include "world/place.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "tests/world/sample_world.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <cstring>
#include <vector>

namespace {

using worldtest::LoadWorld;
using worldtest::SaveWorld;

class SampleWorld : public worldtest::SampleWorldTest {
protected:
    static CPlaceTable& Places() { return GetPlaceTable(); }
};

// Follows a step path from one cell; the cell it ends on.
// A route path is a stack of steps: popped from its end it walks from place B
// to place A.
std::pair<int, int> Walk(const uint8_t* path, int x, int y) {
    // The first byte is the number of steps; the steps follow, two bits each, four to a byte from
    // the low bits up. Step 5, for example, sits in path[2], shifted by 2. Direction 0 is up, 1
    // left, 2 right and 3 down. The count goes downwards because the last stored step is taken
    // first.
    for (int i = path[0] - 1; i >= 0; --i) {
        int d = (path[1 + i / 4] >> (2 * (i % 4))) & 3;
        x += d == 1 ? -1 : d == 2 ? 1 : 0;
        y += d == 0 ? -1 : d == 3 ? 1 : 0;
    }
    return {x, y};
}

// Counts the routes of each place from the route table itself and compares that with the slots the
// places list, so both views of the same data must agree.
TEST_F(SampleWorld, EveryRouteRunsFromItsLowerPlaceToItsHigherOne) {
    int perPlace[PLACE_COUNT] = {};
    for (int r = 0; r < MAP_ROUTE_COUNT; ++r) {
        const RouteRecord& route = Places().GetRoute(r);
        ASSERT_LT(route.placeA, route.placeB) << "route " << r;
        ++perPlace[route.placeA];
        ++perPlace[route.placeB];
        const PlaceStaticRecord& a = GetPlaceStaticRecord(route.placeA);
        const PlaceStaticRecord& b = GetPlaceStaticRecord(route.placeB);
        const uint8_t* path = Places().GetRoutePath(r);
        EXPECT_LE(path[0], STEP_LIST_MAX);
        // Starts at place B and has to end exactly on the cell of place A, which proves the step
        // order and the directions together.
        EXPECT_EQ(Walk(path, b.x, b.y), (std::pair<int, int>(a.x, a.y))) << "route " << r;
        EXPECT_GT(Places().nGetRouteLength(r), 0) << "route " << r;
    }
    int withRoutes = 0;
    for (int p = 0; p < PLACE_COUNT; ++p) {
        EXPECT_LE(perPlace[p], 7) << "place " << p;
        withRoutes += perPlace[p] > 0;
        // The slots list the place's routes, then 490.
        CPlace& place = GetPlaceById(p);
        int listed = 0;
        while (listed < 8 && place.GetRouteSlot(listed) != MAP_ROUTE_NONE) ++listed;
        EXPECT_EQ(listed, perPlace[p]) << "place " << p;
        // The ninth slot stays empty as an end mark, so a reader that walks the slots stops even
        // when all eight before it are in use.
        EXPECT_EQ(place.GetRouteSlot(8), MAP_ROUTE_NONE);
    }
    // Four of the 274 places have no route at all.
    EXPECT_EQ(withRoutes, 270);
}

// These starting values are mostly not zero: prices stand at 100 percent, the countdown at 255 and
// the job slots of the forts at 19. Rows that were merely cleared would fail here.
TEST_F(SampleWorld, TheScenarioStartsTradeRowsAndFortJobSlots) {
    for (int t = 0; t < TOWN_COUNT; ++t) {
        const TownTradeRecord& row = Places().TownTradeRows()[t];
        EXPECT_EQ(row.crossbowStock, 0);
        EXPECT_EQ(row.siegeEngineStock, 0);
        EXPECT_EQ(row.countdown, 255);
        for (uint8_t p : row.pricePercent) ASSERT_EQ(p, 100);
        for (const auto& job : row.guildJobs) ASSERT_EQ(job[0], JOB_KIND_NONE);
    }
    for (int f = 0; f < MOUNTAIN_FORT_COUNT; ++f)
        for (uint32_t s : Places().MountainFortJobRows()[f].slots) EXPECT_EQ(s, 19u);
    for (int f = 0; f < SEA_FORT_COUNT; ++f)
        for (uint32_t s : Places().SeaFortJobRows()[f].slots) EXPECT_EQ(s, 19u);
    for (int c = 0; c < CASTLE_COUNT; ++c) EXPECT_EQ(Places().CastleRows()[c].newCastellan, 0);
}

// The first nine castles belong to forces 0, 1 and 2 in groups of three, hence c / 3. The
// remaining castles follow from the exceptions and the country table below.
TEST_F(SampleWorld, ThreeForcesHoldThreeCastlesEachWithResidentCastellans) {
    for (int c = 0; c < 9; ++c) {
        CCastle& castle = GetCastleById(c);
        EXPECT_EQ(castle.GetOwnerFactionId(), c / 3) << c;
        EXPECT_EQ(castle.IsHolderResident(), 1) << c;
    }
    EXPECT_EQ(GetCastleById(0).IsSeatOfFactionHead(), 1);
    EXPECT_EQ(GetCastleById(1).IsSeatOfFactionHead(), 0);
    // Force 1's governor sits at castle 16 of a country of his own, with his
    // retainer at castle 15 beside it and the class-7 governor 852 at castle
    // 17, the fourth force holds the three castles of country 14, and force 0's
    // governors thirteen castles of countries 3, 4, 6, 7 and 8. In the east
    // force 4 holds six castles of countries 20 to 22, its ally force 5 the
    // one castle between them (62) and force 6 castle 53; in the far west
    // force 7 the three castles 174..176 of country 60. Every other castle
    // belongs to the realm (realms.csv) that takes its commandery.
    const std::set<int> outer = {9, 11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 24, 25};
    const std::set<int> east = {57, 58, 59, 60, 61, 63};
    // Maps a force to its countries, which is easier to read; the loop below turns it round to
    // find the force of a country.
    const std::map<int, std::vector<int>> realms = {{0, {3}},
                                                    {1, {9}},
                                                    {4, {20}},
                                                    {6, {19}},
                                                    {8, {10, 11}},
                                                    {9, {12, 13}},
                                                    {10, {15, 18}},
                                                    {11, {16, 17}},
                                                    {12, {23, 24, 27}},
                                                    {13, {25, 26}},
                                                    {14, {28, 29, 32, 33}},
                                                    {15, {30, 31, 34, 35}},
                                                    {16, {36, 37, 40}},
                                                    {17, {38, 39, 42, 43}},
                                                    {18, {41, 44}},
                                                    {19, {45, 49, 50}},
                                                    {20, {46, 47}},
                                                    {21, {48, 51, 52}},
                                                    {22, {53, 54, 61}},
                                                    {23, {55, 56}},
                                                    {24, {57, 58, 59}}};
    std::map<int, int> realmOfCountry;
    for (const auto& [force, countries] : realms)
        for (const int country : countries) realmOfCountry[country] = force;
    for (int c = 9; c < CASTLE_COUNT; ++c) {
        // Single castles and ranges are tested before the country table, because they are
        // exceptions within it or lie in countries it does not list. The lookup with at() runs
        // just for the castles left over, and throws if a country has no entry.
        const int owner = c >= 15 && c <= 17     ? 1
                          : c >= 38 && c <= 40   ? 3
                          : outer.count(c)       ? 0
                          : east.count(c)        ? 4
                          : c == 62              ? 5
                          : c == 53              ? 6
                          : c >= 174 && c <= 176 ? 7
                                                 : realmOfCountry.at(GetCastleById(c).GetCountryId());
        EXPECT_EQ(GetCastleById(c).IsHeld(), 1) << c;
        EXPECT_EQ(GetCastleById(c).GetOwnerFactionId(), owner) << c;
    }
    // The bands hold eight of the mountain forts and ten of the sea forts.
    for (int f = FIRST_MOUNTAIN_FORT; f < PLACE_COUNT; ++f) {
        // The held forts are the first of their kind: 246 to 253 in the mountains and 258 to 267
        // at sea.
        bool held = (f >= FIRST_MOUNTAIN_FORT && f < FIRST_MOUNTAIN_FORT + 8) ||
                    (f >= FIRST_SEA_FORT && f < FIRST_SEA_FORT + 10);
        EXPECT_EQ(GetPlaceById(f).IsHeld(), held ? 1 : 0) << f;
    }
    // A town belongs to whoever holds its region's guild seat: nobody yet.
    EXPECT_EQ(GetPlaceById(180).GetOwnerFactionId(), FACTION_NONE);
    EXPECT_EQ(GetPlaceById(180).IsHeld(), 1);
}

TEST_F(SampleWorld, PlacesAnswerThePlaceOperationsByKind) {
    struct Case {
        // A -1 for the foothold rank or the facility means that the case does not check it.
        int id;
        int objectKind, placeKind, maxScale, footholdRank;
        int facility, noFacility;
        int armyFlagAlwaysOne;
    } cases[] = {
        {0, OBJECT_CASTLE, 0, 30, -1, 2, 3, 0},
        {180, OBJECT_TOWN, 1, 30, 0, -1, 22, 1},
        {246, OBJECT_MOUNTAIN_FORT, 2, 22, 2, 25, 26, 0},
        {258, OBJECT_SEA_FORT, 3, 22, 2, 30, 25, 0},
    };
    for (const Case& c : cases) {
        CPlace& p = GetPlaceById(c.id);
        // Adds the id to failure messages from this block, which the single checks do not print.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(p.GetObjectKind(), c.objectKind);
        EXPECT_EQ(p.GetPlaceKind(), c.placeKind);
        EXPECT_EQ(p.GetPlaceId(), c.id);
        EXPECT_EQ(p.nGetIndex(), c.id);
        EXPECT_EQ(p.nGetMaxScale(), c.maxScale);
        if (c.footholdRank >= 0) {
            EXPECT_EQ(p.nGetFootholdRank(), c.footholdRank);
        }
        if (c.facility >= 0) {
            EXPECT_EQ(p.HasFacility(c.facility), 1);
        }
        EXPECT_EQ(p.HasFacility(c.noFacility), 0);
        p.SetArmyFlag(0);
        // A town reports the army flag as set even after it was cleared; the other kinds report
        // what was stored.
        EXPECT_EQ(p.GetArmyFlag(), c.armyFlagAlwaysOne);
        p.SetArmyFlag(1);
        EXPECT_EQ(p.GetArmyFlag(), 1);
        p.SetWarFunds(20000000);
        // War funds are cut to 9,999,999, and a town (kind 1) keeps none.
        EXPECT_EQ(p.GetWarFunds(), c.placeKind == 1 ? 0 : 9999999);
        p.SetProvisions(5);
        // Taking 9 from 5 must stop at 0 rather than wrap round to a huge number.
        p.SubProvisions(9);
        EXPECT_EQ(p.GetProvisions(), 0);
    }
    // Soldiers: a castle keeps them up to 50,000; a sea fort's are its ships.
    CPlace& castle = GetPlaceById(0);
    castle.SetSoldiers(70000);
    EXPECT_EQ(castle.GetSoldiers(), 50000);
    CSeaFort& sea = GetSeaFortById(258);
    sea.SetShips(120);
    sea.SetLargeShips(3);
    sea.SetIronclads(2);
    // The soldiers of a sea fort are worked out from its 120 ships, 3 large ships and 2 ironclads;
    // no soldier count has been set here.
    EXPECT_EQ(sea.GetSoldiers(), 1700);
    sea.SetShips(6000);
    EXPECT_EQ(sea.GetShips(), 5000);
    // A town's war horses are its horse stock, capped at 250.
    CPlace& town = GetPlaceById(180);
    town.AddWarHorses(1000);
    EXPECT_EQ(town.GetWarHorses(), 250);
    EXPECT_EQ(town.GetHolderId(), PERSON_NONE);
    // Morale: castles keep 1..100, forts store what they are given.
    castle.SetMorale(0);
    EXPECT_EQ(castle.GetMorale(), 1);
    castle.SetMorale(250);
    EXPECT_EQ(castle.GetMorale(), 100);
    GetPlaceById(246).SetMorale(150);
    EXPECT_EQ(GetPlaceById(246).GetMorale(), 150);
}

// An id outside the table reads place 0 and refuses writes. A lookup for one kind falls back to
// the first place of that kind instead, so a town lookup with id 5 gives 180 and a sea fort lookup
// with id 246 gives 258.
TEST_F(SampleWorld, LookupsOutsideTheirRangeReadTheFirstPlaceAndWriteNothing) {
    CPlace& castle0 = GetPlaceById(0);
    int before = castle0.GetWarFunds();
    for (int id : {-1, 274, 275, 9999}) {
        CPlace& p = GetPlaceById(id);
        EXPECT_EQ(p.GetPlaceKind(), PLACE_KIND_CASTLE) << id;
        EXPECT_EQ(p.GetPlaceId(), 0) << id;
        EXPECT_EQ(p.GetWarFunds(), before);
        // Writes a value that differs from the current one, since storing the same funds again
        // would hide a write that got through.
        p.SetWarFunds(before + 5);
        EXPECT_EQ(castle0.GetWarFunds(), before) << id;
    }
    EXPECT_EQ(GetTownById(5).GetPlaceId(), 180);
    EXPECT_EQ(GetMountainFortById(0).GetPlaceId(), 246);
    EXPECT_EQ(GetSeaFortById(246).GetPlaceId(), 258);
    EXPECT_EQ(GetCastleById(180).GetPlaceId(), 0);
    EXPECT_EQ(Places().nGetPlaceId(nullptr), PLACE_NONE);
    EXPECT_EQ(Places().nGetPlaceId(&castle0), 0);
}

TEST_F(SampleWorld, ScaleClassesAndRaises) {
    CPlace& castle = GetPlaceById(9);
    // Tests both edges of each class: 0..7, 8..14, 15..22 and 23..30.
    for (auto [scale, cls] : {std::pair{0, 0}, {7, 0}, {8, 1}, {14, 1}, {15, 2}, {22, 2}, {23, 3}, {30, 3}}) {
        castle.SetScale(scale);
        EXPECT_EQ(castle.GetScaleClass(), cls) << scale;
    }
    castle.SetScale(30);
    // Raising stops at the limit of the kind, 30 for a castle and 22 for a fort, where 21 + 5
    // would be 26.
    castle.RaiseScale(5);
    EXPECT_EQ(castle.GetScale(), 30);
    CPlace& fort = GetPlaceById(250);
    fort.SetScale(21);
    fort.RaiseScale(5);
    EXPECT_EQ(fort.GetScale(), 22);
    // A castle's picture follows its scale class and foothold below index 12.
    CCastle& c = GetCastleById(9);
    Places().StateRows()[9].flags = 2;
    // The picture index is kept in the castle's flags from bit 10 up. The stored 5 is below 12, so
    // the picture is worked out and gives 8; the stored 13 further down is returned unchanged,
    // whatever the scale.
    Places().CastleRows()[9].flags = static_cast<uint16_t>(5 << 10);
    c.SetScale(25);
    EXPECT_EQ(c.GetPictureIndex(), 8);
    Places().CastleRows()[9].flags = static_cast<uint16_t>(13 << 10);
    c.SetScale(3);
    EXPECT_EQ(c.GetPictureIndex(), 13);
}

TEST_F(SampleWorld, DisplayNamesTakeThePatternOfTheirKind) {
    CPlace& town = GetPlaceById(180);
    std::string base = town.GetBaseName();
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(town.GetNameSuffixKind(), 3);
    // Names are held in Big5 while the literals here are UTF-8, so the suffix is converted before
    // the comparison.
    EXPECT_EQ(town.GetName(), base + plat::Utf8ToBig5("市"));
    EXPECT_EQ(GetPlaceById(0).GetName(), GetPlaceById(0).GetBaseName() + plat::Utf8ToBig5("城"));
    EXPECT_EQ(GetPlaceById(246).GetName(), GetPlaceById(246).GetBaseName() + plat::Utf8ToBig5("山寨"));
    EXPECT_EQ(GetPlaceById(258).GetName(), GetPlaceById(258).GetBaseName() + plat::Utf8ToBig5("水寨"));
    // A spare name renames the place.
    town.SetNameId(300);
    EXPECT_NE(town.GetBaseName(), base);
    // Name ids beyond the table read an empty name.
    EXPECT_EQ(FormatPlaceName(307), "");
    EXPECT_EQ(FormatPlaceName(65535), "");
}

TEST_F(SampleWorld, IntelligenceFieldsAndTheFortArmyFlag) {
    CPlace& castle = GetPlaceById(20);
    // The detail fields are 0 to 2, so index 3 names none of them and reads 0 both before and
    // after the add.
    EXPECT_EQ(castle.GetIntelDetail(3), 0);
    castle.AddIntelDetail(3, 2);
    EXPECT_EQ(castle.GetIntelDetail(3), 0);
    EXPECT_EQ(castle.GetIntelDetail(0), 2);
    castle.SetIntelDetail(1, 0);
    // A detail holds at most 2, so adding 5 to 0 gives 2.
    castle.AddIntelDetail(1, 5);
    EXPECT_EQ(castle.GetIntelDetail(1), 2);
    castle.SetIntelLevel(2);
    // The level falls from 2 by 3 and stops at 0. Once it is gone, the details are cleared as
    // well.
    castle.DecayIntel(3);
    EXPECT_EQ(castle.GetIntelLevel(), 0);
    EXPECT_EQ(castle.GetIntelDetail(1), 0);
    // A fort's army flag outlives the refresh and the lapse of intelligence.
    for (int id : {246, 258}) {
        CPlace& fort = GetPlaceById(id);
        fort.SetArmyFlag(1);
        // Refreshing the intelligence, filling the details and letting them lapse rewrites the
        // fields around the army flag; an army at the fort must not vanish with them.
        fort.SetIntelFull();
        for (int d = 0; d < 3; ++d) fort.SetIntelDetail(d, 2);
        fort.DecayIntel(3);
        EXPECT_EQ(fort.GetArmyFlag(), 1) << id;
        fort.SetBattleFlag(1);
        EXPECT_EQ(fort.GetBattleFlag(), 1);
        // Clearing the army flag must leave the battle flag alone, so the two need separate bits.
        fort.SetArmyFlag(0);
        EXPECT_EQ(fort.GetArmyFlag(), 0);
        EXPECT_EQ(fort.GetBattleFlag(), 1);
    }
}

TEST_F(SampleWorld, SavesLoadsAndSavesTheSameBytesWithTheReservedTails) {
    std::vector<uint8_t> first = SaveWorld();
    const size_t places = g_World.SavedOffsets()[3];
    // The castle rows follow the place rows directly in the saved body. A castle row takes 36
    // bytes, the last two reserved, so 179 * 36 + 35 is the final byte of the last castle.
    const size_t castles = places + PLACE_COUNT * sizeof(PlaceStateRecord);
    EXPECT_EQ(first[castles + 34], 0xCD);
    EXPECT_EQ(first[castles + 179 * 36 + 35], 0xCD);
    const size_t towns = castles + CASTLE_COUNT * sizeof(CastleRecord);
    EXPECT_EQ(first[towns + 178], 0xCD);
    // Clears the world before loading, so that the equal bytes at the end come from the loaded
    // body and not from what was still in memory.
    g_World.Reset();
    ASSERT_EQ(LoadWorld(first), 1);
    EXPECT_EQ(SaveWorld(), first);
}

TEST_F(SampleWorld, ABodyWithANameIdBeyondTheNameTableIsRefused) {
    std::vector<uint8_t> body = SaveWorld();
    std::vector<uint8_t> bad = body;
    const size_t state = g_World.SavedOffsets()[3] + 17 * sizeof(PlaceStateRecord);
    // The name id is a 16-bit field at offset 2 of the row, low byte first: 307 becomes 0x33 and
    // 0x01.
    bad[state + 2] = 307 & 0xFF;
    bad[state + 3] = 307 >> 8;
    EXPECT_EQ(LoadWorld(bad), 0);
    // A refused body must leave the running world as it was, so the ids have to be checked before
    // anything is replaced. The last good id, 306, loads below.
    EXPECT_EQ(SaveWorld(), body);
    bad[state + 2] = 306 & 0xFF;
    bad[state + 3] = 306 >> 8;
    EXPECT_EQ(LoadWorld(bad), 1);
}

TEST_F(SampleWorld, AScenarioNamingAPlaceBeyondTheNameTableIsRefused) {
    std::vector<uint8_t> body = SaveWorld();
    kit::CompiledWorld world = kit::EmptyWorld();
    // Chunk 8 has the place rows in the same layout as the saved body; here the bad id goes to
    // place 5.
    world.chunks[8][5 * sizeof(PlaceStateRecord) + 2] = 307 & 0xFF;
    world.chunks[8][5 * sizeof(PlaceStateRecord) + 3] = 307 >> 8;
    CScenarioFile file;
    // The file itself opens without complaint, so the refusal comes from the check of its content
    // in LoadScenarioFrom.
    ASSERT_EQ(file.bOpenImage(1, kit::BuildScenarioFile(1, world.chunks)), 1);
    EXPECT_EQ(g_World.LoadScenarioFrom(file), 0);
    EXPECT_EQ(SaveWorld(), body);
}

TEST_F(SampleWorld, ADamagedRouteFileLeavesEveryRouteWithoutLength) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(ReadProgramFile(MAP_ROUTE_FILE, MAP_ROUTE_FILE_SIZE + 1, good));
    ASSERT_EQ(good.size(), MAP_ROUTE_FILE_SIZE);
    std::vector<kit::RoutePath> paths(MAP_ROUTE_COUNT);
    paths[3].length = 40;
    // One step more than a list can hold. The image is built before the steps are replaced by the
    // longest allowed list, so the two images differ in this path.
    paths[3].steps.assign(STEP_LIST_MAX + 1, 2);
    std::vector<uint8_t> tooLong = kit::BuildMapRouteImage(paths);
    paths[3].steps.assign(STEP_LIST_MAX, 2);
    std::vector<uint8_t> longest = kit::BuildMapRouteImage(paths);
    std::vector<uint8_t> shortFile(good.begin(), good.end() - 1);
    const std::vector<uint8_t> empty;
    // The file begins with two bytes of length for each route, and this image ends right after
    // them.
    std::vector<uint8_t> lengthsOnly(good.begin(), good.begin() + MAP_ROUTE_COUNT * 2);
    struct Case {
        const char* what;
        const std::vector<uint8_t>& image;
        bool ok;
    } cases[] = {
        {"a path over 251 steps", tooLong, false}, {"a short file", shortFile, false},
        {"an empty file", empty, false},           {"the lengths without their paths", lengthsOnly, false},
        {"a path of 251 steps", longest, true},
    };
    for (const Case& c : cases) {
        // Loads the good file first, so that a refused image has real lengths and paths to clear.
        // Old routes left standing would make the sums differ from 0.
        ASSERT_TRUE(Places().bTakeRouteFile(good));
        EXPECT_EQ(Places().bTakeRouteFile(c.image), c.ok) << c.what;
        int lengths = 0, steps = 0;
        for (int r = 0; r < MAP_ROUTE_COUNT; ++r) {
            lengths += Places().nGetRouteLength(r);
            steps += Places().GetRoutePath(r)[0];
        }
        // In the accepted image route 3 alone has data, so the sums over the routes are its length
        // 40 and its 251 steps.
        EXPECT_EQ(lengths, c.ok ? 40 : 0) << c.what;
        EXPECT_EQ(steps, c.ok ? STEP_LIST_MAX : 0) << c.what;
        // The sea-lane bits stay as the constant rows give them.
        int sea = 0;
        // The sea-lane bit lies in the length word, so resetting that whole word to remove a
        // length would lose it.
        for (int r = 0; r < MAP_ROUTE_COUNT; ++r) sea += (Places().GetRoute(r).lengthWord & ROUTE_SEA_LANE) != 0;
        EXPECT_GT(sea, 0) << c.what;
    }
}

TEST(PlaceRoutes, AnEighthRouteOfAPlaceStillFitsAndANinthIsDropped) {
    // A constants image whose routes all start at place 5.
    std::vector<RouteRecord> rows(MAP_ROUTE_COUNT);
    // The first nine routes lead from place 5 to places 20 to 28, the others to 300, which is no
    // place. The higher end is written first, so the loader has to swap the ends.
    for (int r = 0; r < MAP_ROUTE_COUNT; ++r) rows[r] = {static_cast<uint16_t>(r < 9 ? 20 + r : 300), 5, 0};
    std::vector<uint8_t> image = kit::BuildRouteConstantsImage(rows);
    ASSERT_TRUE(LoadWorldConstantsImage(image));
    g_World.Reset();
    CPlace& p = GetPlaceById(5);
    // Routes 0 to 7 fill the eight slots in the order of the table; route 8 finds none free and is
    // left out.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.GetRouteSlot(i), i);
    EXPECT_EQ(GetPlaceById(20).GetRouteSlot(0), 0);
    EXPECT_EQ(GetPlaceById(20).GetRouteSlot(1), MAP_ROUTE_NONE);
    // Ends outside 0..273 are in no slot, but the route keeps its ends in order.
    EXPECT_EQ(GetPlaceTable().GetRoute(100).placeA, 5);
    EXPECT_EQ(GetPlaceTable().GetRoute(100).placeB, 300);
    // Puts the real constants back for the tests that follow. The reset comes second, because it
    // builds the route slots from the constants then loaded.
    LoadWorldConstants();
    g_World.Reset();
}

}  // namespace
