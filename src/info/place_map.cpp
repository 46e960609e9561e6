/*
 * Runs the scrolling place map as a modal dialog on an 800 by 600 screen. An entry function
 * collects place ids, Setup builds the window and its markers, and RunModal runs until an event
 * handler sets g_ModalResult and g_ModalClose; the entry function then turns a list index back
 * into a place id. The dialog's window is the whole map, moved to negative positions to scroll, so
 * buttons and the mini-map are its children and are shifted the opposite way to stay put. The
 * dialog is its own picture cache and borrows the id lists, which must outlive it. Hide takes
 * everything down and gives back the cursor and the UI layer.
 */
#include "info/place_map.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/faction_tables.h"
#include "info/info_screens.h"
#include "info/place_table.h"
#include "info/window_parts.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/animation_timers.h"
#include "ui/cursor_set.h"
#include "ui/image_library.h"
#include "ui/list_view.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "ui/sprite_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <algorithm>
#include <vector>

namespace {

constexpr CRect kMiniMapRect{16, 16, 232, 152};
// Relative to the mini-map plate, inside its border. 220 by 140 pixels cover 440 by 280 cells, so
// one pixel stands for two cells each way.
constexpr CRect kMiniInner{5, 5, 220, 140};
constexpr CRect kFilterRect{264, 16, 192, 56};
constexpr int kMapCellsX = 440, kMapCellsY = 280;
constexpr MessageId kChooseDestinationMessage = 4012, kNoDestinationMessage = 4014, kConfirmDestinationMessage = 4015;
// The key lies outside the 15-bit range of 555 colours, so the route's full red cannot be taken
// for transparent.
constexpr uint16_t kOverlayKey = 0x8000, kRouteColour = 0x7C00;
constexpr int kEdgeBand = 64, kInnerMargin = 48, kCornerWidth = 192;

bool HasScreen() { return GetUiManager() && GetScreenBuffer(); }

// Kinds 4 to 11 are the eight scroll arrows, in the order of the steps in PlaceMapScrollStep.
bool IsArrow(uint32_t kind) { return kind >= 4 && kind <= 11; }

// The toggle of a place's kind: castles, towns, mountain forts, sea forts.
int ToggleOf(int place) {
    // The numbers are also the toggles' positions and the bits of the saved filter. Whatever fails
    // the three tests counts as 3, so callers check that the place exists first.
    if (bIsCastleId(place)) return 0;
    if (bIsTownId(place)) return 1;
    if (bIsMountainFortId(place)) return 2;
    return 3;
}

// A place that nobody holds counts as absent: it is left out of the lists and its marker stays
// hidden.
bool PlaceExists(int place) { return bIsValidPlaceId(place) && GetPlaceById(place).IsHeld(); }

// Bit 0 is the faction list, bit 1 the place list, bit 2 the decide button and bit 3 the close
// button. So 11 = 1 + 2 + 8 gives both lists and close, while 14 gives the place list, decide and
// close.
uint32_t ButtonMask(int kind) {
    switch (kind) {
    case 4:
    case 7:
    case 8: return 11;
    case 5: return 8;
    case 6: return 14;
    default: return 10;
    }
}

// Kinds whose markers open the place's window instead of choosing.
bool InfoKind(int kind) { return kind == 1 || kind == 4 || kind == 5; }

// Collects held places in ascending id order, leaving out provinces above 8, which the map does
// not show. A negative placeKind takes every kind.
std::vector<int32_t> ExistingPlaces(int placeKind) {
    std::vector<int32_t> ids;
    for (int p = 0; p < PLACE_COUNT; ++p) {
        if (!PlaceExists(p) || GetPlaceById(p).GetProvince() > 8) continue;
        if (placeKind >= 0 && GetPlaceById(p).GetPlaceKind() != placeKind) continue;
        ids.push_back(p);
    }
    return ids;
}

}  // namespace

// Returns 0 to leave a foreign cursor alone, 1 for the inner area, or an arrow kind. At 800 by 600
// the point (300, 10) gives 11, up; (150, 10) lies within 192 of the left side and gives 10, up
// and left; (20, 300) gives 9, left.
uint32_t PlaceMapCursorAt(const CPoint& m, const CSize& client, uint32_t current) {
    if (current != 1 && !IsArrow(current)) return 0;
    if (m.x >= kInnerMargin && m.x < client.w - kInnerMargin && m.y >= kInnerMargin && m.y < client.h - kInnerMargin)
        return 1;
    const bool left = m.x < kCornerWidth, right = m.x >= client.w - kCornerWidth;
    if (m.y < kEdgeBand) return left ? 10 : right ? 4 : 11;
    if (m.y >= client.h - kEdgeBand) return left ? 8 : right ? 6 : 7;
    // What remains here is the strip at the left or right side, so the half of the screen tells
    // which one.
    return m.x < client.w / 2 ? 9 : 5;
}

CPoint PlaceMapScrollStep(uint32_t kind) {
    static const CPoint steps[8] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}};
    return IsArrow(kind) ? steps[kind - 4] : CPoint{0, 0};
}

// Gives the current place's cell, or the origin of the journey when that place is in an outlying
// province and the origin is valid. Outside any place it is the navigator's own map position.
MapPoint GetPlaceMapStart() {
    const int here = g_Shell.GetCurrentPlace();
    if (here >= 0 && here < PLACE_COUNT) {
        // The outlying provinces are not on the map: their travellers' origin is.
        const int origin = g_Navigator.travelOrigin;
        if (GetPlaceById(here).GetProvince() >= 9 && bIsValidPlaceId(origin)) return GetPlaceMapPoint(origin);
        return GetPlaceMapPoint(here);
    }
    MapPoint p;
    g_Navigator.GetMapPosition(p);
    return p;
}

// ---------------------------------------------------------------- mini-map

int CPlaceMiniMap::OnMouseEnter(UiEventRecord& ev) {
    // The flag pairs each push with one pop, even if enter or leave events arrive twice in a row.
    if (!m_pushed) g_CursorSet.PushCursor(2);
    m_pushed = true;
    return CPicturePlate::OnMouseEnter(ev);
}

int CPlaceMiniMap::OnMouseLeave(UiEventRecord& ev) {
    if (m_pushed) g_CursorSet.PopCursor();
    m_pushed = false;
    return CPicturePlate::OnMouseLeave(ev);
}

// ------------------------------------------------------------------ dialog

CPlaceListDialog::CPlaceListDialog() = default;

CPlaceListDialog::~CPlaceListDialog() {
    // The markers and the tooltip borrow surfaces from the cache, so they go before the cache is
    // cleared. After an earlier Hide this call does nothing.
    CPlaceListDialog::Hide();
    CPictureCache::Clear();
}

// Without a filter the toggles are null and the answer is false, so ApplyFilter asks only when the
// filter plate exists.
bool CPlaceListDialog::bToggleChecked(int i) const {
    const CSpriteButton* b = i >= 0 && i < 4 ? toggles[static_cast<size_t>(i)] : nullptr;
    return b && (b->buttonFlags & CSpriteButton::kPressed);
}

// One index runs over both lists: the choosable places first, then those for reference. With 5 and
// 3 entries, index 6 is extraIds[1] and index 8 is PLACE_NONE.
int CPlaceListDialog::PlaceOf(uint32_t i) const {
    if (i < count && ids) return ids[i];
    if (i < count + extraCount && extraIds) return extraIds[i - count];
    return PLACE_NONE;
}

// Builds the window from the back forward and ends by showing it. The steps depend on each other:
// mode before any picture is requested, toggles before SetLists filters the markers, the timer
// before the blinking marks, and the mini-map before its view frame, mark and route overlay.
void CPlaceListDialog::Setup(MapPoint start, int kind, uint32_t n, const int32_t* list, const int32_t* personList,
                             uint32_t extraN, const int32_t* extraList, uint32_t style) {
    CUpdateScope batch;
    // mode belongs to the cache base and decides which town pictures and markers it gives, so the
    // kind passed in selects those too.
    mode = kind;
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    m_layerPushed = true;
    CSurface* overview = GetOverviewMapSurface();
    const CSize size{overview ? overview->width : kMapOverviewWidth, overview ? overview->height : kMapOverviewHeight};
    CContainer::Create(kPlaceMapCommand, 1, CRect(0, 0, size.w, size.h), nullptr, 1);
    if (overview) SetSurface(overview, nullptr);
    // From here on Hide has something to take down; it returns at once while this is false.
    m_built = true;
    tooltip = new CPlaceTooltip;
    const uint32_t z = zOrder;
    if (kind == 0 || kind == 1) {
        filterPlate = new CPicturePlate;
        // Asks for a private copy because the labels are printed onto the picture below.
        filterPlate->Create(kPlaceMapFilterPlate, z + 3, kFilterRect, this, kPlaceMapFilterPicture, 1);
        AddChild(filterPlate);
        if (filterPlate->picture) {
            CTextPrinter printer(filterPlate->picture);
            printer.SetGlyphSize(CSize{8, 16});
            printer.SetColour(0x1084);
            printer.PrintAtXY(80, 4, Big5C("顯示"));
            static const char* const kLabels[4] = {"城", "市", "寨", "砦"};
            for (int i = 0; i < 4; ++i) printer.PrintAtXY(12 + 44 * i + 18, 30, Big5C(kLabels[i]));
        }
        filterPlate->Attach();
        filterPlate->SetVisible(1);
        const int hidden = GetProtagonistTable().GetMapFilterBits();
        for (int i = 0; i < 4; ++i) {
            auto* toggle = new CSpriteButton;
            toggle->Create(kPlaceMapToggle + static_cast<uint32_t>(i), z + 4,
                           CRect(kFilterRect.x + 12 + 44 * i, kFilterRect.y + 30, 16, 16), kPlaceMapToggleSkin, 3,
                           this);
            toggle->buttonFlags2 |= CSpriteButton::kTogglePress;
            // The saved bits name the kinds that are hidden, so 0 starts with all four toggles
            // pressed.
            if (!(hidden & (1 << i))) toggle->buttonFlags |= CSpriteButton::kPressed;
            AddChild(toggle);
            toggle->Attach();
            toggle->SetVisible(1);
            toggle->Refresh();
            toggles[static_cast<size_t>(i)] = toggle;
        }
    }
    const uint32_t mask = ButtonMask(kind);
    int shown = 0;
    for (int bit = 0; bit < 4; ++bit) shown += static_cast<int>((mask >> bit) & 1);
    // Stacks the buttons upward from a fixed bottom. Three start at 598 - 132 = 466 and stand at
    // 466, 510 and 554; the last one is at 554 for any number of them.
    int buttonY = 598 - 44 * shown;
    static const uint32_t kStyles[4] = {3, 3, 1, 0};
    for (int bit = 0; bit < 4; ++bit) {
        if (!((mask >> bit) & 1)) continue;
        const char* label = bit == 0   ? Big5C("勢力一覽")
                            : bit == 1 ? Big5C("據點一覽")
                            : bit == 2 ? Big5C("決定")
                                       : GetCloseButtonLabel(style);
        buttons[static_cast<size_t>(bit)] = AddTextButton(*this, kPlaceMapFactions + static_cast<uint32_t>(bit),
                                                          kStyles[bit], label, CRect(670, buttonY, 120, 40), z + 3);
        buttonY += 44;
    }
    miniMap = new CPlaceMiniMap;
    miniMap->Create(kPlaceMapMiniMap, z + 3, kMiniMapRect, this, kPlaceMapMiniPicture, 0);
    AddChild(miniMap);
    miniMap->Attach();
    miniMap->SetVisible(1);
    viewFrame = new CPictureWindow;
    if (viewFrame->LoadImage(CPoint{kMiniInner.x, kMiniInner.y}, z + 4, kPlaceMapViewFrame, miniMap, 0)) {
        if (viewFrame->surface && viewFrame->surface->Format() == kFormat8) viewFrame->surface->SetColourKey8(0);
        viewFrame->Attach();
        viewFrame->SetVisible(1);
    }
    animationTimerId = AddAnimationTimer();
    if (CAnimationTimer* t = FindAnimationTimer(animationTimerId)) t->Start(static_cast<int32_t>(kAnimationTimerMs));
    // Scales the start cell to the plate and steps back half of the 24-pixel frame. Cell (220,
    // 140) becomes (116, 76), so the mark goes to (104, 64).
    miniMark = AddBlinkingMark(
        blinkSheet, kPlaceMapBlinkSheet, 24,
        CPoint{start.x * kMiniMapRect.w / kMapCellsX - 12, start.y * kMiniMapRect.h / kMapCellsY - 12}, z + 5, miniMap);
    // Below the markers, which are made after it at the same z-order.
    positionMark = AddBlinkingMark(positionSheet, kPlaceMapPositionSheet, 32,
                                   CPoint{8 * start.x - 12, 8 * start.y - 12}, z + 1, this);
    if (kind == 7) {
        routeOverlay = new CPictureWindow;
        if (routeOverlay->CreateSurface(CPoint{0, 0}, z + 4, kFormat555, CSize{kMiniMapRect.w, kMiniMapRect.h}, miniMap,
                                        nullptr, nullptr, nullptr, 0, 0)) {
            // Filled with its key colour the overlay is invisible, and the mini-map shows through
            // until a route is drawn.
            routeOverlay->surface->SetColourKey16(kOverlayKey);
            routeOverlay->surface->FillRect(nullptr, kOverlayKey);
            routeOverlay->Attach();
            routeOverlay->SetVisible(1);
        }
    }
    SetLists(n, list, personList, extraN, extraList, 0);
    // Centre the start point without pacing.
    Scroll((8 * start.x - 400 + x) / 16, (8 * start.y - 300 + y) / 16, 0);
    PlaceViewFrame();
    Attach();
    CContainer::Show();
}

// The dialog owns the sheet through the reference, and the mark plays from it, so Hide deletes the
// mark first. If the image cannot be loaded, the result is null and the map goes without that
// mark.
CSpriteWindow* CPlaceListDialog::AddBlinkingMark(CSurface*& sheet, uint32_t imageId, int frame, CPoint at, uint32_t z,
                                                 CNode* parent) {
    sheet = new CSurface;
    if (!LoadArchiveImage(sheet, imageId, 0)) {
        DeleteSurface(sheet);
        return nullptr;
    }
    if (sheet->Format() == kFormat8) sheet->SetColourKey8(0);
    auto* mark = new CSpriteWindow;
    mark->Create(CRect(at.x, at.y, frame, frame), z, FindAnimationTimer(animationTimerId), parent);
    mark->SetTrack(sheet, CSize{frame, frame}, 0, nullptr);
    mark->PrimaryTrack()->flags |= SpriteTrackRecord::kLoop;
    mark->AttachAnimated(1);
    mark->SetVisible(1);
    return mark;
}

// Keeps the callers' pointers, not copies. Both lists together are cut to 274 entries, with the
// choosable ones served first: 200 and 100 become 200 and 74.
void CPlaceListDialog::SetLists(uint32_t n, const int32_t* list, const int32_t* personList, uint32_t extraN,
                                const int32_t* extraList, int) {
    count = std::min<uint32_t>(n, 274);
    ids = list;
    persons = personList;
    extraCount = std::min<uint32_t>(extraN, 274 - count);
    extraIds = extraList;
    BuildMarkers();
}

void CPlaceListDialog::DeleteMarkers() {
    for (CPlaceMarkerButton*& m : markers) {
        if (!m) continue;
        m->SetVisible(0);
        // Taken out of the children first, so that the dialog does not hold a pointer to a deleted
        // marker.
        RemoveChild(m);
        DeleteOwnedWindow(m);
    }
}

void CPlaceListDialog::BuildMarkers() {
    CUpdateScope batch;
    DeleteMarkers();
    for (uint32_t i = 0; i < count + extraCount; ++i) {
        const int place = PlaceOf(i);
        // A skipped place leaves its slot null instead of closing the gap, so a marker's index
        // stays its index in the lists.
        if (!bIsValidPlaceId(place) || GetPlaceById(place).GetProvince() > 8) continue;
        const MapPoint cell = GetPlaceMapPoint(place);
        auto* m = new CPlaceMarkerButton;
        // The list index is the control's id and comes back as ev.result in the event handlers. A
        // map cell is 8 pixels, so a 24-pixel button starting 8 before it is centred on the cell.
        m->Create(i, zOrder + 1, this, CRect(8 * cell.x - 8, 8 * cell.y - 8, 24, 24));
        m->SetPictures(GetPlaceEmblem(place), GetPlaceMarker(place));
        m->flags |= kWinEnabled;
        if (i >= count) {
            // Shown for reference only: no hover face, half faded.
            m->buttonFlags2 &= static_cast<uint8_t>(~CSpriteButton::kInteractive);
            m->SetOpacity(160);
        }
        m->DrawFace(0);
        AddChild(m);
        m->Attach();
        markers[i] = m;
    }
    ApplyFilter();
}

void CPlaceListDialog::ApplyFilter() {
    CUpdateScope batch;
    for (uint32_t i = 0; i < markers.size(); ++i) {
        CPlaceMarkerButton* m = markers[i];
        if (!m) continue;
        const int place = PlaceOf(i);
        // An unheld place stays hidden whatever the toggles say; kinds without a filter plate show
        // all the others.
        bool show = PlaceExists(place);
        if (filterPlate && show) show = bToggleChecked(ToggleOf(place));
        m->SetVisible(show ? 1 : 0);
    }
}

// Children are placed relative to the map window, so they move by the opposite of its shift and
// stay still on the screen. The view frame and the route overlay belong to the mini-map and go
// along with it.
void CPlaceListDialog::MoveFixedParts(int dx, int dy) {
    for (CControl* c : {static_cast<CControl*>(filterPlate), static_cast<CControl*>(miniMap)})
        if (c) c->SetPos(CPoint{c->x + dx, c->y + dy});
    for (CSpriteButton* b : toggles)
        if (b) b->SetPos(CPoint{b->x + dx, b->y + dy});
    for (CTextButton* b : buttons)
        if (b) b->SetPos(CPoint{b->x + dx, b->y + dy});
}

// Maps the scroll range onto the free travel of the frame. On a map 3520 wide the range is 2720,
// so x = -1360 puts a frame of 50 pixels at 5 + 170 * 1360 / 2720 = 90. The lower limit of 1
// avoids dividing by zero when the map is no larger than the screen.
void CPlaceListDialog::PlaceViewFrame() {
    if (!viewFrame || !viewFrame->surface) return;
    const int fw = viewFrame->surface->width, fh = viewFrame->surface->height;
    const int spanX = std::max(w - 800, 1), spanY = std::max(h - 600, 1);
    viewFrame->SetPos(
        CPoint{kMiniInner.x + (kMiniInner.w - fw) * (-x) / spanX, kMiniInner.y + (kMiniInner.h - fh) * (-y) / spanY});
}

// Moves the view by steps of 16 pixels, positive to the right and down, which makes x and y
// smaller. With wait set, the call lasts at least 16 ms, which sets the speed while a button is
// held.
void CPlaceListDialog::Scroll(int sx, int sy, int wait) {
    const uint32_t start = GetTickCount();
    CUpdateScope batch;
    // For a map 3520 wide x stays between -2720 and 0. The inner min keeps the limits in order
    // when the map is narrower than the screen.
    const int nx = std::clamp(x - 16 * sx, std::min(800 - w, 0), 0);
    const int ny = std::clamp(y - 16 * sy, std::min(600 - h, 0), 0);
    // Taken before SetPos overwrites x and y. It is the real shift after clamping, so at the edge
    // of the map the fixed parts do not drift.
    const int dx = x - nx, dy = y - ny;
    SetPos(CPoint{nx, ny});
    LoadOverviewTiles(nx, ny);
    PlaceViewFrame();
    MoveFixedParts(dx, dy);
    InvalidateIfShown();
    if (wait)
        while (GetTickCount() - start < 16) WaitFrames(1);
}

// Turns the distance from the present view into whole steps. With x = -800 and cell column 200,
// (1600 - 400 - 800) / 16 = 25 steps lead to x = -1200, and the cell lands at screen column 400.
// The division can leave it up to 15 pixels off.
void CPlaceListDialog::CentreOn(MapPoint cell) { Scroll((8 * cell.x - 400 + x) / 16, (8 * cell.y - 300 + y) / 16, 0); }

// Follows the mouse and swaps the normal cursor for a scroll arrow near the edges. It acts only
// while this window has the focus, so a window opened above it keeps its own cursor.
void CPlaceListDialog::OnTimer() {
    CContainer::OnTimer();
    CUiManager* ui = GetUiManager();
    if (!m_built || !ui || ui->focusWindow != this) return;
    const CPoint m = ui->GetMousePos();
    if (m.x < 0 || m.y < 0 || m.x >= 800 || m.y >= 600) return;
    auto over = [&](const CControl* c) {
        return c && m.x >= x + c->x && m.x < x + c->x + c->w && m.y >= y + c->y && m.y < y + c->y + c->h;
    };
    // The mini-map and the buttons lie within the edge zones; over them the cursor is left as it
    // is, so no arrow starts there.
    if (over(miniMap)) return;
    for (CTextButton* b : buttons)
        if (over(b)) return;
    const uint32_t current = g_CursorSet.CurrentKind();
    if (over(filterPlate)) {
        if (current != 2 && m_cursorPushed) {
            g_CursorSet.PopCursor();
            m_cursorPushed = 0;
        }
    } else {
        const uint32_t want = PlaceMapCursorAt(m, CSize{800, 600}, current);
        if (want == 1 && IsArrow(current)) {
            g_CursorSet.PopCursor();
            m_cursorPushed = 0;
        } else if (IsArrow(want) && want != current) {
            // An old arrow is popped before the new one is pushed, so the dialog has at most one
            // cursor of its own on the stack.
            if (IsArrow(current)) g_CursorSet.PopCursor();
            g_CursorSet.PushCursor(want);
            m_cursorPushed = 1;
            // Scrolling would move the map away from under a tooltip, so it goes as soon as an
            // arrow appears.
            if (tooltip) tooltip->Destroy();
        }
    }
    const bool arrow = IsArrow(g_CursorSet.CurrentKind());
    // True just when the state has to change: an arrow is up while markers are active, or none is
    // up while they are not. Markers therefore cannot be used during scrolling.
    if (arrow == (markersActive != 0)) {
        markersActive = arrow ? 0 : 1;
        for (CPlaceMarkerButton* b : markers) {
            if (!b) continue;
            if (markersActive) b->flags |= kWinEnabled;
            else b->flags &= static_cast<uint8_t>(~kWinEnabled);
        }
    }
}

void CPlaceListDialog::ClearRoute() {
    if (!routeOverlay || !routeOverlay->surface) return;
    routeOverlay->surface->FillRect(nullptr, kOverlayKey);
    routeOverlay->InvalidateIfShown();
}

// Draws the way from the protagonist's home to the target on the mini-map. The old route is wiped
// first, so a missing home or a failed search leaves an empty overlay.
void CPlaceListDialog::DrawRouteTo(int target) {
    if (!routeOverlay || !routeOverlay->surface || !bIsValidPlaceId(target)) return;
    ClearRoute();
    const int home = GetProtagonist().GetHomePlaceId();
    if (!bIsValidPlaceId(home)) return;
    CRouteSearch search(GetProtagonistFactionId(), ROUTE_OWN_ALLIED | ROUTE_OWN_SERVED | ROUTE_OWN_SERVING, 0, 0);
    search.ResetNodes();
    search.SetStart(home, 0);
    std::vector<uint16_t> routes(ROUTE_CHAIN_LENGTH);
    int steps = 0;
    int at = search.nGetRouteChainTo(target, steps, routes.data());
    if (!bIsValidPlaceId(at)) return;
    CSurface* s = routeOverlay->surface;
    // Scales a cell to the overlay: column 220 of 440 becomes 220 * 232 / 440 = 116.
    auto point = [s](int place) {
        const MapPoint c = GetPlaceMapPoint(place);
        return CPoint{c.x * s->width / kMapCellsX, c.y * s->height / kMapCellsY};
    };
    // The chain is walked from its last record to its first, and each record gives the end
    // opposite the place reached so far. A record without a valid other end is passed over.
    for (int i = steps - 1; i >= 0; --i) {
        const RouteRecord* r = GetRouteRecord(routes[static_cast<size_t>(i)]);
        const int other = r ? r->GetOtherEnd(at) : PLACE_NONE;
        if (!bIsValidPlaceId(other)) continue;
        s->DrawLine(point(at), point(other), kRouteColour, 2);
        at = other;
    }
    // If the chain stops short of the target, a straight line closes the rest.
    if (at != target) s->DrawLine(point(at), point(target), kRouteColour, 2);
    routeOverlay->InvalidateIfShown();
}

void CPlaceListDialog::OnMarkerHover(UiEventRecord& ev) {
    if (ev.result < 0 || static_cast<uint32_t>(ev.result) >= count + extraCount || !tooltip) return;
    const uint32_t i = static_cast<uint32_t>(ev.result);
    CPlaceMarkerButton* m = markers[i];
    if (!m || !m->bIsVisible()) return;
    // Both entering and leaving take the old tooltip down; only entering puts up a new one.
    tooltip->Destroy();
    // Kind 7 shows the route while the mouse is on a choosable marker and wipes it on leaving.
    // With a list of persons no route is drawn.
    if (mode == 7 && i < count) {
        if (ev.code == kEventMouseLeave) ClearRoute();
        else if (!persons) DrawRouteTo(PlaceOf(i));
    }
    if (ev.code == kEventMouseLeave || !tooltipsEnabled) return;
    const CRect anchor(x + m->x, y + m->y, m->w, m->h);
    // persons runs parallel to the choosable list alone, so reference markers get the ordinary
    // place tooltip. The dialog passes itself as the cache.
    if (i < count && persons) tooltip->ShowPlacePerson(anchor, PlaceOf(i), persons[i]);
    else tooltip->ShowPlace(anchor, PlaceOf(i), *this);
}

// Ends the dialog with the same result as the close button.
int CPlaceListDialog::OnRightClick(UiEventRecord& ev) {
    PlayInterfaceEffect(119);
    g_ModalResult = kPlaceMapClose;
    g_ModalClose = 1;
    ev.result = kNoResult;
    return 1;
}

void CPlaceListDialog::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventMouseEnter || ev.code == kEventMouseLeave) {
        OnMarkerHover(ev);
        return;
    }
    if (ev.code != kEventLeftClick) return;
    const int32_t r = ev.result;
    auto resetCursor = [this] {
        if (m_cursorPushed) g_CursorSet.PopCursor();
        m_cursorPushed = 0;
    };
    if (r == static_cast<int32_t>(kPlaceMapCommand)) {
        CUiManager* ui = GetUiManager();
        // Scrolls in a loop of its own for as long as a mouse button is held. OnTimer is called by
        // hand so that the arrow, and with it the direction, follows the mouse; the loop also ends
        // when the arrow gives way to the normal cursor.
        while (ui && (ui->bIsLeftButtonHeld() || ui->bIsRightButtonHeld()) && IsArrow(g_CursorSet.CurrentKind())) {
            const CPoint step = PlaceMapScrollStep(g_CursorSet.CurrentKind());
            Scroll(step.x, step.y, 1);
            OnTimer();
        }
        return;
    }
    // Indexes from count on belong to reference markers and choose nothing.
    if (r >= 0 && static_cast<uint32_t>(r) < count) {
        PlayInterfaceEffect(120);
        if (tooltip) tooltip->Destroy();
        resetCursor();
        if (InfoKind(mode)) {
            // The parts of the map reach up to z-order + 5, so + 6 puts the place's window above
            // them.
            ShowPlaceWindow(PlaceOf(static_cast<uint32_t>(r)), static_cast<int>(zOrder) + 6, 0, 2);
        } else {
            g_ModalResult = r;
            g_ModalClose = 1;
        }
        return;
    }
    switch (static_cast<uint32_t>(r)) {
    case kPlaceMapMiniMap: {
        if (!miniMap) break;
        // Goes from the screen to the plate and then past its 5-pixel border; clicks on the border
        // are ignored. px = 110 gives cell column 110 * 440 / 220 = 220.
        const int px = ev.x - (x + miniMap->x) - kMiniInner.x, py = ev.y - (y + miniMap->y) - kMiniInner.y;
        if (px >= 0 && py >= 0 && px < kMiniInner.w && py < kMiniInner.h)
            CentreOn(MapPoint{static_cast<uint16_t>(px * kMapCellsX / kMiniInner.w),
                              static_cast<uint16_t>(py * kMapCellsY / kMiniInner.h)});
        break;
    }
    case kPlaceMapToggle:
    case kPlaceMapToggle + 1:
    case kPlaceMapToggle + 2:
    case kPlaceMapToggle + 3: {
        resetCursor();
        PlayInterfaceEffect(120);
        ApplyFilter();
        break;
    }
    case kPlaceMapFactions: {
        resetCursor();
        PlayInterfaceEffect(120);
        std::vector<uint32_t> factions;
        for (int f = 0; f < FACTION_COUNT; ++f)
            if (GetFactionById(f).IsActive()) factions.push_back(static_cast<uint32_t>(f));
        ShowFactionList(factions.data(), static_cast<int>(factions.size()), zOrder + 6, 0, 2);
        break;
    }
    case kPlaceMapPlaces: {
        resetCursor();
        PlayInterfaceEffect(120);
        std::vector<uint32_t> places;
        // Lists the held choosable places, including those whose markers the filter hides.
        for (uint32_t i = 0; i < count; ++i)
            if (PlaceExists(PlaceOf(i))) places.push_back(static_cast<uint32_t>(PlaceOf(i)));
        if (places.empty()) break;
        // For these kinds the list is just for looking and the map stays open afterwards.
        if (mode == 1 || mode == 2 || mode == 4 || mode == 5) {
            ShowPlaceInfoList(places.data(), static_cast<int>(places.size()), 1360, 0, 0, 2);
            break;
        }
        const int chosen = nChoosePlaceFromListStyled(places.data(), static_cast<int>(places.size()), 1360, 0, 0, 2);
        // The dialog's result is an index, so the chosen id is looked up again. Without a match
        // nothing closes and the map goes on.
        for (uint32_t i = 0; i < count; ++i)
            if (PlaceOf(i) == chosen && bIsValidPlaceId(chosen)) {
                g_ModalResult = static_cast<int32_t>(i);
                g_ModalClose = 1;
                break;
            }
        break;
    }
    case kPlaceMapDecide:
        resetCursor();
        PlayInterfaceEffect(118);
        // The result is the button's id and not a list index.
        g_ModalResult = r;
        g_ModalClose = 1;
        break;
    case kPlaceMapClose:
        resetCursor();
        PlayInterfaceEffect(119);
        g_ModalResult = r;
        g_ModalClose = 1;
        break;
    default: break;
    }
}

// Takes the dialog down once; later calls return at the first line. Each blinking mark goes before
// its sheet, and the mini-map goes after the frame, mark and overlay that are its children.
void CPlaceListDialog::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (m_cursorPushed) g_CursorSet.PopCursor();
    m_cursorPushed = 0;
    DeleteMarkers();
    DeleteOwnedWindow(viewFrame);
    DeleteOwnedWindow(routeOverlay);
    if (CAnimationTimer* t = FindAnimationTimer(animationTimerId)) t->Stop();
    if (animationTimerId) RemoveAnimationTimer(animationTimerId);
    animationTimerId = 0;
    DeleteOwnedWindow(positionMark);
    DeleteSurface(positionSheet);
    DeleteOwnedWindow(miniMark);
    DeleteSurface(blinkSheet);
    if (miniMap) {
        RemoveChild(miniMap);
        DeleteOwnedWindow(miniMap);
    }
    if (filterPlate) {
        RemoveChild(filterPlate);
        DeleteOwnedWindow(filterPlate);
    }
    // Saved before the toggles are deleted, since their pressed state is the source. The test on
    // the first toggle keeps kinds without a filter from overwriting the saved bits. With toggles
    // 1 and 3 released the value is 2 + 8 = 10.
    if (toggles[0]) {
        int hidden = 0;
        for (int i = 0; i < 4; ++i) hidden |= bToggleChecked(i) ? 0 : (1 << i);
        GetProtagonistTable().SetMapFilterBits(hidden);
    }
    for (CSpriteButton*& b : toggles) {
        if (!b) continue;
        RemoveChild(b);
        DeleteOwnedWindow(b);
    }
    for (CTextButton*& b : buttons) RemoveTextButton(*this, b);
    if (tooltip) {
        tooltip->Destroy();
        delete tooltip;
        tooltip = nullptr;
    }

    if (bIsAttached()) CContainer::Detach();
    // The map picture came from GetOverviewMapSurface and is not the dialog's, so the pointer is
    // dropped without deleting the surface.
    surface = nullptr;
    if (m_layerPushed)
        if (CUiManager* ui = GetUiManager()) ui->PopLayer();
    m_layerPushed = false;
}

// ----------------------------------------------------------------- entries

int nChoosePlace(int kind, uint32_t n, const int32_t* list, const int32_t* personList, uint32_t extraN,
                 const int32_t* extraList, uint32_t style) {
    return nChoosePlaceAt(GetPlaceMapStart(), kind, n, list, personList, extraN, extraList, style);
}

// Returns a place id, or PLACE_NONE if there is no screen or the dialog ended with something other
// than an index into the list. The lists must stay valid until the call returns.
int nChoosePlaceAt(MapPoint start, int kind, uint32_t n, const int32_t* list, const int32_t* personList,
                   uint32_t extraN, const int32_t* extraList, uint32_t style) {
    if (!HasScreen()) return PLACE_NONE;
    auto* dialog = new CPlaceListDialog;
    dialog->Setup(start, kind, n, list, personList, extraN, extraList, style);
    const int32_t result = RunModal();
    dialog->Hide();
    delete dialog;
    return result >= 0 && static_cast<uint32_t>(result) < n && list ? list[result] : PLACE_NONE;
}

int ShowPlaceMap() {
    const std::vector<int32_t> ids = ExistingPlaces(-1);
    return nChoosePlace(0, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
}

// Copies the ids into the signed type the dialog reads; a null list gives an empty map. The result
// is dropped, because kind 1 opens place windows instead of choosing.
void ShowPlaceList(const uint32_t* list, int n, uint32_t style) {
    std::vector<int32_t> ids;
    for (int i = 0; list && i < n; ++i) ids.push_back(static_cast<int32_t>(list[i]));
    nChoosePlace(1, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, style);
}

void ShowCastleList() {
    const std::vector<int32_t> ids = ExistingPlaces(0);
    nChoosePlace(4, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 1);
}

// Lets the player choose a place and asks for confirmation, with one dialog kept open across the
// rounds so that its scroll position and filter last. A no goes back to the map, and a shell
// request ends the loop.
int nChoosePlaceConfirmed() {
    if (!HasScreen()) return PLACE_NONE;
    const std::vector<int32_t> ids = ExistingPlaces(-1);
    const uint32_t n = static_cast<uint32_t>(ids.size());
    auto* dialog = new CPlaceListDialog;
    dialog->Setup(GetPlaceMapStart(), 0, n, ids.data(), nullptr, 0, nullptr, 2);
    const CPoint at{-1, 440};
    g_MessageWindow.Begin(kTalkZOrder);
    g_MessageWindow.ShowText(g_MessageText.GetText(kChooseDestinationMessage), &at, 0);
    int answer = PLACE_NONE;
    while (CheckNoShellRequest()) {
        // Tooltips are allowed just while the map itself is running, so none appears during the
        // yes or no question.
        dialog->tooltipsEnabled = 1;
        const int32_t result = RunModal();
        dialog->tooltipsEnabled = 0;
        int yes = 0;
        if (result >= 0 && static_cast<uint32_t>(result) < n) {
            answer = ids[static_cast<size_t>(result)];
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(answer), 0);
            yes = g_MessageWindow.AskYesNoText(g_MessageText.GetText(kConfirmDestinationMessage), &at);
        } else {
            // A cancel the player confirms ends without a mark, even after an
            // earlier place he declined.
            answer = PLACE_NONE;
            yes = g_MessageWindow.AskYesNoText(g_MessageText.GetText(kNoDestinationMessage), &at);
        }
        if (yes) break;
    }
    if (!CheckNoShellRequest() && !bIsValidPlaceId(answer)) answer = PLACE_NONE;
    g_MessageWindow.End();
    dialog->Hide();
    delete dialog;
    return answer;
}

// Centres on the given place and shows all held places of its kind. Kind 5 has the close button
// alone, and a click on a marker opens that place's window, so there is no result to return.
void ShowPlacesOfKind(int place) {
    if (!bIsValidPlaceId(place) || !HasScreen()) return;
    const std::vector<int32_t> ids = ExistingPlaces(GetPlaceById(place).GetPlaceKind());
    auto* dialog = new CPlaceListDialog;
    dialog->Setup(GetPlaceMapPoint(place), 5, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 2);
    RunModal();
    dialog->Hide();
    delete dialog;
}
