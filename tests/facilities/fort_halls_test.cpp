#include "engine/screen_buffer.h"
#include "facilities/fort_halls.h"
#include "tests/facilities/military_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "tests/ui/dissolve_watch.h"
#include "world/calendar.h"
#include "world/commissions.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "ui/message_text.h"
#include "world/world_data.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using facilitytest::HeldPlace;
using facilitytest::MilitaryFacilityTest;

// The protagonist, a lord's man of the upper set, visits a mountain band's
// chief in his hall.
class FortHalls : public MilitaryFacilityTest {
protected:
    void SetUp() override {
        MilitaryFacilityTest::SetUp();
        mountain = HeldPlace(FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT);
        sea = HeldPlace(FIRST_SEA_FORT, PLACE_COUNT);
        for (int id = 0; id < CASTLE_COUNT && lordCastle == PLACE_NONE; ++id) {
            const int f = GetPlaceById(id).GetOwnerFactionId();
            if (GetFactionKind(f) == FACTION_KIND_FORCE && GetPlaceById(id).GetHolderId() != facilitytest::kHero)
                lordCastle = id;
        }
        ASSERT_NE(mountain, PLACE_NONE);
        ASSERT_NE(sea, PLACE_NONE);
        ASSERT_NE(lordCastle, PLACE_NONE);
        Hero().ClearJob();
        Hero().SetFaction(GetPlaceById(lordCastle).GetOwnerFactionId());
        Hero().SetClassBits(7);
        ASSERT_TRUE(Hero().IsClassInUpperSet());
        SetProtagonistGold(5000000);
        AnswerEverything();
    }
    CPerson& Keeper(int place) { return GetAnyPersonById(GetPlaceById(place).GetHolderId()); }
    // The first merchant house with a head: the rival.
    static int RivalHouse() {
        for (int f = FIRST_MERCHANT_HOUSE_FACTION; f < FIRST_MOUNTAIN_BAND_FACTION; ++f)
            if (bIsPersonId(GetFactionById(f).GetHeadId())) return f;
        return FACTION_NONE;
    }
    // The rival's project 1 at 0, which the keeper's band is asked to
    // hinder; the band likes the protagonist's house better than the rival,
    // so with eloquence 5 the roll always wins.
    void ReadyRivalProject(int keeper, int rival) {
        CProtagonist& s = GetProtagonistTable();
        if (!bIsValidFactionId(s.GetProjectFaction(0))) s.SetProjectFaction(0, FIRST_MERCHANT_HOUSE_FACTION);
        s.SetProjectFaction(1, rival);
        s.SetProjectValue(1, 0);
        s.SetProjectAmount(1, 5000);
        Hero().SetSkillLevel(13, 5);
        CFaction& band = GetFactionById(GetAnyPersonById(keeper).GetFactionId());
        band.SetFriendship(GetProtagonistFactionId(), 15);
        band.SetFriendship(rival, 5);
        ASSERT_GT(band.GetFriendship(GetProtagonistFactionId()), band.GetFriendship(rival));
        ASSERT_GE(s.nCountProjects(), 2);
    }
    int mountain = PLACE_NONE, sea = PLACE_NONE, lordCastle = PLACE_NONE;
    CTalkRecorder talk;
};

TEST_F(FortHalls, RowsThatAreNeverShownAndTheWorkForALord) {
    auto hall = Visit<CBanditHallScene>(mountain);
    ASSERT_EQ(hall->GetAudienceMode(), 2);
    uint32_t visitor[CFortHallScene::kVisitorRows] = {};
    hall->FillVisitorMenuFlags(visitor);
    EXPECT_EQ(visitor[3], 0u) << "襲擊";
    EXPECT_EQ(visitor[7], 0u) << "船標 for a mountain band's keeper";
    EXPECT_EQ(visitor[10], 0u);
    EXPECT_EQ(visitor[11], 0u);
    EXPECT_EQ(visitor[9], 1u) << "委託工作 for a lord's man of the upper set";
    uint32_t vassal[CFortHallScene::kVassalRows] = {};
    hall->FillVassalMenuFlags(vassal);
    EXPECT_EQ(vassal[5], 0u) << "慫恿謀反";
    // A water-band keeper offers the ship pass to a ranked stranger.
    Hero().SetFaction(FACTION_NONE);
    Hero().SetClassBits(1);
    auto mansion = Visit<CPirateMansionScene>(sea);
    mansion->FillVisitorMenuFlags(visitor);
    EXPECT_EQ(visitor[7], 1u);
    EXPECT_EQ(visitor[9], 0u);
    EXPECT_EQ(visitor[8], 0u);
}

TEST_F(FortHalls, WorkPricesAndTheTargetsByFactionKind) {
    for (int i : {0, 30, 100}) {
        EXPECT_EQ(GetBandWorkPrice(15, i), (500 - i) * 10);
        EXPECT_EQ(GetBandWorkPrice(82, i), (500 - i) * 10);
        for (int t : {16, 17, 18, 83, 84}) EXPECT_EQ(GetBandWorkPrice(t, i), (800 - i) * 5 * 10) << t;
    }
    uint32_t shown[4];
    FillWorkMenuFlags(shown);
    EXPECT_EQ(shown[2], 1u) << "謠言 for a lord";
    for (int id : ListBandWorkTargets()) EXPECT_TRUE(bIsCastleId(id)) << id;
    EXPECT_FALSE(ListBandWorkTargets().empty());
    // A water band commissions against sea forts, without rumours.
    Hero().SetFaction(GetPlaceById(sea).GetOwnerFactionId());
    FillWorkMenuFlags(shown);
    EXPECT_EQ(shown[2], 0u);
    ASSERT_FALSE(ListBandWorkTargets().empty());
    for (int id : ListBandWorkTargets()) {
        EXPECT_TRUE(bIsSeaFortId(id)) << id;
        EXPECT_NE(GetPlaceById(id).GetOwnerFactionId(), Hero().GetFactionId());
    }
}

TEST_F(FortHalls, SabotageOnAnOrderLowersTheDefenceIn20Days) {
    const int keeper = GetPlaceById(mountain).GetHolderId();
    const int target = ListBandWorkTargets().front();
    CPlace& t = GetPlaceById(target);
    t.SetDefence(200);
    Hero().StartJob(16, PERSON_NONE, target, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    Keeper(mountain).SetIntimacy(40);
    const int gold = GetProtagonistGold();
    const int day = GetYearIndex() * 360 + (GetMonth() - 1) * 30 + GetDay();
    CommissionWorkAction(keeper);
    EXPECT_EQ(gold - GetProtagonistGold(), (800 - 40) * 5 * 10);
    EXPECT_EQ(GetYearIndex() * 360 + (GetMonth() - 1) * 30 + GetDay() - day, 20);
    const TalkLine* said = talk.Find(6669);
    ASSERT_NE(said, nullptr);
    const int n = static_cast<int>(said->number0);
    EXPECT_GE(n, 8);
    EXPECT_LE(n, 15);
    EXPECT_EQ(Hero().GetJobStatus(), 3);
    EXPECT_EQ(Hero().GetJobResult(), n);
}

// The band's investigation on an order marks the castle investigated with
// everything known: the first month's fading keeps it.
TEST_F(FortHalls, AnInvestigationOutlastsTheFirstMonthsFading) {
    const int keeper = GetPlaceById(mountain).GetHolderId();
    const int target = ListBandWorkTargets().front();
    CPlace& t = GetPlaceById(target);
    t.SetIntelLevel(0);
    for (int d = 0; d < 3; ++d) t.SetIntelDetail(d, 0);
    Hero().StartJob(15, PERSON_NONE, target, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    CommissionWorkAction(keeper);
    ASSERT_NE(talk.Find(6668), nullptr);
    EXPECT_EQ(t.GetIntelLevel(), 3);
    t.DecayIntel(1);  // a month's fading
    EXPECT_EQ(t.GetIntelLevel(), 2);
    for (int d = 1; d < 3; ++d) EXPECT_EQ(t.GetIntelDetail(d), 2) << d;
}

TEST_F(FortHalls, ARequestDuringTheTwentyDaysBooksNothing) {
    const int keeper = GetPlaceById(mountain).GetHolderId();
    const int target = ListBandWorkTargets().front();
    GetPlaceById(target).SetDefence(200);
    Hero().StartJob(16, PERSON_NONE, target, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    g_Shell.RequestLeave(0);
    CommissionWorkAction(keeper);
    const int code = g_Shell.nGetRequestCode();
    g_Shell.ClearRequest();
    EXPECT_NE(code, 0);
    // Paid and asked for, then nothing told or booked.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q6658", "S6659", "S6665", "Q6666"}));
    EXPECT_EQ(talk.Find(6669), nullptr);
    EXPECT_EQ(Hero().GetJobStatus(), 1);
}

TEST_F(FortHalls, ObstructionCostsFiftyThousandAndItsChance) {
    CProtagonist& s = GetProtagonistTable();
    const int keeper = GetPlaceById(mountain).GetHolderId();
    const int rival = RivalHouse();
    ASSERT_NE(rival, FACTION_NONE);
    const int head = GetFactionById(rival).GetHeadId();
    struct Case {
        int mine, theirs, chance;
    } cases[] = {{5, 0, 90}, {3, 3, 50}, {0, 5, 10}};
    for (const Case& c : cases) {
        GetAnyPersonById(keeper).SetSkillLevel(7, c.mine);
        GetAnyPersonById(head).SetSkillLevel(7, c.theirs);
        EXPECT_EQ(GetObstructionChance(keeper, rival), c.chance);
    }
    // One rival project at 0: the question 5193, then 50000 gold and a value.
    ReadyRivalProject(keeper, rival);
    if (HasFatalFailure()) return;
    const int gold = GetProtagonistGold();
    talk.answers = {1, 1};
    RequestObstructionAction(keeper);
    ASSERT_EQ(talk.Find(5199), nullptr) << "eloquence 5 outweighs the friendship";
    EXPECT_EQ(talk.Ids()[0], "Q5193");
    EXPECT_EQ(gold - GetProtagonistGold(), 50000);
    const int value = s.GetProjectValue(1);
    EXPECT_TRUE(value == 1000 || value == 150);
    EXPECT_EQ(s.GetProjectAmount(1), 5000 - value);
}

// A paid obstruction: the hall dissolves to black and straight back, with
// the sound between, and is not seen in between.
TEST_F(FortHalls, AnObstructionDissolvesToBlackAndBack) {
    ASSERT_NE(g_Shell.IsScreenEffectsOn(), 0);
    auto hall = Visit<CBanditHallScene>(mountain);
    const int keeper = GetPlaceById(mountain).GetHolderId();
    ReadyRivalProject(keeper, RivalHouse());
    if (HasFatalFailure()) return;
    const int gold = GetProtagonistGold();
    talk.answers = {1, 1};
    dissolvetest::DissolveWatch watch;
    watch.Start();
    RequestObstructionAction(keeper);
    watch.Stop();
    ASSERT_EQ(gold - GetProtagonistGold(), 50000);
    watch.ExpectBlackThenScene(0);
}

// The rows the audiences serve: the retainer's request for a ranked vassal,
// the lord's strategy always, the voyages by the two classes.
TEST_F(FortHalls, TheAudienceRowsAreOfferedByTheirTests) {
    auto hall = Visit<CBanditHallScene>(mountain);
    uint32_t vassal[CFortHallScene::kVassalRows] = {};
    Hero().SetStandingBits(1, Hero().GetSuperiorId());
    ASSERT_EQ(Hero().GetVassalStatus(), 1);
    hall->FillVassalMenuFlags(vassal);
    EXPECT_EQ(vassal[1], 1u) << "請求隨從 for an upper-set vassal of standing 1";
    EXPECT_EQ(vassal[4], 1u) << "請教戰略";
    Hero().SetClassBits(1);
    ASSERT_FALSE(Hero().IsClassInUpperSet());
    hall->FillVassalMenuFlags(vassal);
    EXPECT_EQ(vassal[1], 0u);
    EXPECT_EQ(vassal[4], 1u);
    // "外交": on a diplomatic order aimed at the band, or between ranks.
    uint32_t visitor[CFortHallScene::kVisitorRows] = {};
    hall->FillVisitorMenuFlags(visitor);
    EXPECT_EQ(visitor[1], 0u) << "a plain man without an order";
    Hero().StartJob(19, PERSON_NONE, Keeper(mountain).GetFactionId(), 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    hall->FillVisitorMenuFlags(visitor);
    EXPECT_EQ(visitor[1], 1u) << "the envoy of an alliance";
    Hero().ClearJob();
    Hero().SetFaction(FACTION_NONE);
    auto mansion = Visit<CPirateMansionScene>(sea);
    CPerson& k = Keeper(sea);
    struct Case {
        int mine, keeper;
        uint32_t sail, commission;
    } cases[] = {{13, 23, 1, 0}, {8, 23, 0, 1}, {13, 18, 0, 0}, {8, 22, 0, 0}, {7, 23, 0, 0}};
    for (const Case& c : cases) {
        Hero().SetClassBits(c.mine);
        k.SetClassBits(c.keeper);
        ASSERT_EQ(Hero().GetClass(), c.mine);
        ASSERT_EQ(k.GetClass(), c.keeper);
        uint32_t visitor[CFortHallScene::kVisitorRows] = {};
        mansion->FillVisitorMenuFlags(visitor);
        EXPECT_EQ(visitor[10], c.sail) << c.mine << " " << c.keeper;
        EXPECT_EQ(visitor[11], c.commission) << c.mine << " " << c.keeper;
    }
}

// A water band's man commissions the band's work at the mountain hall: the
// menu's rows are the sea-fort types, the work lands on a sea fort.
TEST_F(FortHalls, AWaterBandsWorkRunsAsTheSeaFortTypes) {
    const int keeper = GetPlaceById(mountain).GetHolderId();
    Hero().SetFaction(GetPlaceById(sea).GetOwnerFactionId());
    ASSERT_EQ(GetProtagonistFactionKind(), FACTION_KIND_WATER_BAND);
    Keeper(mountain).SetIntimacy(0);
    // Without an order the menu row chooses the type (no place is picked
    // here: the list gives none and the keeper's question ends it).
    struct Row {
        int row, type;
    } rows[] = {{0, 82}, {1, 83}, {3, 84}};
    for (const Row& r : rows) {
        talk.lines.clear();
        talk.answers = {r.row, 1, 1};
        CommissionWorkAction(keeper);
        const TalkLine* asked = talk.Find(6658);
        ASSERT_NE(asked, nullptr) << r.row;
        EXPECT_EQ(asked->number0, static_cast<uint32_t>(GetBandWorkPrice(r.type, 0)));
        EXPECT_STREQ(g_MessageText.GetStringArg(0), GetJobTypeRecord(r.type).name) << r.row;
    }
    // On an order of each type the work is done on the sea fort and booked.
    const int target = ListBandWorkTargets().front();
    ASSERT_TRUE(bIsSeaFortId(target));
    CPlace& t = GetPlaceById(target);
    struct Booked {
        int type, status;
    } orders[] = {{82, 2}, {83, 3}, {84, 3}};
    for (const Booked& o : orders) {
        talk.lines.clear();
        talk.answers.clear();
        t.SetDefence(t.nGetMaxDefence());
        t.SetProvisions(50000);
        const int defence = t.GetDefence(), provisions = t.GetProvisions();
        Hero().StartJob(o.type, PERSON_NONE, target, 0, Hero().GetFactionId(), 0);
        Hero().SetJobStatus(1);
        const int gold = GetProtagonistGold();
        CommissionWorkAction(keeper);
        EXPECT_EQ(gold - GetProtagonistGold(), GetBandWorkPrice(o.type, Keeper(mountain).GetIntimacy() - 5));
        EXPECT_EQ(Hero().GetJobStatus(), o.status) << o.type;
        if (o.type == 82) {
            EXPECT_EQ(Hero().GetJobResult(), 6);
        } else if (o.type == 83) {
            EXPECT_EQ(defence - t.GetDefence(), Hero().GetJobResult());
        } else {
            EXPECT_LT(t.GetDefence(), defence);
            EXPECT_LT(t.GetProvisions(), provisions);
            EXPECT_GE(Hero().GetJobResult(), 5);
            EXPECT_LE(Hero().GetJobResult(), 9);
        }
    }
}

// Entering the hall of the leader of the protagonist's voyage ends the voyage
// and the visit; another fort's hall does not.
TEST_F(FortHalls, TheVoyagesLeaderEndsItInHisHall) {
    CProtagonist& s = GetProtagonistTable();
    const int keeper = GetPlaceById(sea).GetHolderId();
    CSeaFort& fort = static_cast<CSeaFort&>(GetPlaceById(sea));
    s.SetCarrierPerson(keeper == 1 ? 2 : 1);
    fort.SetVoyageFlag(1);
    auto mansion = Visit<CPirateMansionScene>(sea);
    EXPECT_EQ(mansion->bCheckVoyageReturn(), 0);
    EXPECT_EQ(fort.bIsOnVoyage(), 1);
    s.SetCarrierPerson(keeper);
    EXPECT_EQ(mansion->bCheckVoyageReturn(), 1);
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S6627"});
    EXPECT_EQ(s.GetCarrierPerson(), PERSON_NONE);
    EXPECT_EQ(fort.bIsOnVoyage(), 0);
}

// A band member at home: welcomed without an order, asked for his report
// on one, reproved when it is due.
TEST_F(FortHalls, AMemberAtHomeIsWelcomedOrReports) {
    const int keeper = GetPlaceById(mountain).GetHolderId();
    Hero().SetFaction(GetPlaceById(mountain).GetOwnerFactionId());
    Hero().SetHomePlace(mountain);
    Hero().SetClassBits(19);
    ASSERT_TRUE(Hero().IsClassInLowerFive());
    GetWorld().CWorldHeader::Record().councilCountdown = 10;
    auto hall = Visit<CBanditHallScene>(mountain);
    ASSERT_EQ(GetAnyPersonById(keeper).GetFactionId(), Hero().GetFactionId());
    EXPECT_EQ(hall->bCheckArrival(), 1);
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S6408"});
    // Under way with days left: the order report, which ends the arrival.
    talk.lines.clear();
    Hero().StartJob(16, PERSON_NONE, lordCastle, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    Hero().SetJobDaysLeft(10, 1);
    talk.answers = {0};
    EXPECT_EQ(hall->bCheckArrival(), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6176", "Q6178", "S6186"}));
    EXPECT_EQ(Hero().GetJobStatus(), 1) << "the order is kept";
    // Its days run out: the chief reproves, the order is given up and the
    // council countdown is restarted (a band has no council: it is off).
    talk.lines.clear();
    Hero().SetJobDaysLeft(0, 1);
    ASSERT_EQ(Hero().GetJobDaysLeft(), 0);
    g_Shell.SetDestinationCode(22);  // the band's hall
    EXPECT_EQ(hall->bCheckArrival(), 0);
    EXPECT_NE(talk.Find(6379), nullptr);
    EXPECT_NE(talk.Find(6384), nullptr);
    EXPECT_EQ(Hero().GetJobStatus(), 0);
    EXPECT_EQ(Hero().GetJobType(), JOB_NONE);
    EXPECT_EQ(GetWorld().CWorldHeader::Record().councilCountdown, COUNTDOWN_OFF);
}

// A visitor of another faction is greeted by the chief, and the greeting
// carries the treasure he escorts to the chief: it is handed over and the
// visit ends there.
TEST_F(FortHalls, TheChiefsGreetingTakesTheEscortedTreasure) {
    CPerson& k = Keeper(mountain);
    ASSERT_NE(k.GetFactionId(), Hero().GetFactionId());
    k.SetIll(0);
    k.SetAcquainted(0);
    GetProtagonistTable().SetInstructedFaction(k.GetFactionId());
    int item = -1;
    for (int id = 0; id < CONSTANT_ITEM_COUNT && item < 0; ++id)
        if (!GetItemById(id).IsUnique() && GetItemById(id).GetKind() <= 6) item = id;
    ASSERT_GE(item, 0);
    GetItemById(item).SetCount(3);
    ProtagonistRecord& w = GetProtagonistTable().State();
    w.workKind = static_cast<uint8_t>(COMMISSION_TREASURE_ESCORT);
    w.workTarget = static_cast<uint16_t>(k.GetId());
    w.workGoal = 2;
    w.workResult = 0;
    w.workBudget = static_cast<uint16_t>(item);
    GetProtagonistTable().SetWorkStatus(1);
    auto hall = Visit<CBanditHallScene>(mountain);
    EXPECT_EQ(hall->bCheckArrival(), 0);
    EXPECT_EQ(GetItemById(item).GetCount(), 1);
    EXPECT_EQ(w.workResult, 2);
    // The visitor of a house he is instructed by answers as such a visitor
    // only in the residences; at the fort hall his reply is the plain one.
    EXPECT_NE(talk.Find(13021), nullptr);
    EXPECT_EQ(talk.Find(13175), nullptr);
}

}  // namespace
