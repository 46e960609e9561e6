// Trade goods on the information screens: the goods card (picture, name,
// categories, weight, the protagonist's holding and a description), and the
// goods list dialog that lists goods with their unit price, weight, holding
// and stock, either to pick one (nChooseGoods, the markets' buying and
// selling) or to view the protagonist's own goods beside the card
// (ShowOwnGoodsList). Two plates below the list tell how much he may carry
// and how much he carries.
#pragma once

#include "engine/controls.h"
#include "ui/list_model.h"
#include "ui/list_view.h"
#include "ui/picture_window.h"

#include <cstdint>
#include <vector>

class CTextButton;

constexpr uint32_t kGoodsFramePicture = 0x110C8;
constexpr int kGoodsNone = 101;

// The 400 x 336 card of one goods (0..99).
class CGoodsCard : public CPictureWindow {
public:
    // With `seenCheck` 1 an unseen goods keeps everything but its count hidden.
    void Create(const CPoint& point, uint32_t z, CNode* parent, uint32_t seenCheck);
    // Goods 0..99 only; any other value leaves the card as it is.
    void SetGoods(int goods);
    // Paints the goods onto the card's picture (the window's own Draw shows it).
    void DrawCard();
    void DrawPicture();

    uint32_t seenCheck = 0;
    int32_t goods = kGoodsNone;
};

// The category cell i of the card (three to a row).
CRect GoodsCategoryCell(int i);

enum GoodsColumnBit : uint32_t {
    kGoodsColumnName = 1,
    kGoodsColumnPrice = 2,
    kGoodsColumnWeight = 4,
    kGoodsColumnCount = 8,
    kGoodsColumnStock = 16,
};

// The rows of the dialog: the goods with their price and stock (parallel;
// either array may be missing) and the title.
struct GoodsListData {
    std::vector<uint32_t> ids;
    std::vector<uint32_t> prices;  // tenths of 貫; empty when none given
    std::vector<uint32_t> stock;   // empty when none given
    const char* title = nullptr;
    bool hasPrices = false;
    bool hasStock = false;
};

// Sorts the rows by a column bit, stably, the prices and stock moving with
// their goods; direction 0 descending, else ascending. A missing array sorts
// as 0. 1 when the order changed.
int SortGoodsRows(int direction, GoodsListData& data, uint32_t column, int hidden);

class CGoodsColumnModel : public CListModel {
public:
    CGoodsColumnModel(GoodsListData& data, uint32_t mask, int hidden)
        : m_data(data), m_mask(mask | kGoodsColumnName), m_hidden(hidden) {}

    uint32_t GetColumnCount() override;
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;
    void SetRowColour(uint32_t row, uint32_t state) override;

    uint32_t ColumnBit(uint32_t column) const;
    int SortByColumn(uint32_t column, int direction, int32_t& selection);

private:
    GoodsListData& m_data;
    uint32_t m_mask;
    int m_hidden;
};

enum GoodsPanelFlag : uint32_t {
    kGoodsPanelDecide = 1,
    kGoodsPanelClose = 2,   // "關閉"
    kGoodsPanelReturn = 4,  // "返回"; neither: "停止"
};
enum GoodsPanelCommand : uint32_t {
    kGoodsDecideCommand = 4100,
    kGoodsCloseCommand = 4101,
};
uint32_t GoodsPanelCloseFlags(uint32_t closeLabelKind);

// The card with its buttons, beside the list or as a popup.
class CGoodsDetailPanel : public CContainer {
public:
    ~CGoodsDetailPanel() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t flags, const CPoint& point, uint32_t z, int modal, uint32_t seenCheck);
    void SetGoods(int goods);

    CGoodsCard* card = nullptr;
    uint32_t flags = 0;
    CTextButton* decideButton = nullptr;
    CTextButton* closeButton = nullptr;

private:
    bool m_built = false;
};

class CGoodsListWindow : public CListWindow {
public:
    CGoodsListWindow(GoodsListData& data, CGoodsColumnModel& columns) : CListWindow(&columns), m_data(data) {}
    ~CGoodsListWindow() override;

    int IsRowMarked(uint32_t row) override;
    void OnToggleRow(uint32_t row) override;

    void Create(int withPanel, uint32_t panelFlags, uint32_t z, uint32_t closeLabelKind, uint32_t seenCheck);
    void OnSelectionChanged();
    void Destroy();

    CGoodsDetailPanel* detail = nullptr;

private:
    GoodsListData& m_data;
};

// The goods chosen, or 101.
int nChooseGoods(const uint32_t* ids, int count, uint32_t columnMask, uint32_t z, const uint32_t* prices,
                 const uint32_t* stock, const char* title, uint32_t closeLabelKind);
// The protagonist's goods beside the card; 101 when closed.
int ShowOwnGoodsList(const uint32_t* ids, int count, const char* title, uint32_t z, uint32_t closeLabelKind);
