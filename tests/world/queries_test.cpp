// World queries, name orderings, sorted id lists and the ranking board on
// the sample world.
#include "engine/base.h"
#include "engine/big5.h"
#include "sample_world.h"
#include "world/catalogue.h"
#include "world/faction_tables.h"
#include "world/goods.h"
#include "world/item_table.h"
#include "world/protagonist.h"
#include "world/trade_routes.h"
#include "world/name_orderings.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/queries.h"
#include "world/sorted_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <set>

// Checks the query functions, the sorters and the ranking board against counts and ids known for
// the sample world. A query takes an optional output array, a bit mask that loosens or narrows the
// filter, an optional score and owner or place filters; it returns how many ids it kept and leaves
// its favourite in a slot that a separate getter reads. That slot is shared state, so a test reads
// it straight after the query it belongs to. The sorters reorder an id array in place and return 1
// or 0. Tests set up their situation by changing a few persons, items or routes before they ask.
extern TechniqueRecord g_techniques[TECHNIQUE_COUNT];
extern TacticRecord g_tactics[TACTIC_COUNT];

namespace {

using worldtest::SampleWorldTest;

class Queries : public SampleWorldTest {};

// Lifts all three default exclusions at once, so a query with no other filter counts every id
// below STATUS_PERSON_COUNT.
constexpr uint32_t KEEP_ALL = QP_KEEP_DEAD | QP_KEEP_NOT_DEBUTED | QP_KEEP_MISSING;

// Recounts by hand what a person query with mask 0 should keep, so the expected number follows the
// sample data instead of being a literal that breaks when a person is added.
int CountLiving() {
    int n = 0;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = GetPerson(id);
        if (!p.bIsDead() && p.bHasDebuted() && !p.bIsMissing()) ++n;
    }
    return n;
}

TEST_F(Queries, PersonMaskZeroKeepsTheLivingDebutedAndPresent) {
    // Each of the three is given a different reason to be left out, so a query that forgets one of
    // the conditions lets exactly that person through.
    GetPerson(5).SetDead(1);
    GetPerson(6).SetMissing(1);
    GetPerson(7).SetDebuted(0);
    uint32_t out[STATUS_PERSON_COUNT];
    int n = QueryPersons(out, 0, nullptr, FACTION_NONE, PLACE_NONE);
    EXPECT_EQ(n, CountLiving());
    for (int i = 0; i < n; ++i) EXPECT_TRUE(out[i] != 5 && out[i] != 6 && out[i] != 7);
    // A null array asks for the count alone.
    EXPECT_EQ(QueryPersons(nullptr, KEEP_ALL, nullptr, FACTION_NONE, PLACE_NONE), STATUS_PERSON_COUNT);
    // Bit 31 keeps the protagonist even dead.
    g_Shell.SetProtagonistId(5);
    // Person 5 is still dead from the first step. The same query without the bit drops him, which
    // is why the two counts differ by exactly one.
    n = QueryPersons(out, QP_PROTAGONIST_PASSES, nullptr, 0, PLACE_NONE);
    EXPECT_TRUE(std::find(out, out + n, 5u) != out + n);
    EXPECT_EQ(QueryPersons(nullptr, 0, nullptr, 0, PLACE_NONE) + 1, n);
}

// Gives a clear loser (5) and a tie for the top (9 and 9). A score of 0 takes a candidate out of
// the result altogether, so only persons 1, 2 and 3 are counted below.
uint32_t ScoreThree(CPerson& p) {
    switch (p.GetId()) {
    case 1: return 5;
    case 2: return 9;
    case 3: return 9;
    default: return 0;
    }
}

TEST_F(Queries, TheBestOfTiedScoresIsOneOfTheLaterCandidates) {
    std::set<int> bests;
    // The tie is settled by the random generator, so one seed shows only one outcome. Running 39
    // seeds lets both winners turn up, while the count stays 3 for each.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(QueryPersons(nullptr, 0, ScoreThree, FACTION_NONE, PLACE_NONE), 3);
        bests.insert(GetPersonQueryBest());
    }
    // Equality demands two things: person 1 with his 5 is never the best, and both 2 and 3 win at
    // least once. A change in how many random numbers the query draws can alter which seed picks
    // whom.
    EXPECT_EQ(bests, (std::set<int>{2, 3}));
}

// With no score a candidate does no better than the empty starting value, so even the first one
// has to win a random tie to replace PERSON_NONE. Callers without a score must therefore expect
// PERSON_NONE although the count is 3.
TEST_F(Queries, WithoutAScoreEveryKeptCandidateTiesAndTheBestMayStayNone) {
    std::set<int> bests;
    for (uint32_t seed = 1; seed < 60; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(QueryPersons(nullptr, 0, nullptr, FIRST_MOUNTAIN_BAND_FACTION, PLACE_NONE), 3);
        bests.insert(GetPersonQueryBest());
    }
    EXPECT_TRUE(bests.count(PERSON_NONE));
    EXPECT_TRUE(bests.count(602));
    // Bit 7: every person of another faction (121 keeps everybody with one).
    int withFaction = QueryPersons(nullptr, QP_FACTION_DIFFERS, nullptr, FACTION_NONE, PLACE_NONE);
    EXPECT_GT(withFaction, 40);
}

TEST_F(Queries, TownsAbroadNeedTheirBit) {
    uint32_t out[TOWN_COUNT];
    int n = QueryTowns(out, 0, nullptr, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY, REGION_NONE);
    EXPECT_EQ(n, 62);
    for (int i = 0; i < n; ++i) EXPECT_LT(out[i], 242u);
    // Bit 26 adds the four towns from id 242 up: 62 + 4 = 66.
    EXPECT_EQ(QueryTowns(out, 1u << 26, nullptr, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY, REGION_NONE), 66);
    // A house lets only the towns of its branches pass; a force none.
    EXPECT_EQ(QueryTowns(out, 0, nullptr, FIRST_MERCHANT_HOUSE_FACTION, COUNTRY_NONE, PROVINCE_ANY, REGION_NONE), 3);
    EXPECT_EQ(QueryTowns(out, 0, nullptr, 0, COUNTRY_NONE, PROVINCE_ANY, REGION_NONE), 0);
}

TEST_F(Queries, AForceWithThreeCastlesInACountryIsListedOnce) {
    uint32_t out[FORCE_COUNT];
    // The second argument names a force to leave out. FORCE_NONE leaves out nobody and yields
    // force 0 once, not once per castle; passing 0 removes the only force found and the count
    // falls to 0.
    EXPECT_EQ(QueryForcesInCountry(0, FORCE_NONE, out, 0, nullptr), 1);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(QueryForcesInCountry(0, 0, out, 0, nullptr), 0);
    EXPECT_EQ(QueryCastles(out, 0, nullptr, 0, 0, PROVINCE_ANY), 3);
    // Beyond country 0 its governors hold fourteen more.
    EXPECT_EQ(QueryCastles(out, 0, nullptr, 0, COUNTRY_NONE, PROVINCE_ANY), 17);
    // The other forces (those of factions.csv and the realms raised beside
    // them) hold every other castle.
    EXPECT_EQ(QueryCastles(nullptr, 1u << 4, nullptr, 0, COUNTRY_NONE, PROVINCE_ANY), CASTLE_COUNT - 17);
    EXPECT_EQ(QueryMountainForts(nullptr, 0, nullptr, FIRST_MOUNTAIN_BAND_FACTION, COUNTRY_NONE, PROVINCE_ANY), 2);
    EXPECT_EQ(QuerySeaForts(nullptr, 0, nullptr, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY), 10);
}

TEST_F(Queries, FactionQueriesByKind) {
    // Bits 21, 20 and 22 each select one kind of faction, and the sample has five of each. The
    // first argument is a faction to leave out, which is why naming a merchant house brings the
    // count for bit 22 down to four.
    EXPECT_EQ(QueryFactions(FACTION_NONE, nullptr, 1u << 21, nullptr), 5);
    EXPECT_EQ(QueryFactions(FACTION_NONE, nullptr, 1u << 20, nullptr), 5);
    EXPECT_EQ(QueryFactions(FACTION_NONE, nullptr, 1u << 22, nullptr), 5);
    EXPECT_EQ(QueryFactions(FIRST_MERCHANT_HOUSE_FACTION, nullptr, 1u << 22, nullptr), 4);
}

TEST_F(Queries, SubordinatesOfTheLordAndPostsOfAPerson) {
    uint32_t out[STATUS_PERSON_COUNT];
    int n = QuerySubordinates(0, out, 0, nullptr, PLACE_NONE, 1);
    // Nine at his seat and nearby, seven governors of the castles beyond.
    EXPECT_EQ(n, 16);
    // An id that belongs to no person yields an empty result rather than an out of range read.
    EXPECT_EQ(QuerySubordinates(5000, out, 0, nullptr, PLACE_NONE, 15), 0);
    // The lord holds post 0, his own, and posts 30, 110 and 120 to grant; a
    // fifth post in his name joins them.
    EXPECT_EQ(QueryPostsOfPerson(0, out, 0, nullptr), 4);
    // Without a score the post slot is expected to end on the highest id kept, whatever the random
    // seed: 120 first, then 141 once that post is added.
    EXPECT_EQ(GetPostQueryBest(), 120);
    GetPostById(141).SetHolder(0);
    EXPECT_EQ(QueryPostsOfPerson(0, out, 0, nullptr), 5);
    EXPECT_EQ(GetPostQueryBest(), 141);
    // Bit 31 leaves out the person's own post 0, so five posts become four and the list starts at
    // 30.
    EXPECT_EQ(QueryPostsOfPerson(0, out, 1u << 31, nullptr), 4);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{30, 110, 120, 141}));
}

// The invalid id starts in front and must end in the last slot in both directions; simply
// reversing an ascending order would bring it to the front.
TEST_F(Queries, NameOrderingsPutIdsOutOfRangeLast) {
    uint32_t ids[] = {PERSON_NONE, 5, 3};
    SortPersonIdsByName(1, ids, 3, nullptr, 0);
    EXPECT_EQ(ids[2], static_cast<uint32_t>(PERSON_NONE));
    uint32_t down[] = {PERSON_NONE, 5, 3};
    SortPersonIdsByName(0, down, 3, nullptr, 0);
    EXPECT_EQ(down[2], static_cast<uint32_t>(PERSON_NONE));
    // The comparers of ids answer 1 when the first belongs after the second and 0 otherwise, so
    // equal names give 0. CompareNameTexts below is different: it gives -1, 0 or 1.
    EXPECT_EQ(ComparePersonNames(1, 5, 5), 0u);
    // A text that is the beginning of another sorts before it.
    EXPECT_EQ(CompareNameTexts("ab", "abc"), -1);
    // Bytes must compare as unsigned: the Big5 lead byte 0xA4 is 164, above 0x41 which is 65. Read
    // as a signed char it would be -92 and the result would turn round.
    EXPECT_EQ(CompareNameTexts("\xA4\x40", "\x41"), 1);
}

TEST_F(Queries, FactionKindKeysPutTheProtagonistsKindFirst) {
    // Indexed by faction kind; the smaller key sorts first.
    uint32_t keys[5];
    FillFactionKindSortKeys(keys);
    EXPECT_EQ(std::vector<uint32_t>(keys, keys + 5), (std::vector<uint32_t>{0, 100, 200, 300, 400}));
    g_Shell.SetProtagonistId(613);  // of water band 0
    FillFactionKindSortKeys(keys);
    // The protagonist's kind 3 takes key 0, kinds 0, 1 and 2 each move up by 100 to make room, and
    // kind 4 keeps its 400.
    EXPECT_EQ(std::vector<uint32_t>(keys, keys + 5), (std::vector<uint32_t>{100, 200, 300, 0, 400}));
}

TEST_F(Queries, KeyFourGroupsTheProtagonistsKindFirstInFactionNameOrder) {
    g_Shell.SetProtagonistId(613);
    // Two persons each of kinds 0, 1 and 3 and one each of kinds 2 and 4, mixed so that no two of
    // a kind start side by side in the expected order.
    uint32_t ids[] = {0, 600, 632, 613, 10, 640, 616, 284};
    EXPECT_EQ(SortPersonIds(1, ids, 8, 4, 0, nullptr, PERSON_NONE), 1);
    std::vector<int> kinds;
    for (uint32_t id : ids) kinds.push_back(GetPerson(static_cast<int>(id)).GetFactionKind());
    EXPECT_EQ(kinds, (std::vector<int>{3, 3, 0, 0, 1, 1, 2, 4}));
    // Within a kind by the names of the factions' heads.
    for (int i = 0; i + 1 < 8; ++i)
        if (kinds[i] == kinds[i + 1] && kinds[i] != 4) {
            int fa = GetPerson(static_cast<int>(ids[i])).GetFactionId();
            int fb = GetPerson(static_cast<int>(ids[i + 1])).GetFactionId();
            // A 0 from the comparer means the two already stand in ascending order. Only
            // neighbours of the same kind are compared, here the pairs at 0, 2 and 4, because the
            // kind outranks the name.
            EXPECT_EQ(CompareFactionNames(1, static_cast<uint32_t>(fa), static_cast<uint32_t>(fb)), 0u);
        }
}

TEST_F(Queries, PersonKeysPutPersonsWithoutAValueLast) {
    // Person 1000 has no value for key 6. He starts in front and must come last in both
    // directions, so his place can't come from a plain comparison of numbers.
    for (int ascending = 0; ascending < 2; ++ascending) {
        uint32_t ids[] = {1000, 0, 10};
        SortPersonIds(ascending, ids, 3, 6, 0, nullptr, PERSON_NONE);
        EXPECT_EQ(ids[2], 1000u) << ascending;
    }
    uint32_t ids[] = {0, 10, 20, 3};
    // Each companion value is its person's id plus 100, so a pair that came apart during the sort
    // would show at once.
    uint32_t companion[] = {100, 110, 120, 103};
    // The last argument names a person who goes to the front whatever his key says: 20 moves there
    // and takes his companion 120 along.
    SortPersonIds(1, ids, 4, 0, 1, companion, 20);
    EXPECT_EQ(ids[0], 20u);
    EXPECT_EQ(companion[0], 120u);
    // An unknown key reports 0.
    EXPECT_EQ(SortPersonIds(1, ids, 4, 99, 0, nullptr, PERSON_NONE), 0);
}

TEST_F(Queries, SortersByTheirKeys) {
    uint32_t tactics[] = {3, 10, 7};
    // Key 0 puts the higher ids first although the direction argument is 1.
    EXPECT_EQ(SortIdsWithBytes(1, tactics, nullptr, 3, 0), 1);
    EXPECT_EQ(std::vector<uint32_t>(tactics, tactics + 3), (std::vector<uint32_t>{10, 7, 3}));
    uint8_t bytes[] = {5, 1, 3};
    uint32_t withBytes[] = {3, 10, 7};
    // Key 2 orders by the byte array and moves the ids with it: the pairs (3, 5), (10, 1), (7, 3)
    // become (10, 1), (7, 3), (3, 5).
    SortIdsWithBytes(1, withBytes, bytes, 3, 2);
    EXPECT_EQ(std::vector<uint32_t>(withBytes, withBytes + 3), (std::vector<uint32_t>{10, 7, 3}));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{1, 3, 5}));
    uint32_t castles[] = {5, 2, 9};
    // Castles have no key 17, so the order stays untouched and the result is 0.
    EXPECT_EQ(SortCastleIds(1, castles, 3, 17), 0);
    EXPECT_EQ(std::vector<uint32_t>(castles, castles + 3), (std::vector<uint32_t>{5, 2, 9}));
    // A force key other than 0..3 sorts nothing.
    uint32_t forces[] = {2, 0, 1};
    EXPECT_EQ(SortForceIds(1, forces, 3, 7, nullptr), 0);
    EXPECT_EQ(std::vector<uint32_t>(forces, forces + 3), (std::vector<uint32_t>{2, 0, 1}));
    // Force 1's governors leave castles 15, 16 and 17 and those of country 9
    // (26..28), and force 0's governors their castles beyond country 0: three
    // castles each.
    for (int c : {15, 16, 17, 26, 27, 28}) GetPlaceById(c).SetHolderId(PERSON_NONE);
    // Starts at 9 so that the three castles force 0 holds in country 0 keep their holder and only
    // the outer ones are vacated.
    for (int c = 9; c < CASTLE_COUNT; ++c)
        if (GetPlaceById(c).IsHeld() && GetPlaceById(c).GetOwnerFactionId() == 0)
            GetPlaceById(c).SetHolderId(PERSON_NONE);
    // Key 3 compares the number of castles. With three each the forces tie, nothing moves, and the
    // result is 0 even though the key is valid.
    EXPECT_EQ(SortForceIds(0, forces, 3, 3, nullptr), 0);
    uint32_t buffer[3];
    EXPECT_EQ(SortForceIds(0, forces, 3, 0, buffer), 1);
    EXPECT_EQ(std::vector<uint32_t>(forces, forces + 3), (std::vector<uint32_t>{2, 1, 0}));
    uint32_t sects[] = {4, 1, 2};
    EXPECT_EQ(SortSectIds(1, sects, 3, 0), 1);
    EXPECT_EQ(sects[0], 1u);
}

// Names and keys of three techniques and three tactics, restored afterwards.
class NamedTechniques : public Queries {
protected:
    // The base sets up first, so the saved copies are the records as they stand for this test. The
    // tables are globals shared by the whole test program, and names left changed would reach
    // other tests.
    void SetUp() override {
        Queries::SetUp();
        std::copy(g_techniques, g_techniques + 3, savedTechniques_);
        std::copy(g_tactics, g_tactics + 3, savedTactics_);
        const char* names[] = {"Cc", "Aa", "Ab"};
        // Group field, rank and power of techniques 0, 1, 2.
        const uint32_t words[] = {0x0300 | 2, 0x0100 | 1, 0x0200 | 1};
        // Techniques 1 and 2 share rank 1 and differ only in power, so the order by rank and power
        // needs both parts. Power 200 counts as level 4 and 41 as level 1, which gives 256 + 4 =
        // 260 and 256 + 1 = 257, below the 512 of technique 0.
        const uint8_t powers[] = {0, 200, 41};
        for (int i = 0; i < 3; ++i) {
            // Clearing the field first ends the two-letter name with zeros; otherwise the tail of
            // the old name would still follow it.
            std::memset(g_techniques[i].name, 0, sizeof g_techniques[i].name);
            std::memcpy(g_techniques[i].name, names[i], 2);
            g_techniques[i].word = words[i];
            g_techniques[i].power = powers[i];
            std::memset(g_tactics[i].name, 0, sizeof g_tactics[i].name);
            std::memcpy(g_tactics[i].name, names[i], 2);
        }
    }
    // Undoes SetUp in reverse: the records go back before the base takes its world down.
    void TearDown() override {
        std::copy(savedTechniques_, savedTechniques_ + 3, g_techniques);
        std::copy(savedTactics_, savedTactics_ + 3, g_tactics);
        Queries::TearDown();
    }
    // Holds as many records as SetUp overwrites; the two numbers must change together.
    TechniqueRecord savedTechniques_[3];
    TacticRecord savedTactics_[3];
};

TEST_F(NamedTechniques, TechniquesAndTacticsSortByTheirNamesAndKeys) {
    struct Case {
        const char* what;
        // One signature for three sorters whose parameters come in different orders. The lambdas
        // below capture nothing, so they convert to this plain function pointer and rearrange the
        // arguments.
        int (*sort)(int ascending, uint32_t* ids, uint8_t* bytes, int key);
        int ascending, key;
        std::vector<uint32_t> ids;
        std::vector<uint8_t> bytes;
    };
    // This sorter knows only the name order, so the key of the case is ignored.
    auto byName = [](int ascending, uint32_t* ids, uint8_t* bytes, int) {
        return SortIdsByByteKeys(ascending, ids, 3, bytes);
    };
    auto technique = [](int ascending, uint32_t* ids, uint8_t* bytes, int key) {
        return SortTechniqueIds(ascending, ids, 3, key, bytes);
    };
    auto tactic = [](int ascending, uint32_t* ids, uint8_t* bytes, int key) {
        return SortIdsWithBytes(ascending, ids, bytes, 3, key);
    };
    // Names Cc, Aa, Ab; groups 3, 1, 2; rank x 256 + level: 512, 256 + 4, 256 + 1.
    const Case cases[] = {
        {"techniques by name", byName, 1, 0, {1, 2, 0}, {11, 12, 10}},
        {"techniques by name, descending", byName, 0, 0, {0, 2, 1}, {10, 12, 11}},
        {"techniques by group", technique, 1, 2, {1, 2, 0}, {11, 12, 10}},
        {"techniques by rank and power", technique, 1, 3, {2, 1, 0}, {12, 11, 10}},
        {"techniques by rank and power, descending", technique, 0, 3, {0, 1, 2}, {10, 11, 12}},
        {"tactics by name (direction reversed)", tactic, 0, 1, {1, 2, 0}, {11, 12, 10}},
        {"tactics by name, key 3", tactic, 1, 3, {0, 2, 1}, {10, 12, 11}},
    };
    for (const Case& c : cases) {
        uint32_t ids[] = {0, 1, 2};
        // Each byte is its id plus 10, so the expected bytes also prove that they travelled with
        // their ids.
        uint8_t bytes[] = {10, 11, 12};
        int changed = c.sort(c.ascending, ids, bytes, c.key);
        const std::vector<uint32_t> unchanged{0, 1, 2};
        // The result must be 1 only if the order really changed. The case sorted by rank and
        // power, descending, starts in its final order 0, 1, 2 and so has to return 0.
        EXPECT_EQ(changed, std::vector<uint32_t>(ids, ids + 3) != unchanged ? 1 : 0) << c.what;
        EXPECT_EQ(std::vector<uint32_t>(ids, ids + 3), c.ids) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), c.bytes) << c.what;
    }
    uint32_t ids[] = {0, 1, 2};
    // Key 1 without a byte array has nothing to sort by, so it reports 0 and leaves the ids alone.
    EXPECT_EQ(SortTechniqueIds(1, ids, 3, 1, nullptr), 0);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 3), (std::vector<uint32_t>{0, 1, 2}));
}

// Runs the same checks for two pairs of comparer and name lookup. The unary plus turns each lambda
// into a function pointer, which gives both tuples the same type, as the braced list of the loop
// requires.
TEST_F(Queries, GoodsAndCatalogueEntriesCompareByTheirNames) {
    // The first two goods and the first two persons of the catalogue.
    for (auto [compare, a, b, name] :
         {std::tuple{&CompareGoodsNames, 0u, 1u, +[](uint32_t g) { return std::string(GetGoodsRecord(int(g))->name); }},
          std::tuple{&CompareCatalogueNames, 0u, 1u,
                     +[](uint32_t e) { return std::string(GetCatalogueEntryName(int(e), 0)); }}}) {
        std::string na = name(a), nb = name(b);
        // Equal names would make both directions answer 0, and the checks below could no longer
        // tell a working comparer from one that never asks for a swap.
        ASSERT_NE(na, nb);
        int c = CompareNameTexts(na, nb);
        // A 1 means that a belongs after b in the direction asked for, so exactly one of the two
        // directions answers 1 for different names.
        EXPECT_EQ(compare(1, a, b), c > 0 ? 1u : 0u) << na << " " << nb;
        EXPECT_EQ(compare(0, a, b), c < 0 ? 1u : 0u) << na << " " << nb;
        // An id out of range belongs last: as the second id it already stands right (0), as the
        // first it has to give way (1).
        EXPECT_EQ(compare(1, a, 5000), 0u);
        EXPECT_EQ(compare(1, 5000, b), 1u);
    }
}

TEST_F(Queries, TheRankingBoardFillsFromFourCandidatesAndEmptiesWithThree) {
    // The governors of force 0's outer castles step down to the junior
    // ranks, so that the board has exactly the four candidates made here.
    for (int p = 50; p <= 55; ++p) GetPerson(p).SetClassBits(3);
    g_Shell.SetProtagonistId(9);
    GetPerson(9).SetClassBits(6);
    // Class bits 7 make these four candidates, while the 3 given to persons 50 to 55 does not. The
    // protagonist has 6 and takes entry 0 without counting among the four.
    for (int p : {1, 2, 4, 5}) GetPerson(p).SetClassBits(7);
    CRankingBoard& board = GetRankingBoard();
    EXPECT_EQ(board.Rebuild(), 1);
    EXPECT_EQ(board.GetEntry(0).GetPersonId(), 9);
    // A set, because only who is on the board is fixed here, not the order of entries 1 to 4.
    std::set<int> rivals;
    for (int i = 1; i < 5; ++i) rivals.insert(board.GetEntry(i).GetPersonId());
    EXPECT_EQ(rivals, (std::set<int>{1, 2, 4, 5}));
    EXPECT_EQ(board.nFindPerson(2) < 5, true);
    // Somebody who is not on the board gives 6, not 5, so a caller should test for an index below
    // 5.
    EXPECT_EQ(board.nFindPerson(900), 6);
    // Three candidates are left. Rebuild then returns 0 and clears all five entries, the
    // protagonist's included, instead of keeping the earlier board.
    GetPerson(5).SetClassBits(3);
    EXPECT_EQ(board.Rebuild(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(board.GetEntry(i).GetPersonId(), PERSON_NONE);
}

TEST_F(Queries, PostsAndCourtRanks) {
    // Indexes outside the table on either side share one fallback record, recognised here by its
    // address. It reports index 0, so the index alone does not tell it from post 0.
    EXPECT_EQ(&GetPostTable().GetPost(150), &GetPostTable().GetPost(-1));
    EXPECT_EQ(GetPostTable().GetPost(150).nGetIndex(), 0);
    EXPECT_EQ(GetPostById(0).GetCourtRank(), 4);
    EXPECT_EQ(GetPostById(14).GetCourtRank(), 5);
    EXPECT_EQ(GetPostById(149).GetCourtRank(), 14);
    // Post names carry a line break at the end, which has to be part of any comparison; the court
    // rank name below has none.
    EXPECT_EQ(GetPostById(20).GetName(), Big5("建忠將軍") + "\r\n");
    EXPECT_EQ(GetPostById(149).GetCourtRankName(), Big5("輔皇治政"));
    // Ranks just outside the 4 to 14 seen above give empty text, here for 3 and for 15.
    EXPECT_EQ(GetCourtRankNameText(3), "");
    EXPECT_EQ(GetCourtRankName(15).name[0], 0);
}

// ------------------------------------------------------ the other kinds

TEST_F(Queries, ItemsWithoutKindMasksListEveryExistingItemThatPassesTheOwnerRules) {
    g_Shell.SetProtagonistId(1);
    uint32_t all[ITEM_COUNT];
    // The second argument is the low half of the mask and the third the high half. With both 0 no
    // kind is singled out and the owner rules act as if all their bits were set.
    int n = QueryItems(all, 0, 0, nullptr, PERSON_NONE);
    int expected = 0;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        // A custom slot that is not in use holds no item, so the query must not list it.
        if (item.IsCustom() && !item.IsUsed()) continue;
        int owner = item.GetOwner();
        // Bits 31..27 all set: the protagonist's and the counted items, and
        // those of persons, townspeople or nobody.
        bool passes = owner == 1 || item.GetCount() != 0 || (owner >= 0 && owner < 1000 && owner != 1) ||
                      (owner >= 1000 && owner < 1060) || owner >= PERSON_BOUND;
        if (passes) ++expected;
    }
    EXPECT_EQ(n, expected);
    // No listed item may have the value 65535.
    for (int i = 0; i < n; ++i) EXPECT_NE(GetItemById(static_cast<int>(all[i])).GetValue(), 65535);
    // Kind k is bit 47 - k: kind 0 is high bit 15, kind 32 low bit 15.
    n = QueryItems(all, 0, 1u << 15, nullptr, PERSON_NONE);
    for (int i = 0; i < n; ++i) EXPECT_EQ(GetItemById(static_cast<int>(all[i])).GetKind(), 0);
    n = QueryItems(all, 1u << 15, 0, nullptr, PERSON_NONE);
    for (int i = 0; i < n; ++i) EXPECT_EQ(GetItemById(static_cast<int>(all[i])).GetKind(), 32);
    // Low bit 14: the fixed items only.
    n = QueryItems(all, 1u << 14, 0, nullptr, PERSON_NONE);
    for (int i = 0; i < n; ++i) EXPECT_LT(all[i], 300u);
    // An owner given keeps his items only.
    int owned = -1;
    // Looks for an item owned by an officer other than the protagonist, so that the owner filter
    // is tested apart from the protagonist's own rules. The search stops at the first hit.
    for (int id = 0; id < CONSTANT_ITEM_COUNT && owned < 0; ++id)
        if (bIsOfficerId(GetItemById(id).GetOwner()) && GetItemById(id).GetOwner() != 1) owned = id;
    ASSERT_GE(owned, 0);
    int owner = GetItemById(owned).GetOwner();
    n = QueryItems(all, 0, 0, nullptr, owner);
    EXPECT_GE(n, 1);
    for (int i = 0; i < n; ++i) EXPECT_EQ(GetItemById(static_cast<int>(all[i])).GetOwner(), owner);
}

// High bit 20 leaves out what the protagonist wears, whether the query asks
// for his items or for everyone's with bit 31.
TEST_F(Queries, ItemsTheProtagonistWearsAreLeftOutWithBit20) {
    constexpr int kMe = 1;
    g_Shell.SetProtagonistId(kMe);
    int ids[3], found = 0;  // his weapon, his armour and an item he only owns
    // Takes unique items that belong to nobody, so handing them to the protagonist takes nothing
    // from another person.
    for (int id = 0; id < CONSTANT_ITEM_COUNT && found < 3; ++id)
        if (GetItemById(id).IsUnique() && GetItemById(id).GetOwner() >= PERSON_BOUND) ids[found++] = id;
    // Stops the test if fewer were found, because the rest of ids would be uninitialised.
    ASSERT_EQ(found, 3);
    for (int id : ids) GetItemById(id).SetOwner(kMe);
    GetProtagonistTable().SetEquippedWeapon(ids[0]);
    GetProtagonistTable().SetEquippedArmour(ids[1]);
    // Confirms that the items are really worn; otherwise the rows with bit 20 would fail for a
    // reason that has nothing to do with the query.
    ASSERT_EQ(GetProtagonistTable().GetEquippedWeapon(), ids[0]);
    ASSERT_EQ(GetProtagonistTable().GetEquippedArmour(), ids[1]);
    constexpr uint32_t kWorn = 1u << 20, kHis = 1u << 31;
    // One row per way of asking. The last has bit 20 but none of the owner bits: everyone's items
    // are then listed, and the worn two must still be missing while the spare one stays.
    struct Case {
        int owner;
        uint32_t high;
        bool weaponAndArmour, spare;
    } cases[] = {{kMe, 0, true, true},
                 {kMe, kWorn, false, true},
                 {PERSON_NONE, kHis, true, true},
                 {PERSON_NONE, kHis | kWorn, false, true},
                 {PERSON_NONE, kWorn, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << c.owner << " mask " << std::hex << c.high);
        uint32_t out[ITEM_COUNT];
        const int n = QueryItems(out, 0, c.high, nullptr, c.owner);
        // Searches only the first n entries, since the query leaves the rest of the array
        // unwritten.
        auto listed = [&](int id) { return std::find(out, out + n, static_cast<uint32_t>(id)) != out + n; };
        EXPECT_EQ(listed(ids[0]), c.weaponAndArmour);
        EXPECT_EQ(listed(ids[1]), c.weaponAndArmour);
        EXPECT_EQ(listed(ids[2]), c.spare);
    }
}

// The world map's horse check asks with room for one id; a second matching
// item must not be written past it.
TEST_F(Queries, AnArrayIsWrittenNoFurtherThanItsCapacity) {
    g_Shell.SetProtagonistId(1);
    constexpr uint32_t kHorses = 0;  // every kind: the protagonist's items
    int given = 0;
    // Makes sure that the protagonist owns at least two items, one more than the array below can
    // hold.
    for (int id = 0; id < CONSTANT_ITEM_COUNT && given < 2; ++id)
        if (GetItemById(id).GetKind() == 7) {
            GetItemById(id).SetOwner(1);
            GetItemById(id).SetInPlay(1);
            ++given;
        }
    ASSERT_EQ(given, 2);
    // A null array has no capacity to run into, so this is the full number of matches.
    const int all = QueryItems(nullptr, 0, kHorses, nullptr, 1);
    ASSERT_GE(all, 2);
    // Two arrays of the same type lie side by side without padding, so a second id written past
    // found would land in after[0] and replace the pattern.
    struct Guarded {
        uint32_t found[1];
        uint32_t after[3];
    } guarded{{ITEM_NONE}, {0xA5A5A5A5u, 0xA5A5A5A5u, 0xA5A5A5A5u}};
    // The length of the array goes along with it, so the query stops at one id and returns 1
    // rather than the full count.
    EXPECT_EQ(QueryItems(guarded.found, 0, kHorses, nullptr, 1), 1);
    EXPECT_LT(guarded.found[0], static_cast<uint32_t>(ITEM_COUNT));
    for (uint32_t word : guarded.after) EXPECT_EQ(word, 0xA5A5A5A5u);
    // As the scene asks (the sanitizer build catches a write past it).
    uint32_t found[1];
    EXPECT_EQ(QueryItems(found, 0, kHorses, ItemScore{}, 1), 1);
    // The count is of what was written; the best-of slot still weighs every
    // candidate.
    std::vector<uint32_t> room(static_cast<size_t>(all) - 1);
    EXPECT_EQ(QueryItems(room, 0, kHorses, nullptr, 1), all - 1);
    EXPECT_NE(GetItemQueryBest(), ITEM_NONE);
    // The other writers: posts, castle lists and techniques.
    uint32_t one[1] = {CASTLE_COUNT};
    const int castles = ListCastlesOfCountry(nullptr, FORCE_NONE, GetCastleById(0).GetCountryId(), 0);
    ASSERT_GE(castles, 2);
    EXPECT_EQ(ListCastlesOfCountry(std::span<uint32_t>(one, 1), FORCE_NONE, GetCastleById(0).GetCountryId(), 0), 1);
    EXPECT_LT(one[0], static_cast<uint32_t>(CASTLE_COUNT));
}

TEST_F(Queries, GoodsByStapleAndCarriedBits) {
    g_Shell.SetProtagonistId(1);
    int staples = 0;
    // Counts the staples straight from the goods table. Bit 30 must return that number and bit 29
    // the remainder, so the two together cover all goods.
    for (int g = 0; g < GOODS_COUNT; ++g) staples += HasGoodsGroup(g, GOODS_GROUP_STAPLE) ? 1 : 0;
    EXPECT_EQ(QueryGoods(nullptr, 0, nullptr), GOODS_COUNT);
    EXPECT_EQ(QueryGoods(nullptr, 1u << 29, nullptr), GOODS_COUNT - staples);
    EXPECT_EQ(QueryGoods(nullptr, 1u << 30, nullptr), staples);
    // Empties the load first, so that goods 7 is the only one carried whatever the sample gave
    // him.
    for (int g = 0; g < GOODS_COUNT; ++g) GetProtagonistTable().SetGoodsCount(g, 0);
    GetProtagonistTable().SetGoodsCount(7, 3);
    uint32_t out[GOODS_COUNT];
    ASSERT_EQ(QueryGoods(out, 1u << 31, nullptr), 1);
    EXPECT_EQ(out[0], 7u);
    // The single candidate merely ties with the empty start when there is no score, so either
    // outcome is allowed.
    EXPECT_EQ(GetGoodsQueryBest() == 7 || GetGoodsQueryBest() == GOODS_NONE, true);
}

TEST_F(Queries, ArmiesNeedToBeActive) {
    EXPECT_EQ(QueryArmies(nullptr, 0, nullptr, FACTION_NONE), 0);
    EXPECT_EQ(GetArmyQueryBest(), ARMY_NONE);
}

TEST_F(Queries, TradeRoutesByTraderTownAndCountdown) {
    uint32_t out[TRADE_ROUTE_COUNT];
    int all = QueryTradeRoutes(out, 0, nullptr, FACTION_NONE, PERSON_NONE, FACTION_NONE, -1, PLACE_NONE);
    EXPECT_EQ(all, 10);
    // Trader 40 runs route 0 alone. The calls below narrow by town 184 and by faction 1 in the
    // same way, one filter at a time, with the others at their none value.
    EXPECT_EQ(QueryTradeRoutes(out, 0, nullptr, FACTION_NONE, 40, FACTION_NONE, -1, PLACE_NONE), 1);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(QueryTradeRoutes(out, 0, nullptr, FACTION_NONE, PERSON_NONE, FACTION_NONE, -1, 184), 1);
    EXPECT_EQ(QueryTradeRoutes(nullptr, 0, nullptr, FACTION_NONE, PERSON_NONE, 1, -1, PLACE_NONE), 1);
    // Route 7 of the sample waits under restricted passage; route 3 joins it.
    GetTradeRouteTable().GetRoute(3).SetCountdown(2);
    // Bit 27 keeps the routes with a countdown running, bit 26 those without: 2 and 10 - 2 = 8.
    EXPECT_EQ(QueryTradeRoutes(out, 1u << 27, nullptr, FACTION_NONE, PERSON_NONE, FACTION_NONE, -1, PLACE_NONE), 2);
    EXPECT_EQ(out[0], 3u);
    EXPECT_EQ(out[1], 7u);
    EXPECT_EQ(QueryTradeRoutes(nullptr, 1u << 26, nullptr, FACTION_NONE, PERSON_NONE, FACTION_NONE, -1, PLACE_NONE),
              all - 2);
    // Bits 28 and 29 divide the routes between them, so their counts must add up to all ten, with
    // none lost or counted twice.
    int sea = QueryTradeRoutes(nullptr, 1u << 28, nullptr, FACTION_NONE, PERSON_NONE, FACTION_NONE, -1, PLACE_NONE);
    EXPECT_EQ(
        sea + QueryTradeRoutes(nullptr, 1u << 29, nullptr, FACTION_NONE, PERSON_NONE, FACTION_NONE, -1, PLACE_NONE),
        all);
}

// Bit 31 keeps the routes that did not lose last month, bit 30 those that
// did; a result runs to 60,000 either way.
TEST_F(Queries, TradeRoutesByTheSignOfTheirResult) {
    CTradeRoute& route = GetTradeRouteTable().GetRoute(0);
    const int house = route.GetTraderFaction();
    ASSERT_TRUE(bIsMerchantHouseFactionId(house));
    // The values straddle the 16-bit limits on purpose. Cut to 16 bits, 40000 would become -25536
    // and count as a loss, and -60000 would become 5536 and count as none. Zero is not a loss.
    struct Case {
        int32_t result;
        bool lost;
    } cases[] = {{0, false},     {1, false}, {32767, false}, {32768, false}, {40000, false},
                 {60000, false}, {-1, true}, {-32768, true}, {-32769, true}, {-60000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Writes to the record itself; the check that follows proves that route reads the same
        // record.
        GetTradeRouteTable().Records()[0].result = c.result;
        ASSERT_EQ(route.GetResult(), c.result);
        EXPECT_EQ(PassesTradeRouteFilter(route, 1u << 31), c.lost ? 0 : 1);
        EXPECT_EQ(PassesTradeRouteFilter(route, 1u << 30), c.lost ? 1 : 0);
        // As a house asks whether one of its routes loses.
        uint32_t out[TRADE_ROUTE_COUNT];
        // Route 0 belongs to this house, so it must appear in the house's list exactly when its
        // result is negative.
        const int n = QueryTradeRoutes(out, 1u << 30, nullptr, house, PERSON_NONE, FACTION_NONE, -1, PLACE_NONE);
        EXPECT_EQ(std::find(out, out + n, 0u) != out + n, c.lost);
    }
}

TEST_F(Queries, CatalogueEntriesByCategoryAndOwner) {
    g_Shell.SetProtagonistId(1);
    // No category bit: every category, scanned from entry 0.
    int all = QueryCatalogueEntries(PERSON_NONE, nullptr, 1u << 3, nullptr);
    EXPECT_EQ(all, CATALOGUE_COUNT);
    uint32_t out[CATALOGUE_COUNT];
    // Bit 28 selects the titles: 63 entries, the first of them entry 800.
    int titles = QueryCatalogueEntries(PERSON_NONE, out, (1u << 28) | (1u << 3), nullptr);
    EXPECT_EQ(titles, 63);
    EXPECT_EQ(out[0], 800u);
    // Titles a person holds, and those he does not.
    GetPerson(1).SetHoldsTitle(5, 1);
    EXPECT_EQ(
        QueryCatalogueEntries(1, out, (1u << 28) | (1u << 3), nullptr), 1 + [] {
            int n = 0;
            // Title 5 has just been granted and is the 1 in the sum, so it is skipped here to
            // avoid counting it twice.
            for (int t = 0; t < 63; ++t) n += (t != 5 && GetPerson(1).HoldsTitle(t)) ? 1 : 0;
            return n;
        }());
    int held = QueryCatalogueEntries(1, nullptr, (1u << 28) | (1u << 3), nullptr);
    // Bit 23 turns the ownership test round, so held and not held together must make up the 63
    // titles.
    EXPECT_EQ(QueryCatalogueEntries(1, nullptr, (1u << 28) | (1u << 23) | (1u << 3), nullptr), 63 - held);
    // Met persons (31), sites (30) and secret arts (25) belong to the
    // protagonist only: another person gets none of them, owned or not.
    for (uint32_t category : {31u, 30u, 25u}) {
        const uint32_t mask = (1u << category) | (1u << 3);
        EXPECT_EQ(QueryCatalogueEntries(2, nullptr, mask, nullptr), 0) << category;
        EXPECT_EQ(QueryCatalogueEntries(2, nullptr, mask | (1u << 23), nullptr), 0) << category;
        // The protagonist gets entries for the same mask, which proves that the zeros for person 2
        // come from the owner rule and not from an empty category.
        EXPECT_GT(QueryCatalogueEntries(1, nullptr, mask | (1u << 23), nullptr), 0) << category;
    }
}

TEST_F(Queries, TechniquesKeepTheBestAndTheWorst) {
    CPerson& p = GetPerson(3);
    // Sets every technique one way or the other, so that exactly 4, 9 and 20 are known whatever
    // the sample gave this person.
    for (int t = 0; t < TECHNIQUE_COUNT; ++t) p.SetKnowsTechnique(t, t == 4 || t == 9 || t == 20);
    uint32_t out[TECHNIQUE_COUNT];
    // The id serves as its own score. All three scores differ, so no random tie can disturb the
    // best (20) and the worst (4).
    ASSERT_EQ(QueryTechniquesOfPerson(3, out, 0, [](int t) { return static_cast<uint32_t>(t); }), 3);
    EXPECT_EQ(GetTechniqueQueryBest(), 20);
    EXPECT_EQ(GetTechniqueQueryWorst(), 4);
    // Bit 31 lists what the person does not know.
    EXPECT_EQ(QueryTechniquesOfPerson(3, nullptr, 1u << 31, nullptr), TECHNIQUE_COUNT - 3);
    EXPECT_EQ(QueryTechniquesOfPerson(1060, nullptr, 0, nullptr), 0);
    // A query that finds nothing resets the slot to TECHNIQUE_COUNT, the value for none, rather
    // than leaving the earlier best in place.
    EXPECT_EQ(GetTechniqueQueryBest(), TECHNIQUE_COUNT);
    EXPECT_EQ(QueryTacticsOfPerson(3, nullptr, 1u << 30, nullptr), TACTIC_COUNT);
    // Bit 30 lists every tactic for person 3, but person 1000 gets none even with it.
    EXPECT_EQ(QueryTacticsOfPerson(1000, nullptr, 1u << 30, nullptr), 0);
}

}  // namespace

namespace {

using worldtest::SampleWorldTest;

// Adds nothing to the sample world; it only gives the sorting tests a suite name of their own.
class ItemAndGoodsSorts : public SampleWorldTest {};

TEST_F(ItemAndGoodsSorts, ItemsGoByTheirKeyAndUnknownIdsLast) {
    std::vector<uint32_t> sample;
    // Steps by 7 to spread the sample over the table, and stops at 40 ids.
    for (int id = 0; id < ITEM_COUNT && sample.size() < 40; id += 7)
        if (GetItemById(id).IsUsed()) sample.push_back(static_cast<uint32_t>(id));
    ASSERT_GE(sample.size(), 10u);
    // Reversed so that the ascending sort by id has real work to do, with the unknown id 700
    // placed in the middle so that only sorting can bring it to the end.
    std::reverse(sample.begin(), sample.end());
    sample.insert(sample.begin() + 3, 700);  // no item
    // Mirrors the sorter's keys 0 to 4: id, kind, grade, value and count. A change to the
    // numbering there has to be repeated here.
    auto value = [](uint32_t id, int key) {
        CItem& it = GetItemById(static_cast<int>(id));
        const int v[5] = {static_cast<int>(id), it.GetKind(), it.GetGrade(), it.GetValue(), it.GetCount()};
        return v[key];
    };
    for (int ascending : {1, 0})
        for (int key = 0; key <= 4; ++key) {
            SCOPED_TRACE(testing::Message() << "key " << key << " ascending " << ascending);
            std::vector<uint32_t> ids = sample;
            SortItemIds(ascending, ids.data(), static_cast<int>(ids.size()), key);
            EXPECT_EQ(ids.back(), 700u);
            // Stops one short of the end, because the last id is 700 and has no item to read.
            for (size_t i = 1; i + 1 < ids.size(); ++i) {
                int a = value(ids[i - 1], key), b = value(ids[i], key);
                // Equal values may stand in either order, so only the sequence of the keys is
                // checked.
                EXPECT_TRUE(ascending ? a <= b : a >= b) << ids[i - 1] << " before " << ids[i];
            }
        }
    std::vector<uint32_t> ids = sample;
    EXPECT_EQ(SortItemIds(1, ids.data(), static_cast<int>(ids.size()), 5), 0);
    EXPECT_EQ(ids, sample);
}

TEST_F(ItemAndGoodsSorts, GoodsGoByPriceInTheTownOrByWeight) {
    const int town = FIRST_TOWN;
    CTown& t = GetTownById(town);
    uint32_t goods[12];
    // The ids fall from 90 to 10 while the price percentages rise from 40 to 240, so an order by
    // id can't pass for an order by price.
    for (int i = 0; i < 11; ++i) {
        goods[i] = static_cast<uint32_t>(90 - 8 * i);
        t.SetGoodsPricePercent(static_cast<int>(goods[i]), 40 + 20 * i);
    }
    // Goods 90 moves to the last place to free the front for the unknown id 200, which must then
    // travel the whole length of the array.
    goods[11] = goods[0];
    goods[0] = 200;  // no goods
    EXPECT_EQ(SortGoodsIds(1, goods, 12, 0, town), 1);
    EXPECT_EQ(goods[11], 200u);
    // Covers the eleven known goods at 0 to 10; entry 11 is the unknown one and has no price to
    // compare.
    for (int i = 1; i < 11; ++i)
        EXPECT_LE(t.nGetGoodsPrice(static_cast<int>(goods[i - 1])), t.nGetGoodsPrice(static_cast<int>(goods[i])));
    // Heaviest first: ten times the unit weight, unknown goods last.
    uint32_t all[GOODS_COUNT + 1];
    // Filled with the highest id first, then given one unknown id, which the swap brings to the
    // front.
    for (int i = 0; i < GOODS_COUNT; ++i) all[i] = static_cast<uint32_t>(GOODS_COUNT - 1 - i);
    all[GOODS_COUNT] = 150;
    std::swap(all[0], all[GOODS_COUNT]);  // the unknown id first
    SortGoodsIds(0, all, GOODS_COUNT + 1, 1, town);
    EXPECT_EQ(all[GOODS_COUNT], 150u);
    for (int i = 1; i < GOODS_COUNT; ++i)
        EXPECT_GE(GetGoodsRecord(static_cast<int>(all[i - 1]))->weight,
                  GetGoodsRecord(static_cast<int>(all[i]))->weight);
    // Goods have only the keys 0 and 1 tested above; key 2 is refused with 0.
    EXPECT_EQ(SortGoodsIds(1, goods, 12, 2, town), 0);
}

}  // namespace
