// Relations between factions, covert work and the court: what the lords'
// and bands' dealings do to the world and what the player is told.
#include "sim/court.h"
#include "sim/covert.h"
#include "sim/diplomacy.h"
#include "sim/posts.h"
#include "sim/stratagem.h"
#include "sim_fixture.h"
#include "world/post_table.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using simtest::SimWorld;

// What the player was told, in order: "t" a talk line, "x" a text, "n" a
// notice, "q" a question, each with its message id.
std::vector<std::string> g_relationsTold;
// RelationsAnswer returns this for whatever question comes up. SetUp leaves it as it is, so a test
// whose outcome depends on the answer sets it before the call.
int g_relationsAnswer = 0;

// The kind is the index into kTags, so kind 4 with message 10155 is stored as "q10155". Kind 0 and
// kinds above 4 are dropped, which keeps the expected lists to talk, texts, notices and questions.
void Record(int kind, int, int message, int) {
    static const char* const kTags[] = {"s", "t", "x", "n", "q"};
    if (kind > 0 && kind < 5) g_relationsTold.push_back(std::string(kTags[kind]) + std::to_string(message));
}
int RelationsAnswer(int) { return g_relationsAnswer; }

class Relations : public SimWorld {
protected:
    // The base fixture comes first, so what its own setup announces is not recorded, and each test
    // starts with an empty list.
    void SetUp() override {
        SimWorld::SetUp();
        g_relationsTold.clear();
        SetWorldNoticeObserver(Record);
        SetWorldAnswerSource(RelationsAnswer);
    }
    // The hooks are removed before the base fixture tears the world down, so nothing announced
    // during teardown reaches the list and no callback outlives the test.
    void TearDown() override {
        SetWorldNoticeObserver(nullptr);
        SetWorldAnswerSource(nullptr);
        SimWorld::TearDown();
    }
    // Matches the whole tag, letter included, and ignores the order. Tests that care about the
    // order compare the list with Lines instead.
    static bool Told(const std::string& tag) {
        for (const std::string& t : g_relationsTold)
            if (t == tag) return true;
        return false;
    }
    // Force 1's lord, person 10, plays the protagonist at the head of it.
    static void ProtagonistHeadsForce1() { g_Shell.SetProtagonistId(10); }
    // The first castle of the faction; -1 when none.
    static int CastleOf(int faction) {
        // An unheld castle is skipped before its owner is asked for. Callers check for -1 where
        // the id would otherwise be used as an index.
        for (int c = 0; c < CASTLE_COUNT; ++c)
            if (GetPlaceById(c).IsHeld() && GetPlaceById(c).GetOwnerFactionId() == faction) return c;
        return -1;
    }
    // Force 0's lord takes free castles until the force's dominance passes n.
    static void GrowForce0Beyond(int n) {
        // Dominance is read again before each castle, so the force stops growing at the first
        // castle that takes it past n. Running out of castles also ends the loop, so a test that
        // needs the threshold has to assert it afterwards.
        for (int c = 0; c < CASTLE_COUNT && GetFactionById(0).nGetDominance() <= n; ++c)
            if (!GetPlaceById(c).IsHeld()) GetCastleById(c).SetHolderId(0);
    }
    // Band 91 loses every place it holds.
    static void StripBand91() {
        // Towns are passed over: a town's owner follows from the guild seat of its region, as the
        // merchant house tests below show, and not from a holder set here.
        for (int p = 0; p < PLACE_COUNT; ++p)
            if (!bIsTownId(p) && GetPlaceById(p).IsHeld() && GetPlaceById(p).GetOwnerFactionId() == 91)
                GetPlaceById(p).SetHolderId(PERSON_NONE);
    }
};

// The braces pick the vector's iterator-range constructor, because the list's iterators do not
// convert to strings. Each C string becomes one std::string, so the result compares directly with
// g_relationsTold.
std::vector<std::string> Lines(std::initializer_list<const char*> tags) { return {tags.begin(), tags.end()}; }

TEST_F(Relations, TheProtagonistAnswersEnvoysInTheTalkWindow) {
    struct Case {
        const char* name;
        int kind;  // 0 alliance, 1 vassalage, 2 a band asking protection
        int answer;
        std::vector<std::string> told;
        int result;
    };
    // The yes and no cases of a kind share their lines up to the question and part after it: an
    // alliance runs from t10147 to q10155, then goes on with t6569 for yes or t6570 for no. The
    // lists are compared whole, so an extra, missing or reordered message fails the case.
    const std::vector<Case> cases = {
        {"alliance yes", 0, 1,
         Lines({"t10147", "t10148", "t10149", "t10150", "t10151", "t10152", "t10153", "t10154", "q10155", "t6569",
                "t10158", "x10159"}),
         1},
        {"alliance no", 0, 0,
         Lines({"t10147", "t10148", "t10149", "t10150", "t10151", "t10152", "t10153", "t10154", "q10155", "t6570",
                "t10156", "t10157"}),
         0},
        {"vassalage yes", 1, 1,
         Lines({"t10136", "t10119", "t10137", "t10138", "t10139", "t10123", "q10124", "t6573", "t10142", "x10143"}), 1},
        {"vassalage no", 1, 0,
         Lines({"t10136", "t10119", "t10137", "t10138", "t10139", "t10123", "q10124", "t6574", "t10126", "t10141",
                "t10128", "x10135"}),
         0},
        {"protection yes", 2, 1,
         Lines({"t10234", "t10235", "t10236", "t10237", "t10238", "t10239", "t10240", "q10241", "t10245", "t10246",
                "x10247"}),
         1},
        {"protection no", 2, 0,
         Lines({"t10234", "t10235", "t10236", "t10237", "t10238", "t10239", "t10240", "q10241", "t10242", "t10243",
                "x10244"}),
         0},
    };
    // Person 10 has to head force 1 here: a protagonist who does not is told of the envoy without
    // being asked, as the next test checks.
    ProtagonistHeadsForce1();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so the lines of the previous case have to be cleared
        // by hand.
        g_relationsTold.clear();
        g_relationsAnswer = c.answer;
        // -1 is neither of the expected results, so a call that was not made cannot pass for a
        // refusal.
        int result = -1;
        switch (c.kind) {
        case 0: result = bWouldAlly(1, 1, 0); break;
        case 1: result = bWouldYield(1, 1, 0); break;
        default: result = bAskProtagonistToProtect(600, 1); break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(g_relationsTold, c.told);
    }
}

TEST_F(Relations, AProtagonistWhoDoesNotHeadHisFactionIsOnlyTold) {
    g_Shell.SetProtagonistId(11);
    // The answer is set to yes on purpose: both proposals below still return 0 and no "q" line
    // appears, so the refusal does not come from the player.
    g_relationsAnswer = 1;
    EXPECT_EQ(bWouldAlly(1, 1, 0), 0);
    EXPECT_EQ(g_relationsTold, Lines({"n10146"}));
    g_relationsTold.clear();
    // The last argument is 1 for absorption and 0 for vassalage, as the failure texts of the next
    // test spell out.
    EXPECT_EQ(bWouldYield(1, 1, 1), 0);
    EXPECT_EQ(g_relationsTold, Lines({"n10115", "t10116", "x10117"}));
    // A band asking his faction for protection is accepted without a talk.
    g_relationsTold.clear();
    EXPECT_EQ(bAskProtagonistToProtect(600, 1), 1);
    EXPECT_TRUE(g_relationsTold.empty());
}

TEST_F(Relations, DemandsAndPersuasionFailWhereTheOddsForbidThem) {
    // The demanding force is no stronger than the target: the ratio of
    // dominance never exceeds the target head's spirit + 3.
    GrowForce0Beyond(2999);
    // These two asserts hold up the loop below: force 2 must not outweigh force 0 for its demand
    // to fail on the ratio, and force 0 must pass 2,999 for the absorption to be refused.
    ASSERT_LE(GetFactionById(2).nGetDominance(), GetFactionById(0).nGetDominance());
    ASSERT_GT(GetFactionById(0).nGetDominance(), 2999);
    // Temper 0 against 99 with no eloquence puts the chance of person 11 defecting at 50 - 99 =
    // -49, so no draw can succeed.
    GetPerson(1).SetTemperValue(0);
    GetPerson(1).SetSkillLevel(TS_ELOQUENCE, 0);
    GetPerson(11).SetTemperValue(99);
    StripBand91();
    // The refusals must not hang on a lucky draw, so each is repeated over 59 seeds.
    for (uint32_t seed = 1; seed < 60; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(bWouldYield(10, 0, 1), 0) << "absorption of a target of dominance above 2,999";
        EXPECT_EQ(bWouldYield(20, 0, 0), 0) << "vassalage demanded by a weaker force";
        EXPECT_EQ(bWouldDefect(1, 11), 0) << "temper distance 99, eloquence 0";
        EXPECT_EQ(bWouldYield(10, 91, 0), 0) << "a band without places";
    }
    EXPECT_EQ(bWouldYield(1000, 0, 0), 0);
    EXPECT_EQ(bWouldAlly(-1, 0, 0), 0);
}

// A merchant house's places are the towns whose guild seats it holds: a
// house with seats can be talked into yielding, one without any cannot.
TEST_F(Relations, AMerchantHouseWeighsTheTownsOfItsGuildSeats) {
    constexpr int kHouse = FIRST_MERCHANT_HOUSE_FACTION;
    GrowForce0Beyond(2999);
    const int envoy = GetFactionById(0).GetHeadId();
    ASSERT_TRUE(bIsPersonId(envoy));
    CPerson& e = GetPerson(envoy);
    // The envoy is made strong and the head's spirit is set to 0, so that the guild seats alone
    // decide between the two cases.
    e.SetSkillLevel(TS_ETIQUETTE, 5);
    e.SetSkillLevel(TS_ELOQUENCE, 5);
    e.SetBaseAbility(TA_CHARM, 100);
    e.SetBaseAbility(TA_INTELLECT, 100);
    const int head = GetFactionById(kHouse).GetHeadId();
    ASSERT_TRUE(bIsPersonId(head));
    GetPerson(head).SetSpirit(0);
    CFaction& house = GetFactionById(kHouse);
    // Among the factions set here, faction 0 is the one with goodwill from the house; its
    // friendship with the other merchant houses is set to 0.
    house.SetFriendship(0, 20);
    for (int x = FIRST_MERCHANT_HOUSE_FACTION; x < FIRST_MOUNTAIN_BAND_FACTION; ++x)
        if (x != kHouse) house.SetFriendship(x, 0);
    const int region = GetTownById(FIRST_TOWN).GetRegion();
    const struct {
        const char* name;
        bool seats;
        int result;
    } cases[] = {{"holding the seat of one region", true, 1}, {"without a seat", false, 0}};
    for (const auto& c : cases) {
        // Every seat is emptied first, so the house holds the one region given on the next line or
        // nothing at all, whatever the sample world or the previous case left.
        for (int r = 0; r < REGION_COUNT; ++r) GetRegionTable().GetRegion(r).SetGuildFactionId(FACTION_NONE);
        if (c.seats) GetRegionTable().GetRegion(region).SetGuildFactionId(kHouse);
        int held = 0;
        for (int p = 0; p < PLACE_COUNT; ++p)
            held += GetPlaceById(p).IsHeld() && GetPlaceById(p).GetOwnerFactionId() == kHouse;
        // Checks that the seat really gave the house places, or that its loss took them all,
        // before the result is read as an effect of them.
        ASSERT_EQ(held > 0, c.seats) << c.name;
        for (uint32_t seed = 1; seed < 20; ++seed) {
            SetRandomSeed(seed);
            EXPECT_EQ(bWouldYield(envoy, kHouse, 0), c.result) << c.name << " seed " << seed;
        }
    }
}

// A seed whose alternate draw after the two factions' soldiers are counted
// (the count's place query draws too) is negative, or not.
uint32_t SeedForAltDraw(bool negative, int a, int b) {
    // The search has no upper limit and ends at the first seed that fits. It leaves the generator
    // advanced, so the caller must set the returned seed again before the call under test.
    for (uint32_t seed = 1;; ++seed) {
        SetRandomSeed(seed);
        // Called for their draws alone; the counts are thrown away. Leaving one out or swapping
        // them would make NextRandomAlt start from another state than it has inside bWouldYield.
        nGetFactionSoldiers(a);
        nGetFactionSoldiers(b);
        const int32_t draw = NextRandomAlt();
        // A negative draw is taken as it is. Otherwise the remainder must be 5 or more: 203 leaves
        // 3 and is passed over, 207 leaves 7 and is taken.
        if ((draw < 0) == negative && (negative || draw % 100 >= 5)) return seed;
    }
}

// The house's two alternate draws keep their sign: a negative draw leaves a
// negative remainder, which makes the house easier to talk round.
TEST_F(Relations, AHouseWeighsItsAlternateDrawsWithTheirSign) {
    constexpr int kHouse = FIRST_MERCHANT_HOUSE_FACTION;
    GrowForce0Beyond(2999);
    const int envoy = GetFactionById(0).GetHeadId();
    ASSERT_TRUE(bIsPersonId(envoy));
    // No etiquette and no eloquence: the envoy's words are the intimacy of
    // the house's head alone.
    GetPerson(envoy).SetSkillLevel(TS_ETIQUETTE, 0);
    // With the skills gone, the intimacy of 30 set below is the whole weight of the envoy's side,
    // the 30 in the sum 30 - 25 = 5.
    GetPerson(envoy).SetSkillLevel(TS_ELOQUENCE, 0);
    const int head = GetFactionById(kHouse).GetHeadId();
    ASSERT_TRUE(bIsPersonId(head));
    GetPerson(head).SetSpirit(0);
    GetPerson(head).SetIntimacy(30);
    // The threshold of 5 is worked out from exactly 30, so the test stops if the setter stored
    // anything else.
    ASSERT_EQ(GetPerson(head).GetIntimacy(), 30);
    CFaction& house = GetFactionById(kHouse);
    house.SetFriendship(0, 20);
    for (int x = FIRST_MERCHANT_HOUSE_FACTION; x < FIRST_MOUNTAIN_BAND_FACTION; ++x)
        if (x != kHouse) house.SetFriendship(x, 0);
    for (int r = 0; r < REGION_COUNT; ++r) GetRegionTable().GetRegion(r).SetGuildFactionId(FACTION_NONE);
    GetRegionTable().GetRegion(GetTownById(FIRST_TOWN).GetRegion()).SetGuildFactionId(kHouse);
    // Towns of scale 0, fewer than 16 of them: the house weighs 25, so it
    // yields when the first remainder is below 30 - 25 = 5.
    int held = 0;
    for (int p = 0; p < PLACE_COUNT; ++p) {
        if (!GetPlaceById(p).IsHeld() || GetPlaceById(p).GetOwnerFactionId() != kHouse) continue;
        // The weight of 25 holds for towns of scale 0, so whatever scale the sample world gave
        // them is overwritten.
        GetPlaceById(p).SetScale(0);
        ++held;
    }
    ASSERT_GT(held, 0);
    ASSERT_LT(held, 16);
    const struct {
        const char* name;
        bool negative;
        int result;
    } cases[] = {{"a negative draw", true, 1}, {"a draw of remainder 5 or more", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The house is counted before faction 0, the order in which the weighing counts them. With
        // a draw of -37 the remainder is -37, below 5, and the house yields; a remainder of 7 is
        // not below 5 and it refuses.
        SetRandomSeed(SeedForAltDraw(c.negative, kHouse, 0));
        EXPECT_EQ(bWouldYield(envoy, kHouse, 0), c.result);
    }
}

// The chance of winning a person over is always drawn, a chance of 0 or
// less failing after its draw; only a person who never changes sides is
// refused without one.
TEST_F(Relations, APersonIsWonOverOnlyAfterTheChanceIsDrawn) {
    // With eloquence 0 and temper 0 on this side, the chance is 50 less the other's temper: 99
    // gives -49 and 50 gives 0. The third case would have a chance of 50, so there the inclination
    // alone refuses.
    GetPerson(1).SetSkillLevel(TS_ELOQUENCE, 0);
    GetPerson(1).SetTemperValue(0);
    const struct {
        const char* name;
        int temper;  // of person 11; the chance is 50 less this
        int inclination;
        int draws;
    } cases[] = {
        {"chance -49", 99, 0, 1},
        {"chance 0", 50, 0, 1},
        {"one who never changes sides", 0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetPerson(11).SetTemperValue(c.temper);
        GetPerson(11).SetServiceInclination(c.inclination);
        ASSERT_EQ(GetPerson(11).GetTemperValue(), c.temper);
        ASSERT_EQ(GetPerson(11).GetServiceInclination(), c.inclination);
        SetRandomSeed(77);
        // Replays the expected number of draws from the same seed, which gives the state the
        // generator should be in after the call. With no draws it is the untouched seed.
        for (int i = 0; i < c.draws; ++i) NextRandom();
        const uint32_t expected = GetRandomSeed();
        SetRandomSeed(77);
        EXPECT_EQ(bWouldDefect(1, 11), 0);
        // Comparing states counts the draws: one too many or too few leaves another seed, even
        // though the refusal itself looks the same.
        EXPECT_EQ(GetRandomSeed(), expected);
    }
}

TEST_F(Relations, BreakingWithTheProtagonistsFactionGivesAPretextOnlyAgainstAForce) {
    ProtagonistHeadsForce1();
    // Faction 70 stands for a faction that is not a force: its break is announced, but neither
    // side gets hostility months against the other.
    BreakRelation(70, 1);
    EXPECT_EQ(g_relationsTold, Lines({"n10230"}));
    EXPECT_EQ(GetFactionById(1).GetHostilityMonths(70), 0);
    EXPECT_EQ(GetFactionById(70).GetHostilityMonths(1), 0);

    g_relationsTold.clear();
    // The sample world must start these two as allies, or the later check for RELATION_NONE would
    // prove nothing.
    ASSERT_EQ(GetFactionById(0).GetRelationStatus(1), RELATION_ALLIED);
    const int friendship = GetFactionById(0).GetFriendship(1);
    BreakRelation(0, 1);
    EXPECT_EQ(g_relationsTold, Lines({"n10112", "x10113"}));
    // The six months are kept on the side of the faction that was left, against the one that broke
    // away.
    EXPECT_EQ(GetFactionById(1).GetHostilityMonths(0), 6);
    EXPECT_EQ(GetFactionById(0).GetRelationStatus(1), RELATION_NONE);
    // The break costs 5 points of friendship and stops at 0: 20 would become 15, and 3 would
    // become 0.
    EXPECT_EQ(GetFactionById(0).GetFriendship(1), std::max(friendship - 5, 0));

    // While the calendar runs fast the protagonist's relations stay.
    GetWorld().CWorldHeader::Record().fastForward = 1;
    GetFactionById(2).ChangeRelation(1, RELATION_ALLIED);
    BreakRelation(2, 1);
    EXPECT_EQ(GetFactionById(2).GetRelationStatus(1), RELATION_ALLIED);
    // Switched off again by hand, so that the fast calendar does not reach past this check.
    GetWorld().CWorldHeader::Record().fastForward = 0;
}

TEST_F(Relations, ABandSeekingTheProtagonistAwayFromHomeRecruitsInstead) {
    ProtagonistHeadsForce1();
    // Band 90 looks for a lord in its own province: force 1, whose seat is
    // moved there, with enough goodwill.
    const int bandHome = GetFactionById(90).GetHomePlaceId();
    const int province = GetPlaceById(bandHome).GetProvince();
    int castle = -1;
    // Stops at the first castle in the band's province; the assert below covers a province without
    // one.
    for (int c = 0; c < CASTLE_COUNT && castle < 0; ++c)
        if (GetPlaceById(c).GetProvince() == province) castle = c;
    ASSERT_GE(castle, 0);
    // Both steps are needed: person 10 must hold the castle, and living there makes it the seat
    // where the band looks for him.
    GetCastleById(castle).SetHolderId(10);
    GetPerson(10).SetHomePlace(castle);
    GetFactionById(90).SetFriendshipLevel(1, 6);
    // Ample funds, so that an unchanged balance after the first call means no envoy was sent and
    // not that the band could not pay.
    GetPlaceById(bandHome).SetWarFunds(20000);
    const int friendship = GetFactionById(90).GetFriendship(1);
    g_relationsAnswer = 1;
    // He stands elsewhere: no envoy comes, nothing is paid.
    g_Shell.SetCurrentPlace(castle == 0 ? 1 : 0);
    // The answer is already yes, so a band that did ask would be taken in and the relation would
    // change. The checks after this call also show that the second call starts from the same funds
    // and friendship.
    SeekLordToServe(90);
    EXPECT_TRUE(g_relationsTold.empty());
    EXPECT_EQ(GetFactionById(90).GetRelationStatus(1), RELATION_NONE);
    EXPECT_EQ(GetFactionById(90).GetFriendship(1), friendship);
    EXPECT_EQ(GetPlaceById(bandHome).GetWarFunds(), 20000);
    // At home he is asked and takes the band in.
    g_Shell.SetCurrentPlace(castle);
    SeekLordToServe(90);
    EXPECT_TRUE(Told("q10241"));
    EXPECT_EQ(GetFactionById(90).GetRelationStatus(1), RELATION_SERVES);
}

// ------------------------------------------------------------------ covert

TEST_F(Relations, PoorFactionsRecruitInsteadOfActingCovertly) {
    struct Case {
        const char* name;
        bool band;
        int funds;
        int fundsAfter;
    };
    const Case cases[] = {
        {"force at 6,999", false, 6999, 6999},
        {"force at 7,000", false, 7000, 4000},
        {"band at 6,999", true, 6999, 6999},
        {"band at 7,000", true, 7000, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh world, because funds, strategy and relations are changed by the
        // one before.
        SetUp();
        // A band pays from its home place and a force from its lord's place, so the funds are set
        // and read there.
        const int home = c.band ? GetFactionById(90).GetHomePlaceId() : GetForceByIndex(0).GetLordPlaceId();
        const int target = CastleOf(2);
        ASSERT_GE(target, 0);
        GetPlaceById(home).SetWarFunds(c.funds);
        // RunCovertAction is given the force alone, so the castle to act against has to be stored
        // on the force first; SabotageDefence takes it as an argument.
        GetForceByIndex(0).SetStrategy(2);
        GetForceByIndex(0).SetStrategyTarget(target);
        GetForceByIndex(0).ChangeRelation(2, RELATION_NONE);
        if (c.band) SabotageDefence(90, target);
        else RunCovertAction(0);
        // An act costs 3,000 and needs 7,000 in hand: 7,000 falls to 4,000, while 6,999 stays
        // whole.
        EXPECT_EQ(GetPlaceById(home).GetWarFunds(), c.fundsAfter);
        TearDown();
    }
    // The last case tore the world down, and the framework will do so once more after the body, so
    // it is set up again to match.
    SetUp();
}

TEST_F(Relations, SabotageAtScaleThirtyTakesTwoOrThreePoints) {
    const int target = CastleOf(2);
    CPlace& castle = GetPlaceById(target);
    castle.SetScale(30);
    std::set<int> removed;
    for (uint32_t seed = 1; seed < 80; ++seed) {
        SetRandomSeed(seed);
        // Put back to 200 for every seed, far above the floor of 65, so that the difference is the
        // full damage.
        castle.SetDefence(200);
        DamageDefence(target);
        removed.insert(200 - castle.GetDefence());
    }
    // Equality of the sets asks for both values to turn up over the seeds, as well as for no
    // other.
    EXPECT_EQ(removed, (std::set<int>{2, 3}));
    // Never below the floor of twice the scale + 5.
    castle.SetDefence(66);
    DamageDefence(target);
    // From 66 a loss of 2 or 3 would give 64 or 63; the floor of 2 * 30 + 5 = 65 holds it.
    EXPECT_EQ(castle.GetDefence(), 65);
}

TEST_F(Relations, ActsAgainstComputerFactionsGoUnnoticedAndAgentsAreSeenOneTimeInSeven) {
    for (int p : {600, 601, 602}) GetPerson(p).SetSkillLevel(TS_STRATAGEM, 5);
    const int target = CastleOf(2);
    EXPECT_EQ(nTestCovertAct(target, 600), 0);
    struct Case {
        int friendship;
        int low, high;  // drops over 700 acts
    };
    // At friendship 3 nothing may drop. At 4 one act in seven is seen, about 100 of the 700, and
    // the bounds leave 30 to either side.
    for (const Case& c : {Case{3, 0, 0}, Case{4, 70, 130}}) {
        SCOPED_TRACE(c.friendship);
        int drops = 0;
        for (uint32_t seed = 1; seed <= 700; ++seed) {
            SetRandomSeed(seed);
            // Friendship and funds are renewed before each act: a drop would otherwise lower the
            // start of the next one, and the cost would in time leave the band too poor to act.
            GetFactionById(90).SetFriendship(2, c.friendship);
            GetPlaceById(GetFactionById(90).GetHomePlaceId()).SetWarFunds(100000);
            SabotageDefence(90, target);
            drops += GetFactionById(90).GetFriendship(2) < c.friendship ? 1 : 0;
        }
        EXPECT_GE(drops, c.low);
        EXPECT_LE(drops, c.high);
    }
    EXPECT_TRUE(g_relationsTold.empty());
}

// ------------------------------------------------------------------- court

int PostOfRank(int rank) {
    // Returns the first post in table order with the rank. POST_NONE means the rank has no post,
    // which the tribute test uses to find the lowest rank in use.
    for (int p = 0; p < POST_COUNT; ++p)
        if (GetPostById(p).GetCourtRank() == rank) return p;
    return POST_NONE;
}

TEST_F(Relations, TheCourtTakesTributeOnlyFromTheStrongEnough) {
    CForce& force = GetForceByIndex(0);
    const int home = force.GetLordPlaceId();
    GetPlaceById(home).SetWarFunds(50000);
    const int top = PostOfRank(14);
    ASSERT_NE(top, POST_NONE);
    // Rank 14 asks for (14 + 1) * (14 + 1) * 160 = 36,000 dominance, so a force below that is
    // refused and keeps its funds.
    ASSERT_LT(force.nGetDominance(), 36000);
    GetPerson(0).SetPost(top);
    EXPECT_EQ(bPayCourtTribute(force), 0);
    EXPECT_EQ(GetPlaceById(home).GetWarFunds(), 50000);

    // With every post taken the tribute still buys favour: 5, 10 or 15.
    int low = 0;
    while (PostOfRank(low) == POST_NONE && low < 14) ++low;
    GetPerson(0).SetPost(PostOfRank(low));
    // The same rule for the lowest rank that has a post: rank 0 would ask for 160, rank 1 for 640.
    // The force grows past it, so dominance no longer stands in the way.
    GrowForce0Beyond((low + 1) * (low + 1) * 160);
    ASSERT_GE(force.nGetDominance(), (low + 1) * (low + 1) * 160);
    for (int p = 0; p < POST_COUNT; ++p) GetPostById(p).SetHolder(99);
    std::set<int> gains;
    for (uint32_t seed = 1; seed < 60; ++seed) {
        SetRandomSeed(seed);
        // Contribution and funds are reset for each seed, so every gain is measured from 100 and
        // the tribute can be paid each time.
        force.SetCourtContribution(100);
        GetPlaceById(home).SetWarFunds(50000);
        ASSERT_EQ(bPayCourtTribute(force), 1) << force.nGetDominance() << " post " << GetPerson(0).GetPost() << " home "
                                              << home << " funds " << GetPlaceById(home).GetWarFunds();
        gains.insert(force.GetCourtContribution() - 100);
    }
    EXPECT_EQ(gains, (std::set<int>{5, 10, 15}));
}

TEST_F(Relations, OnlyTheFirstGovernorOfACountryBecomesViceroy) {
    for (int p : {3, 6}) {
        // Both get the same class, home and merit, so nothing but their order in the promotion
        // separates them: person 3 rises to 7 and person 6 stays at 6.
        GetPerson(p).SetClass(6, 0, 0);
        GetPerson(p).SetHomePlace(1);
        GetPerson(p).SetWarriorMerit(6400);
    }
    PromoteMembers(GetForceByIndex(0));
    EXPECT_EQ(GetPerson(3).GetClass(), 7);
    EXPECT_EQ(GetPerson(6).GetClass(), 6);
}

}  // namespace

namespace {

TEST_F(Relations, WithNobodyAtItsSeatABandSendsItsHeadAsAgent) {
    const int head = GetFactionById(90).GetHeadId();
    const int seat = GetFactionById(90).GetHomePlaceId();
    std::vector<int> members;
    // The head is left out, so the cases below move the others and never change where he lives.
    for (int p = 0; p < STATUS_PERSON_COUNT; ++p)
        if (p != head && bIsPersonId(p) && GetPerson(p).GetFactionId() == 90) members.push_back(p);
    ASSERT_FALSE(members.empty());
    // Finds the first held place other than the seat. The search has no end of its own and relies
    // on the world having such a place.
    int elsewhere = 0;
    while (elsewhere == seat || !GetPlaceById(elsewhere).IsHeld()) ++elsewhere;
    struct Case {
        const char* name;
        bool membersAtSeat;
        bool headActs;
    };
    const Case cases[] = {{"members at the seat", true, false}, {"every member away", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same members are moved back and forth between the cases, so their whereabouts are
        // the one difference between an ordinary agent and the head.
        for (int p : members) GetPerson(p).SetHomePlace(c.membersAtSeat ? seat : elsewhere);
        const int agent = PickAgent(90);
        ASSERT_TRUE(bIsPersonId(agent));
        EXPECT_EQ(agent == head, c.headActs) << "agent " << agent;
        // When the head stays behind, the agent must still be one of the band's own people and not
        // just anyone living at the seat.
        if (!c.headActs) {
            EXPECT_EQ(GetPerson(agent).GetFactionId(), 90);
        }
    }
}

}  // namespace
