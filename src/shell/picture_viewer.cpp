/*
 * Runs a modal picture gallery. RunEventPictureViewer and RunBonusPictureViewer each build a
 * viewer with Create, stay in RunLoop until m_close is set, and take it down with Hide. Picture i
 * sits on page i / 6 in cell i % 6, and both drawing and clicks rely on that mapping. The base
 * class holds all the behaviour, while the derived viewer swaps in its own counts, image ids,
 * titles and unlock rule through the virtual methods. m_fullView decides whether a click goes to
 * the buttons or closes the enlarged picture.
 */
#include "shell/picture_viewer.h"

#include "engine/app.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "shell/background_layer.h"
#include "shell/drop_window.h"
#include "shell/system_file.h"
#include "shell/title_extras.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kCellFrame = 529789;
// A cell image is a strip of four button faces side by side, each this wide, so the whole strip is
// 4 * 232 = 928 pixels.
constexpr int kFaceWidth = 232;
// Title colour for each of the four faces, in strip order.
constexpr uint16_t kFaceColours[4] = {0x1084, 0x4520, 0x4520, 0x5AD6};

// Rows 0..30, 68 and 69 name scenes of the story; the rows between are the
// common scenes of a career.
const char* const kEventTitles[70] = {
    "初入京城",   "月下誓約",     "城下町的騷動", "落日的渡口",     "雪中行軍",     "茶室密談",     "海上的邂逅",
    "鬼門之戰",   "山寺的鐘聲",   "炎上的本陣",   "遠方的來信",     "櫻花樹下",     "武藝大會",     "港口的異國船",
    "夜襲",       "七人的盟約",   "峽谷突破",     "密使",           "御前比武",     "兄弟的訣別",   "潮騷之城",
    "狼煙四起",   "幻之名刀",     "秋祭",         "北國的風",       "孤城死守",     "旅途的終點",   "盟友的背叛",
    "大軍渡河",   "天守閣上",     "凱旋",         "死去",           "出征",         "城攻陷",       "攻城戰",
    "野戰",       "海戰",         "敗戰",         "勝利的歡呼",     "議論",         "上洛",         "切腹",
    "斬刑",       "暗殺",         "宴蓆",         "婚禮",           "大名臣服",     "拜受正一位",   "傾奇舞劇團",
    "火燒寺社",   "一統天下",     "輔佐一統天下", "結局商人１",     "結局商人２",   "結局忍者１",   "結局忍者２",
    "結局劍豪１", "結局劍豪２",   "結局海賊１",   "結局海賊２",     "結局醫師",     "結局鍛冶工匠", "結局樂師",
    "結局農民",   "結局風雅之士", "結局奇人",     "安和樂利的街町", "阿鼻叫喚地獄", "故鄉的夕陽",   "新的旅程",
};
const char* const kBonusTitles[10] = {
    "廣告",          "迷你遊戲與公主",   "切蛋糕啦！",   "難道…這就是母愛？", "月光", "哎呀…有點頭暈呢…",
    "這裡是…哪裡？", "女忍者千鈞一髮！", "泡湯修業之旅", "馬兒起肖啦！",
};

}  // namespace

// An index outside the table gives an empty title and does not read past the array.
const char* GetEventPictureTitle(int i) { return i >= 0 && i < 70 ? Big5C(kEventTitles[i]) : ""; }
const char* GetBonusPictureTitle(int i) { return i >= 0 && i < 10 ? Big5C(kBonusTitles[i]) : ""; }

// -------------------------------------------------------------- the class

void CPictureViewer::OnCreate(uint32_t) {}
const char* CPictureViewer::GetCaption() const { return Big5C("事件ＣＧ"); }
// Must agree with the picture count: 70 pictures at six a page need 12 pages, the last holding
// pictures 66..69.
int CPictureViewer::nGetPageCount() const { return 12; }
uint32_t CPictureViewer::nGetThumbnailId(int i) const { return 98560 + static_cast<uint32_t>(i); }
int CPictureViewer::nGetPictureCount() const { return 70; }
uint32_t CPictureViewer::nGetPictureId(int i) const { return 98305 + static_cast<uint32_t>(i); }
const char* CPictureViewer::GetPictureTitle(int i) const { return GetEventPictureTitle(i); }
// Does two jobs: it enables or disables the cell and tells DrawCell whether to draw the picture's
// thumbnail and title. The flag index is the picture index.
int CPictureViewer::bApplyUnlock(int i, int cell) {
    const int open = g_SystemFile.bGetExtraFlag(i) ? 1 : 0;
    if (m_cells[cell]) m_cells[cell]->SetEnabled(open);
    return open;
}

void CBonusPictureViewer::OnCreate(uint32_t) {}
const char* CBonusPictureViewer::GetCaption() const { return Big5C("特典ＣＧ"); }
int CBonusPictureViewer::nGetPageCount() const { return 2; }
// The bonus images follow directly on the event ones: 98560 + 70 = 98630 here, and 98305 + 70 =
// 98375 for the full pictures.
uint32_t CBonusPictureViewer::nGetThumbnailId(int i) const { return 98630 + static_cast<uint32_t>(i); }
int CBonusPictureViewer::nGetPictureCount() const { return 10; }
uint32_t CBonusPictureViewer::nGetPictureId(int i) const { return 98375 + static_cast<uint32_t>(i); }
const char* CBonusPictureViewer::GetPictureTitle(int i) const { return GetBonusPictureTitle(i); }
int CBonusPictureViewer::bApplyUnlock(int, int cell) {
    if (m_cells[cell]) m_cells[cell]->SetEnabled(1);
    return 1;
}

// Covers a viewer destroyed without Hide; after a normal run m_built is already false and the call
// does nothing.
CPictureViewer::~CPictureViewer() { CPictureViewer::Hide(); }

// The background, the page label and the full picture are not added as children, so they are
// attached here by hand after the container. Detach goes in the opposite order.
int CPictureViewer::Attach() {
    const int r = CContainer::Attach();
    AttachEach(
        {static_cast<CWindow*>(m_background), static_cast<CWindow*>(m_pageLabel), static_cast<CWindow*>(m_full)});
    return r;
}

int CPictureViewer::Detach() {
    DetachEach(
        {static_cast<CWindow*>(m_background), static_cast<CWindow*>(m_pageLabel), static_cast<CWindow*>(m_full)});
    return CContainer::Detach();
}

void CPictureViewer::Create(uint32_t z, int page) {
    // Built inside the update the caller left open; the wipe brings it in.
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    PushBackground(kExtrasBackdrop, GetCaption(), this, 0, 1, 1);
    m_background = new CPictureWindow;
    // The same z-order as the shared backdrop: attached after it, it lies
    // above it.
    m_background->CreateSurface(CPoint{0, 71}, z, kFormat8, CSize{800, 460}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    ComposePageBackground(m_background->OwnedSurface(), 5);
    // Lies at z + 10, above the cells at z + 1 and the arrows at z + 2, and covers the whole 800 x
    // 600 screen. It stays hidden until OpenPicture.
    m_full = new CPictureWindow;
    m_full->CreateSurface(CPoint{0, 0}, z + 10, kFormat8, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    m_full->SetVisible(0);
    CContainer::Create(0, z, CRect(0, 0, 800, 600), nullptr, 1);
    // Three columns 240 apart and two rows 208 apart: cell 4 is column 1, row 1, at x = 44 + 240 =
    // 284 and y = 91 + 208 = 299. Its command is kCellFirst + 4 = 262, which OnEvent turns back
    // into a cell number.
    for (int k = 0; k < kCells; ++k) {
        auto* b = new CSpriteButton;
        b->CreateSkinned(kCellFirst + static_cast<uint32_t>(k), z + 1,
                         CRect(44 + 240 * (k % 3), 91 + 208 * (k / 3), 232, 200), kCellFrame, 15, this);
        m_cells[k] = b;
    }
    m_next = CreateExtrasArrow(kNext, z + 2, 524, kExtrasNextFace, this);
    m_previous = CreateExtrasArrow(kPrevious, z + 2, 400, kExtrasPreviousFace, this);
    m_pageLabel = new CCanvasWindow;
    m_pageLabel->CreateCanvas(CPoint{418, 562}, z + 2, CSize{112, 24}, nullptr);
    m_return = CreateExtrasReturnButton(kReturn, z + 2, this);
    for (CSpriteButton* b : m_cells) AddChild(b);
    for (CSpriteButton* b : {m_next, m_previous, static_cast<CSpriteButton*>(m_return)}) AddChild(b);
    OnCreate(z);
    m_page = page;
    Attach();
    for (CSpriteButton* b : m_cells) b->Attach();
    for (CSpriteButton* b : {m_next, m_previous, static_cast<CSpriteButton*>(m_return)}) b->Attach();
    CContainer::Show();
    // Set once the windows exist, so that Hide knows there is something to take down.
    m_built = true;
    // The page is drawn before the wipe, so the wipe brings in a finished screen. EndScreenUpdate
    // then closes the caller's update, and the background starts moving only after that.
    ShowPage(page);
    TransSlantWipe(0, 1);
    EndScreenUpdate();
    AnimateBackground(1);
}

void CPictureViewer::ShowPage(int p) {
    CUpdateScope update;
    m_page = p;
    for (int k = 0; k < kCells; ++k) DrawCell(6 * p + k, k);
    if (CSurface* s = m_pageLabel ? m_pageLabel->OwnedSurface() : nullptr) {
        const CRect r(0, 0, 112, 24);
        // The label surface is reused for every page, so the old digits are wiped before the new
        // text is printed.
        s->FillAlpha(&r, 0);
        s->Clear(&r);
        DrawDecoration(s, 20, &r, 0);
        char text[48];
        // Pages count from 0 inside and from 1 on screen: page 0 of 12 shows as 1/12.
        std::snprintf(text, sizeof text, "  %s  %2d/%2d", Big5C("頁"), p + 1, nGetPageCount());
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetColour(0x1084);
        printer.PrintAtXY(8, 2, text);
        s->SetDirty(1);
    }
}

void CPictureViewer::DrawCell(int i, int k) {
    CSpriteButton* cell = m_cells[k];
    if (!cell) return;
    // The last page may be short: on event page 11, cells 4 and 5 would be pictures 70 and 71 and
    // are hidden.
    if (i >= nGetPictureCount()) {
        cell->SetVisible(0);
        return;
    }
    CSurface frame;
    LoadArchiveImage(&frame, kCellFrame, 0);
    if (frame.Format() == kFormat8) frame.SetColourKey8(0);
    CSurface face;
    // If the frame image did not load, its width and height are 0 and the strip falls back to 928
    // x 200, so the title can still be drawn.
    face.bCreate(kFormat555,
                 CSize{frame.width > 0 ? frame.width : 4 * kFaceWidth, frame.height > 0 ? frame.height : 200}, nullptr,
                 nullptr, 1, nullptr, 0);
    // 0x8000 sets only the top bit, which a 555 colour does not use, so the transparent key stays
    // apart from the real colours.
    face.SetColourKey16(0x8000);
    face.FillRect(nullptr, 0x8000);
    face.FillAlpha(nullptr, 0);
    if (frame.width > 0) face.Blit(&frame, nullptr, nullptr, 255);
    // A locked picture keeps the bare frame, without thumbnail or title.
    if (bApplyUnlock(i, k)) {
        CSurface thumb;
        if (LoadArchiveImage(&thumb, nGetThumbnailId(i), 0) && thumb.Format() == kFormat8) thumb.SetColourKey8(0);
        const char* title = GetPictureTitle(i);
        // Length in bytes, not characters; a Chinese character takes two bytes in Big5.
        const int length = static_cast<int>(std::strlen(title));
        CTextPrinter printer(&face);
        printer.FitToSurface();
        for (int j = 0; j < 4; ++j) {
            // Face 1 draws both thumbnail and title 2 pixels further right and down.
            const int d = j == 1 ? 2 : 0;
            if (thumb.width > 0) {
                const CRect at(kFaceWidth * j + 8 + d, 8 + d, thumb.width, thumb.height);
                face.BlitWithAlpha(&thumb, &at, nullptr, 255);
            }
            printer.SetColour(kFaceColours[j]);
            // Centres the title at 8 pixels a byte: half of 232 is 4 * 29, less 4 for each byte.
            // Four characters are 8 bytes, so x = 4 * 21 = 84, and 84 + 64 + 84 = 232.
            printer.PrintAtXY(kFaceWidth * j + 4 * (29 - length) + d, 176 + d, title);
        }
    }
    cell->SetFaceImage(&face, 15);
    // Needed when coming from a short page, which may have hidden this cell.
    cell->SetVisible(1);
    frame.Free();
    face.Free();
}

void CPictureViewer::OpenPicture(int i) {
    // From here on OnLeftClick takes the next click as the one that closes the picture.
    m_fullView = 1;
    m_opened = i;
    AnimateBackground(0);
    CUpdateScope update;
    for (CSpriteButton* b : {m_next, m_previous, static_cast<CSpriteButton*>(m_return)}) b->SetEnabled(0);
    for (CSpriteButton* b : m_cells) b->SetEnabled(0);
    if (CSurface* s = m_full->OwnedSurface()) {
        LoadArchiveImage(s, nGetPictureId(i), 0);
        s->SetDirty(1);
        m_full->SetSurface(s, nullptr);
    }
    m_full->SetVisible(1);
    TransIris(1, 1);
}

void CPictureViewer::ClosePicture() {
    {
        // The inner block ends the update before the background animation starts again.
        CUpdateScope update;
        m_full->SetVisible(0);
        for (CSpriteButton* b : {m_next, m_previous, static_cast<CSpriteButton*>(m_return)}) b->SetEnabled(1);
        // The cells go back through bApplyUnlock and are not simply enabled, so locked pictures
        // stay locked; cells past the last picture are left alone.
        for (int k = 0; k < kCells; ++k)
            if (6 * m_page + k < nGetPictureCount()) bApplyUnlock(6 * m_page + k, k);
        TransIris(0, 1);
    }
    AnimateBackground(1);
    m_fullView = 0;
}

int CPictureViewer::OnLeftClick(UiEventRecord& ev) {
    if (!m_fullView) return CContainer::OnLeftClick(ev);
    WaitButtonsReleased();
    g_GameSound.PlaySE(kExtrasLeaveSound, 0, 1, 0);
    ClosePicture();
    // Matches none of the commands 256..264, so the click that closed the picture cannot also
    // press a button in OnEvent.
    ev.result = 0x7FFFFFFF;
    return 1;
}

void CPictureViewer::OnEvent(UiEventRecord& ev) {
    // A right click goes back one step: from the full picture to the page, or from the page out of
    // the viewer.
    if (ev.code == kEventRightClick) {
        WaitButtonsReleased();
        g_GameSound.PlaySE(kExtrasLeaveSound, 0, 1, 0);
        if (m_fullView) ClosePicture();
        else m_close = 1;
        return;
    }
    if (ev.code != kEventLeftClick || m_fullView) return;
    const int n = nGetPageCount();
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == kPrevious) {
        g_GameSound.PlaySE(kExtrasClickSound, 0, 0, 0);
        // Adding n keeps the number from going negative: from page 0 of 12, (0 + 11) % 12 = 11,
        // the last page.
        ShowPage((m_page + n - 1) % n);
    } else if (command == kNext) {
        g_GameSound.PlaySE(kExtrasClickSound, 0, 0, 0);
        ShowPage((m_page + 1) % n);
    } else if (command >= kCellFirst && command < kCellFirst + kCells) {
        g_GameSound.PlaySE(kExtrasClickSound, 0, 0, 0);
        OpenPicture(6 * m_page + static_cast<int>(command - kCellFirst));
    } else if (command == kReturn) {
        g_GameSound.PlaySE(kExtrasLeaveSound, 0, 0, 0);
        // Only asks RunLoop to stop. The windows are dropped later in Hide, not while one of their
        // events is still being handled.
        m_close = 1;
    }
}

void CPictureViewer::RunLoop() {
    CUiManager* ui = GetUiManager();
    // Drops input left over from the previous screen, so it cannot press something here.
    if (ui) ui->FlushInput();
    while (!m_close) {
        g_App.bPumpMessage();
        g_App.bPumpMessage();
        if (ui) {
            UiEventRecord ev;
            ui->PollInputKeepOrigin(ev);
        }
    }
    // Waits for the closing click to be let go, so the next screen does not see it still held.
    WaitInputReleased();
}

void CPictureViewer::Hide() {
    // Makes a second call harmless: the Run functions call Hide, and the destructor calls it
    // again.
    if (!m_built) return;
    m_built = false;
    // Left open: the viewer stays in sight until the next screen comes in
    // with its own transition and ends the update.
    BeginScreenUpdate();
    CContainer::Hide();
    DropWindow(m_background);
    DropWindow(m_pageLabel);
    for (CSpriteButton*& b : m_cells) DropChild(this, b);
    DropChild(this, m_next);
    DropChild(this, m_previous);
    DropChild(this, m_return);
    DropWindow(m_full);
    Detach();
    // Undoes Create in reverse, the backdrop first and then the UI layer.
    PopBackground();
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

// The caller must have left a screen update open, since Create ends it. Each run needs a fresh
// viewer because m_close is not reset.
void RunEventPictureViewer() {
    CPictureViewer viewer;
    viewer.Create(1, 0);
    viewer.RunLoop();
    viewer.Hide();
}

void RunBonusPictureViewer() {
    CBonusPictureViewer viewer;
    viewer.Create(1, 0);
    viewer.RunLoop();
    viewer.Hide();
}
