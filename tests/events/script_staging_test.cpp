// The staging commands on the headless screen with the sample pictures:
// pictures placed and faded in, backgrounds and screen transitions, the
// music and the waits, the person windows the scripts open.
#include "events/event_manager.h"
#include "events/person_death.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "events/script_pictures.h"
#include "events/script_player.h"
#include "persons/person_card_window.h"
#include "shell/career_music.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/ui/dissolve_watch.h"
#include "tests/ui/dimmed_banner.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A town's picture over the whole screen, presented; `town` is its pixel at
// the centre, not black.
void ShowTownScene(CPictureWindow& scene, CScreenBuffer& sb, uint16_t& town) {
    ASSERT_EQ(scene.LoadImage(CPoint{0, 0}, 16, 0x10012005, nullptr, 0), 1);
    scene.Attach();
    scene.SetVisible(1);
    sb.Present();
    town = PresentedPixel(400, 300);
    ASSERT_NE(town, 0);
}

class StagingTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(0);
        player().BeginRun(39, -1, -1);
    }
    void TearDown() override {
        player().ReleaseWindows();
        g_Shell.SetProtagonistId(1101);
        g_GameSound.Terminate();
        SampleScreenTest::TearDown();
    }
    static EventScriptPlayer& player() { return *GetEventScriptPlayer(); }
    // Runs one staging command; its length.
    static uint32_t Run(std::vector<uint32_t> words) {
        std::vector<uint8_t> bytes(words.size() * 4);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        ScriptBlockContext block(BLOCK_PLAIN);
        uint32_t length = 0;
        EXPECT_TRUE(bRunStagingCommand(block, bytes.data(), bytes.data() + bytes.size(), length));
        return length;
    }
    static uint32_t Picture(int kind, int id, int transition) {
        return 39u | static_cast<uint32_t>(kind) << 8 | static_cast<uint32_t>(id) << 12 |
               static_cast<uint32_t>(transition) << 28;
    }
    static uint32_t Background(int kind, int id, int transition) {
        return 41u | static_cast<uint32_t>(kind) << 8 | static_cast<uint32_t>(id) << 12 |
               static_cast<uint32_t>(transition) << 28;
    }
};

TEST_F(StagingTest, ACentredEventPictureSitsAboveTheMiddleOverItsBlackFrame) {
    // Event picture 80, the first past the viewers' full pictures, is 400 x 300.
    EXPECT_EQ(Run({Picture(0, 80, 0), 32767u | 32767u << 16}), 8u);
    CPictureWindow* picture = player().GetPictureWindow();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetRect(), CRect(200, 135, 400, 300));
    EXPECT_EQ(picture->opacity, 255);
    ASSERT_NE(player().GetPictureFrameWindow(), nullptr);
    EXPECT_EQ(player().GetPictureFrameWindow()->GetRect(), CRect(200, 135, 400, 300));
    EXPECT_TRUE(player().bIsPictureShown());
    Shoot("staging-picture");
    EXPECT_EQ(Run({40}), 4u);  // closed
    EXPECT_EQ(player().GetPictureWindow(), nullptr);
    EXPECT_FALSE(player().bIsPictureShown());
    // A picture at a point of its own, and one the archives lack.
    Run({Picture(0, 81, 0), 40u | 60u << 16});
    ASSERT_NE(player().GetPictureWindow(), nullptr);
    EXPECT_EQ(player().GetPictureWindow()->GetRect(), CRect(40, 60, 400, 300));
    Run({Picture(0, 900, 0), 0});
    EXPECT_EQ(player().GetPictureWindow(), nullptr);
}

TEST_F(StagingTest, PointsAndOpacities) {
    struct Case {
        int x, y, w, h, wantX, wantY;
    } const points[] = {{32767, 32767, 400, 300, 200, 135}, {32767, 10, 800, 600, 0, 10}, {5, 32767, 120, 192, 5, 183}};
    for (const Case& c : points)
        EXPECT_EQ(PlaceScriptPicture(c.x, c.y, CSize{c.w, c.h}), (CPoint{c.wantX, c.wantY})) << c.x << "," << c.y;
    // The table's values, and a full picture past its end.
    const std::pair<int, int> opacities[] = {{0, 200}, {30, 255}, {35, 140}, {69, 230}, {70, 255}, {4000, 255}};
    for (auto [id, want] : opacities) EXPECT_EQ(GetEventPictureOpacity(id), want) << id;
}

TEST_F(StagingTest, AnEventPictureFadesInUnderItsFrameAndAClickCutsTheWaiting) {
    const uint64_t start = plat::headless::Now();
    Run({Picture(0, 2, 1), 32767u | 32767u << 16});
    EXPECT_GE(plat::headless::Now() - start, 400u);  // ten frames of 40 ms
    ASSERT_NE(player().GetPictureWindow(), nullptr);
    EXPECT_EQ(player().GetPictureWindow()->opacity, GetEventPictureOpacity(2));
    EXPECT_EQ(player().GetPictureFrameWindow()->opacity, 255);
    Shoot("staging-fade-in");
    Script(Click(50, 400, 300));
    const uint64_t clicked = plat::headless::Now();
    Run({Picture(0, 3, 1), 32767u | 32767u << 16});
    EXPECT_LT(plat::headless::Now() - clicked, 400u);
    EXPECT_EQ(player().GetPictureWindow()->opacity, GetEventPictureOpacity(3));
}

// A talk window that answers as set and writes down the portrait part.
class PortraitTalk : public CEventTalk {
public:
    bool bIsOpen() override { return open; }
    bool bSpeakerHasPortrait() override { return portrait; }
    void ShowPortraitPart(int flag) override { parts.push_back(flag); }
    bool open = false, portrait = false;
    std::vector<int> parts;
};

// At the end of its fade-in the picture takes the portrait part away; it comes
// back only while the talk is open and its speaker has a portrait.
TEST_F(StagingTest, AFadedInPictureGivesThePortraitPartBackOnlyForASpeakerWithAPortrait) {
    const struct {
        bool open, portrait;
        std::vector<int> parts;
    } cases[] = {{false, false, {0}}, {false, true, {0}}, {true, false, {0}}, {true, true, {0, 1}}};
    PortraitTalk talk;
    SetEventTalk(&talk);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.open) + " " + std::to_string(c.portrait));
        talk.open = c.open;
        talk.portrait = c.portrait;
        talk.parts.clear();
        Run({Picture(0, 2, 1), 32767u | 32767u << 16});
        ASSERT_NE(player().GetPictureWindow(), nullptr);
        EXPECT_EQ(talk.parts, c.parts);
    }
    SetEventTalk(nullptr);
}

TEST_F(StagingTest, DarkeningABackgroundAndBrighteningBringTheSceneBackWithoutABlackFrame) {
    // The scene: a town's picture over the whole screen.
    CPictureWindow scene;
    uint16_t town = 0;
    ASSERT_NO_FATAL_FAILURE(ShowTownScene(scene, *sb, town));
    Run({43});  // to black: a black cover stays up
    ASSERT_NE(player().GetBackgroundWindow(), nullptr);
    sb->Present();
    EXPECT_EQ(Shown(400, 300), 0);
    Run({Background(2, 39, 0)});  // the place view's picture over the dark
    ASSERT_NE(player().GetBackgroundWindow(), nullptr);
    Shoot("staging-background");
    EXPECT_NE(Shown(400, 300), 0);
    Run({44});  // from black: the cover is gone
    EXPECT_EQ(player().GetBackgroundWindow(), nullptr);
    sb->Present();
    EXPECT_EQ(Shown(400, 300), town);
    Shoot("staging-scene-back");
    // Backgrounds of the other kinds draw their pictures; a missing one stays dim.
    for (uint32_t w : {Background(3, 0, 0), Background(3, 3, 0), Background(3, 5, 0), Background(2, 44, 0),
                       Background(2, 45, 0), Background(2, 42, 0)}) {
        Run({w});
        ASSERT_NE(player().GetBackgroundWindow(), nullptr) << w;
    }
    Run({42});
    EXPECT_EQ(player().GetBackgroundWindow(), nullptr);
    scene.Detach();
}

// A banner background lies over the dimmed copy of the screen as the banner
// overlay does: where the banner is clear the screen stays seen, darker.
TEST_F(StagingTest, ABannerBackgroundKeepsTheDimmedScreenAroundItsBand) {
    CPictureWindow scene;
    ASSERT_NO_FATAL_FAILURE(ShowWhiteScreen(scene, 16, *sb));
    for (int id = 0; id <= 2; ++id) {
        SCOPED_TRACE(id);
        CSurface banner;
        ASSERT_NO_FATAL_FAILURE(LoadFacilityBanner(banner, static_cast<uint32_t>(id)));
        Run({Background(3, id, 0)});
        ASSERT_NE(player().GetBackgroundWindow(), nullptr);
        sb->Present();
        ASSERT_NO_FATAL_FAILURE(ExpectBannerOverDimmedWhite(banner));
        if (id == 0) Shoot("staging-banner-background");
        Run({42});
        ASSERT_EQ(player().GetBackgroundWindow(), nullptr);
        sb->Present();
        ASSERT_EQ(Shown(400, 100), 0x7FFF);
        banner.Free();
    }
    scene.Detach();
    scene.Reset();
}

TEST_F(StagingTest, TransitionsToAColourOrACaptureLeaveACoverAndTheOthersTakeItAway) {
    // By transition: whether a cover stays, and its colour at (10, 10)
    // (-1: a dimmed copy of the screen or the mosaic's last colour).
    const struct {
        int t;
        bool cover;
        int colour;
    } cases[] = {{0, true, 0},  {1, false, 0},  {2, true, 0xFFFF}, {3, false, 0}, {4, true, -1},
                 {5, false, 0}, {6, true, -1},  {7, false, 0},     {8, true, 0},  {9, false, 0},
                 {10, true, 0}, {11, false, 0}, {12, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        player().ReleaseWindows();
        Run({45u | static_cast<uint32_t>(c.t) << 8});
        CPictureWindow* cover = player().GetBackgroundWindow();
        ASSERT_EQ(cover != nullptr, c.cover);
        if (cover && c.colour >= 0) {
            EXPECT_EQ(cover->OwnedSurface()->GetPixel16(CPoint{10, 10}), c.colour);
        }
    }
    // A picture goes with a cover, not without one.
    player().ReleaseWindows();
    Run({Picture(0, 0, 0), 0});
    Run({45u | 7u << 8});
    EXPECT_NE(player().GetPictureWindow(), nullptr);
    Run({43});
    EXPECT_EQ(player().GetPictureWindow(), nullptr);
}

// A script's screen transition plays also when the player switched the
// screen effects off: it takes its frames.
TEST_F(StagingTest, AScriptsTransitionPlaysWithTheScreenEffectsOff) {
    g_Shell.SetScreenEffects(0);
    ASSERT_EQ(g_Shell.IsScreenEffectsOn(), 0);
    for (int t : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11}) {
        SCOPED_TRACE(t);
        player().ReleaseWindows();
        const uint64_t start = plat::headless::Now();
        Run({45u | static_cast<uint32_t>(t) << 8});
        EXPECT_GE(plat::headless::Now() - start, 200u);
    }
    g_Shell.SetScreenEffects(1);
}

TEST_F(StagingTest, MusicCommandsAndAWaitCutShortByAClick) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    g_GameSound.SwitchBGM(5, 1, 0);
    Run({33u | 45u << 8});
    EXPECT_EQ(g_GameSound.GetBGMNum(), 5);
    Run({33u | 62u << 8});
    EXPECT_EQ(g_GameSound.GetBGMNum(), GetProtagonistBgmTrack());
    // -10 gives up after about a second; the first click ends it sooner.
    Script(Click(200, 400, 300));
    const uint64_t start = plat::headless::Now();
    Run({37u | (static_cast<uint32_t>(-10) & 0xFFFFFFu) << 8});
    EXPECT_LT(plat::headless::Now() - start, 400u);
}

// The music of the current scene: a facility of a place (0..30) plays its
// own, the council rooms, the home and every other scene the place's.
TEST_F(StagingTest, TheScenesMusicIsTheFacilitysOwnOnlyInAFacilityOfThePlace) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    const int place = GetProtagonistBgmTrack();
    for (int own : {10, 12, 13, 14, 15}) ASSERT_NE(place, own);
    const struct {
        int scene, track;
    } cases[] = {{5, 14},     {10, 13},    {14, 15},    {15, 15},    {3, place}, {30, place},
                 {31, place}, {32, place}, {33, place}, {39, place}, {40, place}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        player().BeginRun(c.scene, -1, -1);
        ASSERT_EQ(player().GetCurrentSceneCode(), c.scene);
        g_GameSound.SwitchBGM(20, 1, 0);
        EXPECT_EQ(player().GetSceneMusic(), c.track);
        Run({33u | 62u << 8});
        EXPECT_EQ(g_GameSound.GetBGMNum(), c.track);
    }
}

// A script's movie (the sample ending, 4 s) plays to its end: a key and a
// click while it runs change nothing.
TEST_F(StagingTest, AScriptsMoviePlaysToItsEndWhateverThePlayerDoes) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    const uint32_t movie = 38u | 2u << 8;
    uint64_t start = plat::headless::Now();
    EXPECT_EQ(Run({movie}), 4u);
    const uint64_t untouched = plat::headless::Now() - start;
    EXPECT_GE(untouched, 3800u);
    Script(At(1500) + "key 32\n" + Click(2500, 400, 300));
    start = plat::headless::Now();
    Run({movie});
    EXPECT_GE(plat::headless::Now() - start + 50, untouched);
}

// The movie plays on the black of the dissolve out, and the scene dissolves
// back after it: the scene is not presented again before.
TEST_F(StagingTest, AScriptsMoviePlaysOnTheBlackAndTheSceneDissolvesBackAfter) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    ASSERT_NE(g_Shell.IsScreenEffectsOn(), 0);
    CPictureWindow scene;
    uint16_t town = 0;
    ShowTownScene(scene, *sb, town);
    if (HasFatalFailure()) return;
    dissolvetest::DissolveWatch watch;
    watch.Start();
    Run({38u | 2u << 8});
    watch.Stop();
    scene.Detach();
    watch.ExpectBlackThenScene(0);
}

TEST_F(StagingTest, StepOutOnTheWorldMapDoesNothing) {
    player().BeginRun(40, -1, -1);
    ScriptBlockContext block(BLOCK_PLAIN);
    const uint32_t w = 80;
    uint32_t length = 0;
    const uint8_t* c = reinterpret_cast<const uint8_t*>(&w);
    EXPECT_TRUE(bRunSceneCommand(block, c, c + 4, length));
    EXPECT_EQ(player().GetRunState().forcedDestination, 47);
}

TEST_F(StagingTest, ThePersonCardAndTheTenPersonSceneShowRealPeople) {
    GetAnyPersonById(1).InitProtagonistFaces();
    Run({Picture(5, 1, 0), 32767u | 32767u << 16});
    ASSERT_NE(player().GetPictureWindow(), nullptr);
    EXPECT_EQ(player().GetPictureWindow()->GetRect(), CRect(256, 128, PERSON_CARD_WIDTH, PERSON_CARD_HEIGHT));
    Shoot("staging-person-card");
    Run({40});
    // The ten portraits fade in, show their faces and rise; the caption
    // stays until a click.
    Script(At(2500) + "capture staging-ten-persons\n" + Click(2600, 400, 300));
    const uint64_t start = plat::headless::Now();
    Run({62u | 22u << 8});
    EXPECT_GE(plat::headless::Now() - start, 2600u);
}

// The screen command asks the running scene for its own screens, by the
// scene's numbers.
TEST_F(StagingTest, TheScreenCommandAsksTheSceneForItsScreens) {
    const struct {
        uint32_t n;
        int screen;
    } cases[] = {{2, 0}, {5, 3}, {6, 7}, {9, 9}, {10, 11}, {15, 4}, {17, 16}};
    for (const auto& c : cases) {
        Run({62u | c.n << 8});
        EXPECT_EQ(g_Navigator.nGetLastScriptCommand(), c.screen) << c.n;
    }
}

// A stand-in given for the screens takes every screen a script asks for in
// their place (the fight of screen 0 would otherwise play here); nullptr
// gives the screens back.
std::vector<int> g_screensAsked;
void NoteScreen(int screen) { g_screensAsked.push_back(screen); }

TEST_F(StagingTest, AScreenStandInTakesTheScreenRequestsInsteadOfTheScreens) {
    g_screensAsked.clear();
    SetScriptScreenOpener(NoteScreen);
    for (int screen : {0, 1, 5, 19, 20, 22, -3}) EXPECT_EQ(Run({62u | static_cast<uint32_t>(screen) << 8}), 4u);
    SetScriptScreenOpener(nullptr);
    EXPECT_EQ(g_screensAsked, (std::vector<int>{0, 1, 5, 19, 20, 22, -3}));
    // Without the stand-in a number no screen has does nothing and is not noted.
    EXPECT_EQ(Run({62u | 40u << 8}), 4u);
    EXPECT_EQ(g_screensAsked.size(), 7u);
}

// ---------------------------------------------------------------- the funeral

// The talk of a funeral on the screen: its lines go nowhere, its end and its
// reopening are handed to the test.
class FuneralTalk : public CEventTalk {
public:
    void Begin() override {
        open = true;
        if (onBegin) onBegin();
    }
    void End() override {
        open = false;
        if (onEnd) onEnd();
    }
    bool bIsOpen() override { return open; }
    void ShowMessage(int, uint32_t, int) override {}
    void ShowTextMessage(uint32_t) override {}

    bool open = true;
    std::function<void()> onBegin, onEnd;
};

class FuneralTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(11);  // an officer of force 1, whose lord is person 10
        g_Shell.SetDestinationCode(DEST_WORLD_MAP);
        SetEventTalk(&talk);
    }
    void TearDown() override {
        plat::headless::SetBudget(UINT64_MAX, {});
        SetEventTalk(nullptr);
        g_Navigator.controlsShown = 0;
        SetStatusPanelActive(0);
        g_Shell.SetProtagonistId(1101);
        g_GameSound.Terminate();
        SampleScreenTest::TearDown();
    }
    FuneralTalk talk;
};

// After the last words the talk ends and the screen dissolves to black over
// the shown scene controls; a second later the music changes, the scene
// dissolves back in, the controls go and the talk opens again.
TEST_F(FuneralTest, TheFuneralEndsWithASecondInBlackAndTheNewMusic) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    ASSERT_NE(g_Shell.IsScreenEffectsOn(), 0);
    CPictureWindow scene;
    uint16_t town = 0;
    ASSERT_NO_FATAL_FAILURE(ShowTownScene(scene, *sb, town));
    g_Navigator.controlsShown = 0;
    SetStatusPanelActive(0);

    struct Sample {
        uint64_t t;
        uint16_t pixel;
        uint32_t controls;
        int panel, music;
    };
    const auto now = [] {
        return Sample{plat::headless::Now(), Shown(400, 300), g_Navigator.controlsShown,
                      g_StatusPanel.IsActive() ? 1 : 0, g_GameSound.GetBGMNum()};
    };
    std::vector<Sample> samples;
    std::function<void()> watch = [&] {
        samples.push_back(now());
        plat::headless::SetBudget(plat::headless::Now() + 20, watch);
    };
    talk.onEnd = watch;
    std::vector<Sample> reopened;
    talk.onBegin = [&] {
        plat::headless::SetBudget(UINT64_MAX, {});
        reopened.push_back(now());
    };

    LordSuccession succession;
    succession.ChooseHeirs();
    succession.show = 1;
    succession.ShowFuneral();
    scene.Detach();

    ASSERT_FALSE(samples.empty());  // the talk ended
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_TRUE(talk.open);
    // The talk ends first, over the scene as it was.
    EXPECT_EQ(samples.front().pixel, town);
    EXPECT_EQ(samples.front().controls, 0u);
    EXPECT_EQ(samples.front().music, 22);
    // A second in black under the funeral's music, the controls and the
    // panel shown.
    uint64_t firstBlack = UINT64_MAX, lastBlack = 0;
    for (const Sample& s : samples) {
        if (s.pixel != 0 || s.music != 22) continue;
        firstBlack = std::min(firstBlack, s.t);
        lastBlack = std::max(lastBlack, s.t);
        EXPECT_EQ(s.controls, 1u) << s.t;
        EXPECT_EQ(s.panel, 1) << s.t;
    }
    ASSERT_NE(lastBlack, 0u);
    EXPECT_GE(lastBlack - firstBlack, 950u);
    // Then the new music and the scene back; the controls hidden again, the
    // panel left shown.
    const Sample& back = reopened.front();
    EXPECT_GT(back.t, lastBlack);
    EXPECT_EQ(back.music, 12);
    EXPECT_EQ(back.pixel, town);
    EXPECT_EQ(back.controls, 0u);
    EXPECT_EQ(back.panel, 1);
}

}  // namespace
