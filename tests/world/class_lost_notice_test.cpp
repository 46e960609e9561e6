// The protagonist who falls from the upper classes of a lord's force hears it
// from a notice in the talk window, which is closed once he has read it.
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/person.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kClassLostMe = 1;  // an officer of force 0

std::vector<int> g_classLostNotices;
void RecordClassLostNotices(int kind, int, int message, int) {
    if (kind == NOTICE_NOTICE) g_classLostNotices.push_back(message);
}

class ClassLostNotice : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        g_Shell.SetProtagonistId(kClassLostMe);
        g_classLostNotices.clear();
        SetWorldNoticeObserver(RecordClassLostNotices);
    }
    void TearDown() override {
        SetWorldNoticeObserver(nullptr);
        g_Shell.SetProtagonistId(PERSON_NONE);
        SampleScreenTest::TearDown();
    }
};

TEST_F(ClassLostNotice, TheTalkWindowIsClosedAfterTheNotice) {
    CPerson& me = GetPerson(kClassLostMe);
    me.SetClass(6, 0, 0);
    ASSERT_EQ(me.GetFactionKind(), FACTION_KIND_FORCE);
    // Clicks for the notice and anything else that waits.
    Script(Click(300, 400, 300) + Click(900, 400, 300) + Click(1500, 400, 300) + Click(2100, 400, 300));
    me.SetClass(3, 1, 1);
    EXPECT_EQ(me.GetClass(), 3);
    ASSERT_EQ(g_classLostNotices, std::vector<int>{10203}) << "the class-lost notice was not given";
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
}

}  // namespace
