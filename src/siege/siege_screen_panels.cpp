// What the siege screen writes in words and numbers: the top panel, the map
// frame with the castle strip, the area caption, the castle panel of the
// works view, the unit and work hover panels and which command buttons show.
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/info_panel.h"
#include "info/panel_frame.h"
#include "siege/panel_drawing.h"
#include "siege/siege.h"
#include "siege/siege_screen.h"
#include "ui/decorations.h"
#include "ui/format_ring.h"
#include "ui/frame_box.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Paints the siege screen's panels and sets the state of its buttons from the war record and the
// current mode. Pictures come from one shared array filled by LoadSiegeInterfacePictures, which
// has to run before the panels can show them; the hover panels load and own their pictures between
// their Create and Destroy calls. Drawing puts picture pieces on a panel's back surface and text
// on its top surface, bars being laid as an empty track with the filled part over it.
// RefreshCommands decides which buttons show, and it updates an area button's fields before having
// it redraw its faces.
constexpr uint16_t kValueColour = 0x1084, kLabelColour = 0x0D40;

// The position in this table is the index the drawing code uses, such as 26 for the area caption's
// durability bar and 27 for its background. An id inserted in the middle would shift each later
// picture, so new ones belong at the end.
constexpr uint32_t kInterfaceIds[SIEGE_INTERFACE_PICTURES] = {
    0x2100001A, 0x2100001B, 0x2100001C, 0x2100001D, 0x20000A0A, 0x20000A0B, 0x20000A0C, 0x20000A0D,
    0x210000F5, 0x2100001E, 0x2100001F, 0x21000020, 0x2100002D, 0x2100002E, 0x21000021, 0x21000022,
    0x21000023, 0x21000024, 0x21000025, 0x21000026, 0x21000027, 0x21000028, 0x21000029, 0x2100002A,
    0x2100002B, 0x2100002C, 0x2100002F, 0x21000030, 0x20000A1D};

// The caller owns the surface returned. A picture that cannot be loaded gives null, which Put and
// PutWhole skip, so the panel is still drawn without it. Colour 0 becomes transparent only in
// 8-bit pictures.
CSurface* Load(uint32_t id, int keyZero) {
    CSurface* s = new CSurface;
    if (!LoadArchiveImage(s, id, 0)) {
        delete s;
        return nullptr;
    }
    if (keyZero && s->Format() == kFormat8) s->SetColourKey8(0);
    return s;
}

void Put(CSurface* dest, const CSurface* src, int x, int y, const CRect& from) {
    if (!dest || !src || from.w <= 0 || from.h <= 0) return;
    DrawPicturePart(dest, *src, from, CPoint{x, y});
}

void PutWhole(CSurface* dest, const CSurface* src, int x, int y) {
    // The source is tested here as well as in Put because its width and height are read before Put
    // is called.
    if (src) Put(dest, src, x, y, CRect(0, 0, src->width, src->height));
}

// Glyphs are half as wide as high, so size 16 takes 8 pixels per byte and a two-byte Big5
// character fills 16. The width sums below rest on this.
void Glyphs(CTextPrinter& p, int glyph) { p.SetGlyphSize(CSize{glyph / 2, glyph}); }

// A faction's emblem (16 wide) and name centred in 112 pixels.
void PrintFaction(CTextPrinter& printer, CSurface* pictures, int faction, int x, int y) {
    if (!bIsValidFactionId(faction)) return;
    const std::string name = GetFactionById(faction).GetNameText();
    const int32_t emblem = GetFactionEmblemImageId(faction);
    // A four-byte name with an emblem is 32 + 16 = 48 wide and starts 32 pixels into the 112;
    // without the emblem it starts at 40.
    const int w = 8 * static_cast<int>(name.size()) + (emblem != -1 ? 16 : 0);
    int at = x + (112 - w) / 2;
    if (emblem != -1) {
        DrawPictureAt(pictures, CPoint{at, y}, static_cast<uint32_t>(emblem));
        at += 16;
    }
    printer.PrintAtXY(at, y, name.c_str());
}


}  // namespace

void LoadSiegeInterfacePictures(CSurface* (&pictures)[SIEGE_INTERFACE_PICTURES]) {
    for (int i = 0; i < SIEGE_INTERFACE_PICTURES; ++i) {
        // Releasing the old picture first lets the whole set be loaded again. Each entry must
        // therefore be null or a live surface on entry.
        DeleteSurface(pictures[i]);
        // Picture 27, the caption background, is the one loaded without a transparent colour.
        pictures[i] = Load(kInterfaceIds[i], i != 27);
    }
}

// Reasons count from 1, so order 1 with reason 2 gives 12467. Zero means there is no message,
// either because nothing was refused or because the order is unknown.
uint32_t GetSiegeOrderRefusalMessage(int order, int reason) {
    static constexpr uint32_t kFirst[3] = {12460, 12465, 12471};
    return order >= 0 && order < 3 && reason > 0 ? kFirst[order] + static_cast<uint32_t>(reason) : 0;
}

// ------------------------------------------------------------ top panel

void DrawSiegeTopPanel(CPanelFrame& panel, const CWarRecord& record, int x, int y,
                       CSurface* const (&pics)[SIEGE_INTERFACE_PICTURES]) {
    CSurface* back = panel.BackSurface();
    CSurface* top = panel.TopSurface();
    if (!back || !top) return;
    // Tells whether side 0 is on the player's side. It picks the source row in the bar pictures,
    // so the same camp's bar changes its look with the player's allegiance.
    const bool defends = bIsFriendlySide(record, 0) != 0;
    PutWhole(back, pics[0], x, y);
    PutWhole(back, pics[1], x + 272, y);
    PutWhole(back, pics[defends ? 3 : 2], x, y + 40);
    CTextPrinter printer(top);
    Glyphs(printer, 16);
    printer.SetColour(kValueColour);
    // Month and day are counted from 0 in the calendar, as are the days of the war below, hence
    // the added 1.
    printer.PrintfAt(x + 12, y + 10, Big5C("%4d年%2d月%2d日"), GetYear(), GetMonth() + 1, GetDay() + 1);
    printer.PrintfAt(x + 124, y + 10, Big5C("(第%u天)"), static_cast<uint32_t>(record.Header().GetDays() + 1));
    // The clamp keeps the index within pictures 4 to 7, one for each weather.
    const int weather = std::clamp(GetWeather(), 0, 3);
    PutWhole(back, pics[4 + weather], x + 212, y + 8);
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(x + 284, y + 10, Big5C("戰況"));
    Put(back, pics[8], x + 322, y + 10, CRect(0, defends ? 96 : 16, 116, 16));
    // The bar shows the score of camp 1, with 0 at the half-way point of its 116 pixels; the fill
    // is laid over the track drawn just before.
    const int fill = GetSiegeSituationFill(nGetSiegeScore(record, 1));
    if (fill > 0) Put(back, pics[8], x + 322, y + 10, CRect(0, defends ? 112 : 0, fill, 16));
    printer.SetColour(kValueColour);
    printer.PrintAtXY(x + 176, y + 49, Big5C("對"));
    printer.PrintAtXY(x + 168, y + 69, Big5C("士卒"));
    // Camp 1 is drawn on the left and camp 0 on the right, with the faction taken from the side of
    // the same number.
    for (int camp = 1; camp >= 0; --camp) {
        PrintFaction(printer, top, record.Side(camp == 1 ? 1 : 0).GetOwnerFactionId(), camp == 1 ? x + 34 : x + 222,
                     y + 49);
        const int troops = record.nGetCampTroops(camp);
        const int w = GetSiegeTroopBarFill(troops);
        if (camp == 1) {
            printer.PrintfAt(x + 12, y + 69, "%5u", static_cast<uint32_t>(troops));
            // The left bar keeps its right end at x + 163 and grows leftwards, so both its
            // position and its source column move with the width: w = 40 draws at x + 123 from
            // column 66. The right bar simply starts at x + 205.
            if (w > 0) Put(back, pics[9], x + 163 - w, y + 69, CRect(106 - w, defends ? 32 : 0, w, 16));
        } else {
            printer.PrintfAt(x + 316, y + 69, "%u", static_cast<uint32_t>(troops));
            if (w > 0) Put(back, pics[9], x + 205, y + 69, CRect(0, defends ? 16 : 48, w, 16));
        }
    }
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(x + 14, y + 94, Big5C("體力"));
    const int me = GetProtagonistId();
    if (bIsPersonId(me)) {
        const CPerson& p = GetPerson(me);
        const int health = p.nGetHealth();
        printer.SetColour(kValueColour);
        printer.PrintfAt(x + 138, y + 94, "%3u", static_cast<uint32_t>(std::max(health, 0)));
        // The scale starts at 2 rather than 0, so a sliver of the bar remains even at health 0.
        const int w = static_cast<int>(Interpolate(2, 88, static_cast<uint32_t>(std::clamp(health, 0, 100)), 100));
        Put(back, pics[p.bIsIll() ? 11 : 10], x + 48, y + 94, CRect(0, 0, w, 16));
    }
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(x + 180, y + 94, Big5C("糧草"));
    const int player = record.GetPlayerSide();
    printer.SetColour(kValueColour);
    // A player without a side has a side number outside the range; the figures are then left out
    // instead of reading a side that does not exist.
    if (player < WAR_SIDE_COUNT) {
        uint32_t p = static_cast<uint32_t>(std::max(record.Side(player).GetProvisions(), 0));
        // Only sides 0 and 1 add a camp's stock to what their own army carries. Both the total and
        // the days are worked out from this sum.
        if (player <= 1) p += record.GetCampProvisions(player);
        printer.PrintfAt(x + 212, y + 94, "%8u", p);
        if (p > 0) {
            // The soldiers counted are those of the player's own side, while the troop bars above
            // show whole camps.
            const uint32_t soldiers = static_cast<uint32_t>(std::max(record.Side(player).GetArmySoldiers(), 0));
            printer.PrintfAt(x + 276, y + 94, Big5C("(%u日分)"), GetSiegeProvisionDays(p, soldiers));
        } else {
            printer.PrintAtXY(x + 276, y + 94, Big5C("(糧草用盡)"));
        }
    }
}

void CSiegeScreen::RedrawTopPanel() {
    if (!topPanel || !topPanel->bIsCreated() || !record) return;
    CUpdateScope batch;
    // The layers keep what was last drawn, so they are emptied before the text and pictures are
    // written again; otherwise new numbers would print over the old ones.
    topPanel->ClearTop();
    topPanel->ClearMiddle();
    topPanel->ClearText();
    if (CSurface* back = topPanel->BackSurface()) back->Clear(nullptr);
    DrawSiegeTopPanel(*topPanel, *record, 8, 8, interfacePictures);
    topPanel->Show(1);
}

// ------------------------------------------------------------ map frame

int GetSiegeCastleStripPieces(int scale, int framed, int (&pictures)[6], int (&xs)[6]) {
    // The order of the pieces is the order of drawing. Class 2 with framed set gives pictures 22,
    // 21, 21, 24 at x 67, 151, 319, 151. Class 3 needs five entries, within the six the arrays
    // hold, and an unknown class gives none.
    if (scale < 0 || scale > 3) return 0;
    int n = 0;
    pictures[n] = 22;
    xs[n++] = framed ? 67 : 64;
    // The row is the scale class and only its first entries, as many as the class number, are
    // read; the zeros are padding.
    static constexpr int kFramedWalls[4][3] = {{0, 0, 0}, {151, 0, 0}, {151, 319, 0}, {151, 319, 403}};
    static constexpr int kCompactWalls[4][3] = {{0, 0, 0}, {145, 0, 0}, {145, 307, 0}, {145, 307, 388}};
    for (int i = 0; i < scale; ++i) {
        pictures[n] = 21;
        xs[n++] = framed ? kFramedWalls[scale][i] : kCompactWalls[scale][i];
    }
    if (scale == 0) {
        pictures[n] = 23;
        xs[n++] = framed ? 151 : 146;
    } else {
        pictures[n] = framed ? 24 : 25;
        // Entry 1 is the first wall, so the closing piece lands on that wall and, being last, is
        // drawn over it. This holds only because a class above 0 has at least one wall.
        xs[n++] = xs[1];
    }
    return n;
}

void DrawSiegeCastleStrip(const CWarRecord& record, int framed, CSurface* const (&pics)[SIEGE_INTERFACE_PICTURES],
                          CSurface* surface, const CPoint& point) {
    int pictures[6], xs[6];
    const int n = GetSiegeCastleStripPieces(GetPlaceById(record.GetPlaceId()).GetScaleClass(), framed, pictures, xs);
    for (int i = 0; i < n; ++i) PutWhole(surface, pics[pictures[i]], point.x + xs[i], point.y + 18);
}

void CSiegeScreen::DrawMapFrame() {
    if (!mapFrame || !mapFrame->bIsCreated() || !record) return;
    CUpdateScope batch;
    CSurface* back = mapFrame->BackSurface();
    CSurface* top = mapFrame->TopSurface();
    DrawFramedPanel(back, {0, 0, 712, 418, 0});
    // The map shows through the panel's middle.
    if (back) {
        // The hole leaves a 7 pixel border all round: 712 - 14 = 698 and 418 - 14 = 404. It must
        // be filled before the plates below are drawn, since they lie inside it and would be wiped
        // out.
        const CRect hole(7, 7, 698, 404);
        back->FillRect(&hole, 0x8000);
        back->SetColourKey16(0x8000);
    }
    Put(back, interfacePictures[12], 13, 16, CRect(0, 0, 192, 32));
    Put(back, interfacePictures[13], 24, 52, CRect(0, 0, 104, 24));
    CTextPrinter big(top);
    Glyphs(big, 24);
    big.SetColour(kValueColour);
    big.PrintfAligned(2, 106, 20, "%s", GetPlaceById(record->GetPlaceId()).GetName().c_str());
    CTextPrinter printer(top);
    Glyphs(printer, 16);
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(35, 56, Big5C("防禦度"));
    printer.SetColour(kValueColour);
    printer.PrintfAt(91, 56, "%3u", static_cast<uint32_t>(record->Header().startDefence));
    const int scale = GetPlaceById(record->GetPlaceId()).GetScaleClass();
    const CPoint ring = GetSiegeAreaButtonPoint(scale, AREA_RING);
    // The strip hangs from the ring button, so it moves left with the buttons as the castle grows:
    // class 0 starts it at x 238, class 3 at x 112. Moving the button in GetSiegeAreaButtonPoint
    // moves the castle too.
    DrawSiegeCastleStrip(*record, 1, interfacePictures, back, CPoint{ring.x - 44, ring.y - 146});
    mapFrame->Show(1);
}

// Repeats the name and defence plates of the map frame, each 5 pixels further left and 8 higher.
// It neither clears the panel nor shows it, so calling it again on a filled panel prints over the
// old text.
void CSiegeScreen::DrawCastlePanel() {
    if (!castlePanel || !castlePanel->bIsCreated() || !record) return;
    CSurface* back = castlePanel->BackSurface();
    Put(back, interfacePictures[12], 8, 8, CRect(0, 0, 192, 32));
    Put(back, interfacePictures[13], 19, 44, CRect(0, 0, 104, 24));
    CTextPrinter big(castlePanel->TopSurface());
    Glyphs(big, 24);
    big.SetColour(kValueColour);
    big.PrintfAligned(2, 101, 12, "%s", GetPlaceById(record->GetPlaceId()).GetName().c_str());
    CTextPrinter printer(castlePanel->TopSurface());
    Glyphs(printer, 16);
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(30, 48, Big5C("防禦度"));
    printer.SetColour(kValueColour);
    printer.PrintfAt(86, 48, "%3u", static_cast<uint32_t>(record->Header().startDefence));
}

void CSiegeScreen::DrawAreaCaption() {
    if (!areaCaption || !areaCaption->bIsCreated() || !record) return;
    CUpdateScope batch;
    // Hidden first, so that with no work selected the early return leaves no caption of the
    // previous area on the screen.
    areaCaption->Show(0);
    if (selectedArea < 0 || selectedArea > AREA_MAIN_KEEP) return;
    areaCaption->ClearTop();
    areaCaption->ClearMiddle();
    areaCaption->ClearText();
    CSurface* back = areaCaption->BackSurface();
    if (back) back->Clear(nullptr);
    PutWhole(back, interfacePictures[27], 0, 0);
    CTextPrinter printer(areaCaption->TopSurface());
    Glyphs(printer, 16);
    // The name's one-pixel white shadow: the name printed first one pixel
    // right and down.
    printer.SetColour(0x7FFF);
    const char* name = GetSiegeAreaLabel(selectedArea);
    printer.PrintfAligned(2, 33, 3, "%s", name);
    printer.SetColour(kValueColour);
    printer.PrintfAligned(2, 32, 2, "%s", name);
    const bool defends = bIsFriendlySide(*record, 0) != 0;
    Put(back, interfacePictures[26], 64, 2, CRect(0, 32, 104, 16));
    // Durability is measured against the defence at the start of the siege, so the bar shrinks as
    // the work is damaged while its full length stays the same.
    const int fill = GetSiegeDurabilityFill(record->Header().GetWork(selectedArea), record->Header().startDefence);
    if (fill > 0) Put(back, interfacePictures[26], 64, 2, CRect(0, defends ? 0 : 16, fill, 16));
    areaCaption->Show(1);
}

// ------------------------------------------------------------ hover panels

void CreateSiegeUnitPanel(SiegeUnitPanel& panel, CNode* parent) {
    DestroySiegeUnitPanel(panel);
    // The four backgrounds are indexed by state: add 2 when a stance is running and 1 when the
    // unit is delegated. ShowSiegeUnitPanel relies on this order.
    for (int i = 0; i < 4; ++i) panel.backs[i] = Load(0x20000A02u + static_cast<uint32_t>(i), 0);
    panel.pips = Load(0x20000A10u, 1);
    panel.frame = new CPanelFrame;
    panel.frame->bCreate(CRect(0, 0, 240, 248), 386, 387, 388, parent);
    panel.frame->Show(0);
}

// Background 0 is for a player in camp 1 and background 1 for everyone else. The two bars use the
// same archive images as interface pictures 26 and 9 but are separate surfaces, so destroying this
// panel leaves the screen's own set alone.
void CreateSiegeWorkPanel(SiegeWorkPanel& panel, CNode* parent) {
    DestroySiegeWorkPanel(panel);
    panel.backs[0] = Load(0x21000031u, 0);
    panel.backs[1] = Load(0x21000032u, 0);
    panel.bars[0] = Load(0x2100002Fu, 1);
    panel.bars[1] = Load(0x2100001Eu, 1);
    panel.frame = new CPanelFrame;
    panel.frame->bCreate(CRect(0, 0, 368, 80), 386, 387, 388, parent);
    panel.frame->Show(0);
}

void DestroySiegeUnitPanel(SiegeUnitPanel& panel) {
    for (CSurface*& s : panel.backs) DeleteSurface(s);
    DeleteSurface(panel.pips);
    if (panel.frame) {
        // The frame is taken down before it is deleted, and the pointer is cleared so that a
        // second call, or the one at the start of Create, skips it.
        panel.frame->Destroy();
        delete panel.frame;
        panel.frame = nullptr;
    }
}

void DestroySiegeWorkPanel(SiegeWorkPanel& panel) {
    for (CSurface*& s : panel.backs) DeleteSurface(s);
    for (CSurface*& s : panel.bars) DeleteSurface(s);
    if (panel.frame) {
        panel.frame->Destroy();
        delete panel.frame;
        panel.frame = nullptr;
    }
}

void HideSiegeUnitPanel(SiegeUnitPanel& panel) {
    if (panel.frame) panel.frame->Show(0);
}

void HideSiegeWorkPanel(SiegeWorkPanel& panel) {
    if (panel.frame) panel.frame->Show(0);
}

// The panel is 240 by 248, centred on x within 16 to 544, and sits 32 below the point unless it
// would pass y 600. At y 320 it goes to 352; at 321 it flips above, to 41.
CPoint GetSiegeUnitPanelPoint(int x, int y) {
    const int px = std::clamp(x - 120, 16, 784 - 240);
    const int py = y + 32 + 248 > 600 ? y - 248 - 32 : y + 32;
    return CPoint{px, py};
}

// Here the place above is preferred: y 112 puts the 80 high panel at 16, while y 111 would put it
// at 15, so it goes below at 143 instead.
CPoint GetSiegeWorkPanelPoint(int x, int y) {
    const int px = std::clamp(x - 184, 16, 784 - 368);
    const int py = y - 80 - 16 < 16 ? y + 32 : y - 80 - 16;
    return CPoint{px, py};
}

void ShowSiegeUnitPanel(SiegeUnitPanel& panel, int x, int y, const CWarRecord& record, int slot) {
    if (!panel.frame || !panel.frame->bIsCreated()) return;
    const WarUnitRecord& u = record.Unit(slot);
    // Hiding matters here: a plain return would leave the panel of the unit last pointed at on the
    // screen.
    if (u.person >= 1100) {
        HideSiegeUnitPanel(panel);
        return;
    }
    CUpdateScope batch;
    panel.frame->ClearTop();
    panel.frame->ClearMiddle();
    panel.frame->ClearText();
    CSurface* back = panel.frame->BackSurface();
    CSurface* middle = panel.frame->MiddleSurface();
    CSurface* top = panel.frame->TopSurface();
    const int t = u.GetStance(), c = u.GetStanceDays();
    // Either 20 or 0. The lines from the troop figures down add it to make room for the stance
    // line at y 78, and the test for a running stance comes from the same value so that text and
    // background agree.
    const int o = GetSiegeUnitPanelShift(u);
    const bool stance = o != 0;
    // Delegated means the player has the right to command this unit but it is not marked as
    // commanded.
    const bool delegated = CanPlayerCommandSiegeUnit(slot, record) && !u.bIsCommanded();
    if (back) back->Clear(nullptr);
    PutWhole(back, panel.backs[(stance ? 2 : 0) + (delegated ? 1 : 0)], 0, 0);
    CTextPrinter printer(top);
    Glyphs(printer, 16);
    const int side = slot / WAR_UNITS_PER_SIDE;
    const int faction = record.Side(side).GetOwnerFactionId();
    if (bIsValidFactionId(faction)) {
        const std::string name = GetFactionById(faction).GetNameText();
        const int32_t emblem = GetFactionEmblemImageId(faction);
        // The plate is 24 wide plus 8 per byte of the name, and 16 more for an emblem, so a
        // four-byte name with emblem needs 72.
        const CRect plate(10, 8, (emblem != -1 ? 40 : 24) + 8 * static_cast<int>(name.size()), 24);
        DrawDecoration(middle, 15, &plate, 255);
        if (emblem != -1) DrawPictureAt(top, CPoint{22, 10}, static_cast<uint32_t>(emblem));
        printer.SetColour(kValueColour);
        printer.PrintAtXY(emblem != -1 ? 38 : 22, 10, name.c_str());
    }
    printer.SetColour(kValueColour);
    printer.PrintAtXY(22, 35, GetArmySlotLabel(slot % WAR_UNITS_PER_SIDE));
    const std::string full = bIsAnyPersonId(u.person) ? GetAnyPersonById(u.person).GetFullName() : std::string();
    printer.PrintAtXY(78, 35, full.c_str());
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(22, 58, Big5C("特技"));
    const int m = u.GetTacticPointsMax(), n = u.GetTacticPoints();
    // One pip for each point of the maximum: the first n use the left half of the picture, the
    // rest the right half. The numbers that follow start after the last pip.
    for (int i = 0; i < m; ++i) Put(top, panel.pips, 58 + 16 * i, 58, CRect(i < n ? 0 : 16, 0, 16, 16));
    printer.SetColour(kValueColour);
    printer.PrintfAt(58 + 16 * m + (m > 0 ? 2 : 0), 58, "%u/%u", static_cast<uint32_t>(n), static_cast<uint32_t>(m));
    if (stance) {
        static constexpr int kTactics[5] = {0, 33, 34, 42, 11};
        std::string name;
        // A stance above 4 has no entry in the table and prints an empty name. The length is
        // bounded at 15 bytes, so the copy does not depend on a terminating zero within them.
        if (t <= 4) name.assign(GetTacticRecord(kTactics[t]).name, strnlen(GetTacticRecord(kTactics[t]).name, 15));
        printer.PrintfAt(22, 78, Big5C("%s(剩下%u回合)"), name.c_str(), static_cast<uint32_t>(c));
    }
    const char* labels[4] = {"士卒", "訓練度", "士氣", "戰功"};
    // Training belongs to the army of the whole side; the other three values are the unit's own.
    // Negative values are printed as 0, since the unsigned format would turn them into huge
    // numbers.
    const int values[4] = {u.GetTroops(), record.Side(side).GetArmyTraining(), u.morale, u.merit};
    for (int i = 0; i < 4; ++i) {
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(126, 83 + 24 * i + o, Big5C(labels[i]));
        printer.SetColour(kValueColour);
        printer.PrintfAt(182, 83 + 24 * i + o, "%4u", static_cast<uint32_t>(std::max(values[i], 0)));
    }
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(126, 179 + o, Big5C("配置"));
    printer.SetColour(kValueColour);
    printer.PrintfAligned(1, 214, 179 + o, "%s", GetSiegeAreaLabel(u.GetArea()));
    if (delegated) printer.PrintAtXY(126, 203 + o, Big5C("委任中"));
    DrawFramedPortrait(top, CPoint{22, 82 + o}, u.person);
    const CPoint at = GetSiegeUnitPanelPoint(x, y);
    panel.frame->MoveTo(at.x, at.y);
    panel.frame->Show(1);
}

// Compares the two camps within a single work. The panel is filled completely before it is moved
// and shown, so it appears at the new place with the new contents.
void ShowSiegeWorkPanel(SiegeWorkPanel& panel, int x, int y, const CWarRecord& record, int work) {
    if (!panel.frame || !panel.frame->bIsCreated()) return;
    CUpdateScope batch;
    panel.frame->ClearTop();
    panel.frame->ClearMiddle();
    panel.frame->ClearText();
    CSurface* back = panel.frame->BackSurface();
    CSurface* top = panel.frame->TopSurface();
    const bool attacks = record.GetPlayerCamp() == 1;
    if (back) back->Clear(nullptr);
    PutWhole(back, panel.backs[attacks ? 0 : 1], 0, 0);
    CTextPrinter printer(top);
    Glyphs(printer, 16);
    printer.SetColour(kValueColour);
    printer.PrintfAligned(2, 36, 10, "%s", GetWorkLabel(work));
    Put(back, panel.bars[0], 64, 10, CRect(0, 32, 104, 16));
    const int fill = GetSiegeDurabilityFill(record.Header().GetWork(work), record.Header().startDefence);
    if (fill > 0) Put(back, panel.bars[0], 64, 10, CRect(0, attacks ? 16 : 0, fill, 16));
    printer.PrintAtXY(176, 34, Big5C("對"));
    printer.PrintAtXY(168, 54, Big5C("士卒"));
    for (int camp = 1; camp >= 0; --camp) {
        PrintFaction(printer, top, record.Side(camp == 1 ? 1 : 0).GetOwnerFactionId(), camp == 1 ? 34 : 222, 34);
        int slots[WAR_UNIT_COUNT];
        const int n = ListCampUnitsInArea(record, work, slots, camp);
        int troops = 0;
        // Adds up only units standing in this work, unlike the top panel, which shows the camp's
        // total. The bar scale is the same in both, full at 20000.
        for (int i = 0; i < n; ++i) troops += record.Unit(slots[i]).GetTroops();
        const int w = GetSiegeTroopBarFill(troops);
        if (camp == 1) {
            printer.PrintfAt(12, 54, "%5u", static_cast<uint32_t>(troops));
            if (w > 0) Put(back, panel.bars[1], 163 - w, 54, CRect(106 - w, 0, w, 16));
        } else {
            printer.PrintfAt(316, 54, "%u", static_cast<uint32_t>(troops));
            if (w > 0) Put(back, panel.bars[1], 205, 54, CRect(0, 48, w, 16));
        }
    }
    const CPoint at = GetSiegeWorkPanelPoint(x, y);
    panel.frame->MoveTo(at.x, at.y);
    panel.frame->Show(1);
}

// ------------------------------------------------------------ area buttons

int GetSiegeAreaDeployment(const CWarRecord& record, int area, int& limit) {
    // A player without a camp is treated as camp 1. That camp may place 5 units at the back gate
    // and 20 elsewhere; camp 0 may place none in the ring and 5 in any other area.
    const int camp = record.GetPlayerCamp() == 0 ? 0 : 1;
    if (camp == 1) limit = area == AREA_BACK_GATE ? 5 : 20;
    else limit = area == AREA_RING ? 0 : 5;
    // Passing no list asks for the count alone, and a negative answer is turned into 0.
    return std::max(ListCampUnitsInArea(record, area, nullptr, camp), 0);
}

// The fields have to be set before DrawFaces, which reads them all. The pictures and the record
// are only pointed to, so both must outlive the button's drawing. The face surface is made once
// and used again by later calls; its 288 pixels hold four faces of 72 side by side.
void CSiegeAreaButton::Create(uint32_t id, uint32_t z, int x, int y, CSurface* const* pics, int enemy, int deploy,
                              CWarRecord* r, int a, CNode* parent) {
    CControl::Create(id, z, CRect(x, y, 72, 48), parent);
    pictures = pics;
    enemyHeld = enemy;
    deployment = deploy;
    record = r;
    area = a;
    if (!faceSurface) {
        faceSurface = new CSurface;
        faceSurface->bCreate(kFormat555, CSize{288, 48}, nullptr, nullptr, 0, nullptr, 0);
        faceSurface->SetColourKey16(0x8000);
    }
    DrawFaces();
}

void CSiegeAreaButton::BuildFaces(uint8_t layout) {
    CUpdateScope batch;
    CSpriteButton::BuildFaces(layout);
    // The swap must follow the base call and expects it to set both rectangles afresh, because
    // swapping the same pair a second time would undo the first.
    std::swap(faceRects[kFacePressed], faceRects[kFaceHover]);
    if (faceSurface) ShowStateFace();
}

void CSiegeAreaButton::DrawFaces() {
    if (!faceSurface || !record || !pictures) return;
    CSurface* s = faceSurface;
    // Filling with the transparent colour removes the previous name, bar and digits, which would
    // otherwise show through on each redraw.
    s->FillRect(nullptr, 0x8000);
    PutWhole(s, pictures[enemyHeld == 1 ? 15 : 14], 0, 0);
    const char* name = GetSiegeAreaLabel(area);
    // Centres a label of up to six bytes: six bytes start at 8, four bytes at 16.
    const int n = (6 - static_cast<int>(std::strlen(name))) * 8 / 2 + 8;
    const int y = area == AREA_RING && deployment == 1 ? 12 : 5;
    const uint16_t held = enemyHeld == 1 ? 0x5C80 : 0x0474;
    CTextPrinter printer(s);
    Glyphs(printer, 16);
    printer.SetColour(kValueColour);
    printer.PrintAtXY(n, y, name);
    printer.SetColour(held);
    printer.PrintAtXY(72 + n + 2, y + 2, name);
    printer.PrintAtXY(144 + n, y, name);
    printer.SetColour(0x2108);
    printer.PrintAtXY(216 + n, y, name);
    // Each face repeats the layout 72 further right, except that the second one is also moved 2
    // pixels right and down: 6 becomes 80 = 72 + 8. The name, bar and digits follow the same
    // shift.
    static constexpr int kIconX[4] = {6, 80, 150, 222}, kIconY[4] = {23, 25, 23, 23};
    if (area <= AREA_MAIN_KEEP || deployment == 1)
        for (int f = 0; f < 4; ++f) PutWhole(s, pictures[deployment == 1 ? 19 : 18], kIconX[f], kIconY[f]);
    if (deployment != 1 && area <= AREA_MAIN_KEEP) {
        static constexpr int kBarX[4] = {24, 98, 168, 240}, kBarY[4] = {25, 27, 25, 25};
        // The same measure as GetSiegeDurabilityFill on a 32 pixel bar: durability 3000 with a
        // starting defence of 60 is half of 6000.
        const int fill =
            std::min(32, static_cast<int>(Interpolate(0, 32, static_cast<uint32_t>(record->Header().GetWork(area)),
                                                      static_cast<uint32_t>(record->Header().startDefence) * 100)));
        for (int f = 0; f < 4; ++f) {
            Put(s, pictures[20], kBarX[f], kBarY[f], CRect(0, 16, 32, 8));
            if (fill > 0) Put(s, pictures[20], kBarX[f], kBarY[f], CRect(0, enemyHeld == 1 ? 8 : 0, fill, 8));
        }
    }
    if (deployment == 1) {
        int limit = 0;
        const int count = GetSiegeAreaDeployment(*record, area, limit);
        // Digits stand 8 pixels apart in picture 28, with the separator at position 10. Tens are
        // left out when zero but keep their column, so 3 of 5 and 12 of 20 have their separator at
        // the same place.
        auto glyph = [&](int x, int gy, int d) { Put(s, pictures[28], x, gy, CRect(8 * d, 0, 7, 10)); };
        for (int f = 0; f < 4; ++f) {
            const int x = 22 + 72 * f + (f == 1 ? 2 : 0), gy = f == 1 ? 26 : 24;
            if (count / 10 > 0) glyph(x, gy, count / 10 % 10);
            glyph(x + 7, gy, count % 10);
            glyph(x + 14, gy, 10);
            if (limit / 10 > 0) glyph(x + 21, gy, limit / 10 % 10);
            glyph(x + 28, gy, limit % 10);
        }
    }
    // Has to come last, as it sets the button's faces from the surface just drawn.
    BuildFaces(0x0F);
}

// ------------------------------------------------------------ command buttons

void CSiegeScreen::RefreshCommands() {
    if (!record) return;
    CUpdateScope batch;
    DestroyTooltip();
    // A hidden button is also disabled whatever the caller asks, and a button that was never made
    // is skipped.
    auto show = [](CTextButton* b, bool on, bool enabled) {
        if (!b) return;
        b->SetVisible(on ? 1 : 0);
        b->SetEnabled(on && enabled ? 1 : 0);
    };
    const int side = record->GetPlayerSide();
    for (int a = 0; a < 7; ++a) {
        // The ring is there for any castle, while the other areas need their work to be present.
        // The works view hides them all.
        const bool on = mode != SIEGE_MODE_WORKS && (a == AREA_RING || record->Header().IsWorkPresent(a));
        bool enabled = on;
        if (mode == SIEGE_MODE_DEPLOYMENT && side < WAR_SIDE_COUNT)
            enabled = enabled && bCanAttackWork(*record, side, a);
        CSiegeAreaButton* b = areaButtons[a];
        if (!b) continue;
        b->enemyHeld = bIsSiegeAreaEnemyHeld(*record, a);
        b->deployment = mode == SIEGE_MODE_DEPLOYMENT ? 1 : 0;
        b->DrawFaces();
        b->SetVisible(on ? 1 : 0);
        b->SetEnabled(enabled ? 1 : 0);
        // In battle mode the area buttons stay visible and enabled but lose the interactive flag.
        // It is cleared explicitly because it would otherwise survive from the mode before.
        if (on && enabled && mode != SIEGE_MODE_BATTLE) b->buttonFlags2 |= CSpriteButton::kInteractive;
        else b->buttonFlags2 &= static_cast<uint8_t>(~CSpriteButton::kInteractive);
    }
    const bool tools = mode == SIEGE_MODE_COUNCIL && !record->IsTutorial();
    show(infoButton, tools, true);
    show(systemButton, tools, true);
    int row = 0;
    for (int i = 0; i < 5; ++i) {
        bool on = mode == SIEGE_MODE_COUNCIL;
        if (i == 3) on = on && side < WAR_SIDE_COUNT && IsProtagonistId(record->GetUnitPerson(side, 0));
        show(councilButtons[i], on, true);
        // Only shown buttons advance the row, so without the fourth one the fifth moves up from y
        // 520 to 480 and leaves no gap.
        if (on && councilButtons[i]) councilButtons[i]->SetPos(CPoint{648, 360 + 40 * row++});
    }
    for (int i = 0; i < 4; ++i) {
        bool enabled = side < WAR_SIDE_COUNT;
        // These checks answer 0 when the order is allowed. The side is tested first, so a player
        // without a side never reaches them. The fourth button is enabled in any case.
        if (i == 0) enabled = enabled && nCanNegotiate(*record, side) == 0;
        if (i == 1) enabled = enabled && nCanRequestRelief(*record, side) == 0;
        if (i == 2) enabled = enabled && nCanWithdraw(*record, side) == 0;
        if (i == 3) enabled = true;
        show(ordersButtons[i], mode == SIEGE_MODE_ORDERS, enabled);
    }
    for (CTextButton* b : battleButtons) show(b, mode == SIEGE_MODE_BATTLE_MENU, true);
    show(backButton, mode == SIEGE_MODE_DEPLOYMENT || mode == SIEGE_MODE_WORKS, true);
    // The whole list is hidden first, so a shorter list leaves no buttons over from a longer one.
    for (CTextButton* b : listButtons) show(b, false, false);
    if (mode == SIEGE_MODE_POSITION_PICK || mode == SIEGE_MODE_UNIT_PICK) {
        show(listButtons[0], true, true);
        int enemy = 0;
        // Button 0 is shown in both pick modes and carries no value, so value i goes to button i +
        // 1 and at most 39 values are shown.
        for (uint32_t i = 0; i < pickCount && i + 1 < 40; ++i) {
            CTextButton* b = listButtons[i + 1];
            if (!b) continue;
            const uint32_t v = pickValues[i];
            std::string label;
            if (mode == SIEGE_MODE_POSITION_PICK) {
                label = v >= 1 && v <= 13 ? GetOrderPositionLabel(static_cast<int>(v)) : "";
            } else if (v >= 14) {
                // These entries are numbered by their order in the list, not by value: 14 and 17
                // become 1 and 2.
                label = g_FormatRing.Format(Big5C("敵備隊%y"), ++enemy);
            } else {
                label = GetTacticTargetLabel(*record, static_cast<int>(v));
            }
            b->Redraw(label.c_str());
            show(b, true, true);
        }
    }
}
