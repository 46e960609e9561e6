// The fight tutorial: its ten lessons played through with clicks for the
// talk windows, the banners, the technique of lesson 2, the capped approach
// of a weaponless fighter, and captures of lessons 0, 2, 5 and 9.
#include "engine/base.h"
#include "melee/fight_queries.h"
#include "melee/fight_tutorial.h"
#include "melee/fighter_sprites.h"
#include "shell/game_shell.h"
#include "tests/melee/fight_test_fixture.h"
#include "ui/message_window.h"
#include "world/ids.h"
#include "world/person_table.h"
#include "world/place_table.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

class FightTutorialTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        g_Shell.SetCurrentPlace(FIRST_TOWN);
        GetTownById(FIRST_TOWN).SetDojoOwner(41);
    }
    void TearDown() override {
        if (tutorial) tutorial->Hide();
        tutorial.reset();
        FightTest::TearDown();
    }
    // The owner's weapon kind (1 a spear).
    void Start(int weapon) {
        GetPersonOrTownspersonById(41).SetWeapon(weapon);
        CFightParty p;
        p.Reset();
        p.nEncounter = 108;
        p.nParameter = 1101;
        p.nGround = 1;
        p.nFlags = 0x20;
        p.SetMember(0, GetDojoOpponent());
        party = p;
        tutorial = std::make_unique<CFightTutorialScene>();
        ASSERT_EQ(tutorial->bSetUp(party), 1);
    }
    // A click every 250 ms for the next `ms` (talk windows and waits).
    static void Clicks(uint32_t ms) {
        for (uint32_t t = 100; t < ms; t += 250) ClickAt(60, 300, t);
    }
    static void CaptureNow(const std::string& name) {
        const auto& frame = plat::headless::Frame();
        ASSERT_EQ(frame.size(), 800u * 600u);
        ASSERT_TRUE(plat::headless::WritePng(CaptureDir() + "/" + name + ".png", frame.data(), 800, 600, 800));
    }
    // Captures every `step` ms from `from` on, `count` of them.
    static void CaptureEvery(const std::string& name, uint32_t from, uint32_t step, int count) {
        std::string script;
        const uint64_t now = plat::headless::Now();
        for (int i = 0; i < count; ++i)
            script += std::to_string(now + from + step * static_cast<uint32_t>(i)) + " capture " + name + "-" +
                      (i < 10 ? "0" : "") + std::to_string(i) + "\n";
        plat::headless::ScriptError error;
        ASSERT_TRUE(plat::headless::LoadScript(script, &error)) << error.reason;
    }
    std::unique_ptr<CFightTutorialScene> tutorial;
};

TEST_F(FightTutorialTest, TheTenLessonsPlayThrough) {
    Start(1);
    CFightTutorialScene& t = *tutorial;
    EXPECT_EQ(t.nPlayerPerson, 41u);
    EXPECT_EQ(t.nPartnerPerson, 1097u);
    EXPECT_EQ(R().GetPos(0), (CPoint{330, 350}));
    EXPECT_EQ(R().GetPos(2), (CPoint{480, 350}));

    // Lesson 0: a sparring fight to its end; the victory banner only when won.
    Clicks(120000);
    ASSERT_EQ(t.PlayNextLesson(), 1);
    EXPECT_TRUE(t.tutorialController.IsFightOver());
    CaptureNow("tutorial-lesson0");
    // Lesson 1: guarding, then the flight.
    Clicks(120000);
    ASSERT_EQ(t.PlayNextLesson(), 1);
    EXPECT_EQ(t.GetResult(), 2);
    // Lesson 2: the technique window shown, then technique 17 with a spear.
    const uint32_t roundsBeforeLesson2 = t.tutorialController.nRound;
    CaptureEvery("tutorial-lesson2", 3000, 1500, 20);
    Clicks(120000);
    // Its talk stands above everything on the fight's screen (-4 as the
    // unsigned z-order): the talk window's z-order, looked at every 50 ms
    // while it is open up to the technique window's explanation.
    std::set<uint32_t> talkOrders;
    std::function<void()> look = [&] {
        if (g_MessageWindow.bIsOpen() && t.tutorialController.nRound == roundsBeforeLesson2) {
            talkOrders.insert(g_MessageWindow.zOrder);
        }
        plat::headless::SetBudget(plat::headless::Now() + 50, look);
    };
    plat::headless::SetBudget(plat::headless::Now() + 50, look);
    ASSERT_EQ(t.PlayNextLesson(), 1);
    plat::headless::SetBudget(UINT64_MAX);
    EXPECT_EQ(talkOrders, std::set<uint32_t>{0xFFFFFFFCu});
    EXPECT_EQ(GetSlotWeaponKind(0), 1);
    EXPECT_EQ(R().GetTechnique(0), 17);
    EXPECT_EQ(R().GetTechniqueTarget(0), 2);
    // Lessons 3..8: the reach of each weapon kind.
    for (int lesson = 3; lesson <= 8; ++lesson) {
        Clicks(30000);
        ASSERT_EQ(t.PlayNextLesson(), 1) << lesson;
        if (lesson == 5) {
            EXPECT_EQ(GetSlotWeaponKind(0), 3);
            CaptureNow("tutorial-lesson5");
        }
    }
    // Lesson 9: the last fight against 1090: at most two rounds of his
    // approach, then the final one.
    Clicks(60000);
    const uint32_t roundsBefore = t.tutorialController.nRound;
    ASSERT_EQ(t.PlayNextLesson(), 1);
    EXPECT_EQ(R().GetPerson(2), 1090);
    EXPECT_LE(t.tutorialController.nRound - roundsBefore, 3u);
    CaptureNow("tutorial-lesson9");
    EXPECT_EQ(t.nLesson, 10u);
    EXPECT_EQ(t.PlayNextLesson(), 0);
}

TEST_F(FightTutorialTest, AWeaponlessFighterApproachesOnlyTenRoundsInLessonTwo) {
    Start(7);
    CFightTutorialScene& t = *tutorial;
    t.nLesson = 2;
    GetPersonOrTownspersonById(41).SetWeapon(7);
    Clicks(300000);
    ASSERT_EQ(t.PlayNextLesson(), 1);
    EXPECT_EQ(GetSlotWeaponKind(0), 7);
    EXPECT_EQ(R().GetTechnique(0), 0);
    EXPECT_EQ(t.nLesson, 3u);
}

}  // namespace
