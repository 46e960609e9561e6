/*
 * Runs two modal windows, the second opened from inside the first. Each window works on its own
 * copy of the values: a click arrives in OnEvent as a command number, changes the copy, and
 * Refresh shows the result by latching buttons and, in the settings window, repainting the volume
 * bars. Confirming writes the copy back and sets g_ModalResult to 0; cancelling sets g_ModalClose.
 * Volumes are the exception, as they go to the shell at every step and have to be put back on
 * cancel. The mini-game window writes only to the mask it was given, which the settings window
 * passes to the shell when it is itself confirmed.
 */
#include "shell/settings_dialog.h"

#include "app/frame.h"
#include "app/settings.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/window_parts.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"

#include <cstring>

namespace {

constexpr uint32_t kSettingsWindowCommand = 0x300;
constexpr CSize kSettingsSize{568, 448};
constexpr CSize kMiniGameSize{704, 448};
constexpr CSize kLabelGlyph{12, 24};
constexpr int kSettingsDialogRowStep = 48;
constexpr uint16_t kLabelColour = 0x0D40;
constexpr uint16_t kTitleColour = 0x1084;
constexpr uint16_t kBarColour = 0x5C80;
constexpr uint16_t kBarEdge = 0x2108;
constexpr uint8_t kArrowFaces = 0x0F;  // normal, pressed, hover, disabled side by side
constexpr int kVolumeMax = 10;

// The box of row r (1..7) of the settings window.
int RowTop(int row) { return 49 + kSettingsDialogRowStep * (row - 1); }

// The option bits of the shell in the order of the option rows.
constexpr uint8_t kOptionBits[kOptionCount] = {OPTION_FULL_REPORT, OPTION_FIXED_YES_NO, OPTION_WINDOWED, OPTION_EFFECTS,
                                               OPTION_NO_MINIGAME_HELP};
// The first two labels belong to the volume rows; option i has label i + 2. The last five must
// keep the order of kOptionBits and kOptionLabels.
const char* const kRowLabels[7] = {"音樂", "音效", "忍者報告", "可否位置", "畫面顯示", "畫面效果", "迷你遊戲說明"};
const char* const kOptionLabels[kOptionCount][2] = {
    {"簡易", "詳細"}, {"可動", "固定"}, {"全畫面", "視窗"}, {"簡易", "標準"}, {"有", "無"}};

// A row label on its plate of `plateWidth` pixels: in the large glyphs when
// it fits with 8 pixels on either side, else in the 8 x 16 glyphs, centred
// on the plate's height, so that it never runs off its plate.
void PrintRowLabel(CTextPrinter& printer, int x, int y, const char* text, int plateWidth) {
    // Counts Big5 bytes, two for each Chinese character. On a 128 pixel plate four characters take
    // 8 * 12 = 96 pixels and stay large, while six would take 144, more than the 112 allowed, and
    // are printed small at 96.
    const int bytes = static_cast<int>(std::strlen(text));
    if (bytes * kLabelGlyph.w <= plateWidth - 16) {
        printer.SetGlyphSize(kLabelGlyph);
        printer.PrintAtXY(x, y, text);
    } else {
        printer.SetGlyphSize(CSize{8, 16});
        printer.PrintAtXY(x, y + 4, text);
    }
    // Leaves the large glyphs set for whatever the caller prints next.
    printer.SetGlyphSize(kLabelGlyph);
}

// The surface stays with the dialog, which keeps the returned pointer and must give it to
// FreeDialogSurface. The colour key 0x8000 has only the bit that RGB555 does not use for colour.
CSurface* MakeDialogSurface(CContainer& window, const CSize& size) {
    auto* s = new CSurface;
    s->bCreate(kFormat555, size, nullptr, nullptr, 0, nullptr, 0);
    s->SetColourKey16(0x8000);
    s->Clear(nullptr);
    window.SetSurface(s, nullptr);
    return s;
}

// The window's own pointer is cleared first, so that it never refers to a freed surface. The
// caller's pointer is null afterwards, and a null one is accepted.
void FreeDialogSurface(CContainer& window, CSurface*& s) {
    if (window.surface == s) window.surface = nullptr;
    if (!s) return;
    s->Free();
    delete s;
    s = nullptr;
}

CSpriteButton* AddArrow(CContainer& window, uint32_t command, uint32_t picture, const CPoint& at, uint32_t z) {
    auto* b = new CSpriteButton;
    b->Create(command, z, CRect(at.x, at.y, 24, 40), picture, kArrowFaces, &window);
    window.AddChild(b);
    b->Attach();
    b->SetVisible(1);
    return b;
}

// Takes the button out of the window's children before deleting it, so the window keeps no pointer
// to a deleted child.
template <typename T>
void RemoveButton(CContainer& window, T*& b) {
    if (!b) return;
    window.RemoveChild(b);
    DeleteOwnedWindow(b);
}

// The button of a row's chosen value stays shown pressed.
void ShowLatched(CSpriteButton* b, bool on) {
    if (on) b->buttonFlags |= CSpriteButton::kPressed;
    else b->buttonFlags &= static_cast<uint8_t>(~CSpriteButton::kPressed);
    b->Refresh();
}

// A volume change reaches the music only through a restart when it switches
// the music on or off.
void RestartCurrentTrack() {
    // The track number is read before the stop because the same track is started again; a negative
    // number means there is none to restart.
    const int32_t track = g_GameSound.GetBGMNum();
    if (track < 0) return;
    g_GameSound.StopBGM(0);
    g_GameSound.PlayBGM(track, 1);
}

}  // namespace

// ------------------------------------------------------------ settings

CSettingsDialog::CSettingsDialog() {
    g_Shell.SetWindowed(bGetScreenModeSetting() ? 0 : 1);
    openingMusic = music = static_cast<int>(g_Shell.GetBgmVolume());
    openingEffects = effects = static_cast<int>(g_Shell.GetSeVolume());
    for (int i = 0; i < kOptionCount; ++i) options[i] = (g_Shell.nGetOptions() & kOptionBits[i]) ? 1 : 0;
    for (uint32_t k = 0; k < SHELL_MINIGAME_COUNT; ++k)
        if (g_Shell.bIsMiniGamePlayed(k)) playedMask |= 1u << k;
}

CSettingsDialog::~CSettingsDialog() { CSettingsDialog::Hide(); }

// Centres the window on the 800 x 600 screen, at (116, 76). m_built is set as soon as there is a
// surface to free, since Hide does nothing without it. The controls have to exist before Refresh
// can enable and latch them.
void CSettingsDialog::Create(int newGame) {
    CUpdateScope batch;
    const CRect rect((800 - kSettingsSize.w) / 2, (600 - kSettingsSize.h) / 2, kSettingsSize.w, kSettingsSize.h);
    CContainer::Create(kSettingsWindowCommand, 1280, rect, nullptr, 1);
    backdrop = MakeDialogSurface(*this, kSettingsSize);
    m_built = true;
    BuildControls(newGame);
    Refresh();
    Attach();
    CContainer::Show();
}

// Commands and array places follow the same order, which OnEvent and Refresh rely on. Arrows are
// stored down, up for music, then down, up for effects, and an up command is its down command plus
// one. Option i with value v has command 260 + 2 * i + v: "windowed" (i = 2, v = 1) is 265, at x
// 320 and y 244.
void CSettingsDialog::BuildControls(int newGame) {
    const uint32_t z = zOrder + 1;
    for (int row = 1; row <= 2; ++row) {
        const int y = RowTop(row) + 3;
        const uint32_t down = row == 1 ? kSettingsMusicDown : kSettingsEffectDown;
        arrows[static_cast<size_t>(row - 1) * 2] = AddArrow(*this, down, kVolumeDownPicture, CPoint{159, y}, z);
        arrows[(row - 1) * 2 + 1] = AddArrow(*this, down + 1, kVolumeUpPicture, CPoint{437, y}, z);
    }
    for (int i = 0; i < kOptionCount; ++i)
        for (int v = 0; v < 2; ++v)
            optionButtons[2 * i + v] =
                AddTextButton(*this, kSettingsFirstOption + 2 * i + v, 3, Big5C(kOptionLabels[i][v]),
                              CRect(192 + 128 * v, RowTop(3 + i) + 3, 112, 40), z);
    commandButtons[0] = AddTextButton(*this, kSettingsMiniGames, 3, Big5C("迷你遊戲設定"), CRect(216, 388, 184, 40), z);
    commandButtons[1] = AddTextButton(*this, kSettingsDecide, 1, Big5C("決定"), CRect(476, 340, 80, 40), z);
    commandButtons[2] =
        AddTextButton(*this, kSettingsCancel, 0, Big5C(newGame ? "返回" : "停止"), CRect(476, 388, 80, 40), z);
}

// Repaints the whole surface, because drawing the background clears the labels and bars too. The
// labels start 8 pixels inside their plates.
void CSettingsDialog::DrawVolumes() {
    CSurface* s = backdrop;
    if (!s) return;
    DrawEnvironmentSettingsBackground(s);
    CTextPrinter printer(s);
    printer.SetGlyphSize(kLabelGlyph);
    printer.SetColour(kTitleColour);
    printer.PrintAtXY(kEnvironmentSettingsTitleRect.x + 12, kEnvironmentSettingsTitleRect.y + 4, Big5C("環境設定"));
    printer.SetColour(kLabelColour);
    for (int row = 1; row <= 7; ++row) PrintRowLabel(printer, 32, RowTop(row) + 13, Big5C(kRowLabels[row - 1]), 128);
    // Each volume a bar over its row picture, one step per level.
    for (int row = 1; row <= 2; ++row) {
        const int v = row == 1 ? music : effects;
        // The edge is one pixel larger than a full bar on each side: 222 x 18 around 220 x 16.
        // Volume 7 fills 154 pixels, and volume 0 leaves only the edge colour.
        const CRect edge(199, RowTop(row) + 14, 2 + 22 * kVolumeMax, 18);
        s->FillRect(&edge, kBarEdge);
        const CRect bar(200, RowTop(row) + 15, 22 * v, 16);
        if (v > 0) s->FillRect(&bar, kBarColour);
    }
    InvalidateIfShown();
}

// An arrow is disabled when its volume is at the end of the range, 0 for down and 10 for up. In
// each option row the button whose value equals options[i] is latched and the other released.
void CSettingsDialog::Refresh() {
    CUpdateScope batch;
    DrawVolumes();
    const int volumes[2] = {music, effects};
    for (int i = 0; i < 2; ++i) {
        if (arrows[size_t{2} * i]) arrows[size_t{2} * i]->SetEnabled(volumes[i] > 0);
        if (arrows[2 * i + 1]) arrows[2 * i + 1]->SetEnabled(volumes[i] < kVolumeMax);
    }
    for (int i = 0; i < kOptionCount; ++i)
        for (int v = 0; v < 2; ++v)
            if (CTextButton* b = optionButtons[2 * i + v]) ShowLatched(b, options[i] == v);
}

// Restarts the track only when the volume crosses zero: 1 to 0 or 0 to 1 does, 5 to 6 does not.
// The shell has the new volume before the restart.
void CSettingsDialog::SetMusic(int volume) {
    const int before = music;
    music = volume;
    g_Shell.SetBgmVolume(static_cast<uint32_t>(music));
    if ((before == 0) != (music == 0)) RestartCurrentTrack();
}

// Cases that change a value and stay in the window break out to the Refresh at the end. A volume
// step past 0 or 10 returns early, with no sound and no repaint.
void CSettingsDialog::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    switch (command) {
    case kSettingsMusicDown:
    case kSettingsMusicUp: {
        const int step = command == kSettingsMusicUp ? 1 : -1;
        if (music + step < 0 || music + step > kVolumeMax) return;
        g_GameSound.PlaySE(120, 0, 1, 0);
        SetMusic(music + step);
        break;
    }
    case kSettingsEffectDown:
    case kSettingsEffectUp: {
        const int step = command == kSettingsEffectUp ? 1 : -1;
        if (effects + step < 0 || effects + step > kVolumeMax) return;
        g_GameSound.PlaySE(120, 0, 1, 0);
        effects += step;
        g_Shell.SetSeVolume(static_cast<uint32_t>(effects));
        break;
    }
    case kSettingsMiniGames:
        g_GameSound.PlaySE(120, 0, 1, 0);
        // Changes only this window's copy of the mask, so cancelling the settings window
        // afterwards also drops what was chosen there.
        RunMiniGameDialog(&playedMask);
        break;
    case kSettingsDecide: Confirm(); return;
    case kSettingsCancel: Cancel(); return;
    default:
        if (command < kSettingsFirstOption || command >= kSettingsFirstOption + 2 * kOptionCount) return;
        // Undoes the numbering of BuildControls: 265 gives option (265 - 260) / 2 = 2 and value 1.
        // The low bit is the value only because the first option command is even.
        options[(command - kSettingsFirstOption) / 2] = static_cast<int>(command & 1);
        g_GameSound.PlaySE(120, 0, 1, 0);
        break;
    }
    Refresh();
}

// Writes every working value to the shell. The display mode is switched, and its setting stored,
// only when the choice differs from the shell's present state.
void CSettingsDialog::Confirm() {
    g_GameSound.PlaySE(118, 0, 1, 0);
    if (options[kOptionDisplay] != g_Shell.bIsWindowed()) {
        const bool fullScreen = options[kOptionDisplay] == 0;
        SetDisplayMode(fullScreen);
        SetScreenModeSetting(fullScreen);
    }
    const int musicSwitched = (music == 0) != (openingMusic == 0);
    g_Shell.SetBgmVolume(static_cast<uint32_t>(music));
    g_Shell.SetSeVolume(static_cast<uint32_t>(effects));
    // Read before SetOptions so that the running scene is told only when the screen effects really
    // changed.
    const int effectsBefore = g_Shell.bHasScreenEffects();
    uint8_t bits = g_Shell.nGetOptions();
    // Starts from the shell's present bits and changes just the five shown here, so other option
    // bits survive.
    for (int i = 0; i < kOptionCount; ++i) bits = options[i] ? (bits | kOptionBits[i]) : (bits & ~kOptionBits[i]);
    g_Shell.SetOptions(bits);
    if (g_Shell.bHasScreenEffects() != effectsBefore) g_Navigator.SceneOptionsChanged();
    for (uint32_t k = 0; k < SHELL_MINIGAME_COUNT; ++k) g_Shell.SetMiniGamePlayed(k, (playedMask >> k) & 1);
    // The live changes already restarted the music when it was switched; a
    // switch undone and redone in one sitting still starts it afresh.
    if (musicSwitched) RestartCurrentTrack();
    g_ModalResult = 0;
}

// Only the volumes need undoing, since options and the mini-game mask reach the shell in Confirm
// alone. The restart test comes first because it needs the volumes as they were before being put
// back, and the restart comes last so that the track starts under the restored volume.
void CSettingsDialog::Cancel() {
    // Music switched off while the window was open comes back with its track.
    const bool restart = music == 0 || effects == 0 || openingMusic == 0 || openingEffects == 0;
    g_Shell.SetBgmVolume(static_cast<uint32_t>(openingMusic));
    g_Shell.SetSeVolume(static_cast<uint32_t>(openingEffects));
    music = openingMusic;
    effects = openingEffects;
    g_GameSound.PlaySE(119, 0, 1, 0);
    g_ModalClose = 1;
    if (restart) RestartCurrentTrack();
}

// A right click cancels the window just as its cancel button does, sound included.
int CSettingsDialog::OnRightClick(UiEventRecord& ev) {
    Cancel();
    ev.result = kNoResult;
    return 1;
}

// Runs twice in normal use, from RunSettingsDialog and again from the destructor; m_built turns
// the second call into a no-op. The surface goes last, after the window is hidden and detached and
// its buttons are removed.
void CSettingsDialog::Hide() {
    if (!m_built) return;
    m_built = false;
    {
        CUpdateScope batch;
        CContainer::Hide();
    }
    if (bIsAttached()) CContainer::Detach();
    for (CSpriteButton*& b : arrows) RemoveButton(*this, b);
    for (CTextButton*& b : optionButtons) RemoveTextButton(*this, b);
    for (CTextButton*& b : commandButtons) RemoveTextButton(*this, b);
    FreeDialogSurface(*this, backdrop);
}

int RunSettingsDialog(int newGame) {
    CSettingsDialog dialog;
    dialog.Create(newGame);
    const int32_t result = RunModal();
    dialog.Hide();
    // Confirm sets the result to 0, so -1 is the only value that counts as cancelled.
    return result == -1 ? 0 : 1;
}

// ------------------------------------------------------------ mini-games

namespace {

// The position in this list is the toggle's number, its bit in the mask and the offset of its
// preview picture, so reordering it would mislabel the choices.
const char* const kMiniGameLabels[CMiniGameSettingsDialog::kToggles] = {
    "破壞工作", "建設灌溉水路", "尋找黃金礦脈", "組合木材", "二十一計",   "搜索人物", "排列樂器",   "調製藥物",
    "破壞方陣", "強弩打靶",     "弓箭射鵠",     "算術填空", "組合九張畫", "閃躲飛矢", "修業個人戰", "模擬野戰"};
// These two follow the row commands 0..31 and are not array places: command 33 belongs to
// buttons[32] and 34 to buttons[33].
constexpr uint32_t kMiniGameDecide = 33;
constexpr uint32_t kMiniGameBack = 34;
constexpr CPoint kPreviewAt{608, 56};

// A row's button shows its mini-game in the preview while the mouse is on it.
class CMiniGameRowButton : public CTextButton {
public:
    CMiniGameRowButton(CMiniGameDialog* dialog, int row) : m_dialog(dialog), m_row(row) {}
    int OnMouseEnter(UiEventRecord& ev) override {
        const int took = CTextButton::OnMouseEnter(ev);
        m_dialog->ShowPreview(m_row);
        return took;
    }
    int OnMouseLeave(UiEventRecord& ev) override {
        const int took = CTextButton::OnMouseLeave(ev);
        // Entering another row may be reported before leaving this one; the preview is then
        // already the other row's and has to stay.
        if (m_dialog->previewShown == m_row) m_dialog->ShowPreview(-1);
        return took;
    }

private:
    CMiniGameDialog* m_dialog;
    int m_row;
};

}  // namespace

// Replaces the base class's "all on" with the mask's bits: a mask of 5 turns on rows 0 and 2.
// Without a mask every row is off.
CMiniGameDialog::CMiniGameDialog(uint32_t* mask) : mask(mask) {
    for (int k = 0; k < kToggles; ++k) toggleStates[k] = mask && ((*mask >> k) & 1) ? 1 : 0;
}

CMiniGameDialog::~CMiniGameDialog() { CMiniGameDialog::Hide(); }

// Opens at 1296, above the settings window's 1280 and its controls at 1281. The labels are printed
// once only, since a choice shows in the buttons and never in the background.
void CMiniGameDialog::Create() {
    CUpdateScope batch;
    const CRect rect((800 - kMiniGameSize.w) / 2, (600 - kMiniGameSize.h) / 2, kMiniGameSize.w, kMiniGameSize.h);
    CContainer::Create(kSettingsWindowCommand, 1296, rect, nullptr, 1);
    background = MakeDialogSurface(*this, kMiniGameSize);
    m_built = true;
    DrawBackground();
    CTextPrinter printer(background);
    printer.SetGlyphSize(kLabelGlyph);
    printer.SetColour(kTitleColour);
    printer.PrintAtXY(kMiniGameSettingsTitleRect.x + 12, kMiniGameSettingsTitleRect.y + 4, Big5C("迷你遊戲設定"));
    printer.SetColour(kLabelColour);
    for (int k = 0; k < kToggles; ++k)
        PrintRowLabel(printer, 33 + 294 * (k / 8), 62 + kSettingsDialogRowStep * (k % 8), Big5C(kMiniGameLabels[k]),
                      112);
    // Leaves 4 pixels around the 80 x 64 preview on every side.
    const CRect frame(kPreviewAt.x - 4, kPreviewAt.y - 4, 88, 72);
    DrawDecoration(background, 18, &frame, 0);
    BuildButtons();
    Refresh();
    Attach();
    CContainer::Show();
}

void CMiniGameDialog::BuildButtons() {
    const uint32_t z = zOrder + 1;
    for (int k = 0; k < kToggles; ++k)
        for (int v = 0; v < 2; ++v) {
            // Row k has commands 2 * k for "有" and 2 * k + 1 for "無". For k = 9, "無" is command
            // 19, at x 160 + 294 + 64 = 518 and y 100.
            auto* b = new CMiniGameRowButton(this, k);
            const CRect r(160 + 294 * (k / 8) + 64 * v, 52 + kSettingsDialogRowStep * (k % 8), 60, 40);
            b->Create(static_cast<uint32_t>(2 * k + v), z, r, 3, Big5C(v == 0 ? "有" : "無"), this);
            AddChild(b);
            b->Attach();
            b->SetVisible(1);
            buttons[2 * k + v] = b;
        }
    buttons[size_t{2} * kToggles] = AddTextButton(*this, kMiniGameDecide, 1, Big5C("決定"), CRect(612, 340, 80, 40), z);
    buttons[2 * kToggles + 1] = AddTextButton(*this, kMiniGameBack, 0, Big5C("返回"), CRect(612, 388, 80, 40), z);
}

// State 1 latches the first button of the row and state 0 the second, the reverse of the option
// rows in the settings window.
void CMiniGameDialog::Refresh() {
    CUpdateScope batch;
    for (int k = 0; k < kToggles; ++k)
        for (int v = 0; v < 2; ++v)
            if (CTextButton* b = buttons[2 * k + v]) ShowLatched(b, toggleStates[k] == (v == 0 ? 1 : 0));
}

// The old preview is dropped first in every case, and previewShown stays -1 until a new picture
// has loaded, so a failed load leaves the frame empty. Hide clears m_built before its teardown,
// which keeps a late mouse event from loading another picture.
void CMiniGameDialog::ShowPreview(int k) {
    CUpdateScope batch;
    DeleteOwnedWindow(preview);
    previewShown = -1;
    if (k < 0 || k >= kToggles || !m_built) return;
    preview = new CPictureWindow;
    if (!preview->LoadImage(kPreviewAt, zOrder + 2, kMiniGamePreviewPicture + static_cast<uint32_t>(k), this, 0)) {
        DeleteOwnedWindow(preview);
        return;
    }
    // The pictures are the practice's 120 x 90 icons; the frame shows their middle.
    if (const CSurface* s = preview->OwnedSurface(); s && (s->width > 80 || s->height > 64)) {
        preview->SetSize(CSize{80, 64});
        // Takes the middle of the picture: for 120 x 90 the source starts at (20, 13).
        preview->SetSourceRectPS(CPoint{(s->width - 80) / 2, (s->height - 64) / 2}, CSize{80, 64});
    }
    preview->Attach();
    preview->SetVisible(1);
    previewShown = k;
}

void CMiniGameDialog::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command < 2u * kToggles) {
        // An even command is "有" and gives 1, an odd one gives 0: command 19 sets row 9 to 0.
        toggleStates[command / 2] = (command & 1) ? 0 : 1;
        g_GameSound.PlaySE(118, 0, 1, 0);
        Refresh();
    } else if (command == kMiniGameDecide) {
        g_GameSound.PlaySE(118, 0, 1, 0);
        uint32_t bits = 0;
        for (int k = 0; k < kToggles; ++k)
            if (toggleStates[k]) bits |= 1u << k;
        // The caller's mask is written here and nowhere else, as a whole word, so bits above 15
        // come back as 0.
        if (mask) *mask = bits;
        g_ModalResult = 0;
    } else if (command == kMiniGameBack) {
        g_GameSound.PlaySE(119, 0, 1, 0);
        g_ModalClose = 1;
    }
}

// Closes without writing the mask, like the back button but without its sound.
int CMiniGameDialog::OnRightClick(UiEventRecord& ev) {
    g_ModalClose = 1;
    ev.result = kNoResult;
    return 1;
}

// Same order and same guard as the settings window's Hide, with the preview deleted before the row
// buttons.
void CMiniGameDialog::Hide() {
    if (!m_built) return;
    m_built = false;
    {
        CUpdateScope batch;
        CContainer::Hide();
    }
    if (bIsAttached()) CContainer::Detach();
    DeleteOwnedWindow(preview);
    for (CTextButton*& b : buttons) RemoveTextButton(*this, b);
    FreeDialogSurface(*this, background);
}

// The mask must outlive the call, because the dialog keeps the pointer and writes through it when
// confirmed.
int RunMiniGameDialog(uint32_t* mask) {
    CMiniGameDialog dialog(mask);
    dialog.Create();
    const int32_t result = RunModal();
    dialog.Hide();
    return result == -1 ? 0 : 1;
}
