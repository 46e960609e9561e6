/*
 * Tests how the protagonist gets past a guarded gate, by bribe, bluff, stealth or name, and whom
 * he can then choose to visit. The fixture makes him a wanderer with no fame or titles, so that
 * each test adds just the quality it is about. The recorder works both ways: a test queues the
 * amounts and persons to be picked before the call, and afterwards reads the lines, lists and
 * sounds that came out. Where chance plays a part, the seed is set right before the call.
 */
#include "persons/gates.h"
#include "persons/visit_choice.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "info/person_list.h"
#include "shell/scene_navigator.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/job_types.h"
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

// A wanderer without faction at the gates, with no titles of his own.
class Gates : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a world that was not set up.
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kWanderer);
        worldtest::StripAbilityBonuses(kWanderer);
        // Clears catalogue entries 800 to 863. A title among them can stand in for fame at the
        // gate, as entry 800 does in the bluff test, and would spoil the tests that need an
        // unknown man.
        for (int t = 0; t < 64; ++t) SetProtagonistCatalogueBit(GetCatalogueCategory(800 + t), 800 + t, 0);
        P(kWanderer).SetFame(0);
        P(kWanderer).SetNotoriety(0);
        // The choice of a resident behaves differently when the protagonist comes straight back
        // from a facility, so each test starts with no previous scene.
        g_Navigator.previousKind = SCENE_NONE;
        g_Navigator.previousDestination = DEST_NONE;
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    // Quarter-days since the start.
    static int64_t Steps() { return int64_t{g_World.CWorldHeader::Record().daysElapsed} * 4 + GetQuarter(); }
    static constexpr int kWanderer = 534;
    CTalkRecorder talk;
};

TEST_F(Gates, OnlyAWorkUnderWayMakesItsPersonTheCommissionTarget) {
    int kind = -1;
    for (int k = 0; k < 256 && kind < 0; ++k) {
        // Only the low four bits of the target field are compared; the rest of the byte may hold
        // anything. If no kind matched, -1 would become 255 in the cast below, hence the assertion
        // after the loop.
        const CommissionKindRecord* r = GetCommissionKindRecord(k);
        if (r && (r->target & 0x0F) == 4) kind = k;
    }
    ASSERT_GE(kind, 0);
    constexpr int kTarget = 5;
    CProtagonist& me = GetProtagonistTable();
    me.State().workKind = static_cast<uint8_t>(kind);
    me.State().workTarget = kTarget;
    struct Case {
        int status, target;
    };
    // Kind and target stay the same in every row, so the work status alone decides: 1 and 3 make
    // person 5 the target, 0 and 2 do not. The neighbouring id 6 must be refused in every case.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    for (const Case& c : cases) {
        me.SetWorkStatus(c.status);
        ASSERT_EQ(me.GetWorkStatus(), c.status);
        EXPECT_EQ(IsProtagonistCommissionTarget(kTarget), c.target) << "work status " << c.status;
        EXPECT_EQ(IsProtagonistCommissionTarget(kTarget + 1), 0) << "work status " << c.status;
    }
    me.ClearWork();
}

TEST_F(Gates, ABribeOfTenTensAlwaysWorksAndOneTenOneTimeInTen) {
    int worked = 0;
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        SetProtagonistGold(1000);
        // The amount is entered in tens: 10 costs 100 gold, taking 1000 to 900, and succeeds for
        // every seed tried. An amount of 1 succeeds only when the draw modulo 100 is below 10.
        talk.amounts = {10};
        SetRandomSeed(seed);
        EXPECT_EQ(GateBribe(), 1) << seed;
        EXPECT_EQ(GetProtagonistGold(), 900);
        SetProtagonistGold(1000);
        talk.amounts = {1};
        SetRandomSeed(seed);
        // Makes the bribe's own draw in advance. The seed is then set again so that GateBribe gets
        // the same number, which holds only while the bribe's check is the first to draw from the
        // generator.
        const bool expected = NextRandom() % 100 < 10;
        SetRandomSeed(seed);
        const int in = GateBribe();
        EXPECT_EQ(in, expected ? 1 : 0) << seed;
        worked += in;
    }
    EXPECT_GT(worked, 0);
    EXPECT_LT(worked, 30);
    talk.lines.clear();
    // With 9 gold he can't pay even a single ten, so the attempt ends after three lines and
    // returns 0.
    SetProtagonistGold(9);
    EXPECT_EQ(GateBribe(), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15451", "S15452", "S15453"}));
}

TEST_F(Gates, AFamousProtagonistNeverBluffsHisWayInButIsLetInByName) {
    const int holder = GetPlaceById(0).GetHolderId();
    ASSERT_TRUE(bIsPersonId(holder));
    // With no intimacy, being let in by name below can be put down to fame or title and not to
    // friendship. The two skills are raised for the opposite reason: the bluff must fail in spite
    // of them.
    P(holder).SetIntimacy(0);
    P(kWanderer).SetSkillLevel(7, 5);
    P(kWanderer).SetSkillLevel(13, 5);
    P(kWanderer).SetFame(60);
    for (uint32_t seed = 1; seed < 30; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(GateBluff(holder), 0);
    }
    ASSERT_NE(talk.IndexOf(16047), -1);
    talk.lines.clear();
    EXPECT_EQ(GateGiveName(holder), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15441", "S16041"}));
    // A master title instead of fame: caught at the bluff, let in by name.
    P(kWanderer).SetFame(0);
    // The title replaces the fame, which has just been set to 0. Both routes end as before but
    // with other lines, 16045 for 16047 and 16040 for 16041, so the talk shows which of the two
    // gave him away.
    GrantCatalogueEntry(800, 0);
    ASSERT_EQ(GetProtagonistFameTitle(), 800);
    talk.lines.clear();
    EXPECT_EQ(GateBluff(holder), 0);
    EXPECT_NE(talk.IndexOf(16045), -1);
    EXPECT_EQ(GateGiveName(holder), 1);
    EXPECT_NE(talk.IndexOf(16040), -1);
}

TEST_F(Gates, SneakingInAtStratagemZeroFailsUnlessTheCardIsOwnedAndCostsAQuarterDay) {
    P(kWanderer).SetSkillLevel(7, 0);
    ASSERT_EQ(ProtagonistOwnsCatalogueEntry(1077), 0);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        // Days and quarters are joined into one count so that a change of day does no harm: day 3,
        // quarter 3 is 15 and day 4, quarter 0 is 16, still a difference of 1.
        const int64_t before = Steps();
        EXPECT_EQ(GateSneakIn(), 0);
        EXPECT_EQ(Steps() - before, 1);
    }
    EXPECT_EQ(talk.sounds.back(), 122);
    // The skill is still 0, so the entry alone turns the failure into success. The last sound
    // changes with it, from 122 to 54.
    GrantCatalogueEntry(1077, 0);
    ASSERT_EQ(ProtagonistOwnsCatalogueEntry(1077), 1);
    talk.lines.clear();
    EXPECT_EQ(GateSneakIn(), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15457", "S15458", "S15459"}));
    EXPECT_EQ(talk.sounds.back(), 54);
}

TEST_F(Gates, WithTheCouncilNearTheStewardSpeaksForTheAbsentLordAndTheCountdownRestarts) {
    // An officer of castle 0's force whose home is that castle.
    const int holder = GetPlaceById(0).GetHolderId();
    const int owner = GetPlaceById(0).GetOwnerFactionId();
    int me = PERSON_NONE;
    for (int p = 0; p < 840 && me == PERSON_NONE; ++p)
        if (p != holder && P(p).bExists() && P(p).GetFactionId() == owner && P(p).IsClassInLowerFive()) me = p;
    ASSERT_NE(me, PERSON_NONE);
    g_Shell.SetProtagonistId(me);
    P(me).SetHomePlace(0);
    // Checked before the holder is marked absent: he has to belong to this castle for the steward,
    // speaker 1081, to answer in his place and name him.
    ASSERT_EQ(GetPlaceById(0).IsHolderAtHome(), 1);
    P(holder).SetAbsent(1);
    g_World.CWorldHeader::Record().councilCountdown = 3;
    ASSERT_EQ(HasServiceCountdownRunning(), 1);
    EXPECT_EQ(VisitCastleHolder(0), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15434", "S15435"}));
    EXPECT_EQ(talk.lines[0].speaker, 1081);
    EXPECT_EQ(talk.lines[0].person2, static_cast<uint32_t>(holder));
    // The countdown stood at 3, so a value above 5 can only come from a restart. The exact new
    // length is left open.
    EXPECT_GT(g_World.CWorldHeader::Record().councilCountdown, 5);
}

// Adds nothing to the fixture; it only gives the tests on choosing a person a suite name of their
// own.
class WhomToVisit : public Gates {};

TEST_F(WhomToVisit, ComingStraightBackKeepsTheListAndSkipsTheGreetingUntilACancel) {
    const int owner = GetPlaceById(0).GetOwnerFactionId();
    int resident = PERSON_NONE;
    for (int p = 0; p < 1000 && resident == PERSON_NONE; ++p)
        if (P(p).bExists() && P(p).GetFactionId() == owner && P(p).IsClassInLowerFive()) resident = p;
    ASSERT_NE(resident, PERSON_NONE);
    P(resident).SetHomePlace(0);
    P(resident).SetAbsent(0);
    talk.chosen = {resident};
    EXPECT_EQ(ChooseResident(0), resident);
    EXPECT_EQ(talk.Ids()[0], "S15408");
    // Row 7 is a marker: if the list were built afresh on the return, the scroll position would
    // not survive the second call.
    VisitListParams(0).topRow = 7;
    g_Navigator.previousKind = SCENE_FACILITY;
    g_Navigator.previousDestination = 1;
    talk.lines.clear();
    talk.chosen = {resident};
    EXPECT_EQ(ChooseResident(0), resident);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"C0"}));
    EXPECT_EQ(VisitListParams(0).topRow, 7u);
    talk.lines.clear();
    // The queued choice was used up by the call before, so this one counts as a cancel. That alone
    // brings the greeting back below, though the navigator still says he comes straight from a
    // facility.
    EXPECT_EQ(ChooseResident(0), PERSON_NONE);
    EXPECT_EQ(VisitListCancelled(0), 1);
    talk.lines.clear();
    talk.chosen = {resident};
    EXPECT_EQ(ChooseResident(0), resident);
    EXPECT_EQ(talk.Ids()[0], "S15408");
}

TEST_F(WhomToVisit, AJobForAValuableLeadsToItsAbsentTarget) {
    const int owner = GetPlaceById(0).GetOwnerFactionId();
    int resident = PERSON_NONE;
    for (int p = 0; p < 1000 && resident == PERSON_NONE; ++p)
        if (P(p).bExists() && P(p).GetFactionId() == owner && P(p).IsClassInLowerFive()) resident = p;
    ASSERT_NE(resident, PERSON_NONE);
    P(resident).SetHomePlace(0);
    P(resident).SetAbsent(1);
    // A man in service: only such a one holds an order under way.
    P(kWanderer).SetClassBits(1);
    for (int type : {37, 66, 36}) {
        P(kWanderer).AssignJob(type, resident, 30, 0, resident, 0, FACTION_NONE, PERSON_NONE);
        P(kWanderer).SetJobStatus(1);
        ASSERT_EQ(P(kWanderer).GetJobStatus(), 1) << "under way";
        ASSERT_EQ(P(kWanderer).GetJobTarget(), resident);
        ASSERT_EQ(P(kWanderer).GetJobType(), type);
        talk.lines.clear();
        talk.chosen = {resident};
        EXPECT_EQ(ChooseResident(0), type == 36 ? PERSON_NONE : resident) << type;
        EXPECT_EQ(talk.IndexOf(15464) != -1, type == 36) << type;
    }
    // A reported job keeps its type with status 0: it leads nowhere any more.
    P(kWanderer).AssignJob(37, resident, 30, 0, resident, 0, FACTION_NONE, PERSON_NONE);
    P(kWanderer).SetJobStatus(0);
    ASSERT_EQ(P(kWanderer).GetJobType(), 37);
    talk.lines.clear();
    talk.chosen = {resident};
    EXPECT_EQ(ChooseResident(0), PERSON_NONE);
    EXPECT_NE(talk.IndexOf(15464), -1);
}

TEST_F(WhomToVisit, TheSpouseIsNeverListedAsTownsperson1046) {
    const int town = FIRST_TOWN;
    P(1046).SetHomePlace(town);
    ASSERT_EQ(P(1046).GetHomePlaceId(), town);
    ASSERT_TRUE(P(1046).bExists());
    talk.chosen = {1046};
    EXPECT_EQ(ChooseTownsperson(town), 1046);
    ASSERT_EQ(talk.lines.size(), 2u);
    ASSERT_EQ(talk.lines[1].what, 'C');
    EXPECT_EQ(talk.lines[1].list.back(), 1046u);
    // SetSpouse is reached through the officer type, and the cast is not checked at run time, so
    // the protagonist's id must be that of an officer.
    static_cast<COfficer&>(P(kWanderer)).SetSpouse(1046);
    talk.lines.clear();
    ChooseTownsperson(town);
    for (const TalkLine& l : talk.lines)
        for (uint32_t id : l.list) EXPECT_NE(id, 1046u);
}

TEST_F(WhomToVisit, AFirstHallWithoutOwnerSendsTheVisitorToTheSecond) {
    const int town = FIRST_TOWN;
    CTown& t = GetTownById(town);
    int teacher = PERSON_NONE;
    for (int p = 0; p < 840 && teacher == PERSON_NONE; ++p)
        if (P(p).bExists() && p != kWanderer) teacher = p;
    P(teacher).SetAbsent(0);
    // A hall without owner does not read back as PERSON_NONE but as 1090, so code that looks for
    // an ownerless first hall has to compare with that id. The visitor then goes to the second
    // hall without a word being said.
    t.SetDojoOwner(PERSON_NONE);
    t.SetDojo2Owner(teacher);
    ASSERT_EQ(t.GetDojoOwner(), 1090);
    EXPECT_EQ(ChooseMartialHall(town), teacher);
    EXPECT_TRUE(talk.lines.empty());
}

TEST_F(WhomToVisit, HallLabelsNameTheSwordAndSpearHallsTheSectOrTheOwner) {
    char buffer[64];
    EXPECT_STREQ(MartialHallLabel(1071, buffer, sizeof buffer), Big5C("劍術武館"));
    EXPECT_STREQ(MartialHallLabel(1099, buffer, sizeof buffer), Big5C("槍術武館"));
    // Copied into a string at once, because the buffer is handed to a further call below.
    const std::string townsman = std::string(MartialHallLabel(1000, buffer, sizeof buffer));
    EXPECT_EQ(townsman, P(1000).GetFullName() + Big5C("武館"));
    // The sample's halls: a sect master's, the sword hall and the spear hall.
    EXPECT_EQ(GetTownById(187).GetDojoOwner(), 625);
    ASSERT_TRUE(bIsValidSectIndex(P(625).GetSchool()));
    EXPECT_NE(std::string(MartialHallLabel(625, buffer, sizeof buffer)).find(Big5C("流武館")), std::string::npos);
    EXPECT_EQ(GetTownById(201).GetDojoOwner(), 1071);
    EXPECT_EQ(GetTownById(208).GetDojoOwner(), 1099);
    P(1071).SetAbsent(0);
    EXPECT_EQ(ChooseMartialHall(201), 1071);
}

}  // namespace
