/*
 * Plays the animations of a siege over the siege screen: blinking and fading unit markers,
 * missiles in flight, bursts and shakes of the area overlay. A cut-in loads a strip of frames,
 * opens windows over markers or fixed points, then steps through the frames with WaitSiegeCutIn
 * between them. That wait pumps messages and may run the player's quick menu, so the screen can
 * change underneath; the players test Shown again after a wait and stop when it fails. Strips are
 * declared before the windows that draw from them, so an early return destroys the windows first.
 * Flights between two areas are planned beforehand by PlanSiegeFlight, which also tells when to
 * switch the view.
 */
#include "siege/siege_cutins.h"

#include "engine/app.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/tick_count.h"
#include "engine/ui_manager.h"
#include "engine/surface.h"
#include "engine/window.h"
#include "fieldbattle/hex_grid.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "siege/siege.h"
#include "siege/siege_player.h"
#include "siege/siege_screen.h"
#include "ui/game_sound.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// False also when the screen shows another record, so a siege fought off screen runs through these
// functions without drawing or waiting.
bool Shown(const CWarRecord& r) { return IsSiegeScreenOf(&r) != 0; }

// The quick menu's remembered point; x of 800 means "at the cursor next time".
CPoint g_quickMenuPoint{800, 600};

// Null without a screen, for a slot out of range and for a marker that has no unit picture. The
// pointer leads into the screen's own array, so callers that wait with the menu allowed fetch it
// again or test Shown first.
SiegeUnitMarker* MarkerOf(int slot) {
    if (!g_SiegeScreen || slot < 0 || slot >= WAR_UNIT_COUNT) return nullptr;
    SiegeUnitMarker& m = g_SiegeScreen->markers[slot];
    return m.unitPicture ? &m : nullptr;
}

void SetMarkerShown(int slot, int flag) {
    if (SiegeUnitMarker* m = MarkerOf(slot)) {
        CUpdateScope update;
        m->SetShown(flag);
    }
}

}  // namespace

// The right-button menu needs a fit unit of the protagonist outside the tutorial; otherwise a
// right click merely cuts the wait short.
int bIsSiegeQuickMenuAllowed(const CWarRecord& r) {
    if (r.IsTutorial()) return 0;
    const WarUnitRecord* own = r.FindProtagonistUnit();
    return own && own->bIsFit() ? 1 : 0;
}

// Waits ms milliseconds while messages are pumped. The left button ends the wait at once, and a
// button kept down ends the following waits too, so the frames run by quickly. The right button
// opens the quick menu when allowMenu and the record permit it, and otherwise acts like the left
// one.
void WaitSiegeCutIn(CWarRecord& r, uint32_t ms, int allowMenu) {
    if (!Shown(r)) return;
    const bool menu = allowMenu && bIsSiegeQuickMenuAllowed(r);
    // The end is fixed here and not moved by the menu: if a 100 ms wait is interrupted by two
    // seconds in the menu, it is over on return.
    const uint32_t end = GetTickCount() + ms;
    CUiManager* ui = GetUiManager();
    // The signed difference stays right when the tick counter wraps: started at 0xFFFFFFF0 with
    // 100 ms, end is 84, and at tick 0xFFFFFFF8 the difference is still 92.
    while (static_cast<int32_t>(end - GetTickCount()) > 0) {
        bPumpAndPoll();
        if (!ui) break;
        if (ui->bIsLeftButtonHeld()) return;
        if (ui->bIsRightButtonHeld()) {
            if (!menu) return;
            // The cut-ins play their sounds on these channels; they are silenced before the menu's
            // own sound, since the animation stands still meanwhile.
            for (int channel = 2; channel <= 4; ++channel) g_GameSound.StopSE(channel, 0);
            g_GameSound.PlaySE(120, 0, 1, 0);
            RunSiegeQuickMenuLoop(r);
            // A council or delegation chosen in the menu may have changed the screen, so it is
            // tested before waiting on.
            if (!Shown(r)) return;
        }
    }
}

// Returns 0 for the council entry, 1 for delegation and 2 when the menu was closed without a
// choice.
int RunSiegeQuickMenu(CWarRecord& r) {
    static const char* const kEntries[2] = {Big5C("軍議"), Big5C("委任")};
    const WarUnitRecord* own = r.FindProtagonistUnit();
    const uint32_t enabled[2] = {1, own && own->bIsFit() ? 1u : 0u};
    // The council entry toggles a request, so its style differs (7 against 6) while one is
    // pending.
    const uint32_t styles[2] = {(r.Header().flags & WAR_COUNCIL_REQUESTED) ? 7u : 6u, 6};
    const int32_t values[2] = {0, 1};
    // The point is taken from the mouse only when reset; the menu opens 48 pixels left of the
    // cursor and 36 above it. A mouse at (400, 300) gives (352, 264).
    if (g_quickMenuPoint.x >= 800) {
        CPoint mouse{};
        GetSiegeMousePos(mouse);
        g_quickMenuPoint = CPoint{mouse.x - 48, mouse.y - 36};
    }
    MenuDesc desc;
    InitMenuDesc(&desc, kEntries, 2, 0x5B, &g_quickMenuPoint, nullptr, enabled, values, nullptr, nullptr, styles, 13);
    desc.minTextWidth = 96;
    const int32_t choice = RunPopupMenu(&desc, 0, nullptr);
    if (choice < 0 || choice >= 2) {
        // Only a closed menu forgets its place. After a valid choice the point is kept, so the
        // next round of the loop opens the menu where it was.
        g_quickMenuPoint = CPoint{800, 600};
        return 2;
    }
    return choice;
}

// Offers the menu again after each choice, so the player can set both entries in one visit;
// closing it ends the loop.
void RunSiegeQuickMenuLoop(CWarRecord& r) {
    for (;;) {
        const int choice = RunSiegeQuickMenu(r);
        if (choice == 0) ToggleCouncilRequest(r);
        else if (choice == 1) ChooseDelegation(r, r.GetPlayerSide());
        else break;
    }
    // Holds on until both buttons are up. Otherwise the click that closed the menu would still
    // count as held in WaitSiegeCutIn and end the wait or open the menu again.
    CUiManager* ui = GetUiManager();
    while (ui && (ui->bIsLeftButtonDown() || ui->bIsRightButtonDown())) g_App.bPumpMessage();
}

CPoint GetSiegeQuickMenuPoint() { return g_quickMenuPoint; }

// Leaves out untouched when there is no UI manager, so the caller must initialise the point.
void GetSiegeMousePos(CPoint& out) {
    if (CUiManager* ui = GetUiManager()) out = ui->GetMousePos();
}

// Hides and shows the marker twice, 50 ms a phase. Phases 0 and 2 hide, 1 and 3 show, so a
// completed blink ends with the marker visible.
void BlinkSiegeUnit(CWarRecord& r, int slot) {
    if (!Shown(r) || slot < 0 || slot >= WAR_UNIT_COUNT) return;
    const int area = r.Unit(slot).GetArea();
    // The unit's area is brought into view first; a unit whose area lies beyond AREA_RING has no
    // area to select.
    if (g_SiegeScreen->selectedArea != area && area <= AREA_RING) g_SiegeScreen->SelectArea(area);
    for (int phase = 0; phase < 4; ++phase) {
        SetMarkerShown(slot, phase % 2);
        WaitSiegeCutIn(r, 50, 1);
        if (!Shown(r)) return;
    }
}

// Fades the marker out and then hides it. Each pass sets the value that follows opacity: 255 gives
// 239, and after 15 passes 15 gives 0, so 16 passes end exactly at 0.
void FadeOutSiegeUnit(CWarRecord& r, int slot) {
    if (!Shown(r)) return;
    SiegeUnitMarker* w = MarkerOf(slot);
    if (!w || !g_SiegeScreen->markers[slot].shown) return;
    // Brings the marker up to date with the record before it disappears.
    RefreshSiegeUnitMarker(r, slot);
    for (int opacity = 255; opacity > 0; opacity = std::max(opacity - 16, 0)) {
        {
            CUpdateScope update;
            w->SetOpacity(static_cast<uint8_t>(std::max(opacity - 16, 0)));
        }
        // The menu is refused here, so nothing chosen in it can change the marker halfway through
        // the fade.
        WaitSiegeCutIn(r, 1, 0);
        if (!Shown(r)) return;
    }
    SetMarkerShown(slot, 0);
}

// One step per ten pixels of height, held within 20..60: 150 pixels take 20 steps, 404 take 40 and
// 700 take 60. The result is never 0, so the flights can divide by it.
int nGetSiegeFlightSteps(int dy) { return std::clamp(std::abs(dy) / 10, 20, 60); }

// Chooses between the paired missile kinds: callers add it to 3 or 5, or use it as kind 0 or 1.
// Stance 2 counts for every troop type, stance 3 only for land units and stance 4 only for ships
// (types 6..8).
int GetSiegeStanceFlag(const CWarRecord& r, int slot) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT) return 0;
    const WarUnitRecord& u = r.Unit(slot);
    const int stance = u.GetStance(), type = u.GetTroopType();
    const bool ship = type >= 6 && type <= 8;
    return stance == 2 || (stance == 3 && !ship) || (stance == 4 && ship) ? 1 : 0;
}

void RefreshSiegeUnitMarker(CWarRecord& r, int slot) { RefreshSiegeUnitMarkers(r, &slot, 1); }

void RefreshSiegeUnitMarkers(CWarRecord& r, const int* slots, int count) {
    if (!Shown(r) || !slots) return;
    CUpdateScope update;
    for (int i = 0; i < count; ++i)
        if (SiegeUnitMarker* m = MarkerOf(slots[i])) m->SetFromUnit(r, slots[i]);
}

// An area not on view needs no redraw; selecting it later is a separate step.
void RefreshSiegeAreaView(CWarRecord& r, int area) {
    if (Shown(r) && g_SiegeScreen->selectedArea == area) RefreshSiegeScreen(&r);
}


// ------------------------------------------------------------ cut-in windows

namespace {

constexpr uint32_t kCutInZ = 341;
// Flights are clipped to this rectangle, so a missile leaving one area vanishes at the edge of the
// map and does not cross the rest of the screen.
const CRect kMapRect(51, 153, 698, 404);
// Must equal the top and height of kMapRect: the flight plan measures leaving and entering the map
// by them.
constexpr int kMapTop = 153, kMapHeight = 404;

// One strip picture of frames w × h side by side, loaded for one run.
struct CutInStrip {
    // The windows draw from this surface by pointer, so the strip has to outlive them.
    CSurface surface;
    int w = 0, h = 0;
    // 8-bit strips are keyed on index 0, 16-bit ones on black.
    CutInStrip(uint32_t id, int fw, int fh) : w(fw), h(fh) {
        if (!LoadArchiveImage(&surface, id, 0)) return;
        if (surface.Format() == kFormat8) surface.SetColourKey8(0);
        else surface.SetColourKey16(0);
    }
    // Frames lie in one row from the left: frame 3 of an 88 pixel strip starts at x = 264.
    CRect Frame(int k) const { return CRect(k * w, 0, w, h); }
};

// A window of one run showing one frame of a strip.
class CutInWindow {
public:
    // Owns one CWindow from creation to destruction. It is set up completely, with surface, clip
    // and visibility, before it is attached.
    CutInWindow(CSurface* surface, const CRect& frame, CPoint at, bool clip, int visible) {
        m_window = new CWindow;
        m_window->Init(kCutInZ, CRect(at.x, at.y, frame.w, frame.h), nullptr, 255);
        m_window->SetSurface(surface, &frame);
        if (clip) m_window->SetClip(kMapRect, nullptr);
        m_clip = clip;
        m_window->SetVisible(visible);
        m_window->Attach();
    }
    ~CutInWindow() {
        // Undoes only the clip this object set, before the window is reset and deleted.
        if (m_clip) m_window->ClearClip();
        m_window->Reset();
        delete static_cast<CListElement*>(m_window);
    }
    // A copy would delete the same window twice, so copying is forbidden; lists hold the objects
    // through unique_ptr.
    CutInWindow(const CutInWindow&) = delete;
    CutInWindow& operator=(const CutInWindow&) = delete;
    // Through a unique_ptr the calls read (*w)->SetPos: the star yields this object, and the arrow
    // reaches the CWindow.
    CWindow* operator->() { return m_window; }

private:
    CWindow* m_window = nullptr;
    bool m_clip = false;
};

// The fallback point is no usable position, so callers that place windows by it test MarkerShown
// first.
CPoint MarkerPos(int slot) {
    if (SiegeUnitMarker* m = MarkerOf(slot)) return m->GetPosition();
    return CPoint{800, 600};
}

// Tells whether the unit's marker is visible now; the bursts skip the others, so no blast appears
// over an empty spot.
bool MarkerShown(int slot) {
    return g_SiegeScreen && slot >= 0 && slot < WAR_UNIT_COUNT && g_SiegeScreen->markers[slot].shown;
}

CWindow* Overlay() { return g_SiegeScreen ? g_SiegeScreen->overlay : nullptr; }

// Raises the area overlay by dy pixels from its resting point (0: back).
void ShiftOverlay(const CPoint& rest, int dy) {
    // The shift is taken from the resting point and not from the present position, so repeated
    // shakes do not add up and a shift of 0 restores the overlay exactly.
    if (CWindow* o = Overlay()) o->SetPos(CPoint{rest.x, rest.y - dy});
}

// Frames of windows over units (or one fixed point) shown in order with a
// pause after each; the sound plays first when below 191.
void RunFrames(CWarRecord& r, uint32_t picture, int fw, int fh, const int* slots, int count, CPoint offset,
               const CPoint* fixed, int sound, const std::vector<int>& order, uint32_t ms, bool hiddenUntilFirst) {
    // Either the fixed point or the slots are used, never both. With hiddenUntilFirst the windows
    // are created invisible and appear together with the first frame of the order, after the sound
    // has started.
    if (!Shown(r)) return;
    CutInStrip strip(picture, fw, fh);
    std::vector<std::unique_ptr<CutInWindow>> windows;
    {
        CUpdateScope update;
        if (fixed)
            windows.push_back(std::make_unique<CutInWindow>(&strip.surface, strip.Frame(order.empty() ? 0 : order[0]),
                                                            *fixed, false, !hiddenUntilFirst));
        for (int i = 0; i < count && !fixed; ++i)
            if (MarkerShown(slots[i])) {
                const CPoint m = MarkerPos(slots[i]);
                windows.push_back(
                    std::make_unique<CutInWindow>(&strip.surface, strip.Frame(order.empty() ? 0 : order[0]),
                                                  CPoint{m.x + offset.x, m.y + offset.y}, false, !hiddenUntilFirst));
            }
    }
    if (sound < 191) g_GameSound.PlaySE(sound, 0, 2, 0);
    for (int k : order) {
        {
            CUpdateScope update;
            for (auto& w : windows) {
                (*w)->SetSourceRect(strip.Frame(k));
                (*w)->SetVisible(1);
            }
        }
        // An early return below still removes the windows, because the vector owns them; the end
        // of the function clears it inside an update scope.
        WaitSiegeCutIn(r, ms, 1);
        if (!Shown(r)) return;
    }
    CUpdateScope update;
    windows.clear();
}

std::vector<int> Frames(int n) {
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i;
    return v;
}

void HideStanceIcons(const int* slots, int count) {
    CUpdateScope update;
    for (int i = 0; i < count; ++i)
        if (SiegeUnitMarker* m = MarkerOf(slots[i])) m->HideStanceIcon();
}

}  // namespace

// Lists the steps of a flight: t runs from 0 to n along the line from start to end, and shift is
// added to y. Direction 1 leaves the map at the bottom, -1 at the top, and 0 stays in one area
// with no shift. The caller must already have moved the ends by direction times the map height.
std::vector<SiegeFlightStep> PlanSiegeFlight(const CPoint* starts, const CPoint* ends, int count, int direction) {
    std::vector<SiegeFlightStep> steps;
    if (count <= 0) return steps;
    // The first pair alone sets the number of steps, so all missiles of a volley land together
    // whatever their distance.
    const int n = nGetSiegeFlightSteps(starts[0].y - ends[0].y);
    int shift = 0;
    bool switched = direction == 0;
    for (int t = 0; t <= n; ++t) {
        steps.push_back({t, shift, false});
        if (switched) continue;
        bool allOut = true;
        for (int i = 0; i < count && allOut; ++i) {
            const int y = ((n - t) * starts[i].y + t * ends[i].y) / n + shift;
            // Downward, a missile is out below the map's 404 pixels; upward, only when its whole
            // 88 pixel frame is above the top. The view may switch only once all of them are out.
            allOut = direction > 0 ? y > kMapHeight : y < -88;
        }
        if (allOut) {
            switched = true;
            // Moves the path one map height back, so the missiles enter the second area from the
            // opposite edge. Start 100 and target 200 with direction 1 give an end of 604 and n =
            // 50; at t = 31 y is 412, so the switch comes there. The final step gives 604 - 404 =
            // 200, the target's own height.
            shift = -direction * kMapHeight;
            steps.back().switchedHere = true;
            // Ten steps are flown again so the missiles start outside the new view: from t = 31
            // back to 21, where y is 311 - 404 = -93. The extra -1 makes up for the loop's
            // increment.
            t = std::max(t - 10, 0) - 1;
        }
    }
    return steps;
}

// Flies one missile from the source to each target. The area of the first target stands for all of
// them, so the list should hold units of one area. With flash set, the first target is marked
// before the shot; impactSound 0 leaves the landing silent for a caller that plays its own.
void PlaySiegeVolley(CWarRecord& r, int kind, int source, const int* targets, int count, int flash, int impactSound) {
    if (!Shown(r) || count <= 0 || source < 0 || source >= WAR_UNIT_COUNT) return;
    // The first of 16 strips for each kind, one per direction: kind 3 flying in direction 5 uses
    // 0x20000A4F + 5 = 0x20000A54.
    static constexpr uint32_t kFirst[7] = {0x20000A2F, 0x20000A3F, 0x20000A8F, 0x20000A4F,
                                           0x20000A5F, 0x20000A6F, 0x20000A7F};
    kind = std::clamp(kind, 0, 6);
    const int sourceType = r.Unit(source).GetTroopType();
    static constexpr int kFlight[7] = {38, 78, 77, 39, 39, 41, 41};
    int flight = kFlight[kind];
    // The launch sound follows the shooter as well as the kind: troop types 7 and 8 replace it for
    // their pairs of kinds.
    if ((kind == 3 || kind == 4) && sourceType == 7) flight = 43;
    if ((kind == 5 || kind == 6) && sourceType == 8) flight = 44;
    std::vector<std::unique_ptr<CutInStrip>> strips;
    for (uint32_t d = 0; d < 16; ++d) strips.push_back(std::make_unique<CutInStrip>(kFirst[kind] + d, 88, 88));
    CutInStrip flashStrip(0x20000AB4, 64, 64);
    const int sourceArea = r.Unit(source).GetArea(), targetArea = r.Unit(targets[0]).GetArea();
    CPoint sourcePoints[WAR_UNIT_COUNT], targetPoints[WAR_UNIT_COUNT];
    uint32_t z[WAR_UNIT_COUNT];
    // Positions come from the computed layouts and not from the markers, because source and target
    // may stand in different areas and only one is on view. The z values are not used here.
    ComputeSiegeMarkerLayout(r, sourceArea, sourcePoints, z);
    ComputeSiegeMarkerLayout(r, targetArea, targetPoints, z);
    std::unique_ptr<CutInWindow> flashWindow;
    if (flash) {
        if (g_SiegeScreen->selectedArea != targetArea) g_SiegeScreen->SelectArea(targetArea);
        {
            CUpdateScope update;
            flashWindow = std::make_unique<CutInWindow>(&flashStrip.surface, flashStrip.Frame(0),
                                                        targetPoints[targets[0]], false, 1);
            (*flashWindow)->SetOpacity(0);
        }
        // Fades the flash in over nine steps of 50 ms; x / 8 runs 0, 31, 63 and so on up to 255.
        for (int x = 0; x <= 2040; x += 255) {
            {
                CUpdateScope update;
                (*flashWindow)->SetOpacity(static_cast<uint8_t>(x / 8));
            }
            WaitSiegeCutIn(r, 50, 1);
            if (!Shown(r)) return;
        }
        for (int k = 0; k < 10; ++k) {
            {
                CUpdateScope update;
                (*flashWindow)->SetSourceRect(flashStrip.Frame(k));
            }
            WaitSiegeCutIn(r, 50, 1);
            if (!Shown(r)) return;
        }
        if (g_SiegeScreen->selectedArea != sourceArea) {
            g_SiegeScreen->SelectArea(sourceArea);
            // The flash belongs to the target's area, so it is hidden while the source's area is
            // on view and comes back when the flight switches.
            CUpdateScope update;
            (*flashWindow)->SetVisible(sourceArea == targetArea);
        }
    }
    if (g_SiegeScreen->selectedArea != sourceArea) g_SiegeScreen->SelectArea(sourceArea);
    // Units of the first side shoot downward out of their area, those of the other sides upward; 0
    // means both ends are on the same view.
    const int direction = sourceArea == targetArea ? 0 : source < WAR_UNITS_PER_SIDE ? 1 : -1;
    // Between areas y is counted from the top of the map, as the plan's leaving test expects, and
    // top is added again for drawing. Within one area that test is not used and screen coordinates
    // serve.
    const int top = direction ? kMapTop : 0;
    std::vector<CPoint> starts(static_cast<size_t>(count)), ends(static_cast<size_t>(count));
    std::vector<int> counters(static_cast<size_t>(count)), directions(static_cast<size_t>(count));
    std::vector<std::unique_ptr<CutInWindow>> windows;
    {
        CUpdateScope update;
        for (int i = 0; i < count; ++i) {
            const CPoint s = sourcePoints[source], e = targetPoints[std::clamp(targets[i], 0, WAR_UNIT_COUNT - 1)];
            starts[static_cast<size_t>(i)] = CPoint{s.x - 12, s.y - 12 - top};
            // The 12 pixels centre an 88 pixel frame on a 64 pixel marker. The map height puts the
            // end in a neighbouring map below or above, which the plan's shift later takes off
            // again.
            ends[static_cast<size_t>(i)] = CPoint{e.x - 12, e.y - 12 - top + direction * kMapHeight};
            directions[static_cast<size_t>(i)] =
                nPixelDirection16(starts[static_cast<size_t>(i)].x, starts[static_cast<size_t>(i)].y,
                                  ends[static_cast<size_t>(i)].x, ends[static_cast<size_t>(i)].y) &
                15;
            // A random start keeps the missiles from turning in step. The frame changes every five
            // steps and wraps after three: counter 12 shows frame 2, counter 15 frame 0.
            counters[static_cast<size_t>(i)] = Rand(15);
            const CutInStrip& strip = *strips[static_cast<size_t>(directions[static_cast<size_t>(i)])];
            windows.push_back(std::make_unique<CutInWindow>(
                const_cast<CSurface*>(&strip.surface), strip.Frame(0),
                CPoint{starts[static_cast<size_t>(i)].x, starts[static_cast<size_t>(i)].y + top}, true, 1));
        }
    }
    g_GameSound.PlaySE(flight, 0, 2, 0);
    const std::vector<SiegeFlightStep> plan = PlanSiegeFlight(starts.data(), ends.data(), count, direction);
    // Must come from the same pair as in PlanSiegeFlight, as step.t counts up to this n.
    const int n = nGetSiegeFlightSteps(starts[0].y - ends[0].y);
    for (const SiegeFlightStep& step : plan) {
        {
            CUpdateScope update;
            for (int i = 0; i < count; ++i) {
                const size_t k = static_cast<size_t>(i);
                const CPoint s = starts[k], e = ends[k];
                const CPoint at{((n - step.t) * s.x + step.t * e.x) / n,
                                ((n - step.t) * s.y + step.t * e.y) / n + step.shift + top};
                (*windows[k])->SetPos(at);
                (*windows[k])->SetSourceRect(strips[static_cast<size_t>(directions[k])]->Frame((counters[k] / 5) % 3));
                ++counters[k];
            }
        }
        // The last step outside the old area is drawn first, and only then does the view change.
        if (step.switchedHere) {
            g_SiegeScreen->SelectArea(targetArea);
            if (flashWindow) {
                CUpdateScope update;
                (*flashWindow)->SetVisible(1);
            }
        }
        WaitSiegeCutIn(r, 1, 1);
        if (!Shown(r)) return;
    }
    if (impactSound) {
        if (kind <= 2) g_GameSound.PlaySE(79, 0, 4, 0);
        else if (kind >= 5) {
            // Targets of both sorts give both sounds; kinds 3 and 4 land without any.
            bool land = false, ship = false;
            for (int i = 0; i < count; ++i) {
                const int t = r.Unit(targets[i]).GetTroopType();
                (t >= 6 && t <= 8 ? ship : land) = true;
            }
            if (land) g_GameSound.PlaySE(42, 0, 3, 0);
            if (ship) g_GameSound.PlaySE(45, 0, 4, 0);
        }
    }
    CUpdateScope update;
    windows.clear();
    flashWindow.reset();
}

// A shot at a place's works instead of a unit: it ends at a fixed point of the map and shakes the
// overlay. Any kind other than 6 is treated as 5.
void PlaySiegeCastleShot(int slot, CWarRecord& r, int kind, int area) {
    if (!Shown(r) || slot < 0 || slot >= WAR_UNIT_COUNT) return;
    kind = kind == 6 ? 6 : 5;
    const uint32_t first = kind == 5 ? 0x20000A6F : 0x20000A7F;
    const int sourceArea = r.Unit(slot).GetArea();
    CPoint points[WAR_UNIT_COUNT];
    uint32_t z[WAR_UNIT_COUNT];
    ComputeSiegeMarkerLayout(r, sourceArea, points, z);
    if (g_SiegeScreen->selectedArea != sourceArea) g_SiegeScreen->SelectArea(sourceArea);
    const int direction = sourceArea == area ? 0 : slot < WAR_UNITS_PER_SIDE ? 1 : -1;
    const int top = direction ? kMapTop : 0;
    const CPoint start{points[slot].x - 12, points[slot].y - 12 - top};
    const CPoint end{368 - 12, 248 - 12 - top + direction * kMapHeight};
    const int dir = nPixelDirection16(start.x, start.y, end.x, end.y) & 15;
    CutInStrip strip(first + static_cast<uint32_t>(dir), 88, 88);
    std::unique_ptr<CutInWindow> window;
    {
        CUpdateScope update;
        window = std::make_unique<CutInWindow>(&strip.surface, strip.Frame(0), CPoint{start.x, start.y + top}, true, 1);
    }
    g_GameSound.PlaySE(r.Unit(slot).GetTroopType() == 8 ? 44 : 41, 0, 2, 0);
    int counter = Rand(15);
    const int n = nGetSiegeFlightSteps(start.y - end.y);
    for (const SiegeFlightStep& step : PlanSiegeFlight(&start, &end, 1, direction)) {
        {
            CUpdateScope update;
            (*window)->SetPos(CPoint{((n - step.t) * start.x + step.t * end.x) / n,
                                     ((n - step.t) * start.y + step.t * end.y) / n + step.shift + top});
            (*window)->SetSourceRect(strip.Frame((counter++ / 5) % 3));
        }
        // The flight changes maps even when area is no selectable one; in that case the view
        // simply stays.
        if (step.switchedHere && area >= 0 && area <= AREA_RING) g_SiegeScreen->SelectArea(area);
        WaitSiegeCutIn(r, 1, 1);
        if (!Shown(r)) return;
    }
    g_GameSound.PlaySE(42, 0, 3, 0);
    if (CWindow* o = Overlay()) {
        const CPoint rest{o->x, o->y};
        for (int k = 0; k <= 8; ++k) {
            CUpdateScope update;
            // The stronger kind 6 moves the overlay by 2 pixels, kind 5 by 1.
            ShiftOverlay(rest, k % 2 ? (kind == 5 ? 1 : 2) : 0);
        }
        CUpdateScope update;
        ShiftOverlay(rest, 0);
    }
    CUpdateScope update;
    window.reset();
}

// Shows the volley of an order already carried out: the targets are the opposing camp's units in
// the area of the done position. With none there, nothing is shown.
void PlaySiegeOrderVolley(CWarRecord& r, int slot) {
    if (!Shown(r)) return;
    const int area = GetAreaOfPosition(r.Unit(slot).GetDonePosition());
    int targets[WAR_UNIT_COUNT];
    const int n = area <= AREA_RING ? ListCampUnitsInArea(r, area, targets, slot < WAR_UNITS_PER_SIDE ? 1 : 0) : 0;
    if (n > 0) PlaySiegeVolley(r, GetSiegeStanceFlag(r, slot), slot, targets, n, 0, 1);
}

void PlaySiegeTacticVolley(CWarRecord& r, int slot, const int* targets, int count, int kindFlag, int heavy) {
    if (count <= 0) return;
    // The heavy flag outranks the rest; otherwise either the caller's flag or the unit's stance is
    // enough for kind 1.
    const int kind = heavy ? 2 : kindFlag || GetSiegeStanceFlag(r, slot) ? 1 : 0;
    PlaySiegeVolley(r, kind, slot, targets, count, 0, 1);
}

void PlaySiegeShotA(CWarRecord& r, int slot, int target) {
    PlaySiegeVolley(r, 3 + GetSiegeStanceFlag(r, slot), slot, &target, 1, 0, 1);
}
void PlaySiegeFlashShot(CWarRecord& r, int slot, int target) {
    PlaySiegeVolley(r, 3 + GetSiegeStanceFlag(r, slot), slot, &target, 1, 1, 1);
}
void PlaySiegeShotB(CWarRecord& r, int slot, int target) {
    PlaySiegeVolley(r, 5 + GetSiegeStanceFlag(r, slot), slot, &target, 1, 0, 1);
}
void PlaySiegeUnitCastleShot(CWarRecord& r, int slot, int area) {
    PlaySiegeCastleShot(slot, r, 5 + GetSiegeStanceFlag(r, slot), area);
}

// ------------------------------------------------------------ bursts

void PlaySiegeUnitBurst(CWarRecord& r, const int* slots, int count, int sound) {
    // The stance icons would lie under the burst, so they go first; this function does not bring
    // them back.
    HideStanceIcons(slots, count);
    RunFrames(r, 0x20000AB5, 80, 80, slots, count, CPoint{-8, 0}, nullptr, sound, Frames(8), 150, false);
}

void PlaySiegeUnitBurstSmall(CWarRecord& r, const int* slots, int count, int sound) {
    HideStanceIcons(slots, count);
    RunFrames(r, 0x20000AB6, 64, 64, slots, count, CPoint{0, 11}, nullptr, sound, Frames(8), 150, false);
}

void PlaySiegeUnitBurst124(CWarRecord& r, int slot) { PlaySiegeUnitBurst(r, &slot, 1, 124); }

void PlaySiegeVolleyBursts(CWarRecord& r, int slot, const int* targets, int count) {
    if (!Shown(r)) return;
    const int type = r.Unit(slot).GetTroopType();
    // The flight is silent on landing because the bursts below bring their own sound.
    PlaySiegeVolley(r, type == 7 ? 4 : type == 8 ? 6 : 1, slot, targets, count, 0, 0);
    if (!Shown(r)) return;
    CutInStrip strip(0x20000AB0, 88, 88);
    g_GameSound.PlaySE(69, 0, 4, 0);
    std::vector<std::unique_ptr<CutInWindow>> windows;
    {
        CUpdateScope update;
        for (int i = 0; i < count; ++i)
            if (MarkerShown(targets[i])) {
                const CPoint m = MarkerPos(targets[i]);
                windows.push_back(std::make_unique<CutInWindow>(&strip.surface, strip.Frame(0),
                                                                CPoint{m.x - 12, m.y - 12}, false, 1));
            }
    }
    for (int k = 0; k < 8; ++k) {
        {
            CUpdateScope update;
            for (auto& w : windows) (*w)->SetSourceRect(strip.Frame(k));
        }
        WaitSiegeCutIn(r, 100, 1);
        if (!Shown(r)) return;
    }
    CUpdateScope update;
    windows.clear();
}

// Bursts follow one another, unlike the volley's, which run together: each shown unit takes ten
// frames of 100 ms, so three units need about three seconds.
void PlaySiegeFireBursts(CWarRecord& r, const int* slots, int count) {
    if (!Shown(r)) return;
    CutInStrip strip(0x20000AAF, 88, 88);
    for (int i = 0; i < count; ++i) {
        if (!MarkerShown(slots[i])) continue;
        const CPoint m = MarkerPos(slots[i]);
        std::unique_ptr<CutInWindow> w;
        {
            CUpdateScope update;
            w = std::make_unique<CutInWindow>(&strip.surface, strip.Frame(0), CPoint{m.x - 12, m.y - 12}, false, 1);
        }
        // Cycles through 2, 3 and 4, so that a burst does not cut off the sound of the one just
        // before.
        g_GameSound.PlaySE(70, 0, 2 + i % 3, 0);
        for (int k = 0; k < 10; ++k) {
            {
                CUpdateScope update;
                (*w)->SetSourceRect(strip.Frame(k));
            }
            WaitSiegeCutIn(r, 100, 1);
            if (!Shown(r)) return;
        }
        CUpdateScope update;
        w.reset();
    }
}

void PlaySiegeUnitBurstWide(CWarRecord& r, const int* slots, int count) {
    RunFrames(r, 0x20000ABD, 80, 80, slots, count, CPoint{-8, -8}, nullptr, 87, Frames(8), 100, true);
}

// Four blasts at fixed points, each starting four steps after the last. At step 5 the first shows
// frame 5 and the second frame 1, while the others are still hidden; the fourth runs from step 12
// to 19, which is why there are 20 steps.
void PlaySiegeCastleBursts(CWarRecord& r) {
    if (!Shown(r)) return;
    static const CPoint kPoints[4] = {{340, 298}, {448, 318}, {360, 322}, {428, 288}};
    CutInStrip strip(0x20000AB0, 88, 88);
    std::vector<std::unique_ptr<CutInWindow>> windows;
    {
        CUpdateScope update;
        for (const CPoint& p : kPoints)
            windows.push_back(
                std::make_unique<CutInWindow>(&strip.surface, strip.Frame(0), CPoint{p.x - 44, p.y - 44}, false, 0));
    }
    CWindow* o = Overlay();
    const CPoint rest = o ? CPoint{o->x, o->y} : CPoint{51, 153};
    for (int step = 0; step < 20; ++step) {
        {
            CUpdateScope update;
            for (int j = 0; j < 4; ++j) {
                const int k = step - 4 * j;
                (*windows[static_cast<size_t>(j)])->SetVisible(k >= 0 && k <= 7);
                if (k >= 0 && k <= 7) (*windows[static_cast<size_t>(j)])->SetSourceRect(strip.Frame(k));
                if (k == 0) g_GameSound.PlaySE(70, 0, 2 + (step / 4) % 3, 0);
            }
            ShiftOverlay(rest, step % 2 ? 2 : 0);
        }
        WaitSiegeCutIn(r, 100, 1);
        if (!Shown(r)) return;
    }
    CUpdateScope update;
    ShiftOverlay(rest, 0);
    windows.clear();
}

void PlaySiegeCastleCutIn56(CWarRecord& r) {
    // Frames 3..5 are played seven times in all between the opening and the closing frames, giving
    // 26 frames or 2.6 seconds.
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) order.insert(order.end(), {3, 4, 5});
    order.insert(order.end(), {6, 7});
    const CPoint at{352, 256};
    RunFrames(r, 0x20000AB9, 96, 96, nullptr, 0, CPoint{}, &at, 62, order, 100, false);
}

// Fades the unit out, plays two blasts with a shaking overlay, and fades it back in. Without a
// marker both fades are skipped and only the blasts are seen.
void PlaySiegeCastleCutIn57(CWarRecord& r, int slot) {
    if (!Shown(r)) return;
    CutInStrip strip(0x20000AB8, 100, 100);
    SiegeUnitMarker* marker = MarkerOf(slot);
    g_GameSound.PlaySE(72, 0, 2, 0);
    for (int opacity = 255; marker && opacity > 0; opacity = std::max(opacity - 2, 0)) {
        {
            CUpdateScope update;
            marker->SetOpacity(static_cast<uint8_t>(std::max(opacity - 2, 0)));
        }
        WaitSiegeCutIn(r, 10, 1);
        if (!Shown(r)) return;
        // Fetched again because the menu may have run during the wait; null ends the fade.
        marker = MarkerOf(slot);
    }
    std::unique_ptr<CutInWindow> w;
    {
        CUpdateScope update;
        w = std::make_unique<CutInWindow>(&strip.surface, strip.Frame(0), CPoint{350, 254}, false, 1);
    }
    CWindow* o = Overlay();
    const CPoint rest = o ? CPoint{o->x, o->y} : CPoint{51, 153};
    for (int pass = 0; pass < 2; ++pass) {
        g_GameSound.PlaySE(49, 0, 2, 0);
        for (int k = 0; k < 17; ++k) {
            {
                // Each frame lasts two steps; the 17th step would ask for frame 8, so it is held
                // at 7, the last.
                CUpdateScope update;
                (*w)->SetSourceRect(strip.Frame(std::min(k / 2, 7)));
                ShiftOverlay(rest, k % 2 ? 2 : 0);
            }
            WaitSiegeCutIn(r, 1, 1);
            if (!Shown(r)) return;
        }
    }
    {
        CUpdateScope update;
        ShiftOverlay(rest, 0);
        w.reset();
    }
    marker = MarkerOf(slot);
    for (int opacity = 0; marker && opacity < 255; opacity = std::min(opacity + 16, 255)) {
        {
            CUpdateScope update;
            marker->SetOpacity(static_cast<uint8_t>(std::min(opacity + 16, 255)));
        }
        WaitSiegeCutIn(r, 1, 1);
        if (!Shown(r)) return;
        marker = MarkerOf(slot);
    }
}

void PlaySiegeUnitCutIn58(CWarRecord& r, const int* slots, int count) {
    if (!Shown(r)) return;
    g_GameSound.PlaySE(73, 0, 2, 0);
    WaitSiegeCutIn(r, 500, 1);
    // The sound was started before the pause above, so 191 tells RunFrames to play none.
    RunFrames(r, 0x20000ABB, 96, 96, slots, count, CPoint{-16, -25}, nullptr, 191, Frames(8), 200, true);
}

void PlaySiegeUnitCutIn59(CWarRecord& r, const int* slots, int count) {
    if (!Shown(r)) return;
    CutInStrip strip(0x20000ABC, 64, 64);
    std::vector<std::unique_ptr<CutInWindow>> windows;
    {
        CUpdateScope update;
        for (int i = 0; i < count; ++i)
            if (MarkerShown(slots[i])) {
                const CPoint m = MarkerPos(slots[i]);
                windows.push_back(
                    std::make_unique<CutInWindow>(&strip.surface, strip.Frame(0), CPoint{m.x, m.y - 4}, false, 1));
            }
    }
    g_GameSound.PlaySE(57, 0, 2, 0);
    for (int k = 0; k < 8; ++k) {
        {
            CUpdateScope update;
            for (auto& w : windows) (*w)->SetSourceRect(strip.Frame(k));
        }
        WaitSiegeCutIn(r, 200, 1);
        if (!Shown(r)) return;
    }
    WaitSiegeCutIn(r, 400, 1);
    for (int k = 0; k < 16 && Shown(r); ++k) {
        {
            CUpdateScope update;
            // Goes from 255 down to 15 in 16 steps; the windows are then removed and not faded to
            // 0.
            for (auto& w : windows) (*w)->SetOpacity(static_cast<uint8_t>(255 - 16 * k));
        }
        WaitSiegeCutIn(r, 100, 1);
    }
    if (!Shown(r)) return;
    CUpdateScope update;
    windows.clear();
}

void PlaySiegeCastleCutIn60(CWarRecord& r) {
    if (!Shown(r)) return;
    g_GameSound.PlaySE(75, 0, 2, 0);
    WaitSiegeCutIn(r, 1500, 1);
    const CPoint at{336, 240};
    RunFrames(r, 0x20000ABA, 128, 128, nullptr, 0, CPoint{}, &at, 191, Frames(8), 200, true);
}

// Lowers the marker 16 pixels while the overlay is thinned to opacity 64, then brings the overlay
// back to full. The marker's new position and z order remain afterwards.
void SinkSiegeUnit(CWarRecord& r, int slot) {
    if (!Shown(r)) return;
    SiegeUnitMarker* marker = MarkerOf(slot);
    CWindow* o = Overlay();
    if (!marker) return;
    {
        CUpdateScope update;
        if (o) o->SetOpacity(64);
        marker->SetZOrder(271 + static_cast<uint32_t>(slot));
    }
    g_GameSound.PlaySE(58, 0, 2, 0);
    const CPoint start = marker->GetPosition();
    const int x = start.x, y = start.y;
    for (int k = 0; k <= 8; ++k) {
        {
            CUpdateScope update;
            // Blends in eighths from the starting height: from y = 200, k = 4 gives 208 and k = 8
            // gives 216.
            marker->MoveTo(x, (k * (y + 16) + (8 - k) * y) / 8);
        }
        WaitSiegeCutIn(r, 50, 1);
        if (!Shown(r)) return;
    }
    // Counts in eighths of opacity: 512 / 8 is the 64 set above, and eight additions of 191 reach
    // 2040 / 8 = 255 exactly.
    for (int v = 512; v <= 2040 && o; v += 191) {
        {
            CUpdateScope update;
            o->SetOpacity(static_cast<uint8_t>(std::min(v / 8, 255)));
        }
        WaitSiegeCutIn(r, 50, 1);
        if (!Shown(r)) return;
    }
}

// Moves the marker down to the blast, shakes the overlay, and returns the marker to its place. The
// heavy form uses another strip, two passes and a shake of 2 pixels instead of 1.
void PlaySiegeDiveBlast(CWarRecord& r, int slot, int heavy) {
    if (!Shown(r)) return;
    SiegeUnitMarker* marker = MarkerOf(slot);
    if (!marker) return;
    CutInStrip strip(heavy ? 0x20000AB8 : 0x20000AB7, 100, 100);
    CWindow* o = Overlay();
    const CPoint rest = o ? CPoint{o->x, o->y} : CPoint{51, 153};
    const CPoint start = marker->GetPosition();
    const int x = start.x, y = start.y;
    uint32_t z = 0;
    std::unique_ptr<CutInWindow> blast;
    {
        CUpdateScope update;
        // Raised to the level of the cut-in windows for the dive; the value returned is set again
        // at the end.
        z = marker->SetZOrder(341);
        blast = std::make_unique<CutInWindow>(&strip.surface, strip.Frame(0), CPoint{x - 18, 264}, false, 0);
    }
    const int dive = rest.y + 152;
    for (int k = 0; k <= 8; ++k) {
        {
            CUpdateScope update;
            marker->MoveTo(x, (k * dive + (8 - k) * y) / 8);
        }
        WaitSiegeCutIn(r, 1, 1);
        if (!Shown(r)) return;
    }
    g_GameSound.PlaySE(48, 0, 2, 0);
    for (int pass = 0; pass < (heavy ? 2 : 1); ++pass) {
        if (heavy) g_GameSound.PlaySE(49, 0, 3, 0);
        for (int k = 0; k <= 16; ++k) {
            {
                CUpdateScope update;
                // The marker drifts up 8 pixels during a pass, and the second heavy pass begins
                // from the full depth again.
                marker->MoveTo(x, ((16 - k) * dive + k * (dive - 8)) / 16);
                ShiftOverlay(rest, k % 2 ? (heavy ? 2 : 1) : 0);
                (*blast)->SetVisible(1);
                (*blast)->SetSourceRect(strip.Frame(std::min(k / 2, 7)));
            }
            WaitSiegeCutIn(r, 1, 1);
            if (!Shown(r)) return;
        }
    }
    {
        CUpdateScope update;
        ShiftOverlay(rest, 0);
        blast.reset();
    }
    // Read back from the marker, so the way home starts where the last pass left it, 8 pixels
    // above the deepest point.
    const int from = marker->GetPosition().y;
    for (int k = 0; k <= 8; ++k) {
        {
            CUpdateScope update;
            marker->MoveTo(x, (k * y + (8 - k) * from) / 8);
        }
        WaitSiegeCutIn(r, 1, 1);
        if (!Shown(r)) return;
    }
    CUpdateScope update;
    marker->SetZOrder(z);
    marker->MoveTo(x, y);
}

// Fades marker a out in 32 steps, blinks b, then fades a in again. The blink may select b's area,
// so a's marker is looked up anew before it returns.
void PlaySiegeSwapFade(CWarRecord& r, int a, int b) {
    if (!Shown(r)) return;
    g_GameSound.PlaySE(54, 0, 2, 0);
    SiegeUnitMarker* w = MarkerOf(a);
    for (int opacity = 255; w && opacity > 0 && Shown(r); opacity = std::max(opacity - 8, 0)) {
        {
            CUpdateScope update;
            w->SetOpacity(static_cast<uint8_t>(std::max(opacity - 8, 0)));
        }
        WaitSiegeCutIn(r, 10, 1);
        w = MarkerOf(a);
    }
    BlinkSiegeUnit(r, b);
    w = MarkerOf(a);
    for (int opacity = 0; w && opacity < 255 && Shown(r); opacity = std::min(opacity + 8, 255)) {
        {
            CUpdateScope update;
            w->SetOpacity(static_cast<uint8_t>(std::min(opacity + 8, 255)));
        }
        WaitSiegeCutIn(r, 10, 1);
        w = MarkerOf(a);
    }
}
