// The army deployment window: the roster's arithmetic when soldiers and
// troop types change hands, the troop families, the provisions line, the
// tactic points, and captures of the window on army 0.
#include "siege/army_deploy_window.h"

#include "info/panel_frame.h"
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "tests/worldmap/army_fixture.h"
#include "ui/fading_caption.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/queries.h"
#include "worldmap/army_info_panel.h"
#include "worldmap/army_raising.h"
#include "worldmap/army_roster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

CArmyRoster Pool(uint32_t soldiers, uint32_t horses, uint32_t guns, uint32_t cannons) {
    CArmyRoster r;
    r.Pool(POOL_SOLDIERS) = soldiers;
    r.Pool(POOL_HORSES) = horses;
    r.Pool(POOL_CROSSBOWS) = guns;
    r.Pool(POOL_SIEGE_ENGINES) = cannons;
    for (int i = 0; i < 5; ++i) r.Kind(i) = UNIT_FOOT;
    return r;
}

TEST(ArmyDeployRoster, SiegeEnginesTakeACannonPerTenSoldiersRoundedUpAndGiveThemBack) {
    CArmyRoster r = Pool(1000, 0, 0, 30);
    r.Kind(1) = UNIT_SIEGE_ENGINE;
    EXPECT_EQ(nMostTroopsOfType(r, UNIT_SIEGE_ENGINE, 5000), 300u);
    TakeOfficerTroops(r, 1, 95);
    EXPECT_EQ(r.Soldiers(1), 95u);
    EXPECT_EQ(r.Pool(POOL_SIEGE_ENGINES), 20u);
    EXPECT_EQ(r.Pool(POOL_SOLDIERS), 905u);
    ReturnOfficerTroops(r, 1);
    EXPECT_EQ(r.Pool(POOL_SIEGE_ENGINES), 30u);
    EXPECT_EQ(r.Pool(POOL_SOLDIERS), 1000u);
    EXPECT_EQ(r.Soldiers(1), 0u);
}

TEST(ArmyDeployRoster, ChangingTheTypeOfEightHundredCavalry) {
    struct Case {
        int type;
        uint32_t troops, horses, cannons, soldiersLeft;
    };
    // Infantry gives the 800 horses back and keeps all; siege engines with 30
    // cannons keep 300, the horses back and the cannons spent.
    const Case cases[] = {
        {UNIT_FOOT, 800, 800, 30, 0}, {UNIT_SIEGE_ENGINE, 300, 800, 0, 500}, {UNIT_CAVALRY, 800, 0, 30, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        CArmyRoster r = Pool(0, 0, 0, 30);
        r.Kind(0) = UNIT_CAVALRY;
        r.Soldiers(0) = 800;
        ChangeOfficerTroopType(r, 0, k.type);
        EXPECT_EQ(r.Kind(0), static_cast<uint32_t>(k.type));
        EXPECT_EQ(r.Soldiers(0), k.troops);
        EXPECT_EQ(r.Pool(POOL_HORSES), k.horses);
        EXPECT_EQ(r.Pool(POOL_SIEGE_ENGINES), k.cannons);
        EXPECT_EQ(r.Pool(POOL_SOLDIERS), k.soldiersLeft);
    }
}

TEST(ArmyDeployRoster, TypesAllowByTheirEquipmentAndTheLimit) {
    CArmyRoster r = Pool(2000, 300, 500, 0);
    r.Pool(POOL_SMALL_SHIPS) = 4;
    r.Pool(POOL_LARGE_SHIPS) = 2;
    struct Case {
        int type;
        uint32_t limit, most;
    };
    const Case cases[] = {{UNIT_FOOT, 1500, 1500},
                          {UNIT_BAND_FOOT, 5000, 2000},
                          {UNIT_CAVALRY, 5000, 300},
                          {UNIT_CROSSBOW, 5000, 500},
                          {UNIT_MOUNTED_CROSSBOW, 5000, 300},
                          {UNIT_SIEGE_ENGINE, 5000, 0},
                          {UNIT_SMALL_SHIP, 5000, 40},
                          {UNIT_LARGE_SHIP, 5000, 200},
                          {UNIT_IRONCLAD, 5000, 0},
                          {9, 5000, 0}};
    for (const Case& k : cases) EXPECT_EQ(nMostTroopsOfType(r, k.type, k.limit), k.most) << k.type;
}

TEST(ArmyDeployRoster, TroopFamiliesByOwner) {
    const struct {
        int owner, family;
    } cases[] = {{0, 0},
                 {FIRST_MERCHANT_HOUSE_FACTION, 3},
                 {FIRST_MOUNTAIN_BAND_FACTION, 1},
                 {FIRST_WATER_BAND_FACTION, 2},
                 {122, 2},
                 {123, 2},
                 {FACTION_NONE, 3}};
    for (const auto& k : cases) EXPECT_EQ(GetDeployTroopFamily(k.owner), k.family) << k.owner;
}

TEST(ArmyDeployRoster, ProvisionDaysAreAtLeastOneAndAtMostTenThousandLess) {
    EXPECT_EQ(nDeployProvisionDays(1000, 90000), 1u);
    EXPECT_EQ(nDeployProvisionDays(3000, 3000), 30u);
    EXPECT_EQ(nDeployProvisionDays(50000, 10), 9999u);
}

class ArmyDeployWindowTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        m_castle = armytest::FindHeldForceCastle();
        ASSERT_NE(m_castle, PLACE_NONE);
        m_holder = GetCastleById(m_castle).GetHolderId();
        const int faction = GetPerson(m_holder).GetFactionId();
        CArmy& a = GetArmyByIndex(0);
        a.Clear();
        ArmyRecord& rec = a.Record();
        ArmyTroopRecord& t = rec.troops;
        for (uint16_t& o : t.officers) o = 1084;
        t.officers[0] = static_cast<uint16_t>(m_holder);
        uint32_t ids[STATUS_PERSON_COUNT];
        const int n = nQueryArmyOfficers(ids, faction, m_castle, ARMY_OFFICER_MASK, OfficerCandidateScore);
        for (int i = 0, k = 1; i < n && k < 4; ++i)
            if (static_cast<int>(ids[i]) != m_holder) t.officers[k++] = static_cast<uint16_t>(ids[i]);
        t.soldiers = 6000, t.horses = 1200, t.guns = 800, t.cannons = 40;
        t.morale = 80, t.training = 70, t.provisions = 24000, t.warFunds = 3000;
        rec.state.word = ARMY_ACTIVE;
        rec.state.owner = static_cast<uint8_t>(faction);
        rec.state.place = static_cast<uint16_t>(m_castle);
        m_roster.SetFromArmy(a);
        SplitArmyIntoUnits(m_roster, faction, 0, 0);
    }
    void TearDown() override {
        GetArmyByIndex(0).Clear();
        g_Shell.SetProtagonistId(PERSON_NONE);
        SampleScreenTest::TearDown();
    }
    // A click on OK; the modal result it leaves.
    static int PressOk(CArmyDeployWindow& w) {
        g_ModalResult = 0;
        UiEventRecord ok{};
        ok.code = kEventLeftClick;
        ok.result = 0;
        w.OnEvent(ok);
        return g_ModalResult;
    }
    int m_castle = PLACE_NONE;
    int m_holder = PERSON_NONE;
    CArmyRoster m_roster;
};

TEST_F(ArmyDeployWindowTest, EditableWithOneOfficerChanged) {
    g_Shell.SetProtagonistId(m_holder);
    GetAnyPersonById(m_holder).InitProtagonistFaces();
    CArmyDeployWindow w(&GetArmyByIndex(0), &m_roster, 1, 0, 1);
    EXPECT_EQ(w.family, 0);
    w.Open(0x500);
    ASSERT_NE(w.soldierButtons[1], nullptr);
    EXPECT_TRUE(w.soldierButtons[1]->bIsEnabled());
    EXPECT_TRUE(w.typeButtons[1]->bIsEnabled());
    // Officer 1 becomes cavalry and leads what the horses left allow, at
    // most 500, as the window's number prompt offers it.
    ChangeOfficerTroopType(m_roster, 1, UNIT_CAVALRY);
    ReturnOfficerTroops(m_roster, 1);
    const uint32_t led = nMostTroopsOfType(m_roster, UNIT_CAVALRY, 500);
    ASSERT_GT(led, 0u);
    const uint32_t horses = m_roster.Pool(POOL_HORSES);
    TakeOfficerTroops(m_roster, 1, led);
    EXPECT_EQ(m_roster.Pool(POOL_HORSES), horses - led);
    w.Redraw();
    for (int i = 0; i < 20; ++i) w.OnTimer();
    EXPECT_EQ(w.caption->state, static_cast<uint32_t>(kCaptionShown));
    EXPECT_STREQ(w.caption->shownText, g_MessageText.GetText(11105));
    Shoot("army_deploy_window_edit");
    w.Hide();
    EXPECT_EQ(m_roster.Soldiers(1), led);
}

TEST_F(ArmyDeployWindowTest, ReadOnlyClosesAtOnceWithOk) {
    CArmyDeployWindow w(&GetArmyByIndex(0), &m_roster, 0, 0, 0);
    w.Open(0x500);
    EXPECT_FALSE(w.soldierButtons[0]->bIsEnabled());
    EXPECT_FALSE(w.typeButtons[0]->bIsEnabled());
    EXPECT_TRUE(w.tacticButtons[0]->bIsEnabled());
    for (int i = 0; i < 20; ++i) w.OnTimer();
    Shoot("army_deploy_window_read_only");
    EXPECT_EQ(PressOk(w), 1);
    w.Hide();
}

// A window that notes, as it is deleted, whether it was still attached.
struct NotedWindow : CPictureWindow {
    explicit NotedWindow(int& attachedAtEnd) : attachedAtEnd(attachedAtEnd) {}
    ~NotedWindow() override { attachedAtEnd = bIsAttached(); }
    int& attachedAtEnd;
};

TEST_F(ArmyDeployWindowTest, ClosingEndsTheArmyInformationPanelWithItsChildWindow) {
    CArmyDeployWindow w(&GetArmyByIndex(0), &m_roster, 0, 0, 0);
    w.Open(0x500);
    CPanelFrame* frame = w.frame;
    auto* panel = dynamic_cast<CArmyInfoPanel*>(frame);
    ASSERT_NE(panel, nullptr);
    CPictureWindow* layers[3] = {panel->Back(), panel->Middle(), panel->Top()};
    for (CPictureWindow* layer : layers) ASSERT_TRUE(layer && layer->bIsAttached());
    // The panel's further child window, standing on the window's layer.
    int attachedAtEnd = -1;
    auto* child = new NotedWindow(attachedAtEnd);
    child->Init(0x501, CRect(0, 0, 16, 16), nullptr, 255);
    child->Attach();
    ASSERT_TRUE(child->bIsAttached());
    panel->child = child;
    w.Hide();
    // Taken off the layer, then deleted; and the panel with it.
    EXPECT_EQ(attachedAtEnd, 0);
    EXPECT_EQ(w.frame, nullptr);
}

TEST_F(ArmyDeployWindowTest, AMountainBandOffersBanditsOnly) {
    CArmy& a = GetArmyByIndex(0);
    a.Record().state.owner = static_cast<uint8_t>(FIRST_MOUNTAIN_BAND_FACTION);
    CArmyDeployWindow w(&a, &m_roster, 1, 0, 1);
    EXPECT_EQ(w.family, 1);
    w.Open(0x500);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(w.typeButtons[i]->bIsEnabled()) << i;
        EXPECT_TRUE(w.soldierButtons[i]->bIsEnabled()) << i;
    }
    w.Hide();
}

// "兵科" of officer 1 opens the land types, those his troops cannot take
// greyed; a right click cancels and leaves his type.
TEST_F(ArmyDeployWindowTest, TheTypeButtonOpensTheMenuOfTheOwnersTypes) {
    g_Shell.SetProtagonistId(m_holder);
    GetAnyPersonById(m_holder).InitProtagonistFaces();
    CArmyDeployWindow w(&GetArmyByIndex(0), &m_roster, 1, 0, 1);
    w.Open(0x500);
    ChangeOfficerTroopType(m_roster, 1, UNIT_FOOT);
    w.Redraw();
    ForgetCaptured("army_deploy_type_menu");
    Shoot("army_deploy_before_type_menu");
    Script(Click(300, 169, 337) + "\n" + At(900) + "capture army_deploy_type_menu\n" + Click(1000, 320, 413, "r") +
           "\n");
    UiEventRecord type{};
    type.code = kEventLeftClick;
    type.result = 8;
    w.OnEvent(type);
    EXPECT_EQ(m_roster.Kind(1), static_cast<uint32_t>(UNIT_FOOT));  // cancelled
    // The menu stood over the window's second and third rows.
    EXPECT_GT(e2e::Differing(Captured("army_deploy_before_type_menu"), Captured("army_deploy_type_menu"),
                             {292, 318, 95, 215}),
              2000);
    w.Hide();
}

// OK while the commander leads no one (he could) says 11101 and keeps the
// window.
TEST_F(ArmyDeployWindowTest, OkWhileTheCommanderLeadsNoOneKeepsTheWindow) {
    g_Shell.SetProtagonistId(m_holder);
    GetAnyPersonById(m_holder).InitProtagonistFaces();
    CArmyDeployWindow w(&GetArmyByIndex(0), &m_roster, 1, 0, 1);
    w.Open(0x500);
    ReturnOfficerTroops(m_roster, 0);
    ASSERT_EQ(m_roster.Soldiers(0), 0u);
    ASSERT_EQ(bCanCommanderLeadAny(m_roster, w.family, 0), 1);
    Script(At(400) + "key 13\n");
    EXPECT_EQ(PressOk(w), 0);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(11101));
    w.Hide();
}

// OK with every soldier handed to officer 1: the pool is empty, but the
// player can take men back from him, so the commander at 0 still says 11101
// and keeps the window.
TEST_F(ArmyDeployWindowTest, OkWithAllSoldiersGivenToTheOthersKeepsTheWindow) {
    g_Shell.SetProtagonistId(m_holder);
    GetAnyPersonById(m_holder).InitProtagonistFaces();
    CArmyDeployWindow w(&GetArmyByIndex(0), &m_roster, 1, 0, 1);
    w.Open(0x500);
    ChangeOfficerTroopType(m_roster, 0, UNIT_FOOT);
    ChangeOfficerTroopType(m_roster, 1, UNIT_FOOT);
    ReturnOfficerTroops(m_roster, 0);
    ReturnOfficerTroops(m_roster, 1);
    TakeOfficerTroops(m_roster, 1, m_roster.Pool(POOL_SOLDIERS));
    ASSERT_EQ(m_roster.Soldiers(0), 0u);
    ASSERT_GT(m_roster.Soldiers(1), 0u);
    ASSERT_EQ(m_roster.Pool(POOL_SOLDIERS), 0u);
    // Were the window to ask instead, Enter would answer yes and close it.
    Script(At(400) + "key 13\n");
    EXPECT_EQ(PressOk(w), 0);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(11101));
    w.Hide();
}

// Whether the commander could still be given men: with every officer's men
// and equipment back in the pool, under his own type or one the window
// offers. Only an army where he could lead no one (a water band without
// ships, an army without soldiers) lets OK pass him at 0, since the window
// would otherwise never close.
TEST_F(ArmyDeployWindowTest, ACommanderWhoCanLeadNoOneDoesNotHoldTheWindow) {
    struct Case {
        int family;
        uint32_t pooled, withOfficer1, smallShips;
        int canLead;
    };
    const Case cases[] = {
        {0, 3000, 0, 0, 1},   // men left unassigned
        {0, 0, 3000, 0, 1},   // all with officer 1, who can give them back
        {2, 3000, 0, 0, 0},   // a water band without ships
        {2, 3000, 0, 1, 1},   // one small ship carries ten
        {2, 2970, 30, 0, 1},  // officer 1's three small ships can come back
        {3, 3000, 0, 0, 1},   // no type offered: his own infantry
        {0, 0, 0, 0, 0},      // no soldiers at all
    };
    ASSERT_GT(GetPersonTroopLimit(m_holder), 0);
    for (const Case& c : cases) {
        CArmyRoster r;
        r.Officer(0) = static_cast<uint32_t>(m_holder);
        // The officers' type as the army's split gives it.
        const uint32_t kind = c.family == 2 ? UNIT_SMALL_SHIP : UNIT_FOOT;
        r.Kind(0) = kind;
        r.Officer(1) = m_roster.Officer(1);
        r.Kind(1) = kind;
        r.Soldiers(1) = c.withOfficer1;
        r.Pool(POOL_SOLDIERS) = c.pooled;
        r.Pool(POOL_SMALL_SHIPS) = c.smallShips;
        EXPECT_EQ(bCanCommanderLeadAny(r, c.family, 0), c.canLead)
            << c.family << " " << c.pooled << " " << c.withOfficer1 << " " << c.smallShips;
    }
}

TEST_F(ArmyDeployWindowTest, TacticPointsBySkillAndTheTacticsUsable) {
    // Foot tactics of the field battle that the siege does not know, and
    // the other way round.
    constexpr uint32_t kAll = 1u << 30, kFieldFoot = (1u << 27) | (1u << 24), kSiegeFoot = (1u << 26) | (1u << 24);
    const int person = m_holder;
    CPerson& p = GetPerson(person);
    for (int t = 0; t < TACTIC_COUNT; ++t) p.SetTactic(t, 0);
    uint32_t field[TACTIC_COUNT], siege[TACTIC_COUNT];
    const int nField = QueryTacticsOfPerson(person, field, kAll | kFieldFoot, nullptr);
    const int nSiege = QueryTacticsOfPerson(person, siege, kAll | kSiegeFoot, nullptr);
    std::vector<int> fieldOnly, siegeOnly;
    for (int i = 0; i < nField; ++i)
        if (std::find(siege, siege + nSiege, field[i]) == siege + nSiege)
            fieldOnly.push_back(static_cast<int>(field[i]));
    for (int i = 0; i < nSiege; ++i)
        if (std::find(field, field + nField, siege[i]) == field + nField)
            siegeOnly.push_back(static_cast<int>(siege[i]));
    ASSERT_GE(fieldOnly.size(), 5u);
    ASSERT_GE(siegeOnly.size(), 1u);
    p.SetSkillLevel(6, 1);
    const int most = p.GetSkillLevel(6) + 3;
    ASSERT_EQ(most, 4);
    struct Case {
        int field, siege;
        int fieldPoints, siegePoints;
    } cases[] = {
        {0, 0, 0, 0},  // none known: no points
        {2, 0, 2, 0},  // the field battle counts its tactics
        {5, 0, 4, 0},  // up to the skill's limit
        {0, 1, 0, 4},  // the siege gives the whole limit for any tactic
    };
    for (const Case& c : cases) {
        for (int t = 0; t < TACTIC_COUNT; ++t) p.SetTactic(t, 0);
        for (int i = 0; i < c.field; ++i) p.SetTactic(fieldOnly[static_cast<size_t>(i)], 1);
        for (int i = 0; i < c.siege; ++i) p.SetTactic(siegeOnly[static_cast<size_t>(i)], 1);
        ASSERT_EQ(QueryTacticsOfPerson(person, nullptr, kFieldFoot, nullptr), c.field);
        ASSERT_EQ(QueryTacticsOfPerson(person, nullptr, kSiegeFoot, nullptr), c.siege);
        EXPECT_EQ(nGetTacticPoints(person, UNIT_FOOT, 1, 1), c.fieldPoints) << c.field << " " << c.siege;
        EXPECT_EQ(nGetTacticPoints(person, UNIT_FOOT, 0, 1), c.siegePoints) << c.field << " " << c.siege;
    }
    EXPECT_EQ(nGetTacticPoints(1084, UNIT_FOOT, 0, 1), 0);
}

}  // namespace
