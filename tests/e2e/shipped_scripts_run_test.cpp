// The headless scripts shipped in scripts/headless, run as the README says:
// with a home of their own, the movies playing as on a fresh machine. Each
// ends with the game's own exit (code 1) and leaves its save behind.
#include "tests/e2e/run_fixture.h"

namespace {

class ShippedScriptsRun : public e2e::HeadlessRun {
protected:
    void SetUp() override {
        HeadlessRun::SetUp();
        moviesOn_ = true;
    }
    e2e::fs::path Save(int slot) const {
        return dir_ / ("home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SaveDat" + std::to_string(slot) + ".QZR");
    }
    static std::string Shipped(const std::string& name) {
        return e2e::Slurp(std::string(TESSALY_SOURCE_DIR) + "/scripts/headless/" + name);
    }
};

TEST_F(ShippedScriptsRun, ANewGameIsSavedThenLoadedAndSavedAgain) {
    const std::string newGame = Shipped("new-game-save.script"), loadSave = Shipped("load-save.script");
    ASSERT_FALSE(newGame.empty());
    ASSERT_FALSE(loadSave.empty());
    const std::string captures = (dir_ / "captures").string();
    e2e::fs::create_directories(captures);

    EXPECT_EQ(Run(newGame, "--capture-dir '" + captures + "'"), 1) << errors_;
    ASSERT_TRUE(e2e::fs::exists(Save(0))) << errors_;
    EXPECT_FALSE(e2e::fs::exists(Save(1)));
    // The new game's first scene: the protagonist's portrait in the status
    // box over the town.
    e2e::Picture scene;
    ASSERT_TRUE(e2e::ReadPng(captures + "/first-scene.png", scene));
    EXPECT_GT(e2e::Colours(scene, e2e::Area{16, 14, 80, 80}), 20);
    EXPECT_GT(e2e::Colours(scene, e2e::Area{0, 0, 800, 600}), 60);

    EXPECT_EQ(Run(loadSave, "--capture-dir '" + captures + "'"), 1) << errors_;
    ASSERT_TRUE(e2e::fs::exists(Save(1))) << errors_;
    // The second save is the first one's game: the same size, and the same
    // bytes outside the header's sum and play time and the shell's clock.
    const std::string a = e2e::Slurp(Save(0)), b = e2e::Slurp(Save(1));
    ASSERT_EQ(a.size(), b.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool clock = (i >= 24 && i < 32) || (i >= a.size() - 72 && i < a.size() - 68);
        differing += a[i] != b[i] && !clock;
    }
    EXPECT_EQ(differing, 0u);
    // The load screen lists the save in its first panel (his portrait there)
    // and leaves the second empty.
    e2e::Picture loadScreen;
    ASSERT_TRUE(e2e::ReadPng(captures + "/load-screen.png", loadScreen));
    EXPECT_GT(e2e::Colours(loadScreen, e2e::Area{20, 128, 80, 80}), 20);
    EXPECT_LT(e2e::Colours(loadScreen, e2e::Area{280, 128, 80, 80}), 10);
    // The loaded game's first scene is the scene the first run saved.
    e2e::Picture loaded;
    ASSERT_TRUE(e2e::ReadPng(captures + "/first-scene.png", loaded));
    EXPECT_EQ(e2e::Differing(scene, loaded, e2e::Area{0, 0, 800, 600}), 0);
}

}  // namespace
