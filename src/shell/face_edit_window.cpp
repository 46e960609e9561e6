/*
 * Shows the face editor screen and runs it until the player decides or returns. Create builds the
 * window, OnEvent passes clicks to `state`, which tracks the group and parts, and the draw methods
 * repaint from it. The `groupTab` flag chooses between two uses of one panel: part rows with
 * arrows, or group buttons with a sample picture. Setting `closed` ends WaitClosed, after which
 * Hide takes everything down.
 */
#include "engine/app.h"
#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/window_parts.h"
#include "platform/platform.h"
#include "shell/background_layer.h"
#include "shell/face_editor.h"
#include "ui/cursor_set.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/catalogue.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kBackdrop = 529672;
// The order +1, +5, -1, -5 is shared by the pictures, the x positions, the command ids and kSteps
// in OnEvent, so all four must change together.
constexpr uint32_t kArrowPictures[4] = {529720, 529721, 529718, 529719};  // +1, +5, -1, -5
constexpr int kArrowX[4] = {660, 692, 540, 508};
constexpr uint32_t kGroupSampleBase = 0x1300000;
constexpr CPoint kPanel{344, 120};
const char* const kRowLabels[FACE_ROWS] = {"眼睛", "眉毛", "嘴巴", "髮型", "服裝", "鬍鬚", "頭飾", "飾品"};

int AskGroupChange() { return g_MessageWindow.AskYesNoById(21109, nullptr); }

CRect GroupRect(int g) { return CRect(368, 144 + 42 * g, 168, 34); }

}  // namespace

// The qualified name makes plain that this class's Hide runs; virtual calls in a destructor do not
// reach a derived class anyway.
CFaceEditWindow::~CFaceEditWindow() { CFaceEditWindow::Hide(); }

void CFaceEditWindow::Create(uint32_t z, int group) {
    g_CursorSet.PushCursor(3);
    // The layer pushed here is popped at the end of Hide, so the two calls must stay paired.
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    ShowCaption(z + 5);
    SetCaptionText(Big5C("製作容貌"));
    PushBackground(kBackdrop, Big5C("編輯容貌"), nullptr, 0, 1, z);
    state.SelectGroup(group, nullptr);
    backdrop = new CCanvasWindow;
    backdrop->CreateCanvas(CPoint{0, 0}, z + 10, CSize{800, 600}, nullptr);
    if (CSurface* s = backdrop->OwnedSurface()) {
        const CRect left(16, 90, 320, 416), right(kPanel.x, kPanel.y, 440, 384);
        DrawDecoration(s, 7, &left, 1);
        DrawDecoration(s, 7, &right, 1);
    }
    backdrop->Attach();
    face = new CPictureWindow;
    // Leaves an 8 pixel border inside the left decoration: 16 + 8 = 24, 90 + 8 = 98, and 320 - 16
    // = 304 across. The panel is inset the same way.
    face->CreateSurface(CPoint{24, 98}, z + 11, kFormat555, CSize{304, 400}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    face->Attach();
    panel = new CPictureWindow;
    panel->CreateSurface(CPoint{kPanel.x + 8, kPanel.y + 8}, z + 11, kFormat555, CSize{424, 368}, nullptr, nullptr,
                         nullptr, nullptr, 0, 0);
    if (CSurface* s = panel->OwnedSurface()) {
        s->SetColourKey16(0x8000);
        s->Clear(nullptr);
    }
    panel->Attach();
    CContainer::Create(0x1000, z, CRect(0, 0, 800, 600), nullptr, 1);
    const struct {
        uint32_t id;
        const char* label;
        CRect rect;
        uint32_t style;
    } specs[4] = {{256, "決定", {716, 508, 72, 40}, 1},
                  {257, "返回", {716, 552, 72, 40}, 0},
                  {299, "選擇容貌", {344, 88, 104, 30}, 20},
                  {300, "選擇組件", {452, 88, 104, 30}, 20}};
    for (int i = 0; i < 4; ++i)
        buttons[i] = AddTextButton(*this, specs[i].id, specs[i].style, Big5C(specs[i].label), specs[i].rect, z + 12);
    for (int g = 0; g < FACE_GROUP_COUNT; ++g)
        groupButtons[g] =
            AddTextButton(*this, 291u + static_cast<uint32_t>(g), 20, GetFaceGroupLabel(g, 1), GroupRect(g), z + 12);
    for (int r = 0; r < FACE_ROWS; ++r)
        for (int a = 0; a < 4; ++a) {
            auto* b = new CSpriteButton;
            // Ids go up by row first and then by arrow kind, 259 to 290 in all; OnEvent undoes
            // this with a remainder and a division by 8.
            b->CreateSkinned(259u + 8u * static_cast<uint32_t>(a) + static_cast<uint32_t>(r), z + 12,
                             CRect(kArrowX[a], 180 + 40 * r, 24, 24), kArrowPictures[a], 0x01, this);
            AddChild(b);
            b->Attach();
            arrows[r][a] = b;
        }
    m_built = true;
    Attach();
    CContainer::Show();
    // Both sets of buttons exist by now, and this call hides the group buttons and draws the first
    // counters and face.
    ShowPartsTab();
    HighlightGroup(state.Group());
    g_CursorSet.PopCursor();
    AnimateBackground(1);
}

void CFaceEditWindow::DrawFace() {
    CSurface* s = face ? face->OwnedSurface() : nullptr;
    if (!s) return;
    // The colour key is set before the clear, and the whole figure is drawn afresh each time so
    // nothing of the previous parts remains.
    s->SetColourKey16(0x8000);
    s->Clear(nullptr);
    const CPoint at{0, 0};
    DrawScratchFigure(s, at);
    if (state.AnyNew()) {
        CTextPrinter printer(s);
        printer.SetGlyphSize(CSize{8, 16});
        printer.SetColour(0x5C80);
        printer.PrintAtXY(8, 8, Big5C("新組件"));
    }
    face->InvalidateIfShown();
}

void CFaceEditWindow::DrawCounters() {
    CSurface* s = panel ? panel->OwnedSurface() : nullptr;
    if (!s) return;
    CUpdateScope batch;
    // The clear also wipes a group sample, so ShowGroupSample has to come after this method, never
    // before it.
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.SetGlyphSize(CSize{8, 16});
    if (groupTab) {
        printer.SetColour(0x0D40);
        printer.PrintAtXY(220, 8, Big5C("請選擇容貌的類型"));
    } else {
        for (int r = 0; r < FACE_ROWS; ++r) {
            // Turns the arrow row's screen position into panel coordinates, whose origin is at y
            // 128: row 0 gives 184 - 128 = 56.
            const int y = 180 + 40 * r + 4 - (kPanel.y + 8);
            printer.SetColour(0x0D40);
            printer.PrintAtXY(16, y, Big5C(kRowLabels[r]));
            bool isNew = false;
            const std::string text = state.ShowPartCounter(r, &isNew);
            // The step that found the part moved its lock state on already.
            isNew = isNew || state.ShowsNewPart(r);
            // Centres the text in the 96 pixels between the arrows, from 564 to 660 on screen, at
            // 8 pixels a character. Four characters give 212 + (96 - 32) / 2 = 244 inside the
            // panel.
            const int x = 564 - (kPanel.x + 8) + (96 - static_cast<int>(text.size()) * 8) / 2;
            printer.SetColour(0x1084);
            printer.PrintAtXY(x, y, text.c_str());
            // For a new part the position, counted from 1, is printed again in another colour over
            // the start of the counter.
            if (isNew) {
                char first[12];
                std::snprintf(first, sizeof first, "%u", state.Position(r) + 1);
                printer.SetColour(1140);
                printer.PrintAtXY(x, y, first);
            }
        }
    }
    panel->InvalidateIfShown();
}

void CFaceEditWindow::ShowGroupTab() {
    groupTab = 1;
    state.EnterGroupTab();
    for (auto& row : arrows)
        for (CSpriteButton* b : row) b->SetVisible(0);
    for (CTextButton* b : groupButtons) b->SetVisible(1);
    // Clears the part rows and prints the heading first; the sample is then laid on the cleared
    // panel.
    DrawCounters();
    ShowGroupSample(state.Group());
}

void CFaceEditWindow::ShowPartsTab() {
    groupTab = 0;
    for (CTextButton* b : groupButtons) b->SetVisible(0);
    for (auto& row : arrows)
        for (CSpriteButton* b : row) b->SetVisible(1);
    // The selections are brought up to date before the counters and the face are drawn from them.
    state.SyncSelections();
    DrawCounters();
    DrawFace();
}

void CFaceEditWindow::HighlightGroup(int group) {
    for (int g = 0; g < FACE_GROUP_COUNT; ++g) {
        if (!groupButtons[g]) continue;
        // The mark and the blank are both one full-width character, so the labels stay aligned
        // whichever group is marked.
        const std::string label = (g == group ? Big5("＞") : Big5("　")) + GetFaceGroupLabel(g, 1);
        groupButtons[g]->Redraw(label.c_str());
    }
}

void CFaceEditWindow::ShowGroupSample(int group) {
    CSurface* s = panel ? panel->OwnedSurface() : nullptr;
    // Outside the group tab the panel holds the part counters, which a sample would cover.
    if (!s || !groupTab) return;
    CSurface sample;
    // The pictures lie two ids apart, so group 3 loads the base plus 6. If loading fails, the
    // panel keeps just its heading.
    if (LoadArchiveImage(&sample, kGroupSampleBase + 2u * static_cast<uint32_t>(group), 0)) {
        const CRect to(220, 40, sample.width, sample.height);
        s->Blit(&sample, &to, nullptr, 255);
    }
    panel->InvalidateIfShown();
}

int CFaceEditWindow::OnRightClick(UiEventRecord&) {
    // Waits for the release before closing, so the same press is not still held when the screen
    // goes away.
    WaitButtonsReleased();
    PlayInterfaceEffect(119);
    closed = 1;
    return 1;
}

void CFaceEditWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const int c = ev.result;
    if (c == 256) {
        PlayInterfaceEffect(118);
        result = 0;
        closed = 1;
    } else if (c == 257) {
        PlayInterfaceEffect(119);
        closed = 1;
    } else if (c >= 259 && c <= 290) {
        // Command 276 gives 276 - 259 = 17, so row 17 % 8 = 1 and kind 17 / 8 = 2, a step of -1
        // for the eyebrows.
        const int row = (c - 259) % 8, kind = (c - 259) / 8;
        static const int kSteps[4] = {1, 5, -1, -5};
        // Backward steps sound effect 134 here; StepPart may name a further effect for either
        // direction, with 0 meaning none.
        if (kind >= 2) PlayInterfaceEffect(134);
        const int sound = state.StepPart(row, kSteps[kind]);
        if (sound) PlayInterfaceEffect(sound);
        DrawCounters();
        DrawFace();
    } else if (c >= 291 && c <= 298) {
        PlayInterfaceEffect(120);
        const int g = c - 291;
        // When the change is not accepted, the mark, the sample and the face all stay as they
        // were.
        if (!state.PressGroupButton(g, AskGroupChange)) return;
        HighlightGroup(g);
        DrawCounters();
        ShowGroupSample(g);
        DrawFace();
    } else if (c == 299) {
        PlayInterfaceEffect(120);
        ShowGroupTab();
    } else if (c == 300) {
        PlayInterfaceEffect(120);
        ShowPartsTab();
    }
}

void CFaceEditWindow::WaitClosed() { PumpUntilSet(closed); }

void CFaceEditWindow::Hide() {
    // Makes a repeated call harmless: RunFaceEditor hides the window itself, and the destructor
    // then calls this again.
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CloseCaptionedScreen(*this);
    for (CTextButton*& b : buttons) RemoveTextButton(*this, b);
    for (CTextButton*& b : groupButtons) RemoveTextButton(*this, b);
    for (auto& row : arrows)
        for (CSpriteButton*& b : row) {
            if (!b) continue;
            // Each arrow leaves the container's child list before it is deleted, so the container
            // is not left with a dead pointer.
            RemoveChild(b);
            b->Detach();
            b->Reset();
            delete static_cast<CListElement*>(b);
            b = nullptr;
        }
    DeleteOwnedWindow(face);
    DeleteOwnedWindow(panel);
    DeleteOwnedWindow(backdrop);
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

int RunFaceEditor(const FacePartLists& lists) {
    uint8_t parts[FACE_ENTRY_COUNT * FACE_ENTRY_BYTES];
    GetScratchFace(parts);
    // The editor opens on the group that matches the current scratch face.
    const int group = FindFaceGroup(lists, parts);
    // With no parts in the group's first list the editor does not open, and the caller gets the
    // same 0 as for a cancel.
    if (lists.List(group, 0).empty()) return 0;
    CFaceEditWindow window(lists);
    window.Create(1024, group);
    window.WaitClosed();
    // The decide button writes 0 to `result`, while the return button and the right click only set
    // `closed`.
    const int decided = window.result == 0;
    window.Hide();
    return decided ? 1 : 0;
}
