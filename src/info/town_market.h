// The town market list ("交易品市價"): the towns with their commercial data on
// the "基本" tab and, one tab per goods category, each town's buying or
// selling price of every goods of it, a judgement of that price or "不明",
// as far as the protagonist knows them. A town's row opens its market card,
// the town's own goods with price, weight and stock; in choosing mode the
// card's "決定" returns the town.
#pragma once

#include "engine/controls.h"
#include "ui/list_model.h"
#include "ui/list_view.h"

#include <array>
#include <cstdint>
#include <vector>

class CColumnTitleButton;
class CPictureWindow;
class CTextButton;

constexpr int kMarketTabs = 16;
constexpr int kMarketGoods = 100;

// What the protagonist knows of a town's prices: 0 nothing, 1 a judgement,
// 2 the exact price.
int GetMarketKnowledge(int town, int showAll);
// The judgement level of a price against an average: 0 "高昂", 1 "普通",
// 2 "便宜" (an average of 0 counts as 100 percent).
int JudgePrice(uint32_t price, uint32_t average);

struct CTownMarketData {
    void Init(const uint32_t* ids, int count, int showAll);
    // The goods of column `column` of the current goods tab (101 none).
    int GoodsOfColumn(uint32_t column) const;

    std::vector<uint32_t> towns;
    uint32_t category = 0;
    uint32_t mode = 1;  // 0 buying prices, 1 selling prices
    uint32_t showAll = 0;
    std::array<uint32_t, kMarketGoods> averageBuy{};
    std::array<uint32_t, kMarketGoods> averageSell{};
    std::array<uint32_t, kMarketGoods> unseen{};
    std::array<uint32_t, kMarketTabs> columnCount{};
    std::array<std::vector<uint32_t>, kMarketTabs - 1> categoryGoods;
};

class CTownMarketModel : public CListModel {
public:
    explicit CTownMarketModel(CTownMarketData& data) : m_data(data) {}

    uint32_t GetColumnCount() override;
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;
    void SetRowColour(uint32_t row, uint32_t state) override;
    void DrawPlainRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                      const CRect& rowRect) override;
    void DrawRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface, const CRect& rowRect,
                 uint32_t state) override;

    // Sorts the towns by a column key (0 the name, 1..7 the basic columns,
    // 8 + g the goods g); 1 when the order changed.
    int SortByColumn(uint32_t key, int descending);
    // The sort key of a town in a goods column.
    uint32_t GoodsSortKey(int town, int goods, int descending) const;

private:
    void DrawRowIn(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface, const CRect& rowRect,
                   bool highlighted);
    CTownMarketData& m_data;
    ListColumn m_goodsColumn{};
};

class CTownMarketList : public CListWindow {
public:
    CTownMarketList(CTownMarketData& data, CTownMarketModel& model) : CListWindow(&model), m_data(data) {}
    ~CTownMarketList() override;

    void OnEvent(UiEventRecord& ev) override;

    void Build(uint32_t z, uint32_t closeLabelKind);
    void SelectTab(uint32_t tab);
    void ShowTab(uint32_t tab);
    void Destroy();

    std::array<CTextButton*, kMarketTabs> tabs{};
    CTextButton* buyButton = nullptr;
    CTextButton* sellButton = nullptr;
    CColumnTitleButton* nameHeader = nullptr;
    int32_t nameOrder = -1;

private:
    CTownMarketData& m_data;
};

// The card of one town's market (544 x 304 at (128, 148)).
class CTownMarketCard : public CContainer {
public:
    ~CTownMarketCard() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Build(int town, const CTownMarketData& data, uint32_t z, int choose, uint32_t closeLabelKind);
    void DrawCard(const CTownMarketData& data);

    int town = 275;
    CPictureWindow* frame = nullptr;
    CTextButton* closeButton = nullptr;
    CTextButton* decideButton = nullptr;

private:
    bool m_built = false;
};

void ShowTownMarketList(const uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind);
// The chosen town, or 275.
int RunTownMarketList(const uint32_t* ids, int count, uint32_t z, int choose, int showAll, uint32_t closeLabelKind);
void ShowTownMarketCard(int town, uint32_t z, uint32_t closeLabelKind);
// 1 when "決定" ended the card.
int RunTownMarketCard(int town, uint32_t z, int choose, int showAll, uint32_t closeLabelKind);
