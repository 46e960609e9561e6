/*
 * Lists trade goods in a modal dialog and shows a picked one on a card, either beside the list or
 * as a popup. The two entry points at the end build a GoodsListData and hand it to RunGoodsList,
 * which sorts it, opens the window and loops until there is an answer or the list is closed. The
 * column model and the window refer to that same data object, so a sort by a column header changes
 * what the model, the window and the loop find under a row number.
 */
#include "info/goods_list.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/panel_frame.h"
#include "info/person_window.h"
#include "info/window_parts.h"
#include "sim/band_commissions.h"
#include "ui/decorations.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>

namespace {

constexpr CSize kGoodsListSmall{8, 16}, kGoodsListLarge{12, 24};
constexpr CSize kCardSize{400, 336};
constexpr MessageId kGoodsTextBase = 22308;
constexpr int kGoodsTargetKind = 7;
constexpr int kCommissionGoodsTarget = 2;
constexpr uint16_t kGoodsListTargetColour = 0x0D40;

// Taking the id as unsigned lets one test reject both ends: a caller's -1 becomes a huge number
// and fails, as does kGoodsNone.
bool ValidGoods(uint32_t g) { return g < static_cast<uint32_t>(GOODS_COUNT); }

bool Seen(uint32_t g) { return ValidGoods(g) && GetProtagonistTable().IsGoodsSeen(static_cast<int>(g)); }

// The goods the protagonist's job under way or his active commission aims at.
bool IsProtagonistGoodsTarget(int goods) {
    if (IsProtagonistJobDirectTarget(kGoodsTargetKind, goods)) return true;
    const CProtagonist& me = GetProtagonistTable();
    if (me.GetWorkStatus() != 1) return false;
    // The low four bits of the row's target tell the kind of thing aimed at. The work target is a
    // plain number, read as a goods id only once this kind matches.
    const CommissionKindRecord* row = GetCommissionKindRecord(me.GetWorkKind());
    return row && (row->target & 15) == kCommissionGoodsTarget && me.GetWorkTarget() == goods;
}

}  // namespace

// ------------------------------------------------------------------- card

CRect GoodsCategoryCell(int i) { return CRect(96 + 96 * (i % 3), 98 + 24 * (i / 3), 96, 24); }

void CGoodsCard::Create(const CPoint& point, uint32_t z, CNode* parent, uint32_t check) {
    seenCheck = check;
    if (!CreateSurface(point, z, kFormat555, kCardSize, parent, nullptr, nullptr, nullptr, 0, 0)) return;
    Attach();
    DrawDecoration(OwnedSurface(), 2, nullptr, 0);
}

// Repaints from the empty frame up, because goods differ in their number of category cells and
// leftover cells of the previous goods would stay visible. The id is stored before the surface
// check, so it is kept even when nothing can be drawn.
void CGoodsCard::SetGoods(int g) {
    if (!ValidGoods(static_cast<uint32_t>(g))) return;
    goods = g;
    if (!OwnedSurface()) return;
    DrawDecoration(OwnedSurface(), 2, nullptr, 0);
    DrawCard();
    InvalidateIfShown();
}

void CGoodsCard::DrawCard() {
    CSurface* s = OwnedSurface();
    const GoodsRecord* row = GetGoodsRecord(goods);
    if (!s || !row) return;
    CTextPrinter printer(s);
    printer.SetGlyphSize(kGoodsListSmall);
    // The colour stays set on the printer after the call, so text printed without a plate has to
    // set its own colour first.
    auto cell = [&](const CRect& r, int decoration, const char* text, uint16_t colour) {
        DrawDecoration(s, decoration, &r, 0);
        if (!text) return;
        printer.SetColour(colour);
        printer.PrintAtXY(r.x + 8, r.y + 1, text);
    };
    cell(CRect(96, 74, 48, 24), 15, Big5C("分類"), kInfoLabelColour);
    cell(CRect(96, 170, 96, 24), 15, Big5C("重量"), kInfoLabelColour);
    cell(CRect(96, 194, 96, 24), 15, Big5C("持有數"), kInfoLabelColour);
    const CRect title(16, 13, 152, 32);
    DrawDecoration(s, 11, &title, 0);
    const CRect box(16, 218, 272, 106);
    DrawDecoration(s, 5, &box, 0);
    const CProtagonist& me = GetProtagonistTable();
    const bool hidden = seenCheck == 1 && !me.IsGoodsSeen(goods);
    // Only the title uses the large glyphs; the small size is restored because the rest of the
    // card is laid out for it.
    auto printTitle = [&](const char* text) {
        printer.SetGlyphSize(kGoodsListLarge);
        printer.SetColour(kInfoValueColour);
        printer.PrintAtXY(title.x + 8, title.y + 2, text);
        printer.SetGlyphSize(kGoodsListSmall);
    };
    if (hidden) {
        printTitle(Big5C("？？？"));
        cell(GoodsCategoryCell(0), 15, Big5C("不明"), kInfoValueColour);
        printer.SetColour(kInfoValueColour);
        // Three characters wide like the number in the other branch, so both end at 160 + 3 * 8 =
        // 184, inside the plate that ends at 192.
        printer.PrintAtXY(96 + 56 + 8, 171, " ??");
        printer.PrintfAt(96 + 56 + 8, 195, "%3d", me.GetGoodsCount(goods));
        printer.PrintAtXY(box.x + 8, box.y + 4, Big5C("？？？"));
    } else {
        // The name field has a fixed size, so strnlen bounds the read even if no terminator fits,
        // and the string adds one. The temporary lives until the call returns.
        printTitle(std::string(row->name, strnlen(row->name, sizeof row->name)).c_str());
        // Counts only the set bits, so the cells close up without gaps. With bits 2, 5, 7 and 11
        // set, the fourth label goes to cell 3, at x 96, y 122. Three rows fit between y 98 and
        // the weight plate at 170, which makes nine cells.
        int shown = 0;
        for (int bit = 0; bit < 15; ++bit)
            if (row->groups & (1u << bit))
                cell(GoodsCategoryCell(shown++), 15, GetGoodsGroupLabel(bit), kInfoValueColour);
        printer.SetColour(kInfoValueColour);
        // The record holds the weight in tens of the unit shown: 12 prints as 120. The list cell
        // and the sort key use the same factor and must change together with this one.
        printer.PrintfAt(96 + 56 + 8, 171, "%3d", row->weight * 10);
        printer.PrintfAt(96 + 56 + 8, 195, "%3d", me.GetGoodsCount(goods));
        printer.SetRect(box.x + 8, box.y + 4, 256, 100);
        printer.PrintAtXY(0, 0, g_MessageText.GetText(kGoodsTextBase + static_cast<MessageId>(goods)));
    }
    DrawPicture();
}

void CGoodsCard::DrawPicture() {
    const GoodsRecord* row = GetGoodsRecord(goods);
    CSurface* s = OwnedSurface();
    if (!s || !row) return;
    // The frame goes first, as the goods picture is drawn over it, 5 pixels further in and down.
    DrawPictureAt(s, CPoint{24, 76}, kGoodsFramePicture);
    DrawPictureAt(s, CPoint{29, 81}, GetGoodsPictureId(*row));
}

// ------------------------------------------------------------------ rows

int SortGoodsRows(int direction, GoodsListData& data, uint32_t column, int hidden) {
    const uint32_t n = static_cast<uint32_t>(data.ids.size());
    if (n < 2) return 0;
    // One key is taken per row, and the sorter moves the row numbers in order along with the keys.
    // Afterwards order[i] names the old row that belongs at i: keys 30, 10, 20 sorted ascending
    // give order 1, 2, 0.
    std::vector<uint32_t> keys(n), order(n);
    std::iota(order.begin(), order.end(), 0u);
    SortCompareFn compare = CompareSignedForSort;
    const CProtagonist& me = GetProtagonistTable();
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t g = data.ids[i];
        const GoodsRecord* row = GetGoodsRecord(static_cast<int>(g));
        switch (column) {
        case kGoodsColumnName:
            compare = CompareGoodsNames;
            // Masked goods share one key, so their real names have no effect on the order.
            keys[i] = hidden && !Seen(g) ? static_cast<uint32_t>(kGoodsNone) : g;
            break;
        case kGoodsColumnPrice:
            compare = CompareUnsignedForSort;
            keys[i] = data.hasPrices && i < data.prices.size() ? data.prices[i] : 0;
            break;
        case kGoodsColumnStock:
            compare = CompareUnsignedForSort;
            keys[i] = data.hasStock && i < data.stock.size() ? data.stock[i] : 0;
            break;
        case kGoodsColumnWeight: keys[i] = row ? row->weight * 10u : 0u; break;
        case kGoodsColumnCount:
            keys[i] = ValidGoods(g) ? static_cast<uint32_t>(me.GetGoodsCount(static_cast<int>(g))) : 0u;
            break;
        // Anything but a single known column bit ends here, before a row has moved.
        default: return 0;
        }
    }
    CMergeSorter sorter;
    if (!sorter.Sort(direction ? 1u : 0u, n, compare, keys.data(), order.data(), nullptr)) return 0;
    auto permute = [&](std::vector<uint32_t>& v) {
        // An array that was not given is empty and is left alone, since indexing it by order would
        // read past its end.
        if (v.size() != n) return;
        std::vector<uint32_t> out(n);
        for (uint32_t i = 0; i < n; ++i) out[i] = v[order[i]];
        v.swap(out);
    };
    permute(data.ids);
    permute(data.prices);
    permute(data.stock);
    return 1;
}

// ----------------------------------------------------------- column model

namespace {

struct GoodsColumnDesc {
    uint32_t bit;
    ListColumn column;
};

// The order of the entries is the order of the columns on screen. The table is static, so the
// reference GetColumn returns stays valid after the call.
const std::array<GoodsColumnDesc, 5>& GoodsColumns() {
    static const std::array<GoodsColumnDesc, 5> table = {{
        {kGoodsColumnName, {kGoodsColumnName, Big5C("交易品名"), 13, 0, kAlignLeft}},
        {kGoodsColumnPrice, {kGoodsColumnPrice, Big5C("單價"), 12, 0, kAlignRight}},
        {kGoodsColumnWeight, {kGoodsColumnWeight, Big5C("重量"), 5, 0, kAlignRight}},
        {kGoodsColumnCount, {kGoodsColumnCount, Big5C("持有數"), 7, 0, kAlignRight}},
        {kGoodsColumnStock, {kGoodsColumnStock, Big5C("庫存"), 7, 0, kAlignRight}},
    }};
    return table;
}

}  // namespace

uint32_t CGoodsColumnModel::GetColumnCount() {
    uint32_t n = 0;
    for (const GoodsColumnDesc& d : GoodsColumns()) n += (m_mask & d.bit) ? 1 : 0;
    return n;
}

// Turns a screen column into its bit by counting just the columns in the mask. With mask 1 + 2 +
// 16, column 0 is the name, 1 the price and 2 the stock, although stock stands fifth in the table;
// column 3 gives 0.
uint32_t CGoodsColumnModel::ColumnBit(uint32_t column) const {
    uint32_t i = 0;
    for (const GoodsColumnDesc& d : GoodsColumns()) {
        if (!(m_mask & d.bit)) continue;
        if (i++ == column) return d.bit;
    }
    return 0;
}

const ListColumn& CGoodsColumnModel::GetColumn(uint32_t column) {
    const uint32_t bit = ColumnBit(column);
    for (const GoodsColumnDesc& d : GoodsColumns())
        if (d.bit == bit) return d.column;
    return m_defaultColumn;
}

// Masks the name, price and weight of unseen goods but still shows their holding and stock. The
// colour argument is left untouched, as the row's colour is set in SetRowColour.
const char* CGoodsColumnModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    if (row >= m_data.ids.size()) return nullptr;
    const uint32_t g = m_data.ids[row];
    const GoodsRecord* record = GetGoodsRecord(static_cast<int>(g));
    if (!record) return nullptr;
    const bool hide = m_hidden && !Seen(g);
    switch (ColumnBit(column)) {
    case kGoodsColumnName: return hide ? Big5C("？？？") : GetGoodsNameById(static_cast<int>(g));
    case kGoodsColumnPrice:
        if (hide) return Big5C("？？？");
        // The dash keeps a missing price apart from a price of 0, though the sort treats both as
        // 0.
        if (!m_data.hasPrices || row >= m_data.prices.size()) return Big5C("－");
        return g_FormatRing.Format("%12m", m_data.prices[row]);
    case kGoodsColumnWeight: return hide ? Big5C("？？") : g_FormatRing.Format("%d", record->weight * 10);
    case kGoodsColumnCount: return g_FormatRing.Format("%d", GetProtagonistTable().GetGoodsCount(static_cast<int>(g)));
    case kGoodsColumnStock:
        if (!m_data.hasStock || row >= m_data.stock.size()) return Big5C("－");
        return g_FormatRing.Format("%d", m_data.stock[row]);
    default: return nullptr;
    }
}

void CGoodsColumnModel::SetRowColour(uint32_t row, uint32_t) {
    // Reset for each row, since the member would otherwise carry the target colour over to the
    // next one.
    rowColour = kRowTextColour;
    if (row < m_data.ids.size() && IsProtagonistGoodsTarget(static_cast<int>(m_data.ids[row])))
        rowColour = kGoodsListTargetColour;
}

int CGoodsColumnModel::SortByColumn(uint32_t column, int direction, int32_t& selection) {
    const uint32_t bit = ColumnBit(column);
    if (!bit) return 0;
    // Remembers the selected goods by id, because the row numbers change meaning in the sort. The
    // loop below then moves the selection to the first row with that id; without a valid selection
    // it looks for kGoodsNone and normally finds nothing, leaving the selection as it was.
    const uint32_t before = selection >= 0 && static_cast<size_t>(selection) < m_data.ids.size()
                                ? m_data.ids[static_cast<size_t>(selection)]
                                : static_cast<uint32_t>(kGoodsNone);
    const int changed = SortGoodsRows(direction, m_data, bit, m_hidden);
    for (size_t i = 0; i < m_data.ids.size(); ++i)
        if (m_data.ids[i] == before) {
            selection = static_cast<int32_t>(i);
            break;
        }
    return changed;
}

int CGoodsColumnModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    return SortByColumn(column, newColumn ? 1 : 0, selection);
}

// ------------------------------------------------------------ detail panel

uint32_t GoodsPanelCloseFlags(uint32_t kind) {
    if (kind == 1) return kGoodsPanelClose;
    return kind == 2 ? static_cast<uint32_t>(kGoodsPanelReturn) : 0u;
}

CGoodsDetailPanel::~CGoodsDetailPanel() { CGoodsDetailPanel::Hide(); }

// The card shows an empty frame until SetGoods is called. m_built is set only after the card and
// buttons exist, and SetGoods and Hide do nothing without it.
void CGoodsDetailPanel::Create(uint32_t panelFlags, const CPoint& point, uint32_t z, int modal, uint32_t seenCheck) {
    CUpdateScope batch;
    flags = panelFlags;
    CContainer::Create(kGoodsCloseCommand - 16, z, CRect(point.x, point.y, kCardSize.w, kCardSize.h), nullptr, modal);
    card = new CGoodsCard;
    card->Create(CPoint{0, 0}, z, this, seenCheck);
    card->SetVisible(1);
    // The close flag is tested first, so it wins if both flags are set.
    const char* closeLabel = flags & kGoodsPanelClose    ? Big5C("關閉")
                             : flags & kGoodsPanelReturn ? Big5C("返回")
                                                         : Big5C("停止");
    closeButton = AddTextButton(*this, kGoodsCloseCommand, 0, closeLabel, CRect(312, 280, 72, 40), z + 1);
    // Without this flag the button stays null and the panel is for viewing only.
    if (flags & kGoodsPanelDecide)
        decideButton = AddTextButton(*this, kGoodsDecideCommand, 1, Big5C("決定"), CRect(312, 236, 72, 40), z + 1);
    m_built = true;
    Attach();
    CContainer::Show();
}

void CGoodsDetailPanel::SetGoods(int goods) {
    if (!m_built || !card) return;
    CUpdateScope batch;
    card->SetGoods(goods);
}

// Undoes Create and may be called again: the flag is cleared first, so the destructor's call after
// an explicit Hide returns at once. The panel is hidden and detached before its buttons and card
// are freed.
void CGoodsDetailPanel::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    RemoveTextButton(*this, decideButton);
    RemoveTextButton(*this, closeButton);
    if (card) {
        card->Reset();
        delete static_cast<CListElement*>(card);
        card = nullptr;
    }
}

int CGoodsDetailPanel::OnRightClick(UiEventRecord& ev) { return ClosePanelOnRightClick(*this, ev); }

void CGoodsDetailPanel::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    switch (static_cast<uint32_t>(ev.result)) {
    case kGoodsDecideCommand: EndModalWithCommand(ev, 118); break;
    case kGoodsCloseCommand: CloseSheetWithSound(ev); break;
    default: break;
    }
}

// ------------------------------------------------------------- list window

CGoodsListWindow::~CGoodsListWindow() { Destroy(); }

// The window is centred on a height of 600: with a title it is 82 + 390 = 472 high and starts at y
// 64, without one it is 430 high and starts at y 85. With the panel it is narrower and further
// left, to make room for the card 16 pixels to its right.
void CGoodsListWindow::Create(int withPanel, uint32_t panelFlags, uint32_t z, uint32_t closeLabelKind,
                              uint32_t seenCheck) {
    CUpdateScope batch;
    const int top = m_data.title ? 82 : 40;
    const int width = withPanel ? 244 : 396;
    const CRect outer(withPanel ? 76 : 202, (600 - (top + 390)) / 2, width, top + 390);
    const CRect rows(14, top, withPanel ? 200 : 352, 300);
    ListViewParams params;
    InitListViewParams(&params, static_cast<uint32_t>(m_data.ids.size()), 0, 0, 0, 20, withPanel ? 0 : -1);
    CListWindow::Create(outer, rows, params, z, withPanel ? kListToggle : kListPick, nullptr, withPanel ? 0 : 1,
                        closeLabelKind);
    if (m_data.title) DrawTitle(m_data.title);
    if (background) {
        CTextPrinter printer(background);
        printer.SetGlyphSize(kGoodsListSmall);
        const CProtagonist& me = GetProtagonistTable();
        const int values[2] = {me.nGetMaxCarriedWeight(), me.nGetCarriedWeight()};
        const char* labels[2] = {Big5C("可載重量"), Big5C("載重量")};
        // These plates are painted once, onto the background, so the weights are those at the time
        // the window was made.
        for (int i = 0; i < 2; ++i) {
            const CRect plate(rows.x + 2, rows.y + rows.h + 28 + 24 * i, 144, 24);
            DrawDecoration(background, 15, &plate, 0);
            printer.SetColour(kInfoLabelColour);
            printer.PrintAtXY(plate.x + 8, plate.y + 1, labels[i]);
            printer.SetColour(kInfoValueColour);
            printer.PrintfAt(plate.x + 8 + 88, plate.y + 1, "%5d", values[i]);
        }
        InvalidateIfShown();
    }
    if (withPanel) {
        detail = new CGoodsDetailPanel;
        detail->Create(panelFlags, CPoint{outer.x + outer.w + 16, outer.y + 48}, z, 0, seenCheck);
        OnSelectionChanged();
    }
}

// Falls back to row 0 while nothing is selected, so the card is filled as soon as Create calls
// this. RunGoodsList makes the same choice, which keeps the popup and the card on the same goods.
void CGoodsListWindow::OnSelectionChanged() {
    if (!detail) return;
    const size_t row = selection >= 0 ? static_cast<size_t>(selection) : 0;
    if (row < m_data.ids.size()) detail->SetGoods(static_cast<int>(m_data.ids[row]));
}

void CGoodsListWindow::OnToggleRow(uint32_t) { OnSelectionChanged(); }

int CGoodsListWindow::IsRowMarked(uint32_t row) {
    return kind == kListToggle && selection >= 0 && row == static_cast<uint32_t>(selection) ? 1 : 0;
}

// Runs from RunGoodsList and again from the destructor, so detail must be null once it is deleted.
void CGoodsListWindow::Destroy() {
    CUpdateScope batch;
    if (detail) {
        detail->Hide();
        delete detail;
        detail = nullptr;
    }
    CListWindow::Destroy();
}

// ----------------------------------------------------------------- running

namespace {

int RunGoodsList(GoodsListData& data, uint32_t mask, int hidden, int withPanel, uint32_t popupFlags, uint32_t z,
                 uint32_t closeLabelKind) {
    if (data.ids.empty()) return kGoodsNone;
    if (!GetUiManager() || !GetScreenBuffer()) return kGoodsNone;
    const bool choosing = (popupFlags & kGoodsPanelDecide) != 0;
    // Picking with prices starts with the cheapest goods on top; otherwise the list starts in name
    // order.
    SortGoodsRows(1, data, choosing && data.hasPrices ? kGoodsColumnPrice : kGoodsColumnName, hidden);
    // The model refers to data and the window to both, so this order of declaration makes the
    // window go first when they are destroyed.
    CGoodsColumnModel columns(data, mask, hidden);
    CGoodsListWindow window(data, columns);
    const uint32_t seenCheck = hidden ? 1u : 0u;
    window.Create(withPanel, popupFlags, z, closeLabelKind, seenCheck);
    int answer = kGoodsNone;
    for (;;) {
        const int32_t result = RunModal();
        if (result == -1) break;
        // In the picking list the modal result is the row itself; with the panel the row comes
        // from the window's selection, where -1 counts as row 0.
        const size_t row = withPanel ? static_cast<size_t>(std::max(window.selection, 0)) : static_cast<size_t>(result);
        if (result < 0 || row >= data.ids.size()) continue;
        // The list is made inactive and its side panel hidden while the popup runs a modal loop of
        // its own. Both are restored before the answer is looked at, so either way on finds them
        // as they were.
        window.SetActive(0);
        if (window.detail) window.detail->SetVisible(0);
        CGoodsDetailPanel popup;
        popup.Create(popupFlags, CPoint{200, 132}, z + 32, 1, seenCheck);
        popup.SetGoods(static_cast<int>(data.ids[row]));
        const int32_t decided = RunModal();
        popup.Hide();
        if (window.detail) window.detail->SetVisible(1);
        window.SetActive(1);
        // Any other result only closes the popup and returns to the list.
        if (decided == static_cast<int32_t>(kGoodsDecideCommand) && ValidGoods(data.ids[row])) {
            answer = static_cast<int>(data.ids[row]);
            break;
        }
    }
    window.Destroy();
    return answer;
}

// Reads as many prices and stock figures as there are ids, so a given array needs at least count
// entries. Null ids give an empty list, which RunGoodsList answers with kGoodsNone. Only the
// title's pointer is kept, so its text must outlive the dialog.
GoodsListData MakeData(const uint32_t* ids, int count, const uint32_t* prices, const uint32_t* stock,
                       const char* title) {
    GoodsListData data;
    for (int i = 0; ids && i < count; ++i) data.ids.push_back(ids[i]);
    if (prices) data.prices.assign(prices, prices + data.ids.size());
    if (stock) data.stock.assign(stock, stock + data.ids.size());
    data.hasPrices = prices != nullptr;
    data.hasStock = stock != nullptr;
    data.title = title;
    return data;
}

}  // namespace

int nChooseGoods(const uint32_t* ids, int count, uint32_t columnMask, uint32_t z, const uint32_t* prices,
                 const uint32_t* stock, const char* title, uint32_t closeLabelKind) {
    // Passes no masking and no side panel, so goods appear under their real names and a pick is
    // confirmed in the popup. The mask may omit the name column, as the model adds it.
    GoodsListData data = MakeData(ids, count, prices, stock, title);
    return RunGoodsList(data, columnMask, 0, 0, kGoodsPanelDecide | GoodsPanelCloseFlags(closeLabelKind), z,
                        closeLabelKind);
}

int ShowOwnGoodsList(const uint32_t* ids, int count, const char* title, uint32_t z, uint32_t closeLabelKind) {
    GoodsListData data = MakeData(ids, count, nullptr, nullptr, title);
    // Masks unseen goods and passes no decide flag, so the popup has no button that could turn a
    // viewed goods into an answer.
    return RunGoodsList(data, kGoodsColumnWeight | kGoodsColumnCount, 1, 1, GoodsPanelCloseFlags(closeLabelKind), z,
                        closeLabelKind);
}
