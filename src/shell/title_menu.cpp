/*
 * Shows the title menu and returns the item the player picks. RunTitleMenuWindow works out which
 * items are open, builds the menu, runs the modal loop and tears it down. Each item is made of a
 * picture, a name plate and an ornament, held in parallel arrays under the item's index. The timer
 * polls the mouse to move the highlight and pulses the ornaments, while a click puts the item's
 * index into g_ModalResult. Create finishes a screen update begun earlier, and Hide opens one that
 * the next screen has to end.
 */
#include "shell/title_menu.h"

#include "shell/title_extras.h"

#include "app/frame.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "platform/platform.h"
#include "shell/drop_window.h"
#include "shell/save_slots.h"
#include "shell/system_file.h"
#include "shell/title_extras.h"
#include "shell/title_sprites.h"
#include "ui/animation_timers.h"
#include "ui/cursor_set.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"

#include <cmath>

namespace {

constexpr uint32_t kBackdrop = 529794;
constexpr int kPlateWidth = 36;
constexpr int kClickSound = 120;
constexpr uint32_t kWaitCursor = 3;
// Bit 15 carries no colour in the 5-5-5 format, and neither name colour sets it, so the key cannot
// be mistaken for the text.
constexpr uint16_t kPlateKey = 0x8000;
constexpr uint16_t kNameColour = 0x1084, kLitNameColour = 0x4520;
// Resting items have offsets 4 to 10, so a lit one at 10 has no item above it in number; ornaments
// and plates come higher still.
constexpr uint32_t kLitZ = 10, kOrnamentZ = 11, kPlateZ = 12, kDecorationZ = 2;

// The picture holds three frames side by side, each rect.w wide: 0 normal, 1 lit, 2 disabled. Both
// rectangles are in screen coordinates and serve as window position and as mouse target.
struct ItemDesc {
    const char* name;
    uint32_t picture;
    uint32_t zOffset;
    uint32_t ornament;
    CRect rect;
    CRect plate;
};

// The row number is the TITLE_ index, used for the enable flags and as the menu's result, so rows
// cannot be reordered on their own.
const ItemDesc kItems[kTitleMenuItems] = {
    {"重新開始", 529828, 4, 529803, CRect(15, 55, 196, 262), CRect(30, 28, 36, 136)},
    {"接下去玩", 529824, 10, 529799, CRect(267, 164, 272, 278), CRect(286, 208, 36, 136)},
    {"卡一覽", 529821, 4, 529796, CRect(215, 13, 140, 192), CRect(224, 8, 36, 88)},
    {"事件ＣＧ", 529823, 8, 529798, CRect(358, 24, 188, 138), CRect(521, 41, 36, 160)},
    {"特典ＣＧ", 529827, 9, 529802, CRect(494, 442, 144, 136), CRect(607, 452, 36, 136)},
    {"欣賞音樂", 529820, 8, 529795, CRect(563, 261, 176, 176), CRect(720, 275, 36, 112)},
    {"迷你遊戲", 529825, 5, 529800, CRect(266, 420, 172, 172), CRect(424, 448, 36, 136)},
    {"登錄新武將", 529826, 4, 529801, CRect(557, 28, 234, 234), CRect(597, 8, 36, 136)},
    {"戰爭指南", 529829, 4, 529804, CRect(35, 335, 200, 212), CRect(188, 448, 36, 112)},
    {"結束", 529822, 4, 529797, CRect(670, 479, 108, 108), CRect(742, 455, 36, 64)},
};

struct Decoration {
    uint32_t image;
    CPoint at;
};
// Create walks m_decorations and reads this table with the same index, so the two must have the
// same length.
const Decoration kDecorations[9] = {
    {529812, {187, 100}}, {529813, {310, 86}},  {529813, {429, 497}}, {529814, {535, 87}},  {529815, {652, 236}},
    {529816, {510, 301}}, {529817, {132, 293}}, {529818, {221, 458}}, {529819, {622, 498}},
};

// The quit item's plate is one picture; the others are built from a top
// cap, a middle piece and a bottom cap (the first set for the large items).
constexpr uint32_t kQuitPlate = 529805;
constexpr uint32_t kLargePlate[3] = {529806, 529807, 529808};
constexpr uint32_t kSmallPlate[3] = {529809, 529810, 529811};

// Seen ids that unlock items 4, 5, 6 and 7.
constexpr int kBonusSeen = 300, kMusicSeen = 500, kMiniGameSeen = 400, kEditorSeen = 50;

}  // namespace

// Works from plain numbers, without reading any game state. With 420 ids seen, the bonus pictures,
// mini-games and officer editor are open but the music room, at 500, is not. A fresh system file
// already has five persons seen, which is enough for the cards.
void TitleMenuEnablesFor(int saveFiles, int seenIds, int anyExtraFlag, int flags[kTitleMenuItems]) {
    flags[TITLE_NEW_GAME] = 1;
    flags[TITLE_LOAD] = saveFiles > 0;
    flags[TITLE_CARDS] = seenIds > 0;
    flags[TITLE_EVENT_PICTURES] = anyExtraFlag != 0;
    flags[TITLE_BONUS_PICTURES] = seenIds >= kBonusSeen;
    flags[TITLE_MUSIC_ROOM] = seenIds >= kMusicSeen;
    flags[TITLE_MINI_GAMES] = seenIds >= kMiniGameSeen;
    flags[TITLE_OFFICER_EDITOR] = seenIds >= kEditorSeen;
    flags[TITLE_GUIDED_START] = 1;
    flags[TITLE_QUIT] = 1;
}

void GetTitleMenuEnables(int flags[kTitleMenuItems]) {
    TitleMenuEnablesFor(CountSaveFiles(), CountSeenPersons(), CountExtraFlags(), flags);
}

// The factor is about pi/1000, so one pulse lasts 2000 ticks: opacity 255 at 0, 128 at 500 and 1
// at 1000. The result stays within 1..255 and so fits the byte.
uint8_t CTitleMenuWindow::OrnamentOpacityAt(uint32_t ticks) {
    const double t = ticks % 2000;
    return static_cast<uint8_t>(static_cast<int>(128.0 + 127.0 * std::cos(t * 0.0031415920)));
}

// Covers a menu that was created but not hidden; after an earlier Hide, m_built is false and this
// does nothing.
CTitleMenuWindow::~CTitleMenuWindow() { CTitleMenuWindow::Hide(); }

// The surface is three frames of 36 pixels wide, and the background is laid across all of it. The
// name is printed in the normal colour in the first frame and in the lit colour in the second;
// ShowItemState then switches between them by moving the source rectangle.
void CTitleMenuWindow::MakePlate(int i) {
    const ItemDesc& d = kItems[i];
    auto* plate = new CPictureWindow;
    const CSize size{3 * kPlateWidth, d.plate.h};
    plate->CreateSurface(CPoint{d.plate.x, d.plate.y}, m_z + kPlateZ, kFormat555, size, nullptr, nullptr, nullptr,
                         nullptr, 0, 0);
    CSurface* s = plate->OwnedSurface();
    if (s) {
        s->SetColourKey16(kPlateKey);
        // Filling with the key first leaves every pixel that no piece covers transparent.
        s->FillRect(nullptr, kPlateKey);
        CSurface piece;
        if (i == TITLE_QUIT) {
            if (LoadArchiveImage(&piece, kQuitPlate, 0)) {
                if (piece.Format() == kFormat8) piece.SetColourKey8(0);
                s->Blit(&piece, nullptr, nullptr, 255);
            }
        } else {
            const uint32_t* ids = (i == 0 || i == 1 || i == 7) ? kLargePlate : kSmallPlate;
            CSurface top, middle, bottom;
            LoadArchiveImage(&top, ids[0], 0);
            LoadArchiveImage(&middle, ids[1], 0);
            LoadArchiveImage(&bottom, ids[2], 0);
            for (CSurface* p : {&top, &middle, &bottom})
                if (p->Format() == kFormat8) p->SetColourKey8(0);
            const int w = size.w;
            // Middle pieces are laid only while a whole one fits above the bottom cap. With caps
            // 20 high, a middle piece of 24 and a plate of 136, bottomY is 116 and four pieces go
            // at 20, 44, 68 and 92.
            const int bottomY = size.h - bottom.height;
            if (top.height > 0) {
                const CRect at(0, 0, w, top.height);
                s->Blit(&top, &at, nullptr, 255);
            }
            // A missing middle piece must not stall the fill.
            if (middle.height > 0)
                for (int y = top.height; y + middle.height <= bottomY; y += middle.height) {
                    const CRect at(0, y, w, middle.height);
                    s->Blit(&middle, &at, nullptr, 255);
                }
            if (bottom.height > 0) {
                const CRect at(0, bottomY, w, bottom.height);
                s->Blit(&bottom, &at, nullptr, 255);
            }
        }
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{12, 24});
        printer.vertical = 1;
        const char* name = Big5C(d.name);
        // A Big5 character is two bytes and its glyph is 24 high, so each byte counts for 12
        // pixels. Four characters take 96 of a 136 plate and start at 20.
        const int y = (d.plate.h - static_cast<int>(std::char_traits<char>::length(name)) * 12) / 2;
        printer.SetColour(kNameColour);
        printer.PrintAtXY(6, y, name);
        printer.SetColour(kLitNameColour);
        printer.PrintAtXY(kPlateWidth + 6, y, name);
    }
    // Only now is the window narrowed to one frame; the surface behind it keeps its full width.
    plate->SetSize(CSize{kPlateWidth, d.plate.h});
    plate->SetSourceRectPS(CPoint{0, 0}, CSize{kPlateWidth, d.plate.h});
    plate->Attach();
    plate->SetVisible(m_enabled[i] ? 1 : 0);
    m_plates[i] = plate;
}

void CTitleMenuWindow::Create(uint32_t z, const int flags[kTitleMenuItems]) {
    g_CursorSet.PushCursor(kWaitCursor);
    m_z = z;
    for (int i = 0; i < kTitleMenuItems; ++i) m_enabled[i] = flags[i] ? 1 : 0;
    // Built inside the update the screen before left open, which the wipe
    // below replaces with this menu.
    CUiManager* ui = GetUiManager();
    // This layer is taken off again by PopLayer at the end of Hide, so the two calls have to stay
    // paired.
    if (ui) ui->PushLayer(nullptr);
    m_backdrop = new CSurface;
    LoadArchiveImage(m_backdrop, kBackdrop, 0);
    for (int i = 0; i < kTitleMenuItems; ++i) {
        const ItemDesc& d = kItems[i];
        auto* item = new CPictureWindow;
        item->LoadImage(CPoint{d.rect.x, d.rect.y}, z + d.zOffset, d.picture, nullptr, 0);
        if (CSurface* s = item->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
        item->SetSize(CSize{d.rect.w, d.rect.h});
        // A disabled item starts on frame 2, two item widths into its picture.
        item->SetSourceRectPS(CPoint{m_enabled[i] ? 0 : 2 * d.rect.w, 0}, CSize{d.rect.w, d.rect.h});
        item->Attach();
        m_items[i] = item;
    }
    for (int i = 0; i < kTitleMenuItems; ++i) MakePlate(i);
    for (int i = 0; i < kTitleMenuItems; ++i) {
        const ItemDesc& d = kItems[i];
        auto* ornament = new CPictureWindow;
        // The ornament begins 12 pixels above and to the left of its item, and stays hidden until
        // the item is lit.
        ornament->LoadImage(CPoint{d.rect.x - 12, d.rect.y - 12}, z + kOrnamentZ, d.ornament, nullptr, 0);
        if (CSurface* s = ornament->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
        ornament->Attach();
        ornament->SetVisible(0);
        m_ornaments[i] = ornament;
    }
    for (size_t k = 0; k < m_decorations.size(); ++k) {
        auto* deco = new CPictureWindow;
        deco->LoadImage(kDecorations[k].at, z + kDecorationZ, kDecorations[k].image, nullptr, 0);
        if (CSurface* s = deco->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
        deco->Attach();
        m_decorations[k] = deco;
    }
    m_timerId = AddAnimationTimer();
    CAnimationTimer* timer = FindAnimationTimer(m_timerId);
    for (size_t k = 0; k < m_petals.size(); ++k) {
        m_petals[k] = new CTitleFallingSprite;
        m_petals[k]->CreateFalling(static_cast<int>(k % 4), -200, 0, 800, 600, timer);
    }
    g_CursorSet.PopCursor();
    CContainer::Create(0, z, CRect(0, 0, 800, 600), nullptr, 1);
    SetSurface(m_backdrop, nullptr);
    Attach();
    CContainer::Show();
    // Set only when every window exists, because OnTimer and Hide rely on this flag before
    // touching them.
    m_built = true;
    TransSlantWipe(0, 1);
    EndScreenUpdate();
    // Started after the wipe and the end of the update, so the timer does not run while the menu
    // is still coming in.
    if (timer) timer->Start(100);
}

// Lit wins over the enabled state when the frame is chosen. Going dark also restores the item's
// own z offset from the table.
void CTitleMenuWindow::ShowItemState(int i, bool lit) {
    const ItemDesc& d = kItems[i];
    const int frame = lit ? 1 : (m_enabled[i] ? 0 : 2);
    if (CPictureWindow* item = m_items[i]) {
        item->SetSourceRectPS(CPoint{frame * d.rect.w, 0}, CSize{d.rect.w, d.rect.h});
        item->SetZOrder(m_z + (lit ? kLitZ : d.zOffset));
    }
    if (CPictureWindow* plate = m_plates[i]) {
        plate->SetSourceRectPS(CPoint{lit ? kPlateWidth : 0, 0}, CSize{kPlateWidth, d.plate.h});
        plate->SetVisible(m_enabled[i] ? 1 : 0);
    }
    if (CPictureWindow* ornament = m_ornaments[i]) ornament->SetVisible(lit ? 1 : 0);
}

// Both changes sit in one update scope, so the old and new highlight change together. -1 stands
// for no item, and an unchanged item returns before any redraw.
void CTitleMenuWindow::SetHoveredItem(int item) {
    if (item == m_hovered) return;
    CUpdateScope update;
    if (item >= 0) ShowItemState(item, true);
    if (m_hovered >= 0) ShowItemState(m_hovered, false);
    m_hovered = item;
}

void CTitleMenuWindow::OnTimer() {
    if (!m_built) return;
    const uint8_t pulse = OrnamentOpacityAt(plat::GetTicks());
    // Hidden ornaments are pulsed as well, so one that appears is already in step.
    for (CPictureWindow* o : m_ornaments)
        if (o) o->SetOpacity(pulse);
    // While the menu is disabled the pulse goes on but the highlight stays where it is.
    if (!bIsEnabled()) return;
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    SetHoveredItem(HitTestItem(ui->GetMousePos()));
}

// An item is hit on the opaque pixels of its picture or anywhere on its plate. Where items
// overlap, the lowest index wins, whatever their z order. Disabled items are passed over and so
// can neither light up nor be chosen.
int CTitleMenuWindow::HitTestItem(const CPoint& p) const {
    for (int i = 0; i < kTitleMenuItems; ++i) {
        if (!m_enabled[i]) continue;
        const ItemDesc& d = kItems[i];
        const CRect& r = d.rect;
        if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h && m_items[i] &&
            !m_items[i]->bIsTransparentAt(p.x - r.x, p.y - r.y))
            return i;
        const CRect& pr = d.plate;
        if (p.x >= pr.x && p.x < pr.x + pr.w && p.y >= pr.y && p.y < pr.y + pr.h) return i;
    }
    return -1;
}

void CTitleMenuWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const int item = HitTestItem(CPoint{ev.x, ev.y});
    if (item < 0) return;
    // The choice is made where the button comes up, on the same item.
    CPoint at{ev.x, ev.y};
    // Waits here until the button is released and keeps the last position read while it was down.
    // Without a manager the position of the press counts.
    if (CUiManager* ui = GetUiManager()) {
        while (ui->bIsLeftButtonDown()) at = ui->GetMousePos();
    }
    // Releasing elsewhere calls the choice off, before any sound is played.
    if (HitTestItem(at) != item) return;
    g_GameSound.PlaySE(kClickSound, 0, 1, 0);
    if (item == TITLE_QUIT) {
        // If the question is declined, g_ModalResult is left alone and the menu carries on.
        if (bAskQuit()) g_ModalResult = item;
        return;
    }
    g_ModalResult = item;
}

void CTitleMenuWindow::Hide() {
    if (!m_built) return;
    // Cleared before the teardown, so that a timer call or a second Hide during it returns at
    // once.
    m_built = false;
    // Left open: the menu stays in sight until the screen chosen comes in
    // with its own transition and ends the update.
    BeginScreenUpdate();
    CContainer::Hide();
    if (CAnimationTimer* timer = FindAnimationTimer(m_timerId)) timer->Stop();
    // The petals leave the timer's list before the timer goes.
    for (CTitleFallingSprite*& p : m_petals) DropWindow(p);
    RemoveAnimationTimer(m_timerId);
    m_timerId = 0;
    for (CPictureWindow*& d : m_decorations) DropWindow(d);
    for (int i = 0; i < kTitleMenuItems; ++i) {
        DropWindow(m_items[i]);
        DropWindow(m_plates[i]);
        DropWindow(m_ornaments[i]);
    }
    Detach();
    // The container lets go of the backdrop before it is deleted, so it is not left pointing at a
    // freed surface.
    SetSurface(nullptr, nullptr);
    delete m_backdrop;
    m_backdrop = nullptr;
    m_hovered = -1;
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

// The menu is hidden explicitly before returning, which leaves a screen update open for the
// caller's next screen; the destructor's own Hide then finds nothing to do.
int32_t RunTitleMenuWindow() {
    g_CursorSet.ResetCursor();
    CTitleMenuWindow menu;
    int flags[kTitleMenuItems];
    GetTitleMenuEnables(flags);
    menu.Create(1, flags);
    const int32_t chosen = RunModal();
    menu.Hide();
    return chosen;
}
