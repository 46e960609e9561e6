#include "council/home/own_establishments.h"
#include "council/home/own_rules.h"
#include "engine/base.h"
#include "melee/fight_party.h"
#include "sim/simulate.h"
#include "tests/council/home/home_fixture.h"
#include "tests/engine/ui_fixture.h"
#include "world/calendar.h"
#include "world/goods.h"
#include "world/labels.h"
#include "world/land_map.h"
#include "world/player.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using hometest::kCastleHome;

constexpr int kMe = facilitytest::kHero;

CProtagonist& State() { return GetProtagonistTable(); }
WorldHeaderRecord& Header() { return GetWorld().CWorldHeader::Record(); }

// Every made-item slot in use or all free.
void FillCustomItems(bool used) {
    for (int id = CONSTANT_ITEM_COUNT; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        item.ClearCustom();
        if (used) item.SetValue(10);
    }
}

class OwnTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        SetWorldThinking(0);
        Header().councilCountdown = COUNTDOWN_OFF;
        SetProtagonistHealth(100);
        FillCustomItems(false);
    }
    void TearDown() override {
        SetFixedPartyFightResult(-1);
        SetMadeItemNameEntry(nullptr);
        SetWorldThinking(1);
        HomeTest::TearDown();
    }
    template <class Scene>
    std::unique_ptr<Scene> Open() {
        auto scene = std::make_unique<Scene>(&GetPlaceById(kCastleHome));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
};

// ------------------------------------------------------------------- hall

TEST_F(OwnTest, TheHallWithoutADiscipleSpeaksThroughItsStandInAndLeadsHome) {
    SetProtagonistCalling(1);
    ASSERT_EQ(HasHallInstructor(), 0);
    auto hall = Open<COwnHallScene>();
    talk.answers = {-1};
    // The home sent him here.
    g_Navigator.GoToFacility(COwnHallScene::kFacility);
    hall->Run(1, RUN_NORMAL);
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.Ids().front(), "S7087");
    EXPECT_EQ(talk.lines.front().speaker, COwnHallScene::kNoInstructor);
    const TalkLine* menu = talk.Find(7091);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->speaker, COwnHallScene::kNoInstructor);
    uint32_t shown[8];
    hall->FillMenuShownFlags(shown);
    for (int e = 3; e < 8; ++e) EXPECT_EQ(shown[e], 0u) << e;
    EXPECT_EQ(g_Navigator.destination, DEST_OWN_HOME);
}

// The sample's disciples 384 and 385 of the master of sect 0 live at his
// home. Once his hall teaches sect 0 they count against its standing, but
// they instruct in it only once he is their own master; of his disciples of
// class 33 at home the lowest id instructs, and the first who is free of
// illness, confinement, absence and armies is the one available.
TEST_F(OwnTest, OnlyHisOwnDisciplesAtHomeInstructInHisHall) {
    SetProtagonistCalling(1);
    for (const int id : {384, 385}) {
        SCOPED_TRACE(id);
        const COfficer& d = GetOfficerById(id);
        ASSERT_EQ(d.GetClass(), 33);
        ASSERT_EQ(d.GetHomePlaceId(), kCastleHome);
        ASSERT_EQ(d.GetSwordMaster(), 624);
        ASSERT_EQ(d.GetSchool(), 0);
    }
    GetOfficerById(kMe).SetSchool(0);
    ASSERT_EQ(HallTeachersAtHome(), (std::vector<int>{384, 385}));
    // Fellows of his school taught by another master: nobody instructs.
    EXPECT_EQ(GetHallInstructor(), COwnHallScene::kNoInstructor);
    EXPECT_EQ(HasHallInstructor(), 0);
    EXPECT_EQ(GetAvailableInstructor(), PERSON_NONE);

    // 385 becomes his disciple: he instructs and speaks for the hall.
    GetOfficerById(385).SetSwordMaster(kMe);
    EXPECT_EQ(GetHallInstructor(), 385);
    {
        auto hall = Open<COwnHallScene>();
        talk.answers = {-1};
        hall->Run(1, RUN_NORMAL);
        ASSERT_FALSE(talk.lines.empty());
        EXPECT_EQ(talk.Ids().front(), "S7087");
        EXPECT_EQ(talk.lines.front().speaker, 385);
        const TalkLine* menu = talk.Find(7091);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->speaker, 385);
    }

    // 384 too, each condition in turn taken from him.
    GetOfficerById(384).SetSwordMaster(kMe);
    const int elsewhere = kCastleHome + 1;
    ASSERT_NE(GetOfficerById(384).GetHomePlaceId(), elsewhere);
    const struct {
        const char* what;
        void (*change)(COfficer&, int);
        int instructor, available;
    } cases[] = {
        {"both his", [](COfficer&, int) {}, 384, 384},
        {"lives elsewhere", [](COfficer& p, int place) { p.SetHomePlace(place); }, 385, 385},
        {"not of class 33", [](COfficer& p, int) { p.SetClass(0, 0, 0); }, 385, 385},
        {"another master", [](COfficer& p, int) { p.SetSwordMaster(624); }, 385, 385},
        {"ill", [](COfficer& p, int) { p.SetIll(1); }, 384, 385},
        {"confined", [](COfficer& p, int) { p.SetConfined(1); }, 384, 385},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COfficer& d = GetOfficerById(384);
        d.SetSwordMaster(kMe);
        d.SetHomePlace(kCastleHome);
        d.SetClass(33, 0, 0);
        d.SetIll(0);
        d.SetConfined(0);
        c.change(d, elsewhere);
        EXPECT_EQ(GetHallInstructor(), c.instructor);
        EXPECT_EQ(GetAvailableInstructor(), c.available);
    }
}

// The month of an open hall: everyone of class 33 at his home is paid from
// the hall's purse and helps keep the disciples, whatever his school.
TEST_F(OwnTest, EveryoneOfClassThirtyThreeAtHomeSharesTheHallsMonth) {
    SetProtagonistCalling(1);
    GetOfficerById(kMe).SetSchool(0);
    ProtagonistRecord& s = State().State();
    s.hallSize = 5;
    s.hallIncome = 0;
    s.instructedFaction = FACTION_NONE;
    Hero().SetFame(0);
    // A man of another school and master, of class 33, living at his home.
    int stranger = PERSON_NONE;
    for (int id = 1; id < OFFICER_COUNT && stranger == PERSON_NONE; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (id != kMe && p.bExists() && !p.bIsDead() && p.GetClass() == 0 && p.GetSchool() != 0 &&
            p.GetSwordMaster() != kMe && p.GetHomePlaceId() != kCastleHome && p.nGetAbility(1) > 0)
            stranger = id;
    }
    ASSERT_NE(stranger, PERSON_NONE);
    CPerson& x = GetAnyPersonById(stranger);
    x.SetHomePlace(kCastleHome);
    x.SetClass(33, 0, 0);
    x.SetIll(0);
    ASSERT_EQ(IsSameSchoolAsProtagonist(stranger), 0);
    const std::vector<int> fellows = HallTeachersAtHome();
    ASSERT_EQ(std::count(fellows.begin(), fellows.end(), stranger), 0);

    // Might: more disciples than twenty times his and his fellows' might
    // together, but not more than twenty times everyone's.
    int fellowsMight = Hero().nGetAbility(1);
    for (const int f : fellows) fellowsMight += GetAnyPersonById(f).nGetAbility(1);
    const int disciples = 20 * fellowsMight + 1;
    const auto pct = [](int n, int p) { return static_cast<int>(Percent(static_cast<uint32_t>(n), p)); };
    ASSERT_LE(disciples, 20 * (fellowsMight + x.nGetAbility(1)));
    // A fiftieth leaving keeps more than a tenth leaving plus every newcomer.
    ASSERT_GT(pct(disciples, 10) - pct(disciples, 2), 1 + 25 + 1 + 1);
    ASSERT_LE(disciples, s.hallSize * 2000 - 100);
    s.disciples = static_cast<uint16_t>(disciples);
    State().HallMonth(GetProtagonist());
    EXPECT_GE(s.disciples, disciples - pct(disciples, 2));

    // Pay: the standing short and no deposit, everyone listed answers with
    // his loyalty.
    s.disciples = 10;
    SetProtagonistDeposit(0);
    ASSERT_LT(GetProtagonistHallStanding(), 0);
    x.SetLoyalty(100);
    ASSERT_LT(x.GetDuty(), 4);
    State().HallMonth(GetProtagonist());
    EXPECT_EQ(x.GetLoyalty(), 100 - 3 * (4 - x.GetDuty()));
}

TEST_F(OwnTest, ALessonElevenDaysBeforeTheCouncilIsGivenTenIsRefused) {
    SetProtagonistCalling(1);
    ProtagonistRecord& s = State().State();
    s.hallSize = 5;
    auto hall = Open<COwnHallScene>();
    // Ten days from the first of a month stay within it (no monthly accounts).
    Header().day = 1;
    const int gain = HallLessonGain(Hero().nGetAbility(4), Hero().GetSkillLevel(5));
    const struct {
        int countdown, result, change;
        const char* last;
    } cases[] = {
        {15, 0, 0, "S7323"},
        {16, 0, gain, "S7267"},
        {16, 3, gain, "S7267"},
        {40, 1, -10, "S7261"},
    };
    for (const auto& c : cases) {
        Header().councilCountdown = static_cast<uint8_t>(c.countdown);
        s.disciples = 100;
        Header().day = 1;
        SetFixedPartyFightResult(c.result);
        talk.lines.clear();
        talk.answers = {1};
        hall->GiveInstruction();
        EXPECT_EQ(talk.Ids().back(), c.last) << c.countdown << " " << c.result;
        EXPECT_EQ(s.disciples, 100 + c.change) << c.countdown << " " << c.result;
    }
}

TEST_F(OwnTest, TheFundTakesNoMoreThanItsRoom) {
    SetProtagonistCalling(1);
    ProtagonistRecord& s = State().State();
    s.hallSize = 5;
    SetProtagonistGold(1000000);
    s.hallIncome = 59500;
    auto hall = Open<COwnHallScene>();
    uint32_t shown[8];
    hall->FillMenuShownFlags(shown);
    EXPECT_EQ(shown[1], 0u);
    // 1500 paid: one step at the month's start, 500 left.
    s.hallIncome = 0;
    talk.amounts = {1500};
    talk.answers = {1};
    hall->EnlargeHall();
    EXPECT_EQ(s.hallIncome, 1500);
    EXPECT_EQ(GetProtagonistGold(), 1000000 - 15000);
    EXPECT_EQ(g_Navigator.destination, DEST_OWN_HOME);
    State().HallMonth(GetProtagonist());
    EXPECT_EQ(s.hallSize, 6);
    EXPECT_EQ(s.hallIncome, 500);
}

TEST_F(OwnTest, ChallengersComeByFameAndCostOrBringDisciples) {
    SetProtagonistCalling(1);
    ProtagonistRecord& s = State().State();
    s.hallSize = 30;
    SetProtagonistCounter(17, 0);
    Hero().SetFame(50);
    Hero().SetNotoriety(50);
    EXPECT_EQ(ChooseChallenger(), PERSON_NONE);
    auto hall = Open<COwnHallScene>();
    const int c = 5;
    // Avoiding him at fame 30, notoriety 40: 17 disciples go.
    Hero().SetFame(30);
    Hero().SetNotoriety(40);
    s.disciples = 1000;
    talk.answers = {1};
    hall->FaceChallenger(c);
    EXPECT_EQ(s.disciples, 1000 - 17);
    EXPECT_EQ(GetProtagonistCounter(17), 10u);
    // Winning his own fight at fame 60 and might 70: 131 come.
    Hero().SetFame(60);
    // His titles and arms add to his own might: 70 in all.
    Hero().SetBaseAbility(1, 70 - (Hero().nGetAbility(1) - Hero().GetBaseAbility(1)));
    ASSERT_EQ(Hero().nGetAbility(1), 70);
    s.disciples = 1000;
    SetFixedFightOutcome(1);
    talk.lines.clear();
    talk.answers = {0};
    hall->FaceChallenger(c);
    EXPECT_EQ(s.disciples, 1000 + 131);
    EXPECT_NE(talk.Find(7353), nullptr);
    EXPECT_LE(GetAnyPersonById(c).GetIntimacy(), 15);
}

// The challenger's words end the talk; the choice that follows is a bare menu
// with no line laid over it (message 0 would show the debt collector's words).
TEST_F(OwnTest, TheChallengeIsAnsweredFromABareMenuAfterTheTalkCloses) {
    SetProtagonistCalling(1);
    State().State().hallSize = 30;
    auto hall = Open<COwnHallScene>();
    talk.answers = {1};  // "避而不見"
    hall->FaceChallenger(5);
    const std::vector<std::string> ids = talk.Ids();
    const auto menu = std::find(ids.begin(), ids.end(), "M0");
    ASSERT_NE(menu, ids.end());
    ASSERT_NE(menu + 1, ids.end());
    EXPECT_EQ(*(menu + 1), "S7333");
    const TalkLine& asked = talk.lines[static_cast<size_t>(menu - ids.begin())];
    EXPECT_EQ(asked.speaker, -1);
    EXPECT_EQ(asked.listener, -1);
    EXPECT_GE(talk.closes, 1);
}

// ----------------------------------------------------------------- smithy

TEST_F(OwnTest, TheSmithyRefusesNearTheCouncilAndNamesWhatIsMissing) {
    SetProtagonistCalling(2);
    auto smithy = Open<COwnSmithyScene>();
    Header().councilCountdown = 20;
    talk.lines.clear();
    smithy->SmeltIron();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14628"}));
    Header().councilCountdown = 21;
    for (const int g : {64, 73, 66, 69, 95}) State().SetGoodsCount(g, 0);
    State().SetGoodsCount(73, 50);
    State().SetGoodsCount(69, 50);
    talk.lines.clear();
    smithy->MixGunpowder();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"N14571"}));
    State().SetGoodsCount(73, 0);
    State().SetGoodsCount(69, 0);
    talk.lines.clear();
    smithy->MixGunpowder();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"N14573"}));
    // The forge needs 36 days before the council.
    uint32_t shown[6];
    smithy->UpdateMenuShown(shown);
    Header().councilCountdown = 35;
    talk.lines.clear();
    smithy->ForgeWeapon(5);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14629"}));
}

TEST_F(OwnTest, WeaponsOfEveryGradeAreListedForDisposalAndGoWhenDisposedOf) {
    SetProtagonistCalling(2);
    // A plain blade (its stock kept as a count, owned by nobody) and a named
    // one of the first unique grade (owned by the smith himself).
    for (const int grade : {2, ITEM_FIRST_UNIQUE_GRADE}) {
        FillCustomItems(false);
        CItem& made = GetItemById(CONSTANT_ITEM_COUNT + 7);
        made.SetValue(40);
        made.SetKind(0);
        made.SetGrade(grade);
        ASSERT_EQ(made.GetCategory(), 0) << grade;
        if (made.IsUnique()) made.SetOwner(kMe);
        else made.SetCount(1);
        ASSERT_EQ(made.GetCount(), 1) << grade;
        ASSERT_EQ(made.GetOwner() == kMe, grade >= ITEM_FIRST_UNIQUE_GRADE) << grade;
        // A made piece of armour and a spent blade are not weapons to dispose of.
        CItem& armour = GetItemById(CONSTANT_ITEM_COUNT + 3);
        armour.SetValue(40);
        armour.SetKind(9);
        armour.SetCount(1);
        ASSERT_NE(armour.GetCategory(), 0);
        std::vector<uint32_t> weapons;
        EXPECT_EQ(nListOwnWeapons(weapons), 1) << grade;
        EXPECT_EQ(weapons, (std::vector<uint32_t>{static_cast<uint32_t>(made.GetId())})) << grade;
        auto smithy = Open<COwnSmithyScene>();
        uint32_t shown[6];
        smithy->UpdateMenuShown(shown);
        EXPECT_EQ(shown[4], 1u) << grade;
        // The blade chosen, yes to letting it go.
        talk.lines.clear();
        talk.answers = {made.GetId(), 1};
        smithy->DisposeWeapon();
        EXPECT_NE(talk.Find(14639), nullptr) << grade;
        EXPECT_FALSE(made.IsUsed()) << grade;
        EXPECT_EQ(nListOwnWeapons(weapons), 0) << grade;
        smithy->UpdateMenuShown(shown);
        EXPECT_EQ(shown[4], 0u) << grade;
        armour.ClearCustom();
    }
}

// A made weapon or utensil that his job under way aims at stays; once that
// job is done it may go.
TEST_F(OwnTest, OnlyAJobUnderWayKeepsTheMadeItemItAimsAt) {
    int type = -1;
    for (int t = 0; t < JOB_TYPE_COUNT && type < 0; ++t)
        if (GetJobTypeTargetKind(GetJobTypeRecord(t)) == 6) type = t;
    ASSERT_GE(type, 0) << "a job type aimed at an item";
    const struct {
        const char* name;
        int calling, kind, refusal;
    } places[] = {{"smithy", 2, 0, 14634}, {"tea room", 4, 10, 14781}};
    const struct {
        int status;
        bool kept;
    } cases[] = {{1, true}, {2, true}, {3, false}};
    for (const auto& place : places) {
        SetProtagonistCalling(place.calling);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(place.name) + " " + std::to_string(c.status));
            FillCustomItems(false);
            CItem& made = GetItemById(CONSTANT_ITEM_COUNT + 7);
            made.SetValue(40);
            made.SetKind(place.kind);
            made.SetGrade(2);
            made.SetCount(1);
            Hero().StartJob(type, PERSON_NONE, made.GetId(), 0, Hero().GetFactionId(), 0);
            Hero().SetJobStatus(c.status);
            ASSERT_EQ(Hero().GetJobStatus(), c.status);
            ASSERT_EQ(Hero().GetJobTarget(), made.GetId());
            talk.lines.clear();
            // The piece chosen and yes to letting it go; a refusal makes him
            // choose again, and the list is then cancelled.
            talk.answers = {made.GetId(), c.kept ? -1 : 1};
            if (place.calling == 2) Open<COwnSmithyScene>()->DisposeWeapon();
            else Open<COwnTeaRoomScene>()->DiscardUtensil();
            EXPECT_EQ(talk.Find(static_cast<uint32_t>(place.refusal)) != nullptr, c.kept);
            EXPECT_EQ(made.IsUsed(), c.kept);
        }
    }
    Hero().ClearJob();
}

TEST_F(OwnTest, SmeltingFiftyFiveIronSandTakesAtMostFiveDays) {
    SetProtagonistCalling(2);
    auto smithy = Open<COwnSmithyScene>();
    State().ClearGoods();
    Hero().SetClassBits(13);  // a house master carries 60,000
    State().SetValueWord(0, 55);
    State().SetGoodsCount(73, 200);
    ASSERT_GE(State().nGetMaxCarriedWeight() - State().nGetCarriedWeight(), 5 * 100 * 10);
    talk.amounts = {-1};
    smithy->SmeltIron();
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.lines.back().what, 'A');
    EXPECT_EQ(talk.lines.back().id, 5u);
}

TEST_F(OwnTest, AForgeStoppedEarlyLosesTheIronAndMakesNothing) {
    SetProtagonistCalling(2);
    auto smithy = Open<COwnSmithyScene>();
    State().SetGoodsCount(64, 20);
    uint32_t shown[6];
    smithy->UpdateMenuShown(shown);
    const int reserved = smithy->GetReservedItem();
    ASSERT_NE(reserved, ITEM_NONE);
    // A request ends the work after its first day.
    g_Shell.RequestSceneJump(DEST_PLACE_VIEW);
    talk.lines.clear();
    smithy->ForgeWeapon(5);
    g_Shell.ClearRequest();
    EXPECT_EQ(talk.Ids().back(), "N14591");
    EXPECT_EQ(State().GetGoodsCount(64), 10);
    EXPECT_FALSE(GetItemById(reserved).IsUsed());
    EXPECT_EQ(State().GetCraftExperience(3), 1);
    // Without a free made-item slot the forge says so before any cost.
    FillCustomItems(true);
    smithy->UpdateMenuShown(shown);
    talk.lines.clear();
    smithy->ForgeWeapon(5);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"N14631"}));
    EXPECT_EQ(State().GetGoodsCount(64), 10);
}

// ----------------------------------------------------------------- clinic

TEST_F(OwnTest, RawMedicineAndPreparationLimits) {
    SetProtagonistCalling(3);
    auto clinic = Open<COwnClinicScene>();
    State().ClearGoods();
    State().SetValueWord(1, 95);
    talk.amounts = {-1};
    talk.lines.clear();
    clinic->MakeRawMedicine();
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.lines.back().what, 'A');
    EXPECT_EQ(talk.lines.back().id, 9u);
    // 99 of a medicine: no more is made.
    State().SetGoodsCount(93, 50);
    ASSERT_LT(GetItemById(295).GetGrade(), 5);
    GetItemById(295).SetCount(99);
    ASSERT_EQ(GetItemById(295).GetCount(), 99);
    talk.answers = {0};
    talk.lines.clear();
    clinic->PrepareMedicine(1);
    EXPECT_EQ(talk.Ids().back(), "N14574");
    // The clinic works until five days before the council.
    Header().councilCountdown = 5;
    talk.lines.clear();
    clinic->MakeRawMedicine();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14632"}));
}

// Nothing of the medicines' category is held.
void ClearMedicines() {
    for (int i = 0; i < ITEM_COUNT; ++i) {
        CItem& item = GetItemById(i);
        if (item.GetCategory() != 7) continue;
        if (item.IsUnique()) item.ClearOwner();
        item.ReduceCount(item.GetCount());
    }
}

// Patients are given a cold medicine, a tonic or a cure-all; a poison is no
// medicine to open the clinic with.
TEST_F(OwnTest, APoisonAloneDoesNotOpenTheClinicForPatients) {
    SetProtagonistCalling(3);
    auto clinic = Open<COwnClinicScene>();
    const struct {
        int item, kind;
        bool refused;
    } cases[] = {{65, 32, true}, {295, 29, false}, {292, 30, false}, {297, 31, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ClearMedicines();
        CItem& held = GetItemById(c.item);
        ASSERT_EQ(held.GetKind(), c.kind);
        held.SetCount(1);
        ASSERT_EQ(held.GetCount(), 1);
        talk.lines.clear();
        EXPECT_EQ(clinic->bRefuseWork(1), c.refused ? 1 : 0);
        EXPECT_EQ(talk.Ids(), c.refused ? std::vector<std::string>{"S14658"} : std::vector<std::string>{});
    }
}

// Ninety of a medicine that yields twenty a day: one day may still be spent,
// and the count stops at 99 while one unit of raw medicine goes.
TEST_F(OwnTest, ADayOfPreparationIsOfferedEvenWhenItsYieldOverrunsTheCap) {
    SetProtagonistCalling(3);
    auto clinic = Open<COwnClinicScene>();
    State().ClearGoods();
    State().SetGoodsCount(93, 50);
    CItem& medicine = GetItemById(295);
    ASSERT_EQ(MedicineYield(medicine.GetGrade()), 20);
    medicine.SetCount(90);
    GetItemById(kSpoiledMedicine).SetCount(0);
    talk.answers = {0};  // the first of the pair
    talk.amounts = {1};
    clinic->PrepareMedicine(1);
    const TalkLine* asked = nullptr;
    for (const TalkLine& l : talk.lines)
        if (l.what == 'A') asked = &l;
    ASSERT_NE(asked, nullptr) << ::testing::PrintToString(talk.Ids());
    EXPECT_EQ(asked->number1, 1u);
    EXPECT_EQ(asked->id, 1u);
    EXPECT_EQ(talk.Find(14574), nullptr);
    // A single day spoils nothing (1 / (r + 2) is 0).
    EXPECT_EQ(GetItemById(kSpoiledMedicine).GetCount(), 0);
    EXPECT_EQ(medicine.GetCount(), 99);
    EXPECT_EQ(State().GetGoodsCount(93), 49);
}

TEST_F(OwnTest, ABigHaulOnAnExcellentCureStillRaisesTheReputation) {
    for (int i = 0; i < ITEM_COUNT; ++i)
        if (GetItemById(i).GetCategory() == 7) GetItemById(i).SetCount(0);
    GetItemById(288).SetCount(3);
    SetProtagonistCounter(11, 100);
    const int notoriety = Hero().GetNotoriety();
    // The person's symptom by script: (year + id + month) mod 13 = 12.
    int person = 1;
    while ((GetYearIndex() + person + GetMonth()) % 13 != 12) ++person;
    // The list picks 288, he confirms, and takes three times its value.
    talk.answers = {288, 1, 1};
    EXPECT_EQ(TreatPatient(1, person), 1);
    EXPECT_EQ(talk.lastColumns, kItemColumnPrice);  // the medicines by their worth
    EXPECT_NE(talk.Find(14701), nullptr);           // excellent
    EXPECT_EQ(GetProtagonistCounter(11), 100u + 30u + 3u);
    EXPECT_EQ(Hero().GetNotoriety(), notoriety + 1);
    EXPECT_EQ(GetItemById(288).GetCount(), 2);
}

TEST_F(OwnTest, DoctorTitlesComeInOrder) {
    SetProtagonistCounter(12, 100);
    SetProtagonistCounter(13, 100);
    const int titles[4] = {47, 46, 45, 44};
    const uint32_t reputations[4] = {100, 200, 500, 1000};
    for (int i = 0; i < 4; ++i) {
        SetProtagonistCounter(11, reputations[i]);
        GrantClinicTitle();
        EXPECT_TRUE(Hero().HoldsTitle(titles[i])) << titles[i];
        if (i < 3) {
            EXPECT_FALSE(Hero().HoldsTitle(titles[i + 1])) << titles[i + 1];
        }
    }
    EXPECT_EQ(GetClinicTitleEntry(), 844);
}

// --------------------------------------------------------------- tea room

TEST_F(OwnTest, NoFreeMadeItemSlotDisablesUtensilMaking) {
    SetProtagonistCalling(4);
    auto room = Open<COwnTeaRoomScene>();
    uint32_t enabled[3];
    FillCustomItems(true);
    room->FillMenuEnabled(enabled);
    EXPECT_EQ(enabled[0], 0u);
    FillCustomItems(false);
    room->FillMenuEnabled(enabled);
    EXPECT_EQ(enabled[0], 1u);
    // 35 days before the council nothing is made.
    SetProtagonistGold(5000);
    Header().councilCountdown = 35;
    talk.lines.clear();
    room->MakeUtensil();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14629"}));
    EXPECT_EQ(GetProtagonistGold(), 5000);
}

// Asked to stop waiting, he is asked about the utensil he ordered (a tea
// caddy), not about the style he chose for it.
TEST_F(OwnTest, StoppingTheWaitNamesTheKindOfUtensil) {
    SetProtagonistCalling(4);
    auto room = Open<COwnTeaRoomScene>();
    SetProtagonistGold(5000);
    const UtensilKind& kind = GetUtensilKind(0);
    const std::string style = GetUtensilStyleLabel(kind.firstStyle);
    ASSERT_NE(style, std::string(kind.label));
    // The kind, its first style, the first maker, yes to the order; a key
    // pressed while waiting, and yes to stopping.
    talk.answers = {0, 0, 0, 1, 1};
    PressEnterKey();
    room->MakeUtensil();
    const TalkLine* question = talk.Find(14767);
    ASSERT_NE(question, nullptr) << ::testing::PrintToString(talk.Ids());
    EXPECT_EQ(question->string0, kind.label);
    EXPECT_NE(talk.Find(14766), nullptr);
}

TEST_F(OwnTest, ALoneGuestWaitsOnlyUpToThirty) {
    SetProtagonistCalling(4);
    auto room = Open<COwnTeaRoomScene>();
    int guest = 1;
    while (GetAnyPersonById(guest).bIsInArmy() || GetAnyPersonById(guest).bIsDead() ||
           guest == GetProtagonist().GetSpouseId() || guest == State().GetRivalPerson())
        ++guest;
    GetAnyPersonById(guest).SetAttackExperience(0);
    State().SetCompanion(0, guest);
    State().SetCompanion(1, PERSON_NONE);
    State().SetEncounterCounter(7, 10);
    for (const int expected : {20, 30, 30}) {
        talk.answers = {1};
        room->ReceiveGuests();
        EXPECT_EQ(State().GetEncounterCounter(7), expected);
    }
}

// A guest whom his job under way aims at (a job aimed at a person) is not
// welcome; once that job is done he is.
TEST_F(OwnTest, AGuestHisJobUnderWayAimsAtIsUnwelcome) {
    SetProtagonistCalling(4);
    auto room = Open<COwnTeaRoomScene>();
    int guest = 1;
    while (GetAnyPersonById(guest).bIsInArmy() || GetAnyPersonById(guest).bIsDead() ||
           guest == GetProtagonist().GetSpouseId() || guest == State().GetRivalPerson() ||
           GetAnyPersonById(guest).GetFormerVassalFlag())
        ++guest;
    GetAnyPersonById(guest).SetAttackExperience(0);
    int type = -1;
    for (int t = 0; t < JOB_TYPE_COUNT && type < 0; ++t)
        if (GetJobTypeTargetKind(GetJobTypeRecord(t)) == 4) type = t;
    ASSERT_GE(type, 0) << "a job type aimed at a person";
    const struct {
        int status;
        bool unwelcome;
    } cases[] = {{1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        Hero().StartJob(type, PERSON_NONE, guest, 0, Hero().GetFactionId(), 0);
        Hero().SetJobStatus(c.status);
        ASSERT_EQ(Hero().GetJobStatus(), c.status);
        ASSERT_EQ(Hero().GetJobTarget(), guest);
        State().SetCompanion(0, guest);
        State().SetCompanion(1, PERSON_NONE);
        State().SetEncounterCounter(7, 10);
        talk.lines.clear();
        talk.answers = {1};
        room->ReceiveGuests();
        EXPECT_EQ(talk.Find(14802) != nullptr, c.unwelcome) << c.status;
    }
    Hero().ClearJob();
}

TEST_F(OwnTest, AMadeUtensilOfGradeFourIsEnoughForALordAndASecondClassGuest) {
    SetProtagonistCalling(4);
    auto room = Open<COwnTeaRoomScene>();
    int lord = -1, other = -1;
    for (int id = 1; id < 700 && (lord < 0 || other < 0); ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (!p.bExists() || p.bIsDead()) continue;
        if (lord < 0 && p.GetBaseClass() == 8 && p.GetClass() != 0) lord = id;
        else if (other < 0 && p.GetBaseClass() == 3) other = id;
    }
    ASSERT_GE(lord, 0);
    ASSERT_GE(other, 0);
    for (int i = 0; i < ITEM_COUNT; ++i) {
        CItem& item = GetItemById(i);
        if (item.GetKind() < 10 || item.GetKind() > 16) continue;
        if (item.IsUnique()) {
            if (item.GetOwner() == kMe) item.ClearOwner();
        } else {
            item.SetCount(0);
        }
    }
    const int made = FindFreeCustomItem();
    CItem& u = GetItemById(made);
    u.SetValue(500);
    u.SetKind(12);
    u.SetGrade(4);
    u.SetInPlay(1);
    GiveItemToPerson(made, kMe, 1);
    const int before = GetAnyPersonById(lord).GetIntimacy();
    talk.answers = {0, 0};
    room->HoldGathering(lord, other);
    const TalkLine* asked = talk.Find(14070);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->number0, 4u);  // 5 lowered for a made utensil
    EXPECT_NE(talk.Find(14810), nullptr);
    EXPECT_GT(GetAnyPersonById(lord).GetIntimacy(), before);
}

TEST_F(OwnTest, APendingShellRequestAtTheNamingFreesTheSlot) {
    const int item = FindFreeCustomItem();
    CItem& made = GetItemById(item);
    made.SetValue(100);
    made.SetKind(10);
    SetMadeItemNameEntry([](char* name, char*) {
        g_Shell.RequestLoad(0);
        std::strcpy(name, "x");
        return 1;
    });
    EXPECT_EQ(NameMadeItem(item, 14771), 0);
    EXPECT_FALSE(GetItemById(item).IsUsed());
    g_Shell.ClearRequest();
    // A goods name is refused and asked again.
    made.SetValue(100);
    static int calls = 0;
    calls = 0;
    SetMadeItemNameEntry([](char* name, char*) {
        std::strcpy(name, ++calls == 1 ? GetGoodsNameById(64) : "\xa6\x57");
        return 1;
    });
    talk.answers = {1};
    EXPECT_EQ(NameMadeItem(item, 14771), 1);
    EXPECT_NE(talk.Find(14613), nullptr);
    EXPECT_EQ(calls, 2);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- opening

bool IsCheapInstrument(const CItem& item) {
    return !item.IsUnique() && item.GetGrade() < 3 && item.GetKind() >= 10 && item.GetKind() <= 16;
}

// Every cheap stock instrument held 99 times: no tea-room present fits.
void FillTeaPresents() {
    for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (IsCheapInstrument(item)) item.SetCount(99);
    }
}

// The tea master brings one cheap instrument he lacks; the cheap medicines
// and poisons he lacks too are no present.
TEST_F(OwnTest, ATeaRoomsFirstPresentIsAnInstrumentNeverAMedicine) {
    auto home = Scene();
    int medicines = 0, instruments = 0;
    for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (!item.IsUnique() && item.GetGrade() < 3 && item.GetKind() >= 29) {
            item.SetCount(0);
            ++medicines;
        } else if (IsCheapInstrument(item)) {
            item.SetCount(0);
            ++instruments;
        }
    }
    ASSERT_GT(medicines, 0);
    ASSERT_GT(instruments, 0);
    State().SetStoryFlag(13, 0);
    SetProtagonistCalling(0);
    SetProtagonistDeposit(0);
    SetProtagonistGold(3000);
    talk.answers = {1};
    home->OpenOwnEstablishment(2);
    ASSERT_EQ(GetProtagonistCalling(), 4);
    const TalkLine* present = talk.Find(14142);
    ASSERT_NE(present, nullptr);
    const CItem& given = GetItemById(static_cast<int>(present->item0));
    EXPECT_TRUE(IsCheapInstrument(given)) << present->item0 << " of kind " << given.GetKind();
    EXPECT_EQ(given.GetCount(), 1);
    EXPECT_EQ(talk.Find(14143), nullptr);
}

TEST_F(OwnTest, OpeningPaysFromTheDepositFirstAndAFirstOpeningBringsAPresent) {
    auto home = Scene();
    State().ClearGoods();
    // Loaded to the limit: no goods fit, the present is money.
    State().SetGoodsCount(95, State().nGetMaxCarriedWeight() / 100);
    State().SetStoryFlag(10, 0);
    SetProtagonistCalling(0);
    SetProtagonistGold(1500);
    SetProtagonistDeposit(1000);
    talk.answers = {1};
    home->OpenOwnEstablishment(0);
    EXPECT_EQ(GetProtagonistCalling(), 2);
    EXPECT_EQ(GetProtagonistDeposit(), 0);
    EXPECT_EQ(GetProtagonistGold(), 500 + 1000);
    EXPECT_NE(talk.Find(14134), nullptr);
    EXPECT_NE(talk.Find(14143), nullptr);
    EXPECT_TRUE(State().IsStoryFlagSet(10));
    // A later opening brings nobody.
    SetProtagonistCalling(0);
    SetProtagonistGold(3000);
    talk.lines.clear();
    talk.answers = {1};
    home->OpenOwnEstablishment(0);
    EXPECT_EQ(talk.Find(14134), nullptr);
    EXPECT_EQ(GetProtagonistGold(), 1000);
    // Too poor: the price is named and nothing changes.
    SetProtagonistCalling(0);
    SetProtagonistGold(1999);
    talk.lines.clear();
    home->OpenOwnEstablishment(1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14333"}));
    EXPECT_EQ(GetProtagonistCalling(), 0);
}

// His friends of the sample world (intimacy 45): the smith 902, the
// physician 903 and the tea master 904 wish each first opening well.
TEST_F(OwnTest, TheSampleCraftsmenWishTheirOpeningsWell) {
    struct Case {
        int (*choose)();
        int person, craft;
    };
    const Case cases[] = {
        {ChooseSmithyWellWisher, 902, 40},
        {ChooseClinicWellWisher, 903, 39},
        {ChooseTeaRoomWellWisher, 904, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        const CPerson& p = GetAnyPersonById(c.person);
        ASSERT_EQ(p.GetClass(), c.craft);
        ASSERT_GE(p.GetIntimacy(), 40);
        ASSERT_TRUE(p.IsAcquainted());
        EXPECT_EQ(c.choose(), c.person);
    }
}

TEST_F(OwnTest, AFullPurseGetsOnlyAKindWord) {
    auto home = Scene();
    FillTeaPresents();
    State().ClearGoods();
    State().SetGoodsCount(95, State().nGetMaxCarriedWeight() / 100);
    const struct { int kind, flag, gold; } cases[] = {{2, 13, 1000000 + 2000}, {0, 10, 999001 + 2000}};
    for (const auto& c : cases) {
        State().SetStoryFlag(c.flag, 0);
        SetProtagonistCalling(0);
        SetProtagonistDeposit(0);
        SetProtagonistGold(std::min(c.gold, 1000000));
        SetProtagonistDeposit(c.gold - std::min(c.gold, 1000000));
        talk.lines.clear();
        talk.answers = {1};
        home->OpenOwnEstablishment(c.kind);
        EXPECT_NE(talk.Find(14144), nullptr) << c.kind;
        EXPECT_EQ(talk.Find(14143), nullptr) << c.kind;
    }
}

}  // namespace

namespace {

TEST_F(OwnTest, AnAllOutForgeLeavesHealthOneAndMakesHimIll) {
    SetProtagonistCalling(2);
    for (const int c : {1095, 1096, 1097, 1098, 1099, 1100}) SetProtagonistCatalogueBit(GetCatalogueCategory(c), c, 1);
    for (int i = 0; i < 4; ++i) State().SetCraftExperience(i, 0);
    State().ClearGoods();
    State().SetGoodsCount(64, 10);
    auto smithy = Open<COwnSmithyScene>();
    uint32_t shown[6];
    smithy->UpdateMenuShown(shown);
    ASSERT_EQ(shown[2], 1u);
    const int item = smithy->GetReservedItem();
    // The blade, yes to thirty days, all-out, then thrown away.
    talk.answers = {0, 1, 1, 1, 1};
    smithy->ForgeWeapon(0);
    EXPECT_NE(talk.Find(14594), nullptr);
    EXPECT_NE(talk.Find(14622), nullptr);
    EXPECT_NE(talk.Find(10021), nullptr);
    EXPECT_EQ(State().GetHealth(), 1);
    EXPECT_TRUE(Hero().bIsIll());
    EXPECT_FALSE(GetItemById(item).IsUsed());
    EXPECT_EQ(State().GetGoodsCount(64), 0);
    EXPECT_EQ(State().GetCraftExperience(2), 30);
}

}  // namespace

namespace {

TEST_F(OwnTest, PreparingAGradeTwoMedicineYieldsTenADayWithASpoiledShare) {
    SetProtagonistCalling(3);
    auto clinic = Open<COwnClinicScene>();
    State().ClearGoods();
    State().SetGoodsCount(93, 50);
    GetItemById(294).SetCount(0);
    GetItemById(kSpoiledMedicine).SetCount(2);
    ASSERT_EQ(GetItemById(294).GetGrade(), 2);
    ASSERT_EQ(GetItemById(kSpoiledMedicine).GetGrade(), 0);
    const uint32_t prepared = GetProtagonistCounter(13);
    talk.answers = {1};  // the second of the pair
    talk.amounts = {9};
    clinic->PrepareMedicine(1);
    const TalkLine* asked = talk.Find(14645);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->number1, 10u);
    const int spoiled = GetItemById(kSpoiledMedicine).GetCount() - 2;
    // 9 days: a share of 9 / (r + 2), r in 0..4, spoils.
    EXPECT_GE(spoiled, 1);
    EXPECT_LE(spoiled, 4);
    EXPECT_EQ(GetItemById(294).GetCount(), (9 - spoiled) * 10);
    EXPECT_EQ(State().GetGoodsCount(93), 41);
    EXPECT_EQ(GetProtagonistCounter(13), prepared + 9);
    EXPECT_NE(talk.Find(14649), nullptr);
}

}  // namespace

namespace {

TEST_F(OwnTest, TheHomeMenuReachesTheFourEstablishments) {
    const struct {
        int entry, calling;
        uint32_t facility;
    } cases[] = {{HOME_GO_HALL, 1, 35}, {HOME_GO_SMITHY, 2, 36}, {HOME_GO_CLINIC, 3, 37}, {HOME_GO_TEA_ROOM, 4, 38}};
    for (const auto& c : cases) {
        SetProtagonistCalling(c.calling);
        auto home = Scene();
        EXPECT_EQ(home->RunMenuEntry(c.entry), 1);
        EXPECT_EQ(g_Navigator.destination, c.facility);
        home.reset();
        StandIn(kCastleHome);
        for (const int kind : {0, 180}) {
            std::unique_ptr<CSceneBase> scene(CreateSceneForPlaceKind(GetPlaceById(kind), c.facility));
            const bool own = c.facility == 35   ? dynamic_cast<COwnHallScene*>(scene.get()) != nullptr
                             : c.facility == 36 ? dynamic_cast<COwnSmithyScene*>(scene.get()) != nullptr
                             : c.facility == 37 ? dynamic_cast<COwnClinicScene*>(scene.get()) != nullptr
                                                : dynamic_cast<COwnTeaRoomScene*>(scene.get()) != nullptr;
            EXPECT_TRUE(own) << c.facility << " at " << kind;
        }
    }
}

}  // namespace

namespace {

TEST_F(OwnTest, AnUnwellMasterWithADeputyNeverFightsHimself) {
    SetProtagonistCalling(1);
    State().State().hallSize = 30;
    GetProtagonist().SetSchool(0);
    // Officer 7 teaches at his hall.
    COfficer& deputy = GetOfficerById(7);
    deputy.SetSchool(0);
    deputy.SetSwordMaster(kMe);
    deputy.SetHomePlace(Hero().GetHomePlaceId());
    deputy.SetClassBits(33);
    deputy.SetIll(0);
    deputy.SetAbsent(0);
    deputy.SetConfined(0);
    ASSERT_EQ(GetHallInstructor(), 7);
    ASSERT_EQ(GetAvailableInstructor(), 7);
    auto hall = Open<COwnHallScene>();
    SetProtagonistHealth(40);
    nTakeFightCount();
    talk.answers = {0};  // "接受挑戰"
    hall->FaceChallenger(5);
    EXPECT_EQ(nTakeFightCount(), 0);
    EXPECT_NE(talk.Find(7341), nullptr);
    EXPECT_NE(talk.Find(7344), nullptr);
    EXPECT_TRUE(talk.Find(7345) || talk.Find(7348));
    // With an instructor the hall's commands address him.
    uint32_t shown[8];
    hall->FillMenuShownFlags(shown);
    EXPECT_EQ(shown[0], 1u);
}

}  // namespace

namespace {

// A doctor of title 47 may see a named patient of the home province: the
// sample world's acquaintances there are such patients.
TEST_F(OwnTest, TheHomeProvinceSendsANamedPatientToADoctorOfTitleFortySeven) {
    for (const int c : {11, 12, 13}) SetProtagonistCounter(c, 100);
    GrantClinicTitle();
    ASSERT_TRUE(Hero().HoldsTitle(47));
    int named = PERSON_NONE;
    for (int i = 0; i < 300 && named == PERSON_NONE; ++i) {
        SetProtagonistCounter(17, 0);
        const int p = PickClinicPatient();
        if (p < 1000) named = p;
    }
    ASSERT_NE(named, PERSON_NONE);
    const CPerson& p = GetAnyPersonById(named);
    EXPECT_EQ(GetPlaceProvince(p.GetHomePlaceId()), GetPlaceProvince(Hero().GetHomePlaceId()));
    EXPECT_GE(p.GetIntimacy(), 30);
    EXPECT_EQ(GetProtagonistCounter(17), 10u);
}

}  // namespace
