/*
 * Checks how a lord answers the protagonist on policy: the chance that he takes an opinion, the
 * admission of an instructor, the strategy he tells, and the places his faction can aim at. The
 * fixture finds a lord with a castle and sets to zero what would raise his chances, so that each
 * test adds back the one influence it measures. Spoken answers are read from the talk recorder by
 * line number. The later tests turn to whole factions and compare the lists of target places with
 * the owners in the place table.
 */
#include "engine/base.h"
#include "persons/lord_policy.h"
#include "shell/game_shell.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/route_search.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

constexpr int kEloquence = 13;

// Person 0 as protagonist before the head of another lord's force that
// holds at least one castle.
class LordPolicy : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(0);
        mine = GetProtagonistFactionId();
        // Finds the first active foreign force whose valid head can be the lord and which has a
        // castle both owned and held. The inner break keeps the lowest such castle, and setting
        // lord ends the outer loop.
        for (int f = 0; f < FORCE_COUNT && lord == PERSON_NONE; ++f) {
            CForce& force = GetForceByIndex(f);
            if (!force.IsActive() || f == mine || !bIsPersonId(force.GetHeadId())) continue;
            for (int c = 0; c < CASTLE_COUNT; ++c)
                if (GetPlaceById(c).GetOwnerFactionId() == f && GetPlaceById(c).IsHeld()) {
                    lord = force.GetHeadId();
                    castle = c;
                    break;
                }
        }
        ASSERT_NE(lord, PERSON_NONE);
        // With the flag, eloquence, intimacy and friendship at zero, the opinion chance rests on
        // its base alone.
        GetProtagonistTable().SetFlag54(5, 0);
        GetPerson(0).SetSkillLevel(kEloquence, 0);
        GetPerson(lord).SetIntimacy(0);
        // The protagonist may belong to no faction, and then there is no friendship to clear.
        // Tests that need his faction assert it first.
        if (mine != FACTION_NONE) GetFactionById(Faction()).SetFriendship(mine, 0);
    }
    // Looked up through the lord on each call, so it follows him if his faction changes.
    int Faction() const { return GetAnyPersonById(lord).GetFactionId(); }
    int mine = FACTION_NONE, lord = PERSON_NONE, castle = PLACE_NONE;
    CTalkRecorder talk;
};

TEST_F(LordPolicy, ALordWithoutIntimacyStillTakesAnOpinionAtTheBaseChance) {
    ASSERT_NE(mine, FACTION_NONE);
    // Nothing is added here, so the sum is 0 / 2 + 10 = 10.
    EXPECT_EQ(nOpinionChance(lord), 10);
    // An attack on a place of his own faction: no friendship penalty, no relation.
    GetFactionById(Faction()).SetFriendship(Faction(), 0);
    // An opinion on an attack starts 5 higher, at 15, before anything is taken off for the holder
    // of the place.
    EXPECT_EQ(nAttackOpinionChance(lord, PLACE_NONE), 15);
    // Eloquence 2 and the bonus flag: (0 + 0) / 2 + 20 = 20, × 1.2 = 24, / 2 + 10.
    GetPerson(0).SetSkillLevel(kEloquence, 2);
    GetProtagonistTable().SetFlag54(5, 1);
    EXPECT_EQ(nOpinionChance(lord), 22);
    // A lord of his own faction: nothing of intimacy or eloquence to add.
    GetPerson(0).SetSkillLevel(kEloquence, 0);
    GetProtagonistTable().SetFlag54(5, 0);
    int own = PERSON_NONE;
    // The search starts at 1 because person 0 is the protagonist himself. The dead are passed
    // over.
    for (int id = 1; id < PERSON_COUNT && own == PERSON_NONE; ++id)
        if (bIsPersonId(id) && !GetAnyPersonById(id).bIsDead() && GetAnyPersonById(id).GetFactionId() == mine) own = id;
    ASSERT_NE(own, PERSON_NONE);
    GetPerson(own).SetIntimacy(0);
    EXPECT_EQ(nOpinionChance(own), 10);
    EXPECT_EQ(nAttackOpinionChance(own, PLACE_NONE), 15);
}

TEST_F(LordPolicy, TheAttackOpinionLosesTheFriendshipTowardsTheHolder) {
    ASSERT_NE(mine, FACTION_NONE);
    CFaction& his = GetFactionById(Faction());
    int other = FACTION_NONE, target = PLACE_NONE;
    // The holder must be a third force: neither the lord's own, for which the test above expects
    // no penalty, nor the protagonist's.
    for (int c = 0; c < CASTLE_COUNT && target == PLACE_NONE; ++c) {
        const int owner = GetPlaceById(c).GetOwnerFactionId();
        if (bIsForceFactionId(owner) && owner != Faction() && owner != mine) other = owner, target = c;
    }
    ASSERT_NE(target, PLACE_NONE);
    // The relation is cleared first, so that friendship alone lowers the 15.
    his.SetRelationStatus(other, 0);
    his.SetFriendship(other, 5);
    // Friendship comes off point for point: 15 - 5 = 10.
    EXPECT_EQ(nAttackOpinionChance(lord, target), 10);
    his.SetFriendship(other, 40);
    // 15 - 40 would be -25; the chance stops at 0.
    EXPECT_EQ(nAttackOpinionChance(lord, target), 0);
    his.SetFriendship(other, 0);
    his.SetRelationStatus(other, 1);
    ASSERT_NE(his.GetRelationStatus(other), 0);
    // With friendship back at 0, the relation alone costs 10: 15 - 10 = 5.
    EXPECT_EQ(nAttackOpinionChance(lord, target), 5);
}

TEST_F(LordPolicy, TheInstructorLevelFollowsTheForcesStrengthUpToFive) {
    // Empties the faction's castles so that its power equals the soldiers put into the one castle
    // below; the assertion on nGetPower confirms it for each case.
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetPlaceById(c).GetOwnerFactionId() == Faction()) GetPlaceById(c).SetSoldiers(0);
    struct Case {
        int soldiers, level;
    };
    // The cases fit soldiers / 5000 + 1 with a ceiling of 5: 4999 gives 1, 12000 gives 2 + 1 = 3,
    // and 25000 would give 6 but stays at 5.
    for (const Case& c : {Case{0, 1}, Case{4999, 1}, Case{12000, 3}, Case{25000, 5}, Case{50000, 5}}) {
        GetPlaceById(castle).SetSoldiers(c.soldiers);
        ASSERT_EQ(GetFactionById(Faction()).nGetPower(), c.soldiers);
        EXPECT_EQ(nInstructorLevel(lord), c.level) << c.soldiers;
    }
}

TEST_F(LordPolicy, TheInstructorAdmissionTellsTheFirstReason) {
    GetProtagonistTable().SetInstructedFaction(Faction());
    GetFactionById(Faction()).SetStateTimer(0);
    // Tries class numbers until the protagonist is outside the upper set. The bound of 40 ends the
    // search if none fits, and the assertion below then reports it.
    for (int cls = 0; cls < 40 && GetPerson(0).IsClassInUpperSet(); ++cls) GetPerson(0).SetClassBits(cls);
    ASSERT_FALSE(GetPerson(0).IsClassInUpperSet());
    GetPerson(0).SetJobStatus(0);
    EXPECT_EQ(CheckInstructorAdmission(lord), 0);
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S3012"});
    // Both obstacles now stand together, the running timer and the faction already instructed.
    // Hearing 3008 instead of 3012 shows that the timer is looked at first.
    GetFactionById(Faction()).SetStateTimer(3);
    talk.lines.clear();
    EXPECT_EQ(CheckInstructorAdmission(lord), 0);
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S3008"});
    GetFactionById(Faction()).SetStateTimer(0);
    GetProtagonistTable().SetInstructedFaction(FACTION_NONE);
    // SetSwordMaster takes a person id, so this 0 names the protagonist and does not mean "none".
    GetOfficerById(lord).SetSwordMaster(0);
    talk.lines.clear();
    EXPECT_EQ(CheckInstructorAdmission(lord), 1);
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S3020"});
}

TEST_F(LordPolicy, TheLordTellsHisStrategy) {
    CFaction& his = GetFactionById(Faction());
    struct Case {
        int strategy;
        uint32_t line;
    };
    GetPerson(lord).SetJobStatus(0);
    for (const Case& c : {Case{0, 3203}, Case{5, 3204}, Case{2, 3205}, Case{3, 3206}, Case{8, 3209}}) {
        his.SetStrategy(c.strategy);
        // A strategy that does not read back as it was set is passed over, since the line heard
        // would belong to another one.
        if (his.GetStrategy() != c.strategy) continue;
        talk.lines.clear();
        TellLordPolicy(lord, 1);
        // The first two lines are the same for all strategies; the third alone depends on the
        // strategy.
        ASSERT_EQ(talk.lines.size(), 3u) << c.strategy;
        EXPECT_EQ(talk.lines[0].id, 3184u);
        EXPECT_EQ(talk.lines[1].id, 3202u);
        EXPECT_EQ(talk.lines[2].id, c.line);
    }
}

// The places a faction could aim at are the held castles of the factions a
// lord's force reaches (of any kind); none for a merchant house, and then
// nothing to choose.
TEST_F(LordPolicy, TheRivalsPlacesAreTheCastlesOfTheReachedFactions) {
    uint32_t reach[FACTION_COUNT + 1];
    const int n = nListReachableFactions(reach, Faction(), 15);
    uint32_t places[PLACE_COUNT];
    // The list is checked from both sides. Each entry must be a castle of a reached faction, and
    // the count must match a scan of all castles, since membership alone would let a list pass
    // that left some out.
    const int count = nListTargetPlacesOfRivals(lord, places);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        const int place = static_cast<int>(places[i]);
        ASSERT_TRUE(bIsCastleId(place)) << place;
        EXPECT_NE(std::find(reach, reach + n, static_cast<uint32_t>(GetPlaceById(place).GetOwnerFactionId())),
                  reach + n)
            << place;
    }
    // Every castle held by a reached faction is in the list.
    int held = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        const int owner = GetPlaceById(c).GetOwnerFactionId();
        // An owner that is not a valid faction is ruled out before the search, so a castle without
        // one does not count.
        if (bIsValidFactionId(owner) && std::find(reach, reach + n, static_cast<uint32_t>(owner)) != reach + n) ++held;
    }
    EXPECT_EQ(count, held);

    int merchant = PERSON_NONE;
    for (int p = 0; p < PERSON_COUNT && merchant == PERSON_NONE; ++p)
        if (bIsPersonId(p) && GetFactionKind(GetAnyPersonById(p).GetFactionId()) == FACTION_KIND_MERCHANT_HOUSE)
            merchant = p;
    ASSERT_NE(merchant, PERSON_NONE);
    EXPECT_EQ(nListTargetPlacesOfRivals(merchant, places), 0);
    EXPECT_EQ(nListPlacesReachableFromHome(merchant, places), 0);
    // With an empty list the choice must come back as PLACE_NONE; 0 would not do, as it is the id
    // of a place.
    EXPECT_EQ(ChooseTargetPlaceOfRivals(merchant), PLACE_NONE);
    EXPECT_EQ(ChooseReachablePlace(merchant), PLACE_NONE);
}

// From his home a lord reaches castles only, a band its own kind of fort,
// each list within its limit.
TEST_F(LordPolicy, ThePlacesReachableFromHomeAreOfTheFactionsKind) {
    struct Case {
        int kind;
        int limit;
        int (*isKind)(int);
    };
    // Each kind is paired with its limit and its test of a place id. The lambdas capture nothing,
    // which lets them convert to plain function pointers.
    const Case cases[] = {{FACTION_KIND_FORCE, 180, [](int id) { return bIsCastleId(id); }},
                          {FACTION_KIND_MOUNTAIN_BAND, 12, [](int id) { return bIsMountainFortId(id); }},
                          {FACTION_KIND_WATER_BAND, 16, [](int id) { return bIsSeaFortId(id); }}};
    for (const Case& c : cases) {
        int person = PERSON_NONE;
        // The person needs a valid home as well as the right kind of faction, because the search
        // for places starts from that home.
        for (int p = 0; p < PERSON_COUNT && person == PERSON_NONE; ++p)
            if (bIsPersonId(p) && GetFactionKind(GetAnyPersonById(p).GetFactionId()) == c.kind &&
                bIsValidPlaceId(GetAnyPersonById(p).GetHomePlaceId()))
                person = p;
        ASSERT_NE(person, PERSON_NONE) << c.kind;
        uint32_t places[PLACE_COUNT];
        const int count = nListPlacesReachableFromHome(person, places);
        EXPECT_LE(count, c.limit) << c.kind;
        // A lord must reach at least one castle. A band's list may be empty, and the loop below
        // then has nothing to check.
        if (c.kind == FACTION_KIND_FORCE) {
            EXPECT_GT(count, 0);
        }
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(c.isKind(static_cast<int>(places[i]))) << c.kind << " " << places[i];
    }
}

// A strategy on a place is reached when his faction holds it; without such
// a strategy the policy of taking a place (0 or 2) is reached the same way; a
// merchant house never reaches one.
TEST_F(LordPolicy, AStrategyOrPolicyOnAPlaceIsReachedWhenTheFactionHoldsIt) {
    CFaction& his = GetFactionById(Faction());
    int other = PLACE_NONE;
    // This castle belongs to someone else, so it is the counterpart to the fixture's castle, which
    // the lord's faction owns.
    for (int c = 0; c < CASTLE_COUNT && other == PLACE_NONE; ++c)
        if (GetPlaceById(c).IsHeld() && GetPlaceById(c).GetOwnerFactionId() != Faction()) other = c;
    ASSERT_NE(other, PLACE_NONE);
    ASSERT_EQ(GetPlaceById(castle).GetOwnerFactionId(), Faction());
    struct Case {
        int strategy, target, policy, place, reached;
    };
    // Strategy 2 looks at its own target, so the first row succeeds without any policy place and
    // the second fails although the policy's castle is held. Strategies 0 and 1 leave the answer
    // to the policy and its place.
    const Case cases[] = {
        {2, castle, 1, PLACE_NONE, 1}, {2, other, 0, castle, 0},  // the strategy's place decides
        {0, 65535, 0, castle, 1},      {0, 65535, 2, castle, 1},
        {0, 65535, 0, other, 0},       {1, 65535, 1, castle, 0},  // a policy not aimed at a place
    };
    for (const Case& c : cases) {
        his.SetStrategy(c.strategy);
        his.SetStrategyTarget(c.target);
        // The expected results hold for exactly these strategies, so a value that did not stick
        // must stop the test.
        ASSERT_EQ(his.GetStrategy(), c.strategy);
        EXPECT_EQ(IsStrategyAccomplished(Faction(), c.policy, c.place), c.reached)
            << c.strategy << " " << c.target << " " << c.policy << " " << c.place;
    }
    GetFactionById(FIRST_MERCHANT_HOUSE_FACTION).SetStrategy(0);
    EXPECT_EQ(IsStrategyAccomplished(FIRST_MERCHANT_HOUSE_FACTION, 0, castle), 0);
}

}  // namespace
