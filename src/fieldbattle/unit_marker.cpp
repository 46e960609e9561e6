/*
 * Draws and moves the marker of one battle unit. Create comes first, since the drawing and showing
 * calls return early without its windows and surfaces. The setters record row, colour and light
 * and redraw what they affect, while Refresh compares the unit's record with what was last drawn
 * and repaints only the differences. Positions run from the hex to an anchor on the map canvas and
 * from there, less the view's scroll, to each window. Show has the last word on visibility, so
 * Refresh ends by calling it.
 */
#include "fieldbattle/unit_marker.h"

#include "engine/surface.h"
#include "engine/window.h"
#include "fieldbattle/battle_pictures.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "ui/picture_window.h"

#include <algorithm>

namespace {

// The key uses bit 15, which no RGB555 colour needs. CopyOver masks that bit off each pixel it
// writes, so a drawn black (0x0000) cannot be mistaken for a clear pixel.
constexpr uint16_t kClear = 0x8000;

// The windows' places around the anchor.
constexpr CPoint kFigureAt{4, 16}, kEffectAt{0, 0}, kFlagAt{35, 0}, kPlateAt{8, 44}, kIconAt{40, 44}, kBadgeAt{56, 44};
// A status icon drawn as a strip of square frames (the stance sheets the
// siege animates) shows its first frame over the unit's picture.
constexpr CPoint kFramedIconAt{8, 8};
constexpr int kPlateW = 28, kPlateH = 14;

// The caller owns the surface; the marker's own are freed in Destroy.
CSurface* NewKeyedSurface(int w, int h) {
    CSurface* s = new CSurface;
    s->bCreate(kFormat555, CSize{w, h}, nullptr, nullptr, 0, nullptr, 0);
    s->SetColourKey16(kClear);
    s->FillRect(nullptr, kClear);
    return s;
}

CWindow* NewMarkerWindow(CFieldBattleMap* screen, uint32_t z, int w, int h) {
    CWindow* win = new CWindow;
    win->Init(z, CRect(0, 0, w, h), screen, 255);
    win->SetVisible(0);
    // Only the map's band between the header and the hint bar shows them.
    win->SetClip(FieldMapViewRect(), screen);
    win->Attach();
    return win;
}

}  // namespace

// Both sides are clipped pixel by pixel, so the rectangle may hang over the edge of the picture or
// of the surface; the parts outside are skipped.
void CopyOver(CSurface* dest, const CSurface* pic, int x, int y, const CRect& from, int raise) {
    if (!dest || !pic || !pic->pixels) return;
    for (int j = 0; j < from.h; ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= dest->height || from.y + j < 0 || from.y + j >= pic->height) continue;
        uint16_t* row = dest->Row16(ty);
        for (int i = 0; i < from.w; ++i) {
            const int tx = x + i;
            const CPoint at{from.x + i, from.y + j};
            if (tx < 0 || tx >= dest->width || at.x < 0 || at.x >= pic->width) continue;
            // An 8-bit picture's alpha is by palette index, a 16-bit one's by pixel.
            const size_t alphaAt =
                pic->Format() == kFormat8 ? pic->Row8(at.y)[at.x] : static_cast<size_t>(at.y) * pic->width + at.x;
            // An alpha plane takes precedence over a colour key, and there is no blending: alpha
            // 127 is clear, 128 is drawn solid.
            const bool clear =
                pic->HasAlpha() ? pic->alphaPlane[alphaAt] < 128 : pic->HasKey() && pic->bIsKeyPixel(at) != 0;
            if (clear) continue;
            uint16_t c16 = static_cast<uint16_t>(pic->GetPixel16(at) & 0x7FFF);
            if (raise) {
                int rgb[3] = {(c16 >> 10) & 31, (c16 >> 5) & 31, c16 & 31};
                // Works on each 5-bit channel: 15 becomes 19 when raised (15 + 16 / 4) and 7 when
                // lowered; 31 raised stays 31.
                for (int& c : rgb) c = raise > 0 ? c + (31 - c) / 4 : c / 2;
                c16 = static_cast<uint16_t>(rgb[0] << 10 | rgb[1] << 5 | rgb[2]);
            }
            row[tx] = c16;
        }
    }
}

void CUnitMarker::Create(int s, int u, CFieldBattleMap* screen, uint32_t z) {
    // Makes Create usable on a marker that is already built, without leaking its windows and
    // surfaces.
    Destroy();
    side = s;
    unit = u;
    m_screen = screen;
    m_figureSurface = NewKeyedSurface(FIELD_UNIT_CELL_W, FIELD_UNIT_CELL_H);
    m_plateSurface = NewKeyedSurface(kPlateW, kPlateH);
    // The order of z sets what covers what: the effect lies lowest, then figure, flag and plate,
    // with icon and badge sharing the top level.
    m_effect = NewMarkerWindow(screen, z, 64, 64);
    m_picture = NewMarkerWindow(screen, z + 1, FIELD_UNIT_CELL_W, FIELD_UNIT_CELL_H);
    m_picture->SetSurface(m_figureSurface, nullptr);
    m_flag = NewMarkerWindow(screen, z + 2, 20, 44);
    m_flagSurface = NewKeyedSurface(20, 44);
    m_plate = NewMarkerWindow(screen, z + 3, kPlateW, kPlateH);
    m_plate->SetSurface(m_plateSurface, nullptr);
    m_icon = NewMarkerWindow(screen, z + 4, 16, 16);
    m_badge = NewMarkerWindow(screen, z + 4, 12, 12);
    hex = HexPoint{-1, -1};
    statusIcon = 167;
    m_iconAt = kIconAt;
    shownSoldiers = shownMorale = -1;
    // Values that no real state takes, so the first Refresh draws figure and plate. The light uses
    // -2 because -1 already means dimmed.
    m_drawnRow = m_drawnFacing = -1;
    m_drawnLit = -2;
    m_shown = 0;
}

void CUnitMarker::Destroy() {
    for (CWindow** w : {&m_picture, &m_effect, &m_flag, &m_plate, &m_icon, &m_badge}) {
        // Windows that do not exist are skipped, so Destroy may run on a marker never created, or
        // twice, as it does when the destructor follows an explicit call.
        if (!*w) continue;
        (*w)->Detach();
        (*w)->surface = nullptr;
        delete static_cast<CListElement*>(*w);
        *w = nullptr;
    }
    // The surfaces go after the windows, so no window is left showing a freed one.
    DeleteSurface(m_figureSurface);
    DeleteSurface(m_plateSurface);
    DeleteSurface(m_flagSurface);
    m_screen = nullptr;
    m_shown = 0;
}

void CUnitMarker::Place(CWindow* w, int dx, int dy) const {
    if (!w || !m_screen) return;
    const CPoint o = m_screen->GetViewOrigin();
    // For example, with the anchor at (300, 200) and the view scrolled to (100, 50), the flag's
    // offset of (35, 0) puts it at (235, 150).
    w->SetPosXY(anchor.x + dx - o.x, anchor.y + dy - o.y);
}

void CUnitMarker::SetAnchor(CPoint canvasPoint) {
    anchor = canvasPoint;
    FollowView();
}

// Has to be called after each scroll, because the windows hold screen positions and not canvas
// ones.
void CUnitMarker::FollowView() {
    Place(m_picture, kFigureAt.x, kFigureAt.y);
    Place(m_effect, kEffectAt.x, kEffectAt.y);
    Place(m_flag, kFlagAt.x, kFlagAt.y);
    Place(m_plate, kPlateAt.x, kPlateAt.y);
    Place(m_icon, m_iconAt.x, m_iconAt.y);
    Place(m_badge, kBadgeAt.x, kBadgeAt.y);
}

void CUnitMarker::MoveToHex(int x, int y) {
    hex = IsOnMap(x, y) ? HexPoint{x, y} : HexPoint{-1, -1};
    if (!IsOnMap(x, y)) {
        // Leaving the map also clears the shown state, so a marker that comes back onto it stays
        // hidden until Show is called again.
        Show(0);
        return;
    }
    SetAnchor(FieldHexAnchor(x, y));
}

void CUnitMarker::SetKindRow(int kind, int water) {
    int row = kind;
    if (!IsNavalKind(kind) && water) row = 9;
    else if (IsNavalKind(kind) && !water) row = 10;
    // The drawn row is tested as well, because after Create kindRow may already match while
    // nothing has been drawn yet.
    if (row == kindRow && m_drawnRow == row) return;
    kindRow = row;
    DrawFigure();
}

void CUnitMarker::SetColour(int c) {
    colour = c;
    DrawFlag();
}

void CUnitMarker::DrawFlag() {
    CSurface* flags = m_screen ? m_screen->GetPictureById(FIELD_PIC_BANNERS) : nullptr;
    if (!m_flag || !flags) return;
    // A row of flags per camp: the player's own side, his allies, the others.
    const int row = colour == MARKER_OWN ? 0 : colour == MARKER_TEAM ? 1 : 2;
    const CRect from(0, row * 44, 20, 44);
    // A flag at normal light shows its part of the shared sheet directly; only the dimmed one
    // needs a copy of its own to darken.
    if (m_lit >= 0 || !m_flagSurface) {
        m_flag->SetSurface(flags, &from);
    } else {
        // The flag of a dimmed unit is dimmed with it.
        m_flagSurface->FillRect(nullptr, kClear);
        CopyOver(m_flagSurface, flags, 0, 0, from, -1);
        m_flagSurface->SetDirty(1);
        m_flag->SetSurface(m_flagSurface, nullptr);
    }
    m_flag->InvalidateIfShown();
}

void CUnitMarker::SetLit(int lit) {
    if (lit == m_lit) return;
    const int dimmedBefore = m_lit < 0;
    m_lit = lit;
    DrawFigure();
    // The flag looks the same plain or lit, so it is redrawn only on going into or out of the
    // dimmed state.
    if (dimmedBefore != (lit < 0)) DrawFlag();
}

void CUnitMarker::DrawFigure() {
    if (!m_figureSurface || !m_screen) return;
    CSurface* sheet = m_screen->GetPictureById(FIELD_PIC_UNITS);
    m_figureSurface->FillRect(nullptr, kClear);
    // Notes what the surface now holds; Refresh compares these with the current values to decide
    // on a redraw.
    m_drawnRow = kindRow;
    m_drawnFacing = facing;
    m_drawnLit = m_lit;
    // A lit figure has its colours raised a quarter toward white, a dimmed
    // one (a unit that cannot be chosen now) lowered halfway to black.
    if (sheet)
        CopyOver(m_figureSurface, sheet, 0, 0,
                 CRect(facing * FIELD_UNIT_CELL_W, kindRow * FIELD_UNIT_CELL_H, FIELD_UNIT_CELL_W, FIELD_UNIT_CELL_H),
                 m_lit);
    m_figureSurface->SetDirty(1);
    if (m_picture) m_picture->InvalidateIfShown();
}

void CUnitMarker::DrawPlate(int soldiers, int morale, int ally) {
    CSurface* s = m_plateSurface;
    if (!s || !m_screen) return;
    s->FillRect(nullptr, kClear);
    if (CSurface* plate = m_screen->GetPictureById(FIELD_PIC_PLATE)) CopyOver(s, plate, 0, 0, plate->GetBounds());
    // Up to four digits of the soldiers, right-aligned, no leading zeros.
    if (CSurface* font = m_screen->GetPictureById(FIELD_PIC_DIGITS)) {
        int digits[4];
        const int n = FieldPlateDigits(soldiers, digits);
        // Each place is 6 pixels wide and glyphs sit 8 apart in the font: 850 has three digits, so
        // they land at x 8, 14 and 20, and the 5 is cut from x 40.
        for (int i = 0; i < n; ++i) CopyOver(s, font, 2 + 6 * (4 - n + i), 1, CRect(8 * digits[i], 0, 6, 10));
    }
    const int bar = FieldMoraleBarWidth(morale);
    if (bar > 0)
        if (CSurface* pic = m_screen->GetPictureById(ally ? FIELD_PIC_MORALE_OWN : FIELD_PIC_MORALE_ENEMY))
            CopyOver(s, pic, 1, 11, CRect(0, 0, bar, 3));
    shownSoldiers = soldiers;
    shownMorale = morale;
    s->SetDirty(1);
    if (m_plate) m_plate->InvalidateIfShown();
}

void CUnitMarker::Refresh() {
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    if (!u || !m_picture) return;
    if (m_drawnRow != kindRow || m_drawnFacing != facing || m_drawnLit != m_lit) DrawFigure();
    // The player's own side and his team share one morale bar picture; only the enemy colour gets
    // the other.
    const int ally = colour != MARKER_ENEMY;
    if (u->GetSoldiers() != shownSoldiers || u->morale != shownMorale) DrawPlate(u->GetSoldiers(), u->morale, ally);
    const int icon = FieldMarkerStatusIcon(*u);
    if (icon != statusIcon) {
        statusIcon = icon;
        if (icon != 167)
            if (CSurface* pic = m_screen->GetPicture(icon)) {
                // A picture wider than high is taken as a strip: a 96 by 16 one shows its first 16
                // by 16 square. Its place differs from a plain icon's, so the window is placed
                // again below.
                if (pic->width > pic->height) {
                    const CRect frame(0, 0, pic->height, pic->height);
                    m_icon->SetSurface(pic, &frame);
                    m_icon->SetSizeWH(pic->height, pic->height);
                    m_iconAt = kFramedIconAt;
                } else {
                    m_icon->SetSurface(pic, nullptr);
                    m_icon->SetSizeWH(pic->width, pic->height);
                    m_iconAt = kIconAt;
                }
                Place(m_icon, m_iconAt.x, m_iconAt.y);
            }
    }
    m_badgeShown = u->IsOnField() && u->badge ? 1 : 0;
    if (m_badgeShown)
        if (CSurface* pic = m_screen->GetPictureById(FIELD_PIC_BADGE)) {
            m_badge->SetSurface(pic, nullptr);
            m_badge->SetSizeWH(pic->width, pic->height);
        }
    // Applies the current shown state again, since the icon or badge may have appeared or gone.
    Show(m_shown);
}

void CUnitMarker::Show(int shown) {
    m_shown = shown && IsOnMap(hex.x, hex.y) ? 1 : 0;
    // Create builds all six windows together, so testing the figure's is enough for the rest.
    if (!m_picture) return;
    m_picture->SetVisible(m_shown);
    m_flag->SetVisible(m_shown && m_flag->surface);
    m_plate->SetVisible(m_shown);
    // An icon number of 167 means there is nothing to show; the surface is tested too, as the
    // picture may not have been found.
    m_icon->SetVisible(m_shown && statusIcon != 167 && m_icon->surface);
    m_badge->SetVisible(m_shown && m_badgeShown);
    m_effect->SetVisible(0);
}
