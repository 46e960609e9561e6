#include "minigames/medicine_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/geometry.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "ui/yes_no_popup.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kBackgroundImage = 0x89084;
constexpr uint32_t kHerbImage = 0x89085;
constexpr uint32_t kMedicineImage = 0x89088;
constexpr uint32_t kSpoiledImage = 0x8908B;
constexpr uint32_t kVesselImage = 0x8908E;
constexpr uint32_t kArrowImage = 0x89091;
constexpr uint32_t kPanelNormal = 0x89092;
constexpr uint32_t kPanelChoosable = 0x89093;
constexpr uint32_t kPanelPressed = 0x89094;
constexpr uint32_t kPanelSpoiled = 0x89095;
constexpr uint32_t kVesselBack = 0x89096;
constexpr uint32_t kVesselBackChoosable = 0x89097;
constexpr uint32_t kMarkerPanel = 0x89005;
constexpr uint32_t kQuitCommand = 256;
constexpr int kMedicineGameGame = 7;

const CPoint kVesselHome[3] = {{288, 176}, {256, 304}, {296, 432}};
const CPoint kVesselFrame[3] = {{272, 168}, {240, 296}, {280, 424}};
const CPoint kAnchor[9] = {{328, 212}, {296, 340}, {336, 468}, {204, 232}, {204, 352},
                           {204, 472}, {428, 192}, {428, 332}, {428, 464}};
const char* const kHerbLabels[3] = {"1)", "2)", "3)"};
const char* const kMedicineNames[3] = {"壹", "貳", "參"};

MedicineRunRecord g_medicineGameLastRun;

// The frame rectangle of control c.
CRect ControlFrame(int c) {
    if (c < 3) return CRect(kVesselFrame[c].x, kVesselFrame[c].y, 112, 88);
    if (c < 6) return CRect(72, 184 + 120 * (c - 3), 120, 104);
    return CRect(440, 136 + 136 * (c - 6), 280, 120);
}

void Free(CPictureWindow*& window) { FreeMiniGamePicture(window); }
void FreeCanvas(CCanvasWindow*& window) { FreeMiniGameCanvas(window); }
void ShowPart(CWindow* window, int show) { ShowMiniGamePart(window, show); }

CPictureWindow* NewPanel(const CRect& r, uint32_t z, uint32_t tile) {
    auto* w = new CPictureWindow;
    w->CreateSurface(CPoint{r.x, r.y}, z, kFormat8, CSize{r.w, r.h}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    DrawFramedPanelImage(w->OwnedSurface(), r.w, r.h, tile);
    return w;
}

void RedrawPanel(CPictureWindow* w, uint32_t tile) {
    if (!w || !w->OwnedSurface()) return;
    const CRect r = w->GetRect();
    DrawFramedPanelImage(w->OwnedSurface(), r.w, r.h, tile);
    w->SetSurface(w->OwnedSurface(), nullptr);
    w->InvalidateIfShown();
}

CCanvasWindow* NewCanvas(const CPoint& at, uint32_t z, const CSize& size) {
    auto* c = new CCanvasWindow;
    c->CreateCanvas(at, z, size, nullptr);
    return c;
}

void PrintOn(CCanvasWindow* canvas, int x, int y, uint16_t colour, const char* big5) {
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(colour);
    printer.PrintAtXY(x, y, big5);
    s->SetDirty(1);
    canvas->InvalidateIfShown();
}

// The arrow head's frame for a line of direction (dx, dy), y pointing down.
int ArrowFrame(int dx, int dy) {
    static const double kBounds[16] = {-172.5, -146.25, -123.75, -97.5, -82.5, -56.25, -33.75, -7.5,
                                       7.5,    33.75,   56.25,   82.5,  97.5,  123.75, 146.25, 172.5};
    const double angle = dx == 0 ? (dy < 0 ? -90.0 : 90.0) : std::atan2(dy, dx) * 180.0 / 3.14159265358979;
    for (int i = 0; i < 16; ++i)
        if (angle <= kBounds[i]) return i;
    return 0;
}

}  // namespace

MedicineRunRecord GetLastMedicineRun() { return g_medicineGameLastRun; }

CMedicineScene::CMedicineScene() = default;

int CMedicineScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        if (w && !visit(w)) all = 0;
    };
    for (int i = 0; i < 3; ++i) {
        each(herbFrames[i]), each(herbPictures[i]), each(herbLabels[i]);
        each(medicineFrames[i]), each(medicinePictures[i]), each(spoiledPictures[i]), each(medicineTexts[i]);
        each(vesselFrames[i]), each(vesselBacks[i]), each(vesselTexts[i]), each(vesselPictures[i]);
    }
    each(herbsTitle), each(medicinesTitle), each(arrowCanvas), each(vesselMarker);
    return all;
}

void CMedicineScene::SetUp(int speakerId, int modeValue, int personId) {
    speaker = speakerId;
    mode = modeValue;
    person = personId;
    BeginMiniGameScene(*this, background, kBackgroundImage, savedMusic);
    const MedicineLevel lv = GetMedicineLevel(mode, person);
    m_level = lv.level;
    timeLimit = MedicineTimeLimit(mode, lv.level, lv.a);
    board.MakePuzzle(m_level);
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, speaker, kNoPerson, 0);
    talk->SetSideVisible(0, 1);
    for (int h = 0; h < 3; ++h) {
        herbFrames[h] = NewPanel(ControlFrame(3 + h), 2, kPanelNormal);
        herbPictures[h] = NewMiniGamePicture(CPoint{80, 192 + 120 * h}, 3, kHerbImage + static_cast<uint32_t>(h));
        herbLabels[h] = NewCanvas(CPoint{80, 192 + 120 * h}, 4, CSize{120, 104});
        PrintOn(herbLabels[h], 0, 0, 0x0474, kHerbLabels[h]);
    }
    herbsTitle = NewCanvas(CPoint{84, 148}, 2, CSize{104, 32});
    PrintOn(herbsTitle, 0, 0, 0x0474, Big5C("藥材"));
    for (int m = 0; m < 3; ++m) {
        medicineFrames[m] = NewPanel(ControlFrame(6 + m), 3, kPanelNormal);
        medicinePictures[m] =
            NewMiniGamePicture(CPoint{624, 160 + 136 * m}, 4, kMedicineImage + static_cast<uint32_t>(m));
        spoiledPictures[m] =
            NewMiniGamePicture(CPoint{624, 160 + 136 * m}, 4, kSpoiledImage + static_cast<uint32_t>(m));
        medicineTexts[m] = NewCanvas(CPoint{440, 136 + 136 * m}, 5, CSize{280, 120});
    }
    medicinesTitle = NewCanvas(CPoint{544, 100}, 2, CSize{80, 32});
    PrintOn(medicinesTitle, 0, 0, 0x0D40, Big5C("調製藥"));
    for (int v = 0; v < 3; ++v) {
        vesselFrames[v] = NewPanel(ControlFrame(v), 2, kPanelNormal);
        vesselBacks[v] = NewMiniGamePicture(CPoint{kVesselFrame[v].x + 4, kVesselFrame[v].y + 54}, 4, kVesselBack);
        vesselTexts[v] = NewCanvas(CPoint{kVesselFrame[v].x + 6, kVesselFrame[v].y + 56}, 5, CSize{100, 24});
        vesselPictures[v] = NewMiniGamePicture(kVesselHome[v], 7, kVesselImage + static_cast<uint32_t>(v));
    }
    arrowSprites = new CSurface;
    LoadArchiveImage(arrowSprites, kArrowImage, 0);
    if (arrowSprites->bIsCreated() && arrowSprites->Format() == kFormat8) arrowSprites->SetColourKey8(0);
    hoverFrame = new CMiniGameFrameButton;
    hoverFrame->Create(264, 152, 296, 136, 2, 0);
    vesselMarker = NewPanel(CRect(0, 0, 128, 104), 2, kMarkerPanel);
    if (CSurface* s = vesselMarker->OwnedSurface()) s->SetColourKey8(0);
    arrowCanvas = new CPictureWindow;
    arrowCanvas->CreateSurface(CPoint{192, 180}, 3, kFormat555, CSize{248, 304}, nullptr, nullptr, nullptr, nullptr, 0,
                               0);
    if (CSurface* s = arrowCanvas->OwnedSurface()) s->SetColourKey16(0);
    quit = CTextButton::CTextButtonCreate(kQuitCommand, 1536, CRect(664, 548, 120, 40), 17, Big5C("到此為止"), this);
    AddChild(quit);
    quit->buttonFlags |= CSpriteButton::kParentTimer;
    gauge = new CMiniGameTimeGauge;
    gauge->Create(756, 165, 1);
    gauge->SetMax(static_cast<int>(timeLimit));
    gauge->SetTime(0);
    Attach();
    for (int i = 0; i < 3; ++i) {
        ShowPart(herbFrames[i], i < board.herbs);
        ShowPart(herbPictures[i], i < board.herbs);
        ShowPart(herbLabels[i], i < board.herbs);
        ShowPart(medicineFrames[i], i < board.medicines);
        ShowPart(medicineTexts[i], i < board.medicines);
        ShowPart(medicinePictures[i], i < board.medicines);
        ShowPart(spoiledPictures[i], 0);
        ShowPart(vesselFrames[i], 1);
        ShowPart(vesselBacks[i], 1);
        ShowPart(vesselTexts[i], 0);
        ShowPart(vesselPictures[i], 1);
    }
    ShowPart(herbsTitle, 1);
    ShowPart(medicinesTitle, 1);
    ShowPart(vesselMarker, 0);
    ShowPart(arrowCanvas, 0);
    ShowPart(quit, 1);
    if (hoverFrame) hoverFrame->SetVisible(0);
    DrawMedicineTexts();
    DrawVessels();
    CContainer::Show();
    TransSlantWipe(1, 0);
    EndScreenUpdate();
    g_GameSound.PlayBGM(21, 1);
}

void CMedicineScene::DrawFrames(int pressedControl) {
    for (int h = 0; h < board.herbs; ++h) {
        const int c = 3 + h;
        RedrawPanel(herbFrames[h], c == pressedControl     ? kPanelPressed
                                   : board.bIsChoosable(c) ? kPanelChoosable
                                                           : kPanelNormal);
    }
    for (int m = 0; m < board.medicines; ++m) {
        const int c = 6 + m;
        const uint32_t tile = c == pressedControl     ? kPanelPressed
                              : board.bIsSpoiled(m)   ? kPanelSpoiled
                              : board.bIsChoosable(c) ? kPanelChoosable
                                                      : kPanelNormal;
        RedrawPanel(medicineFrames[m], tile);
        ShowPart(medicinePictures[m], board.bIsSpoiled(m) ? 0 : 1);
        ShowPart(spoiledPictures[m], board.bIsSpoiled(m) ? 1 : 0);
    }
    for (int v = 0; v < 3; ++v) {
        RedrawPanel(vesselFrames[v], v == pressedControl     ? kPanelPressed
                                     : board.bIsChoosable(v) ? kPanelChoosable
                                                             : kPanelNormal);
    }
    const int pressed = pressedControl >= 0 && pressedControl < 9 ? pressedControl : 9;
    if (pressed != m_shifted) {
        ShiftControl(m_shifted, 0);
        ShiftControl(pressed, 2);
        m_shifted = static_cast<uint8_t>(pressed);
    }
}

// A pressed control's picture and label sit 2 pixels right and down; a
// vessel's picture only while it stands at home.
void CMedicineScene::ShiftControl(int c, int by) {
    const auto place = [by](CWindow* w, int x, int y) {
        if (w) w->SetPosXY(x + by, y + by);
    };
    if (c < 3) {
        place(vesselTexts[c], kVesselFrame[c].x + 6, kVesselFrame[c].y + 56);
        const CRect at = vesselPictures[c] ? vesselPictures[c]->GetRect() : CRect{};
        const CPoint home = kVesselHome[c];
        if (vesselPictures[c] && at.x - home.x == 2 - by && at.y - home.y == 2 - by)
            place(vesselPictures[c], home.x, home.y);
    } else if (c < 6) {
        place(herbPictures[c - 3], 80, 192 + 120 * (c - 3));
        place(herbLabels[c - 3], 80, 192 + 120 * (c - 3));
    } else if (c < 9) {
        place(medicinePictures[c - 6], 624, 160 + 136 * (c - 6));
        place(spoiledPictures[c - 6], 624, 160 + 136 * (c - 6));
        place(medicineTexts[c - 6], 440, 136 + 136 * (c - 6));
    }
}

void CMedicineScene::DrawMedicineTexts() {
    for (int m = 0; m < board.medicines; ++m) {
        CSurface* s = medicineTexts[m] ? medicineTexts[m]->OwnedSurface() : nullptr;
        if (!s) continue;
        s->Clear(nullptr);
        const bool spoiled = board.bIsSpoiled(m);
        const int sh = spoiled ? 1 : 0;
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{12, 24});
        if (board.bIsDone(m)) {
            printer.SetColour(0x7FEA);
            printer.PrintAtXY(200, 4, Big5C("成功"));
        }
        if (spoiled) {
            printer.SetColour(0x7BDE);
            printer.PrintAtXY(200, 4, Big5C("失敗"));
        }
        printer.SetColour(0x1084);
        // The name and the herbs stand raised (outlined, each glyph one pixel
        // right and down) while the medicine can be made; a spoiled one lies
        // flat, printed one pixel further instead.
        printer.outline = spoiled ? 0 : 1;
        printer.PrintfAt(32 + sh, 4 + sh, Big5C("調製藥「%s」"), Big5C(kMedicineNames[m]));
        if (targetsShown)
            for (int h = 0; h < board.herbs; ++h) {
                const int y = 30 + sh + 28 * h;
                const int g = board.given[m][h], n = board.need[m][h];
                printer.SetColour(g != n ? 0x0474 : 0x0D40);
                printer.PrintfAt(8 + sh, y, Big5C("%s的藥"), kHerbLabels[h]);
                printer.SetColour(g == n ? 0x0D40 : g == 0 ? 0x2108 : g > n ? 0x5C80 : 0x0474);
                printer.PrintfAt(80 + sh, y, "%2w", g);
                printer.SetColour(g != n ? 0x1084 : 0x0D40);
                printer.PrintfAt(128 + sh, y, Big5C("／%w"), n);
            }
        s->SetDirty(1);
        medicineTexts[m]->InvalidateIfShown();
    }
}

void CMedicineScene::DrawVessels() {
    for (int v = 0; v < 3; ++v) {
        CSurface* s = vesselTexts[v] ? vesselTexts[v]->OwnedSurface() : nullptr;
        if (s) {
            s->Clear(nullptr);
            CTextPrinter printer(s);
            printer.FitToSurface();
            printer.SetGlyphSize(CSize{12, 24});
            printer.SetColour(0x1084);
            const int herb = board.Herb(v);
            printer.PrintfAt(0, 0, "%s%w", board.content[v] ? kHerbLabels[herb - 1] : "  ", board.Amount(v));
            printer.PrintfAt(48, 0, Big5C("／%w"), static_cast<int>(board.capacity[v]));
            s->SetDirty(1);
            vesselTexts[v]->InvalidateIfShown();
        }
        if (vesselBacks[v]) {
            const uint32_t id = board.bIsChoosable(v) ? kVesselBackChoosable : kVesselBack;
            vesselBacks[v]->LoadImage(CPoint{kVesselFrame[v].x + 4, kVesselFrame[v].y + 54}, 4, id, nullptr, 0);
            if (CSurface* b = vesselBacks[v]->OwnedSurface(); b && b->Format() == kFormat8) b->SetColourKey8(0);
        }
    }
    DrawFrames(-1);
}

void CMedicineScene::DrawArrows() {
    CSurface* canvas = arrowCanvas ? arrowCanvas->OwnedSurface() : nullptr;
    if (!canvas || board.selected >= kNoVessel) return;
    canvas->FillRect(nullptr, 0);
    const int s = board.selected;
    const CRect sFrame = ControlFrame(s);
    const CPoint from = kAnchor[s];
    for (int c = 0; c < 9; ++c) {
        if (c == s || !board.bIsChoosable(c)) continue;
        CPoint to = kAnchor[c];
        if (c == 0) to = s == 1 ? CPoint{292, 268} : CPoint{372, 268};
        if (c == 2) to = s == 1 ? CPoint{292, 412} : CPoint{372, 412};
        if (c == 1) to = s == 0 ? CPoint{324, 284} : CPoint{332, 398};
        const int dx = to.x - from.x, dy = to.y - from.y;
        const int len = static_cast<int>(ISqrt(static_cast<uint32_t>(dx * dx + dy * dy)));
        if (len == 0) continue;
        const int stepX = -dx * 1200 / len, stepY = -dy * 1200 / len;
        const int count = len / 12;
        const int head = ArrowFrame(dx, dy);
        for (int i = 0; i < count; ++i) {
            const int px = to.x + stepX * i / 100, py = to.y + stepY * i / 100;
            if (PointInRectInterior(CPoint{px, py}, sFrame)) break;
            const int frame = i == 0 ? head : 16;
            const CRect src(24 * frame, 0, 24, 24);
            const CRect dst(px - 12 - 192, py - 12 - 180, 24, 24);
            canvas->Blit(arrowSprites, &dst, &src, 255);
        }
    }
    canvas->SetDirty(1);
    arrowCanvas->SetSurface(canvas, nullptr);
    ShowPart(arrowCanvas, 1);
    arrowCanvas->InvalidateIfShown();
}

// Before a choice: until no button is down and no key waits, then the
// queues are emptied and the latched presses cleared, so that a click given
// before the choice is not taken as it.
void CMedicineScene::WaitRelease() {
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    while (ui->bIsLeftButtonDown() || ui->bIsRightButtonDown() || ui->bPopKey())
        WaitTicking(GetTickCount(), 50, this, false);
    ui->FlushInput();
    ui->ResetButtons();
}

void CMedicineScene::OnTimer() {
    if (!running) return;
    CUpdateScope update;
    if (hoverFrame) hoverFrame->OnTick();
    const uint32_t now = GetTickCount();
    if (gauge) gauge->SetTime(static_cast<int>((now - startTick) / 50));
    if (now - startTick >= 50 * timeLimit && talk && !(talk->flags & CMiniGameTalkPanel::kEndWait)) {
        talk->flags |= CMiniGameTalkPanel::kEndWait;
        g_ModalClose = 1;
    }
    CUiManager* ui = GetUiManager();
    const CPoint mouse = ui ? ui->GetMousePos() : CPoint{-1, -1};
    uint8_t found = 9;
    for (int c = 0; c < 9 && found == 9; ++c)
        if (board.bIsChoosable(c) && PointInRectInterior(mouse, ControlFrame(c))) found = static_cast<uint8_t>(c);
    hover = found;
    if (hover != drawnHover && hoverFrame) {
        if (hover < 9) {
            const CRect r = ControlFrame(hover);
            hoverFrame->SetPos(r.x - 8, r.y - 8);
            hoverFrame->Resize(r.w + 16, r.h + 16);
        }
        hoverFrame->SetVisible(hover < 9 ? 1 : 0);
        drawnHover = hover;
    }
    if (vesselMarker) {
        if (board.selected < kNoVessel) {
            const CRect r = ControlFrame(board.selected);
            vesselMarker->SetPosXY(r.x - 8, r.y - 8);
        }
        ShowPart(vesselMarker, board.selected < kNoVessel ? 1 : 0);
    }
}

void CMedicineScene::OnEvent(UiEventRecord& ev) {
    if (!running) return;
    if (ev.code == kEventRightClick && phase == 1) {
        g_GameSound.PlaySE(119, 0, 1, 0);
        g_ModalResult = kMedicineCancel;
        return;
    }
    if (ev.code != kEventLeftClick) return;
    if (ev.result == 512) return;
    if (ev.result == static_cast<int32_t>(kQuitCommand)) {
        g_GameSound.PlaySE(120, 0, 1, 0);
        g_ModalResult = static_cast<int32_t>(kQuitCommand);
        return;
    }
    {
        CUpdateScope update;
        if (hoverFrame) hoverFrame->Press();
        DrawFrames(hover < 9 ? hover : -1);
    }
    CUiManager* ui = GetUiManager();
    int pressed = hover;
    while (ui && ui->bIsLeftButtonDown()) {
        WaitTicking(GetTickCount(), 50, this, false);
        if (hover != pressed) {
            pressed = hover;
            CUpdateScope update;
            DrawFrames(hover < 9 ? hover : -1);
        }
    }
    if (hover >= 9) {
        CUpdateScope update;
        DrawFrames(-1);
        return;
    }
    if (board.selected >= kNoVessel) g_GameSound.PlaySE(152, 0, 1, 0);
    {
        CUpdateScope update;
        DrawFrames(-1);
    }
    g_ModalResult = hover == board.selected ? kMedicineCancel : hover;
}

int CMedicineScene::ChooseVessel() {
    Say(GetProtagonistId(), 1559, 0);
    board.states = static_cast<uint16_t>((board.states & ~CMedicineBoard::kChoosable) | 0x7);
    {
        CUpdateScope update;
        DrawMedicineTexts();
        DrawVessels();
    }
    WaitRelease();
    hover = 9;
    drawnHover = 10;
    const int result = RunModal();
    if (result == static_cast<int>(kQuitCommand)) {
        Say(GetProtagonistId(), 1561, 1, 0, nullptr);
        g_medicineGameLastRun.quit = 1;
        return 0;
    }
    if (result < 0 || result > 2) {
        Say(GetProtagonistId(), 1534, 1, 0, nullptr);
        return 0;
    }
    board.selected = static_cast<uint8_t>(result);
    phase = 1;
    return 1;
}

int CMedicineScene::ChooseTarget() {
    Say(GetProtagonistId(), 1560, 0);
    board.UpdateChoosable();
    {
        CUpdateScope update;
        DrawArrows();
        DrawMedicineTexts();
        DrawVessels();
    }
    WaitRelease();
    hover = 9;
    drawnHover = 10;
    const int result = RunModal();
    ShowPart(arrowCanvas, 0);
    if (result == static_cast<int>(kQuitCommand)) {
        Say(GetProtagonistId(), 1561, 1, 0, nullptr);
        g_medicineGameLastRun.quit = 1;
        return 0;
    }
    if (result < 0) {
        Say(GetProtagonistId(), 1534, 1, 0, nullptr);
        return 0;
    }
    if (result >= kMedicineCancel) {  // the cancel, or no target
        board.selected = kNoVessel;
        phase = 0;
        return 1;
    }
    MoveVessel(result, 1);
    Act(result);
    MoveVessel(result, 0);
    return board.bAllFinished() ? 0 : 1;
}

void CMedicineScene::MoveVessel(int target, int outward) {
    const int v = board.selected;
    CPictureWindow* w = v < 3 ? vesselPictures[v] : nullptr;
    if (!w) return;
    const CPoint home = kVesselHome[v];
    CPoint dest = home;
    const CRect at = w->GetRect();
    CPoint from{at.x, at.y};
    if (outward) {
        from = home;
        dest = CPoint{kAnchor[target].x - 40, kAnchor[target].y - 24};
        if (target < 3) dest.y += v < target ? -24 : 24;
    } else {
        CUpdateScope update;
        DrawVessels();
        DrawMedicineTexts();
    }
    for (int k = 1; k <= 12; ++k) {
        bPumpAndPoll();
        const int x = from.x + ((dest.x - from.x) * 100 * k / 12) / 100;
        const int y = from.y + ((dest.y - from.y) * 100 * k / 12) / 100;
        {
            CUpdateScope update;
            w->SetPosXY(k == 12 ? dest.x : x, k == 12 ? dest.y : y);
        }
        WaitTicking(GetTickCount(), outward ? 20 : 30, this, false);
    }
}

void CMedicineScene::Act(int target) {
    const bool emptyBefore = board.selected < 3 && board.content[board.selected] == 0;
    g_GameSound.PlaySE(target >= 3 && target < 6 && emptyBefore ? 176 : 177, 0, 3, 0);
    const CMedicineBoard::Outcome out = board.Act(target);
    if (out.spoiled) {
        ++g_medicineGameLastRun.spoiled;
        g_GameSound.PlaySE(172, 0, 3, 0);
        {
            CUpdateScope update;
            DrawMedicineTexts();
            DrawFrames(-1);
        }
        for (uint32_t m : {1563u, 1564u, 1565u}) {
            if (talk && (talk->flags & CMiniGameTalkPanel::kEndWait)) break;
            Say(GetProtagonistId(), m, 1);
        }
        g_GameSound.PlaySE(183, 0, 3, 0);
        board.ClearSpoiled(out.medicine);
    } else if (out.done) {
        ++g_medicineGameLastRun.done;
        g_GameSound.PlaySE(151, 0, 2, 0);
    }
}

void CMedicineScene::ShowResult(int score) {
    if (mode >= 4 && mode <= 9) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
    if (score == 100) g_GameSound.PlaySE(150, 0, 0, 0);
    if (mode == 2) Say(GetProtagonistId(), 1520, 1, 0, nullptr);
    else Say(speaker, 1562, 1, 0, nullptr);
    if (talk) talk->HideBalloon(2);
}

int CMedicineScene::Run() {
    if (mode != 2 && AskMiniGameStart() == 1) {
        ExplainMiniGame(talk, speaker, 1550, 1558, 1408, nullptr);
    }
    if (talk) {
        talk->HideBalloon(2);
        talk->SetPerson(GetProtagonistId(), 0);
    }
    ShowStartBanner(2048, nullptr);
    {
        CUpdateScope update;
        targetsShown = 1;
        DrawMedicineTexts();
        for (CCanvasWindow* t : vesselTexts) ShowPart(t, 1);
    }
    phase = 0;
    running = 1;
    startTick = GetTickCount();
    for (;;) {
        bPumpAndPoll();
        const int go = phase == 0 ? ChooseVessel() : ChooseTarget();
        if (talk && (talk->flags & CMiniGameTalkPanel::kEndWait)) {
            talk->flags = static_cast<uint16_t>(talk->flags & ~CMiniGameTalkPanel::kEndWait);
            break;
        }
        if (!go) break;
    }
    if (quit) quit->SetEnabled(0);
    running = 0;
    if (talk) talk->HideBalloon(2);
    ShowEndBanner(2048, nullptr);
    const int score = board.nScore();
    g_medicineGameLastRun.score = score;
    ShowResult(score);
    return score;
}

void CMedicineScene::FreeParts() {
    delete arrowSprites;
    arrowSprites = nullptr;
    Free(vesselMarker);
    Free(arrowCanvas);
    FreeMiniGameButton(*this, quit);
    for (int i = 0; i < 3; ++i) {
        Free(vesselPictures[i]), Free(vesselBacks[i]), FreeCanvas(vesselTexts[i]), Free(vesselFrames[i]);
        Free(medicinePictures[i]), Free(spoiledPictures[i]), FreeCanvas(medicineTexts[i]), Free(medicineFrames[i]);
        Free(herbPictures[i]), FreeCanvas(herbLabels[i]), Free(herbFrames[i]);
    }
    FreeCanvas(medicinesTitle);
    FreeCanvas(herbsTitle);
}

void CMedicineScene::NoteRunStart(MedicineRunRecord& record) const {
    record.level = Level();
    record.timeLimit = timeLimit;
}

int PlayMedicineGame(int speaker, int mode, int person) {
    g_medicineGameLastRun = MedicineRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    const int who = person >= 0 && person < 1100 ? person : GetProtagonistId();
    if (mode == 10 && bIsMiniGameAutomatic(kMedicineGameGame, mode)) {
        TalkText(g_MessageText.GetText(1319), nullptr);
        const CPerson& p = GetAnyPersonById(GetProtagonistId());
        return PracticeShapeScore((p.nGetAbility(4) + p.nGetAbility(3)) / 4);
    }
    return PlayMiniGameScene<CMedicineScene>(kMedicineGameGame, mode, g_medicineGameLastRun,
                                             [&](CMedicineScene& scene) { scene.SetUp(speaker, mode, who); });
}
