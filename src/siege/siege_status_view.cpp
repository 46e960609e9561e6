/*
 * Paints the siege overview from the war record and keeps its windows in step with it. Create only
 * marks the view as created and calls Redraw, which decides whether to paint, to hide or to leave
 * the screen alone. The first paint goes through Build, which makes the frame, pictures, timer and
 * markers; Draw then fills the frame's three surfaces and places the markers. The shown flag
 * carries the state between calls: while it is 0 a running siege is painted without waiting for
 * the redraw mark. Destroy frees everything Build made.
 */
#include "siege/siege_status_view.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/panel_frame.h"
#include "siege/panel_drawing.h"
#include "siege/siege.h"
#include "ui/animation_timers.h"
#include "ui/decorations.h"
#include "ui/picture_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"

#include <string>

namespace {

constexpr uint16_t kValueColour = 0x1084, kLabelColour = 0x0D40;
constexpr int kOffScreenX = 800, kOffScreenY = 600;
// The castle block and the area column.
constexpr int kCastleTop = 362, kFirstColumn = 332, kColumnStep = 81;
// Columns from left to right. The main gate must come directly before the back gate, because the
// two share one column.
constexpr int kAreaOrder[7] = {AREA_RING,         AREA_MAIN_GATE,     AREA_BACK_GATE, AREA_FOURTH_BAILEY,
                               AREA_THIRD_BAILEY, AREA_SECOND_BAILEY, AREA_MAIN_KEEP};

// A missing picture or an empty part is skipped here, so callers in Draw need not test each
// picture they pass.
void Put(CSurface* dest, const CSurface* src, int x, int y, const CRect& from) {
    if (!dest || !src || from.w <= 0 || from.h <= 0) return;
    DrawPicturePart(dest, *src, from, CPoint{x, y});
}

void PutWhole(CSurface* dest, const CSurface* src, int x, int y) {
    if (src) Put(dest, src, x, y, CRect(0, 0, src->width, src->height));
}

// The ring is not a work and has no presence flag to ask, so it is drawn for every castle.
bool IsAreaDrawn(const CWarRecord& r, int area) { return area == AREA_RING || r.Header().IsWorkPresent(area); }

// The area's row: the back gate stands below the main gate.
int AreaDrop(int area) { return area == AREA_BACK_GATE ? 103 : 52; }

std::string ArmyTitle(int person) {
    if (person >= 1100 || !bIsAnyPersonId(person)) return std::string();
    return GetAnyPersonById(person).GetFullName() + Big5("軍團");
}

}  // namespace

// The results are indexed by area id, not by drawing order. With all seven areas present the ring
// gets 332, both gates 413, and the baileys and keep 494, 575, 656 and 737: the main gate does not
// advance x, which leaves the back gate in its column.
void GetSiegeOverviewAreaColumns(const CWarRecord& record, int (&xs)[7]) {
    for (int& x : xs) x = -1;
    int x = kFirstColumn;
    for (const int area : kAreaOrder) {
        if (!IsAreaDrawn(record, area)) continue;
        xs[area] = x;
        if (area != AREA_MAIN_GATE) x += kColumnStep;
    }
}

// May be called again on a live view, since it first destroys what is there. The created flag must
// be set before Redraw, which builds nothing without it.
void SiegeStatusView::Create(uint32_t z) {
    CUpdateScope batch;
    Destroy();
    zOrder = z;
    created = 1;
    Redraw();
}

// The frame's layers take z to z + 2 and the markers z + 3, so the markers stand above the panel.
// All markers share one timer; without animation timers the id stays 0 and they get a null
// pointer.
void SiegeStatusView::Build() {
    const uint32_t z = zOrder;
    frame = new CPanelFrame;
    frame->bCreate(CRect(0, 0, 800, 600), z, z + 1, z + 2, nullptr);
    frame->Show(0);
    LoadSiegeInterfacePictures(interfacePictures);
    LoadSiegeMarkerPictures(markerPictures);
    timer = AnimationTimersExist() ? AddAnimationTimer() : 0;
    CAnimationTimer* t = timer ? FindAnimationTimer(timer) : nullptr;
    for (SiegeUnitMarker*& m : markers) {
        m = new SiegeUnitMarker;
        m->Create(z + 3, markerPictures, t, nullptr);
        m->SetShown(0);
    }
}

void SiegeStatusView::Destroy() {
    if (frame) {
        frame->Destroy();
        delete frame;
        frame = nullptr;
    }
    for (CSurface*& s : interfacePictures) DeleteSurface(s);
    for (CSurface*& s : markerPictures) DeleteSurface(s);
    // The timer is stopped before the markers go and removed only after them, because they were
    // created with a pointer to it.
    if (timer) {
        if (CAnimationTimer* t = FindAnimationTimer(timer)) t->Stop();
    }
    for (SiegeUnitMarker*& m : markers) {
        if (!m) continue;
        m->Destroy();
        delete m;
        m = nullptr;
    }
    if (timer) RemoveAnimationTimer(timer);
    timer = 0;
    created = 0;
    shown = 0;
}

// Showing goes through Redraw, so nothing appears unless a siege is under way. Hiding keeps the
// windows and pictures for the next paint; only Destroy releases them.
void SiegeStatusView::SetShown(int flag) {
    if (flag) {
        Redraw();
        return;
    }
    if (timer)
        if (CAnimationTimer* t = FindAnimationTimer(timer)) t->Stop();
    if (frame) frame->Show(0);
    for (SiegeUnitMarker* m : markers) {
        if (!m) continue;
        m->MoveTo(kOffScreenX, kOffScreenY);
        m->SetShown(0);
    }
    shown = 0;
}

void SiegeStatusView::Redraw() {
    CWarRecord* r = GetWarTable().GetPlayerRecord();
    // A running siege is painted when the view is hidden or the record carries its redraw mark; an
    // ended one is hidden once. In the remaining cases the screen is not touched.
    const bool wanted = r && r->GetState() == WAR_STATE_UNDER_WAY;
    const bool draw = wanted && (!shown || (r->Header().dailyFlags & WAR_DAILY_REDRAW));
    const bool hide = !wanted && shown;
    if (draw || hide) {
        CUpdateScope batch;
        // The windows and pictures are made when there is first a siege to
        // show: a world map without one keeps its screen as it was.
        if (draw && created && !frame) Build();
        // Clears the old markers and text before painting. This sets shown to 0, and Draw sets it
        // back to 1 only when it gets to its end.
        SetShown(0);
        if (frame) frame->ClearText();
        if (draw) Draw(*r);
    }
    // The mark is cleared even if nothing was painted. A hidden view loses nothing by this, as it
    // paints without the mark.
    if (r) r->Header().dailyFlags = static_cast<uint8_t>(r->Header().dailyFlags & ~WAR_DAILY_REDRAW);
}

void SiegeStatusView::Draw(const CWarRecord& r) {
    if (!frame || !frame->bIsCreated()) return;
    CSurface* back = frame->BackSurface();
    CSurface* middle = frame->MiddleSurface();
    CSurface* top = frame->TopSurface();
    CSurface* const(&pics)[SIEGE_INTERFACE_PICTURES] = interfacePictures;
    DrawSiegeTopPanel(*frame, r, 8, 8, pics);
    // The castle block: its name, opening defence, areas and works.
    DrawFramedPanel(back, {277, kCastleTop, 515, 202, 0});
    Put(back, pics[12], 299, 377, CRect(0, 0, 192, 32));
    const std::string place = GetPlaceById(r.GetPlaceId()).GetName();
    CTextPrinter big(top);
    big.SetGlyphSize(CSize{12, 24});
    big.SetColour(kValueColour);
    big.PrintfAligned(2, 392, 381, "%s", place.c_str());
    Put(back, pics[13], 492, 385, CRect(0, 0, 104, 24));
    CTextPrinter printer(top);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(503, 389, Big5C("防禦度"));
    printer.SetColour(kValueColour);
    printer.PrintfAt(559, 389, "%3u", static_cast<uint32_t>(r.Header().startDefence));
    int columns[7];
    GetSiegeOverviewAreaColumns(r, columns);
    for (const int area : kAreaOrder) {
        const int x = columns[area];
        if (x < 0) continue;
        const int y = kCastleTop + AreaDrop(area);
        PutWhole(back, pics[bIsSiegeAreaEnemyHeld(r, area) ? 17 : 16], x - 32, y);
        printer.PrintfAligned(2, x, y + 5 + (area == AREA_RING ? 12 : 0), "%s", GetSiegeAreaLabel(area));
        if (area == AREA_RING) continue;
        PutWhole(back, pics[18], x - 26, y + 23);
        Put(back, pics[20], x - 8, y + 25, CRect(0, 16, 32, 8));
        // Full strength is a hundred times the opening defence, so 80 gives 8000. The empty bar
        // was drawn first from the picture's lower strip; the filled part now covers it from the
        // left, at most 32 pixels wide at full strength.
        const uint32_t full = static_cast<uint32_t>(r.Header().startDefence) * 100u;
        const int fill = static_cast<int>(Interpolate(0, 32, static_cast<uint32_t>(r.Header().GetWork(area)), full));
        if (fill > 0) Put(back, pics[20], x - 8, y + 25, CRect(0, 0, fill, 8));
    }
    DrawSiegeCastleStrip(r, 0, pics, back, CPoint{300, 414});
    auto placeMarkers = [&](int side, int x0, int y) {
        for (int i = 0; i < WAR_UNITS_PER_SIDE; ++i) {
            SiegeUnitMarker* m = markers[side * WAR_UNITS_PER_SIDE + i];
            if (!m) continue;
            const int slot = side * WAR_UNITS_PER_SIDE + i;
            m->MoveTo(x0 + 44 * i, y);
            m->SetOpacity(r.Unit(slot).bIsFit() ? 255 : 128);
            m->SetFromUnit(r, slot);
            // All five of a side are shown: a slot no officer holds has no
            // troops, so it stands half-seen like a unit that cannot fight.
            // A side without an army has no look to give (SetFromUnit hid
            // the marker), and a stale one is not shown in its place.
            m->SetShown(r.bIsSideActive(side) ? 1 : 0);
        }
    };
    // The defenders.
    const CRect defenders(549, 462, 176, 24);
    DrawDecoration(middle, 15, &defenders, 255);
    printer.PrintAtXY(557, 464, ArmyTitle(r.Unit(0).person).c_str());
    placeMarkers(0, 541, 485);
    // The attacking sides, stacked upward.
    int sides[4], n = 0;
    for (int side = 1; side < WAR_SIDE_COUNT; ++side)
        if (r.bIsSideActive(side)) sides[n++] = side;
    if (n > 0) {
        // The panel grows upward from a fixed bottom edge at 564, level with the castle block: one
        // side gives y 447 and height 117, two give 346 and 218.
        const SiegeOverviewPanel p = GetSiegeOverviewAttackersPanel(n);
        DrawFramedPanel(back, {p.x, p.y, p.w, p.h, 0});
        for (int k = 0; k < n; ++k) {
            const int y = GetSiegeOverviewSideY(k);
            const CRect plate(23, y - 2, 176, 24);
            DrawDecoration(middle, 15, &plate, 255);
            printer.PrintAtXY(31, y, ArmyTitle(r.Unit(sides[k] * WAR_UNITS_PER_SIDE).person).c_str());
            placeMarkers(sides[k], 15, y + 21);
        }
    }
    // The surfaces were painted directly, so the windows are marked dirty once all drawing is
    // done.
    for (CPictureWindow* w : frame->windows)
        if (w) w->SetSurfaceDirty(1);
    frame->Show(1);
    shown = 1;
    // The overview is a still picture: the shared timer is stopped and each marker told to hold.
    if (timer)
        if (CAnimationTimer* t = FindAnimationTimer(timer)) t->Stop();
    for (SiegeUnitMarker* m : markers)
        if (m) m->HoldStill();
}
