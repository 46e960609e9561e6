#include "engine/big5.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "tests/ui/told_talk_fixture.h"
#include "tests/world/field_army.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/place.h"
#include "world/world_data.h"

#include <string>
#include <vector>

namespace {

constexpr int kCastle = 6;

// Army 0 of force 0 (the protagonist, person 0, its commander) bound for
// castle 6 of another force, with the talk window on the headless screen;
// the talk that waits for a click is written down and clicked away.
class ArmyTalk : public ToldTalkTest {
protected:
    void SetUp() override {
        ToldTalkTest::SetUp();
        if (HasFatalFailure()) return;
        SetInvalidWorldWritesFatal(false);
        g_Shell.SetProtagonistId(0);
        g_Shell.ClearRequest();
        CArmy& a = worldtest::FieldArmy(0, 0, 0, GetPlaceMapPoint(kCastle));
        a.Record().troops.officers[0] = 0;
        a.Record().order = {ORDER_ATTACK_PLACE, ARMY_NONE, kCastle};
        other = GetPlaceById(kCastle).GetOwnerFactionId();
        ASSERT_TRUE(bIsForceFactionId(other));
        ASSERT_NE(other, 0);
        // Neither allied nor at peace: nobody but the commander speaks.
        Relate(0, 1);
    }
    void TearDown() override {
        g_MessageWindow.End();
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetPlaceById(kCastle).SetBattleFlag(0);
        g_Shell.SetProtagonistId(PERSON_NONE);
        SetInvalidWorldWritesFatal(true);
        ToldTalkTest::TearDown();
    }
    void Relate(int allianceMonths, int hostility) const {
        GetFactionById(0).SetAllianceTermBoth(other, allianceMonths);
        GetFactionById(0).SetHostilityBoth(other, hostility);
    }
    static CArmy& Army() { return GetArmyByIndex(0); }
    int other = FACTION_NONE;
};

TEST_F(ArmyTalk, TheArmyOutOfProvisionsIsToldOfItsTurnHomeUntilTheClick) {
    Army().SetProvisions(0);
    Army().DailySupply();
    ASSERT_EQ(Army().GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(told, (std::vector<Told>{Line(0, 11112, 0)}));
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
}

TEST_F(ArmyTalk, TheArmyThatGivesUpItsTargetIsToldSoUntilTheClick) {
    // At a castle it may not attack (its own faction's), and beside an army
    // it may not attack (one of its own faction's).
    struct Case {
        const char* what;
        int order, target;
    };
    const Case cases[] = {{"place", ORDER_ATTACK_PLACE, 0}, {"army", ORDER_ATTACK_ARMY, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        CArmy& a = worldtest::FieldArmy(0, 0, 0, GetPlaceMapPoint(kCastle));
        a.Record().troops.officers[0] = 0;
        a.Record().order = {static_cast<uint8_t>(c.order), ARMY_NONE, static_cast<uint16_t>(c.target)};
        worldtest::FieldArmy(1, 0, 0, GetPlaceMapPoint(kCastle));
        ASSERT_EQ(c.order == ORDER_ATTACK_PLACE ? a.ArriveAtTarget() : a.MeetTargetArmy(), 1);
        EXPECT_EQ(a.GetOrderKind(), ORDER_GO_HOME);
        EXPECT_EQ(told, (std::vector<Told>{Line(0, 11111, 0)}));
        EXPECT_FALSE(g_MessageWindow.bIsOpen());
    }
}

TEST_F(ArmyTalk, ArmyZeroUnderAnotherCommanderTellsWhereItStandsAndWhatItDoes) {
    constexpr int kCommander = 1;
    struct Case {
        const char* what;
        int order, target, alliance, hostility;
        MessageId where, aside, decision;
        int choice;
    };
    const Case cases[] = {
        {"at war", ORDER_ATTACK_PLACE, kCastle, 0, 1, 11114, 0, 11118, 0},
        {"at peace", ORDER_ATTACK_PLACE, kCastle, 0, 0, 11114, 11117, 11118, 0},
        {"allied", ORDER_ATTACK_PLACE, kCastle, 6, 0, 11114, 11116, 11119, 1},
        {"going home", ORDER_GO_HOME, 0, 6, 0, 11113, 11116, 11120, 3},
        {"holding", ORDER_HOLD, 65535, 0, 1, 11115, 0, 11118, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        Relate(c.alliance, c.hostility);
        CArmy& a = Army();
        a.Record().troops.officers[0] = kCommander;
        a.Record().order = {static_cast<uint8_t>(c.order), ARMY_NONE, static_cast<uint16_t>(c.target)};
        EXPECT_EQ(a.ChooseActionAtPlace(kCastle), c.choice);
        // The slots as the army set them: the target and the place, the owner.
        if (c.where == 11115) {
            g_MessageText.SetPlaceArg(kCastle, 0);
        } else {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(a.GetTargetPlaceId()), 0);
            g_MessageText.SetPlaceArg(kCastle, 1);
        }
        std::vector<Told> expected{Line(kCommander, c.where, kCommander)};
        if (c.aside) expected.push_back(Line(a.GetSpokesman(), c.aside, kCommander));
        expected.push_back(Line(kCommander, c.decision, kCommander));
        EXPECT_EQ(told, expected);
        EXPECT_FALSE(g_MessageWindow.bIsOpen());
    }
}

TEST_F(ArmyTalk, ReportsAreToldOnceAndOnlyRefusalsFreeTheirEntries) {
    CArmy& a = worldtest::FieldArmy(5, 0, 0, {20, 34});
    ArmyTargetEntry* e = a.Record().state.entries;
    e[0] = {static_cast<uint16_t>((6 << 2) | 2), static_cast<uint16_t>((64 << 9) | 275)};  // accepted
    e[1] = {static_cast<uint16_t>((7 << 2) | (3 << 13)), static_cast<uint16_t>(2)};        // refused, named
    e[2] = {static_cast<uint16_t>((8 << 2) | 1), 0};                                       // told already
    a.ShowPendingReports();
    // The accepted entry stays, marked reported, with its relief army.
    EXPECT_EQ(e[0].word0 & 3, 3);
    EXPECT_EQ((e[0].word0 >> 2) & 0x1FF, 6);
    EXPECT_EQ(e[0].word1 >> 9, 64);
    // The refusal is cleared, its reason bits kept.
    EXPECT_EQ((e[1].word0 >> 2) & 0x1FF, PLACE_NONE);
    EXPECT_EQ(e[1].word0 >> 13, 3);
    EXPECT_EQ((e[2].word0 >> 2) & 0x1FF, 8);
    EXPECT_EQ(a.FindFreeTargetEntry(9), 1);
    // Each notice waited for its click, and the talk window is closed.
    std::vector<Told> expected;
    for (int place : {6, 7}) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(GetPlaceById(place).GetHolderId()), 2);
        expected.push_back(Line(kNoticeSpeaker, place == 6 ? 11039 : 11041, 0));
    }
    EXPECT_EQ(told, expected);
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
    // Told once: a second call changes nothing.
    told.clear();
    a.ShowPendingReports();
    EXPECT_EQ((e[0].word0 >> 2) & 0x1FF, 6);
    EXPECT_TRUE(told.empty());
}

// The protagonist leads army 0 and is asked what to do at the castle; the
// headless script clicks a row.
class ArmyZeroMenu : public ArmyTalk {
protected:
    // A click on the row of the menu with the shown items, placed as the army's
    // menu will be.
    void ClickRow(const uint32_t shown[5], int row, uint64_t ms = 300) {
        static const char* const kItems[5] = {"攻陷", "返回本據地", "解散軍團", "據點情報", "勢力情報"};
        const char* texts[5];
        for (int i = 0; i < 5; ++i) texts[i] = Big5C(kItems[i]);
        const int32_t values[5] = {0, 1, 2, 3, 4};
        MenuDesc desc;
        InitMenuDesc(&desc, texts, 5, 0, nullptr, shown, nullptr, values, nullptr, nullptr, nullptr, 13);
        CPopupMenu menu;
        ASSERT_EQ(menu.Build(&desc, 1, 0, nullptr), 1);
        const int x = menu.x + 20, y = menu.y + 14 + 32 * row + 16;
        menu.Destroy();
        Script(Click(ms, x, y));
    }
};

TEST_F(ArmyZeroMenu, EveryChoiceIsOfferedAtAQuietCastle) {
    const uint32_t shown[5] = {1, 1, 1, 1, 1};
    struct Case {
        int row, choice;
        MessageId decision;
    };
    for (const Case c : {Case{0, 0, 11118}, Case{1, 1, 11119}, Case{2, 3, 11120}}) {
        told.clear();
        ClickRow(shown, c.row);
        EXPECT_EQ(Army().ChooseActionAtPlace(kCastle), c.choice);
        // Where it stands stays up beside the menu; the decision waits.
        EXPECT_EQ(told, (std::vector<Told>{Line(0, c.decision, 0)})) << c.row;
        EXPECT_FALSE(g_MessageWindow.bIsOpen());
    }
}

TEST_F(ArmyZeroMenu, ABesiegedCastleCannotBeAttackedAndAnArmyGoingHomeIsNotSentHome) {
    GetPlaceById(kCastle).SetBattleFlag(1);
    Army().Record().order = {ORDER_GO_HOME, ARMY_NONE, 0};
    // Only disbanding and the two information items are left: the first row
    // disbands.
    const uint32_t shown[5] = {0, 0, 1, 1, 1};
    ClickRow(shown, 0);
    EXPECT_EQ(Army().ChooseActionAtPlace(kCastle), 3);
}

TEST_F(ArmyZeroMenu, WhenAnotherSpeaksTheCommandersLineWaitsAndTheOtherStaysUpBesideTheMenu) {
    Relate(0, 0);
    const uint32_t shown[5] = {1, 1, 1, 1, 1};
    // The commander's line is clicked away first: the menu comes later.
    ClickRow(shown, 0, 1500);
    EXPECT_EQ(Army().ChooseActionAtPlace(kCastle), 0);
    g_MessageText.SetPlaceArg(kCastle, 0);
    g_MessageText.SetPlaceArg(kCastle, 1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), Line(0, 11114, 0));
    EXPECT_EQ(told.back(), Line(0, 11118, 0));
    EXPECT_EQ(told.size(), 2u);
}

}  // namespace
