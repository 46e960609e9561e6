// The tavern, the inn and the townsfolk house on the sample screen, through
// the talk window itself, captured on the way.
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "facilities/artisan.h"
#include "facilities/inn.h"
#include "facilities/tavern.h"
#include "facilities/townsfolk.h"
#include "melee/fight.h"
#include "info/item_list.h"
#include "minigames/mini_games.h"
#include "minigames/three_dice_game.h"
#include "tests/facilities/facility_fixture.h"
#include "ui/message_text.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

namespace {

using facilitytest::FacilityTest;

constexpr int kTownRoomsCapturesTown = 184;

class TownRooms : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        StandIn(kTownRoomsCapturesTown);
        GetProtagonistTable().ClearWork();
        GetProtagonistTable().SetEncounterCounter(3, CTavernScene::kNoBodyguard);
        Hero().SetIll(0);
        SetProtagonistGold(20000);
    }
    template <class Scene>
    std::unique_ptr<Scene> Open() {
        auto scene = std::make_unique<Scene>(GetPlaceById(kTownRoomsCapturesTown));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    void Enter(uint32_t facility) {
        g_Navigator.GoToFacility(facility);
        g_Navigator.AdvanceKind();
        g_Navigator.RunScene(RUN_NORMAL);
    }
};

TEST_F(TownRooms, TheTavernWithTwoDrinkers) {
    SetRandomSeed(5);
    Tour("tavern_visit", {-1});  // the keeper's menu cancelled: the room with its guests
    Enter(5);
    EXPECT_GT(toursAsked, 1);
    EXPECT_TRUE(Said(8010));
}

TEST_F(TownRooms, TheBodyguardMenu) {
    GetPlaceById(kTownRoomsCapturesTown).SetScale(16);
    auto scene = Open<CTavernScene>();
    g_MessageWindow.Begin(1792);
    Tour("tavern_bodyguard", {1});  // the usual kind; his terms asked, then closed
    scene->HireBodyguard();
    g_MessageWindow.End();
    EXPECT_TRUE(Said(8073));
}

// The craftsman's menu for a visitor without an own organisation: the rows
// he does not offer are not there at all.
TEST_F(TownRooms, TheCraftsmansMenu) {
    auto scene = Open<CArtisanScene>();
    g_MessageWindow.Begin(1792);
    Tour("artisan_menu", {-1});
    scene->RunMenu();
    g_MessageWindow.End();
    EXPECT_GT(toursAsked, 0);
}

TEST_F(TownRooms, TheOfferDialogAndTheReport) {
    auto scene = Open<CTavernScene>();
    JobOfferRecord* slots = scene->Offers();
    slots[0] =
        JobOfferRecord{9, 0, static_cast<uint16_t>(GetPlaceById(kTownRoomsCapturesTown).GetCountryId()), 4, 60, 2000};
    slots[1] = JobOfferRecord{6, 0, 201, 0, 60, 1000};
    slots[2] = JobOfferRecord{11, 0, 840, 0, 60, 1000};
    g_MessageWindow.Begin(1792);
    Tour("tavern_offers", {0, 1});  // the bandit sweep, accepted
    scene->OfferCommissions();
    EXPECT_EQ(GetProtagonistTable().GetWorkKind(), 9);
    GetProtagonistTable().SetJobResult(3);
    said.clear();
    Tour("tavern_report", {1});  // reported early: yes
    scene->ReportCommission();
    g_MessageWindow.End();
    EXPECT_TRUE(Said(8116));
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 0);
}

TEST_F(TownRooms, ABodyguardRunWithARobberFight) {
    auto scene = Open<CTavernScene>();
    Hero().SetFame(0);
    Hero().SetNotoriety(0);
    int fights = 0;
    for (uint32_t seed = 1; seed < 60 && fights == 0; ++seed) {
        JobOfferRecord o{7, 0, kTownRoomsCapturesTown, 0, 20, 500};
        GetProtagonistTable().SetWorkFromOrder(o, kTownRoomsCapturesTown);
        said.clear();
        Tour("bodyguard_run", {});
        nTakeFightCount();
        SetRandomSeed(seed);
        scene->RunBodyguardCommission();
        fights = nTakeFightCount();
    }
    EXPECT_GT(fights, 0);
    EXPECT_TRUE(Said(8155));
    EXPECT_EQ(GetLastFightEncounter(), 25);
}

TEST_F(TownRooms, TheGamingHouseOfTheTavern) {
    // The tavern keeper's gambling menu, the two-dice table (offered to the
    // holder of the bank breaker's title) started, three throws of the
    // player's, then he stops and is asked whether he really leaves: yes.
    Hero().SetHoldsTitle(55, 1);
    GetOfficerById(facilitytest::kHero).InitProtagonistFaces();
    ReleaseFixedMiniGameScore();
    SetRandomSeed(7);
    auto scene = Open<CTavernScene>();
    g_MessageWindow.Begin(1792);
    Tour("gaming_house", {2, 1, 0, 0, 0, 1, 0});
    const int goldBefore = GetProtagonistGold();
    scene->Gamble();
    g_MessageWindow.End();
    SetFixedMiniGameScore(50);
    EXPECT_TRUE(tourAnswers.empty());
    // 100 gold a point went into the pool or came out of it, and the tavern
    // is the facility again.
    EXPECT_NE(GetProtagonistGold(), goldBefore);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 5u);
}

TEST_F(TownRooms, ABigWinnerChoosesAPrizeFromTheList) {
    // 400 chips at 100 gold a chip with nothing paid: 400 won chips earn the
    // tier-300 prize. The cashier's offer is taken, the list's first row
    // opened and decided; the 100 chips left are paid out at 80 %.
    SetRandomSeed(2);
    const int me = facilitytest::kHero;
    GetOfficerById(me).InitProtagonistFaces();
    uint32_t before[ITEM_COUNT];
    const int ownedBefore = QueryItems(before, 0, 0, nullptr, me);
    const int goldBefore = GetProtagonistGold();
    Tour("gaming_house_prize", {0, 0, static_cast<int32_t>(kItemDecideCommand)});
    {
        CDiceTable table;
        table.Open(kTownRoomsCapturesTown, 0);
        table.SetRate(100);
        table.SetChips(400);
        table.CashOut();
        table.Hide();
    }
    EXPECT_TRUE(tourAnswers.empty());
    uint32_t after[ITEM_COUNT];
    const int ownedAfter = QueryItems(after, 0, 0, nullptr, me);
    ASSERT_EQ(ownedAfter, ownedBefore + 1);
    int prize = -1;
    for (int i = 0; i < ownedAfter; ++i)
        if (std::find(before, before + ownedBefore, after[i]) == before + ownedBefore)
            prize = static_cast<int>(after[i]);
    ASSERT_GE(prize, 0);
    const int grade = GetItemById(prize).GetGrade();
    EXPECT_TRUE(grade == 3 || grade == 4) << grade;
    EXPECT_EQ(GetProtagonistGold(), goldBefore + 100 * 100 * 80 / 100);
}

TEST_F(TownRooms, AnInnStayWithTheRestPicture) {
    auto scene = Open<CInnScene>();
    GetProtagonistTable().SetHealth(90);
    g_MessageWindow.Begin(1792);
    bool resting = false;
    std::deque<int32_t> answers = {1, -1};  // yes to the nights; no courting
    // Keys only while the talk window waits: a key over the resting picture
    // would break the stay off.
    facilitytest::g_onTick = [this, &resting, &answers] {
        const std::string& last = g_MessageWindow.GetLastText();
        const bool open = g_MessageWindow.bIsOpen();
        if (open && (said.empty() || said.back() != last)) {
            said.push_back(last);
            Capture("inn_stay_talk_" + std::to_string(said.size()));
        }
        if (!resting && !open && Said(9122)) {
            resting = true;
            Capture("inn_rest");
        }
        if (g_ModalDepth > 0) {
            if (answers.empty()) {
                g_ModalClose = 1;
            } else {
                g_ModalResult = answers.front();
                answers.pop_front();
            }
        } else if (open) {
            PressEnter();
        }
    };
    scene->OfferStay();
    g_MessageWindow.End();
    EXPECT_TRUE(resting);
    EXPECT_GE(GetProtagonistTable().GetHealth(), 98);
}

TEST_F(TownRooms, AWedding) {
    const int bride = 1047;
    Tour("wedding", {});
    ShowWeddingPicture(bride);
    EXPECT_GT(said.size(), 0u);
}

TEST_F(TownRooms, ATownsfolkVisitAndAProposal) {
    constexpr int kBride = 800;
    CPerson& p = GetAnyPersonById(kBride);
    GetPersonTable().BaseRows()[kBride].classWord = 0x40 | (2 << 7);  // a woman whose wish is the colour grid
    GetPersonTable().BaseRows()[facilitytest::kHero].classWord &= static_cast<uint16_t>(~0x40);
    p.SetNames(Big5C("柳"), Big5C("如煙"));
    p.SetHomePlace(kTownRoomsCapturesTown);
    p.SetFaction(FACTION_NONE);
    p.SetIntimacy(100);
    GetOfficerById(facilitytest::kHero).SetSpouse(PERSON_NONE);
    SetFixedMiniGameScore(80);
    GetWorld().CWorldHeader::Record().chosenPerson = kBride;
    Tour("townsfolk_visit", {20, 1});  // "求婚"; yes to her riddle
    Enter(7);
    EXPECT_TRUE(Said(9626));
    EXPECT_EQ(GetOfficerById(facilitytest::kHero).GetSpouseId(), kBride);
}

}  // namespace
