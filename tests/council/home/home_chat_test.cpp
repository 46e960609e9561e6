// The talk with the wife runs the person-talk events with her as the person:
// an event that sends the player elsewhere ends the home there, one that
// keeps him in the home leaves the menu as it was.
#include "council/home/home_scene.h"

#include "events/event_manager.h"
#include "events/trigger.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/council/home/home_fixture.h"
#include "tests/events/event_fixture.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kHomeChatWife = 1047;

class HomeChat : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        docs_ = testdir::Fresh("home_chat") / "docs";
        fs::create_directories(docs_);
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) oldDocs_ = old;
        setenv("XDG_DOCUMENTS_DIR", docs_.c_str(), 1);
        ASSERT_TRUE(bCreateUserFolders());
        g_EventManager.Init();
        GetOfficerById(facilitytest::kHero).SetSpouse(kHomeChatWife);
    }
    void TearDown() override {
        g_EventManager.Clear();
        g_EventManager.SetContext(CTriggerContext());
        if (oldDocs_.empty()) unsetenv("XDG_DOCUMENTS_DIR");
        else setenv("XDG_DOCUMENTS_DIR", oldDocs_.c_str(), 1);
        fs::remove_all(docs_.parent_path());
        HomeTest::TearDown();
    }
    // One repeatable talk event with the wife whose body is the given line.
    void LoadTalkEvent(const std::string& body) {
        evtest::LoadUserEventSource(
            "file: ECF00001\nmaxima: 63 63 15 3 3\nevent\n  trigger: " + std::to_string(TRIGGER_PERSON_TALK) +
                "\n  record: 0\n  flags: repeatable\n" + "  person: " + std::to_string(kHomeChatWife) +
                "\nend\nrecord 0\n" + body + "end\n",
            facilitytest::kHero);
    }
    fs::path docs_;
    std::string oldDocs_;
};

TEST_F(HomeChat, AChatWhoseEventMovesHimLeavesTheHome) {
    const struct {
        const char* body;
        uint32_t leaves;
        uint32_t destination;
    } cases[] = {
        {"  goto (14)\n", 1, 14},  // another facility of the place
        {"  goto (33)\n", 0, 33},  // still the home: the menu goes on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        LoadTalkEvent(c.body);
        g_Navigator.GoToFacility(33);
        auto scene = Scene();
        ASSERT_EQ(scene->GetHouseholdMode(), 0);
        talk.lines.clear();
        scene->ChatWithWife();
        EXPECT_LT(talk.IndexOf(14074), 0);  // the event spoke instead of the small talk
        EXPECT_EQ(g_EventManager.GetContext().Get(CTX_PERSON), kHomeChatWife);
        EXPECT_EQ(scene->GetLeaveFlag(), c.leaves);
        EXPECT_EQ(g_Navigator.destination, c.destination);
        g_ModalClose = 0;
    }
}

}  // namespace
