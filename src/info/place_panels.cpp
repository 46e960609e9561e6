// The town, fort and branch panels; the castle panel and the common fields
// stand with the panel base.
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/text_printer.h"
#include "info/info_panel.h"
#include "info/person_window.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/region_table.h"
#include "world/world_data.h"

#include <string>

namespace {

// The frame decoration for the one-line plates of this file: the specialty and facility cells and
// the line about the investment still missing. The town's description box uses a different kind.
constexpr int kPlateKind = 15;
// Facility kinds run from 0 to 30. The facilities field asks the town about each of them and takes
// a name only for those it has.
constexpr int kFacilityKinds = 31;

// Sets text flush right in a field of the given number of cells that starts at x. A shorter text
// is filled up with blanks on its left, so values of different length end in the same column; a
// longer one is not cut and runs on past the field.
void PrintRight(CTextPrinter& printer, int x, int y, int cells, const std::string& text) {
    char format[8];
    // Builds the format at run time: the doubled percent sign leaves a single one, so cells = 11
    // gives "%11s". The eight bytes hold a width of up to five digits.
    std::snprintf(format, sizeof format, "%%%ds", cells);
    printer.PrintfAt(x, y, format, text.c_str());
}

// A plate of its own with one short text: a specialty, a facility, "不明".
void DrawCell(CPanelFrame& frame, CTextPrinter& printer, const CRect& cell, const char* text) {
    // The plate has to go down before the text, which would otherwise be covered by it.
    frame.DrawMiddleDecoration(kPlateKind, &cell);
    printer.PrintAtXY(cell.x + 8, cell.y + 1, text);
}

// Whether the protagonist knows the town's goods and facilities.
bool bKnowsTown(const CTown& town) { return town.bIsOwnedByProtagonistFaction() || town.bIsVisited(); }

// Up to three plates side by side. The cell moves right by 80 pixels only after a plate was drawn,
// so an empty slot leaves no gap: with slots 0 and 2 filled, the plates stand at x 16 and 96. For
// a town the protagonist does not know, a single plate says so instead.
void DrawTownSpecialtiesField(CPanelFrame& frame, CTextPrinter& printer, const CTown& town) {
    CRect cell(16, 170, 80, 24);
    if (!bKnowsTown(town)) {
        DrawCell(frame, printer, cell, Big5C("不明"));
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const int goods = town.GetSpecialty(i);
        // An empty or invalid slot is passed over before its number reaches the name lookup.
        if (goods < 0 || goods >= GOODS_COUNT) continue;
        DrawCell(frame, printer, cell, GetGoodsNameById(goods));
        cell.x += 80;
    }
}

// Lays the facilities out four to a row, in the order of their kind numbers. Three rows, twelve
// plates in all, fit between y 218 and the description box that DrawContent draws at y 290.
void DrawTownFacilitiesField(CPanelFrame& frame, CTextPrinter& printer, const CTown& town) {
    const CRect first(16, 218, 80, 24);
    if (!bKnowsTown(town)) {
        DrawCell(frame, printer, first, Big5C("不明"));
        return;
    }
    int n = 0;
    for (int kind = 0; kind < kFacilityKinds; ++kind) {
        if (!town.HasFacility(kind)) continue;
        // The position comes from n, the count of plates drawn so far, and not from the kind. The
        // sixth plate has n = 5, so it stands in column 1 of row 1, at x 96 and y 242.
        const CRect cell(first.x + 80 * (n % 4), first.y + 24 * (n / 4), 80, 24);
        DrawCell(frame, printer, cell, GetFacilityShortName(static_cast<uint32_t>(kind)));
        ++n;
    }
}

// The head's seat is tested first and wins over the question of whether the holder lives there. A
// fort whose resident holder is not at the head's seat gets an empty text. The leading blank
// separates the label from the faction name it is appended to.
std::string FortSeatLabel(const CPlace& fort, const char* headWord) {
    if (fort.IsSeatOfFactionHead()) return " " + Big5(headWord);
    if (!fort.IsHolderResident()) return " " + Big5("直轄");
    return std::string();
}

// Prepares the exact count with its unit and hands it to KnownValueText together with the grade
// and the detail known about the troops. The caller supplies the grade because each type of ship
// has a grading function of its own.
std::string ShipsText(const CPlace& fort, int n, int grade) {
    char text[32];
    SPrintf(text, "%d%s", n, Big5C("艘"));
    return KnownValueText(fort.GetIntelDetail(1), 0, grade, text);
}

}  // namespace

std::string GetMountainFortSeatLabel(int fort) { return FortSeatLabel(GetMountainFortById(fort), "頭居住"); }
std::string GetSeaFortSeatLabel(int fort) { return FortSeatLabel(GetSeaFortById(fort), "頭領居住"); }

// ----------------------------------------------------------------- towns

void CTownInfoPanel::Open(int town, const CPoint& point, uint32_t z, CNode* parent, int flag) {
    // Only the position is the caller's choice. The size is fixed because DrawContent places its
    // fields at constant coordinates; the lowest box ends at y 396 of the 408.
    CInfoPanel::Open(town, CRect(point.x, point.y, 480, 408), z, parent, flag);
}

// Paints the whole panel on the window's surface, so it does nothing before the window is created.
// Labels come first, then the values into the same rectangles, and the description last, because
// it changes the printer's settings.
void CTownInfoPanel::DrawContent() {
    if (!bIsCreated()) return;
    const CTown& town = GetTownById(id);
    CTextPrinter printer(TopSurface());
    // The rectangles and the labels belong together by index, and the values below name the same
    // index. A field that is moved or inserted has to change in all three places.
    static const CRect kRects[6] = {{16, 74, 168, 24},  {16, 98, 168, 24}, {184, 74, 120, 24},
                                    {184, 98, 120, 24}, {16, 146, 96, 24}, {16, 194, 64, 24}};
    static const char* const kLabels[6] = {"商人司", "町投資金", "商業圈", "規模", "需要增加品", "市設施"};
    DrawLabels(printer, kRects, kLabels, 6);
    DrawTitle(printer, town);
    DrawPlaceCountryField(printer, *this, town, CRect(208, 22, 112, 24));
    DrawPlaceTerrainField(printer, *this, town, CRect(320, 22, 80, 24));

    // Only the first 62 town ids, counted from FIRST_TOWN, show the owner's name here. Later towns
    // get dashes whatever their owner is.
    const int townId = town.GetPlaceId();
    const std::string guild =
        townId < FIRST_TOWN + 62 ? std::string(GetFactionName(town.GetOwnerFactionId())) : Big5("－－－");
    PrintRight(printer, kRects[0].x + 8 + 64, kRects[0].y + 1, 11, guild);

    // A wider rule than bKnowsTown: a counter other than zero is enough to show the investment,
    // while specialties and facilities stay unknown until the town is visited or belongs to the
    // protagonist's faction.
    const bool informed = town.bIsOwnedByProtagonistFaction() || town.GetCounter16() != 0 || town.bIsVisited();
    char text[96];
    SPrintf(text, "%d%s", town.GetInvestment(), Big5C("貫"));
    PrintRight(printer, kRects[1].x + 8 + 64, kRects[1].y + 1, 11, informed ? std::string(text) : Big5("不明"));
    const int cost = town.nGetScaleCost();
    // The hint appears only while the investment is known, the scale is below 30 and money is
    // still missing. With a cost of 500 and 320 invested it names 180; once the investment reaches
    // the cost the line is left out.
    if (informed && town.GetScale() < 30 && cost > town.GetInvestment()) {
        const CRect line(32, 122, 264, 24);
        DrawMiddleDecoration(kPlateKind, &line);
        SPrintf(text, Big5C("(到規模上昇為止：還需要%5d貫)"), cost - town.GetInvestment());
        printer.PrintAtXY(line.x + 8, line.y + 1, text);
    }
    PrintRight(printer, kRects[2].x + 8 + 32, kRects[2].y + 1, 9,
               GetRegionTable().GetRegion(town.GetRegion()).GetName());
    SPrintf(text, "%d(%s)", town.GetScale(), GetScaleLabel(town.GetScaleClass()));
    PrintRight(printer, kRects[3].x + 8 + 32, kRects[3].y + 1, 9, text);
    DrawTownSpecialtiesField(*this, printer, town);
    DrawTownFacilitiesField(*this, printer, town);

    const CRect box(16, 290, 368, 106);
    DrawMiddleDecoration(5, &box);
    // The printer gets the inside of the box as its area, with four pixels between lines. These
    // settings stay with the printer, so the fields at fixed coordinates have to be printed before
    // this point.
    printer.SetRect(24, 291, 352, 100);
    printer.spacingX = 0;
    printer.spacingY = 4;
    printer.cursor = CPoint{24, 291};
    // The descriptions are numbered by name id from 22200 on, so name id 5 reads message 22205.
    printer.Print(g_MessageText.GetText(static_cast<MessageId>(22200 + town.GetNameId())));
}

// ----------------------------------------------------------------- forts

void CMountainFortInfoPanel::Open(int fort, const CPoint& point, uint32_t z, CNode* parent, int flag) {
    // The same 384 by 356 frame serves both kinds of fort and the branch panel.
    CInfoPanel::Open(fort, CRect(point.x, point.y, 384, 356), z, parent, flag);
}

void CSeaFortInfoPanel::Open(int fort, const CPoint& point, uint32_t z, CNode* parent, int flag) {
    CInfoPanel::Open(fort, CRect(point.x, point.y, 384, 356), z, parent, flag);
}

// Both fort panels follow one scheme: labels, title and country fields, then the owner's line if
// the holder belongs to a band, then the figures. The DrawPlace helpers receive the rectangle
// whose index matches the label.
void CMountainFortInfoPanel::DrawContent() {
    if (!bIsCreated()) return;
    const CMountainFort& fort = GetMountainFortById(id);
    CTextPrinter printer(TopSurface());
    static const CRect kRects[10] = {{120, 74, 224, 24},  {120, 98, 224, 24}, {16, 174, 144, 24},  {16, 198, 144, 24},
                                     {16, 222, 144, 24},  {16, 246, 144, 24}, {160, 174, 128, 24}, {160, 198, 128, 24},
                                     {160, 222, 128, 24}, {160, 246, 128, 24}};
    static const char* const kLabels[10] = {"所屬", "據點主", "規模", "支援",   "軍資金",
                                            "糧草", "士卒數", "士氣", "訓練度", "防禦度"};
    DrawLabels(printer, kRects, kLabels, 10);
    DrawTitle(printer, fort);
    DrawPlaceCountryField(printer, *this, fort, CRect(208, 22, 112, 24));
    DrawPlaceTerrainField(printer, *this, fort, CRect(272, 46, 48, 24));
    // The holder's band decides whether there is an owner's line at all. An index outside 0 to
    // BAND_COUNT - 1 must not be converted to a faction id, so the line is then left out, while
    // the holder's line below is drawn in any case.
    const int band = fort.GetHolderMountainBandIndex();
    if (band >= 0 && band < BAND_COUNT)
        DrawOwnerLine(printer,
                      GetFactionName(MountainBandIndexToFactionId(band)) + GetMountainFortSeatLabel(fort.GetPlaceId()),
                      MountainBandIndexToFactionId(band));
    DrawHolderLine(printer, fort);
    DrawBattleMarker(printer, fort);
    DrawPlaceScaleField(printer, fort, kRects[2]);
    PrintRight(printer, kRects[3].x + 8, kRects[3].y + 1, 16, GetFactionName(fort.GetOwnerSupportedForceId()));
    DrawPlaceFundsField(printer, fort, kRects[4]);
    DrawPlaceProvisionsField(printer, fort, kRects[5]);
    DrawPlaceSoldiersField(printer, fort, kRects[6]);
    DrawPlaceMoraleField(printer, fort, kRects[7]);
    DrawPlaceTrainingField(printer, fort, kRects[8]);
    DrawPlaceDefenceField(printer, fort, kRects[9]);
}

void CSeaFortInfoPanel::DrawContent() {
    if (!bIsCreated()) return;
    const CSeaFort& fort = GetSeaFortById(id);
    CTextPrinter printer(TopSurface());
    // The order of the entries is not the order on the panel: entry 6, the defence, stands at the
    // bottom of the right column at y 294, and entries 7 to 11 fill that column from y 174 to 270
    // above it.
    static const CRect kRects[12] = {{120, 74, 224, 24},  {120, 98, 224, 24},  {16, 174, 144, 24},
                                     {16, 198, 144, 24},  {16, 222, 144, 24},  {16, 246, 144, 24},
                                     {160, 294, 128, 24}, {160, 174, 128, 24}, {160, 198, 128, 24},
                                     {160, 222, 128, 24}, {160, 246, 128, 24}, {160, 270, 128, 24}};
    static const char* const kLabels[12] = {"所屬",   "據點主", "規模",   "支援",   "軍資金", "糧草",
                                            "防禦度", "走舸數", "樓船數", "鬥艦數", "士氣",   "訓練度"};
    DrawLabels(printer, kRects, kLabels, 12);
    DrawTitle(printer, fort);
    DrawPlaceCountryField(printer, *this, fort, CRect(208, 22, 112, 24));
    DrawPlaceTerrainField(printer, *this, fort, CRect(272, 46, 48, 24));
    const int band = fort.GetHolderWaterBandIndex();
    if (band >= 0 && band < BAND_COUNT)
        DrawOwnerLine(printer, GetFactionName(WaterBandIndexToFactionId(band)) + GetSeaFortSeatLabel(fort.GetPlaceId()),
                      WaterBandIndexToFactionId(band));
    DrawHolderLine(printer, fort);
    DrawBattleMarker(printer, fort);
    DrawPlaceScaleField(printer, fort, kRects[2]);
    PrintRight(printer, kRects[3].x + 8, kRects[3].y + 1, 16, GetFactionName(fort.GetOwnerSupportedForceId()));
    DrawPlaceFundsField(printer, fort, kRects[4]);
    DrawPlaceProvisionsField(printer, fort, kRects[5]);
    DrawPlaceDefenceField(printer, fort, kRects[6]);
    const int small = fort.GetShips(), tower = fort.GetLargeShips(), iron = fort.GetIronclads();
    PrintRight(printer, kRects[7].x + 8, kRects[7].y + 1, 14, ShipsText(fort, small, GradeShips(small)));
    PrintRight(printer, kRects[8].x + 8, kRects[8].y + 1, 14, ShipsText(fort, tower, GradeLargeShips(tower)));
    PrintRight(printer, kRects[9].x + 8, kRects[9].y + 1, 14, ShipsText(fort, iron, GradeIronclads(iron)));
    DrawPlaceMoraleField(printer, fort, kRects[10]);
    DrawPlaceTrainingField(printer, fort, kRects[11]);
}

// -------------------------------------------------------------- branches

std::unique_ptr<CInfoPanel> OpenPlaceInfoPanel(int place, int branchHouse, const CPoint& at, uint32_t z,
                                               CNode* parent) {
    // A house number of 0 or more asks for that house's branch panel and is tested before the kind
    // of place; the place is then taken as a town. Any negative number means the place's own
    // panel. The caller owns the opened panel.
    if (branchHouse >= 0) {
        auto p = std::make_unique<CBranchInfoPanel>(branchHouse);
        p->OpenByTown(place, at, z, parent, 1);
        return p;
    }
    if (bIsCastleId(place)) {
        auto p = std::make_unique<CCastleInfoPanel>();
        p->Open(place, at, z, parent, 1);
        return p;
    }
    if (bIsMountainFortId(place)) {
        auto p = std::make_unique<CMountainFortInfoPanel>();
        p->Open(place, at, z, parent, 1);
        return p;
    }
    if (bIsTownId(place)) {
        // A town without a house to show gets its own panel, not a sea
        // fort's read from a town's id.
        auto p = std::make_unique<CTownInfoPanel>();
        p->Open(place, at, z, parent, 1);
        return p;
    }
    // The last kind is not tested for: whatever is neither castle, mountain fort nor town is
    // opened as a sea fort, so the place has to be a valid id.
    auto p = std::make_unique<CSeaFortInfoPanel>();
    p->Open(place, at, z, parent, 1);
    return p;
}

void CBranchInfoPanel::OpenByBranch(int index, const CPoint& point, uint32_t z, CNode* parent, int flag) {
    // The branch slot is stored before the panel opens, so that it is in place whenever
    // DrawContent runs. The house was already given to the constructor.
    branch = index;
    const int town = GetMerchantHouseTable().GetHouse(house).GetBranchPlace(index);
    CInfoPanel::Open(town, CRect(point.x, point.y, 384, 356), z, parent, flag);
}

void CBranchInfoPanel::OpenByTown(int town, const CPoint& point, uint32_t z, CNode* parent, int flag) {
    // The opposite way to OpenByBranch: the town is given and its slot is looked up. A result
    // outside 0 to 14 is accepted here and makes DrawContent show the house without a branch.
    branch = GetMerchantHouseTable().GetHouse(house).nFindBranchOfTown(town);
    CInfoPanel::Open(town, CRect(point.x, point.y, 384, 356), z, parent, flag);
}

void CBranchInfoPanel::DrawContent() {
    if (!bIsCreated()) return;
    const CTown& town = GetTownById(id);
    CTextPrinter printer(TopSurface());
    static const CRect kRects[4] = {{120, 74, 248, 24}, {120, 98, 248, 24}, {16, 174, 160, 24}, {16, 198, 160, 24}};
    static const char* const kLabels[4] = {"所屬", "店長", "資金", "強弩庫存"};
    DrawLabels(printer, kRects, kLabels, 4);
    DrawTitle(printer, town);
    DrawPlaceCountryField(printer, *this, town, CRect(208, 22, 112, 24));
    DrawPlaceTerrainField(printer, *this, town, CRect(208, 46, 48, 24));

    CMerchantHouse& row = GetMerchantHouseTable().GetHouse(house);
    const std::string name = row.GetNameText();
    // A town where the house keeps no branch has no manager slot to read:
    // the house alone, no manager and nothing in store.
    const bool hasBranch = branch >= 0 && branch < 15;
    const int manager = hasBranch ? row.GetBranchManager(branch) : PERSON_NONE;
    const int head = row.GetHeadId();
    // A branch whose manager slot holds no valid person is run directly by the house: the label
    // says so, and the head's portrait and name stand in for the manager's.
    const bool direct = hasBranch && (manager < 0 || manager >= PERSON_COUNT);
    PrintRight(printer, kRects[0].x + 8 + 48, kRects[0].y + 1, 24, name + " " + (direct ? Big5("直轄") : ""));
    std::string who = Big5("無");
    if (hasBranch) {
        const int shown = direct ? head : manager;
        if (shown >= 0 && shown < PERSON_COUNT) DrawFramedPortrait(TopSurface(), CPoint{24, 76}, shown);
        // The manager value 1094 leaves the name at "無", even though a portrait may have been
        // drawn just above. The mark for main or other branch is appended in either case.
        if (manager != 1094 && shown >= 0 && shown < PERSON_COUNT) who = GetAnyPersonById(shown).GetFullName();
        who += Big5(branch == row.GetMainBranch() ? "(本店)" : "(分店)");
    }
    PrintRight(printer, kRects[1].x + 8 + 48, kRects[1].y + 1, 24, who);
    char text[64];
    // Without a branch the amount is 0, and no slot is read with an invalid index. The %t
    // conversion belongs to the program's own SPrintf; the standard printf has none of that form.
    SPrintf(text, "%t%s", hasBranch ? row.GetBranchFunds(branch) : 0, Big5C("貫"));
    PrintRight(printer, kRects[2].x + 8, kRects[2].y + 1, 18, text);
    SPrintf(text, "%t%s", hasBranch ? row.GetBranchAmount2(branch) : 0, Big5C("副"));
    PrintRight(printer, kRects[3].x + 8, kRects[3].y + 1, 18, text);
}
