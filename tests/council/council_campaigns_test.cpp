#include "council/council_hall.h"
#include "engine/app.h"
#include "engine/ui_manager.h"
#include "events/event_manager.h"
#include "tests/council/council_fixture.h"
#include "tests/events/event_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tests/world/field_army.h"
#include "world/land_map.h"
#include "world/army_table.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/protagonist.h"
#include "world/region_table.h"
#include "world/world_header.h"
#include "worldmap/army_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using counciltest::CouncilTest;
using counciltest::kCastle;
using counciltest::kHero;
using counciltest::kLord;
using counciltest::kMembers;
namespace fs = std::filesystem;

// A castle of another force for the campaign to march on.
int EnemyCastle() {
    for (int c = 1; c < 180; ++c)
        if (GetPlaceById(c).GetOwnerFactionId() != 0 && bIsValidFactionId(GetPlaceById(c).GetOwnerFactionId()))
            return c;
    return PLACE_NONE;
}

// The first castle of a force that force 0 has no relation with: the places
// of force 0 may help against it.
int UnrelatedCastle() {
    for (int c = 1; c < 180; ++c) {
        const int owner = GetPlaceById(c).GetOwnerFactionId();
        if (owner != 0 && bIsValidFactionId(owner) && GetFactionById(0).GetRelationStatus(owner) == 0) return c;
    }
    return PLACE_NONE;
}

class CouncilCampaigns : public CouncilTest {
protected:
    void SetUp() override {
        CouncilTest::SetUp();
        docs_ = testdir::Fresh("council_events") / "docs";
        fs::create_directories(docs_);
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) oldDocs_ = old;
        setenv("XDG_DOCUMENTS_DIR", docs_.c_str(), 1);
        ASSERT_TRUE(bCreateUserFolders());
        g_EventManager.Init();
        for (int i = 0; i < 2; ++i) GetArmyByIndex(i).Clear();
    }
    void TearDown() override {
        g_EventManager.Clear();
        g_EventManager.SetContext(CTriggerContext());
        if (oldDocs_.empty()) unsetenv("XDG_DOCUMENTS_DIR");
        else setenv("XDG_DOCUMENTS_DIR", oldDocs_.c_str(), 1);
        fs::remove_all(docs_.parent_path());
        CouncilTest::TearDown();
    }
    // One repeatable event of the trigger with its conditions and body.
    void LoadEvent(int trigger, const std::string& conditions, const std::string& body) {
        evtest::LoadUserEventSource(std::string("file: ECF00001\nmaxima: 63 63 15 3 3\nevent\n  trigger: ") +
                                        std::to_string(trigger) + "\n  record: 0\n  flags: repeatable\n" + conditions +
                                        "end\nrecord 0\n" + body + "end\n",
                                    kHero);
    }
    std::unique_ptr<CCouncilHallScene> AtWar(int target = EnemyCastle()) {
        auto scene = Entered();
        EXPECT_NE(target, PLACE_NONE);
        scene->SetPolicy(0, target);
        return scene;
    }
    // Keeps each army window that waits for the player (on top of the
    // screen at a tick of its modal loop), then answers as before.
    void WatchArmyWindows() {
        auto inner = facilitytest::g_onTick;
        facilitytest::g_onTick = [this, inner] {
            CContainer* top = g_ModalDepth > 0 ? GetUiManager()->TopEnabledContainer() : nullptr;
            if (auto* w = dynamic_cast<CArmyWindow*>(top); w && (shown.empty() || shown.back().window != w))
                shown.push_back({w, w->editable, w->shareTaken, w->troops->officers[0]});
            if (inner) inner();
        };
    }
    // Every other castle and fort of force 0 is well stocked and its holder
    // willing, so that whichever the lord asks agrees.
    static void WillingHelpers() {
        for (int p = 0; p < 274; ++p) {
            CPlace& place = GetPlaceById(p);
            if (p == kCastle || bIsTownId(p) || place.GetOwnerFactionId() != 0) continue;
            place.SetSoldiers(9000);
            place.SetProvisions(90000);
            if (!bIsPersonId(place.GetHolderId())) continue;
            CPerson& holder = P(place.GetHolderId());
            holder.SetNotoriety(0);
            holder.SetAmbition(0);
            holder.SetDuty(3);
        }
    }
    // Whether the line was said to the listener (the talk window fills the
    // listener's slot).
    bool SaidTo(int message, int listener) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(listener), 1);
        return Said(message);
    }
    // Whether the lord named the one place that agreed.
    bool NamedHelper(int place) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        g_MessageText.SetNumberArg(1, 0);
        return Said(11045);
    }
    // The army's first used request entry: its place, its told and accepted
    // bits and the relief army raised (none: place 275).
    struct Request {
        int place = PLACE_NONE, bits = 0, relief = ARMY_NONE;
    };
    static Request FirstRequest(const CArmy& army) {
        for (const ArmyTargetEntry& e : army.Record().state.entries)
            if (((e.word0 >> 2) & 0x1FF) < 274) return {(e.word0 >> 2) & 0x1FF, e.word0 & 3, e.word1 >> 9};
        return {};
    }
    struct Shown {
        CArmyWindow* window;
        int editable, shareTaken, commander;
    };
    std::vector<Shown> shown;
    fs::path docs_;
    std::string oldDocs_;
};

TEST_F(CouncilCampaigns, AnEventOfTriggerTwentyStopsTheCampaign) {
    AnswerYesToEverything();
    LoadEvent(TRIGGER_BATTLE_DECIDED, "  faction: any\n  target kind: 2\n  target: 0\n", "  set 40 = 1\n");
    auto scene = AtWar();
    scene->HandOutOrders();
    EXPECT_GE(talk.IndexOf(15248), 0);
    EXPECT_EQ(talk.IndexOf(15249), -1);
    EXPECT_FALSE(GetArmyByIndex(0).IsActive());
    EXPECT_FALSE(GetArmyByIndex(1).IsActive());
}

// An event at the council's start that sends the protagonist elsewhere
// settles the orders and ends the council before its phases.
TEST_F(CouncilCampaigns, AnEventThatMovesTheProtagonistSettlesAndEnds) {
    AnswerYesToEverything();
    LoadEvent(TRIGGER_COUNCIL_START, "  person: any\n", "  goto (14)\n");
    P(7).StartJob(1, kLord, 0, 0, 0, 7);
    P(7).SetJobStatus(3);
    P(7).SetAbsent(0);
    g_Navigator.GoToFacility(31);
    auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(kCastle));
    scene->Run(1, RUN_AFTER_LOAD);
    EXPECT_EQ(g_Navigator.destination, 14u);
    EXPECT_EQ(P(7).GetJobStatus(), 0);
    EXPECT_EQ(talk.IndexOf(15117), -1);
    EXPECT_EQ(talk.IndexOf(15273), -1);
}

// Without the protagonist among its officers the army is record 1 and he
// stays, hearing 15249 from its commander and saying 15251 to himself.
TEST_F(CouncilCampaigns, AnArmyWithoutTheProtagonistIsRecordOne) {
    AnswerYesToEverything();
    WatchArmyWindows();
    WillingHelpers();
    Hero().SetInArmy(1);
    auto scene = AtWar(UnrelatedCastle());
    scene->HandOutOrders();
    Hero().SetInArmy(0);
    CArmy& army = GetArmyByIndex(1);
    ASSERT_TRUE(army.IsActive());
    // The formed army is shown to the player, read-only, without the
    // holder's words.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].editable, 0);
    EXPECT_EQ(shown[0].shareTaken, 1);
    EXPECT_EQ(shown[0].commander, army.GetCommander());
    for (int m : {11018, 11020}) EXPECT_FALSE(SaidTo(m, kHero)) << m;
    for (int m : {11019, 11021}) EXPECT_FALSE(Said(m)) << m;
    // The lord asked a place for help: the entry is written already told,
    // so nobody names it.
    const Request asked = FirstRequest(army);
    ASSERT_NE(asked.place, PLACE_NONE);
    EXPECT_EQ(asked.bits, 3);
    EXPECT_TRUE(asked.relief >= 64 && asked.relief < 99) << asked.relief;
    EXPECT_TRUE(GetArmyByIndex(asked.relief).IsActive());
    EXPECT_FALSE(NamedHelper(asked.place));
    EXPECT_EQ(army.GetOrderKind(), ORDER_ATTACK_PLACE);
    EXPECT_FALSE(GetArmyByIndex(0).IsActive());
    ASSERT_GE(talk.IndexOf(15249), 0);
    EXPECT_EQ(talk.lines[static_cast<size_t>(talk.IndexOf(15249))].speaker, army.GetCommander());
    ASSERT_GE(talk.IndexOf(15251), 0);
    EXPECT_EQ(talk.lines[static_cast<size_t>(talk.IndexOf(15251))].speaker, kHero);
    EXPECT_FALSE(scene->bHasEnded());
}

// With the protagonist the only officer left to lead a unit, the army is
// record 0: the council is switched off and he goes to the world map.
TEST_F(CouncilCampaigns, AnArmyWithTheProtagonistIsRecordZero) {
    AnswerYesToEverything();
    WatchArmyWindows();
    WillingHelpers();
    for (int id : kMembers) P(id).SetAbsent(1);
    auto scene = AtWar(UnrelatedCastle());
    scene->HandOutOrders();
    CArmy& army = GetArmyByIndex(0);
    ASSERT_TRUE(army.IsActive());
    // His army is shown while the castle's holder gives him the command,
    // or a post in it, and he answers.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].editable, 0);
    const bool commands = army.GetCommander() == kHero;
    const int holder = GetPlaceById(kCastle).GetHolderId();
    EXPECT_TRUE(SaidTo(commands ? 11018 : 11020, kHero));
    EXPECT_TRUE(SaidTo(commands ? 11019 : 11021, holder));
    // The lord asked a place for help on the march and names it to him.
    const Request asked = FirstRequest(army);
    ASSERT_NE(asked.place, PLACE_NONE);
    EXPECT_EQ(asked.bits, 3);
    EXPECT_TRUE(asked.relief >= 60 && asked.relief < 64) << asked.relief;
    EXPECT_TRUE(NamedHelper(asked.place));
    bool aboard = false;
    for (int s = 0; s < 5; ++s) aboard = aboard || army.GetOfficer(s) == kHero;
    EXPECT_TRUE(aboard);
    EXPECT_EQ(GetWorld().CWorldHeader::Record().councilCountdown, 255);
    EXPECT_EQ(g_Navigator.nextKind, SCENE_WORLD_MAP);
    EXPECT_GE(talk.IndexOf(15249), 0);
    EXPECT_EQ(talk.IndexOf(15251), -1);
    EXPECT_TRUE(scene->bHasEnded());
}

// A reinforcement: the supported army's free target entry records the
// council's place, both flags, a cleared state and the new army; without a
// free entry the army still leaves and nothing is written.
TEST_F(CouncilCampaigns, AReinforcementLinksTheArmyInAFreeEntryOnly) {
    for (bool free : {true, false}) {
        SCOPED_TRACE(free);
        AnswerYesToEverything();
        for (int i = 0; i < 3; ++i) GetArmyByIndex(i).Clear();
        // The first army drew the castle's soldiers and officers: they are
        // back for the second.
        GetPlaceById(kCastle).SetSoldiers(5000);
        for (int id : kMembers) {
            P(id).SetInArmy(0);
            P(id).SetAbsent(0);
        }
        P(kLord).SetInArmy(0);
        P(kLord).SetAbsent(0);
        const int target = EnemyCastle();
        CArmy& enemy =
            worldtest::FieldArmy(7, GetPlaceById(target).GetOwnerFactionId(), target, GetPlaceMapPoint(target), 3000);
        CArmy& ours = worldtest::FieldArmy(6, 0, kCastle, GetPlaceMapPoint(target), 3000);
        for (int e = 0; e < 3; ++e) {
            ours.Record().state.entries[e].word0 = static_cast<uint16_t>((free ? 274 : 10 + e) << 2);
            ours.Record().state.entries[e].word1 = 0;
        }
        Hero().SetInArmy(1);
        auto scene = Entered();
        scene->SetPolicy(0, target);
        scene->SetReinforcement(1, 7, 6);
        scene->HandOutOrders();
        Hero().SetInArmy(0);
        ASSERT_TRUE(GetArmyByIndex(1).IsActive());
        EXPECT_EQ(GetArmyByIndex(1).GetOrderKind(), ORDER_ATTACK_ARMY);
        const ArmyTargetEntry& e = ours.Record().state.entries[0];
        if (free) {
            EXPECT_EQ(e.word0 & 3, 3);
            EXPECT_EQ((e.word0 >> 2) & 0x1FF, kCastle);
            EXPECT_EQ((e.word0 >> 11) & 3, 0);
            EXPECT_EQ(e.word1 >> 9, 1);
        } else {
            EXPECT_EQ(e.word0, 10 << 2);
            EXPECT_EQ(e.word1, 0);
        }
        (void)enemy;
        talk.lines.clear();
    }
}

// A raid order of a sea fort sends the protagonist's fleet: its commander is
// the order's second target, with 500 small ships, 5000 soldiers, 10000
// provisions and 5000 war funds.
TEST_F(CouncilCampaigns, ARaidFleetLeavesWithItsFixedTroops) {
    const int target = EnemyCastle();
    Hero().StartJob(70, kLord, target, 2, 0, kHero);
    Hero().SetJobSecondTarget(2);
    ASSERT_EQ(Hero().GetJobSecondTarget(), 2);
    auto scene = Built();
    scene->LaunchFleet();
    CArmy& army = GetArmyByIndex(0);
    ASSERT_TRUE(army.IsActive());
    EXPECT_EQ(army.GetCommander(), 2);
    EXPECT_EQ(static_cast<int>(army.Record().troops.smallShips), 500);
    EXPECT_EQ(army.GetSoldiers(), 5000);
    EXPECT_EQ(army.GetProvisions(), 10000);
    EXPECT_EQ(army.GetWarFunds(), 5000);
    EXPECT_EQ(army.GetOrderKind(), ORDER_MOVE_TO_PLACE);
    EXPECT_EQ(army.Record().state.flags & 0x88, 0x08);
    EXPECT_EQ(g_Navigator.nextKind, SCENE_WORLD_MAP);
}

// House 0's council in town 180 with the protagonist 40 (who is to stand
// there) and the house's aim on the town's region: the council's branch.
constexpr int kHouseHero = 40, kHouseTown = 180;
int SetUpHouseCouncil(CMerchantHouse& house) {
    g_Shell.SetProtagonistId(kHouseHero);
    house.SetStrategyTarget(GetTownById(kHouseTown).GetRegion());
    return house.nFindBranchInRegionOf(kHouseTown);
}
// The council holds its meeting up to the orders: a merchant house's orders
// start its contest.
std::unique_ptr<CCouncilHallScene> HoldHouseCouncil() {
    auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(kHouseTown));
    {
        CUpdateScope batch;
        scene->Show();
    }
    EXPECT_EQ(scene->GetFactionKind(), FACTION_KIND_MERCHANT_HOUSE);
    scene->SetPolicy(0, PLACE_NONE);
    scene->HandOutOrders();
    return scene;
}

// A merchant house's contest: the branch pays 12000 and the protagonist is
// sent towards project 0's town, which is not the council's own.
TEST_F(CouncilCampaigns, TheGuildContestPaysTwelveThousandAndSendsHimToProjectZero) {
    AnswerYesToEverything();
    const int hero = kHouseHero, town = kHouseTown;
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    const int branch = SetUpHouseCouncil(house);
    StandIn(town);
    ASSERT_LT(branch, 15);
    house.SetBranchFunds(branch, 20000);
    auto scene = HoldHouseCouncil();
    EXPECT_EQ(house.GetBranchFunds(branch), 8000);
    const int project = GetProtagonistTable().GetProjectPlace(0);
    EXPECT_NE(project, town);
    EXPECT_EQ(GetTownById(project).GetRegion(), GetTownById(town).GetRegion());
    EXPECT_EQ(g_Navigator.targetPlace, project);
    EXPECT_EQ(GetProtagonistTable().GetAgentPerson(0), hero);
    EXPECT_GE(talk.IndexOf(15284), 0);
    EXPECT_TRUE(scene->bHasEnded());
}

}  // namespace

namespace {

// The contest's rivals follow the ruler's merchant slots in order: every
// house other than the council's own takes the next project, up to three
// projects in all; an empty slot takes none, so the projects in use are
// always the first ones (a project without a faction has no town).
TEST_F(CouncilCampaigns, TheContestsRivalsFollowTheRulersSlotsInOrder) {
    AnswerYesToEverything();
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    const int branch = SetUpHouseCouncil(house);
    StandIn(kHouseTown);
    ASSERT_LT(branch, 15);
    const int region = GetTownById(kHouseTown).GetRegion();
    const int own = GetRegionTable().GetRulerFactionId(region);
    ASSERT_TRUE(GetFactionById(own).IsForce());
    CForce& ruler = static_cast<CForce&>(GetFactionById(own));
    const int h0 = house.GetId(), h1 = MerchantHouseIndexToFactionId(1), h2 = MerchantHouseIndexToFactionId(2);
    // House indices per slot (-1 empty) and the projects 1 and 2 they give.
    struct Case {
        int slots[3];
        int project1, project2, inUse;
    } cases[] = {
        {{-1, 1, 2}, h1, h2, 3},
        {{1, -1, 2}, h1, h2, 3},
        {{0, -1, 1}, h1, FACTION_NONE, 2},
        {{2, 0, 1}, h2, h1, 3},
        {{-1, -1, 0}, FACTION_NONE, FACTION_NONE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slots[0] << " " << c.slots[1] << " " << c.slots[2]);
        for (int s = 0; s < 3; ++s) ruler.SetMerchantSlot(s, c.slots[s]);
        for (int s = 0; s < 3; ++s)
            ASSERT_EQ(ruler.GetMerchantSlotFaction(s),
                      c.slots[s] < 0 ? FACTION_NONE : MerchantHouseIndexToFactionId(c.slots[s]));
        house.SetBranchFunds(branch, 20000);
        talk.lines.clear();
        auto scene = HoldHouseCouncil();
        CProtagonist& p = GetProtagonistTable();
        EXPECT_EQ(p.GetProjectFaction(0), h0);
        EXPECT_EQ(p.GetProjectFaction(1), c.project1);
        EXPECT_EQ(p.GetProjectFaction(2), c.project2);
        EXPECT_EQ(p.nCountProjects(), c.inUse);
        EXPECT_EQ(p.GetProjectPlace(1) == PLACE_NONE, c.project1 == FACTION_NONE);
        EXPECT_EQ(p.GetProjectPlace(2) == PLACE_NONE, c.project2 == FACTION_NONE);
    }
}

}  // namespace
