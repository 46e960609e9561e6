/*
 * Compares the prices of trade goods across towns in a tabbed list and shows one town's goods on a
 * card. CTownMarketData::Init works out average prices, the goods under each tab and which goods
 * are still unseen; the model, the list and the card read their figures from it. What a cell
 * reveals depends on GetMarketKnowledge: nothing, a rough judgement against the average, or the
 * exact price. RunTownMarketList loops between list and card until a town is decided on or the
 * list is closed. Sorting reorders data.towns in place, so a row number is valid only against its
 * current order.
 */
#include "info/town_market.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/person_window.h"
#include "info/window_parts.h"
#include "persons/interaction_services.h"
#include "ui/decorations.h"
#include "ui/format_ring.h"
#include "ui/list_header.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/commandery.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace {

// Tab t answers kTabCommand + t, so the sixteen tabs take 4100 to 4115 and end right before
// kBuyCommand. Another tab would collide with the buy button.
constexpr uint32_t kNameHeaderCommand = 4099, kTabCommand = 4100, kBuyCommand = 4116, kSellCommand = 4117;
constexpr uint32_t kCardCommand = 3840, kCardCloseCommand = 3841, kCardDecideCommand = 3842;
// The fixed town-name column in pixels. The list parameters, the name header and DrawRowIn's first
// cell position all use it, so titles and cells stay aligned.
constexpr int kNameWidth = 112;
constexpr int kGoodsSkill = 7;
constexpr int kTownMarketJudgeFlag = 25;
// Towns up to this id show a guild faction. Those above it show dashes instead and enter the
// average prices only once visited.
constexpr int kLastGuildTown = 241;
constexpr uint16_t kTargetColour = 0x0D40;
// Indexed by JudgePrice's answer: 0 dear, 1 ordinary, 2 cheap.
constexpr uint16_t kTownMarketJudgeColours[3] = {0x5C80, 0x1084, 0x0474};
constexpr CSize kTownMarketSmall{8, 16}, kTownMarketLarge{12, 24};

// Tab 0 holds the basic columns. Tab t from 1 up shows categoryGoods[t - 1], the goods with bit t
// - 1 set in their groups, so the order here must follow those bits.
const char* const kTownMarketTabLabels[kMarketTabs] = {"基本", "食品",   "季節品", "雜貨",   "工藝品", "染料",
                                                       "纖維", "奢侈品", "礦石",   "海產物", "陶瓷器", "蔬菜",
                                                       "水果", "日常品", "海外",   "二次"};

bool IsGuildTown(int town) { return town >= FIRST_TOWN && town <= kLastGuildTown; }

// The goods the protagonist's work under way aims at (commission kind
// targeting goods), or 101.
int WorkGoods() {
    const CProtagonist& me = GetProtagonistTable();
    if (me.GetWorkStatus() == 0) return 101;
    const CommissionKindRecord* row = GetCommissionKindRecord(me.GetWorkKind());
    // The low four bits of target tell the kind of thing aimed at, and 2 means goods. Callers
    // compare the answer with a goods id already checked against kMarketGoods, so 101 matches
    // none.
    return row && (row->target & 15) == 2 ? me.GetWorkTarget() : 101;
}

// Clamped before the cast: a negative price would turn into a huge unsigned number and spoil the
// averages and the sorting.
uint32_t BuyPrice(int town, int goods) { return static_cast<uint32_t>(std::max(0, GetGoodsBuyPrice(town, goods))); }
uint32_t SellPrice(int town, int goods) { return static_cast<uint32_t>(std::max(0, GetGoodsSellPrice(town, goods))); }

// Prices are kept in tenths: 125 prints as "12.5" and 7 as "0.7".
std::string Price(uint32_t p) { return std::to_string(p / 10) + "." + std::to_string(p % 10); }

}  // namespace

int GetMarketKnowledge(int town, int showAll) {
    // Answers 0 for unknown, 1 for a judgement only and 2 for exact figures. The tests run from
    // the strongest source down, so showAll or a running town counter gives 2 whatever the
    // protagonist's skill.
    if (showAll) return 2;
    if (bIsTownId(town) && GetTownById(town).GetCounter16() != 0) return 2;
    const CProtagonist& state = GetProtagonistTable();
    // Without the flag, or without a valid protagonist, skill counts for nothing.
    if (!state.IsFlag54Set(kTownMarketJudgeFlag) || !bIsPersonId(GetProtagonistId())) return 0;
    const CPerson& me = GetProtagonist();
    const int level = me.GetSkillLevel(kGoodsSkill);
    // Level 2 judges prices in any town, level 1 only in towns of the province where his home
    // lies.
    if (level >= 2) return 1;
    const int home = me.GetHomePlaceId();
    if (level == 1 && bIsValidPlaceId(home) && bIsValidPlaceId(town) &&
        GetPlaceById(home).GetProvince() == GetPlaceById(town).GetProvince())
        return 1;
    return 0;
}

int JudgePrice(uint32_t price, uint32_t average) {
    // Rounded to a whole percent before the limits apply. Against an average of 120, a price of
    // 131 gives 109 and is ordinary, while 132 gives 110 and is dear. With no average the price
    // counts as 100 percent, which is ordinary.
    const uint32_t percent = average ? (price * 1000 / average + 5) / 10 : 100;
    if (percent >= 110) return 0;
    return percent <= 90 ? 2 : 1;
}

// ------------------------------------------------------------------ data

void CTownMarketData::Init(const uint32_t* ids, int count, int all) {
    // A null ids with count 0 is allowed and gives an empty list; the card uses this, as it needs
    // only the averages and flags.
    towns.assign(ids, ids + std::max(count, 0));
    category = 0;
    // Mode 1 shows what towns pay for goods, mode 0 what they charge. The list opens in mode 1.
    mode = 1;
    showAll = all ? 1 : 0;
    std::array<bool, kMarketGoods> soldSomewhere{};
    for (int g = 0; g < kMarketGoods; ++g) {
        uint32_t buySum = 0, buyN = 0, sellSum = 0, sellN = 0;
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) {
            CTown& town = GetTownById(t);
            // Noted before the visited test below, so goods sold only in an unvisited town still
            // get a column.
            if (town.SellsGoods(g)) soldSomewhere[static_cast<size_t>(g)] = true;
            if (t > kLastGuildTown && !town.bIsVisited()) continue;
            // The selling average covers each town that passed the test above. The buying average
            // takes only those that stock the goods, since the others have no buying price to
            // compare.
            sellSum += SellPrice(t, g);
            ++sellN;
            if (!town.SellsGoods(g)) continue;
            buySum += BuyPrice(t, g);
            ++buyN;
        }
        // Rounds to the nearest tenth through one extra digit: a sum of 101 over 3 towns gives
        // 336, then 341 / 10 = 34. Without any town the average is 0, which JudgePrice reads as
        // ordinary.
        averageBuy[static_cast<size_t>(g)] = buyN ? (buySum * 10 / buyN + 5) / 10 : 0;
        averageSell[static_cast<size_t>(g)] = sellN ? (sellSum * 10 / sellN + 5) / 10 : 0;
        // Unseen goods keep their column but are titled "？？". With showAll none counts as unseen.
        unseen[static_cast<size_t>(g)] = !showAll && !GetProtagonistTable().IsGoodsSeen(g) ? 1 : 0;
    }
    // A count of 0 also tells the list's Build to leave that tab out.
    columnCount.fill(0);
    columnCount[0] = 7;
    for (int c = 0; c < kMarketTabs - 1; ++c) {
        std::vector<uint32_t>& list = categoryGoods[static_cast<size_t>(c)];
        list.clear();
        for (int g = 0; g < kMarketGoods; ++g) {
            const GoodsRecord* row = GetGoodsRecord(g);
            if (!row || !(row->groups & (1u << c))) continue;
            // Goods that no town sells and the player has not seen are dropped, so no column hints
            // at them.
            if (soldSomewhere[static_cast<size_t>(g)] || !unseen[static_cast<size_t>(g)])
                list.push_back(static_cast<uint32_t>(g));
        }
        columnCount[static_cast<size_t>(c) + 1] = static_cast<uint32_t>(list.size());
    }
    // The last two tabs stay hidden while all their goods are unseen. Other tabs appear even when
    // they hold nothing but "？？" columns.
    for (int tab : {kMarketTabs - 2, kMarketTabs - 1}) {
        const std::vector<uint32_t>& list = categoryGoods[static_cast<size_t>(tab) - 1];
        if (std::all_of(list.begin(), list.end(), [this](uint32_t g) { return unseen[g] != 0; }))
            columnCount[static_cast<size_t>(tab)] = 0;
    }
}

int CTownMarketData::GoodsOfColumn(uint32_t column) const {
    // The basic tab has no goods behind its columns. Callers reject the 101 by testing against
    // kMarketGoods.
    if (category == 0 || category >= kMarketTabs) return 101;
    const std::vector<uint32_t>& list = categoryGoods[category - 1];
    return column < list.size() ? static_cast<int>(list[column]) : 101;
}

// ------------------------------------------------------------------ model

namespace {

// The first number is the sort key that SortByColumn receives. Key 0 is left for the town name,
// and goods columns start at 8.
const ListColumn kBasicColumns[7] = {
    {1, "國", 15, 0, 0},  {2, "地方", 7, 0, 0},     {3, "商業圈", 9, 0, 0},        {4, "商人司", 12, 0, 0},
    {5, "規模", 7, 0, 2}, {6, "銷售通路", 9, 0, 2}, {7, "販賣交易品數", 13, 0, 2},
};

const ListColumn& BasicColumn(uint32_t i) {
    // The titles above are unconverted literals. The converted copies are built on the first call
    // and kept static, because GetColumn hands out references to them.
    static ListColumn columns[7];
    static bool built = false;
    if (!built) {
        for (int k = 0; k < 7; ++k) {
            columns[k] = kBasicColumns[k];
            columns[k].title = Big5C(kBasicColumns[k].title);
        }
        built = true;
    }
    return columns[std::min<uint32_t>(i, 6)];
}

}  // namespace

uint32_t CTownMarketModel::GetColumnCount() {
    return m_data.category < kMarketTabs ? m_data.columnCount[m_data.category] : 0;
}

const ListColumn& CTownMarketModel::GetColumn(uint32_t column) {
    if (m_data.category == 0) return column < 7 ? BasicColumn(column) : m_defaultColumn;
    const int g = m_data.GoodsOfColumn(column);
    if (g >= kMarketGoods) return m_defaultColumn;
    // One member serves all goods columns, so the returned reference holds only until the next
    // goods column is asked for. The code is 8 + g: goods 3 gets 11, and SortByColumn takes the 8
    // off again.
    m_goodsColumn =
        ListColumn{static_cast<uint32_t>(8 + g),
                   m_data.unseen[static_cast<size_t>(g)] ? Big5C("？？") : GetGoodsNameById(g), 9, 0, kAlignRight};
    return m_goodsColumn;
}

const char* CTownMarketModel::GetCellText(uint32_t row, uint32_t column, uint16_t& colour) {
    if (row >= m_data.towns.size()) return nullptr;
    const int t = static_cast<int>(m_data.towns[row]);
    // An id that is not a town gives no text, so its cells stay blank.
    if (!bIsTownId(t)) return nullptr;
    CTown& town = GetTownById(t);
    // The basic columns and "不明" bring no colour of their own: they are
    // printed in the row's colour, 0x0474 while the row is pressed.
    if (m_data.category == 0) {
        switch (column) {
        case 0: return g_FormatRing.Format("%s", GetCountryNameText(GetCountryRecord(town.GetCountryId())).c_str());
        case 1: return g_FormatRing.Format("%s", GetProvinceName(town.GetProvince()).c_str());
        case 2: return g_FormatRing.Format("%s", GetRegionName(town.GetRegion()).c_str());
        case 3: return IsGuildTown(t) ? GetFactionName(town.GetGuildFactionId()) : Big5C("－－－");
        case 4: return g_FormatRing.Format("%d(%s)", town.GetScale(), GetTownScaleLabel(town.GetScaleClass()));
        case 5: return g_FormatRing.Format("%d", town.nCountTradeRoutes());
        case 6: return g_FormatRing.Format("%d", town.nCountSoldGoods());
        default: return nullptr;
        }
    }
    const int g = m_data.GoodsOfColumn(column);
    if (g >= kMarketGoods) return nullptr;
    const bool workGoods = g == WorkGoods();
    // Set before the knowledge test, so the goods of his work stand out even where the cell reads
    // "不明". Only the dashes for goods the town does not sell take the plain colour back.
    if (workGoods) colour = kTargetColour;
    const int k = GetMarketKnowledge(t, static_cast<int>(m_data.showAll));
    if (k == 0) return Big5C("不明");
    const bool sells = town.SellsGoods(g) != 0;
    uint32_t price = 0, average = 0;
    // Buying needs the town to stock the goods, while a selling price is shown for towns without
    // them too.
    if (m_data.mode == 0) {
        if (!sells) {
            colour = kRowTextColour;
            return Big5C("－－");
        }
        price = BuyPrice(t, g);
        average = m_data.averageBuy[static_cast<size_t>(g)];
    } else {
        price = SellPrice(t, g);
        average = m_data.averageSell[static_cast<size_t>(g)];
    }
    const int level = JudgePrice(price, average);
    // The goods of his work under way keeps its highlight over the
    // judgement's colour.
    if (!workGoods) colour = kTownMarketJudgeColours[level];
    // The star marks goods that this town sells itself. In buying mode unsold goods have already
    // returned above, so the test matters only in selling mode.
    const char* lead = m_data.mode == 0 || sells ? "*" : "";
    // With mere judgement the cell shows a level word and withholds the figure.
    if (k == 1) return g_FormatRing.Format("%s%s", lead, GetLevelLabel(5, level));
    return g_FormatRing.Format("%s%s", lead, Price(price).c_str());
}

void CTownMarketModel::SetRowColour(uint32_t, uint32_t state) {
    rowColour = state == 2 ? kRowPressedColour : kRowTextColour;
}

void CTownMarketModel::DrawPlainRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                                    const CRect& rowRect) {
    DrawRowIn(row, firstColumn, count, surface, rowRect, false);
}

void CTownMarketModel::DrawRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                               const CRect& rowRect, uint32_t state) {
    DrawRowIn(row, firstColumn, count, surface, rowRect, state == 2);
}

void CTownMarketModel::DrawRowIn(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                                 const CRect& rowRect, bool highlighted) {
    if (!surface || row >= m_data.towns.size()) return;
    const uint16_t base = highlighted ? kRowPressedColour : kRowTextColour;
    CTextPrinter printer(surface);
    printer.SetRect(rowRect.x, rowRect.y, rowRect.w, rowRect.h);
    printer.SetColour(base);
    const int y = (rowRect.h - 16) / 2;
    const int t = static_cast<int>(m_data.towns[row]);
    // The name is drawn outside the column loop, so it stays in place when firstColumn changes by
    // scrolling sideways.
    if (bIsTownId(t)) printer.PrintAtXY(4, y, GetPlaceById(t).GetName().c_str());
    int x = kNameWidth;
    for (uint32_t i = 0; i < count; ++i) {
        // Reset for each cell, so a colour used by one cell does not carry over to the next.
        printer.SetColour(base);
        DrawTextCell(row, firstColumn, i, printer, x, y);
        // Widths count in units of 8 pixels: a goods column of 9 takes 72.
        x += static_cast<int>(GetColumnWidth(firstColumn + i)) * 8;
    }
}

uint32_t CTownMarketModel::GoodsSortKey(int t, int g, int descending) const {
    const int k = GetMarketKnowledge(t, static_cast<int>(m_data.showAll));
    // The special keys keep towns without a figure at the bottom in both directions. Descending,
    // unsold is 0, unknown 1, judged 2 to 4 and exact prices 5 or more. Ascending, exact prices
    // come first, then the judged 0x7FFFFFFB to 0x7FFFFFFD, unknown and unsold. The largest key is
    // 0x7FFFFFFF because the comparison is signed.
    if (k == 0) return descending ? 1u : 0x7FFFFFFEu;
    const bool sells = GetTownById(t).SellsGoods(g) != 0;
    if (m_data.mode == 0 && !sells) return descending ? 0u : 0x7FFFFFFFu;
    const uint32_t price = m_data.mode == 0 ? BuyPrice(t, g) : SellPrice(t, g);
    // The 5 lifts even a price of 0 above the keys of judged, unknown and unsold towns.
    if (k == 2) return price + 5;
    const uint32_t average =
        m_data.mode == 0 ? m_data.averageBuy[static_cast<size_t>(g)] : m_data.averageSell[static_cast<size_t>(g)];
    const int level = JudgePrice(price, average);
    // Level 0 is dear, so dear towns get 4 and lead the judged ones when descending. Ascending,
    // the subtraction below puts cheap ones first.
    if (descending) return static_cast<uint32_t>(4 - level);
    return 0x7FFFFFFDu - static_cast<uint32_t>(level);
}

int CTownMarketModel::SortByColumn(uint32_t key, int descending) {
    uint32_t* ids = m_data.towns.data();
    const int n = static_cast<int>(m_data.towns.size());
    const int ascending = descending ? 0 : 1;
    // Keys 0, 1, 2, 4 and 5 use ready-made place orders. The others need a key worked out for each
    // town below.
    switch (key) {
    case 0: return SortPlaceIds(ascending, ids, n, 1);
    case 1: return SortPlaceIds(ascending, ids, n, 3);
    case 2:
    case 4: return SortPlaceIds(ascending, ids, n, 5);
    // The scale runs against the requested direction, as do the two counts marked reversed below.
    case 5: return SortPlaceIds(!ascending, ids, n, 4);
    default: break;
    }
    if (n < 2) return 0;
    std::vector<uint32_t> keys(static_cast<size_t>(n));
    bool reversed = key == 6 || key == 7;
    for (int i = 0; i < n; ++i) {
        const int t = static_cast<int>(ids[i]);
        CTown& town = GetTownById(t);
        uint32_t value = 0;
        if (key == 3) value = static_cast<uint32_t>(town.GetRegion());
        else if (key == 6) value = static_cast<uint32_t>(town.nCountTradeRoutes());
        else if (key == 7) value = static_cast<uint32_t>(town.nCountSoldGoods());
        else if (key >= 8 && key < 8 + kMarketGoods) value = GoodsSortKey(t, static_cast<int>(key) - 8, descending);
        else return 0;
        keys[static_cast<size_t>(i)] = value;
    }
    // For descending = 1 the region and goods keys pass 0, while keys 6 and 7 pass 1.
    const uint32_t context = (reversed ? !descending : descending) ? 0u : 1u;
    CMergeSorter sorter;
    // The ids go along with the keys so that both are rearranged together; data.towns itself ends
    // up in the new order.
    return static_cast<int>(
        sorter.Sort(context, static_cast<uint32_t>(n), CompareSignedForSort, keys.data(), ids, nullptr));
}

int CTownMarketModel::OnColumnClick(uint32_t column, int newColumn, int32_t&) {
    // The column's code and not its position selects the sort, since column 0 means something
    // different under each tab.
    const uint32_t key = GetColumn(column).code;
    return SortByColumn(key, newColumn ? 1 : 0) ? 1 : 0;
}

// ------------------------------------------------------------------- list

CTownMarketList::~CTownMarketList() { Destroy(); }

void CTownMarketList::Build(uint32_t z, uint32_t closeLabelKind) {
    CUpdateScope batch;
    const CRect outer(34, 34, 732, 502);
    const CRect rows(14, 82, 688, 300);
    ListViewParams params;
    // The -1 opens the list without a row selected.
    InitListViewParams(&params, static_cast<uint32_t>(m_data.towns.size()), 0, 0, kNameWidth, 20, -1);
    CListWindow::Create(outer, rows, params, z, kListPick, nullptr, 1, closeLabelKind);
    DrawTitle(Big5C("交易品市價"));
    int shown = 0;
    for (int t = 0; t < kMarketTabs; ++t) {
        if (m_data.columnCount[static_cast<size_t>(t)] == 0) continue;
        // Placed by the count of tabs shown so far, so a left-out tab leaves no gap. Eight fit in
        // a line: the ninth goes back to x 16, one line down at y 446.
        const CRect r(16 + (shown % 8) * 72, 410 + (shown / 8) * 36, 68, 32);
        tabs[static_cast<size_t>(t)] =
            AddTextButton(*this, kTabCommand + static_cast<uint32_t>(t), 13, Big5C(kTownMarketTabLabels[t]), r, z + 1);
        // A tab stays down once clicked: a click on the selected one is none.
        if (CTextButton* tab = tabs[static_cast<size_t>(t)]) tab->buttonFlags2 |= CSpriteButton::kStickyPress;
        ++shown;
    }
    buyButton = AddTextButton(*this, kBuyCommand, 13, Big5C("買"), CRect(608, 16, 52, 32), z + 1);
    sellButton = AddTextButton(*this, kSellCommand, 13, Big5C("賣"), CRect(664, 16, 52, 32), z + 1);
    nameHeader =
        CColumnTitleButton::Create(kNameHeaderCommand, z + 1, CRect(14, 56, kNameWidth, 26), Big5C("町名"), this);
    if (nameHeader) {
        AddChild(nameHeader);
        nameHeader->Attach();
        nameHeader->SetVisible(1);
    }
    // Only the buttons need setting here: Init has already chosen category 0 and mode 1, and the
    // columns were built from them.
    SelectTab(0);
}

void CTownMarketList::SelectTab(uint32_t tab) {
    CUpdateScope batch;
    // Changes buttons only. The column switch is ShowTab's work, so OnEvent calls both.
    for (uint32_t t = 0; t < kMarketTabs; ++t) ShowButtonLatched(tabs[t], t == tab);
    for (CTextButton* b : {buyButton, sellButton}) {
        if (!b) continue;
        // The basic columns hold no prices, so buying and selling have nothing to switch there.
        b->SetVisible(tab != 0 ? 1 : 0);
        b->SetEnabled(tab != 0 ? 1 : 0);
    }
    ShowButtonLatched(buyButton, m_data.mode == 0);
    ShowButtonLatched(sellButton, m_data.mode == 1);
}

void CTownMarketList::ShowTab(uint32_t tab) {
    CUpdateScope batch;
    // The next click on the name header starts again with its first direction.
    nameOrder = -1;
    // The category must be set before RebuildColumns, because the model answers column count and
    // titles from it.
    m_data.category = tab;
    // Back to the first column, since the new tab may have fewer columns than the old one was
    // scrolled by.
    firstColumn = 0;
    RebuildColumns(model);
    Relayout();
    RedrawRows();
}

void CTownMarketList::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick) {
        const int32_t r = ev.result;
        if (r >= static_cast<int32_t>(kTabCommand) && r < static_cast<int32_t>(kTabCommand) + kMarketTabs) {
            const uint32_t tab = static_cast<uint32_t>(r) - kTabCommand;
            SelectTab(tab);
            PlayInterfaceEffect(120);
            ShowTab(tab);
            return;
        }
        if (r == static_cast<int32_t>(kNameHeaderCommand)) {
            PlayInterfaceEffect(120);
            // nameOrder switches between -1 and -2. The first click after a tab change sorts with
            // direction 0, the second with 1, the third with 0 again.
            const int descending = nameOrder == -1 ? 1 : 0;
            nameOrder = nameOrder == -1 ? -2 : -1;
            SortPlaceIds(descending ? 0 : 1, m_data.towns.data(), static_cast<int>(m_data.towns.size()), 1);
            CUpdateScope batch;
            RedrawRows();
            return;
        }
        if (r == static_cast<int32_t>(kBuyCommand) || r == static_cast<int32_t>(kSellCommand)) {
            // Stored before SelectTab, which presses the buy or sell button according to the mode.
            // ShowTab then redraws the same tab with the other prices.
            m_data.mode = r == static_cast<int32_t>(kBuyCommand) ? 0 : 1;
            SelectTab(m_data.category);
            PlayInterfaceEffect(120);
            ShowTab(m_data.category);
            return;
        }
    }
    // Row clicks and other events go on to the list view.
    CListWindow::OnEvent(ev);
}

void CTownMarketList::Destroy() {
    CUpdateScope batch;
    // The added buttons and the header go first, while the list window they were added to still
    // stands.
    for (CTextButton*& b : tabs) RemoveTextButton(*this, b);
    RemoveTextButton(*this, buyButton);
    RemoveTextButton(*this, sellButton);
    if (nameHeader) {
        RemoveChild(nameHeader);
        nameHeader->Detach();
        delete nameHeader;
        // Cleared so that the destructor, which calls Destroy once more after RunTownMarketList
        // has done so, skips this block.
        nameHeader = nullptr;
    }
    CListWindow::Destroy();
}

// ------------------------------------------------------------------- card

CTownMarketCard::~CTownMarketCard() { CTownMarketCard::Hide(); }

void CTownMarketCard::Build(int t, const CTownMarketData& data, uint32_t z, int choose, uint32_t closeLabelKind) {
    CUpdateScope batch;
    town = t;
    const CRect rect(128, 148, 544, 304);
    CContainer::Create(kCardCommand, z, rect, nullptr, 1);
    frame = new CPictureWindow;
    // If the surface cannot be made, DrawCard finds none and returns, and the card keeps only its
    // buttons.
    if (frame->CreateSurface(CPoint{0, 0}, z, kFormat555, CSize{rect.w, rect.h}, this, nullptr, nullptr, nullptr, 0,
                             0)) {
        frame->Attach();
        frame->SetVisible(1);
    }
    closeButton = AddTextButton(*this, kCardCloseCommand, 0, GetCloseButtonLabel(closeLabelKind),
                                CRect(rect.w - 88, rect.h - 56, 72, 40), z + 1);
    // Without this button the card cannot answer kCardDecideCommand, so a card opened for reading
    // ends undecided.
    if (choose)
        decideButton = AddTextButton(*this, kCardDecideCommand, 1, Big5C("決定"),
                                     CRect(rect.w - 88 - 76, rect.h - 56, 72, 40), z + 1);
    // From here on Hide has something to take down.
    m_built = true;
    DrawCard(data);
    Attach();
    CContainer::Show();
}

void CTownMarketCard::DrawCard(const CTownMarketData& data) {
    CSurface* s = frame ? frame->OwnedSurface() : nullptr;
    if (!s) return;
    DrawDecoration(s, 2, nullptr, 0);
    // A town that is invalid or whose country id is 66 or more leaves the card with its background
    // alone.
    if (!bIsTownId(town) || GetPlaceById(town).GetCountryId() >= 66) return;
    CTown& t = GetTownById(town);
    CTextPrinter printer(s);
    printer.SetGlyphSize(kTownMarketSmall);
    auto cell = [&](const CRect& r, int decoration) { DrawDecoration(s, decoration, &r, 0); };
    auto text = [&](int x, int y, uint16_t colour, const std::string& value) {
        // The printer keeps this colour afterwards, so the PrintfAt calls further down set their
        // own colour first.
        printer.SetColour(colour);
        printer.PrintAtXY(x, y, value.c_str());
    };
    const CRect title(16, 13, 200, 32);
    cell(title, 11);
    printer.SetGlyphSize(kTownMarketLarge);
    text(title.x + 8, title.y + 2, kInfoValueColour, t.GetName());
    printer.SetGlyphSize(kTownMarketSmall);
    cell(CRect(208, 22, 112, 24), 15);
    text(216, 23, kInfoValueColour, GetCountryNameText(GetCountryRecord(t.GetCountryId())));
    cell(CRect(320, 22, 80, 24), 15);
    text(328, 23, kInfoValueColour, "(" + GetRegionName(t.GetRegion()) + ")");
    cell(CRect(16, 74, 168, 24), 15);
    text(24, 75, kInfoLabelColour, Big5("商人司"));
    printer.SetColour(kInfoValueColour);
    printer.PrintfAt(24 + 72, 75, "%10s", IsGuildTown(town) ? GetFactionName(t.GetGuildFactionId()) : Big5C("－－－"));
    cell(CRect(184, 74, 120, 24), 15);
    text(192, 75, kInfoLabelColour, Big5("規模"));
    printer.SetColour(kInfoValueColour);
    printer.PrintfAt(192 + 40, 75, "%2d(%s)", t.GetScale(), GetScaleLabel(t.GetScaleClass()));
    cell(CRect(16, 98, 168, 24), 15);
    text(24, 99, kInfoLabelColour, Big5("銷售通路"));
    printer.SetColour(kInfoValueColour);
    printer.PrintfAt(24 + 72, 99, "%10d", t.nCountTradeRoutes());
    for (int h = 0; h < 2; ++h) {
        const CRect r(16 + 216 * h, 122, 216, 24);
        cell(r, 13);
        const char* header =
            g_FormatRing.Format("%s  %s  %s %s", Big5C("交易品名"), Big5C("單價"), Big5C("重量"), Big5C("庫存"));
        // Printed twice: dark and one pixel to the right and down, then bright on top, which gives
        // the header a shadow.
        printer.SetColour(0x1084);
        printer.PrintAtXY(r.x + 9, r.y + 2, header);
        printer.SetColour(0x7FFF);
        printer.PrintAtXY(r.x + 8, r.y + 1, header);
    }
    // One knowledge level holds for the whole card: price words and weight need at least 1, exact
    // prices and the stock need 2.
    const int k = GetMarketKnowledge(town, static_cast<int>(data.showAll));
    const int work = WorkGoods();
    int shown = 0;
    for (int slot = 0; slot < 10; ++slot) {
        const int g = t.GetSoldGoods(slot);
        // Slots without valid goods are skipped and not counted, so the cells close up. They run
        // two to a line: the fourth goods shown stands at x 232, y 170.
        if (g < 0 || g >= kMarketGoods) continue;
        const CRect r(16 + 216 * (shown % 2), 146 + 24 * (shown / 2), 216, 24);
        ++shown;
        cell(r, 15);
        const GoodsRecord* row = GetGoodsRecord(g);
        // Unlike in the list, his work's goods are highlighted here only when something is known
        // of the town's market.
        text(r.x + 8, r.y + 1, g == work && k > 0 ? kTargetColour : kInfoValueColour, GetGoodsNameById(g));
        const uint32_t price = BuyPrice(town, g);
        // Judged against the buying average alone, because the card lists what the town sells.
        const int level = JudgePrice(price, data.averageBuy[static_cast<size_t>(g)]);
        printer.SetColour(k > 0 ? kTownMarketJudgeColours[level] : kInfoValueColour);
        const std::string priceText = k == 0   ? Big5("不明")
                                      : k == 1 ? std::string(GetLevelLabel(5, level))
                                               : Price(price);
        printer.PrintfAt(r.x + 8 + 72, r.y + 1, "%5s", priceText.c_str());
        printer.SetColour(kInfoValueColour);
        // The record's weight is shown tenfold: a weight of 3 prints as 30.
        const std::string weight = k > 0 && row ? std::to_string(row->weight * 10) : Big5("不明");
        printer.PrintfAt(r.x + 8 + 128, r.y + 1, "%4s", weight.c_str());
        const std::string stock = k == 2 ? std::to_string(t.GetGoodsSupply(g)) : Big5("不明");
        printer.PrintfAt(r.x + 8 + 168, r.y + 1, "%4s", stock.c_str());
    }
    frame->InvalidateIfShown();
}

void CTownMarketCard::Hide() {
    if (!m_built) return;
    // Cleared first, so a second call, such as the destructor's after RunTownMarketCard, returns
    // at once.
    m_built = false;
    CUpdateScope batch;
    // The container is hidden and detached before its buttons and frame are deleted, so nothing
    // still on screen refers to them.
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    RemoveTextButton(*this, closeButton);
    RemoveTextButton(*this, decideButton);
    DeleteOwnedWindow(frame);
}

int CTownMarketCard::OnRightClick(UiEventRecord& ev) { return ClosePanelOnRightClick(*this, ev); }

void CTownMarketCard::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    // RunTownMarketCard recognises the decision by this command coming back from the modal loop. A
    // close gives some other result and counts as undecided.
    if (ev.result == static_cast<int32_t>(kCardCloseCommand)) CloseSheetWithSound(ev);
    else if (ev.result == static_cast<int32_t>(kCardDecideCommand)) EndModalWithCommand(ev, 118);
}

// ---------------------------------------------------------------- entries

int RunTownMarketCard(int town, uint32_t z, int choose, int showAll, uint32_t closeLabelKind) {
    if (!GetUiManager() || !GetScreenBuffer() || !bIsTownId(town)) return 0;
    CTownMarketData data;
    // No towns are passed, yet Init must run: the card reads the averages and showAll from this
    // data.
    data.Init(nullptr, 0, showAll);
    CTownMarketCard card;
    card.Build(town, data, z + 32, choose, closeLabelKind);
    const int32_t result = RunModal();
    card.Hide();
    return result == static_cast<int32_t>(kCardDecideCommand) ? 1 : 0;
}

void ShowTownMarketCard(int town, uint32_t z, uint32_t closeLabelKind) {
    RunTownMarketCard(town, z, 0, 0, closeLabelKind);
}

int RunTownMarketList(const uint32_t* ids, int count, uint32_t z, int choose, int showAll, uint32_t closeLabelKind) {
    if (!ids || count <= 0 || !GetUiManager() || !GetScreenBuffer()) return PLACE_NONE;
    CTownMarketData data;
    data.Init(ids, count, showAll);
    // The starting order is the same one that the province and guild columns sort by.
    SortPlaceIds(1, data.towns.data(), static_cast<int>(data.towns.size()), 5);
    CTownMarketModel model(data);
    CTownMarketList list(data, model);
    list.Build(z, closeLabelKind);
    int answer = PLACE_NONE;
    for (;;) {
        const int32_t result = RunModal();
        // A negative result means the list was closed, and PLACE_NONE is answered.
        if (result < 0) break;
        // A result beyond the rows names no town, so the list simply goes on.
        if (static_cast<size_t>(result) >= data.towns.size()) continue;
        // Read from data.towns and not from the caller's ids, because sorting may have moved the
        // rows.
        const int town = static_cast<int>(data.towns[static_cast<size_t>(result)]);
        // The list is inactive while the card runs its own modal loop, and takes input again
        // afterwards. An undecided card leads back to the list.
        list.SetActive(0);
        const int decided = RunTownMarketCard(town, z, choose, showAll, 2);
        list.SetActive(1);
        if (decided) {
            answer = town;
            break;
        }
    }
    list.Destroy();
    return answer;
}

void ShowTownMarketList(const uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind) {
    // With choose 0 no card can decide, so the loop ends only when the list is closed and the
    // answer carries nothing.
    RunTownMarketList(ids, count, z, 0, 0, closeLabelKind);
}
