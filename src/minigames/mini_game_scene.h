// The base of every skill game's scene and the common end of their entries.
//
// A scene is a full-screen modal container over its background picture with
// the two-person talk panel and, when the game has them, a hover frame and a
// time gauge. The base owns those four: it attaches and detaches them around
// the scene's own windows and tears them down with the scene.
//
// A game's scene adopts it like this:
//
//   class CMyScene : public CMiniGameScene {
//   public:
//       ~CMyScene() override { TearDown(); }  // see TearDown below
//       int ForEachPart(PartVisit visit) override;  // its own windows
//       int Level() const;                          // for the log line
//       int Run();                                  // the game; its score
//       void NoteRunStart(MyRunRecord& r) const;    // optional
//       void NoteRunEnd(MyRunRecord& r, int score) const;  // optional
//   protected:
//       void FreeParts() override;                  // frees its own windows
//   };
//
// its set-up opens with BeginMiniGameScene(*this, background, image,
// savedMusic) and creates `talk` (and `hoverFrame`, `gauge` when used), and
// its entry opens with `g_lastRun = MyRunRecord{};` and ends with
//
//   return PlayMiniGameScene<CMyScene>(kGame, mode, g_lastRun,
//                                      [&](CMyScene& s) { s.SetUp(...); });
#pragma once

#include "engine/controls.h"
#include "engine/ui_manager.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"

#include <cstdint>

class CMiniGameFrameButton;
class CMiniGameTalkPanel;
class CMiniGameTimeGauge;
class CSurface;
class CWindow;

class CMiniGameScene : public CContainer {
public:
    // What ForEachPart calls on each window: attaching or detaching it; 1
    // when that went well.
    using PartVisit = int (*)(CWindow*);

    CMiniGameScene() = default;
    ~CMiniGameScene() override = default;
    CMiniGameScene(const CMiniGameScene&) = delete;
    CMiniGameScene& operator=(const CMiniGameScene&) = delete;

    // The container, the talk panel, the scene's own windows, the hover
    // frame and the gauge, attached bottom up or detached top down; 1 when
    // every step went well.
    int Attach() override;
    int Detach() override;
    // Ends the scene: TearDown.
    void Hide() override;

    // Calls `visit` on each of the scene's own windows that exists (not the
    // talk panel, hover frame or gauge), in the order they stack; 1 when
    // every call answered 1.
    virtual int ForEachPart(PartVisit visit) = 0;

    // What a run notes in its record for the tests as it starts and as it
    // ends (PlayMiniGameScene): nothing unless the scene says.
    template <typename Record>
    void NoteRunStart(Record& /*record*/) const {}
    template <typename Record>
    void NoteRunEnd(Record& /*record*/, int /*score*/) const {}

    CSurface* background = nullptr;
    CMiniGameTalkPanel* talk = nullptr;
    CMiniGameFrameButton* hoverFrame = nullptr;
    CMiniGameTimeGauge* gauge = nullptr;
    int32_t savedMusic = -1;

protected:
    // Ends a scene that was set up (nothing otherwise), inside one batch:
    // the container hidden, the gauge and the hover frame destroyed, the
    // scene's own parts freed (FreeParts), then the talk panel, the
    // background and the layer, and the saved music back.
    // Every scene's destructor calls it: the base's destructor cannot, as
    // the scene's own parts are gone by the time it runs.
    void TearDown();
    // Frees the scene's own windows and pictures (the base's four parts are
    // freed by TearDown).
    virtual void FreeParts() = 0;

    // Person `who` says message `message` on `side` of the talk panel; with
    // `wait` the click is awaited while `tick` (none: nothing) ticks.
    void Say(int who, uint32_t message, int wait, int side, CWindow* tick);
    // The same on side 0, this scene ticking while a click is awaited.
    void Say(int who, uint32_t message, int wait);
    // The protagonist's line on side 0, this scene ticking while waiting.
    void ProtagonistSays(uint32_t message, int wait);
    // Asks whether the player wants the rules told, the talk panel's side 0
    // shown; when he does not, the protagonist takes side 0 back: false.
    bool bOfferRules();
};

// The common end of a skill game's entry, once the fixed score and the
// automatic resolution have had their say: with no screen the fixed score
// answers; otherwise the run record is cleared, a scene made and set up by
// `setUp(scene)`, its start noted, run, its end noted, hidden, and the end
// logged as game `game` in `mode`. The score. (The entry clears the record
// as it starts as well, so that a call that plays no scene leaves no earlier
// run behind.)
template <typename Scene, typename Record, typename SetUp>
int PlayMiniGameScene(int game, int mode, Record& record, SetUp&& setUp) {
    if (!GetUiManager()) return GetFixedMiniGameScore();
    record = Record{};
    Scene scene;
    setUp(scene);
    scene.NoteRunStart(record);
    const int score = scene.Run();
    scene.NoteRunEnd(record, score);
    scene.Hide();
    LogMiniGameEnd(game, mode, scene.Level(), score);
    return score;
}
