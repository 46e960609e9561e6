/*
 * Turns the protagonist's current commission into the rows of one sheet. Each text function reads
 * the live work record through Work and picks its wording by the kind of work, since the target,
 * goal, budget and result fields change their meaning with it. The row functions print these texts
 * at fixed heights, DrawSheet puts the labels beside them, and ShowCommissionWindow opens the
 * sheet only while there is work to show.
 */
#include "info/commission_window.h"
#include "info/sheet_text.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/person_window.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/commandery.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstring>

namespace {

constexpr int kNoCommission = 19;
constexpr int kFinished = 2;
// The largest 16-bit value, which GetCommissionResultText takes to mean that no target is set.
constexpr int kNoTarget = 65535;
constexpr CSize kCommissionWindowGlyph{8, 16};

const ProtagonistRecord& Work() { return GetProtagonistTable().State(); }

using sheet_text::Fmt;
using sheet_text::ItemName;
using sheet_text::PersonName;
using sheet_text::PlaceName;


int TargetKind(int kind) {
    const CommissionKindRecord* row = GetCommissionKindRecord(kind);
    // The low four bits of the target field select the sort of target. A kind without a record
    // gives -1, which ends in the default text of GetCommissionTargetText.
    return row ? row->target & 15 : -1;
}

// Bought goods or items: the count when more than one was asked for.
std::string Bought(const std::string& name, int asked, int bought) {
    // The choice of wording follows the number asked for, not the number bought: one bought out of
    // five is still shown with its count.
    return asked > 1 ? Fmt("買進了%s%y", name.c_str(), bought) : Fmt("買進%s了", name.c_str());
}

}  // namespace

std::string GetCommissionTargetText() {
    const ProtagonistRecord& w = Work();
    // The target is an item, goods, place, person, province, country or region id, depending on
    // TargetKind. The goal counts as a quantity for items and goods alone, and is shown from two
    // upwards.
    const int t = w.workTarget, n = w.workGoal;
    switch (TargetKind(w.workKind)) {
    case 0: return Fmt("無");
    case 1: return n > 1 ? Fmt("%s  %y個", ItemName(t).c_str(), n) : ItemName(t);
    case 2: return n < 2 ? std::string(GetGoodsNameById(t)) : Fmt("%s  數量：%y", GetGoodsNameById(t), n);
    case 3: return PlaceName(t);
    case 4:
        if (!bIsAnyPersonId(t)) return std::string();
        // A person is shown with his home place in front, so the player can see where to look for
        // him.
        return Fmt("%s‧%s", PlaceName(GetAnyPersonById(t).GetHomePlaceId()).c_str(), PersonName(t).c_str());
    case 5: return GetProvinceName(t);
    case 6: return GetCountryNameText(GetCountryRecord(t));
    case 7: return GetRegionName(t);
    default: return Fmt("不明");
    }
}

// The client: the market's agent, the tavern's master or the guild's man by
// the kind, else the protagonist himself.
std::string GetCommissionClientText() {
    const ProtagonistRecord& w = Work();
    const int kind = w.workKind;
    int client = GetProtagonistId();
    // The limits are tested in rising order: kind 8 fails the first and takes the second. Kinds
    // above 17 keep the protagonist set before.
    if (kind <= 5) client = 1085;
    else if (kind <= 11) client = 1063;
    else if (kind <= 17) client = 1095;
    return Fmt("%s‧%s", PlaceName(w.workPlace).c_str(), PersonName(client).c_str());
}

std::string GetCommissionGoalText() {
    const ProtagonistRecord& w = Work();
    if (w.workKind >= COMMISSION_KIND_COUNT) return std::string();
    // The arguments go into the shared g_MessageText and must be set before GetText builds the
    // sentence from them.
    g_MessageText.SetNumberArg(w.workGoal, 0);
    // For kinds 2 and 3 the budget field holds the goods or item to deliver, not money.
    if (w.workKind == 2) g_MessageText.SetGoodsArg(w.workBudget, 0);
    if (w.workKind == 3) g_MessageText.SetItemArg(w.workBudget, 0);
    // The goal messages lie in a row in the order of the kinds: kind 4 uses 21090. The test
    // against COMMISSION_KIND_COUNT keeps the number inside that row.
    return g_MessageText.GetText(static_cast<MessageId>(21086 + w.workKind));
}

std::string GetCommissionResultText() {
    const ProtagonistRecord& w = Work();
    const bool finished = GetProtagonistTable().GetWorkStatus() == kFinished;
    const int t = w.workTarget, n = w.workGoal, b = w.workBudget, r = w.workResult;
    // This test comes first, so the failure texts below, which need a result of 0, are reached
    // only once the work is finished.
    if (!finished && r == 0) return Fmt("無成果");
    if (!finished && t == kNoTarget) return g_MessageText.GetText(21104);
    switch (w.workKind) {
    case 0:
    case 12:
    case 13:
    case 14: return Bought(GetGoodsNameById(t), n, r);
    case 1: return Bought(ItemName(t), n, r);
    case 2: return Fmt("將%s安全送達了", GetGoodsNameById(b));
    case 3: return Fmt("將%s安全送達了", ItemName(b).c_str());
    case 4: return Fmt("要回了欠款%y貫", r);
    case 5:
        // With a goal of 3, a result of 3 reports the full survey, 1 names the single town kept in
        // the budget field, and 2 gives the general wording.
        if (r >= n) return Fmt("進行了所有的調查");
        if (r == 1) return bIsTownId(b) ? Fmt("只調查了%s", PlaceName(b).c_str()) : std::string();
        return Fmt("調查了幾個町");
    case 6: return r == 0 ? Fmt("當幫手失敗了") : Fmt("幫手工作完了");
    case 7: return Fmt("保鏢工作完了");
    case 8: return r == 0 ? Fmt("助陣失敗了") : Fmt("助陣工作完了");
    case 9: return r == n ? Fmt("將山賊一掃而空了") : Fmt("掃平了%u個地方的山賊", r);
    case 10: return r == 0 ? Fmt("護衛商人工作失敗了") : Fmt("護衛商人至町了");
    case 11: return r == 0 ? Fmt("報仇失敗了") : Fmt("報仇工作完了");
    case 15: return Fmt("採集了鐵砂%y", r);
    case 16:
    case 17: return Fmt("？");
    default: return std::string();
    }
}

// The heights here and in the next row functions have to match the labels of DrawSheet, which
// stand at 44 + 24 * i: 44, 68, 92, 116, 140 and 164.
void DrawCommissionTargetRow(CTextPrinter& printer) { PrintSheetValue(printer, 44, GetCommissionTargetText()); }
void DrawCommissionClientRow(CTextPrinter& printer) { PrintSheetValue(printer, 68, GetCommissionClientText()); }
void DrawCommissionRewardRow(CTextPrinter& printer) { PrintSheetValue(printer, 92, Fmt("%m", Work().workReward)); }
void DrawCommissionGoalRow(CTextPrinter& printer) { PrintSheetValue(printer, 116, GetCommissionGoalText()); }
void DrawCommissionResultRow(CTextPrinter& printer) { PrintSheetValue(printer, 140, GetCommissionResultText()); }
void DrawCommissionDeadlineRow(CTextPrinter& printer) {
    PrintSheetValue(printer, 164, FormatDaysLeft(Work().workDaysLeft));
}

void CCommissionWindow::Create() { Build(200, 7, 144); }

void CCommissionWindow::DrawSheet() {
    if (!sheetSurface) return;
    CTextPrinter printer(sheetSurface);
    printer.SetGlyphSize(kCommissionWindowGlyph);
    printer.SetColour(kInfoLabelColour);
    printer.PrintAtXY(24, 20, Big5C("工作內容"));
    const int kind = Work().workKind;
    // Without a commission the sheet keeps its heading and nothing else.
    if (kind == kNoCommission) return;
    // The labels stand in the same order as the row functions called below; moving one means
    // moving the other and its height.
    static const char* const kLabels[6] = {"對象", "委託人", "報酬額", "工作目標", "工作成果", "期限"};
    for (int i = 0; i < 6; ++i) printer.PrintAtXY(24, 44 + 24 * i, Big5C(kLabels[i]));
    printer.SetColour(kInfoValueColour);
    // Padding to twelve columns on the left lines the names up at their right end.
    printer.PrintfAt(224, 20, "%12s", GetCommissionKindName(kind));
    DrawCommissionTargetRow(printer);
    DrawCommissionClientRow(printer);
    DrawCommissionRewardRow(printer);
    DrawCommissionGoalRow(printer);
    DrawCommissionResultRow(printer);
    DrawCommissionDeadlineRow(printer);
}

void ShowCommissionWindow() {
    // Status 0 gets a spoken message instead of a sheet.
    if (GetProtagonistTable().GetWorkStatus() == 0) {
        TalkText(g_MessageText.GetText(4046), nullptr);
        return;
    }
    CCommissionWindow window;
    window.Create();
    RunModal();
    window.Hide();
}
