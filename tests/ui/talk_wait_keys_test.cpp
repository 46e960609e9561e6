// A talk line waits for the player: a key moves it on as well as a click.
#include "engine/big5.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/message_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class TalkWaitTest : public SampleScreenTest {};

TEST_F(TalkWaitTest, ALineEndsAtTheFirstKeyOrClickAfterIt) {
    struct Case {
        const char* input;  // a key, or "click" for a press and release of the left button
        uint64_t at;
    } cases[] = {{"key 13", 300}, {"key 32", 700}, {"key 27", 2500}, {"click", 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const uint64_t start = plat::headless::Now();
        Script(std::string(c.input) == "click" ? Click(c.at, 400, 300) : At(c.at) + c.input + "\n");
        plat::headless::SetBudget(start + c.at + 10000, [] {
            ADD_FAILURE() << "the line did not end at the input";
            std::exit(3);
        });
        g_MessageWindow.Begin(kTalkZOrder);
        g_MessageWindow.ShowSpeakerText(kNoticeSpeaker, Big5C("走吧。"), 1);
        g_MessageWindow.End();
        const uint64_t took = plat::headless::Now() - start;
        EXPECT_GE(took, c.at);
        EXPECT_LT(took, c.at + 250);
        plat::headless::SetBudget(UINT64_MAX, {});
    }
}

}  // namespace
