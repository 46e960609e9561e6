/*
 * Tests sparring with persons of the sample and playing music for them: refusals, the intimacy
 * gained, presents, the effect of an instrument and a castle offered for one. Some tests run a
 * whole action through SparAction or PlayMusicAction, others call a single stage with a
 * hand-filled CFightParty or chosen instruments. Elapsed time is measured with Steps, possessions
 * are set with Instruments and speech is read from the recorder. Fights have a fixed outcome,
 * which the fixture sets before and after each test.
 */
#include "persons/music.h"
#include "persons/sparring.h"
#include "engine/base.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A wanderer without faction spars and plays for the sample's persons.
class SparringAndMusic : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kWanderer);
        worldtest::StripAbilityBonuses(kWanderer);
        SetFixedFightOutcome(1);
        // The result is dropped on purpose: taking the count starts it afresh, so a later reading
        // covers this test alone.
        nTakeFightCount();
    }
    void TearDown() override {
        SetFixedFightOutcome(1);
        SampleWorldTest::TearDown();
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    // Counts time in quarters of a day: day 10, quarter 3 gives 43, and a full day adds 4. The day
    // is widened before the multiplication so that the product cannot overflow 32 bits.
    static int64_t Steps() { return int64_t{g_World.CWorldHeader::Record().daysElapsed} * 4 + GetQuarter(); }
    // Gives him the instruments (in play or not) and no other.
    static void Instruments(std::vector<int> ids, int inPlay) {
        for (int id = 0; id < ITEM_COUNT; ++id) {
            CItem& it = GetItemById(id);
            if (it.GetCategory() != 2) continue;
            if (it.GetOwner() == kWanderer) it.ClearOwner();
            if (!it.IsUnique()) it.SetCount(0);
        }
        for (int id : ids) {
            CItem& it = GetItemById(id);
            if (it.IsUnique()) it.SetOwner(kWanderer);
            else it.SetCount(1);
            it.SetInPlay(inPlay);
        }
    }
    static constexpr int kWanderer = 534;
    CTalkRecorder talk;
};

TEST_F(SparringAndMusic, AtHealth29EveryoneRefusesAndNothingElseHappens) {
    GetProtagonistTable().SetHealth(29);
    ASSERT_EQ(GetProtagonistTable().GetHealth(), 29);
    for (int person : {12, 40, 600, 1000}) {
        talk.lines.clear();
        // Time and intimacy are read afresh for each person, so that a change is pinned on the
        // person who caused it.
        const int64_t before = Steps();
        const int intimacy = P(person).GetIntimacy();
        EXPECT_EQ(SparAction(person, 0), 0) << person;
        ASSERT_EQ(talk.lines.size(), 1u) << person;
        EXPECT_EQ(talk.lines[0].speaker, person);
        EXPECT_EQ(Steps(), before);
        EXPECT_EQ(P(person).GetIntimacy(), intimacy);
    }
    // Covers all four calls together: none of them got as far as a fight.
    EXPECT_EQ(nTakeFightCount(), 0);
}

TEST_F(SparringAndMusic, AnOfficerOfIntimacyZeroSpiritTwoPreferenceZeroGains24) {
    const int officer = 12;
    P(officer).SetIntimacy(0);
    P(officer).SetSpirit(2);
    P(officer).SetPreference(0);
    CFightParty party;
    party.nResult = 1;
    AfterSpar(officer, party, 0);
    // Four times what the same party gives person 1000 below, so the officer's own traits make up
    // the rest.
    EXPECT_EQ(P(officer).GetIntimacy(), 24);
    // A townsperson gains the base only.
    P(1000).SetIntimacy(0);
    AfterSpar(1000, party, 0);
    EXPECT_EQ(P(1000).GetIntimacy(), 6);
}

TEST_F(SparringAndMusic, HisOwnDiscipleBeatenGivesAPresentOneTimeInFiveAndNeverAsksToBeOne) {
    const int disciple = 12;
    // The cast is valid only because person 12 is an officer. With another id, check that first.
    static_cast<COfficer&>(P(disciple)).SetSwordMaster(kWanderer);
    ASSERT_EQ(P(disciple).GetSwordMaster(), kWanderer);
    P(disciple).SetPreference(0);
    int presents = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        P(disciple).SetIntimacy(100);
        talk.lines.clear();
        // The seed is set twice. The first time its first draw is used up to predict the present
        // (19 gives one, 20 does not), the second time ConcludeSpar gets the same draw. This holds
        // only while the present is decided by the first draw ConcludeSpar makes, so a draw added
        // before it breaks the test.
        SetRandomSeed(seed);
        const bool expected = NextRandom() % 100 < 20;
        SetRandomSeed(seed);
        CFightParty party;
        party.nResult = 0;
        ConcludeSpar(disciple, party, 0);
        EXPECT_EQ(talk.IndexOf(16356), -1) << seed;
        const bool present = talk.IndexOf(16350) != -1;
        EXPECT_EQ(present, expected) << seed;
        presents += present;
    }
    // Sixty rounds at 20 in 100 give about 12 presents. The wide bounds only make sure that both
    // outcomes occurred, as the exact match is checked per seed.
    EXPECT_GT(presents, 0);
    EXPECT_LT(presents, 30);
}

TEST_F(SparringAndMusic, ABoutLostWhileInstructingShowsTheOpponentsVitality) {
    CFightParty party;
    party.nResult = 1;
    // Only entry 2 is given a value here, so the 37 in the line shows that this entry was the one
    // read.
    party.healthAfter[2] = 37;
    EXPECT_EQ(ShowSparResult(party, 1, 12), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S16344"}));
    EXPECT_EQ(talk.lines[0].number0, 37u);
}

TEST_F(SparringAndMusic, InstrumentsOnlyOutOfPlayGiveTheNoInstrumentLine) {
    Instruments({110, 185}, 0);
    // Cleared so that S10597, the refusal after an earlier performance, cannot take the place of
    // the expected line.
    P(12).SetTeaParty(0);
    EXPECT_EQ(PlayMusicAction(12), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10596"}));
}

TEST_F(SparringAndMusic, HalvedEffectsNeverFallToZeroAndAGradeBelowTheCutCountsAsNothing) {
    // An officer of taste 3 (appeal 5) with music 4 of his own: the plain
    // effect is his grade step, 0..3 for the lower instruments.
    const int officer = 12;
    P(officer).SetPreference(3);
    P(officer).SetSkillLevel(14, 4);
    ASSERT_EQ(P(officer).GetRawSkillLevel(14), 4);
    int small = 0;
    for (int item : {10, 110, 185, 218, 251}) {
        const int plain = nMusicEffect(officer, item, 0, 0);
        const int halved = nMusicEffect(officer, item, 0, 1);
        small += plain <= 3;
        // Halving rounds down but stops at 1: a plain 0, 1 or 3 gives 1, and 5 gives 2.
        EXPECT_EQ(halved, plain / 2 < 2 ? 1 : plain / 2) << item;
        if (plain <= 3) {
            EXPECT_EQ(halved, 1) << item;
        }
    }
    // Makes sure that the lower limit was really put to use by at least two of the five
    // instruments.
    EXPECT_GE(small, 2);
    // A head (base class 8) and a grade-0 instrument: the factor g - 4 is
    // below 0 and the effect 0 (1 halved), not a wrapped huge number.
    int head = PERSON_NONE;
    for (int p = 0; p < 1000 && head == PERSON_NONE; ++p)
        if (P(p).bExists() && P(p).GetBaseClass() == 8) head = p;
    ASSERT_NE(head, PERSON_NONE);
    P(head).SetIntimacy(0);
    EXPECT_EQ(nMusicEffect(head, 10, 0, 0), 0);
    EXPECT_EQ(nMusicEffect(head, 10, 0, 1), 1);
    // The call also adds its effect to the intimacy, so it is no mere query: from 0, the two calls
    // added 0 and 1.
    EXPECT_EQ(P(head).GetIntimacy(), 1);
}

TEST_F(SparringAndMusic, ACovetedInstrumentNeedsTwoUniqueOnesInPlay) {
    const int lover = 12;
    P(lover).SetGreed(0);
    SetProtagonistCalling(4);
    P(kWanderer).SetSkillLevel(14, 2);
    Instruments({185, 110}, 1);
    // He owns two instruments in play and still nothing is coveted. Replacing 110 by 218 below is
    // enough to change that.
    EXPECT_EQ(FindCovetedInstrument(lover, 185), ITEM_NONE);
    Instruments({185, 218}, 1);
    EXPECT_EQ(FindCovetedInstrument(lover, 185), 218);
    // The answer is the instrument that is not being played, whichever of the two that is.
    EXPECT_EQ(FindCovetedInstrument(lover, 218), 185);
    // The same two instruments give nothing under calling 0, so the calling is a condition of its
    // own.
    SetProtagonistCalling(0);
    EXPECT_EQ(FindCovetedInstrument(lover, 185), ITEM_NONE);
}

TEST_F(SparringAndMusic, ARefusedCastleOfferReturnsZeroAndChangesNothing) {
    int castle = PLACE_NONE;
    for (int p = 0; p < FIRST_TOWN && castle == PLACE_NONE; ++p)
        if (bIsPersonId(GetPlaceById(p).GetHolderId())) castle = p;
    ASSERT_NE(castle, PLACE_NONE);
    const int lord = GetPlaceById(castle).GetHolderId();
    Instruments({251}, 1);
    // An answer of 1 does not accept here: the talk ends with S7682, and instrument and castle
    // stay with their owners.
    talk.answers = {1, 1};
    EXPECT_EQ(OfferCastleForInstrument(251, lord, castle), 0);
    EXPECT_EQ(talk.Ids().back(), "S7682");
    EXPECT_EQ(GetItemById(251).GetOwner(), kWanderer);
    EXPECT_EQ(GetPlaceById(castle).GetHolderId(), lord);
}

TEST_F(SparringAndMusic, ALordOffersACastleForACovetedInstrumentAndARefusalStillSpendsTheDay) {
    // A commoner musician with two instruments of grade 7 in play plays the
    // dearer for a lord; the lord covets the other and offers a castle.
    // A lord whose force holds castles he does not live in, all of them
    // strong and well supplied.
    int lord = PERSON_NONE;
    // Takes the first faction whose head is of class 8 and which owns a castle other than his
    // home, since the offer needs one to spare.
    for (int f = 0; f < FORCE_COUNT && lord == PERSON_NONE; ++f) {
        const int head = GetFactionById(f).GetHeadId();
        if (!bIsPersonId(head) || P(head).GetClass() != 8) continue;
        int castles = 0;
        for (int p = 0; p < FIRST_TOWN; ++p)
            castles += GetPlaceById(p).GetOwnerFactionId() == f && p != P(head).GetHomePlaceId();
        if (castles > 0) lord = head;
    }
    ASSERT_NE(lord, PERSON_NONE);
    for (int p = 0; p < FIRST_TOWN; ++p) {
        CPlace& pl = GetPlaceById(p);
        if (pl.GetOwnerFactionId() != P(lord).GetFactionId()) continue;
        pl.SetSoldiers(9000);
        pl.SetProvisions(9000);
        pl.SetBattleFlag(0);
        // He holds it himself, without a castellan.
        if (p != P(lord).GetHomePlaceId()) pl.SetHolderId(lord);
    }
    P(lord).SetGreed(0);
    P(lord).SetIntimacy(0);
    P(lord).SetTeaParty(0);
    P(lord).SetFormerRelationFlag(0);
    GetFactionById(P(lord).GetFactionId()).SetStateTimer(0);
    GetFactionById(P(lord).GetFactionId()).SetStateMode(0);
    SetProtagonistCalling(4);
    P(kWanderer).SetSkillLevel(14, 2);
    Instruments({255, 251}, 1);
    // The coveted instrument and the castle are checked one by one first. If the whole action
    // fails below, the fault then lies beyond these two choices.
    ASSERT_EQ(FindCovetedInstrument(lord, 255), 251);
    const int offered = PickCastleForInstrument(lord, 251);
    ASSERT_TRUE(bIsValidPlaceId(offered));
    talk.lines.clear();
    talk.answers = {1, 1};
    const int64_t before = Steps();
    // The return value is 1 in spite of the refusal, because the performance itself took place. It
    // also closes with S16374 and costs 4 quarters like any other.
    EXPECT_EQ(PlayMusicAction(lord), 1);
    EXPECT_NE(talk.IndexOf(7680), -1);
    EXPECT_NE(talk.IndexOf(7682), -1);
    EXPECT_EQ(talk.Ids().back(), "S16374");
    EXPECT_EQ(Steps() - before, 4);
    EXPECT_EQ(GetItemById(251).GetOwner(), kWanderer);
}

TEST_F(SparringAndMusic, APerformanceTakesADayAndSetsTheTeaParty) {
    const int person = 12;
    P(person).SetTeaParty(0);
    P(person).SetIntimacy(0);
    // With a single instrument there is no second one to covet, so the evening runs without an
    // offer.
    Instruments({110}, 1);
    const int64_t before = Steps();
    EXPECT_EQ(PlayMusicAction(person), 1);
    EXPECT_EQ(talk.Ids().front(), "S10599");
    EXPECT_EQ(talk.Ids().back(), "S16374");
    EXPECT_EQ(Steps() - before, 4);
    EXPECT_EQ(P(person).bHasTeaParty(), 1);
    talk.lines.clear();
    // The flag set by the first performance blocks the second, which returns 0 before anything is
    // played.
    EXPECT_EQ(PlayMusicAction(person), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10597"}));
}

}  // namespace
