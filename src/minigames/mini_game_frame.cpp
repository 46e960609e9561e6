/*
 * Supplies what the mini-games share: opening and closing a scene, a talk panel with two speakers,
 * a time gauge, a pulsing frame button, start and end banners, and small choice popups.
 * BeginMiniGameScene opens a screen update, ShowMiniGameScene closes it once the parts are built,
 * and EndMiniGameScene undoes the layer, background and music changes. Parts hold their windows by
 * raw pointer; Create allocates them and Destroy frees and nulls them. The blocking waits of the
 * talk panel and banners keep a game alive by calling a tick window's OnTimer through TickKeeper,
 * which shares the next due time with the UI manager. Popup answers travel from OnEvent through
 * the modal globals to RunModal.
 */
#include "minigames/mini_game_frame.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_window.h"
#include "ui/popup_place.h"
#include "ui/text_button.h"
#include "ui/yes_no_popup.h"
#include "world/catalogue.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/person_portrait.h"
#include "world/protagonist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kTickMs = 50;
constexpr uint16_t kMiniGameFrameTextColour = 0x1084;
constexpr uint32_t kPortraitFrameImage = 0x110C9;
constexpr uint32_t kNextCursorImage = 0x1104B;
constexpr uint32_t kBalloonStrip = 0x89001;
constexpr uint32_t kPanelPressed = 0x89000;
constexpr uint32_t kPanelNormal = 0x89006;
constexpr uint32_t kPanelHighlight = 0x89007;
constexpr uint32_t kStartBannerImage = 0x89008;
constexpr uint32_t kEndBannerImage = 0x89009;
constexpr uint32_t kGaugeBarImage = 0x8900A;
constexpr uint32_t kGaugeFrameImage = 0x8900B;
constexpr uint32_t kMarkerImage = 0x890A6;
// A line of 80 bytes makes a balloon 8 * 80 + 40 = 680 pixels wide, which is the width Create
// gives the balloon windows.
constexpr int kBalloonWrap = 80;
constexpr int kGaugeHeight = 360;

void FreeWindow(CPictureWindow*& window) { FreeMiniGamePicture(window); }

// A canvas pointer cannot bind to the CPictureWindow*& that FreeWindow takes, so a base copy is
// freed and the caller's own pointer is nulled here.
template <typename W>
void FreeWindowOf(W*& window) {
    CPictureWindow* base = window;
    FreeWindow(base);
    window = nullptr;
}

CPictureWindow* NewImageWindow(const CPoint& at, uint32_t z, uint32_t image) {
    return NewMiniGamePicture(at, z, image);
}

// Makes an 8-bit picture whose index 0 is the colour key, so whatever is later cleared to 0 shows
// the windows behind it.
CPictureWindow* NewBlankWindow(const CPoint& at, uint32_t z, const CSize& size) {
    auto* window = new CPictureWindow;
    window->CreateSurface(at, z, kFormat8, size, nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (CSurface* s = window->OwnedSurface()) s->SetColourKey8(0);
    return window;
}

CCanvasWindow* NewCanvas(const CPoint& at, uint32_t z, const CSize& size) {
    auto* window = new CCanvasWindow;
    window->CreateCanvas(at, z, size, nullptr);
    return window;
}

// A null or already attached window counts as success, so callers can combine the results of parts
// that may not exist.
int AttachWindow(CWindow* window) {
    if (!window) return 1;
    if (window->bIsAttached()) return 1;
    return window->Attach() ? 1 : 0;
}

int DetachWindow(CWindow* window) {
    if (!window || !window->bIsAttached()) return 1;
    return window->Detach() ? 1 : 0;
}

// Attaching comes before showing, because a window may be shown for the first time here. Hiding
// leaves it attached, ready to be shown again.
void ShowWindow(CWindow* window, int show) {
    if (!window) return;
    if (show) AttachWindow(window);
    window->SetVisible(show ? 1 : 0);
}

// The window over its redrawn (perhaps resized) picture.
void FitToPicture(CPictureWindow* window) {
    CSurface* s = window ? window->OwnedSurface() : nullptr;
    if (!s) return;
    // Setting the same surface again and copying its size keeps the window in step after a redraw
    // has recreated the picture with other dimensions.
    window->SetSurface(s, nullptr);
    window->SetSize(CSize{s->width, s->height});
}

void Dirty(CPictureWindow* window) {
    if (window && window->OwnedSurface()) window->OwnedSurface()->SetDirty(1);
    if (window) window->InvalidateIfShown();
}

// One piece of `source` copied opaque.
void Piece(CSurface* dest, const CSurface* source, int sx, int sy, int w, int h, int dx, int dy) {
    const CRect to(dx, dy, w, h);
    const CRect from(sx, sy, w, h);
    dest->BlitRect(source, to, from, 255);
}

// The centre's pieces, kept inside the area they fill.
void FillCentre(CSurface* dest, const CSurface* source, int sx, int sy, const CRect& area) {
    // Steps in 8-pixel tiles and cuts the last one to fit: a width of 20 is filled by pieces of 8,
    // 8 and 4.
    for (int y = area.y; y < area.y + area.h; y += 8)
        for (int x = area.x; x < area.x + area.w; x += 8)
            Piece(dest, source, sx, sy, std::min(8, area.x + area.w - x), std::min(8, area.y + area.h - y), x, y);
}

// Readies a surface for piecewise drawing. It is recreated only when size or format differ, then
// cleared to the transparent index 0, and it takes the source's palette so that the copied indices
// keep their colours.
void PrepareDestination(CSurface* dest, int width, int height, const CSurface* source) {
    if (dest->width != width || dest->height != height || dest->Format() != kFormat8)
        dest->bRecreate(kFormat8, CSize{width, height}, nullptr, nullptr, nullptr);
    dest->SetColourKey8(0);
    dest->Clear(nullptr);
    if (source && source->palette) dest->SetPalette(source->palette);
}

// The tick window's timer and the UI manager's next-tick time, kept in step
// across the waits of the frame.
class TickKeeper {
public:
    // Continues from the manager's due time instead of starting a fresh 50 ms, so a chain of short
    // waits does not put off the ticks. The destructor hands the time back.
    explicit TickKeeper(CWindow* window) : m_window(window) {
        CUiManager* ui = GetUiManager();
        m_next = ui ? ui->nextTickTime : GetTickCount() + kTickMs;
    }
    ~TickKeeper() {
        if (CUiManager* ui = GetUiManager()) ui->nextTickTime = m_next;
    }
    TickKeeper(const TickKeeper&) = delete;
    TickKeeper& operator=(const TickKeeper&) = delete;

    // Runs the window's timer once when its tick has come; the next one is
    // 50 ms later, so a long pass never makes a burst of ticks.
    void Step() {
        const uint32_t now = GetTickCount();
        // The signed difference survives the wrap of the 32-bit tick count: with m_next at
        // 0xFFFFFFFB and now at 5 it is 10, so the tick is due, where a plain comparison would say
        // it is not.
        if (static_cast<int32_t>(now - m_next) < 0) return;
        // Set before OnTimer runs, so time spent inside the timer counts towards the next 50 ms.
        m_next = now + kTickMs;
        if (m_window) m_window->OnTimer();
    }
    // Milliseconds until the next tick.
    uint32_t UntilNext() const {
        const auto left = static_cast<int32_t>(m_next - GetTickCount());
        return left > 0 ? static_cast<uint32_t>(left) : 0;
    }
    void Store() const {
        if (CUiManager* ui = GetUiManager()) ui->nextTickTime = m_next;
    }

private:
    CWindow* m_window;
    uint32_t m_next;
};

// Only looks: a waiting key stays in the queue, so a caller that wants it gone has to pop it.
bool AnyInputWaiting() {
    CUiManager* ui = GetUiManager();
    if (!ui) return false;
    return ui->bIsLeftButtonDown() || ui->bIsRightButtonDown() || ui->keyQueue.count > 0;
}

// Consumes at most one key, and none while a mouse button is down, since the test stops at the
// first true part.
bool TakeInput() {
    CUiManager* ui = GetUiManager();
    if (!ui) return false;
    return ui->bIsLeftButtonDown() || ui->bIsRightButtonDown() || ui->PopKey() != 0;
}

// Waits up to `ms` (at least one pass), pumping messages.
void PassTime(uint32_t ms) { WaitTenths(std::max<uint32_t>(1, (ms + 9) / 10)); }

}  // namespace

// ------------------------------------------------------------ pictures

CPictureWindow* NewMiniGamePicture(const CPoint& at, uint32_t z, uint32_t image) {
    auto* window = new CPictureWindow;
    window->LoadImage(at, z, image, nullptr, 0);
    // Only 8-bit pictures get index 0 as their transparent colour; other formats are left as
    // loaded.
    if (CSurface* s = window->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
    return window;
}

// Reset comes before the delete, and the pointer is nulled afterwards, so a second call for the
// same part does nothing.
void FreeMiniGamePicture(CPictureWindow*& window) {
    if (!window) return;
    window->Reset();
    delete window;
    window = nullptr;
}

void FreeMiniGameCanvas(CCanvasWindow*& window) {
    CPictureWindow* base = window;
    FreeMiniGamePicture(base);
    window = nullptr;
}

// Destroy has to run first, because it is what frees the panel's windows before the panel itself
// goes.
void FreeMiniGameTalk(CMiniGameTalkPanel*& talk) {
    if (!talk) return;
    talk->Destroy();
    delete talk;
    talk = nullptr;
}

void ShowMiniGamePart(CWindow* window, int show) {
    if (!window) return;
    if (show && !window->bIsAttached()) window->Attach();
    window->SetVisible(show ? 1 : 0);
}

int AskYesNoBesideBalloon(const CMiniGameTalkPanel* talk) {
    // Answers opened at the mouse stand beside the question's balloon, never over it.
    CRect balloon{};
    // Takes the first visible balloon, upper side before lower; a non-zero width ends the search.
    // With no panel or no visible balloon the popup receives an empty rectangle.
    for (int side = 0; side < 2 && balloon.w == 0; ++side)
        if (CPictureWindow* b = talk ? talk->Balloon(side) : nullptr; b && b->bIsVisible())
            balloon = CRect{b->x, b->y, b->w, b->h};
    return AskYesNoPopup(nullptr, &balloon);
}

// Speaks the lines one by one, each waiting for a click, then asks the question. A non-zero answer
// says the "again" message and repeats the whole explanation; zero says the closing message and
// returns. answersWait decides whether those two replies wait for a click.
void ExplainMiniGameLines(CMiniGameTalkPanel* talk, int speaker, const MiniGameExplanation& text, CWindow* tickWindow,
                          int answersWait) {
    auto say = [&](uint32_t message, int wait) {
        if (talk) talk->SayMessage(speaker, message, wait, 0, wait ? tickWindow : nullptr);
    };
    for (;;) {
        for (int i = 0; i < text.count; ++i) {
            // Set again for each line because the message text is looked up inside SayMessage,
            // which itself fills only person argument 0.
            g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistId()), 1);
            say(text.lines[i], 1);
        }
        // Said without waiting, so the balloon is still on screen while the yes/no popup is placed
        // beside it.
        say(text.question, 0);
        if (AskYesNoBesideBalloon(talk)) {
            say(text.again, answersWait);
            continue;
        }
        say(text.closing, answersWait);
        return;
    }
}

// Turns the inclusive range first..last into a list of lines: 1400 to 1402 gives three. The array
// limits it to 32, and a first above last gives no lines and goes straight to the question.
void ExplainMiniGame(CMiniGameTalkPanel* talk, int speaker, uint32_t first, uint32_t last, uint32_t closing,
                     CWindow* tickWindow) {
    uint32_t lines[32];
    int count = 0;
    for (uint32_t m = first; m <= last && count < 32; ++m) lines[count++] = m;
    ExplainMiniGameLines(talk, speaker, {lines, count, 1361, 1366, closing}, tickWindow);
}

// The work name must be stored as string argument 0 before SayMessage, which resolves the text at
// once.
void MiniGameJobOpening(CMiniGameTalkPanel* talk, const char* workName, CWindow* tickWindow) {
    if (!talk) return;
    g_GameSound.PlaySE(126, 0, 3, 0);
    g_MessageText.SetStringArg(workName, 0);
    talk->SayMessage(1073, 1391, 1, 0, tickWindow);
}

std::string MiniGameJobName(int jobType) {
    const JobTypeRecord& job = GetJobTypeRecord(jobType);
    // The length is bounded by the field, so a name that fills it completely without a terminating
    // zero is still read correctly.
    return std::string(job.name, strnlen(job.name, sizeof job.name));
}

// The protagonist is both speaker and person argument 1. That argument is set even without a
// panel; the tick window is passed on only when there is a wait.
void MiniGameProtagonistSays(CMiniGameTalkPanel* talk, uint32_t message, int wait, CWindow* tickWindow) {
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistId()), 1);
    if (talk) talk->SayMessage(GetProtagonistId(), message, wait, 0, wait ? tickWindow : nullptr);
}

void ShowMiniGameScene(CContainer& scene) {
    // The qualified call runs the container's own Show, bypassing any override in the scene's
    // class.
    scene.CContainer::Show();
    TransSlantWipe(1, 0);
    // Closes the screen update that BeginMiniGameScene left open, so the two calls must be paired.
    EndScreenUpdate();
    g_GameSound.PlayBGM(21, 1);
}

// Unlike the file's own AttachWindow, this and the detach below dereference the window directly,
// so it must not be null.
int AttachMiniGamePart(CWindow* window) { return window->bIsAttached() ? 1 : window->Attach(); }

int DetachMiniGamePart(CWindow* window) { return window->bIsAttached() ? window->Detach() : 1; }

void FreeMiniGameButton(CContainer& scene, CTextButton*& button) {
    if (!button) return;
    // The scene lets go of the button before it is deleted, so its child list never holds a dead
    // pointer.
    scene.RemoveChild(button);
    if (button->bIsAttached()) button->Detach();
    delete button;
    button = nullptr;
}

// Leaves a screen update open for ShowMiniGameScene to close. The new background belongs to the
// caller's pointer until EndMiniGameScene deletes it, also when the image could not be loaded and
// the scene stays without a surface.
void BeginMiniGameScene(CContainer& scene, CSurface*& background, uint32_t imageId, int32_t& savedMusic) {
    BeginScreenUpdate();
    // The current track has to be read before StopBGM, since EndMiniGameScene uses it to bring the
    // earlier music back.
    savedMusic = g_GameSound.GetBGMNum();
    g_GameSound.StopBGM(1000);
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    background = new CSurface;
    LoadArchiveImage(background, imageId, 0);
    scene.Create(0, 1, CRect(0, 0, 800, 600), nullptr, 1);
    if (background->bIsCreated()) scene.SetSurface(background, nullptr);
}

// Takes down the scene in reverse order of building. It ends a screen update it did not begin, so
// the caller must have one open. A saved track of -1 means no music is resumed.
void EndMiniGameScene(CContainer& scene, CMiniGameTalkPanel*& talk, CSurface*& background, int savedMusic) {
    FreeMiniGameTalk(talk);
    if (scene.bIsAttached()) scene.CContainer::Detach();
    // The scene only borrows the background; dropping its pointer first keeps it from referring to
    // the surface deleted on the next line.
    if (scene.surface == background) scene.surface = nullptr;
    delete background;
    background = nullptr;
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
    TransSlantWipe(0, 0);
    EndScreenUpdate();
    if (savedMusic != -1) g_GameSound.SwitchBGM(savedMusic, 1, 1000);
}

// ------------------------------------------------------------ entry rule

bool bIsResolvedAutomatically(int game, int mode, bool skipBitSet) {
    // Without the skip bit, or for a game outside 0..13, the game is never resolved automatically.
    if (!skipBitSet || game < 0 || game > 13) return false;
    // Games 6 to 13 can be skipped in mode 10 alone. Games 0 to 5 can be skipped in all modes but
    // 4 to 9, with game 1 in mode 1 as a further exception: game 2 is skipped in mode 10 but
    // played in mode 5.
    if (game >= 6) return mode == 10;
    if (mode >= 4 && mode <= 9) return false;
    return !(game == 1 && mode == 1);
}

bool bIsMiniGameAutomatic(int game, int mode) {
    // The range is checked before the cast below, so a negative game never reaches the shell as a
    // huge unsigned number.
    if (game < 0 || game > 13) return false;
    return bIsResolvedAutomatically(game, mode, !g_Shell.bIsMiniGamePlayed(static_cast<uint32_t>(game)));
}

// Adds a random part that shrinks as s grows: 60 draws Rand(30). From 90 upwards the argument is
// held at 0, because a negative one would wrap to a large 16-bit value.
int PracticeShapeScore(int s) { return s + Rand(static_cast<uint16_t>(std::max(0, 90 - s))); }

void LogMiniGameEnd(int game, int mode, int level, int score) {
    plat::LogGameEvent("minigame " + std::to_string(game) + " mode " + std::to_string(mode) + " level " +
                       std::to_string(level) + " score " + std::to_string(score));
}

// ----------------------------------------------------------------- waits

uint32_t WaitTicksOrInput(uint32_t start, uint32_t ms) { return WaitInputOrTime(start, ms); }

int WaitSoundOrInput(int channel) { return WaitInputOrSoundEnd(channel); }

// Waits until ms have passed since start, running the window's ticks meanwhile. Since start comes
// from the caller, drawing done after it was taken counts as part of the wait. One tick check is
// made even when the time is already over.
void WaitTicking(uint32_t start, uint32_t ms, CWindow* tickWindow, bool stopOnInput) {
    TickKeeper keeper(tickWindow);
    for (;;) {
        keeper.Step();
        const uint32_t elapsed = GetTickCount() - start;
        if (elapsed >= ms) break;
        // Sleeps to the end of the wait or the next tick, whichever is nearer: with 200 ms to go
        // and a tick due in 12, the slice is 12. The lower bound of 1 avoids an empty slice when a
        // tick is already due.
        const uint32_t slice = std::min(ms - elapsed, std::max<uint32_t>(1, keeper.UntilNext()));
        if (stopOnInput) {
            if (WaitInputOrTime(GetTickCount(), slice) == 1 && GetTickCount() - start < ms) break;
        } else {
            PassTime(slice);
        }
    }
}

// ------------------------------------------------------------ pictures

void DrawFramedPanel(CSurface* dest, const CSurface* tile, int width, int height) {
    // Builds a panel of any size from a tile cut into 8 by 8 pieces, three across and three down:
    // corners, edges and centre. Without a usable tile the panel is left cleared, thus
    // transparent.
    if (!dest || width <= 0 || height <= 0) return;
    PrepareDestination(dest, width, height, tile);
    if (!tile || !tile->bIsCreated()) return;
    // Edge pieces are not cut, so the last one may run into the corner: at width 60 it covers 48
    // to 56 while the corner starts at 52. The corners are therefore drawn last.
    for (int x = 8; x < width - 8; x += 8) {
        Piece(dest, tile, 8, 0, 8, 8, x, 0);
        Piece(dest, tile, 8, 16, 8, 8, x, height - 8);
    }
    for (int y = 8; y < height - 8; y += 8) {
        Piece(dest, tile, 0, 8, 8, 8, 0, y);
        Piece(dest, tile, 16, 8, 8, 8, width - 8, y);
    }
    FillCentre(dest, tile, 8, 8, CRect(8, 8, width - 16, height - 16));
    Piece(dest, tile, 0, 0, 8, 8, 0, 0);
    Piece(dest, tile, 16, 0, 8, 8, width - 8, 0);
    Piece(dest, tile, 0, 16, 8, 8, 0, height - 8);
    Piece(dest, tile, 16, 16, 8, 8, width - 8, height - 8);
    dest->SetDirty(1);
}

void DrawFramedPanelImage(CSurface* dest, int width, int height, uint32_t imageId) {
    CSurface tile;
    if (LoadArchiveImage(&tile, imageId, 0) && tile.Format() == kFormat8) tile.SetColourKey8(0);
    DrawFramedPanel(dest, &tile, width, height);
}

// The caller owns the returned surface. The size is raised to at least 1 by 1 for creation, but a
// width or height of 0 or less draws no panel on it.
CSurface* CreateFramedPanelSurface(int width, int height, uint32_t imageId) {
    auto* surface = new CSurface;
    surface->bCreate(kFormat8, CSize{std::max(1, width), std::max(1, height)}, nullptr, nullptr, 0, nullptr, 0);
    DrawFramedPanelImage(surface, width, height, imageId);
    return surface;
}

// Note the order, height before width. The balloon is assembled from pieces lying side by side in
// one strip; if the strip cannot be loaded, dest is left cleared.
void DrawSpeechBalloon(int height, int width, int side, int tail, uint32_t imageId, CSurface* dest) {
    if (!dest || width <= 0 || height <= 0) return;
    CSurface strip;
    const bool loaded = LoadArchiveImage(&strip, imageId, 0) != 0;
    PrepareDestination(dest, width, height, loaded ? &strip : nullptr);
    if (!loaded) return;
    // As in the framed panel, edges may overrun and the corners drawn later cover them: at height
    // 68 the last side piece spans 48 to 56, and the bottom corners begin at 52.
    for (int x = 24; x < width - 16; x += 8) {
        Piece(dest, &strip, 24, 0, 8, 16, x, 0);
        Piece(dest, &strip, 112, 0, 8, 16, x, height - 16);
    }
    for (int y = 16; y < height - 16; y += 8) {
        Piece(dest, &strip, 80, 0, 16, 8, 8, y);
        Piece(dest, &strip, 64, 0, 16, 8, width - 16, y);
    }
    FillCentre(dest, &strip, 0, 0, CRect(24, 16, width - 40, height - 32));
    // The left-hand pointer piece, drawn over the edge. The lower balloon with two lines stands 20
    // pixels higher, so its pointer sits 20 lower: 496 + 36 equals 516 + 16, the same height on
    // screen as with one line.
    Piece(dest, &strip, 48, 0, 16, 16, 0, side == 1 && tail ? 36 : 16);
    Piece(dest, &strip, 8, 0, 16, 16, 8, 0);
    Piece(dest, &strip, 32, 0, 16, 16, width - 16, 0);
    Piece(dest, &strip, 96, 0, 16, 16, 8, height - 16);
    Piece(dest, &strip, 120, 0, 16, 16, width - 16, height - 16);
    dest->SetDirty(1);
}

// Each byte is 8 pixels wide and the frame adds 40, so 20 bytes give a width of 200. A second line
// adds 20 to the height: a 16-pixel glyph and the 4-pixel spacing set in PrintBalloonText.
CSize SpeechBalloonSize(int bytes, int lines) { return CSize{8 * bytes + 40, lines >= 2 ? 68 : 48}; }

// ------------------------------------------------------------ talk panel

CMiniGameTalkPanel::CMiniGameTalkPanel() = default;

int bIsMiniGameTimeUp(const CMiniGameTalkPanel* panel) {
    return panel && (panel->flags & CMiniGameTalkPanel::kEndWait) ? 1 : 0;
}

// Visits both sides' existing windows and goes on after a failure, so one window that fails does
// not keep the rest from being handled; the result is then 0.
template <typename F>
int CMiniGameTalkPanel::ForEachWindow(F f) {
    int all = 1;
    for (int s = 0; s < 2; ++s) {
        CWindow* windows[] = {frame[s], portrait[s], balloon[s], balloonText[s], namePlate[s], nameText[s]};
        for (CWindow* w : windows)
            if (w && !f(w)) all = 0;
    }
    return all;
}

// Side 0 is at the top of the screen and side 1 at the bottom. Each side stacks its windows from z
// to z + 5, which leaves m_z + 6 for the click cursor. Everything starts hidden; Say shows a side
// when it first speaks.
void CMiniGameTalkPanel::Create(uint32_t z, int person0, int person1, uint32_t constant) {
    CUpdateScope update;
    m_z = z;
    constantNames = constant;
    const int people[2] = {person0, person1};
    for (int s = 0; s < 2; ++s) {
        const int top = s == 0 ? 0 : 482;
        frame[s] = NewImageWindow(CPoint{16, 14 + top}, z, kPortraitFrameImage);
        portrait[s] = NewBlankWindow(CPoint{21, 19 + top}, z + 1, CSize{80, 80});
        balloon[s] = NewBlankWindow(CPoint{98, s == 0 ? 36 : 516}, z + 2, CSize{680, 80});
        balloonText[s] = NewCanvas(CPoint{122, s == 0 ? 52 : 532}, z + 3, CSize{680, 80});
        namePlate[s] = NewBlankWindow(CPoint{106, s == 0 ? 12 : 556}, z + 4, CSize{152, 32});
        nameText[s] = NewCanvas(CPoint{118, s == 0 ? 20 : 564}, z + 5, CSize{152, 32});
        // Must be stored before the next two calls, which read the person from here.
        person[s] = people[s];
        RedrawPortrait(s);
        DrawNamePlate(s);
        DrawSpeechBalloon(80, 256, s, 0, kBalloonStrip, balloon[s]->OwnedSurface());
    }
    SetSideVisible(2, 0);
}

void CMiniGameTalkPanel::RedrawPortrait(int side) {
    CPictureWindow* window = portrait[side];
    if (!window) return;
    // An id outside 0..1099 gets the protagonist's portrait, whereas DrawNamePlate leaves the name
    // empty for it.
    const int who = person[side] >= 0 && person[side] < 1100 ? person[side] : GetProtagonistId();
    CSurface* s = window->OwnedSurface();
    if (!s) return;
    if (!DrawPersonPortrait(s, who, 0)) {
        // When no portrait can be drawn the picture is emptied, so the previous speaker's face
        // does not remain.
        s->bRecreate(kFormat8, CSize{80, 80}, nullptr, nullptr, nullptr);
        s->SetColourKey8(0);
        s->Clear(nullptr);
    }
    FitToPicture(window);
    Dirty(window);
}

void CMiniGameTalkPanel::SetPerson(int who, int side) {
    // Reduces the side to 0 or 1; the value 2 for both sides, which HideBalloon and SetSideVisible
    // accept, would mean side 0 here.
    side &= 1;
    if (person[side] == who) return;
    person[side] = who;
    RedrawPortrait(side);
    DrawNamePlate(side);
}

// Draws the name and then a plate sized to it. For an id outside 0..1099 the name is blank and the
// plate keeps its full width.
void CMiniGameTalkPanel::DrawNamePlate(int side) {
    if (!namePlate[side] || !nameText[side]) return;
    const int who = person[side];
    const bool known = who >= 0 && who < 1100;
    // An officer by his constant name when asked; anyone else, townspeople
    // and the generic persons of a role too, by his current full name.
    std::string name;
    if (known) name = constantNames && who < 840 ? GetPersonNameText(who, 1) : GetAnyPersonById(who).GetFullName();
    CSurface* text = nameText[side]->OwnedSurface();
    if (text) {
        text->Clear(nullptr);
        CTextPrinter printer(text);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{8, 16});
        printer.SetColour(kMiniGameFrameTextColour);
        printer.PrintfAt(0, 0, "%s", name.c_str());
        Dirty(nameText[side]);
    }
    if (CSurface* plate = namePlate[side]->OwnedSurface()) {
        plate->Clear(nullptr);
        // Allows 8 pixels per byte and 12 on either side, matching the text window, which starts
        // 12 pixels right of the plate. Six bytes give 72; from 16 bytes on the width stays at
        // 152, the plate's surface.
        const int width = known ? std::min(152, 8 * static_cast<int>(name.size()) + 24) : 152;
        const CRect area(0, 0, width, plate->height);
        DrawDecoration(plate, known && who == GetProtagonistId() ? 9 : 10, &area, 255);
        Dirty(namePlate[side]);
    }
}

void CMiniGameTalkPanel::PrintBalloonText(int side, const char* text) {
    if (!balloonText[side]) return;
    CSurface* s = balloonText[side]->OwnedSurface();
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{8, 16});
    printer.spacingY = 4;
    printer.SetColour(kMiniGameFrameTextColour);
    // Printed through "%s" so that a percent sign in the message is not read as a format. A null
    // text empties the balloon.
    printer.PrintfAt(0, 0, "%s", text ? text : "");
    Dirty(balloonText[side]);
}

void CMiniGameTalkPanel::HideBalloon(int side) {
    CUpdateScope update;
    for (int s = 0; s < 2; ++s) {
        if (side != 2 && side != s) continue;
        if (balloon[s]) balloon[s]->SetVisible(0);
        if (balloonText[s]) balloonText[s]->SetVisible(0);
    }
}

// Side 2 means both. Hiding a side also hides its balloon, but showing it does not bring the
// balloon back, since that is left to Say once the new text is drawn.
void CMiniGameTalkPanel::SetSideVisible(int side, int show) {
    for (int s = 0; s < 2; ++s) {
        if (side != 2 && side != s) continue;
        CWindow* windows[] = {frame[s], portrait[s], namePlate[s], nameText[s]};
        for (CWindow* w : windows) ShowWindow(w, show);
        if (!show) {
            if (balloon[s]) balloon[s]->SetVisible(0);
            if (balloonText[s]) balloonText[s]->SetVisible(0);
        }
    }
}

// Measures the text, redraws and places the balloon, changes portrait and plate if the speaker is
// new, shows the side, and then waits for a click if asked. The returned pointer refers to the
// panel's own cursorPos and is overwritten by the next Say on that side.
const CPoint* CMiniGameTalkPanel::Say(int who, const char* text, int wait, int side, CWindow* tickWindow) {
    side &= 1;
    uint32_t lines = 1;
    const auto bytes = static_cast<int>(MeasureText(&lines, text ? text : "", kBalloonWrap));
    const int n = lines >= 2 ? 2 : 1;
    const CSize size = SpeechBalloonSize(bytes, n);
    {
        // This scope ends before the wait below, so the batched changes are finished by the time
        // the player has to read them.
        CUpdateScope update;
        if (balloon[side]) {
            // The lower balloon grows upwards: two lines start at 496 and are 68 high, one line
            // starts at 516 and is 48 high, and both end at 564.
            balloon[side]->SetPosXY(98, side == 0 ? 36 : (n == 2 ? 496 : 516));
            DrawSpeechBalloon(size.h, size.w, side, n == 2 ? 1 : 0, kBalloonStrip, balloon[side]->OwnedSurface());
            FitToPicture(balloon[side]);
            Dirty(balloon[side]);
        }
        if (balloonText[side]) balloonText[side]->SetPosXY(122, side == 0 ? 52 : (n == 2 ? 512 : 532));
        PrintBalloonText(side, text);
        if (who != person[side]) {
            person[side] = who;
            RedrawPortrait(side);
            DrawNamePlate(side);
        }
        SetSideVisible(side, 1);
        ShowWindow(balloon[side], 1);
        ShowWindow(balloonText[side], 1);
    }
    // Puts the cursor 16 pixels above the balloon's bottom edge: 36 + 68 - 16 = 88 for two lines
    // above, 36 + 48 - 16 = 68 for one, and 564 - 16 = 548 below in both cases.
    cursorPos[side] = CPoint{98 + size.w - 36, side == 0 ? (n == 2 ? 88 : 68) : 548};
    if (wait) ShowCursorAndWait(cursorPos[side], m_z + 6, tickWindow);
    return &cursorPos[side];
}

// The speaker becomes person argument 0 before the text is fetched. Any other arguments must
// already be set by the caller.
const CPoint* CMiniGameTalkPanel::SayMessage(int who, uint32_t messageId, int wait, int side, CWindow* tickWindow) {
    g_MessageText.SetPersonArg(static_cast<uint32_t>(who), 0);
    return Say(who, g_MessageText.GetText(messageId), wait, side, tickWindow);
}

// The sheet belongs to the caller. ShowCursorAndWait keeps it on its stack until the cursor has
// been removed, and other users need to keep it alive just as long.
CSpriteWindow* ShowNextCursor(CSurface& sheet, const CPoint& point, uint32_t z) {
    LoadArchiveImage(&sheet, kNextCursorImage, 0);
    if (sheet.Format() == kFormat8) sheet.SetColourKey8(0);
    auto* cursor = new CSpriteWindow;
    cursor->Create(CRect(point.x, point.y, 24, 24), z, nullptr, nullptr);
    if (sheet.bIsCreated()) {
        cursor->SetTrack(&sheet, CSize{24, 24}, 0, nullptr);
        // The waits step the track themselves, round and round.
        cursor->PrimaryTrack()->flags = SpriteTrackRecord::kHeld | SpriteTrackRecord::kLoop;
    }
    CUpdateScope update;
    cursor->AttachAnimated(0);
    cursor->SetVisible(1);
    return cursor;
}

void RemoveNextCursor(CSpriteWindow* cursor) {
    {
        CUpdateScope update;
        cursor->Reset();
    }
    delete cursor;
}

void CMiniGameTalkPanel::ShowCursorAndWait(const CPoint& point, uint32_t z, CWindow* tickWindow) {
    CSurface sheet;
    CSpriteWindow* cursor = ShowNextCursor(sheet, point, z);
    // The flag is on for the whole wait, during which the tick window's timer keeps running and
    // can see it.
    flags |= kWaiting;
    WaitForClick(cursor, tickWindow);
    flags &= static_cast<uint16_t>(~kWaiting);
    RemoveNextCursor(cursor);
}

// Waits in three phases: until input from before has ended, until a new click or key comes, and
// until that one is released. Without the first, the click that opened a balloon would also close
// it; without the third, the closing click would still be down for whatever follows.
void CMiniGameTalkPanel::WaitForClick(CSpriteWindow* cursor, CWindow* tickWindow) {
    CUiManager* ui = GetUiManager();
    uint32_t lastStep = GetTickCount();
    for (int phase = 1; phase <= 3; ++phase) {
        TickKeeper keeper(tickWindow);
        for (;;) {
            // Tested on each pass, so once kEndWait is set, for instance by the tick window's
            // timer, the current phase and the remaining ones end at once.
            if (flags & kEndWait) break;
            g_App.bPumpMessage();
            keeper.Step();
            // The cursor moves on every 200 ms, and stands still during phase 1 while the earlier
            // input is being released.
            if (phase != 1 && cursor && GetTickCount() - lastStep >= 200) {
                lastStep = GetTickCount();
                cursor->StepFrames();
            }
            const bool input = phase == 2 ? TakeInput() : AnyInputWaiting();
            if (phase == 2 ? input : !input) break;
            // Phases 1 and 3 wait for silence, so queued keys are thrown away here, one per pass;
            // otherwise a key left in the queue would hold the phase open.
            if (phase != 2 && ui) ui->PopKey();
            PassTime(std::min<uint32_t>(10, std::max<uint32_t>(1, keeper.UntilNext())));
        }
        keeper.Store();
        if (ui) {
            ui->FlushInput();
            ui->ResetButtons();
        }
    }
}

// Waits once more at the position the last Say computed for this side. A hidden balloon means no
// wait.
void CMiniGameTalkPanel::WaitAgain(int side, CWindow* tickWindow) {
    side &= 1;
    if (balloon[side] && balloon[side]->bIsVisible()) ShowCursorAndWait(cursorPos[side], m_z + 6, tickWindow);
}

int CMiniGameTalkPanel::AttachAll() {
    return ForEachWindow([](CWindow* w) { return AttachWindow(w); });
}

int CMiniGameTalkPanel::DetachAll() {
    return ForEachWindow([](CWindow* w) { return DetachWindow(w); });
}

void CMiniGameTalkPanel::Destroy() {
    for (int s = 0; s < 2; ++s) {
        FreeWindow(frame[s]);
        FreeWindow(portrait[s]);
        FreeWindow(balloon[s]);
        FreeWindowOf(balloonText[s]);
        FreeWindow(namePlate[s]);
        FreeWindowOf(nameText[s]);
    }
}

// ------------------------------------------------------------ time gauge

void CMiniGameTimeGauge::Create(int gx, int gy, uint32_t show) {
    CUpdateScope update;
    x = gx;
    y = gy;
    shown = show;
    frame = NewImageWindow(CPoint{gx, gy}, 2, kGaugeFrameImage);
    // The bar lies 4 pixels inside the frame and one layer above it; Redraw relies on the same
    // offset.
    bar = NewImageWindow(CPoint{gx + 4, gy + 4}, 3, kGaugeBarImage);
    caption = NewCanvas(CPoint{gx - 4, gy - 16}, 2, CSize{32, 16});
    if (CSurface* s = caption->OwnedSurface()) {
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{8, 16});
        printer.SetColour(kMiniGameFrameTextColour);
        printer.PrintAtXY(0, 0, Big5C("時間到"));
        s->SetDirty(1);
    }
    ShowWindow(frame, static_cast<int>(show));
    ShowWindow(bar, static_cast<int>(show));
    // The caption is shown whatever the show argument says; only frame and bar depend on it.
    ShowWindow(caption, 1);
}

void CMiniGameTimeGauge::SetMax(int value) {
    maximum = value;
    Redraw();
}

// Limits the time to 0..maximum, so SetMax has to come first: while the maximum is 0, any time
// becomes 0.
void CMiniGameTimeGauge::SetTime(int value) {
    elapsed = std::clamp(value, 0, std::max(0, maximum));
    Redraw();
}

void CMiniGameTimeGauge::AddTime(int delta) { SetTime(elapsed + delta); }

void CMiniGameTimeGauge::Redraw() {
    // A hidden gauge is left alone, and a maximum of 0 or less stops here before the division
    // below.
    if (!shown || maximum <= 0 || !bar || !frame) return;
    CUpdateScope update;
    // The part used up, in pixels: 30 of 120 gives 30 * 360 / 120 = 90, leaving 270. The product
    // is formed in 64 bits so that large times do not overflow.
    const int cut = static_cast<int>(int64_t{elapsed} * kGaugeHeight / maximum);
    // With nothing left the bar is hidden rather than given a height of 0. A later, smaller time
    // shows it again below.
    if (cut >= kGaugeHeight) {
        bar->SetVisible(0);
        return;
    }
    ShowWindow(frame, 1);
    ShowWindow(bar, 1);
    bar->SetRectXYWH(x + 4, y + 4 + cut, 16, kGaugeHeight - cut);
    // The source starts at the same cut as the window, so the remaining picture stays in place and
    // disappears from the top instead of sliding.
    bar->SetSourceRectPS(CPoint{0, cut}, CSize{16, kGaugeHeight - cut});
    bar->InvalidateIfShown();
}

// The single & evaluates all three calls, where && would skip the rest after the first failure.
int CMiniGameTimeGauge::AttachAll() { return AttachWindow(frame) & AttachWindow(bar) & AttachWindow(caption); }

int CMiniGameTimeGauge::DetachAll() { return DetachWindow(caption) & DetachWindow(bar) & DetachWindow(frame); }

void CMiniGameTimeGauge::Destroy() {
    FreeWindow(bar);
    FreeWindow(frame);
    FreeWindowOf(caption);
}

// ---------------------------------------------------------- frame button

uint8_t FrameButtonOpacity(uint32_t counter) {
    // Falls and rises in a cycle of 32: counts 0, 8, 16 and 24 give 255, 128, 0 and 128. The limit
    // of 255 matters at count 0, where 256 would wrap to 0 in a byte.
    const int p = static_cast<int>(counter % 32);
    return static_cast<uint8_t>(std::min(255, 16 * std::abs(16 - p)));
}

void CMiniGameFrameButton::DrawPanels() {
    const uint32_t images[3] = {kPanelNormal, kPanelHighlight, kPanelPressed};
    CPictureWindow* panels[3] = {normal, highlight, pressed};
    for (int i = 0; i < 3; ++i) {
        if (!panels[i]) continue;
        DrawFramedPanelImage(panels[i]->OwnedSurface(), w, h, images[i]);
        FitToPicture(panels[i]);
        Dirty(panels[i]);
    }
}

// Begins in state 2 with all windows hidden. The first OnTick without the left button held moves
// to state 0 and shows the panels if SetVisible has asked for them, so a click still held down
// does not count as a press.
void CMiniGameFrameButton::Create(int bx, int by, int width, int height, uint32_t z, uint32_t withMarker) {
    x = bx;
    y = by;
    w = width;
    h = height;
    hasMarker = withMarker;
    state = 2;
    normal = NewBlankWindow(CPoint{bx, by}, z, CSize{width, height});
    highlight = NewBlankWindow(CPoint{bx, by}, z + 1, CSize{width, height});
    pressed = NewBlankWindow(CPoint{bx, by}, z, CSize{width, height});
    DrawPanels();
    if (withMarker) {
        marker = new CPictureWindow;
        // The marker is loaded with the normal panel as an argument, so that panel must exist
        // first; Destroy accordingly frees the marker before it.
        marker->LoadImage(CPoint{0, 0}, z - 1, kMarkerImage, normal, 0);
        if (CSurface* s = marker->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
    }
    CPictureWindow* all[] = {normal, highlight, pressed, marker};
    for (CPictureWindow* p : all)
        if (p) {
            AttachWindow(p);
            p->SetVisible(0);
        }
}

void CMiniGameFrameButton::SetPos(int bx, int by) {
    if (bx == x && by == y) return;
    x = bx;
    y = by;
    CPictureWindow* panels[] = {normal, highlight, pressed};
    for (CPictureWindow* p : panels)
        if (p) p->SetPosXY(bx, by);
}

// The panels are rebuilt from their tiles at the new size, which keeps the borders 8 pixels wide
// instead of stretching them.
void CMiniGameFrameButton::Resize(int width, int height) {
    if (width == w && height == h) return;
    w = width;
    h = height;
    DrawPanels();
}

// Shows just the windows of the current state: normal and highlight in 0, pressed in 1. In state 2
// the wish is merely remembered for OnTick to carry out, though the marker follows at once.
void CMiniGameFrameButton::SetVisible(uint32_t show) {
    visible = show;
    const int v = show ? 1 : 0;
    if (state == 0) {
        if (normal) normal->SetVisible(v);
        if (highlight) highlight->SetVisible(v);
    }
    if (state == 1 && pressed) pressed->SetVisible(v);
    if (marker) marker->SetVisible(v);
}

// Goes to state 1, which lasts until OnTick finds the left button up. Further presses in that
// state do nothing.
void CMiniGameFrameButton::Press() {
    if (state == 1) return;
    state = 1;
    if (normal) normal->SetVisible(0);
    if (highlight) highlight->SetVisible(0);
    if (pressed) pressed->SetVisible(visible ? 1 : 0);
    if (marker) marker->SetVisible(visible ? 1 : 0);
}

void CMiniGameFrameButton::OnTick() {
    CUpdateScope update;
    CUiManager* ui = GetUiManager();
    const bool down = ui && ui->bIsLeftButtonHeld();
    if (state != 0) {
        // While the button is held the pulse stands still too; it resumes from the same count in
        // the tick that releases the panel.
        if (down) return;
        state = 0;
        const int v = visible ? 1 : 0;
        if (normal) normal->SetVisible(v);
        if (highlight) highlight->SetVisible(v);
        if (pressed) pressed->SetVisible(0);
        if (marker) marker->SetVisible(v);
    }
    ++pulse;
    if (highlight) highlight->SetOpacity(FrameButtonOpacity(pulse));
}

int CMiniGameFrameButton::AttachAll() {
    return AttachWindow(normal) & AttachWindow(highlight) & AttachWindow(pressed) & AttachWindow(marker);
}

int CMiniGameFrameButton::DetachAll() {
    return DetachWindow(marker) & DetachWindow(normal) & DetachWindow(highlight) & DetachWindow(pressed);
}

void CMiniGameFrameButton::Destroy() {
    FreeWindow(marker);
    FreeWindow(normal);
    FreeWindow(highlight);
    FreeWindow(pressed);
}

// --------------------------------------------------------------- banners

BannerStep GetBannerStep(int k) {
    const int half = 28 * k / 10;
    return BannerStep{284 - half, 56 * k / 10};
}

void CMiniGameBanner::Create(uint32_t z, uint32_t end, CWindow* window) {
    CUpdateScope update;
    isEnd = end;
    tickWindow = window;
    backdrop = NewImageWindow(CPoint{288, 256}, z, end ? kEndBannerImage : kStartBannerImage);
    caption = NewCanvas(CPoint{288, 256}, z + 1, CSize{224, 56});
    if (CSurface* s = caption->OwnedSurface()) {
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{12, 24});
        printer.SetColour(kMiniGameFrameTextColour);
        if (end) printer.PrintAtXY(52, 16, Big5C("到此為止！"));
        else printer.PrintAtXY(76, 16, Big5C("開始！"));
        s->SetDirty(1);
    }
    AttachWindow(backdrop);
    AttachWindow(caption);
    backdrop->SetVisible(0);
    caption->SetVisible(0);
}

// Blocks for about 2.6 seconds: ten opening steps of 40 ms, a pause of 2000 and ten closing steps
// of 20. Input does not shorten it, but the tick window keeps running throughout.
void CMiniGameBanner::Play() {
    if (!backdrop || !caption) return;
    g_GameSound.PlaySE(isEnd ? 171 : 170, 0, 6, 0);
    auto place = [&](CWindow* window, int k) {
        const BannerStep step = GetBannerStep(k);
        window->SetRectXYWH(288, step.top, 224, step.height);
        // The source is shifted by as much as the window, so the picture is uncovered from its
        // middle and not squeezed: at k = 5 rows 14 to 41 are seen.
        window->SetSourceRectPS(CPoint{0, step.top - 256}, CSize{224, step.height});
        window->SetVisible(step.height > 0 ? 1 : 0);
    };
    {
        CUpdateScope update;
        // The caption stands there whole from the start while the backdrop opens behind it; in the
        // closing loop both narrow together.
        caption->SetVisible(1);
    }
    for (int k = 1; k <= 10; ++k) {
        // Taken before drawing, so the time the drawing needs is part of the step and the pace
        // stays even.
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            place(backdrop, k);
        }
        WaitTicking(start, 40, tickWindow, false);
    }
    WaitTicking(GetTickCount(), 2000, tickWindow, false);
    for (int j = 9; j >= 0; --j) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            place(backdrop, j);
            place(caption, j);
        }
        WaitTicking(start, 20, tickWindow, false);
    }
    CUpdateScope update;
    backdrop->SetVisible(0);
    caption->SetVisible(0);
}

void CMiniGameBanner::Destroy() {
    CUpdateScope update;
    FreeWindow(backdrop);
    FreeWindowOf(caption);
}

namespace {
int ShowBanner(uint32_t z, uint32_t end, CWindow* tickWindow) {
    CMiniGameBanner banner;
    banner.Create(z, end, tickWindow);
    banner.Play();
    banner.Destroy();
    return 0;
}
}  // namespace

int ShowStartBanner(uint32_t z, CWindow* tickWindow) { return ShowBanner(z, 0, tickWindow); }
int ShowEndBanner(uint32_t z, CWindow* tickWindow) { return ShowBanner(z, 1, tickWindow); }

// ---------------------------------------------------------- choice popup

namespace {
constexpr uint32_t kPopupZ = 2048;
constexpr int kCancelStyle = 18;
}  // namespace

CPoint ChoicePopupCorner(int px, int py, int width) {
    // Centres the popup near the point and puts the point 28 pixels below its top, inside the
    // first button, which spans 14 to 54. For (400, 300) and width 130 the corner is (327, 272);
    // values below 0 become 0.
    return CPoint{std::max(0, px - (width / 2 + 8)), std::max(0, py - 28)};
}

CChoicePopup::~CChoicePopup() { TearDown(); }

// Removes the buttons, detaches the container and frees the panel last. Hide and the destructor
// both call it; the nulled pointers make the second call do nothing.
void CChoicePopup::TearDown() {
    for (CTextButton*& item : m_items) {
        if (!item) continue;
        RemoveChild(item);
        if (item->bIsAttached()) item->Detach();
        delete item;
        item = nullptr;
    }
    if (bIsAttached()) CContainer::Detach();
    // The panel is owned here and merely lent to the container, whose pointer is dropped before
    // the delete.
    if (surface == m_panel) surface = nullptr;
    delete m_panel;
    m_panel = nullptr;
}

// Builds and shows a popup of one to three buttons, sized by the longest label in bytes: with two
// buttons and 8 bytes the buttons are 120 wide and the panel 130 by 100. The labels array must
// hold as many entries as the clamped count.
void CChoicePopup::Create(int count, const char* const* labels, int style0, int style1, int style2) {
    count = std::clamp(count, 1, 3);
    m_count = count;
    m_styles[0] = style0;
    m_styles[1] = style1;
    m_styles[2] = style2;
    BeginScreenUpdate();
    int longest = 0;
    for (int i = 0; i < count; ++i) longest = std::max(longest, static_cast<int>(std::strlen(labels[i])));
    const int buttonW = 12 * longest + 24;
    const CSize size{12 * longest + 34, 40 * count + 20};
    m_panel = new CSurface;
    m_panel->bCreate(kFormat8, size, nullptr, nullptr, 1, nullptr, 1);
    m_panel->SetColourKey8(0);
    m_panel->Clear(nullptr);
    // Opaque unless the decoration's pieces bring an alpha table of their own.
    m_panel->FillAlpha(nullptr, 255);
    DrawDecoration(m_panel, 0, nullptr, 255);
    CPoint at;
    if (g_Shell.nGetOptions() & OPTION_FIXED_YES_NO) {
        // With the fixed-position option the popup opens where Hide last stored the anchor.
        at = GetPopupAnchor();
    } else {
        const CSize screen = GetScreenSize();
        CPoint mouse = GetUiManager() ? GetUiManager()->GetMousePos() : CPoint{-1, -1};
        // A negative coordinate means there is no usable mouse position, so the middle of the
        // screen stands in for it.
        if (mouse.x < 0 || mouse.y < 0) mouse = CPoint{screen.w / 2, screen.h / 2};
        at = ChoicePopupCorner(mouse.x, mouse.y, size.w);
        at.x = PlaceSpan(at.x, size.w, screen.w, 0);
        at.y = PlaceSpan(at.y, size.h, screen.h, 0);
    }
    CContainer::Create(0, kPopupZ, CRect(at.x, at.y, size.w, size.h), nullptr, 0);
    SetSurface(m_panel, nullptr);
    for (int i = 0; i < count; ++i) {
        // Button ids start at 256, the number OnEvent subtracts to get the item's index.
        m_items[i] =
            CTextButton::CTextButtonCreate(256 + static_cast<uint32_t>(i), kPopupZ, CRect(5, 14 + 40 * i, buttonW, 40),
                                           static_cast<uint32_t>(m_styles[i]), labels[i], this);
        AddChild(m_items[i]);
    }
    EndScreenUpdate();
    // Waits for the click that led here to be released, so it does not fall on a button that
    // appears under the mouse. The screen update is closed for the wait and opened again after it.
    WaitButtonsReleased();
    BeginScreenUpdate();
    Attach();
    for (CTextButton* item : m_items)
        if (item) {
            if (!item->bIsAttached()) item->Attach();
            item->SetVisible(1);
        }
    Show();
    EndScreenUpdate();
}

// A click on a button ends the modal loop with its index; any other left click drags the popup.
void CChoicePopup::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const int item = ev.result - 256;
    if (item >= 0 && item < m_count) {
        const bool cancel = m_styles[item] == kCancelStyle;
        g_GameSound.PlaySE(cancel ? 119 : 120, 0, 1, 0);
        // A cancel button in second place closes the loop without setting a result, while one in
        // first place, as in AskGamblingStart, reports its index 0.
        if (item == 1 && cancel) g_ModalClose = 1;
        else g_ModalResult = item;
        return;
    }
    DragWindowWithMouse(this);
}

void CChoicePopup::Hide() {
    if (!bIsAttached() || !bIsVisible()) return;
    // Must come before TearDown, while the position is still that of the shown popup; after a drag
    // the next popup then opens at the new place.
    if (g_Shell.nGetOptions() & OPTION_FIXED_YES_NO) SetPopupAnchor(x, y);
    BeginScreenUpdate();
    CContainer::Hide();
    TearDown();
    EndScreenUpdate();
}

namespace {
int RunChoice(int count, const char* const* labels, const int* styles) {
    CChoicePopup popup;
    // Styles beyond count are not read; 0 is passed for them.
    popup.Create(count, labels, styles[0], count > 1 ? styles[1] : 0, count > 2 ? styles[2] : 0);
    const int result = RunModal();
    popup.Hide();
    return result;
}
}  // namespace

int AskMiniGameStart() {
    // With help switched off there is nothing to choose, so this returns 0, the index of the start
    // button, without opening a popup.
    if (g_Shell.nGetOptions() & OPTION_NO_MINIGAME_HELP) return 0;
    static const std::string labels[2] = {Big5("開始"), Big5("內容說明")};
    const char* items[2] = {labels[0].c_str(), labels[1].c_str()};
    const int styles[3] = {16, 15, 0};
    return RunChoice(2, items, styles);
}

int AskGamblingStart() {
    static const std::string labels[3] = {Big5("取消"), Big5("開始"), Big5("內容說明")};
    const char* items[3] = {labels[0].c_str(), labels[1].c_str(), labels[2].c_str()};
    const int styles[3] = {kCancelStyle, 16, 15};
    // The explanation is last in the list, so leaving it out keeps cancel at 0 and start at 1.
    const int count = g_Shell.nGetOptions() & OPTION_NO_MINIGAME_HELP ? 2 : 3;
    return RunChoice(count, items, styles);
}

int AskContinue() {
    static const std::string labels[2] = {Big5("繼續"), Big5("取消")};
    const char* items[2] = {labels[0].c_str(), labels[1].c_str()};
    const int styles[3] = {16, kCancelStyle, 0};
    // Turns the index into a yes or no: the first button gives 1, anything else, a closed popup
    // included, gives 0.
    return RunChoice(2, items, styles) == 0 ? 1 : 0;
}

int AskRoll(int withCancel) {
    static const std::string labels[2] = {Big5("擲骰"), Big5("取消")};
    const char* items[2] = {labels[0].c_str(), labels[1].c_str()};
    const int styles[3] = {16, kCancelStyle, 0};
    // Without withCancel the popup has the roll button alone. As above, 1 stands for the first
    // button.
    return RunChoice(withCancel ? 2 : 1, items, styles) == 0 ? 1 : 0;
}
