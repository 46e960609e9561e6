// The frame every mini-game scene stands on: the entry rule that resolves a
// call automatically, the two-person talk panel with its speech balloons, the
// vertical time gauge, the framed button with its pulsing highlight, the
// start and end banners, the start menus on a small popup of text buttons,
// and the waits that keep a game's own timer running while they wait.
#pragma once

#include "engine/controls.h"
#include "engine/geometry.h"

#include <cstdint>
#include <string>

class CCanvasWindow;
class CMiniGameTalkPanel;
class CPictureWindow;
class CSpriteWindow;
class CSurface;
class CTextButton;
class CWindow;

constexpr int kNoPerson = 1101;

// ------------------------------------------------------------ entry rule

// Whether a call of skill game `game` (0..13) in `mode` is resolved without
// a scene when the game's skip bit is `skipBitSet`: games 0..5 unless the
// mode forces a level (4..9), and the new-field game (1) never in mode 1;
// games 6..13 only in the ordinary call (mode 10).
bool bIsResolvedAutomatically(int game, int mode, bool skipBitSet);
// The same with the shell's skip mask.
bool bIsMiniGameAutomatic(int game, int mode);

// The blinking "next" cursor at `point` (24x24, order `z`), shown at once;
// its track is stepped by whoever waits on it. Its frames are loaded into
// `sheet`, which the track draws from: the sheet must outlive the cursor.
// Removed and deleted by RemoveNextCursor.
CSpriteWindow* ShowNextCursor(CSurface& sheet, const CPoint& point, uint32_t z);
void RemoveNextCursor(CSpriteWindow* cursor);

// The practice shape of an automatic score: s + Rand(90 - s).
int PracticeShapeScore(int s);

// The line a played game leaves for whoever watches the run:
// "minigame G mode M level L score S".
void LogMiniGameEnd(int game, int mode, int level, int score);

// ----------------------------------------------------------------- waits

// Until a button is down, a key was waiting (it is taken) or `ms` have passed
// since `start` (counted across a wrap of the tick count).
uint32_t WaitTicksOrInput(uint32_t start, uint32_t ms);
// Until the sound effect on the channel has ended, or until a button or key
// comes (then the channel is stopped; 1).
int WaitSoundOrInput(int channel);
// Until `ms` have passed since `start`, calling the tick window's OnTimer
// every 50 ms; with `stopOnInput` a button or a waiting key ends it early.
// Keeps the UI manager's next-tick time in step.
void WaitTicking(uint32_t start, uint32_t ms, CWindow* tickWindow, bool stopOnInput);

// ------------------------------------------------------------ pictures

// A new picture window over archive image `image` at `at` (8-bit pictures
// keyed on index 0), and the release of such a window (reset and deleted).
CPictureWindow* NewMiniGamePicture(const CPoint& at, uint32_t z, uint32_t image);
void FreeMiniGamePicture(CPictureWindow*& window);
void FreeMiniGameCanvas(CCanvasWindow*& window);
// A talk panel destroyed and deleted.
void FreeMiniGameTalk(CMiniGameTalkPanel*& talk);
// Shows a scene's part (attaching it first) or hides it; nothing for none.
void ShowMiniGamePart(CWindow* window, int show);

// The last steps of a scene's teardown, inside the caller's batch: the talk
// panel destroyed, the scene detached, its background freed, the layer
// popped and wiped away; after the batch the saved music (-1 none) returns.
// The first steps of a scene's setup, opening the caller's batch: the music
// saved (into `savedMusic`) and faded out, a new layer, and the scene made a
// full-screen modal container over the new background of image `imageId`.
void BeginMiniGameScene(CContainer& scene, CSurface*& background, uint32_t imageId, int32_t& savedMusic);
void EndMiniGameScene(CContainer& scene, CMiniGameTalkPanel*& talk, CSurface*& background, int savedMusic);
// The last steps of a scene's setup, closing the caller's batch: the scene
// shown, wiped in, and the games' music started.
void ShowMiniGameScene(CContainer& scene);
// The protagonist says message `message` on side 0 (person argument 1 is
// he), waiting for a click while `tickWindow` ticks when `wait` is set.
void MiniGameProtagonistSays(CMiniGameTalkPanel* talk, uint32_t message, int wait, CWindow* tickWindow);
// A job's work opens with sound effect 126 and person 1073 naming the work
// (message 1391, `workName` its string argument 0), waiting for a click.
void MiniGameJobOpening(CMiniGameTalkPanel* talk, const char* workName, CWindow* tickWindow);
// The name of a job type (Big5), for that opening.
std::string MiniGameJobName(int jobType);

// A panel of any size from a 24x24 tile of 8x8 pieces (edges repeated,
// centre filled, corners placed) into the 8-bit destination.
void DrawFramedPanel(CSurface* dest, const CSurface* tile, int width, int height);
// The same with the tile loaded from image `imageId` (colour key 0).
void DrawFramedPanelImage(CSurface* dest, int width, int height, uint32_t imageId);
// A new 8-bit surface of that size holding the panel (the caller frees it).
CSurface* CreateFramedPanelSurface(int width, int height, uint32_t imageId);
// A speech balloon of width x height from the 16-pixel strip `imageId`; the
// tail stands at y 16, or y 36 for side 1 with `tail` set.
void DrawSpeechBalloon(int height, int width, int side, int tail, uint32_t imageId, CSurface* dest);

// The size of a balloon for a text of `lines` lines whose longest line has
// `bytes` bytes.
CSize SpeechBalloonSize(int bytes, int lines);

// ------------------------------------------------------------ talk panel

class CMiniGameTalkPanel {
public:
    static constexpr uint16_t kEndWait = 0x1;
    static constexpr uint16_t kWaiting = 0x2;

    CMiniGameTalkPanel();
    ~CMiniGameTalkPanel() = default;
    CMiniGameTalkPanel(const CMiniGameTalkPanel&) = delete;
    CMiniGameTalkPanel& operator=(const CMiniGameTalkPanel&) = delete;

    void Create(uint32_t z, int person0, int person1, uint32_t constantNames);
    void SetPerson(int person, int side);
    const CPoint* Say(int person, const char* text, int wait, int side, CWindow* tickWindow);
    const CPoint* SayMessage(int person, uint32_t messageId, int wait, int side, CWindow* tickWindow);
    void HideBalloon(int side);
    void SetSideVisible(int side, int show);
    void DrawNamePlate(int side);
    void PrintBalloonText(int side, const char* text);
    void ShowCursorAndWait(const CPoint& point, uint32_t z, CWindow* tickWindow);
    void WaitForClick(CSpriteWindow* cursor, CWindow* tickWindow);
    void RedrawPortrait(int side);
    // The click wait once more, when the side's balloon stands.
    void WaitAgain(int side, CWindow* tickWindow);
    int AttachAll();
    int DetachAll();
    void Destroy();

    int Person(int side) const { return person[side & 1]; }
    CPictureWindow* Balloon(int side) const { return balloon[side & 1]; }

    int person[2] = {kNoPerson, kNoPerson};
    CPictureWindow* frame[2] = {};
    CPictureWindow* portrait[2] = {};
    CPictureWindow* balloon[2] = {};
    CCanvasWindow* balloonText[2] = {};
    CPictureWindow* namePlate[2] = {};
    CCanvasWindow* nameText[2] = {};
    CPoint cursorPos[2] = {};
    uint16_t flags = 0;
    uint32_t constantNames = 0;

private:
    template <typename F>
    int ForEachWindow(F f);
    uint32_t m_z = 0;
};

// A yes/no question just said in a balloon of the panel (side 0's when it
// shows, else side 1's): 1 for yes. The answers stand beside the balloon.
int AskYesNoBesideBalloon(const CMiniGameTalkPanel* talk);
// The speaker's explanation before a game: messages first..last (each with
// the protagonist as person argument 1, waiting for a click while
// `tickWindow` keeps ticking), then the question whether to hear it again
// (1361): yes (1366) gives it once more, no ends it with message `closing`.
void ExplainMiniGame(CMiniGameTalkPanel* talk, int speaker, uint32_t first, uint32_t last, uint32_t closing,
                     CWindow* tickWindow);
// The same with the explanation's own lines (`count` of them), question and
// repeat line.
struct MiniGameExplanation {
    const uint32_t* lines;
    int count;
    uint32_t question;
    uint32_t again;
    uint32_t closing;
};
// With `answersWait` the line that starts the explanation again and the
// closing line also wait for a click.
void ExplainMiniGameLines(CMiniGameTalkPanel* talk, int speaker, const MiniGameExplanation& text, CWindow* tickWindow,
                          int answersWait = 0);

// 1 when the panel's wait-ending flag (bit 0) is set, else 0 (also for none).
int bIsMiniGameTimeUp(const CMiniGameTalkPanel* panel);

// ------------------------------------------------------------ time gauge

class CMiniGameTimeGauge {
public:
    void Create(int gx, int gy, uint32_t show);
    void SetMax(int value);
    void SetTime(int value);
    void AddTime(int delta);
    void Redraw();
    int AttachAll();
    int DetachAll();
    void Destroy();

    CPictureWindow* bar = nullptr;
    CPictureWindow* frame = nullptr;
    CCanvasWindow* caption = nullptr;
    int32_t elapsed = 0;
    int32_t maximum = 0;
    int32_t x = 0, y = 0;
    uint32_t shown = 0;
};

// ---------------------------------------------------------- frame button

// The highlight's opacity at pulse counter `counter`.
uint8_t FrameButtonOpacity(uint32_t counter);

class CMiniGameFrameButton {
public:
    void Create(int bx, int by, int width, int height, uint32_t z, uint32_t withMarker);
    void SetPos(int bx, int by);
    void Resize(int width, int height);
    void SetVisible(uint32_t show);
    void Press();
    void OnTick();
    int AttachAll();
    int DetachAll();
    void Destroy();

    CPictureWindow* normal = nullptr;
    CPictureWindow* highlight = nullptr;
    CPictureWindow* pressed = nullptr;
    CPictureWindow* marker = nullptr;
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint32_t visible = 0;
    uint32_t pulse = 0;
    uint32_t state = 2;
    uint32_t hasMarker = 0;

private:
    void DrawPanels();
};

// --------------------------------------------------------------- banners

class CMiniGameBanner {
public:
    void Create(uint32_t z, uint32_t isEnd, CWindow* tickWindow);
    void Play();
    void Destroy();

    CPictureWindow* backdrop = nullptr;
    CCanvasWindow* caption = nullptr;
    CWindow* tickWindow = nullptr;
    uint32_t isEnd = 0;
};

int ShowStartBanner(uint32_t z, CWindow* tickWindow);
int ShowEndBanner(uint32_t z, CWindow* tickWindow);

// The geometry of banner step k (0..10): the top row and the height.
struct BannerStep {
    int top;
    int height;
};
BannerStep GetBannerStep(int k);

// ------------------------------------------------------- scene assembly

// A scene's own window attached when it is not yet, or detached when it is;
// 1 when that went well.
int AttachMiniGamePart(CWindow* window);
int DetachMiniGamePart(CWindow* window);

// A part with its own teardown (talk panel, gauge, frame button) destroyed,
// deleted and cleared; nothing for none.
template <typename Part>
void DestroyMiniGamePart(Part*& part) {
    if (!part) return;
    part->Destroy();
    delete part;
    part = nullptr;
}

// A text button taken off the scene, detached and deleted; nothing for none.
void FreeMiniGameButton(CContainer& scene, CTextButton*& button);

// Attaches a scene bottom up: the container, the talk panel, the scene's own
// windows (`forEachPart(visit)` calls visit on each and answers 1 when every
// call did), the frame button and the gauge. Any of the parts may be none.
// 1 when every step went well.
template <typename ForEachPart>
int AttachMiniGameScene(CContainer& scene, CMiniGameTalkPanel* talk, ForEachPart forEachPart,
                        CMiniGameFrameButton* frame = nullptr, CMiniGameTimeGauge* gauge = nullptr) {
    int all = scene.CContainer::Attach();
    if (talk && !talk->AttachAll()) all = 0;
    if (!forEachPart(&AttachMiniGamePart)) all = 0;
    if (frame && !frame->AttachAll()) all = 0;
    if (gauge && !gauge->AttachAll()) all = 0;
    return all;
}

// The same steps undone top down; the container last, when attached.
template <typename ForEachPart>
int DetachMiniGameScene(CContainer& scene, CMiniGameTalkPanel* talk, ForEachPart forEachPart,
                        CMiniGameFrameButton* frame = nullptr, CMiniGameTimeGauge* gauge = nullptr) {
    int all = 1;
    if (gauge && !gauge->DetachAll()) all = 0;
    if (frame && !frame->DetachAll()) all = 0;
    if (!forEachPart(&DetachMiniGamePart)) all = 0;
    if (talk && !talk->DetachAll()) all = 0;
    if (scene.bIsAttached() && !scene.CContainer::Detach()) all = 0;
    return all;
}

// ---------------------------------------------------------- choice popup

class CChoicePopup : public CContainer {
public:
    CChoicePopup() = default;
    ~CChoicePopup() override;
    void Create(int count, const char* const* labels, int style0, int style1, int style2);
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

private:
    void TearDown();
    CTextButton* m_items[3] = {};
    int m_styles[3] = {};
    int m_count = 0;
    CSurface* m_panel = nullptr;
};

// Where a popup of `width` opens for the point (px, py) before it is kept on
// the screen.
CPoint ChoicePopupCorner(int px, int py, int width);

// 0 start, 1 explanation, -1 closed; 0 at once when the shell asks for no
// explanations.
int AskMiniGameStart();
// 0 cancel, 1 start, 2 explanation (left out when the shell asks for no
// explanations), -1 closed.
int AskGamblingStart();
// The gaming house's popups: "繼續"/"取消" (1 to go on) and "擲骰", with
// "取消" when asked (1 to throw); a popup closed from outside answers 0.
int AskContinue();
int AskRoll(int withCancel);
