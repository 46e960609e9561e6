// A new sample game whose events stage themselves: in the starting town's
// second facility the lights go down on the town's picture and come up
// again, a picture of the market fades in, and the keeper's errand opens the
// order window.
#include "tests/e2e/run_fixture.h"

#include <vector>

namespace {

class StagedEventRun : public e2e::HeadlessRun {
protected:
    std::string Shots() const { return "--capture-dir '" + (dir_ / "shots").string() + "'"; }
    bool Shot(const std::string& name, e2e::Picture& p) const {
        const e2e::fs::path from = dir_ / "shots" / (name + ".png");
        // Kept in the build tree for a look after the run.
        const e2e::fs::path keep = e2e::fs::path(TESSALY_BIN_DIR) / ".." / "captures";
        e2e::fs::create_directories(keep);
        std::error_code ec;
        e2e::fs::copy_file(from, keep / ("staged-" + name + ".png"), e2e::fs::copy_options::overwrite_existing, ec);
        return e2e::ReadPng(from, p);
    }
};

int Light(uint32_t rgb) { return static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)); }

std::string Click(int at, int x, int y, const char* button = "l") {
    return std::to_string(at) + " " + button + "down " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(at + 100) + " " + button + "up " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
std::string Capture(int at, const std::string& name) { return std::to_string(at) + " capture " + name + "\n"; }

TEST_F(StagedEventRun, TheSecondFacilityStagesItsEventsAndOpensTheOrderWindow) {
    int at = 0;
    std::string play = e2e::NewGameScript(at, false);
    const int shift = at - 2500 - 5000;
    auto T = [shift](int t) { return t + shift; };
    // The opening, its question and the greeting, as a new game has them.
    play += Click(T(7500), 300, 300) + std::to_string(T(9500)) + " key 13\n";
    play += Click(T(11000), 300, 300) + Click(T(13000), 300, 300) + Click(T(15500), 300, 300);
    play += Click(T(17500), 634, 540);  // the second facility, the horse dealer
    // Choosing a facility at home: his thought first.
    play += Click(T(19000), 300, 300);
    play += Capture(T(23000), "keeper") + Click(T(23500), 300, 300);
    play += Capture(T(26000), "background") + Click(T(26500), 300, 300);
    for (int k = 1; k <= 16; ++k) play += Capture(T(27400 + 100 * k), "fade-" + std::to_string(k));
    play += Capture(T(29000), "picture") + Click(T(29500), 300, 300);
    play += Capture(T(32000), "errand") + std::to_string(T(32500)) + " key 13\n";  // yes
    play += Capture(T(34000), "hired") + Click(T(34500), 300, 300);
    play += Capture(T(37000), "order") + Click(T(37500), 400, 300, "r");
    play += Capture(T(40000), "after");
    // The dealer's menu, cancelled; then out.
    play += Click(T(40500), 400, 300, "r");
    play += Click(T(41500), 757, 565) + Click(T(43500), 741, 28) + Click(T(45000), 640, 317);
    play += Click(T(46500), 640, 431) + std::to_string(T(48000)) + " key 13\n";
    Run(play, Shots());
    e2e::Picture keeper, background, picture, errand, hired, order, after;
    ASSERT_TRUE(Shot("keeper", keeper)) << errors_;
    ASSERT_TRUE(Shot("background", background));
    ASSERT_TRUE(Shot("picture", picture));
    ASSERT_TRUE(Shot("errand", errand));
    ASSERT_TRUE(Shot("hired", hired));
    ASSERT_TRUE(Shot("order", order));
    ASSERT_TRUE(Shot("after", after));
    std::vector<e2e::Picture> fades(17);
    for (int k = 1; k <= 16; ++k) ASSERT_TRUE(Shot("fade-" + std::to_string(k), fades[k])) << k;
    // The town's own picture covers the facility while the narrator speaks.
    EXPECT_NE(background.At(300, 200), keeper.At(300, 200));
    // Brightened again: the facility as it was, with no black left over.
    EXPECT_EQ(fades[1].At(100, 300), keeper.At(100, 300));
    EXPECT_EQ(fades[1].At(300, 300), keeper.At(300, 300));
    // The market's picture fades in: a darkened middle step, then the picture.
    EXPECT_LT(Light(fades[10].At(300, 300)), Light(keeper.At(300, 300)));
    EXPECT_NE(fades[10].At(300, 300), picture.At(300, 300));
    EXPECT_NE(picture.At(300, 300), keeper.At(300, 300));
    EXPECT_EQ(picture.At(100, 300), keeper.At(100, 300));  // beside it the scene shows
    // The lord's first order in its window, gone at the right click.
    EXPECT_NE(order.At(300, 240), hired.At(300, 240));
    EXPECT_EQ(after.At(300, 240), keeper.At(300, 240));
}

}  // namespace
