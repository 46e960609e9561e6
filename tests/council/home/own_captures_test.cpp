// The own establishments on the sample screen through the talk window
// itself, captured on the way: each establishment's menu, a forged crossbow's
// window, a patient's medicine list and a tea gathering.
#include "council/home/own_establishments.h"

#include "engine/screen_buffer.h"
#include "persons/interaction_talk.h"
#include "tests/facilities/facility_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using facilitytest::FacilityTest;

constexpr int kHome = 0;

class OwnCaptures : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        // His faces are chosen as a new game starts: without them his
        // portrait frames at the gatherings stay empty.
        GetAnyPersonById(Me()).InitProtagonistFaces();
        SetProtagonistCounter(17, 30);
        Hero().SetIll(0);
        StandIn(kHome);
        GetWorld().CWorldHeader::Record().councilCountdown = COUNTDOWN_OFF;
        for (int id = CONSTANT_ITEM_COUNT; id < ITEM_COUNT; ++id) GetItemById(id).ClearCustom();
    }
    template <class Scene>
    std::unique_ptr<Scene> Open() {
        auto scene = std::make_unique<Scene>(&GetPlaceById(kHome));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    // The keeper's click: the menu in the talk window, closed at once. The
    // menu's buttons stand in the middle of the room, where the room showed
    // before.
    template <class Scene>
    void CaptureMenu(const char* prefix, int calling, int message) {
        SetProtagonistCalling(calling);
        auto scene = Open<Scene>();
        const std::string asked = std::string(prefix) + "_ask_1";
        ShootBefore(asked);
        Tour(prefix, {kTourClose});
        scene->TalkTo(GetAnyPersonById(Me()));
        EXPECT_GE(toursAsked, 1) << prefix;
        EXPECT_TRUE(Said(message)) << prefix;
        const e2e::Area buttons{344, 250, 112, 100};
        EXPECT_GT(ChangedFromBefore(asked, buttons), 2000) << prefix;
        EXPECT_GE(e2e::Colours(Captured(asked), buttons), 20) << prefix;
    }
    // The window over the room in the capture of its question: most of its
    // area changed against the room before it, and many colours in it.
    static void ExpectWindowOverTheRoom(const std::string& asked, const e2e::Area& window) {
        const int sampled = (window.w / 2) * (window.h / 2);
        EXPECT_GT(ChangedFromBefore(asked, window), sampled / 2) << asked;
        EXPECT_GE(e2e::Colours(Captured(asked), window), 50) << asked;
    }
};

TEST_F(OwnCaptures, TheHallMenu) { CaptureMenu<COwnHallScene>("own_hall_menu", 1, 7091); }
TEST_F(OwnCaptures, TheSmithyMenu) { CaptureMenu<COwnSmithyScene>("own_smithy_menu", 2, 14569); }
TEST_F(OwnCaptures, TheClinicMenu) { CaptureMenu<COwnClinicScene>("own_clinic_menu", 3, 14569); }
TEST_F(OwnCaptures, TheTeaRoomMenu) { CaptureMenu<COwnTeaRoomScene>("own_tea_room_menu", 4, 14569); }

TEST_F(OwnCaptures, AForgedCrossbowsWindow) {
    SetProtagonistCalling(2);
    auto scene = Open<COwnSmithyScene>();
    const int item = GetItemTable().FindFreeCustomItem();
    CItem& made = GetItemById(item);
    made.SetKind(4);
    made.SetPicture(20);
    made.SetGrade(5);
    made.SetValue(1230);
    made.SetAbilityBonus(4);
    made.SetBonusAbility(1);
    made.SetName("\xaf\xab\xbf\x4a");  // a Big5 name of two characters
    made.SetInPlay(1);
    g_MessageWindow.Begin(COwnScene::kTalkZ);
    ShootBefore("own_forged_item_ask_1");
    Tour("own_forged_item", {kTourClose});
    InteractionTalk().ShowItem(item);
    g_MessageWindow.End();
    EXPECT_GE(toursAsked, 1);
    ExpectWindowOverTheRoom("own_forged_item_ask_1", {212, 144, 376, 312});
}

TEST_F(OwnCaptures, APatientsMedicineList) {
    SetProtagonistCalling(3);
    for (const int m : {288, 292, 294, 295, 297}) GetItemById(m).SetCount(5);
    auto scene = Open<COwnClinicScene>();
    g_MessageWindow.Begin(COwnScene::kTalkZ);
    ShootBefore("own_patient_ask_1");
    Tour("own_patient", {});
    EXPECT_EQ(TreatPatient(0, PERSON_NONE), 0);
    g_MessageWindow.End();
    EXPECT_TRUE(Said(14697));
    ExpectWindowOverTheRoom("own_patient_ask_1", {164, 56, 472, 488});
}

TEST_F(OwnCaptures, ATeaGathering) {
    SetProtagonistCalling(4);
    int lord = -1, guest = -1;
    for (int id = 1; id < 700 && (lord < 0 || guest < 0); ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (!p.bExists() || p.bIsDead()) continue;
        if (lord < 0 && p.GetClass() == 8) lord = id;
        else if (guest < 0 && p.GetBaseClass() >= 3 && p.GetClass() != 8) guest = id;
    }
    ASSERT_GE(lord, 0);
    ASSERT_GE(guest, 0);
    const int made = GetItemTable().FindFreeCustomItem();
    CItem& u = GetItemById(made);
    u.SetValue(5000);
    u.SetKind(12);
    u.SetGrade(6);
    u.SetPicture(42);
    u.SetName("\xaa\x4c\xad\xb5");
    u.SetInPlay(1);
    GiveItemToPerson(made, Me(), 1);
    auto scene = Open<COwnTeaRoomScene>();
    g_MessageWindow.Begin(COwnScene::kTalkZ);
    // The room before the guests come is what the gathering is compared with.
    ShootBefore("own_tea_gathering_seated");
    ForgetCaptured("own_tea_gathering_left");
    Tour("own_tea_gathering", {});
    // While the guests sit the status panel shows its first part alone; the
    // full panel comes back as they leave.
    const std::function<void()> tour = facilitytest::g_onTick;
    std::vector<uint32_t> panels;
    const std::string secondGreeting = g_MessageText.GetText(14804);
    bool seated = false;
    facilitytest::g_onTick = [&] {
        if (g_MessageWindow.bIsOpen()) panels.push_back(g_StatusPanelRequest.shown ? g_StatusPanelRequest.parts : 0);
        // The second guest greets: all three sit.
        if (!seated && g_MessageWindow.bIsOpen() && g_MessageWindow.GetLastText() == secondGreeting) {
            seated = true;
            Capture("own_tea_gathering_seated");
        }
        tour();
    };
    scene->HoldGathering(lord, guest);
    g_MessageWindow.End();
    Shoot("own_tea_gathering_left");
    EXPECT_TRUE(Said(14803));
    const auto restored = std::find(panels.begin(), panels.end(), 0x717u);
    ASSERT_GT(restored - panels.begin(), 3);
    EXPECT_TRUE(std::all_of(panels.begin(), restored, [](uint32_t parts) { return parts == 1; }));
    EXPECT_EQ(g_StatusPanelRequest.shown, 1u);
    EXPECT_EQ(g_StatusPanelRequest.parts, 0x717u);

    // On the screen: the status box at the upper left, the host's frame at
    // the upper right and the two guests' at the left, where the room
    // showed; no command buttons beside the host.
    ASSERT_TRUE(seated);
    const e2e::Area box{16, 14, 400, 84}, commands{626, 12, 40, 30};
    const e2e::Area frames[3] = {{672, 16, 96, 94}, {32, 110, 96, 94}, {32, 245, 96, 94}};
    EXPECT_GT(ChangedFromBefore("own_tea_gathering_seated", box), 200 * 42 / 2);
    for (const e2e::Area& frame : frames) {
        EXPECT_GT(ChangedFromBefore("own_tea_gathering_seated", frame), 48 * 47 / 2) << frame.x << "," << frame.y;
        EXPECT_GE(e2e::Colours(Captured("own_tea_gathering_seated"), frame), 30) << frame.x << "," << frame.y;
    }
    EXPECT_EQ(ChangedFromBefore("own_tea_gathering_seated", commands), 0);
    // After they left: the full panel, its command buttons back at the upper
    // right; the frames gone, the room showing again where they stood.
    const e2e::Picture room = Captured("own_tea_gathering_seated_before");
    const e2e::Picture left = Captured("own_tea_gathering_left");
    EXPECT_GT(e2e::Differing(room, left, box), 200 * 42 / 2);
    EXPECT_GT(e2e::Differing(room, left, commands), 20 * 15 / 2);
    for (const e2e::Area& gone : {e2e::Area{676, 56, 88, 50}, e2e::Area{36, 112, 88, 88}, e2e::Area{36, 249, 88, 86}})
        EXPECT_EQ(e2e::Differing(room, left, gone), 0) << gone.x << "," << gone.y;
}

}  // namespace
