/*
 * Describes the protagonist's current order on a plated sheet: content, target, goal, result and
 * deadline, plus what is left to deliver for supply orders. The text functions read the job's
 * fields and build strings, the row functions print them at fixed heights, and
 * COrderWindow::DrawSheet puts them in order. An event order has no job record, so the sheet
 * branches off to the event database before such a lookup. Several texts are filled through the
 * shared g_MessageText, so its arguments must be set just before the text is fetched.
 */
#include "info/order_window.h"
#include "info/sheet_text.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "events/event_database.h"
#include "events/event_manager.h"
#include "info/person_window.h"
#include "info/window_parts.h"
#include "persons/contest_windows.h"
#include "persons/person_card_window.h"
#include "ui/decorations.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/text_button.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/trade_routes.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kSheetZ = 1280;
constexpr uint32_t kCloseCommand = 256;
constexpr int kSheetWidth = 424;
constexpr int kScreenHeight = 600;
// Values end here, 8 px short of the plates' right edge at 16 + 312 = 328.
constexpr int kValueEnd = 320;
constexpr int kNoJobType = 144;
constexpr int kEventOrder = 142;
// A marker kept in the job result, not an amount, so it must be tested before the result is used
// as a number.
constexpr int kCannotAchieve = 65535;
constexpr CSize kOrderWindowGlyph{8, 16};

using sheet_text::Fmt;
using sheet_text::ItemName;
using sheet_text::PersonName;
using sheet_text::PlaceName;


// "home place‧full name" of a person.
std::string PersonWithHome(int id) {
    // An unknown id answers an empty string before the person is looked up.
    if (!bIsAnyPersonId(id)) return std::string();
    return Fmt("%s‧%s", PlaceName(GetAnyPersonById(id).GetHomePlaceId()).c_str(), PersonName(id).c_str());
}


// A trade route by its two ends and the merchant house that holds it.
std::string RouteText(int route) {
    CTradeRoute& r = GetTradeRouteTable().GetRoute(route);
    int a = PLACE_NONE, b = PLACE_NONE;
    r.GetEnds(a, b);
    const std::string house = r.GetTraderHouseName();
    return Fmt("%s～%s(%s)", std::string(GetPlaceBaseNameById(a)).c_str(), std::string(GetPlaceBaseNameById(b)).c_str(),
               house.c_str());
}

// The faction is the protagonist's own or has any relation status with it.
bool IsOnOurSide(int mine, int owner) {
    // Own faction and any non-zero relation status count as ours. If the protagonist has no valid
    // faction, nothing does: a valid owner can't equal his id, and the last test fails.
    if (!bIsValidFactionId(owner)) return false;
    if (owner == mine) return true;
    return bIsValidFactionId(mine) && GetFactionById(mine).GetRelationStatus(owner) != 0;
}

std::string Conquering(int left) { return left == 0 ? Fmt("攻略結束了") : Fmt("攻略中（剩下%y城）", left); }

std::string FactionConquestText(int target) {
    const int mine = GetProtagonist().GetFactionId();
    const int status =
        bIsValidFactionId(mine) && bIsValidFactionId(target) ? GetFactionById(mine).GetRelationStatus(target) : 0;
    // These two statuses settle the order whatever the target still owns, so they are answered
    // before its places are counted.
    if (status == 1) return Fmt("締結同盟了");
    if (status == 3) return Fmt("收歸治下了");
    int left = 0;
    for (int p = 0; p < PLACE_COUNT; ++p) {
        CPlace& place = GetPlaceById(p);
        // Towns don't count; the remaining places the target faction owns are what is left to
        // take.
        if (place.GetPlaceKind() != PLACE_KIND_TOWN && place.GetOwnerFactionId() == target) ++left;
    }
    if (left == 0) return Fmt("攻略結束了");
    // The kind only chooses the word for a stronghold. For a faction of another kind that still
    // holds places the text is empty.
    switch (GetFactionKind(target)) {
    case FACTION_KIND_FORCE: return Fmt("攻略中（剩下%y城）", left);
    case FACTION_KIND_MOUNTAIN_BAND: return Fmt("目前攻略中（剩下%y寨）", left);
    case FACTION_KIND_WATER_BAND: return Fmt("目前攻略中（剩下%y砦）", left);
    default: return std::string();
    }
}

const char* EventOrderText(int i) {
    const EventDatabase* db = GetEventDatabase();
    return db ? db->GetEventJobText(i) : "";
}

}  // namespace

// ------------------------------------------------------------ the sheet

CPlatedSheet::~CPlatedSheet() { CPlatedSheet::Hide(); }

// Builds the sheet in layers: background, plates, then the text from the derived class. DrawSheet
// is virtual, so Build must be called on the finished object and not from a base constructor.
void CPlatedSheet::Build(int h, int plates, int buttonY) {
    CUpdateScope batch;
    const int at = (kScreenHeight - h) / 2;
    CContainer::Create(0, kSheetZ, CRect(at, at, kSheetWidth, h), nullptr, 1);
    sheetSurface = new CSurface;
    sheetSurface->bCreate(kFormat555, CSize{kSheetWidth, h}, nullptr, nullptr, 0, nullptr, 0);
    sheetSurface->SetColourKey16(0x8000);
    sheetSurface->Clear(nullptr);
    DrawDecoration(sheetSurface, 2, nullptr, 0);
    for (int k = 0; k < plates; ++k) {
        // Plates follow each other every 24 px from y = 18; the texts stand 2 px lower, at 20, 44,
        // 68 and so on.
        const CRect plate(16, 18 + 24 * k, 312, 24);
        DrawDecoration(sheetSurface, 15, &plate, 0);
    }
    SetSurface(sheetSurface, nullptr);
    m_built = true;
    DrawSheet();
    // The sheet goes up first, so that its button, of the same z-order, is
    // put over it.
    Attach();
    closeButton = AddTextButton(*this, kCloseCommand, 0, Big5C("關閉"), CRect(336, buttonY, 72, 40), kSheetZ);
    CContainer::Show();
}

int CPlatedSheet::OnRightClick(UiEventRecord& ev) {
    CloseSheetWithSound(ev);
    return 1;
}

void CPlatedSheet::OnEvent(UiEventRecord& ev) {
    // The sheet has command id 0 and the button 256, so a press on one isn't taken for the other.
    DragIfOwnCommand(this, ev);
    if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(kCloseCommand)) CloseSheetWithSound(ev);
}

void CPlatedSheet::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    RemoveTextButton(*this, closeButton);
    // The container's own pointer to the surface is dropped before the surface is deleted, so it
    // isn't left pointing at freed memory.
    if (surface == sheetSurface) surface = nullptr;
    if (sheetSurface) {
        sheetSurface->Free();
        delete sheetSurface;
        sheetSurface = nullptr;
    }
}

// Aligns to the right by byte count: a Big5 character is two bytes and two 8 px cells wide. A text
// of 8 bytes starts at 320 - 64 = 256.
void PrintSheetValue(CTextPrinter& printer, int y, const std::string& text) {
    printer.PrintAtXY(kValueEnd - kOrderWindowGlyph.w * static_cast<int>(text.size()), y, text.c_str());
}

// 0, 1 and 255 are special: expired, last day and no limit. Other counts are printed as they are,
// so 12 gives "剩下12".
std::string FormatDaysLeft(int days) {
    switch (days) {
    case 0: return Fmt("到期");
    case 1: return Fmt("期限日");
    case 255: return Fmt("無限期");
    default: return Fmt("剩下%d", days);
    }
}

// ------------------------------------------------------------ the order

std::string GetOrderTargetText() {
    COfficer& me = GetProtagonist();
    const int type = me.GetJobType();
    if (type == kEventOrder) return EventOrderText(1);
    const int t = me.GetJobTarget(), t2 = me.GetJobSecondTarget();
    // The target kind decides which field names the object: 10 and 12 combine both targets, 14 and
    // 15 use only the second, 0 and 3 use neither. A kind not listed gives an empty row.
    switch (GetJobTypeTargetKind(GetJobTypeRecord(type))) {
    case 0: return Fmt("無");
    case 1: return GetCountryNameText(GetCountryRecord(t));
    case 2: return PlaceName(t);
    case 3: return GetProtagonistJobName();
    case 4:
    case 11: return PersonWithHome(t);
    case 5: return Fmt("%s地方", GetProvinceName(t).c_str());
    case 6: return ItemName(t);
    case 7: return GetGoodsNameById(t);
    case 8: return RouteText(t);
    case 9: return bIsValidWaterwayIndex(t) ? GetWaterwayTable().GetZone(t).GetName() : std::string();
    case 10: return Fmt("%s‧%s", PlaceName(t).c_str(), GetGoodsNameById(t2));
    case 12: return Fmt("%s‧%s", PlaceName(t).c_str(), PersonName(t2).c_str());
    case 13: return GetRegionName(t);
    case 14: return RouteText(t2);
    case 15: return ItemName(t2);
    default: return std::string();
    }
}

std::string GetOrderGoalText() {
    COfficer& me = GetProtagonist();
    const int type = me.GetJobType();
    if (type == kEventOrder) return EventOrderText(0);
    // Job and number arguments have slots of their own, so job 0 and number 0 don't overwrite each
    // other. The number slots take the job type's standard, the target and the second target.
    g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
    g_MessageText.SetNumberArg(GetJobTypeRecord(type).standard, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(me.GetJobTarget()), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(me.GetJobSecondTarget()), 2);
    return g_MessageText.GetText(21079);
}

std::string GetOrderResultText(bool* loss) {
    // Cleared before the early returns, so the flag is set only by a negative money balance.
    if (loss) *loss = false;
    COfficer& me = GetProtagonist();
    const int type = me.GetJobType();
    if (type == kEventOrder) return EventOrderText(2);
    const int result = me.GetJobResult();
    if (result == kCannotAchieve) return Fmt("無法達成");
    const int t = me.GetJobTarget(), t2 = me.GetJobSecondTarget();
    const CProtagonist& state = GetProtagonistTable();
    // Orders kept as a money book report the balance instead of the job result. The sign is part
    // of the text, so the number is printed without its own: -30 gives "收支 －30貫" and sets the loss
    // flag.
    if (GetJobTypeRecord(type).flags & JOB_FLAG_MONEY_BOOK) {
        const int balance = state.State().jobBalance;
        if (balance == 0) return Fmt("收支 ±0貫");
        if (balance > 0) return Fmt("收支 ＋%d貫", balance);
        if (loss) *loss = true;
        return Fmt("收支 －%d貫", std::abs(balance));
    }
    const int mine = me.GetFactionId();
    // For this type the target is a country. With five castles there and three on our side, two
    // are left; a country without castles counts as finished.
    if (type == 29) {
        int all = 0, ours = 0;
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            CPlace& castle = GetPlaceById(c);
            if (castle.GetCountryId() != t) continue;
            ++all;
            if (IsOnOurSide(mine, castle.GetOwnerFactionId())) ++ours;
        }
        return Conquering(all - ours);
    }
    if (type == 30 || type == 62 || type == 93) return FactionConquestText(t);
    // The same count by province, taking the castles not on our side directly.
    if (type == 31) {
        int left = 0;
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            CPlace& castle = GetPlaceById(c);
            if (castle.GetProvince() == t && !IsOnOurSide(mine, castle.GetOwnerFactionId())) ++left;
        }
        return Conquering(left);
    }
    // Here the second target is a post. Its rank and name go into string argument 0, and the
    // general text below is still the one returned.
    if (type == 26 && bIsValidPostId(t2)) {
        CPost& post = GetPostById(t2);
        g_MessageText.SetStringArg(Fmt("%s %s", post.GetCourtRankName().c_str(), post.GetName().c_str()).c_str(), 0);
    }
    // Text 21080 takes its values by slot: funds left, result, second target and the two job
    // counters as numbers 0 to 4. Moving one to another slot would change what the sentence says.
    g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(me.GetJobFundsLeft()), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(result), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(t2), 2);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(state.GetJobCounter(0)), 3);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(state.GetJobCounter(1)), 4);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistId()), 0);
    return g_MessageText.GetText(21080);
}

void DrawOrderTargetRow(CTextPrinter& printer) { PrintSheetValue(printer, 44, GetOrderTargetText()); }
void DrawOrderGoalRow(CTextPrinter& printer) { PrintSheetValue(printer, 68, GetOrderGoalText()); }

void DrawOrderResultRow(CTextPrinter& printer) {
    bool loss = false;
    const std::string text = GetOrderResultText(&loss);
    // The printer is shared with the rows after this one, so the alert colour must be undone once
    // the value is printed.
    if (loss) printer.SetColour(kInfoAlertColour);
    PrintSheetValue(printer, 92, text);
    printer.SetColour(kInfoValueColour);
}

void DrawOrderDeadlineRow(CTextPrinter& printer) {
    PrintSheetValue(printer, 116, FormatDaysLeft(GetProtagonist().GetJobDaysLeft()));
}

// Supply orders: what is still to be delivered of the provisions or the
// crossbows the lord asked for.
void DrawOrderProgressRow(CTextPrinter& printer) {
    COfficer& me = GetProtagonist();
    const int kind = GetJobTypeFundsKind(GetJobTypeRecord(me.GetJobType()));
    // Other kinds of funds have nothing to deliver, so not even the plate is drawn.
    if (kind != 2 && kind != 4) return;
    // This is the sixth plate, at 18 + 24 * 5 = 138, right below the five that Build draws.
    const CRect plate(16, 138, 312, 24);
    DrawDecoration(printer.target, 15, &plate, 0);
    printer.SetColour(kInfoLabelColour);
    printer.PrintAtXY(24, 140, Big5C(kind == 2 ? "剩餘糧秣" : "剩餘強弩"));
    printer.SetColour(kInfoValueColour);
    const int funds = me.GetJobFundsLeft();
    std::string text;
    // Crossbows are counted singly and provisions in thousands: funds of 3 read "3副" or "3千斛".
    // Zero provisions drop the thousand.
    if (kind == 4) text = Fmt("%d副", funds);
    else text = funds == 0 ? Fmt("0斛") : Fmt("%d千斛", funds);
    PrintSheetValue(printer, 140, text);
}

// The height leaves room for the extra supply row, whose plate ends at 162, and for the button,
// which ends at 160.
void COrderWindow::Create() { Build(176, 5, 120); }

void COrderWindow::DrawSheet() {
    const int type = GetProtagonist().GetJobType();
    // Without a job there is no record to read, so the plates stay blank.
    if (type == kNoJobType || !sheetSurface) return;
    CTextPrinter printer(sheetSurface);
    printer.SetGlyphSize(kOrderWindowGlyph);
    printer.SetColour(kInfoLabelColour);
    static const char* const kLabels[5] = {"主命內容", "對象", "主命目標", "主命成果", "期限"};
    for (int i = 0; i < 5; ++i) printer.PrintAtXY(24, 20 + 24 * i, Big5C(kLabels[i]));
    printer.SetColour(kInfoValueColour);
    // The record's name may fill its 12 bytes without a terminator, hence the bounded length.
    // Padded to 12 cells from x = 224, it ends at 224 + 96 = 320 like the other values.
    const std::string name = type == kEventOrder
                                 ? std::string(EventOrderText(0))
                                 : std::string(GetJobTypeRecord(type).name, strnlen(GetJobTypeRecord(type).name, 12));
    printer.PrintfAt(224, 20, "%12s", name.c_str());
    DrawOrderTargetRow(printer);
    DrawOrderGoalRow(printer);
    DrawOrderResultRow(printer);
    DrawOrderDeadlineRow(printer);
    // The progress row reads the job record, which an event order doesn't have.
    if (type != kEventOrder) DrawOrderProgressRow(printer);
}

void ShowCurrentOrderWindow() {
    COfficer& me = GetProtagonist();
    // Status 0 means there is no order to show, so a spoken message takes the place of the window.
    if (me.GetJobStatus() == 0) {
        TalkText(g_MessageText.GetText(4045), nullptr);
        return;
    }
    const int type = me.GetJobType();
    // The contest jobs are followed in the contest's status window, shown
    // until the player clicks. It opens where the contest itself shows it,
    // with the kind of the house's project: its picture of that kind stands
    // 344 px right of the window, so that a window at x = 336 would put it
    // off the 800-px screen, and the window takes no command id (a 6 there
    // would be read as a kind and show a picture that is no project's).
    if (type >= 119 && type <= 141) {
        CProjectStatusWindow agents;
        agents.Create(GetProtagonistTable().GetProjectKind(0), 16, 100, kSheetZ);
        WaitForMouseClick();
        agents.Destroy();
        return;
    }
    COrderWindow window;
    window.Create();
    RunModal();
    // Hide runs before the window leaves scope; the destructor's own call then finds nothing built
    // and returns.
    window.Hide();
}
