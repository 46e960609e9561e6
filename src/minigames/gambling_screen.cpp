// The table's windows: the backdrop container, the seats (portrait, frame,
// name plate), the speech balloons at the seats, the banker label and the
// turn marker.
#include "minigames/gambling_table.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "events/input_waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/table_parts.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/picture_window.h"
#include "ui/sprite_window.h"
#include "ui/yes_no_popup.h"
#include "world/person_portrait.h"
#include "world/protagonist.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kPortraitFrameImage = 0x110C9;
constexpr uint32_t kBalloonStrip = 0x89001;
constexpr uint32_t kTurnMarkerImage = 0x89119;
// The widest balloon is the 416 pixel text canvas with 24 pixels of edge on both sides: 416 + 48 =
// 464. A change here has to be matched in the canvas size in MakeTableWindows.
constexpr int kBalloonWidthMax = 464;
constexpr int kBalloonHeightMax = 92;
constexpr int kBalloonWrap = 80;
constexpr uint16_t kLabelColour = 0x1084;

// Top left corners inside the 800 by 600 backdrop, looked up by display position and not by seat
// number, so callers go through nGetDisplayPosition first.
struct SeatPoints {
    // The balloon point is the corner of a balloon of full width. On the right-hand side
    // ShowSeatBalloon adds the unused width, so the right edge stays at 233 + 464 = 697, next to
    // the frame.
    CPoint frame, plate, balloon;
};

// By layout (0 and 1 share theirs, 2 apart) and display position.
constexpr SeatPoints kSeatPoints[2][4] = {
    {{{24, 118}, {16, 208}, {106, 120}},
     {{689, 70}, {632, 160}, {233, 72}},
     {{689, 246}, {632, 336}, {233, 248}},
     {{689, 422}, {632, 512}, {233, 424}}},
    {{{24, 422}, {16, 512}, {106, 424}},
     {{24, 118}, {16, 208}, {106, 120}},
     {{688, 118}, {632, 208}, {233, 120}},
     {{688, 422}, {632, 512}, {233, 424}}},
};

// Source and target rectangles have the same size, so a piece is never stretched; callers cut w
// and h down at the end of a run.
void Piece(CSurface* dest, const CSurface* source, int sx, int sy, int w, int h, int dx, int dy) {
    const CRect to(dx, dy, w, h);
    const CRect from(sx, sy, w, h);
    dest->BlitRect(source, to, from, 255);
}

// Centres by byte count: at 8 pixels a byte, a two-character Big5 text of four bytes is 32 pixels
// wide and starts at (52 - 32) / 2 = 10 on the banker label. Text wider than the surface starts at
// 0 and not at a negative place.
void PrintCentred(CCanvasWindow* canvas, const char* text, uint16_t colour) {
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(colour);
    const int w = 8 * static_cast<int>(std::strlen(text));
    printer.PrintfAt(std::max(0, (s->width - w) / 2), std::max(0, (s->height - 16) / 2), "%s", text);
    TouchTableWindow(canvas);
}

}  // namespace

// Builds a balloon of any size from pieces of one strip: edges and sides first, then the filling,
// the four corners, and the tail last. The outer 8 columns on both sides stay free for the tail.
// The surface may be recreated here, so a window showing it must be given the surface again
// afterwards.
void DrawTableBalloon(CSurface* dest, int width, int height, int tailRight) {
    // The corners take 24 columns at both ends and 16 rows at top and bottom, so 48 by 32 is the
    // smallest size at which they don't overlap.
    if (!dest || width < 48 || height < 32) return;
    CSurface strip;
    if (!LoadArchiveImage(&strip, kBalloonStrip, 0)) return;
    // A surface that already fits is reused. Colour key and palette are set after this step on
    // every draw, so a new surface gets them too.
    if (dest->width != width || dest->height != height || dest->Format() != kFormat8)
        dest->bRecreate(kFormat8, CSize{width, height}, nullptr, nullptr, nullptr);
    dest->SetColourKey8(0);
    // Apart from the tail, no piece covers the outer columns, so a reused surface would still show
    // its old tail there without this.
    dest->Clear(nullptr);
    if (strip.palette) dest->SetPalette(strip.palette);
    for (int x = 24; x < width - 24; x += 8) {
        Piece(dest, &strip, 24, 0, std::min(8, width - 24 - x), 16, x, 0);
        Piece(dest, &strip, 112, 0, std::min(8, width - 24 - x), 16, x, height - 16);
    }
    // The last step is cut to what is left: with height 68 the rows run from 16 to 51, and the
    // piece at y 48 is only 52 - 48 = 4 high.
    for (int y = 16; y < height - 16; y += 8) {
        Piece(dest, &strip, 80, 0, 16, std::min(8, height - 16 - y), 8, y);
        Piece(dest, &strip, 64, 0, 16, std::min(8, height - 16 - y), width - 24, y);
    }
    for (int y = 16; y < height - 16; y += 8)
        for (int x = 24; x < width - 24; x += 8)
            Piece(dest, &strip, 0, 0, std::min(8, width - 24 - x), std::min(8, height - 16 - y), x, y);
    Piece(dest, &strip, 8, 0, 16, 16, 8, 0);
    Piece(dest, &strip, 32, 0, 16, 16, width - 24, 0);
    Piece(dest, &strip, 96, 0, 16, 16, 8, height - 16);
    Piece(dest, &strip, 120, 0, 16, 16, width - 24, height - 16);
    if (tailRight) {
        // The strip's right-pointing piece, or the left one mirrored.
        if (strip.width >= 152) {
            Piece(dest, &strip, 136, 0, 16, 16, width - 16, 16);
        } else {
            // The mirrored tail goes over pixel by pixel: strip column 48 lands on the last
            // column, width - 1, and column 63 on width - 16.
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const CRect to(width - 1 - x, 16 + y, 1, 1);
                    const CRect from(48 + x, y, 1, 1);
                    dest->BlitRect(&strip, to, from, 255);
                }
        }
    } else {
        // Drawn after the left side because the two share columns 8 to 15, where the tail has to
        // win.
        Piece(dest, &strip, 48, 0, 16, 16, 0, 16);
    }
    dest->SetDirty(1);
}

CGamblingTable::~CGamblingTable() { Destroy(); }

// The table owns the backdrop surface until Destroy deletes it. If the image can't be loaded, the
// container is still created, but without a picture.
void CGamblingTable::CreateScene(uint32_t backdropImage) {
    m_backdrop = new CSurface;
    LoadArchiveImage(m_backdrop, backdropImage, 0);
    Create(0, 1, CRect(0, 0, 800, 600), nullptr, 1);
    if (m_backdrop->bIsCreated()) SetSurface(m_backdrop, nullptr);
}

// Only creates the windows. Attach adds the seats and the banker label, while the turn marker and
// balloons wait for ShowTablePart.
void CGamblingTable::MakeTableWindows(int bankerLabel) {
    const int layout = m_layout == 2 ? 1 : 0;
    for (int seat = 0; seat < GAMBLING_SEAT_COUNT; ++seat) {
        // These are starting places. Outside layout 2 the display position depends on the banker,
        // so DrawSeats works them out again on each draw.
        const SeatPoints& at = kSeatPoints[layout][nGetDisplayPosition(seat)];
        m_frame[seat] = NewMiniGamePicture(at.frame, 2, kPortraitFrameImage);
        // The portrait lies one level above its frame and 5 pixels inside it; DrawSeats repeats
        // the same offset.
        m_portrait[seat] = NewTableBlank(at.frame + CPoint{5, 5}, 3, CSize{80, 80}, kFormat555);
        m_namePlate[seat] = NewTableBlank(at.plate, 3, CSize{152, 32}, kFormat8);
    }
    if (bankerLabel) {
        // The label never has to move: outside layout 2 the banker's seat has display position 0,
        // whose frame at (24, 118) is beside it.
        m_bankerLabel = NewTableCanvas(CPoint{123, 179}, 4, CSize{52, 26});
        PrintCentred(m_bankerLabel, Big5C("莊家"), 0x7FFF);
    }
    m_turnMarker = NewMiniGamePicture(CPoint{0, 0}, 2, kTurnMarkerImage);
    // The words are printed once, here. Later only the position changes, and the offset (15, 7)
    // from the marker is used again in ShowTurnMarker.
    m_turnLabel = NewTableCanvas(CPoint{15, 7}, 3, CSize{80, 40});
    if (CSurface* s = m_turnLabel->OwnedSurface()) {
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{12, 24});
        printer.SetColour(kLabelColour);
        printer.PrintfAt(4, 4, "%s", Big5C("輪到"));
        s->SetDirty(1);
    }
    for (int p = 0; p < GAMBLING_SEAT_COUNT; ++p) {
        // Balloons are indexed by display position, unlike frames, portraits and name plates,
        // which go by seat. Text lies one level above its balloon, and the cursor in SeatSays one
        // above that.
        m_balloon[p] = NewTableBlank(CPoint{0, 0}, kBalloonZ, CSize{kBalloonWidthMax, kBalloonHeightMax}, kFormat8);
        m_balloonText[p] = NewTableCanvas(CPoint{0, 0}, kBalloonZ + 1, CSize{416, 60});
    }
}

// The container is attached before its parts. A part that fails makes the result 0 but doesn't
// stop the others, and missing or already attached windows are skipped, so a table without a
// banker label works too.
int CGamblingTable::Attach() {
    int all = CContainer::Attach();
    const auto attach = [&](CWindow* w) {
        if (w && !w->bIsAttached() && !w->Attach()) all = 0;
    };
    for (int i = 0; i < GAMBLING_SEAT_COUNT; ++i) {
        attach(m_frame[i]);
        attach(m_portrait[i]);
        attach(m_namePlate[i]);
    }
    attach(m_bankerLabel);
    return all;
}

// Takes the parts off in the reverse order, balloons first and the container last, and carries on
// after a failure.
int CGamblingTable::Detach() {
    int all = 1;
    const auto detach = [&](CWindow* w) {
        if (w && w->bIsAttached() && !w->Detach()) all = 0;
    };
    for (int i = GAMBLING_SEAT_COUNT - 1; i >= 0; --i) {
        detach(m_balloonText[i]);
        detach(m_balloon[i]);
    }
    detach(m_turnLabel);
    detach(m_turnMarker);
    detach(m_bankerLabel);
    for (int i = GAMBLING_SEAT_COUNT - 1; i >= 0; --i) {
        detach(m_namePlate[i]);
        detach(m_portrait[i]);
        detach(m_frame[i]);
    }
    if (bIsAttached() && !CContainer::Detach()) all = 0;
    return all;
}

void CGamblingTable::Destroy() {
    for (int i = 0; i < GAMBLING_SEAT_COUNT; ++i) {
        FreeTableWindow(m_balloonText[i]);
        FreeTableWindow(m_balloon[i]);
    }
    FreeTableWindow(m_turnLabel);
    FreeTableWindow(m_turnMarker);
    FreeTableWindow(m_bankerLabel);
    for (int i = 0; i < GAMBLING_SEAT_COUNT; ++i) {
        FreeTableWindow(m_namePlate[i]);
        FreeTableWindow(m_portrait[i]);
        FreeTableWindow(m_frame[i]);
    }
    if (m_backdrop) {
        // CreateScene handed this same surface to the container, so the container is reset before
        // the surface is freed and deleted.
        if (layerList) Reset();
        m_backdrop->Free();
        delete m_backdrop;
        m_backdrop = nullptr;
    }
}

// Windows are detached before they are destroyed, and the UI layer is popped last. The inner
// braces end the update scope, so the sweep starts only after the scope has closed.
void CGamblingTable::CloseScene() {
    {
        CUpdateScope update;
        CContainer::Hide();
        HideStatusPanel();
        Detach();
        Destroy();
        FreeSceneWindows();
        if (CUiManager* ui = GetUiManager()) ui->PopLayer();
    }
    TransSlantSweep(0, 0);
}

// Returns 1 only when SettleDebt ended in a beating. A visit that ends with exactly zero chips
// needs no settling.
int CGamblingTable::SettleVisit() {
    if (m_chips > 0) {
        CashOut();
        return 0;
    }
    return m_chips == 0 ? 0 : SettleDebt();
}

void CGamblingTable::DrawSeats() {
    if (!bHasTableWindows()) return;
    CUpdateScope update;
    const int layout = m_layout == 2 ? 1 : 0;
    for (int seat = 0; seat < GAMBLING_SEAT_COUNT; ++seat) {
        const SeatPoints& at = kSeatPoints[layout][nGetDisplayPosition(seat)];
        const int who = m_seatPerson[seat];
        if (CSurface* s = m_portrait[seat]->OwnedSurface()) {
            // A seat whose portrait can't be drawn gets a cleared surface, so the previous
            // person's face doesn't stay.
            if (!DrawPersonPortrait(s, who, 0)) s->Clear(nullptr);
            m_portrait[seat]->SetSurface(s, nullptr);
            // The size is read back after drawing, so the window follows the surface as
            // DrawPersonPortrait left it.
            m_portrait[seat]->SetSize(CSize{s->width, s->height});
            TouchTableWindow(m_portrait[seat]);
        }
        m_portrait[seat]->SetPosXY(at.frame.x + 5, at.frame.y + 5);
        ShowTablePart(m_portrait[seat], 1);
        m_frame[seat]->SetPosXY(at.frame.x, at.frame.y);
        ShowTablePart(m_frame[seat], 1);
        if (CSurface* plate = m_namePlate[seat]->OwnedSurface()) {
            plate->Clear(nullptr);
            // The full name the seat's status prints, house players' too.
            const int width = std::min(152, 8 * static_cast<int>(GetSeatName(seat).size()) + 24);
            // A name of six bytes gives a plate of 6 * 8 + 24 = 72 pixels. At a right-hand seat it
            // starts at 152 - 72 = 80, so its outer end stays in place. Names from 16 bytes on
            // fill the whole 152.
            const CRect area(bIsRightHandSeat(seat) ? 152 - width : 0, 0, width, 32);
            DrawDecoration(plate, 10, &area, 255);
            TouchTableWindow(m_namePlate[seat]);
        }
        m_namePlate[seat]->SetPosXY(at.plate.x, at.plate.y);
        ShowTablePart(m_namePlate[seat], 1);
        DrawSeatInfo(seat);
    }
    if (m_bankerLabel) ShowTablePart(m_bankerLabel, 1);
}

void CGamblingTable::ShowTurnMarker(int seat, int x, int y) {
    // The seat only decides whether anything is shown; the place comes from x and y alone.
    if (seat > 3 || !m_turnMarker) return;
    CUpdateScope update;
    m_turnMarker->SetPosXY(x, y);
    m_turnLabel->SetPosXY(x + 15, y + 7);
    ShowTablePart(m_turnMarker, 1);
    ShowTablePart(m_turnLabel, 1);
}

void CGamblingTable::HideTurnMarker() {
    if (!m_turnMarker) return;
    CUpdateScope update;
    ShowTablePart(m_turnMarker, 0);
    ShowTablePart(m_turnLabel, 0);
}

// Measures the text, fits the balloon to it and leaves it on screen. A single line measuring 20
// gives 8 * 20 + 48 = 208 by 48; at a right-hand seat it moves 464 - 208 = 256 pixels to the
// right.
void CGamblingTable::ShowSeatBalloon(int seat, const char* text, uint16_t colour, int hideOthers) {
    if (seat < 0 || seat > 3 || !bHasTableWindows()) return;
    const int p = nGetDisplayPosition(seat);
    const int layout = m_layout == 2 ? 1 : 0;
    const bool right = bIsRightHandSeat(seat) != 0;
    uint32_t lines = 1;
    const auto bytes = static_cast<int>(MeasureText(&lines, text ? text : "", kBalloonWrap));
    int n = static_cast<int>(std::max<uint32_t>(lines, 1));
    int width = 8 * bytes + 48;
    // Text is measured with a wrap at 80, but the canvas holds only 416 / 8 = 52 columns, so a
    // wider text is given one more row. A single line of 60 would need 528 pixels and becomes 464
    // by 68. Three rows of 20 fill the canvas.
    if (width > kBalloonWidthMax) {
        if (n < 3) ++n;
        width = kBalloonWidthMax;
    }
    const int height = std::min(20 * n + 28, kBalloonHeightMax);
    const CPoint at = kSeatPoints[layout][p].balloon + CPoint{right ? kBalloonWidthMax - width : 0, 0};
    CUpdateScope update;
    if (hideOthers) HideBalloons();
    CPictureWindow* balloon = m_balloon[p];
    DrawTableBalloon(balloon->OwnedSurface(), width, height, right ? 1 : 0);
    // DrawTableBalloon may have recreated the surface in another size, so the window takes surface
    // and size anew.
    balloon->SetSurface(balloon->OwnedSurface(), nullptr);
    balloon->SetSize(CSize{width, height});
    balloon->SetPosXY(at.x, at.y);
    TouchTableWindow(balloon);
    CCanvasWindow* canvas = m_balloonText[p];
    if (CSurface* s = canvas->OwnedSurface()) {
        s->Clear(nullptr);
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{8, 16});
        // Glyphs of 16 plus 4 make the 20 pixel rows that the height is calculated with.
        printer.spacingY = 4;
        printer.SetColour(colour);
        printer.PrintfAt(0, 0, "%s", text ? text : "");
        TouchTableWindow(canvas);
    }
    canvas->SetPosXY(at.x + 24, at.y + 16);
    ShowTablePart(balloon, 1);
    ShowTablePart(canvas, 1);
    // The height kept here covers only the text rows, not the whole balloon. SeatSays relies on
    // that when it places the cursor.
    m_balloonSize = CSize{width, 20 * n};
    m_balloonAt = at;
}

void CGamblingTable::HideBalloons() {
    if (!bHasTableWindows()) return;
    CUpdateScope update;
    for (int p = 0; p < GAMBLING_SEAT_COUNT; ++p) {
        ShowTablePart(m_balloon[p], 0);
        ShowTablePart(m_balloonText[p], 0);
    }
}

// The sheet lives on this stack frame, so the cursor must be removed before returning.
void CGamblingTable::ShowCursorAndWait(const CPoint& point, uint32_t z) {
    CSurface sheet;
    CSpriteWindow* cursor = ShowNextCursor(sheet, point, z);
    WaitForClick(cursor);
    RemoveNextCursor(cursor);
}

// Waits in two stages, so that a button still held from the click before doesn't count as the
// answer. Blocks its caller, calling OnTimer on each pass.
void CGamblingTable::WaitForClick(CSpriteWindow* cursor) {
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    const auto input = [&] { return ui->bIsLeftButtonDown() || ui->bIsRightButtonDown() || ui->keyQueue.count > 0; };
    while (input() && !ui->keyQueue.count) {
        OnTimer();
        WaitTenths(5);
    }
    const bool keyWaiting = ui->keyQueue.count > 0;
    ui->FlushInput();
    ui->ResetButtons();
    // A key that was already queued is taken as the answer, and the flush above has removed it.
    if (keyWaiting) return;
    uint32_t lastStep = GetTickCount();
    while (!input()) {
        // The cursor moves on one step every 200 ticks, however often the loop runs.
        if (cursor && GetTickCount() - lastStep >= 200) {
            lastStep = GetTickCount();
            cursor->StepFrames();
        }
        OnTimer();
        WaitTenths(5);
    }
}

// ------------------------------------------------------------ talk

void CGamblingTable::SeatSays(int seat, int message, int wait, uint16_t colour) {
    // Before the table windows exist, the line goes through the ordinary message window, spoken to
    // the player in seat 0.
    if (!bHasTableWindows()) {
        g_MessageWindow.ShowMessage(GetSeatPerson(seat), static_cast<MessageId>(message), GetSeatPerson(0), wait);
        return;
    }
    if (seat < 0 || seat > 3) return;
    ShowSeatBalloon(seat, g_MessageText.GetText(static_cast<MessageId>(message)), colour, 0);
    // For a one-line balloon of 208 by 48 the cursor sits at 168 across and 20 + 12 = 32 down,
    // near the lower right corner.
    const CPoint cursor{m_balloonAt.x + m_balloonSize.w - 40, m_balloonAt.y + m_balloonSize.h + 12};
    ShowCursorAndWait(cursor, kBalloonZ + 2);
    // The press that ended the cursor wait may still be down or queued and then counts here as
    // well; otherwise a further one is awaited. With wait at 0 the pause ends by itself.
    if (wait) {
        CUiManager* ui = GetUiManager();
        if (ui && !IsAnyButtonDown() && ui->keyQueue.count == 0) WaitForKeyOrButton();
    } else {
        bWaitTenthsUnlessInput(100);
    }
    CUpdateScope update;
    // Hides only the speaker's balloon; those of other seats stay up, as hideOthers was 0.
    const int p = nGetDisplayPosition(seat);
    ShowTablePart(m_balloon[p], 0);
    ShowTablePart(m_balloonText[p], 0);
}

int CGamblingTable::SeatAsksYesNo(int seat, int message) {
    if (!bHasTableWindows())
        return g_MessageWindow.AskYesNo(GetSeatPerson(seat), static_cast<MessageId>(message), GetSeatPerson(0));
    ShowSeatBalloon(seat, g_MessageText.GetText(static_cast<MessageId>(message)), 0, 1);
    // Only 1 counts as yes, so a popup closed in another way is a no. The question stays visible
    // until the popup has returned.
    const int yes = AskYesNoPopup(nullptr) == 1 ? 1 : 0;
    HideBalloons();
    return yes;
}

void CGamblingTable::SeatShows(int seat, int message, uint16_t colour) {
    if (!bHasTableWindows()) {
        SeatSays(seat, message, 0, colour);
        return;
    }
    // Returns at once and leaves the balloon standing behind whatever popup the caller opens next;
    // removing it is the caller's job.
    ShowSeatBalloon(seat, g_MessageText.GetText(static_cast<MessageId>(message)), colour, 1);
}

// To be called after a change to chips or gold. It refreshes the status panel and seat 0, the
// player's, and does nothing while there are no table windows.
void CGamblingTable::RedrawChips() {
    if (!bHasTableWindows()) return;
    CUpdateScope update;
    RedrawStatusPanel();
    DrawSeatInfo(0);
}
