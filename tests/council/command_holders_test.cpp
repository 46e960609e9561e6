/*
 * Covers a commander handing a castle back to his lord, and the replacement of an advisor whom a
 * new assignment moves away. The fixture turns a man at the castle into the protagonist with
 * exactly three castles, the number the menu entry asks for. The tests script the castle picked,
 * the yes or no and a closing -1, then check messages, holders and the price paid in loyalty.
 * Battle flags and armies live in shared tables, so the tests that set them clear them again.
 */
#include "council/command/command_room.h"
#include "info/holder_reassignment.h"
#include "tests/council/command_room_fixture.h"
#include "world/army_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A commander (class 7) of force 0 living at the lord's castle and holding
// it with two castles elsewhere; one sub-vassal of his with loyalty 3.
class ReturnCastleTest : public commandtest::CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        const std::vector<int> present = Present(castle);
        ASSERT_GE(present.size(), 2u);
        commander = present[0];
        follower = present[1];
        // From here on Hero() means the commander, so this has to come before the lines that
        // change the hero's standing, class and home.
        g_Shell.SetProtagonistId(commander);
        Hero().SetStanding(1, lord);
        Hero().SetClass(7, 0, 0);
        Hero().SetHomePlace(castle);
        GetAnyPersonById(follower).SetStanding(2, commander);
        GetAnyPersonById(follower).SetLoyalty(3);
        // Castles he already holds in the sample go to the lord first; otherwise the count of
        // three below would depend on the sample.
        for (int c = 0; c < CASTLE_COUNT; ++c)
            if (GetPlaceById(c).GetHolderId() == commander) GetPlaceById(c).SetHolderId(lord);
        GetPlaceById(castle).SetHolderId(commander);
        for (int c = 0; c < CASTLE_COUNT && others.size() < 2; ++c) {
            CPlace& p = GetPlaceById(c);
            // A besieged castle would be refused when returned, so the two spare ones are picked
            // among castles without a battle.
            if (c == castle || p.GetBattleFlag()) continue;
            p.SetHolderId(commander);
            others.push_back(c);
        }
        ASSERT_EQ(others.size(), 2u);
        ASSERT_EQ(QueryPlacesOfLord(commander, nullptr, 0x2000000, nullptr, COUNTRY_NONE, PROVINCE_ANY), 3);
    }
    int commander = PERSON_NONE, follower = PERSON_NONE;
    std::vector<int> others;
};

TEST_F(ReturnCastleTest, TheListOffersTheCastlesAwayFromHomeAndTheReturnCostsLoyalty) {
    auto room = Room();
    std::vector<uint32_t> e(CCommandRoomScene::kPersonnelEntries);
    room->UpdatePersonnelAvailability(e.data());
    EXPECT_EQ(e[11], 1u);
    const int notoriety = Hero().GetNotoriety(), fame = Hero().GetFame();
    CTalkRecorder talk;
    // The first answer picks a castle from the list, the second is the yes to 7445.
    talk.answers = {others[1], 1};
    room->ReturnCastle();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7441", "G0", "Q7445", "S7446"}));
    // He holds three castles but the list has two: the one he lives at is not offered.
    EXPECT_EQ(talk.lines[1].list,
              (std::vector<uint32_t>{static_cast<uint32_t>(others[0]), static_cast<uint32_t>(others[1])}));
    EXPECT_EQ(talk.Find(7441)->person2, static_cast<uint32_t>(lord));
    EXPECT_EQ(GetPlaceById(others[1]).GetHolderId(), lord);
    // The sub-vassal pays as well: his loyalty of 3 is gone.
    EXPECT_EQ(GetAnyPersonById(follower).GetLoyalty(), 0);
    // Notoriety falls by 3 but not below 0: a commander with 2 ends at 0.
    EXPECT_EQ(Hero().GetNotoriety(), std::max(0, notoriety - 3));
    EXPECT_EQ(Hero().GetFame(), fame + 1);
    // With two castles left the entry is gone.
    room->UpdatePersonnelAvailability(e.data());
    EXPECT_EQ(e[11], 0u);
}

TEST_F(ReturnCastleTest, ABesiegedCastleIsRefusedAndTheListComesAgain) {
    GetPlaceById(others[0]).SetBattleFlag(1);
    CTalkRecorder talk;
    // The refusal does not end the talk. The list opens a second time and the -1 closes it.
    talk.answers = {others[0], -1};
    Room()->ReturnCastle();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7441", "G0", "N7442", "G0"}));
    EXPECT_EQ(talk.Find(7442)->place0, static_cast<uint32_t>(others[0]));
    EXPECT_EQ(GetPlaceById(others[0]).GetHolderId(), commander);
    GetPlaceById(others[0]).SetBattleFlag(0);
}

TEST_F(ReturnCastleTest, ArmiesHeadingForOrStandingAtTheCastleBlockIt) {
    const int place = others[0];
    // Who owns the army matters on the march: an attack order from force 2 blocks the return, one
    // from his own force 0 does not. An army standing at the castle blocks it even when it is his
    // own.
    const struct {
        const char* name;
        int owner;
        bool marching;  // an attack order on the castle
        bool there;     // standing at the castle
        int message;    // 0: the question comes
    } cases[] = {{"another force marching", 2, true, false, 7443},
                 {"his own force marching", 0, true, false, 0},
                 {"an army standing there", 0, false, true, 7444}};
    for (const auto& c : cases) {
        // Clears what the case before left behind, so that army 3 is the one army that can matter.
        for (int a = 0; a < ARMY_COUNT; ++a) GetArmyByIndex(a).Clear();
        CArmy& army = GetArmyByIndex(3);
        // The record is filled in by hand; the assertion below makes sure that the army reads back
        // at the intended place.
        army.Record().state.word |= ARMY_ACTIVE;
        army.Record().state.owner = static_cast<uint8_t>(c.owner);
        army.Record().state.place = static_cast<uint16_t>(c.there ? place : PLACE_NONE);
        if (c.marching) {
            army.Record().order.kind = ORDER_ATTACK_PLACE;
            army.Record().order.target = static_cast<uint16_t>(place);
        }
        ASSERT_EQ(army.GetCurrentPlaceId(), c.there ? place : PLACE_NONE) << c.name;
        CTalkRecorder talk;
        talk.answers = {place, 0, -1};
        Room()->ReturnCastle();
        const std::vector<std::string> ids = talk.Ids();
        ASSERT_GE(ids.size(), 3u) << c.name;
        // The third entry, after the opening line and the list, is the first that differs between
        // the cases.
        EXPECT_EQ(ids[2], c.message ? "N" + std::to_string(c.message) : std::string("Q7445")) << c.name;
        EXPECT_EQ(GetPlaceById(place).GetHolderId(), commander) << c.name;
    }
    for (int a = 0; a < ARMY_COUNT; ++a) GetArmyByIndex(a).Clear();
}

TEST_F(ReturnCastleTest, ANoKeepsTheCastle) {
    CTalkRecorder talk;
    // Castle, no, then close: the no leads back to the list and costs neither the castle nor
    // loyalty.
    talk.answers = {others[0], 0, -1};
    Room()->ReturnCastle();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7441", "G0", "Q7445", "G0"}));
    EXPECT_EQ(GetPlaceById(others[0]).GetHolderId(), commander);
    EXPECT_EQ(GetAnyPersonById(follower).GetLoyalty(), 3);
}

// The assignment map that moves the advisor away and decides at once.
class MovesAdvisor : public CReassignTalk {
public:
    // The object registers itself for as long as it lives, so it has to exist before AppointHolder
    // runs. Its destructor takes the registration back.
    MovesAdvisor(int advisor, int place) : advisor(advisor), place(place) { SetReassignTalk(this); }
    ~MovesAdvisor() override { SetReassignTalk(nullptr); }
    // Stands in for the player's work on the map: the dialog is not shown, the advisor's home
    // changes while the room is still running.
    int32_t RunMap(CPlaceListDialog&) override {
        ++maps;
        GetAnyPersonById(advisor).SetHomePlace(place);
        return 283;
    }
    void Say(int speaker, MessageId) override { speakers.push_back(speaker); }
    int AskYesNo(int speaker, MessageId) override {
        speakers.push_back(speaker);
        return 1;
    }
    int ChoosePerson(uint32_t*, int, CPersonListParams&) override { return PERSON_NONE; }
    void OpenPanel(int, uint32_t) override {}
    void ClosePanel() override {}
    int advisor, place, maps = 0;
    std::vector<int> speakers;
};

TEST_F(ReturnCastleTest, AnAdvisorMovedByTheAssignmentIsReplaced) {
    g_Shell.SetProtagonistId(lord);
    Hero().SetClass(8, 0, 0);
    auto room = Room();
    // Read before the assignment, because the room holds a different advisor afterwards.
    const int advisor = room->GetAdvisor();
    ASSERT_TRUE(bIsPersonId(advisor));
    MovesAdvisor talk(advisor, others[0]);
    room->AppointHolder(3);
    ASSERT_EQ(talk.maps, 1);
    // The old advisor still speaks during the assignment; he is replaced in the same room, not in
    // a newly built one.
    EXPECT_NE(talk.speakers.end(), std::find(talk.speakers.begin(), talk.speakers.end(), advisor));
    EXPECT_EQ(GetAnyPersonById(advisor).GetHomePlaceId(), others[0]);
    EXPECT_NE(room->GetAdvisor(), advisor);
}

}  // namespace
