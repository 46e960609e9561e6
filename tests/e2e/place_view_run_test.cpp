// A new sample game: the first pass at home shows the place view with its
// facility buttons on their strip and the home button; the mouse over a
// button raises its plate and turns its frames.
#include "tests/e2e/run_fixture.h"

namespace {

using e2e::HeadlessRun;

TEST_F(HeadlessRun, TheHomeTownShowsItsFacilityButtonsAndAHoveredOneTurns) {
    const std::string captures = std::string(TESSALY_BIN_DIR) + "/../captures";
    std::filesystem::create_directories(captures);
    int at = 0;
    std::string script = e2e::NewGameScript(at, false);
    const int shift = at - 2500 - 5000;
    auto Line = [&](int t, const std::string& what) { script += std::to_string(t + shift) + " " + what + "\n"; };
    // The opening's narration, its question (yes) and the greeting at home.
    for (const auto& [t, what] : e2e::kOpeningToTheFirstTown) Line(t, what);
    Line(17000, "capture e2e_place_view_home");
    // Over the horse dealer's button (the second from the right).
    Line(17200, "move 640 540");
    Line(17500, "capture e2e_place_view_hover_a");
    Line(17800, "capture e2e_place_view_hover_b");
    Line(18500, "move 300 200");
    Line(19000, "capture e2e_place_view_left");
    Run(script, "--capture-dir '" + captures + "'");
    e2e::Picture home, a, b, left;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_place_view_home.png", home)) << errors_;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_place_view_hover_a.png", a));
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_place_view_hover_b.png", b));
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_place_view_left.png", left));
    auto differing = [](const e2e::Picture& p, const e2e::Picture& q, int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; y += 2)
            for (int x = x0; x < x0 + w; x += 2) n += p.At(x, y) != q.At(x, y);
        return n;
    };
    // Six buttons (five facilities and the home) stand on the strip: the
    // houses differ from the empty wall above them.
    int houses = 0;
    for (int x = 166 + 52; x < 800; x += 104) houses += home.At(x, 520) != home.At(x, 300);
    EXPECT_EQ(houses, 6);
    // The hovered button shows its large plate, and a later frame of its
    // light; leaving it shows its resting face again.
    EXPECT_GT(differing(home, a, 582, 422, 104, 172), 100);
    EXPECT_GT(differing(a, b, 582, 422, 104, 172), 100);
    EXPECT_EQ(differing(home, left, 582, 422, 104, 172), 0);
}

}  // namespace
