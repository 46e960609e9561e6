// The sample world on the headless screen with the navigator's surfaces and
// a protagonist: the place view and the facility scenes run their screens,
// their talk and their commands. Every modal loop (talk, menus, the scenes'
// own) can be answered by `onTick`, which runs on each tick of the window
// timer; the talk window's texts are kept in `said`.
#pragma once

#include "app/frame.h"
#include "engine/base.h"
#include "facilities/facility_scene.h"
#include "facilities/place_view.h"
#include "minigames/mini_games.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "melee/fight.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/cursor_set.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <climits>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace facilitytest {

inline std::function<void()> g_onTick;

inline intptr_t TickingWindowProc(const WinMsg& msg) {
    if (msg.message == WM_TIMER && g_onTick) {
        auto run = g_onTick;
        run();
    }
    return FrameWindowProc(msg);
}

// The protagonist of the tests: person 0 of the sample.
constexpr int kHero = 0;

class FacilityTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        g_App.frameWindowProc = TickingWindowProc;
        g_Navigator.Reset();
        g_Navigator.CreateSurfaces();
        g_Shell.ClearRequest();
        g_Shell.SetProtagonistId(kHero);
        GetTravellerTable().ClearVisitors();
        GetWorld().ClearPresentPersons();
        SetFixedFightOutcome(1);
        SetFixedMiniGameScore(50);
        StandIn(182);
    }
    void TearDown() override {
        g_onTick = nullptr;
        g_ModalClose = 0;
        // The status panel is one for the whole program: a scene or ceremony
        // that ends with it shown must not leave it to the next test.
        HideStatusPanel();
        g_Shell.ClearRequest();
        g_Navigator.ReleaseSurfaces();
        g_Navigator.Reset();
        SampleScreenTest::TearDown();
    }
    // The protagonist stands in the place (his home elsewhere unless told).
    static void StandIn(int place) {
        g_Shell.SetCurrentPlace(place);
        g_Navigator.GoToPlace(place);
        g_Navigator.AdvanceKind();
    }
    static CPerson& Hero() { return GetProtagonist(); }
    // The protagonist's rival for a remark on arrival: a rival stays his
    // while both serve nobody and live in one place. The rival has no job,
    // `skill` at 3 against the protagonist's 0, and counter 17 is 0.
    static void SetUpRival(int rival, int skill) {
        Hero().SetFaction(FACTION_NONE);
        CPerson& r = GetAnyPersonById(rival);
        r.SetFaction(FACTION_NONE);
        r.SetHomePlace(Hero().GetHomePlaceId());
        r.ClearJob();
        r.SetSkillLevel(skill, 3);
        Hero().SetSkillLevel(skill, 0);
        GetProtagonistTable().SetRivalPerson(rival);
        GetProtagonistTable().SetCounter(17, 0);
    }
    // Every modal loop closes at its first tick and every talk that waits
    // gets the Enter key; the talk's texts are kept.
    void AnswerEverything() {
        g_onTick = [this] {
            const std::string& last = g_MessageWindow.GetLastText();
            if (g_MessageWindow.bIsOpen() && (said.empty() || said.back() != last)) said.push_back(last);
            g_ModalClose = 1;
            PressEnter();
        };
    }
    // As above, but every question is answered yes (a menu its first row)
    // rather than closed: the answer does not hang on whether the Enter key
    // reaches the question before the tick closes it.
    void AnswerYesToEverything() {
        g_onTick = [this] {
            const std::string& last = g_MessageWindow.GetLastText();
            if (g_MessageWindow.bIsOpen() && (said.empty() || said.back() != last)) said.push_back(last);
            if (g_ModalDepth > 0) g_ModalResult = 0;
            PressEnter();
        };
    }
    static void PressEnter() { PressEnterKey(); }
    // A visit captured on the way: each new talk text and each menu or
    // dialog before it is answered (the answers in order, then a close;
    // kTourClose closes the one dialog asking).
    static constexpr int32_t kTourClose = INT32_MIN;
    void Tour(const std::string& prefix, std::deque<int32_t> answers) {
        tourAnswers = std::move(answers);
        g_onTick = [this, prefix] {
            const std::string& last = g_MessageWindow.GetLastText();
            if (g_MessageWindow.bIsOpen() && (said.empty() || said.back() != last)) {
                said.push_back(last);
                Capture(prefix + "_talk_" + std::to_string(said.size()));
            }
            if (g_ModalDepth > 0) {
                Capture(prefix + "_ask_" + std::to_string(++toursAsked));
                if (tourAnswers.empty() || tourAnswers.front() == kTourClose) {
                    g_ModalClose = 1;
                    if (!tourAnswers.empty()) tourAnswers.pop_front();
                } else {
                    g_ModalResult = tourAnswers.front();
                    tourAnswers.pop_front();
                }
            } else {
                PressEnter();
            }
        };
    }
    // 1 when the message's text (as the talk window shows it now) was said.
    bool Said(int message) const {
        const std::string text = g_MessageText.GetText(message);
        for (const std::string& s : said)
            if (s == text) return true;
        return false;
    }
    std::vector<std::string> said;
    std::deque<int32_t> tourAnswers;
    int toursAsked = 0;
};

// A rival's remark on arrival under seeds 1..40, with the remark counter (17)
// cleared before each: after `remark` runs, `talk` holds `message` exactly
// when the rival is `free` and the seed's 10 % draw falls. Returns how many
// seeds it was said under.
template <class Talk>
int ExpectRivalRemarkBySeeds(Talk& talk, int message, bool free, int status, const std::function<void()>& remark) {
    int spoke = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        GetProtagonistTable().SetCounter(17, 0);
        talk.lines.clear();
        SetRandomSeed(seed);
        const bool speaks = free && !Chance(90);
        SetRandomSeed(seed);
        remark();
        EXPECT_EQ(talk.IndexOf(message) >= 0, speaks) << status << " seed " << seed;
        spoke += speaks ? 1 : 0;
    }
    return spoke;
}

}  // namespace facilitytest
