/*
 * Draws the information panel of a place and, on top of the shared frame, the full sheet of a
 * castle. Opening or refreshing stores the place id, lays out the back layer, clears the two
 * layers above it and calls DrawContent, which a concrete panel supplies. Plates go to the middle
 * layer, text and pictures to the top one. Military figures pass through the player's knowledge of
 * the place before printing, so the same field may show an exact number, a rough grade or nothing
 * certain.
 */
#include "info/info_panel.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/person_window.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_constants.h"

#include <algorithm>
#include <cstring>

namespace {

// The small size makes a half-width cell 8 pixels wide, which the column arithmetic below relies
// on.
constexpr CSize kInfoPanelSmall{8, 16}, kInfoPanelLarge{12, 24};
constexpr int kPlateKind = 15;

// The rough-amount rows of the scale kinds.
enum ScaleKind { kScaleCount = 0, kScaleRate = 1, kScaleStore = 2, kScaleFunds = 3, kScaleArms = 4 };

// Text right-aligned in `cells` half-width cells at the rectangle's corner + (8, 1).
void PrintValue(CTextPrinter& printer, const CRect& rect, int cells, const std::string& text) {
    char format[8];
    // Turns cells = 16 into "%16s". The width counts bytes, and a Big5 character takes two bytes
    // and two cells, so the padding lines up: "1200貫" is 6 bytes and gets 10 blanks in front.
    // Longer text is not cut and runs on to the right.
    std::snprintf(format, sizeof format, "%%%ds", cells);
    printer.PrintfAt(rect.x + 8, rect.y + 1, format, text.c_str());
}

std::string Amount(int n, const char* unit) {
    char text[64];
    SPrintf(text, "%d%s", n, Big5C(unit));
    return text;
}

std::string Number(int n) { return std::to_string(n); }

// A military value of a castle or fort by the knowledge of its aspect.
void PrintKnown(CTextPrinter& printer, const CPlace& place, const CRect& rect, int cells, int aspect, int kind,
                int grade, const std::string& exact) {
    // The aspect picks which part of the player's knowledge applies: callers pass 1 for soldiers,
    // morale, training and defence, and 2 for funds, provisions and arms.
    PrintValue(printer, rect, cells, KnownValueText(place.GetIntelDetail(aspect), kind, grade, exact));
}

}  // namespace

// For 350 soldiers, level 0 gives "不明", level 1 the label of the grade and level 2 "350人". Any
// other level gives an empty string, so the field stays blank.
std::string KnownValueText(int level, int scaleKind, int grade, const std::string& exact) {
    switch (level) {
    case 0: return Big5("不明");
    case 1: return GetLevelLabel(scaleKind, grade);
    case 2: return exact;
    default: return std::string();
    }
}

int32_t GetFactionEmblemImageId(int faction) {
    if (!bIsValidFactionId(faction)) return -1;
    const int emblem = GetFactionById(faction).GetEmblemIndex();
    // Each kind has its own run of picture ids: kind 3 with emblem 4 gives 0x10050D2. Kind 2
    // starts 21 ids after kind 3, so a kind 3 index must stay below 21. Kinds without emblems give
    // -1, which callers must test before drawing.
    switch (GetFactionKind(faction)) {
    case 0: return 0x1005000 + emblem;
    case 2: return 0x10050E3 + emblem;
    case 3: return 0x10050CE + emblem;
    default: return -1;
    }
}

// ------------------------------------------------------------- the base

void CInfoPanel::Open(int place, const CRect& rect, uint32_t z, CNode* parent, int flag) {
    CUpdateScope batch;
    // Both fields must be set before the drawing below, since Layout, DrawTitle and DrawContent
    // read them.
    id = place;
    placed = flag;
    CRect r = rect;
    // The panel picture is drawn at (4, 3) of the layers, so that it starts
    // exactly at the requested point.
    if (!placed) {
        // A request for (32, 160) creates the layers at (28, 157), and the picture at (4, 3)
        // inside them lands on (32, 160) again.
        r.x -= 4;
        r.y -= 3;
    }
    // Without its layers the panel stays empty: there is nothing to draw on.
    if (!bCreateSequential(r, z, parent)) return;
    Layout();
    DrawContent();
}

void CInfoPanel::Refresh(int place) {
    CUpdateScope batch;
    // The id is kept even if the layers do not exist; drawing is then skipped.
    id = place;
    if (!bIsCreated()) return;
    Layout();
    DrawContent();
}

void CInfoPanel::Layout() {
    if (!bIsCreated()) return;
    if (placed) {
        // The framed plate covers the whole back layer: its picture is drawn
        // without touching the layer's alpha plane, so make that opaque.
        DrawBackDecoration(2, nullptr);
        if (CSurface* back = BackSurface(); back && back->HasAlpha())
            std::fill_n(back->alphaPlane, static_cast<size_t>(back->width) * back->height, uint8_t{255});
    } else DrawPictureBack(kPlacePanelPicture, CRect(4, 3, 372, 348));
    // Without clearing both layers, the plates and text of the previous place would show through
    // after a Refresh.
    ClearMiddle();
    ClearTop();
}

// Leaves the printer at the small size and in the value colour, which the field printers expect; a
// panel therefore calls it before printing values.
void CInfoPanel::DrawLabels(CTextPrinter& printer, const CRect* rects, const char* const* labels, int count) {
    printer.SetGlyphSize(kInfoPanelSmall);
    printer.SetColour(kInfoLabelColour);
    for (int i = 0; i < count; ++i) {
        DrawMiddleDecoration(kPlateKind, &rects[i]);
        printer.PrintAtXY(rects[i].x + 8, rects[i].y + 1, Big5C(labels[i]));
    }
    printer.SetColour(kInfoValueColour);
}

void CInfoPanel::DrawTitle(CTextPrinter& printer, const CPlace& place) {
    const CRect plate = placed ? CRect(16, 13, 200, 32) : CRect(16, 13, 160, 32);
    DrawMiddleDecoration(placed ? 11 : 16, &plate);
    printer.SetGlyphSize(kInfoPanelLarge);
    printer.PrintAtXY(plate.x + 8, plate.y + (placed ? 2 : 1), place.GetName().c_str());
    // Back to the small size, as the fields that follow count in 8-pixel cells.
    printer.SetGlyphSize(kInfoPanelSmall);
}

void CInfoPanel::DrawOwnerLine(CTextPrinter& printer, const std::string& text, int faction) {
    const CRect line(120, 74, 224, 24);
    printer.PrintfAt(line.x + 8 + 40, line.y + 1, "%21s", text.c_str());
    const int cells = static_cast<int>(text.size());
    const int32_t emblem = GetFactionEmblemImageId(faction);
    // The text ends at cell 26 of the line, so it starts at cell 26 - cells and the emblem sits
    // two cells before it. For 10 bytes the text begins at x = 256 and the emblem at x = 240.
    if (emblem >= 0)
        DrawPictureAt(TopSurface(), CPoint{line.x + 8 + (24 - cells) * 8, line.y + 1}, static_cast<uint32_t>(emblem));
}

void CInfoPanel::DrawHolderLine(CTextPrinter& printer, const CPlace& place) {
    const int holder = place.GetHolderId();
    // With no valid holder neither portrait nor name is drawn; the label plate remains.
    if (holder < 0 || holder >= PERSON_COUNT) return;
    DrawFramedPortrait(TopSurface(), CPoint{24, 76}, holder);
    printer.PrintfAt(120 + 8 + 40, 98 + 1, "%21s", GetAnyPersonById(holder).GetFullName().c_str());
}

void CInfoPanel::DrawAlertPlate(CTextPrinter& printer, const CRect& rect, const char* text) {
    DrawMiddleDecoration(kPlateKind, &rect);
    printer.SetColour(kInfoAlertColour);
    printer.PrintAtXY(rect.x + 8, rect.y + 1, Big5C(text));
    printer.SetColour(kInfoValueColour);
}

void CInfoPanel::DrawBattleMarker(CTextPrinter& printer, const CPlace& place) {
    if (place.GetBattleFlag()) DrawAlertPlate(printer, CRect(128, 124, 64, 24), "戰鬥中");
}

// ------------------------------------------------------ the field printers

void DrawPlaceCountryField(CTextPrinter& printer, CPanelFrame& frame, const CPlace& place, const CRect& rect) {
    const int country = place.GetCountryId();
    // An id beyond the country table gives no row, and then the plate is left out along with the
    // name.
    const CountryRecord* row = country < COUNTRY_COUNT ? GetCountryRecord(country) : nullptr;
    if (!row) return;
    frame.DrawMiddleDecoration(kPlateKind, &rect);
    printer.PrintAtXY(rect.x + 8, rect.y + 1, GetCountryNameText(row).c_str());
}

void DrawPlaceTerrainField(CTextPrinter& printer, CPanelFrame& frame, const CPlace& place, const CRect& rect) {
    frame.DrawMiddleDecoration(kPlateKind, &rect);
    printer.PrintAtXY(rect.x + 8, rect.y + 1, GetFootholdLabel(place.GetFoothold()));
}

void DrawPlaceScaleField(CTextPrinter& printer, const CPlace& place, const CRect& rect) {
    char text[64];
    SPrintf(text, "%d(%s)", place.GetScale(), GetScaleLabel(place.GetScaleClass()));
    PrintValue(printer, rect, 16, text);
}

void DrawPlaceFundsField(CTextPrinter& printer, const CPlace& place, const CRect& rect) {
    const int n = place.GetWarFunds();
    PrintKnown(printer, place, rect, 16, 2, kScaleFunds, GradeWarFunds(n), Amount(n, "貫"));
}

void DrawPlaceProvisionsField(CTextPrinter& printer, const CPlace& place, const CRect& rect) {
    const int n = place.GetProvisions();
    PrintKnown(printer, place, rect, 16, 2, kScaleStore, GradeProvisions(n), Amount(n, "斛"));
}

void DrawPlaceSoldiersField(CTextPrinter& printer, const CPlace& place, const CRect& rect) {
    const int n = place.GetSoldiers();
    PrintKnown(printer, place, rect, 14, 1, kScaleCount, GradeSoldiers(n), Amount(n, "人"));
}

void DrawPlaceMoraleField(CTextPrinter& printer, const CPlace& place, const CRect& rect) {
    const int n = place.GetMorale();
    // Morale means nothing without soldiers, so the exact text becomes a dash. That shows only at
    // full knowledge; at level 1 the grade of the stored number is still printed.
    const std::string exact = place.GetSoldiers() > 0 ? Number(n) : Big5("－");
    PrintKnown(printer, place, rect, 14, 1, kScaleRate, GradeMorale(n), exact);
}

void DrawPlaceTrainingField(CTextPrinter& printer, const CPlace& place, const CRect& rect) {
    const int n = place.GetTraining();
    const std::string exact = place.GetSoldiers() > 0 ? Number(n) : Big5("－");
    PrintKnown(printer, place, rect, 14, 1, kScaleRate, GradeTraining(n), exact);
}

void DrawPlaceDefenceField(CTextPrinter& printer, const CPlace& place, const CRect& rect) {
    const int n = place.GetDefence();
    PrintKnown(printer, place, rect, 14, 1, kScaleRate, GradeDefence(n), Number(n));
}

// --------------------------------------------------------------- castles

std::string GetCastleSeatLabel(int id) {
    const CCastle& castle = GetCastleById(id);
    // The first match wins: a lord's seat is named as such before the holder is looked at. A
    // castle that fits none of the cases gets an empty label.
    if (castle.bIsLordsSeat()) return Big5("君主居城");
    const int holder = castle.GetHolderId();
    if (castle.IsHeldByCastellan()) return Big5("都督居城");
    if (bIsOfficerId(holder) && GetAnyPersonById(holder).GetClass() == 8) return Big5("直轄城");
    return std::string();
}

void CCastleInfoPanel::Open(int castle, const CPoint& point, uint32_t z, CNode* parent, int flag) {
    // The size is fixed at 384 by 356, which leaves a margin around the 372 by 348 picture on all
    // sides.
    CInfoPanel::Open(castle, CRect(point.x, point.y, 384, 356), z, parent, flag);
}

void CCastleInfoPanel::DrawContent() {
    if (!bIsCreated()) return;
    const CCastle& castle = GetCastleById(id);
    CTextPrinter printer(TopSurface());
    // Parallel to kLabels and addressed by fixed index below, so moving an entry means changing
    // both tables and the calls. Plates 144 wide hold values of 16 cells, those 128 wide hold 14,
    // each with 8 pixels free on either side.
    static const CRect kRects[16] = {
        {120, 74, 224, 24},  {120, 98, 224, 24},  {16, 174, 144, 24},  {16, 198, 144, 24},
        {16, 222, 144, 24},  {16, 246, 144, 24},  {16, 270, 144, 24},  {16, 294, 144, 24},
        {16, 318, 144, 24},  {160, 174, 128, 24}, {160, 198, 128, 24}, {160, 222, 128, 24},
        {160, 246, 128, 24}, {160, 270, 128, 24}, {160, 294, 128, 24}, {160, 318, 128, 24}};
    static const char* const kLabels[16] = {"所屬", "太守",   "規模", "人口",   "農業", "礦山", "居民安定", "軍資金",
                                            "糧草", "士卒數", "士氣", "訓練度", "軍馬", "弩兵", "車砲",     "防禦度"};
    DrawLabels(printer, kRects, kLabels, 16);
    DrawTitle(printer, castle);
    DrawPlaceCountryField(printer, *this, castle, CRect(208, 22, 112, 24));
    DrawPlaceTerrainField(printer, *this, castle, CRect(272, 46, 48, 24));

    const int force = castle.GetOwnerForceIndex();
    // An index outside the force range has no faction to look up, so the owner line keeps just its
    // label.
    if (bIsForceIdInRange(force)) {
        // When the seat label is empty the joining blank remains and counts as a cell, so the name
        // ends one cell further left.
        const std::string text =
            GetFactionById(ForceIndexToFactionId(force)).GetNameText() + " " + GetCastleSeatLabel(castle.GetPlaceId());
        DrawOwnerLine(printer, text, ForceIndexToFactionId(force));
    }
    DrawHolderLine(printer, castle);
    DrawBattleMarker(printer, castle);
    // Starts at x = 192, exactly where the battle plate ends (128 + 64), so both can be shown side
    // by side.
    if (castle.bIsRioting()) DrawAlertPlate(printer, CRect(192, 124, 96, 24), "暴動發生中");

    char text[64];
    DrawPlaceScaleField(printer, castle, kRects[2]);
    // The stored population is shown with 50 added: a stored 30 prints as 80千人.
    SPrintf(text, "%3d%s", castle.GetPopulation() + 50, Big5C("千人"));
    PrintValue(printer, kRects[3], 16, text);
    SPrintf(text, "%3d/%3d%s", castle.GetFarming(), castle.GetBaseYield(), Big5C("千斛"));
    PrintValue(printer, kRects[4], 16, text);
    // A castle without a row shows 0 as its mining maximum instead of reading through a null
    // pointer.
    SPrintf(text, "%3d/%3d", castle.GetMining(), castle.Row() ? castle.Row()->mineMaximum : 0);
    PrintValue(printer, kRects[5], 16, text);
    PrintValue(printer, kRects[6], 16, Number(castle.GetControl()));
    DrawPlaceFundsField(printer, castle, kRects[7]);
    DrawPlaceProvisionsField(printer, castle, kRects[8]);
    DrawPlaceSoldiersField(printer, castle, kRects[9]);
    DrawPlaceMoraleField(printer, castle, kRects[10]);
    DrawPlaceTrainingField(printer, castle, kRects[11]);
    const int horses = castle.GetWarHorses(), crossbows = castle.GetCrossbows(), engines = castle.GetSiegeEngines();
    PrintKnown(printer, castle, kRects[12], 14, 2, kScaleArms, GradeWarHorses(horses), Amount(horses, "匹"));
    PrintKnown(printer, castle, kRects[13], 14, 2, kScaleArms, GradeCrossbows(crossbows), Amount(crossbows, "副"));
    PrintKnown(printer, castle, kRects[14], 14, 2, kScaleArms, GradeSiegeEngines(engines), Amount(engines, "門"));
    DrawPlaceDefenceField(printer, castle, kRects[15]);
}
