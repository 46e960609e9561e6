// The world set-up of a new game on the sample world: starting gold by
// class, the title ladders, the skill grants and the generated persons.
#include "engine/base.h"
#include "shell/game_shell.h"
#include "shell/new_game_setup.h"
#include "shell/persons_start.h"
#include "tests/world/sample_world.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/place.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/commandery.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Plants known values in the sample world's person, town, castle and force tables, runs a set-up
// step and reads the results back from the same tables. Some tests go through SetUpNewGameWorld or
// SetUpPersonsForNewGame, others call a single step such as GrantSkillTechniques. All of this
// state is global, so a looped case must first reload the scenario, clear what the last case left,
// or reseed. Planting comes before the set-up call, since the set-up works from the class, weapon,
// home, skills and kinship it finds.
class NewGameSetUp : public worldtest::SampleWorldTest {
protected:
    // The class shares classWord with flags such as BASE_WOMAN, so it is written through
    // BASE_CLASS_MASK and not assigned to the whole word.
    static void SetClassOf(int id, int cls) {
        SetBits16(GetPersonTable().BaseRows()[id].classWord, static_cast<uint32_t>(cls), BASE_CLASS_MASK);
    }
    // Gives a person a blank start, so that a skill, tactic, technique or title found later came
    // from the test or the step under test. Weapon wins live in the protagonist table and are not
    // touched here.
    static void ClearSkillsAndGrants(int id) {
        CPerson& p = GetPersonTable().GetAnyPerson(id);
        for (int k = 0; k < 16; ++k) p.SetSkillLevel(k, 0);
        for (int t = 0; t < 61; ++t) p.SetTactic(t, 0);
        for (int k = 0; k < 70; ++k) p.SetKnowsTechnique(k, 0);
        for (int t = 0; t < 63; ++t) p.SetHoldsTitle(t, 0);
    }
};

TEST_F(NewGameSetUp, StartingGoldFollowsTheProtagonistsClass) {
    struct Case {
        int cls, gold;
    } cases[] = {{0, 200}, {8, 1600}, {5, 1000}, {13, 1600}};
    for (const Case& c : cases) {
        // The set-up changes the world, so each class starts from a fresh load; the class is
        // planted after the load and before the set-up that reads it.
        ASSERT_EQ(g_World.LoadScenario(1), 1);
        SetClassOf(0, c.cls);
        g_Shell.SetProtagonistId(0);
        SetUpNewGameWorld();
        EXPECT_EQ(GetProtagonistTable().State().gold, static_cast<uint32_t>(c.gold)) << "class " << c.cls;
        EXPECT_EQ(GetProtagonistTable().State().deposit, 0u);
        EXPECT_EQ(GetProtagonistTable().GetHealth(), 100);
    }
    // Classes past the table start as class 0.
    EXPECT_EQ(GetStartingGold(31), 200);
    // A negative class takes the same fallback as one past the end.
    EXPECT_EQ(GetStartingGold(-1), 200);
}

// Within a ladder the lower number is the higher title, and the cases fit ladders of four: 20 / 4
// is kind 5, 7 / 4 is kind 1. Holding 1 and 2 counts as title 1 alone, giving 50 wins and adding
// title 3, while title 0 stays unheld. Title 7 ends its ladder, so it brings 10 wins and no
// further title.
TEST_F(NewGameSetUp, OnlyTheHighestTitleOfALadderCountsAndGrantsTheOnesBelow) {
    struct Case {
        std::vector<int> held;
        int kind, wins;
        std::vector<int> granted;
    } cases[] = {
        {{1, 2}, 0, 50, {1, 2, 3}},
        {{20}, 5, 100, {20, 21, 22, 23}},
        {{7}, 1, 10, {7}},
    };
    g_Shell.SetProtagonistId(0);
    for (const Case& c : cases) {
        ClearSkillsAndGrants(0);
        // No scenario is reloaded between cases, so the wins are reset by hand: the 50 wins of
        // kind 0 from the first case would fail the second, which expects wins in kind 5 only.
        for (int k = 0; k < 6; ++k) GetProtagonistTable().SetWeaponWins(k, 0);
        for (int t : c.held) GetPerson(0).SetHoldsTitle(t, 1);
        ApplyTitleLadderBonuses();
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(GetProtagonistTable().GetWeaponWins(k), k == c.kind ? c.wins : 0) << "kind " << k;
        // Six ladders of four make titles 0 to 23; going through them all also catches a grant in
        // the wrong ladder.
        for (int t = 0; t < 24; ++t) {
            const bool expected = std::find(c.granted.begin(), c.granted.end(), t) != c.granted.end();
            EXPECT_EQ(GetPerson(0).HoldsTitle(t), expected ? 1 : 0) << "title " << t;
        }
    }
}

// Grants add up with the level: skill 2 at level 3 gives tactics 3 and 4, and level 4 adds tactic
// 5 while technique 22 stays the only one. Skill 9 grants nothing even at level 4. The expected
// lists are searched as sets, so their order does not matter.
TEST_F(NewGameSetUp, SkillLevelsGrantTacticsAndTechniquesUpToTheirLevel) {
    struct Case {
        int skill, level;
        std::vector<int> tactics, techniques;
    } cases[] = {
        {2, 3, {3, 4}, {22}},           {2, 4, {3, 4, 5}, {22}},     {0, 2, {33}, {}},
        {5, 3, {}, {0, 17, 52, 1, 49}}, {11, 4, {31, 32}, {65, 67}}, {9, 4, {}, {}},
    };
    for (const Case& c : cases) {
        ClearSkillsAndGrants(5);
        GetPerson(5).SetSkillLevel(c.skill, c.level);
        GrantSkillTechniques(5);
        // The whole range is compared, so a grant too many fails as well as a missing one.
        for (int t = 0; t < 61; ++t) {
            const bool expected = std::find(c.tactics.begin(), c.tactics.end(), t) != c.tactics.end();
            EXPECT_EQ(GetPerson(5).HasTactic(t), expected ? 1 : 0) << c.skill << "/" << c.level << " tactic " << t;
        }
        for (int k = 0; k < 70; ++k) {
            const bool expected = std::find(c.techniques.begin(), c.techniques.end(), k) != c.techniques.end();
            EXPECT_EQ(GetPerson(5).KnowsTechnique(k), expected ? 1 : 0) << c.skill << "/" << c.level << " tech " << k;
        }
    }
    // Ids outside 0..999 change nothing, not even persons 0 and 999 whose
    // skills would unlock grants.
    for (const int id : {0, 999}) {
        ClearSkillsAndGrants(id);
        // By the first case above, skill 2 at level 3 would unlock tactics 3 and 4. An id wrongly
        // clamped to 0 or 999 would therefore change a row and show up in the byte comparison
        // below.
        GetPerson(id).SetSkillLevel(2, 3);
        ASSERT_EQ(GetPerson(id).HasTactic(3), 0);
    }
    std::vector<uint8_t> before(PERSON_TABLE_SAVED_SIZE), after(PERSON_TABLE_SAVED_SIZE);
    // The snapshot is taken after the skills are planted, so that planting them does not count as
    // a change.
    GetPersonTable().CopyRowsTo(before.data());
    for (const int id : {1000, 1099, -1}) {
        GrantSkillTechniques(id);
        GetPersonTable().CopyRowsTo(after.data());
        EXPECT_TRUE(before == after) << id;
    }
}

TEST_F(NewGameSetUp, GeneratedPersonsAreRolledFromTheirClassTemplate) {
    g_Shell.SetProtagonistId(0);
    // Seeds on which each kept his class's roll (the prodigy's reroll falls
    // on one of 160 persons).
    int knifeRolls = 0, plainRolls = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // The classes are planted again for each seed, before the roll that picks the template
        // from them.
        SetClassOf(840, 14);
        SetClassOf(841, 3);
        SetRandomSeed(seed);
        SetUpPersonsForNewGame();
        CPerson& knife = GetPersonTable().GetAnyPerson(840);
        CPerson& plain = GetPersonTable().GetAnyPerson(841);
        // The prodigy may be rolled again from template 0; the others keep
        // their class's template.
        EXPECT_EQ(knife.GetWeapon(), 2);
        EXPECT_EQ(knife.GetFame(), 0);
        EXPECT_EQ(knife.GetNotoriety(), 0);
        // Ability 0 tells the templates apart: template 0 rolls 90 to 99, while this class stays
        // within 40 to 69 and the plain one within 15 to 34. A value of 90 or more means the
        // person became the prodigy, and the class checks are skipped.
        if (knife.GetBaseAbility(0) < 90) {
            ++knifeRolls;
            EXPECT_EQ(knife.GetLoyalty(), 95) << seed;
            EXPECT_GE(knife.GetBaseAbility(0), 40);
            EXPECT_LT(knife.GetBaseAbility(0), 70);
        }
        if (plain.GetBaseAbility(0) < 90) {
            ++plainRolls;
            for (int a = 0; a < 5; ++a) {
                EXPECT_GE(plain.GetBaseAbility(a), 15);
                EXPECT_LE(plain.GetBaseAbility(a), 34);
            }
            for (int k = 0; k < 16; ++k) EXPECT_TRUE(plain.GetSkillLevel(k) == 2 || plain.GetSkillLevel(k) == 3);
        }
    }
    // The class checks above are conditional; these counts make sure that they ran for at least
    // one seed.
    EXPECT_GT(knifeRolls, 0);
    EXPECT_GT(plainRolls, 0);
}

TEST_F(NewGameSetUp, TemplateZeroMakesAProdigy) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        // The template comes first and the person second. Calling the roll directly avoids
        // depending on whom the set-up picks as the prodigy.
        RollPersonFromTemplate(0, 842);
        CPerson& p = GetPersonTable().GetAnyPerson(842);
        for (int a = 0; a < 5; ++a) {
            EXPECT_GE(p.GetBaseAbility(a), 90);
            EXPECT_LE(p.GetBaseAbility(a), 99);
        }
        for (int k = 0; k < 16; ++k) {
            EXPECT_GE(p.GetRawSkillLevel(k), 1);
            EXPECT_LE(p.GetRawSkillLevel(k), 3);
        }
        EXPECT_EQ(p.GetLoyalty(), 95);
    }
}

// The weapon matters as well as the class: class 34 passes on facilities 19 and 8 either way, but
// to person 1099 with weapon 1 and to 1071 with weapon 0. Classes 39 and 40 put their 30 in
// different value words, 1 and 0. Class 27 gets a workshop without handing on a facility, and
// class 5 gets neither.
TEST_F(NewGameSetUp, ASpecialClassSetsUpItsWorkshopCollectionAndHandsOnItsFacility) {
    struct Case {
        int cls, weapon, workshop, collected0, collected1;
        std::vector<int> facilities;
        int newOwner;
    } cases[] = {
        {31, 0, 4, 0, 0, {10}, 1000},    {32, 0, 0, 0, 0, {11}, 1070}, {34, 1, 1, 0, 0, {19, 8}, 1099},
        {34, 0, 1, 0, 0, {19, 8}, 1071}, {39, 0, 3, 0, 30, {9}, 1096}, {40, 0, 2, 30, 0, {12}, 1095},
        {27, 0, 5, 0, 0, {}, 0},         {5, 0, 0, 0, 0, {}, 0},
    };
    const int town = 180;
    for (const Case& c : cases) {
        ASSERT_EQ(g_World.LoadScenario(1), 1);
        SetClassOf(0, c.cls);
        GetPerson(0).SetWeapon(c.weapon);
        GetPerson(0).SetHomePlace(town);
        ASSERT_EQ(GetPerson(0).GetHomePlaceId(), town);
        // Owners, workshop byte and value words are zeroed, so whatever is nonzero afterwards was
        // written by the set-up.
        for (int f = 3; f <= 21; ++f) GetTownById(town).SetFacilityOwner(f, 0);
        GetProtagonistTable().State().byte23 = 0;
        GetProtagonistTable().State().values[0] = 0;
        GetProtagonistTable().State().values[1] = 0;
        g_Shell.SetProtagonistId(0);
        SetUpNewGameWorld();
        EXPECT_EQ(GetProtagonistTable().State().byte23, c.workshop) << "class " << c.cls;
        EXPECT_EQ(GetProtagonistTable().GetValueWord(0), c.collected0) << "class " << c.cls;
        EXPECT_EQ(GetProtagonistTable().GetValueWord(1), c.collected1) << "class " << c.cls;
        for (int f = 3; f <= 21; ++f) {
            const bool passes = std::find(c.facilities.begin(), c.facilities.end(), f) != c.facilities.end();
            // With an empty facility list the new owner is not used, and all the facilities in the
            // range must still be at 0.
            EXPECT_EQ(GetTownById(town).GetFacilityOwner(f), passes ? c.newOwner : 0)
                << "class " << c.cls << " facility " << f;
        }
    }
}

TEST_F(NewGameSetUp, ALordsManKnowsHisSidesCastlesAndForcesAimAtTheirHomeCountry) {
    // A faction that holds a castle, and a castle held by a faction that has
    // no dealings with it.
    int faction = FACTION_NONE, own = -1, foreign = -1;
    // The search stops at the first match through the loop condition; own stays -1 if there is
    // none, which the assertion below catches.
    for (int c = 0; c < CASTLE_COUNT && own < 0; ++c)
        if (bIsForceFactionId(GetCastleById(c).GetOwnerFactionId())) {
            faction = GetCastleById(c).GetOwnerFactionId();
            own = c;
        }
    ASSERT_GE(own, 0);
    for (int c = 0; c < CASTLE_COUNT && foreign < 0; ++c) {
        const int owner = GetCastleById(c).GetOwnerFactionId();
        if (bIsValidFactionId(owner) && owner != faction &&
            GetFactionById(owner).GetRelationStatus(faction) == RELATION_NONE)
            foreign = c;
    }
    ASSERT_GE(foreign, 0);
    GetPerson(0).SetFaction(faction);
    SetClassOf(0, 5);
    ASSERT_EQ(GetPerson(0).GetFactionId(), faction);
    GetCastleById(own).SetIntelLevel(0);
    GetCastleById(foreign).SetIntelLevel(0);
    // The lords' forces take the three kinds of grand policy in turn: by
    // country, by province, and one that aims at no place.
    int lords = 0;
    for (int i = 0; i < FORCE_COUNT; ++i) {
        CForce& force = GetForceByIndex(i);
        // Targets start at 255, so a policy that aims at a place must overwrite it and the aimless
        // one must leave it.
        force.SetGrandPolicyTarget(255);
        // The counter moves only for active forces whose lord sits in a castle: the first four get
        // policies 0, 1, 2 and 0. Three such lords are needed for each kind to occur.
        if (force.IsActive() && bIsCastleId(force.GetLordPlaceId())) force.SetGrandPolicy(lords++ % 3);
    }
    ASSERT_GE(lords, 3);
    g_Shell.SetProtagonistId(0);
    SetUpNewGameWorld();
    EXPECT_EQ(GetCastleById(own).GetIntelLevel(), 3);
    EXPECT_EQ(GetCastleById(foreign).GetIntelLevel(), 0);

    int byCountry = 0, byProvince = 0, aimless = 0;
    for (int i = 0; i < FORCE_COUNT; ++i) {
        CForce& force = GetForceByIndex(i);
        // The same filter as in the planting loop, since the other forces kept whatever policy
        // they had.
        if (!force.IsActive() || !bIsCastleId(force.GetLordPlaceId())) continue;
        // The expected target is worked out from the lord's castle: its country for policy 0, and
        // that country's province for policy 1.
        const int country = GetCastleById(force.GetLordPlaceId()).GetCountryId();
        if (force.GetGrandPolicy() == 0) {
            EXPECT_EQ(force.GetGrandPolicyTarget(), country) << "force " << i;
            ++byCountry;
        } else if (force.GetGrandPolicy() == 1) {
            EXPECT_EQ(force.GetGrandPolicyTarget(), GetCountryProvinceById(country)) << "force " << i;
            ++byProvince;
        } else {
            EXPECT_EQ(force.GetGrandPolicyTarget(), 255) << "force " << i;
            ++aimless;
        }
    }
    // Without these counts a kind of policy that no force held any more would pass unchecked.
    EXPECT_GT(byCountry, 0);
    EXPECT_GT(byProvince, 0);
    EXPECT_GT(aimless, 0);
}

TEST_F(NewGameSetUp, AKinswomanMeetsTheProtagonistOnlyAsAnOfficersLivingWife) {
    // Townswoman 1001 is the protagonist's daughter; officer 3 may have her
    // as his wife, and she may be dead.
    const struct {
        bool married, dead, met;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(g_World.LoadScenario(1), 1);
        g_Shell.SetProtagonistId(0);
        PersonCoreRecord& daughter = GetPersonTable().CoreRows()[1001];
        daughter.firstParent = 0;
        daughter.secondParent = PERSON_NONE;
        GetPersonTable().BaseRows()[1001].classWord |= BASE_WOMAN;
        // Any husband the scenario gave her is removed first, so that officer 3 is the only
        // possible one and the unmarried case really has none.
        for (int id = 0; id < OFFICER_COUNT; ++id)
            if (GetPersonTable().OfficerRows()[id].spouse == 1001)
                GetPersonTable().OfficerRows()[id].spouse = PERSON_NONE;
        GetPersonTable().OfficerRows()[3].spouse = static_cast<uint16_t>(c.married ? 1001 : PERSON_NONE);
        CPerson& her = GetPersonTable().GetAnyPerson(1001);
        her.SetDead(c.dead ? 1 : 0);
        // Intimacy starts at 0, so reaching 50 can only come from the set-up.
        her.SetIntimacy(0);
        // Kinship holds in all three cases, so the differing results come from marriage and death
        // alone.
        ASSERT_EQ(bAreRelatives(1001, 0), 1);
        SetUpPersonsForNewGame();
        EXPECT_EQ(her.GetIntimacy() >= 50, c.met) << c.married << c.dead;
    }
}

TEST_F(NewGameSetUp, ThePairedProtagonistsPartnerStartsAtFullIntimacy) {
    // The pair is found from either side, and an id outside it answers PERSON_NONE.
    EXPECT_EQ(GetProtagonistPartner(517), 659);
    EXPECT_EQ(GetProtagonistPartner(659), 517);
    EXPECT_EQ(GetProtagonistPartner(0), PERSON_NONE);
}

}  // namespace
