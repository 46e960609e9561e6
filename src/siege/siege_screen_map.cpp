// The siege screen's map: its picture sets, the unit markers of seven layers,
// the selected area with its markers laid out, and the works with their
// flags, hit areas and the works view's frames.
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "info/panel_frame.h"
#include "info/window_parts.h"
#include "shell/game_shell.h"
#include "siege/siege.h"
#include "siege/siege_screen.h"
#include "siege/siege_work_points.h"
#include "ui/animation_timers.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/sprite_window.h"
#include "world/ids.h"
#include "world/place.h"

#include <algorithm>

namespace {

// Draws the map part of a siege screen: surfaces are loaded into picture arrays, unit markers are
// assembled from windows fed by those arrays, and the screen's methods rebuild the view from the
// war record. SelectArea hides the old area first and then shows the chosen one with its units,
// while RedrawMap places the flags, frames and hit areas of the works. In both, the mode decides
// what can be clicked, and the pick values narrow this in the two pick modes. Markers keep only a
// pointer to the picture array, so it has to be loaded before Create and outlive them.
constexpr uint16_t kClear = 0x8000;
constexpr CRect kMapRect(51, 153, 698, 404);

// Marker picture indexes.
enum : int {
    kFigures = 0,
    // Indexes 1 to 9 have no names because they are computed: relation r has its unit sheet at 3r
    // + 1, the hover palette at 3r + 2 and the selected palette at 3r + 3, so the enemy (2) uses
    // 7, 8 and 9.
    kBanners = 10,
    kBannerHover = 11,
    kBannerSelected = 12,
    kDigits = 13,
    kMoraleOwnFill = 14,
    kMoraleOwnBack = 15,
    kMoraleEnemyFill = 16,
    kMoraleEnemyBack = 17,
    kControlMark = 18,
    kStanceFirst = 19,
};
// The order must follow the indexes above, since the loader pairs id and index by position.
constexpr uint32_t kMarkerIds[SIEGE_MARKER_PICTURES] = {
    0x20000ACA, 0x20000AC7, 0x20000AC8, 0x20000AC9, 0x20000AC1, 0x20000AC2, 0x20000AC3, 0x20000AC4,
    0x20000AC5, 0x20000AC6, 0x20000ABE, 0x20000ABF, 0x20000AC0, 0x20000A1D, 0x20000A15, 0x20000A16,
    0x20000A17, 0x20000A18, 0x20000A21, 0x20000A1F, 0x20000A24, 0x20000A25};

// The caller owns the returned surface. A picture that fails to load becomes null, which the
// drawing helpers below skip, and the zero key is set only on 8-bit surfaces.
CSurface* Load(uint32_t id, int keyZero) {
    CSurface* s = new CSurface;
    if (!LoadArchiveImage(s, id, 0)) {
        delete s;
        return nullptr;
    }
    if (keyZero && s->Format() == kFormat8) s->SetColourKey8(0);
    return s;
}

// Any place that is neither a mountain fort nor a sea fort counts as a castle.
int FortKind(int place) { return bIsMountainFortId(place) ? 1 : bIsSeaFortId(place) ? 2 : 0; }

// A new layer is parked at (800, 600), the point used for "not on the map", and stays hidden until
// it is moved and shown.
CWindow* NewLayer(uint32_t z, int w, int h, CNode* parent) {
    CWindow* win = new CWindow;
    win->Init(z, CRect(800, 600, w, h), parent, 255);
    win->SetVisible(0);
    return win;
}

CPictureWindow* NewCanvasLayer(uint32_t z, int w, int h, CNode* parent) {
    auto* win = new CPictureWindow;
    win->CreateSurface(CPoint{800, 600}, z, kFormat555, CSize{w, h}, parent, nullptr, nullptr, nullptr, 0, 0);
    if (CSurface* s = win->OwnedSurface()) {
        // A 555 colour uses only the low 15 bits, so 0x8000 can mark empty pixels without matching
        // a colour drawn with its top bit clear.
        s->SetColourKey16(kClear);
        s->FillRect(nullptr, kClear);
    }
    win->SetVisible(0);
    return win;
}

CSpriteWindow* NewSprite(uint32_t z, int w, int h, CAnimationTimer* timer, CNode* parent) {
    auto* win = new CSpriteWindow;
    win->Create(CRect(800, 600, w, h), z, timer, parent);
    return win;
}

// Points a sprite at one row of a sheet, originY pixels down. It runs again on each change of
// look, so the window is attached only the first time.
void SetSheet(CSpriteWindow* win, CSurface* sheet, int w, int h, uint32_t frames, int originY) {
    if (!win || !sheet) return;
    win->SetTrack(sheet, CSize{w, h}, frames, nullptr);
    if (SpriteTrackRecord* t = win->PrimaryTrack()) {
        // The clamp keeps a negative row from wrapping to a huge unsigned offset.
        t->originY = static_cast<uint32_t>(std::max(originY, 0));
        t->flags |= SpriteTrackRecord::kLoop;
    }
    win->RefreshFrame();
    if (!win->bIsAttached()) win->AttachAnimated(1);
}

void Blit(CSurface* dest, const CSurface* src, int x, int y, const CRect& from) {
    if (!dest || !src) return;
    // The target takes the source's size, so nothing is scaled.
    const CRect to(x, y, from.w, from.h);
    dest->Blit(const_cast<CSurface*>(src), &to, &from, 255);
}

}  // namespace

// ------------------------------------------------------------ picture sets

void LoadSiegeMarkerPictures(CSurface* (&pictures)[SIEGE_MARKER_PICTURES]) {
    for (int i = 0; i < SIEGE_MARKER_PICTURES; ++i) {
        // The old picture is released first, so each entry must be null or an owned surface on
        // entry.
        DeleteSurface(pictures[i]);
        // Only the digits and the four morale bar pictures, 13 to 17, ask for the zero key; they
        // are the ones blitted onto the marker canvases.
        pictures[i] = Load(kMarkerIds[i], i >= kDigits && i <= kMoraleEnemyBack);
        // The stance icons glow: their sheets add their light to the marker.
        if (i >= kStanceFirst && pictures[i]) pictures[i]->flags |= kSurfaceAdditive;
    }
}

void LoadSiegeCastlePictures(CSurface* (&pictures)[SIEGE_CASTLE_PICTURES], const CWarRecord& record) {
    for (CSurface*& s : pictures) DeleteSurface(s);
    const int place = record.GetPlaceId();
    const int kind = FortKind(place), scale = GetPlaceById(place).GetScaleClass();
    // The castle's pictures carry no colour key: the area pictures are cut
    // out by their own alpha, which also makes their hit test.
    pictures[0] = Load(0x21000001u + static_cast<uint32_t>(record.GetLayoutCategory()), 0);
    pictures[1] = Load(0x21000018u, 0);
    for (int a = 0; a < 6; ++a) {
        const uint32_t v = static_cast<uint32_t>(GetSiegeCastleVariant(kind, scale, a));
        for (int j = 0; j < 3; ++j) {
            // Each area has three pictures for its standing work at 2 + 3a and three for the
            // broken one at 20 + 3a, so area 2 fills 8 to 10 and 26 to 28. For variant 0 the ids
            // run from 0x21000033 and from 0x2100003F.
            pictures[2 + 3 * a + j] = Load(0x21000033u + 3 * v + static_cast<uint32_t>(j), 0);
            pictures[20 + 3 * a + j] = Load(0x2100003Fu + 3 * v + static_cast<uint32_t>(j), 0);
        }
    }
    pictures[38] = Load(0x210000F3u, 0);
}

int bShowsSiegeLowerMap(int place) {
    if (bIsSeaFortId(place)) return 1;
    // A castle by the water: foothold 0 (harbour), the two low bits of the
    // first byte of its place state row.
    return bIsCastleId(place) && GetPlaceById(place).GetFoothold() == 0 ? 1 : 0;
}

// ------------------------------------------------------------ markers

void SiegeUnitMarker::Init() { *this = SiegeUnitMarker{}; }

void SiegeUnitMarker::Create(uint32_t z, CSurface* const* pics, CAnimationTimer* t, CNode* parent) {
    // Creating a marker again first drops its old windows.
    Destroy();
    pictures = pics;
    timer = t;
    figure = NewSprite(z, 54, 28, t, parent);
    unitPicture = NewLayer(z, 64, 64, parent);
    banner = NewSprite(z, 20, 44, t, parent);
    troopsCanvas = NewCanvasLayer(z, 28, 10, parent);
    moraleCanvas = NewCanvasLayer(z, 32, 8, parent);
    controlMark = NewLayer(z, 16, 16, parent);
    stanceIcon = NewSprite(z, 48, 48, t, parent);
    if (pictures) {
        SetSheet(figure, pictures[kFigures], 54, 28, 6, 0);
        SetSheet(banner, pictures[kBanners], 20, 44, 6, 0);
        if (pictures[kControlMark]) {
            const CRect all(0, 0, 16, 16);
            controlMark->SetSurface(pictures[kControlMark], &all);
        }
    }
    // The sprites are attached by SetSheet instead, the stance icon only when a stance first gives
    // it a sheet.
    for (CWindow* w :
         {unitPicture, static_cast<CWindow*>(troopsCanvas), static_cast<CWindow*>(moraleCanvas), controlMark})
        w->Attach();
    shown = 0;
    // This also hides the sprites, which NewSprite does not do.
    SetShown(0);
}

// Only the windows are deleted; the pictures and the timer belong to the caller.
void SiegeUnitMarker::Destroy() {
    DeleteOwnedWindow(figure);
    DeleteOwnedWindow(unitPicture);
    DeleteOwnedWindow(banner);
    DeleteOwnedWindow(troopsCanvas);
    DeleteOwnedWindow(moraleCanvas);
    DeleteOwnedWindow(controlMark);
    DeleteOwnedWindow(stanceIcon);
}

void SiegeUnitMarker::SetFromUnit(const CWarRecord& record, int slot) {
    SiegeMarkerLook look;
    if (!GetSiegeMarkerLook(record, slot, look)) {
        SetShown(0);
        return;
    }
    const WarUnitRecord& u = record.Unit(slot);
    // The mark shows on a unit the player may command that is not yet commanded. It is set before
    // SetLook, whose final SetShown reads it.
    markWanted = CanPlayerCommandSiegeUnit(slot, record) && !u.bIsCommanded() ? 1 : 0;
    // SetLook ends by showing the marker, so the earlier state is saved and put back; refreshing a
    // hidden marker must not reveal it.
    const int keep = shown;
    SetLook(look.relation, look.troopType, look.bannerRow, u.GetTroops(), u.morale, look.stanceIcon);
    SetShown(keep);
}

void SiegeUnitMarker::SetLook(int rel, int type, int row, int n, int m, int icon) {
    // The relation is clamped because it picks the unit sheet and palettes by index.
    relation = std::clamp(rel, 0, 2);
    troopType = type;
    bannerRow = row;
    troops = n;
    morale = m;
    stance = icon;
    // Without pictures the values are kept but nothing is drawn or shown.
    if (!pictures) return;
    SetSheet(figure, pictures[kFigures], 54, 28, 6, troopType * 28);
    if (CSurface* sheet = pictures[3 * relation + 1]) {
        // Each troop type is a 64-pixel row: type 2 starts at y 128.
        const CRect cell(0, troopType * 64, 64, 64);
        unitPicture->SetSurface(sheet, &cell);
    }
    SetSheet(banner, pictures[kBanners], 20, 44, 6, bannerRow * 44);
    if (CSurface* s = troopsCanvas->OwnedSurface()) {
        s->FillRect(nullptr, kClear);
        int digits[4];
        const int count = GetSiegeTroopDigits(troops, digits);
        // Digit cells lie 8 pixels apart in the sheet but are drawn 7 apart: a 3 is cut from x 24,
        // and four digits exactly fill the 28-pixel canvas.
        for (int i = 0; i < count; ++i) Blit(s, pictures[kDigits], 7 * i, 0, CRect(8 * digits[i], 0, 7, 10));
        troopsCanvas->SetSurfaceDirty(1);
    }
    if (CSurface* s = moraleCanvas->OwnedSurface()) {
        s->FillRect(nullptr, kClear);
        const bool enemy = relation == 2;
        Blit(s, pictures[enemy ? kMoraleEnemyBack : kMoraleOwnBack], 0, 0, CRect(0, 0, 27, 4));
        const int fill = GetSiegeMoraleFill(morale);
        // The fill is laid over the full-width back and cut to its length, so the rest of the back
        // stays visible.
        if (fill > 0) Blit(s, pictures[enemy ? kMoraleEnemyFill : kMoraleOwnFill], 0, 0, CRect(0, 0, fill, 4));
        moraleCanvas->SetSurfaceDirty(1);
    }
    // Stances 1 to 3 map to pictures 19 to 21. Recomputing this on each look also undoes an
    // earlier HideStanceIcon.
    iconWanted = stance >= 1 && stance <= 3 && pictures[kStanceFirst + stance - 1] ? 1 : 0;
    if (iconWanted) SetSheet(stanceIcon, pictures[kStanceFirst + stance - 1], 48, 48, 5, 0);
    // This comes after the SetSheet calls because it holds the tracks they set up.
    if (!timer || !timer->running) HoldStill();
    // The highlight palette depends on the relation, which may just have changed, so it is applied
    // again.
    SetHighlight(highlight);
    shown = 1;
    SetShown(1);
}

// Derives each layer's state from the shown flag, the stored opacity and the two wanted flags.
// Code that changes one of these fields directly must call this afterwards for it to take effect.
void SiegeUnitMarker::SetShown(int flag) {
    shown = flag ? 1 : 0;
    auto apply = [&](CWindow* w, bool wanted) {
        if (!w) return;
        const bool on = shown && wanted;
        w->SetOpacity(on ? opacity : 0);
        w->SetVisible(on ? 1 : 0);
    };
    apply(figure, true);
    apply(unitPicture, true);
    apply(banner, true);
    apply(troopsCanvas, true);
    apply(moraleCanvas, true);
    apply(controlMark, markWanted != 0);
    apply(stanceIcon, iconWanted != 0);
}

void SiegeUnitMarker::SetOpacity(uint8_t value) {
    // The value is kept while the marker is hidden and used when it is next shown.
    opacity = value;
    SetShown(shown);
}

void SiegeUnitMarker::HideStanceIcon() {
    iconWanted = 0;
    SetShown(shown);
}

uint32_t SiegeUnitMarker::SetZOrder(uint32_t z) {
    // Before Create there is no figure and the result is 0.
    const uint32_t old = figure ? figure->zOrder : 0;
    for (CWindow* w : {static_cast<CWindow*>(figure), unitPicture, static_cast<CWindow*>(banner),
                       static_cast<CWindow*>(troopsCanvas), static_cast<CWindow*>(moraleCanvas), controlMark,
                       static_cast<CWindow*>(stanceIcon)})
        if (w) w->SetZOrder(z);
    return old;
}

void SiegeUnitMarker::SetHighlight(int state) {
    highlight = state;
    if (!pictures || !unitPicture || !banner) return;
    const CSurface* unitPalette = nullptr;
    const CSurface* bannerPalette = nullptr;
    if (state == 1 || state == 2) {
        // State 1 is hover and 2 is selected: an enemy marker under the cursor takes its palette
        // from 3 * 2 + 1 + 1 = 8. Any other state, or a missing picture, removes the override.
        unitPalette = pictures[3 * relation + 1 + state];
        bannerPalette = pictures[state == 1 ? kBannerHover : kBannerSelected];
    }
    unitPicture->SetPaletteOverride(unitPalette ? unitPalette->palette : nullptr);
    banner->SetPaletteOverride(bannerPalette ? bannerPalette->palette : nullptr);
}

// The point is the top left corner of the unit picture; the other layers stand at fixed offsets
// from it.
void SiegeUnitMarker::MoveTo(int px, int py) {
    auto put = [&](CWindow* w, int dx, int dy) {
        if (w) w->SetPosXY(px + dx, py + dy);
    };
    put(figure, 12, 36);
    put(unitPicture, 0, 0);
    put(banner, 35, 0);
    put(troopsCanvas, 7, 48);
    put(moraleCanvas, 7, 58);
    put(controlMark, 35, 43);
    put(stanceIcon, 5, 6);
}

CPoint SiegeUnitMarker::GetPosition() const {
    // The unit picture has offset (0, 0), so this returns the point last given to MoveTo.
    return unitPicture ? CPoint{unitPicture->x, unitPicture->y} : CPoint{800, 600};
}

void SiegeUnitMarker::HoldStill() {
    for (CSpriteWindow* w : {figure, banner, stanceIcon}) {
        // A sprite without a track is skipped, such as the stance icon of a unit that never had a
        // stance.
        if (!w || !w->PrimaryTrack()) continue;
        w->PrimaryTrack()->flags |= SpriteTrackRecord::kHeld;
        w->SetFrames(w == stanceIcon ? 2 : 0, 0xFFFFFFFFu);
    }
}

// Only lifts the hold; the frame is not reset.
void SiegeUnitMarker::Run() {
    for (CSpriteWindow* w : {figure, banner, stanceIcon})
        if (w && w->PrimaryTrack()) w->PrimaryTrack()->flags &= static_cast<uint8_t>(~SpriteTrackRecord::kHeld);
}

// ------------------------------------------------------------ the map

uint32_t CSiegeScreen::MatchUnit(int slot) const {
    // The finders take signed values, so the pick list is copied; pickCount must not exceed 40.
    // Callers test the result against pickCount, so a negative answer cast to unsigned also reads
    // as no match.
    int values[40];
    for (uint32_t i = 0; i < pickCount; ++i) values[i] = static_cast<int>(pickValues[i]);
    // The pick flag also carries the camp: 4 gives camp 0 and 5 gives camp 1.
    const int camp = pickFlag >= 5 ? 1 : 0;
    const int n = static_cast<int>(pickCount);
    if (mode == SIEGE_MODE_POSITION_PICK)
        return static_cast<uint32_t>(FindEnemyPositionOfUnit(*record, camp, values, n, slot));
    if (mode == SIEGE_MODE_UNIT_PICK)
        return static_cast<uint32_t>(FindTacticTargetOfUnit(*record, camp, values, n, slot));
    return pickCount;
}

// Works like MatchUnit, but compares the area with the listed values alone, without a camp.
uint32_t CSiegeScreen::MatchArea(int area) const {
    int values[40];
    for (uint32_t i = 0; i < pickCount; ++i) values[i] = static_cast<int>(pickValues[i]);
    const int n = static_cast<int>(pickCount);
    if (mode == SIEGE_MODE_POSITION_PICK) return static_cast<uint32_t>(FindWorkTargetIndex(values, n, area));
    if (mode == SIEGE_MODE_UNIT_PICK) return static_cast<uint32_t>(FindWorkCodeIndex(values, n, area));
    return pickCount;
}

void CSiegeScreen::SelectArea(int area) {
    if (!record) return;
    CUpdateScope batch;
    selectedArea = area;
    DrawAreaCaption();
    if (overlay) {
        overlay->SetVisible(0);
        overlay->SetEnabled(0);
    }
    if (lowerMap) lowerMap->SetVisible(0);
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) {
        markers[slot].SetShown(0);
        if (unitHits[slot]) {
            unitHits[slot]->SetVisible(0);
            unitHits[slot]->SetEnabled(0);
        }
    }
    HideSiegeUnitPanel(unitPanel);
    HideSiegeWorkPanel(workPanel);
    // The check comes after everything has been hidden, so AREA_NONE or another area out of range
    // leaves an empty map.
    if (area < 0 || area > AREA_RING) return;
    if (area < AREA_RING && overlay) {
        // A standing work uses the first picture set and a broken one the second: area 4 takes
        // picture 14 or 32. The ring has no such picture, so its overlay stays hidden.
        const int index = record->Header().GetWork(area) > 0 ? 3 * area + 2 : 3 * area + 20;
        if (CSurface* pic = castlePictures[index]) {
            const CRect all(0, 0, pic->width, pic->height);
            overlay->SetSurface(pic, &all);
            overlay->SetSizeWH(pic->width, pic->height);
        }
        overlay->SetPaletteOverride(nullptr);
        const bool picking = mode == SIEGE_MODE_POSITION_PICK || mode == SIEGE_MODE_UNIT_PICK;
        const bool offered = picking && MatchArea(area) < pickCount;
        overlay->SetEnabled(offered ? 1 : 0);
        // The area can be clicked only when a pick offers it. During a pick an area not offered is
        // dimmed to 96 of 255; in other modes it is drawn in full.
        overlay->SetOpacity(picking && !offered ? 96 : 255);
        overlay->SetVisible(1);
    }
    if ((area == AREA_BACK_GATE || area == AREA_RING) && lowerMap && bShowsSiegeLowerMap(record->GetPlaceId()))
        lowerMap->SetVisible(1);
    CPoint points[WAR_UNIT_COUNT];
    uint32_t zOrders[WAR_UNIT_COUNT];
    ComputeSiegeMarkerLayout(*record, area, points, zOrders);
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) {
        SiegeUnitMarker& m = markers[slot];
        m.SetZOrder(zOrders[slot]);
        // The loop above cleared the shown flag and SetFromUnit preserves it, so the marker stays
        // hidden until it has its place and opacity.
        m.SetFromUnit(*record, slot);
        m.SetHighlight(0);
        m.MoveTo(points[slot].x, points[slot].y);
        const bool onMap = points[slot].x < 800;
        bool offered = false;
        switch (mode) {
        // These modes make every unit on the map clickable, deployment only those the player
        // commands, and a pick only those matching its values. Battle and works modes offer none.
        case SIEGE_MODE_COUNCIL:
        case SIEGE_MODE_ORDERS:
        case SIEGE_MODE_BATTLE_MENU: offered = true; break;
        case SIEGE_MODE_DEPLOYMENT: offered = CanPlayerCommandSiegeUnit(slot, *record) != 0; break;
        case SIEGE_MODE_POSITION_PICK:
        case SIEGE_MODE_UNIT_PICK: offered = MatchUnit(slot) < pickCount; break;
        default: break;
        }
        // Dimming is limited to modes where the player chooses among units, so markers in battle
        // keep full opacity though they are not clickable.
        const bool dims =
            mode == SIEGE_MODE_DEPLOYMENT || mode == SIEGE_MODE_POSITION_PICK || mode == SIEGE_MODE_UNIT_PICK;
        m.opacity = dims && !offered ? 96 : 255;
        // The layout point has the last word: a slot at x 800 or beyond is hidden whatever its
        // unit.
        m.SetShown(onMap ? 1 : 0);
        if (CControl* hit = unitHits[slot]) {
            hit->SetPosXY(points[slot].x + 12, points[slot].y + 32);
            hit->SetVisible(onMap && offered ? 1 : 0);
            hit->SetEnabled(onMap && offered ? 1 : 0);
        }
    }
}

void CSiegeScreen::RedrawMap() {
    if (!record) return;
    CUpdateScope batch;
    const WarHeaderRecord& h = record->Header();
    const int layout = record->GetLayoutCategory();
    if (worksCanvas && worksCanvas->OwnedSurface()) {
        worksCanvas->OwnedSurface()->FillRect(nullptr, kClear);
        worksCanvas->SetSurfaceDirty(1);
    }
    for (CWindow* f : workFlags)
        if (f) f->SetVisible(0);
    // A layout category outside the table has no points, so no flags are placed.
    if (layout < kSiegeLayoutCount) {
        for (int w = 0; w < WAR_WORK_COUNT; ++w) {
            // Flags mark broken works: those present with no durability left.
            if (!h.IsWorkPresent(w) || h.GetWork(w) != 0) continue;
            for (int j = 0; j < 2; ++j) {
                const CPoint p = GetSiegeWorkPoint(layout, w, j);
                if (p.x >= 800 || !workFlags[2 * w + j]) continue;
                // Flag 2w + j belongs to point j of work w, so the second point of work 3 uses
                // flag 7.
                workFlags[2 * w + j]->SetPos(p);
                workFlags[2 * w + j]->SetVisible(1);
            }
        }
    }
    // A player in neither camp sees the works as a defender.
    const int camp = record->GetPlayerCamp() == WAR_CAMP_NONE ? 0 : record->GetPlayerCamp();
    for (int i = 0; i < 12; ++i) {
        CControl* hit = workHits[i];
        if (!hit) continue;
        hit->SetVisible(0);
        hit->SetEnabled(0);
        // The hit areas use the same numbering backwards: 7 gives work 3, point 1. A point at x
        // 800 leaves its hit area hidden.
        const CPoint p = GetSiegeWorkPoint(layout, i / 2, i % 2);
        if (p.x >= 800) continue;
        hit->SetPos(p);
        if (mode != SIEGE_MODE_WORKS) continue;
        hit->SetVisible(1);
        hit->SetEnabled(1);
        if (CSurface* s = worksCanvas ? worksCanvas->OwnedSurface() : nullptr) {
            const CRect box(p.x, p.y, 64, 48);
            // In 555 colours 0x001F is blue, for works held by the player's camp, and 0x7C00 is
            // red, for the others.
            s->FrameRect(&box, GetSiegeAreaHolder(*record, i / 2) == camp ? 0x001F : 0x7C00, 2);
        }
    }
    const bool works = mode == SIEGE_MODE_WORKS;
    // The works view lifts the backdrop and canvas from 256 to 366 and the flags from 261 to 371,
    // so the flags stay five above the canvas. Leaving the mode needs another redraw to lower them
    // again.
    if (backdrop) backdrop->SetZOrder(works ? 366 : 256);
    if (worksCanvas) {
        worksCanvas->SetZOrder(works ? 366 : 256);
        worksCanvas->SetVisible(works ? 1 : 0);
    }
    for (CWindow* f : workFlags)
        if (f) f->SetZOrder(works ? 371 : 261);
    if (castlePanel) castlePanel->Show(works ? 1 : 0);
}
