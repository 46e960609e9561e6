// The base of the skill games' scenes: its parts attached around the scene's
// own, the teardown a scene's destructor runs, and the common end of the
// games' entries.
#include "minigames/mini_game_scene.h"

#include "engine/ui_manager.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/picture_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a small scene on the mini-game scene base and checks its life on the sample screen: attach,
// detach, attach again, then teardown by the destructor or by Hide. A static counter, reset by the
// tests that read it, outlives each scene and so shows how often its own window was freed. A
// second scene without windows goes through PlayMiniGameScene and logs its calls, which pins the
// order of the entry's steps.
constexpr uint32_t kBackgroundImage = 0x890BF;
constexpr uint32_t kPartImage = 0x890BC;

// A scene with one window of its own that counts its teardowns.
class OnePartScene : public CMiniGameScene {
public:
    // TearDown has to be called here: once the base's destructor runs, a virtual call no longer
    // reaches this class's FreeParts.
    ~OnePartScene() override { TearDown(); }

    // Answers 0 only when the visitor refuses the part; a null part is skipped and the walk still
    // answers 1.
    int ForEachPart(PartVisit visit) override { return part && !visit(part) ? 0 : 1; }
    void SetUp() {
        BeginMiniGameScene(*this, background, kBackgroundImage, savedMusic);
        talk = new CMiniGameTalkPanel;
        talk->Create(1280, 1, kNoPerson, 0);
        hoverFrame = new CMiniGameFrameButton;
        hoverFrame->Create(100, 100, 46, 46, 7, 0);
        gauge = new CMiniGameTimeGauge;
        gauge->Create(684, 120, 1);
        part = NewMiniGamePicture({300, 200}, 2, kPartImage);
        // Comes after the parts are made, so that this one call attaches them together with the
        // scene.
        Attach();
        ShowMiniGameScene(*this);
    }

    CPictureWindow* part = nullptr;
    static int freed;

protected:
    void FreeParts() override {
        // Counted before the free, so a second teardown would show even with the part already
        // null.
        ++freed;
        FreeMiniGamePicture(part);
    }
};
int OnePartScene::freed = 0;

using MiniGameScene = SampleScreenTest;

TEST_F(MiniGameScene, AttachesItsPartsAroundTheScenesOwnAndItsDestructorTearsThemDown) {
    CUiManager* ui = GetUiManager();
    ASSERT_NE(ui, nullptr);
    CContainer* const topBefore = ui->TopEnabledContainer();
    OnePartScene::freed = 0;
    {
        OnePartScene scene;
        scene.SetUp();
        ASSERT_NE(scene.part, nullptr);
        EXPECT_TRUE(scene.bIsAttached());
        EXPECT_TRUE(scene.part->bIsAttached());
        EXPECT_TRUE(scene.gauge->bar->bIsAttached());
        EXPECT_TRUE(scene.hoverFrame->normal->bIsAttached());
        EXPECT_EQ(ui->TopEnabledContainer(), &scene);

        EXPECT_EQ(scene.Detach(), 1);
        EXPECT_FALSE(scene.part->bIsAttached());
        EXPECT_FALSE(scene.gauge->bar->bIsAttached());
        EXPECT_FALSE(scene.hoverFrame->normal->bIsAttached());
        EXPECT_FALSE(scene.bIsAttached());
        EXPECT_EQ(scene.Attach(), 1);
        EXPECT_TRUE(scene.part->bIsAttached());
    }
    // Left without Hide: the destructor freed the scene's own window, the
    // base's parts and the layer.
    EXPECT_EQ(OnePartScene::freed, 1);
    EXPECT_EQ(ui->TopEnabledContainer(), topBefore);
}

TEST_F(MiniGameScene, HideTearsDownOnceAndASceneNeverSetUpHasNothingToTearDown) {
    OnePartScene::freed = 0;
    { OnePartScene idle; }
    EXPECT_EQ(OnePartScene::freed, 0);
    {
        OnePartScene scene;
        scene.SetUp();
        scene.Hide();
        EXPECT_EQ(OnePartScene::freed, 1);
        EXPECT_EQ(scene.part, nullptr);
        EXPECT_EQ(scene.talk, nullptr);
        EXPECT_EQ(scene.gauge, nullptr);
        EXPECT_EQ(scene.hoverFrame, nullptr);
        EXPECT_EQ(scene.background, nullptr);
    }
    // Still 1 after the destructor: its TearDown follows the one Hide ran and must not free again.
    EXPECT_EQ(OnePartScene::freed, 1);
}

// A stand-in scene that writes down the steps the entry takes.
struct StepRecord {
    std::vector<std::string> steps;
    int started = -1;
    int ended = -1;
};
// The entry makes the scene itself, so the log is reached through a global; it must point to a
// live vector before any StepScene method runs.
std::vector<std::string>* g_steps = nullptr;

struct StepScene {
    void SetUp(int level) {
        g_steps->push_back("set up");
        m_level = level;
    }
    void NoteRunStart(StepRecord& record) const {
        g_steps->push_back("start");
        record.started = m_level;
    }
    int Run() {
        g_steps->push_back("run");
        return 64;
    }
    void NoteRunEnd(StepRecord& record, int score) const {
        g_steps->push_back("end");
        record.ended = score;
    }
    void Hide() { g_steps->push_back("hide"); }
    int Level() const { return m_level; }
    int m_level = 0;
};

TEST_F(MiniGameScene, TheEntryClearsTheRecordThenSetsUpNotesRunsNotesAndHides) {
    // Kept apart from record.steps, which the entry empties before the scene is set up.
    std::vector<std::string> steps;
    g_steps = &steps;
    StepRecord record;
    record.steps = {"left over"};
    // The level 4 set here comes back as record.started only if the setup runs before
    // NoteRunStart; Run's 64 must reach both record.ended and the returned score.
    const int score = PlayMiniGameScene<StepScene>(11, 5, record, [](StepScene& s) { s.SetUp(4); });
    g_steps = nullptr;
    EXPECT_EQ(score, 64);
    EXPECT_EQ(steps, (std::vector<std::string>{"set up", "start", "run", "end", "hide"}));
    EXPECT_TRUE(record.steps.empty());
    EXPECT_EQ(record.started, 4);
    EXPECT_EQ(record.ended, 64);
}

}  // namespace
