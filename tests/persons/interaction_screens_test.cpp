#include "engine/base.h"
#include "minigames/mini_games.h"
#include "persons/assault.h"
#include "persons/lessons.h"
#include "persons/conversation.h"
#include "persons/gifts.h"
#include "persons/nursing.h"
#include "persons/quiz.h"
#include "persons/registration.h"
#include "shell/system_file.h"
#include "persons/visit_greeting.h"
#include "tests/info/info_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_notices.h"
#include "world/player.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {
int g_notices = 0;

// The talk window of the interactions on the sample screen, person 0 (a
// lord) as the protagonist.
using InteractionScreens = InfoTest;

TEST_F(InteractionScreens, AGreetingShowsBothPortraits) {
    const int host = 279;  // a classless wanderer he has not met
    ASSERT_TRUE(GetAnyPersonById(host).HasNoClass());
    ASSERT_FALSE(GetAnyPersonById(host).IsAcquainted());
    Script(At(400) + "capture greeting-host\n" + At(600) + "key 13\n" + At(1000) + "capture greeting-reply\n" +
           At(1200) + "key 13\n" + At(1600) + "key 13\n");
    EXPECT_EQ(GreetVisitedPerson(host, 0), 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(9147));
    EXPECT_GT(GetAnyPersonById(host).GetIntimacy(), 0);
}

TEST_F(InteractionScreens, NursingOffersTheMedicinesHeCarries) {
    const int host = 12;
    int carried = 0;
    for (int item = 0; item < 300; ++item) {
        const int kind = GetItemById(item).GetKind();
        if (kind >= 29 && kind <= 31 && GetItemById(item).GetCount() > 0) ++carried;
    }
    ASSERT_GE(carried, 2);
    // Yes to the offer, past his line, the list (cancelled), yes to giving
    // up, past his regret.
    Script(At(400) + "key 13\n" + At(800) + "key 13\n" + At(1400) + "capture nursing-medicines\n" +
           Click(1600, 400, 300, "r") + At(2200) + "key 13\n" + At(2600) + "key 13\n");
    OfferNursing(host, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_FALSE(GetAnyPersonById(host).TestFlagBit28());
}

TEST_F(InteractionScreens, NursingGivesTheMedicineChosenFromTheList) {
    const int host = 12;
    GetAnyPersonById(host).SetIntimacy(0);
    // Yes to the offer, past his line, the list's first row and "決定" in
    // its popup, yes to giving it, past the host's thanks and his own line.
    Script(At(400) + "key 13\n" + At(800) + "key 13\n" + Click(1400, 300, 49 + 82 + 10) +
           Click(1900, 208 + 330, 140 + 240) + At(2400) + "capture nursing-give\n" + At(2600) + "key 13\n" + At(3000) +
           "key 13\n" + At(3400) + "key 13\n");
    const int carried = static_cast<int>(GetItemById(171).GetCount());
    OfferNursing(host, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // The list's first row is the medicine 171 he carries.
    const int given = static_cast<int>(g_MessageText.GetItemArg(0));
    ASSERT_EQ(given, 171);
    const int kind = GetItemById(given).GetKind();
    EXPECT_TRUE(kind >= 29 && kind <= 31) << given;
    EXPECT_TRUE(GetAnyPersonById(host).TestFlagBit28());
    EXPECT_EQ(GetAnyPersonById(host).GetIntimacy(), 2 * GetItemById(given).GetGrade());
    EXPECT_EQ(static_cast<int>(GetItemById(171).GetCount()), carried - 1);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(13018));
}

TEST_F(InteractionScreens, TheSpokesmenAtTheDoorShowTheirPortraits) {
    // Officer 12 of a lord's force is away: 1081 answers; a band's man away
    // brings 1073, a merchant's 1069.
    struct Case {
        int host, spokesman;
    } cases[] = {{12, 1081}, {601, 1073}, {41, 1069}, {613, 1098}};
    for (const Case& c : cases) {
        ASSERT_EQ(GetPersonFactionSpokesman(c.host), c.spokesman) << c.host;
        GetAnyPersonById(c.host).SetAbsent(1);
        Script(At(400) + "capture spokesman-" + std::to_string(c.spokesman) + "\n" + At(600) + "key 13\n" + At(1000) +
               "key 13\n");
        EXPECT_EQ(GreetVisitedPerson(c.host, 0), 0);
        EXPECT_TRUE(plat::headless::ScriptDone());
        EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(13115));
    }
}

TEST_F(InteractionScreens, ALessonAsksItsFeeAndPlaysItsTest) {
    CPerson& me = GetAnyPersonById(0);
    me.SetSkillLevel(11, 2);
    me.SetIll(0);
    SetProtagonistGold(1000);
    SetFixedMiniGameScore(30);
    GetWorld().CWorldHeader::Record().councilCountdown = 255;
    // He knows the arts of the first two levels already.
    for (int art : {1064 + 25, 1003 + 31, 933 + 65}) GrantCatalogueEntry(art, 0);
    // Yes to the fee, the test (its score fixed), the teacher's words, the
    // end of the lesson, and the piece of news that the world's draws under
    // this seed bring in the twenty days he spends on it.
    Script(At(400) + "capture lesson-fee\n" + At(600) + "key 13\n" + At(1200) + "capture lesson-result\n" + At(1400) +
           "key 13\n" + At(1800) + "capture lesson-end\n" + At(2000) + "key 13\n" + At(2400) + "key 13\n");
    SetRandomSeed(1);
    g_notices = 0;
    SetWorldNoticeObserver([](int, int, int, int) { ++g_notices; });
    RunSkillLesson(11, 12);
    SetWorldNoticeObserver(nullptr);
    EXPECT_EQ(g_notices, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(GetProtagonistGold(), 850);
}

TEST_F(InteractionScreens, TheQuizOffersFourAnswers) {
    // Past his opening, the first answer of the question's menu, past his
    // verdict.
    Script(At(400) + "key 13\n" + At(1000) + "capture quiz-answers\n" + Click(1200, 400, 242) + At(1800) + "key 13\n");
    SetRandomSeed(9);
    const int right = RunQuiz(12);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(right ? 16562 : 16563));
}

TEST_F(InteractionScreens, ARejectedGiftStaysGiven) {
    // He carries one book; officer 1 of his house, who has no skill to
    // speak of and no greed, asks for a gift and dislikes books.
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.GetOwner() == 0) item.ClearOwner();
        item.SetCount(0);
    }
    int book = ITEM_NONE;
    for (int id = 0; id < 300 && book == ITEM_NONE; ++id)
        if (GetItemById(id).GetCategory() == 3 && GetItemById(id).GetGrade() >= 2 && GetItemById(id).GetGrade() < 7)
            book = id;
    ASSERT_NE(book, ITEM_NONE);
    GetItemById(book).SetCount(1);
    const int host = 1;
    CPerson& p = GetAnyPersonById(host);
    g_SystemFile.SetPersonSeen(host, 0);
    p.SetMeetingCondition(1);
    p.SetIntimacy(70);
    p.SetFormerRelationFlag(0);
    for (int s = 0; s < 16; ++s) p.SetSkillLevel(s, 0);
    p.SetGreed(0);
    p.SetKind(3);
    p.SetPreference(3);
    p.SetDrinking(1);
    ASSERT_EQ(bJudgeGift(host, book), 0);
    // His four lines, the list's first row and "決定", yes to giving it, his
    // refusal and the protagonist's apology.
    Script(At(400) + "key 13\n" + At(800) + "key 13\n" + At(1200) + "key 13\n" + At(1600) + "key 13\n" + At(2200) +
           "capture gift-list\n" + Click(2400, 300, 49 + 82 + 10) + Click(2900, 208 + 330, 140 + 240) + At(3400) +
           "key 13\n" + At(3800) + "key 13\n" + At(4200) + "key 13\n");
    EXPECT_EQ(TryRegisterPerson(host, 0), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(10706));
    EXPECT_EQ(GetItemById(book).GetCount(), 0);
    EXPECT_FALSE(g_SystemFile.bIsPersonSeen(host));
}

// He carries only the one item given; the rest of his things are gone.
void CarryOnly(int me, int item) {
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& it = GetItemById(id);
        if (it.GetOwner() == me) it.ClearOwner();
        it.SetCount(0);
    }
    GetItemById(item).SetCount(1);
}

int FirstItemOfGrade(int grade) {
    for (int id = 0; id < 300; ++id)
        if (GetItemById(id).GetGrade() == grade && GetItemById(id).GetCategory() <= 6) return id;
    return ITEM_NONE;
}

TEST_F(InteractionScreens, TheItemOfAnOpenValuableJobStaysWithHim) {
    const int host = 12;
    const int item = FirstItemOfGrade(3);
    ASSERT_NE(item, ITEM_NONE);
    CarryOnly(0, item);
    CPerson& me = GetAnyPersonById(0);
    me.AssignJob(37, 0, 30, 0, host, item, 0, PERSON_NONE);
    GetAnyPersonById(host).SetIntimacy(40);
    // His two lines, the list's first row and "決定", yes to giving it, the
    // host's three lines.
    Script(At(400) + "key 13\n" + At(800) + "key 13\n" + At(1200) + "key 13\n" + At(1800) +
           "capture gift-present-list\n" + Click(2000, 300, 49 + 82 + 10) + Click(2500, 208 + 330, 140 + 240) +
           At(3000) + "key 13\n" + At(3400) + "key 13\n" + At(3800) + "key 13\n" + At(4200) + "key 13\n");
    EXPECT_EQ(PresentGiftAction(host), 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(GetItemById(item).GetCount(), 1);
    EXPECT_EQ(GetAnyPersonById(host).GetIntimacy(), 1);
}

TEST_F(InteractionScreens, TheTalkMenuOffersItsFourItems) {
    // Officer 12 of the allied force 1: no attack is offered. The menu is
    // captured and left with the right button; his farewell clicked away.
    Script(At(600) + "capture talk-menu\n" + Click(800, 400, 300, "r") + At(1400) + "key 13\n");
    EXPECT_EQ(RunTalkMenu(12), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(4100));
}

TEST_F(InteractionScreens, TheDefeatedChoosesHowToPlead) {
    // Before the bandit (a generic speaker with his portrait) he hands over
    // his money, which a bandit always takes from a purse of 100 or more.
    SetProtagonistGold(500);
    Script(At(400) + "capture assault-plea\n" + Click(600, 400, 262) + At(1200) + "key 13\n");
    EXPECT_EQ(DefeatMenu(1093), 1);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(10558));
    EXPECT_EQ(GetProtagonistGold(), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

}  // namespace
