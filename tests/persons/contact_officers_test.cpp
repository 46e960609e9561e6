/*
 * Checks how ProcessAssignedOfficers picks a contact for each faction slot of a protagonist who
 * serves a merchant house. The tests fill the slots and person list A of the protagonist's table,
 * run the function and read list A at the same index. An empty slot loses its contact, and a
 * contact of class 5 to 7 stays. Otherwise one of the least greedy officers of those classes is
 * drawn at random, and if none is fit the old contact remains. The first fixture levels a force's
 * officers to make each case plain, while the last test relies mostly on the sample's own values.
 */
#include "engine/base.h"
#include "persons/contact_officers.h"
#include "shell/game_shell.h"
#include "tests/world/sample_world.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A merchant's man as protagonist; slot 0 deals with a lord's force whose
// officers are all made of class 3 and greed 3 unless a test says otherwise.
class ContactOfficers : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // Takes the first living member of a merchant house; for anyone else the function under
        // test changes nothing.
        for (int id = 0; id < 800 && me == PERSON_NONE; ++id)
            if (GetAnyPersonById(id).GetFactionKind() == FACTION_KIND_MERCHANT_HOUSE && !GetAnyPersonById(id).bIsDead())
                me = id;
        ASSERT_NE(me, PERSON_NONE);
        g_Shell.SetProtagonistId(me);
        for (int f = 0; f < FORCE_COUNT && force == FACTION_NONE; ++f) {
            uint32_t ids[OFFICER_COUNT];
            // The protagonist is left out of the query, so that no test alters him as one of the
            // officers. Four or more are required because the tests change up to three and the
            // rest stay as background.
            const int n = QueryOfficers(ids, QP_DROP_PROTAGONIST, nullptr, f, PLACE_NONE);
            if (GetForceByIndex(f).IsActive() && n >= 4) {
                force = f;
                officers.assign(ids, ids + n);
            }
        }
        ASSERT_NE(force, FACTION_NONE);
        // Class 3 lies outside 5 to 7, so nobody is fit until a test calls Officer.
        for (int id : officers) {
            GetPerson(id).SetClassBits(3);
            GetPerson(id).SetGreed(3);
        }
        CProtagonist& state = GetProtagonistTable();
        // Slots filled by the sample would otherwise get contacts of their own.
        for (int i = 0; i < 15; ++i) {
            state.SetFactionSlot(i, FACTION_NONE);
            state.SetPersonListA(i, PERSON_NONE);
        }
        state.SetFactionSlot(0, force);
    }
    // k is an index into officers, not a person id.
    void Officer(int k, int cls, int greed) {
        GetPerson(officers[k]).SetClassBits(cls);
        GetPerson(officers[k]).SetGreed(greed);
    }
    static int Contact(int slot) { return GetProtagonistTable().GetPersonListA(slot); }
    int me = PERSON_NONE, force = FACTION_NONE;
    std::vector<int> officers;
};

TEST_F(ContactOfficers, AnEmptySlotForgetsItsContact) {
    // SetUp left slot 3 without a faction, so the contact put there has nothing to belong to.
    GetProtagonistTable().SetPersonListA(3, 17);
    ProcessAssignedOfficers();
    EXPECT_EQ(Contact(3), PERSON_NONE);
}

TEST_F(ContactOfficers, ASlotWithoutFitOfficersKeepsItsContact) {
    struct Case {
        int cls, greed;
    };
    // No officer of class 5..7; officers of class 5..7 who are all greedy.
    for (const Case& c : {Case{3, 0}, Case{5, 2}, Case{7, 3}}) {
        // Only officer 0 changes, the others staying at class 3 and greed 3. In the first case his
        // greed is low but his class wrong; in the other two his class is right but greed 2 or 3
        // is too high.
        Officer(0, c.cls, c.greed);
        GetProtagonistTable().SetPersonListA(0, 1100);
        ProcessAssignedOfficers();
        EXPECT_EQ(Contact(0), 1100) << c.cls << " " << c.greed;
    }
}

TEST_F(ContactOfficers, TheLeastGreedyOfficersOfClassFiveToSevenAreDrawn) {
    Officer(0, 5, 0);
    Officer(1, 6, 1);
    Officer(2, 7, 0);
    // Officers 0 and 2 tie at greed 0 and must both turn up within 39 seeds, while officer 1 with
    // greed 1 must not. The comparison used as index gives 0 for the first and 1 for the other.
    bool seen[2] = {false, false};
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SetRandomSeed(seed);
        // Emptied before every draw, since a fit contact stays and the first one drawn would
        // otherwise last through all seeds.
        GetProtagonistTable().SetPersonListA(0, PERSON_NONE);
        ProcessAssignedOfficers();
        const int c = Contact(0);
        ASSERT_TRUE(c == officers[0] || c == officers[2]) << c;
        seen[c == officers[2]] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(ContactOfficers, AFitContactStaysAndAnUnfitOneIsReplaced) {
    // Greed 3 would keep him from being drawn, yet as the present contact he stays even with a
    // less greedy officer at hand: only class decides that.
    Officer(0, 6, 3);
    Officer(1, 5, 0);
    GetProtagonistTable().SetPersonListA(0, officers[0]);
    ProcessAssignedOfficers();
    EXPECT_EQ(Contact(0), officers[0]);
    Officer(0, 4, 3);  // no longer of class 5..7
    ProcessAssignedOfficers();
    // Officer 1 is the only candidate left, so no seed is needed.
    EXPECT_EQ(Contact(0), officers[1]);
}

TEST_F(ContactOfficers, NothingChangesUnlessHeServesAMerchantHouse) {
    int other = PERSON_NONE;
    for (int id = 0; id < 800 && other == PERSON_NONE; ++id)
        if (GetAnyPersonById(id).GetFactionKind() != FACTION_KIND_MERCHANT_HOUSE && !GetAnyPersonById(id).bIsDead())
            other = id;
    ASSERT_NE(other, PERSON_NONE);
    g_Shell.SetProtagonistId(other);
    ASSERT_NE(GetProtagonistFactionKind(), FACTION_KIND_MERCHANT_HOUSE);
    // A merchant's man would lose this contact, as slot 3 is empty in SetUp; that it survives
    // shows the slots were not processed.
    GetProtagonistTable().SetPersonListA(3, 17);
    ProcessAssignedOfficers();
    EXPECT_EQ(Contact(3), 17);
}

// The sample world's force 1 keeps officers of class 5..7 of greed 0, 0, 1
// and 2: a merchant house dealing with it gets one of the two of greed 0.
using SampleContacts = worldtest::SampleWorldTest;

TEST_F(SampleContacts, TheSampleForceGivesOneOfItsTwoLeastGreedyOfficers) {
    int me = PERSON_NONE;
    for (int id = 0; id < 800 && me == PERSON_NONE; ++id)
        if (GetAnyPersonById(id).GetFactionKind() == FACTION_KIND_MERCHANT_HOUSE && !GetAnyPersonById(id).bIsDead())
            me = id;
    ASSERT_NE(me, PERSON_NONE);
    g_Shell.SetProtagonistId(me);
    struct Officer {
        int id, greed;
    };
    // The force's other officers of classes 5..7 as greedy as officer 18, so
    // that 12 and 15 stand alone at the least greed.
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        CPerson& p = GetPerson(id);
        if (id != 12 && id != 15 && p.GetFactionId() == 1 && IsClassFiveToSeven(p) && p.GetGreed() == 0) p.SetGreed(1);
    }
    // Confirms the sample values the draw rests on, so a change in the sample data fails here by
    // officer id and not as an odd result below.
    for (const Officer& o : {Officer{12, 0}, Officer{15, 0}, Officer{18, 1}, Officer{33, 2}}) {
        ASSERT_EQ(GetPerson(o.id).GetFactionId(), 1) << o.id;
        ASSERT_EQ(IsClassFiveToSeven(GetPerson(o.id)), 1u) << o.id;
        ASSERT_EQ(GetPerson(o.id).GetGreed(), o.greed) << o.id;
    }
    CProtagonist& state = GetProtagonistTable();
    for (int i = 0; i < 15; ++i) {
        state.SetFactionSlot(i, FACTION_NONE);
        state.SetPersonListA(i, PERSON_NONE);
    }
    // Slot 2 deals with force 1, and its contact must appear at index 2 of list A.
    state.SetFactionSlot(2, 1);
    bool seen[2] = {false, false};
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SetRandomSeed(seed);
        state.SetPersonListA(2, PERSON_NONE);
        ProcessAssignedOfficers();
        const int c = state.GetPersonListA(2);
        ASSERT_TRUE(c == 12 || c == 15) << c;
        seen[c == 15] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    g_Shell.SetProtagonistId(PERSON_NONE);
}

}  // namespace
