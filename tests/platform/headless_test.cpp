/*
 * Checks the headless platform's clock and its scripted input as a program sees them. Each test
 * starts with Reset, because the clock and the loaded script are state shared behind free
 * functions.
 */
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessClock, ElapsedTimeSurvivesWrapAround) {
    plat::headless::Reset(0xFFFFFF00u);
    uint32_t start = plat::GetTicks();
    plat::Sleep(0x200);
    EXPECT_LT(plat::GetTicks(), start);  // the counter wrapped
    // Unsigned subtraction wraps as well: 0x100 - 0xFFFFFF00 is 0x200 modulo 2^32.
    EXPECT_EQ(plat::GetTicks() - start, 0x200u);
}

TEST(HeadlessScript, EventsArriveInTimeOrder) {
    plat::headless::Reset();
    plat::headless::ScriptError err;
    ASSERT_TRUE(plat::headless::LoadScript("20 key 65\n10 click 5 6 # comment\n", &err)) << err.reason;
    std::vector<plat::EventKind> kinds;
    std::vector<uint64_t> times;
    while (!plat::headless::ScriptDone() || kinds.size() < 5) {
        plat::Event ev;
        if (plat::PollEvent(ev)) {
            kinds.push_back(ev.kind);
            times.push_back(plat::headless::Now());
        }
        if (plat::headless::Now() > 100) break;
    }
    using K = plat::EventKind;
    // One click makes three events and one key two; the click comes first because its time is 10,
    // though the script names it second.
    EXPECT_EQ(kinds, (std::vector<K>{K::MouseMove, K::LButtonDown, K::LButtonUp, K::KeyDown, K::KeyUp}));
    EXPECT_EQ(times.front(), 10u);
    EXPECT_EQ(times.back(), 20u);
}

TEST(HeadlessScript, BadLineIsRefusedWithItsNumber) {
    plat::headless::Reset();
    plat::headless::ScriptError err;
    EXPECT_FALSE(plat::headless::LoadScript("0 click 1 2\n\n5 jump 3\n", &err));
    // The empty second line counts too.
    EXPECT_EQ(err.line, 3);
    EXPECT_NE(err.reason.find("jump"), std::string::npos);
}

}  // namespace
