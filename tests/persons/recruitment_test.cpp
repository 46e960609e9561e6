/*
 * Checks how the protagonist wins a person over to his own faction and how he leaves a faction
 * himself. The fixture chooses the protagonist and clears his fame, notoriety and two flags, and
 * each test then sets the traits that bear on its own case. Persuasion is tested directly under
 * fixed seeds, while whole recruitments and departures run with scripted answers and are judged by
 * the recorded lines and the changed world. The tests of leaving share the fixture, including the
 * fixed outcome of fights.
 */
#include "persons/leaving_service.h"
#include "persons/recruitment.h"
#include "engine/base.h"
#include "melee/fight.h"
#include "sim/random_alt.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "ui/game_sound.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Recruitment : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        Use(kOfficer);
        // Fights end with a set result instead of being played out. The setting outlives a test,
        // and one test below changes it to a loss, so the tear-down puts it back.
        SetFixedFightOutcome(1);
    }
    void TearDown() override {
        SetFixedFightOutcome(1);
        SampleWorldTest::TearDown();
    }
    // Makes `me` the protagonist and takes away what would otherwise sway the results. Ability
    // bonuses go so that a skill level set by a test reads back as set. A test that needs fame or
    // the flags must set them after this call, as the test of the upper-class reply does.
    void Use(int me) {
        g_Shell.SetProtagonistId(me);
        worldtest::StripAbilityBonuses(me);
        P(me).SetFame(0);
        P(me).SetNotoriety(0);
        GetProtagonistTable().SetFlag54(6, 0);
        GetProtagonistTable().SetFlag54(17, 0);
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    // A member of another faction than the protagonist's, with a superior.
    int Candidate() const {
        for (int p = 0; p < 840; ++p) {
            CPerson& c = P(p);
            if (p == Me() || !c.bExists() || c.HasNoClass() || !c.IsClassInLowerFive()) continue;
            // A valid superior is required because the resistance test measures the person's
            // likeness to him. The search goes up by id, so the same world gives the same person;
            // callers must check for PERSON_NONE.
            if (c.GetFactionId() == P(Me()).GetFactionId() || !bIsPersonId(c.GetSuperiorId())) continue;
            return p;
        }
        return PERSON_NONE;
    }
    static int Me() { return GetProtagonistId(); }
    static constexpr int kOfficer = 12;
    static constexpr int kWanderer = 534;
    CTalkRecorder talk;
};

// Duty, loyalty and a former relation are set to values that would speak for resistance, yet the
// result must follow from the first roll by itself. This shows that a person without class gets no
// second test.
TEST_F(Recruitment, APersonWithoutClassPassesOnTheFirstRollAlone) {
    const int person = 279;
    ASSERT_TRUE(P(person).HasNoClass());
    P(person).SetDuty(3);
    P(person).SetLoyalty(100);
    P(person).SetFormerRelationFlag(1);
    P(Me()).SetSkillLevel(13, 1);
    for (int intimacy : {0, 30, 60, 100}) {
        P(person).SetIntimacy(intimacy);
        for (uint32_t seed : {3u, 99u, 1234u}) {
            SetRandomSeed(seed);
            // The draw is taken once to learn its value, then the seed is set again so that the
            // persuasion gets the same number. This holds as long as the first roll is the first
            // draw the function makes.
            const int draw = static_cast<int>(RandAlt(100));
            SetRandomSeed(seed);
            // At skill level 1 the power is 20 plus intimacy. Intimacy 60 gives 80, which cannot
            // reach 100 even with a draw of 0; intimacy 100 gives 120, which succeeds for draws up
            // to 20.
            EXPECT_EQ(bPersuadeSucceeds(person), 20 + P(person).GetIntimacy() >= 100 + draw ? 1 : 0) << intimacy;
        }
    }
}

TEST_F(Recruitment, ResistanceByTheSuperiorsLikenessAndTheFormerRelation) {
    // Power 200 passes every first roll; eloquence 5 gives a strength of
    // 150 + RandAlt(70). Duty 3 and a likeness of 6 to his superior make a
    // resistance of 84; a former relation adds 200.
    const int person = Candidate();
    ASSERT_NE(person, PERSON_NONE);
    const int superior = P(person).GetSuperiorId();
    const int mine = P(Me()).GetSuperiorId();
    P(Me()).SetSkillLevel(13, 5);
    ASSERT_EQ(P(Me()).GetSkillLevel(13), 5);
    P(person).SetIntimacy(100);
    P(person).SetDuty(3);
    P(person).SetLoyalty(0);
    P(person).SetFormerVassalFlag(0);
    // The protagonist, his superior and the person all start from the same temper, so the likeness
    // under test comes from the person's own superior.
    for (int id : {person, Me(), mine}) P(id).SetTemperBase(50);
    struct Case {
        int superiorTemper, formerRelation, succeeds;
    } cases[] = {{56, 0, 1}, {56, 1, 0}, {56, 2, 0}, {55, 0, 0}, {50, 0, 0}};
    for (const Case& c : cases) {
        P(superior).SetTemperBase(c.superiorTemper);
        P(person).SetFormerRelationFlag(c.formerRelation);
        // Compatibility is a distance, so a smaller number means closer tempers: 56 against 50
        // gives 6, and 50 against 50 gives 0.
        ASSERT_EQ(GetInnateCompatibility(person, superior), c.superiorTemper - 50);
        for (uint32_t seed = 1; seed < 25; ++seed) {
            SetRandomSeed(seed);
            EXPECT_EQ(bPersuadeSucceeds(person), c.succeeds) << c.superiorTemper << " " << c.formerRelation;
        }
    }
}

TEST_F(Recruitment, ASubVassalCannotTakeAPersonWithSubordinatesOfHisOwn) {
    int person = PERSON_NONE;
    // No list is passed to the query, since only the number of subordinates is wanted.
    for (int p = 0; p < 840 && person == PERSON_NONE; ++p)
        if (p != Me() && P(p).GetFactionId() != P(Me()).GetFactionId() && !P(p).IsClassInUpperSet() &&
            QuerySubordinates(p, nullptr, 0, nullptr, PLACE_NONE, 2) > 0)
            person = p;
    // The sample world need not contain such a person, so one is made from a candidate and a
    // second member of his faction. The assertion after this block confirms that either way he has
    // a subordinate.
    if (person == PERSON_NONE) {
        // A vassal with a man of his own under him.
        person = Candidate();
        ASSERT_NE(person, PERSON_NONE);
        P(person).SetStanding(1, PERSON_NONE);
        for (int q = 0; q < 840; ++q)
            if (q != person && q != Me() && P(q).GetFactionId() == P(person).GetFactionId() &&
                !P(q).IsClassInUpperSet()) {
                P(q).SetStanding(2, person);
                break;
            }
    }
    ASSERT_GT(QuerySubordinates(person, nullptr, 0, nullptr, PLACE_NONE, 2), 0);
    // An upper-class sub-vassal: past the opening, stopped after the roll.
    P(Me()).SetClassBits(6);
    // Standing 2 under his present superior makes the protagonist a sub-vassal, the condition for
    // this refusal.
    P(Me()).SetStanding(2, P(Me()).GetSuperiorId());
    ASSERT_NE(P(Me()).GetVassalStatus(), 0);
    P(person).SetServiceInclination(1);
    // Intimacy 100 and skill level 5 give a power of 200, enough for any first roll, so the
    // attempt gets past it and the refusal comes from the later rule.
    P(person).SetIntimacy(100);
    P(Me()).SetSkillLevel(13, 5);
    const int faction = P(person).GetFactionId();
    EXPECT_EQ(RecruitPersonAction(person, Me(), 0), 0);
    EXPECT_NE(talk.IndexOf(10649), -1);
    // A refusal must leave the person where he was, as well as return 0 and speak its line.
    EXPECT_EQ(P(person).GetFactionId(), faction);
    ASSERT_FALSE(talk.sounds.empty());
    EXPECT_EQ(talk.sounds.back(), 122);
}

TEST_F(Recruitment, IntimacyRisesByHalfTheLikenessAndTwentyFive) {
    const int person = Candidate();
    ASSERT_NE(person, PERSON_NONE);
    for (int temper : {50, 60, 75, 100}) {
        P(Me()).SetTemperBase(50);
        P(person).SetTemperBase(temper);
        // Starting from 0 makes the resulting intimacy equal to the rise itself.
        P(person).SetIntimacy(0);
        // The compatibility is read rather than worked out from the tempers set above, because
        // those are the innate bases and this call need not use them alone. A distance of 0 gives
        // a rise of 50, and 50 gives 25. At 25 the half is cut to 12, so the rise is 37.
        const int c = GetCompatibility(person, Me());
        RaiseIntimacyOnRecruit(person);
        EXPECT_EQ(P(person).GetIntimacy(), (50 - c) / 2 + 25) << temper;
    }
}

TEST_F(Recruitment, RecruitingTheLordOfTheOrderedStrongholdFulfilsTheOrder) {
    // The protagonist heads his force; the lord of another force's castle
    // comes over with his castle.
    const int head = GetFactionById(P(kOfficer).GetFactionId()).GetHeadId();
    // The fixture has already set up another protagonist, so the head of the force must take his
    // place before anything is set on him.
    Use(head);
    int castle = PLACE_NONE;
    for (int p = 0; p < FIRST_TOWN && castle == PLACE_NONE; ++p) {
        CPlace& pl = GetPlaceById(p);
        const int holder = pl.GetHolderId();
        // The holder must be of the upper classes but not the head of his force, and must belong
        // to another faction than the protagonist.
        if (pl.GetOwnerFactionId() != P(head).GetFactionId() && bIsPersonId(holder) && holder != head &&
            !P(holder).IsClassInTopSet() && P(holder).IsClassInUpperSet())
            castle = p;
    }
    ASSERT_NE(castle, PLACE_NONE);
    const int lord = GetPlaceById(castle).GetHolderId();
    // The job names the castle as its target and is marked as under way. Recruiting the castle's
    // lord should then complete it without a separate conquest.
    P(head).AssignJob(28, head, 30, 0, castle, 0, P(head).GetFactionId(), PERSON_NONE);
    P(head).SetJobStatus(1);
    P(lord).SetServiceInclination(1);
    P(lord).SetIntimacy(100);
    // No duty, loyalty or former relation holds him back, while full intimacy and skill level 5
    // carry the first roll. The test is about the order, not about the chance of persuading him.
    P(lord).SetDuty(0);
    P(lord).SetLoyalty(0);
    P(lord).SetFormerRelationFlag(0);
    P(head).SetSkillLevel(13, 5);
    GetPlaceById(P(lord).GetHomePlaceId()).SetBattleFlag(0);
    SetRandomSeed(5);
    talk.answers = {1};
    ASSERT_EQ(RecruitPersonAction(lord, head, 0), 1);
    // The castle must have come over with its lord, or the finished job checked next would prove
    // nothing.
    ASSERT_EQ(GetPlaceById(castle).GetOwnerFactionId(), P(head).GetFactionId());
    EXPECT_EQ(P(head).GetJobStatus(), 3);
    EXPECT_EQ(P(head).GetJobResult(), 1);
}

// An upper-class person answers in two lines, the second left standing under
// the yes/no popup; the months of hostility are named only when there are any.
TEST_F(Recruitment, TheUpperClassReplyLeavesItsSecondLineUnderThePopup) {
    const int mine = P(Me()).GetFactionId();
    int person = PERSON_NONE;
    for (int p = 0; p < 840 && person == PERSON_NONE; ++p) {
        const int g = P(p).GetFactionId();
        if (P(p).bExists() && (P(p).GetClass() == 6 || P(p).GetClass() == 7) && bIsForceFactionId(g) && g != mine)
            person = p;
    }
    ASSERT_NE(person, PERSON_NONE);
    const int g = P(person).GetFactionId();
    ASSERT_TRUE(bIsForceFactionId(mine));
    CFaction& f = GetFactionById(mine);
    const int head = f.GetHeadId();
    P(Me()).SetClass(6, 1, 1);
    P(Me()).SetFame(100);
    P(Me()).SetSkillLevel(13, 5);
    // The fixture cleared these two flags, so they are set again here, together with the fame and
    // class this conversation needs.
    GetProtagonistTable().SetFlag54(6, 1);
    GetProtagonistTable().SetFlag54(17, 1);
    P(person).SetServiceInclination(1);
    P(person).SetDuty(0);
    P(person).SetLoyalty(0);
    P(person).SetFormerRelationFlag(0);
    GetPlaceById(P(person).GetHomePlaceId()).SetBattleFlag(0);
    // The first three rows show that neither a term nor months of hostility changes the pair of
    // messages; the allied relation alone selects the other pair.
    struct Case {
        int relation, term, hostility;
        uint32_t first, second;
    } cases[] = {
        {0, 0, 0, 16497, 16498},
        {0, 0, 7, 16497, 16498},
        {0, 3, 0, 16497, 16498},
        {RELATION_ALLIED, 0, 0, 16507, 16508},
    };
    for (const Case& c : cases) {
        f.SetRelationStatus(g, c.relation);
        f.SetAllianceTerm(g, c.term);
        f.SetHostilityMonths(g, c.hostility);
        P(person).SetIntimacy(100);
        // The stale 777 would show up in the last check if the line did not set its own number.
        // With 7 months of hostility the recorded number must be 7.
        g_MessageText.SetNumberArg(777, 0);  // left over from an earlier line
        SetRandomSeed(5);
        talk.lines.clear();
        talk.answers = {0};  // the popup: No
        ASSERT_EQ(RecruitPersonAction(person, head, 0), 0) << c.hostility;
        // Whatever is said before the reply is skipped, and the lines are compared from there to
        // the end, so an extra line after the popup would fail the test.
        const int at = talk.IndexOf(c.first);
        ASSERT_GE(at, 0) << c.relation << " " << c.term << " " << c.hostility;
        const std::vector<std::string> ids = talk.Ids();
        EXPECT_EQ(
            std::vector<std::string>(ids.begin() + at, ids.end()),
            (std::vector<std::string>{"S" + std::to_string(c.first), "H" + std::to_string(c.second), "Y0", "S16511"}))
            << c.relation << " " << c.term << " " << c.hostility;
        EXPECT_EQ(talk.lines[static_cast<size_t>(at) + 1].speaker, person);
        if (c.hostility) {
            EXPECT_EQ(talk.lines[static_cast<size_t>(at) + 1].number0, static_cast<uint32_t>(c.hostility));
        }
    }
}

// Takes over the fixture unchanged and gives these tests a suite name of their own.
class LeavingService : public Recruitment {};

TEST_F(LeavingService, DecliningTheBandFightKeepsHimInTheBandWithTheMusicBack) {
    int member = PERSON_NONE;
    for (int p = 0; p < 840 && member == PERSON_NONE; ++p)
        if (P(p).GetFactionKind() == FACTION_KIND_MOUNTAIN_BAND && P(p).IsClassInLowerFive()) member = p;
    ASSERT_NE(member, PERSON_NONE);
    Use(member);
    const int band = P(member).GetFactionId();
    const int head = GetFactionById(band).GetHeadId();
    g_GameSound.SwitchBGM(3, 1, 0);
    // The number is read back after the switch, so the later comparison rests on what the sound
    // object reports rather than on the argument passed.
    const int music = g_GameSound.GetBGMNum();
    talk.answers = {0};
    // Answer 0 declines the fight: the call reports that he did not leave, and his faction and the
    // music stay as they were.
    EXPECT_EQ(LeaveService(head), 0);
    EXPECT_EQ(P(member).GetFactionId(), band);
    EXPECT_EQ(g_GameSound.GetBGMNum(), music);
    EXPECT_EQ(talk.Ids().back(), "S6108");
    // Losing the fight ends the game.
    talk.lines.clear();
    talk.answers = {1};
    // The fight is lost by setting the outcome, and the fight routine is called directly so that
    // its own result can be checked. The end of the game shows as a request code other than 0 in
    // the shell.
    SetFixedFightOutcome(0);
    EXPECT_EQ(LeaveBandFight(head), 1);
    EXPECT_NE(g_Shell.nGetRequestCode(), 0u);
    EXPECT_NE(talk.IndexOf(6115), -1);
}

TEST_F(LeavingService, AMerchantWithoutGoodsOrSpouseMovesToTheSeatTownAndHisSlotsEmpty) {
    Use(41);
    ASSERT_EQ(GetProtagonistFactionKind(), FACTION_KIND_MERCHANT_HOUSE);
    GetProtagonistTable().ClearGoods();
    static_cast<COfficer&>(P(41)).SetSpouse(PERSON_NONE);
    // One slot is filled beforehand so that emptying the slots has something to clear; 121 is the
    // raw value of an empty slot.
    GetProtagonistTable().SetFactionSlot(0, 3);
    // The seat town is worked out from his present home, so this must come before he leaves and
    // his home changes.
    const int seat = CountryToTownId(GetPlaceById(P(41).GetHomePlaceId()).GetCountryId());
    const int head = GetFactionById(P(41).GetFactionId()).GetHeadId();
    ASSERT_NE(head, 41);
    EXPECT_EQ(LeaveService(head), 1);
    EXPECT_EQ(P(41).GetHomePlaceId(), seat);
    EXPECT_FALSE(bIsValidFactionId(P(41).GetFactionId()));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(GetProtagonistTable().GetFactionSlotRaw(i), 121) << i;
    // The tie to his old head is kept on the head's own record, as a former vassal and a former
    // relation.
    EXPECT_EQ(P(head).GetFormerVassalFlag(), 2);
    EXPECT_EQ(P(head).GetFormerRelationFlag(), 1);
}

TEST_F(LeavingService, ASubVassalLeavesHisSubordinatesUntouched) {
    const int superior = P(kOfficer).GetSuperiorId();
    // When he has no valid superior, the head of his faction serves as one, so that he is a
    // sub-vassal in either case.
    P(kOfficer).SetStanding(2,
                            bIsPersonId(superior) ? superior : GetFactionById(P(kOfficer).GetFactionId()).GetHeadId());
    ASSERT_EQ(P(kOfficer).GetVassalStatus(), 2);
    int man = PERSON_NONE;
    for (int q = 0; q < 840 && man == PERSON_NONE; ++q)
        if (q != kOfficer && P(q).GetFactionId() == P(kOfficer).GetFactionId() && P(q).IsClassInLowerFive()) man = q;
    ASSERT_NE(man, PERSON_NONE);
    // The man is placed directly under the leaving officer and his flag is cleared first, so a
    // change made by the departure would show.
    P(man).SetStanding(3, kOfficer);
    P(man).SetFormerVassalFlag(0);
    const int faction = P(man).GetFactionId();
    const int head = GetFactionById(faction).GetHeadId();
    EXPECT_EQ(LeaveService(head), 1);
    EXPECT_EQ(P(man).GetFormerVassalFlag(), 0);
    EXPECT_EQ(P(man).GetFactionId(), faction);
    // Message 10512 must not be spoken at all during this departure.
    EXPECT_EQ(talk.IndexOf(10512), -1);
}

}  // namespace
