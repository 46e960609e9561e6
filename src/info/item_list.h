// The item list dialog: a list of items to pick one from (nChooseItem), to
// browse beside an item panel (ShowItemList), or to manage the protagonist's
// own items with the equip and use buttons (ShowOwnItemList). Each row is an
// item id with an identified flag; unidentified rows keep the item's data
// hidden. Tab buttons narrow the rows to one item category, a heading click
// sorts them, and the caller's CListSelection keeps tab, sort column and
// direction between openings.
#pragma once

#include "engine/controls.h"
#include "ui/list_model.h"
#include "ui/list_view.h"

#include <array>
#include <cstdint>
#include <vector>

class CItemPanel;
class CTextButton;

// Tab, sort column (its column bit, -1 none chosen yet) and direction.
struct CListSelection {
    CListSelection() = default;
    void Init(int32_t newTab, int fresh);
    void Assign(const CListSelection& other);

    int32_t tab = 0;
    int32_t sortColumn = -1;
    uint32_t ascending = 1;
};
static_assert(sizeof(CListSelection) == 12, "three words, as callers keep them");

struct ItemListRow {
    uint32_t item = 600;
    uint32_t identified = 1;
};

constexpr int kItemTabs = 9;

class CItemListData {
public:
    // The identified ids first, then the unidentified ones; `prices` (may be
    // null) follows the identified ids.
    void Build(const uint32_t* identified, int identifiedCount, const uint32_t* unidentified, int unidentifiedCount,
               const uint32_t* prices, int priceCount, CListSelection* selection);
    // Keeps the rows whose item passes the selection's tab.
    void ApplyTab();
    // Sorts all rows by a column bit (stable; the prices move along).
    uint32_t SortByColumn(uint32_t bit, int direction);
    // The opening order: by name in the selection's direction, then by price,
    // the largest first.
    void SortFresh();
    // The price shown for a row: its price array entry, else the item's value.
    uint32_t PriceOf(size_t shownRow) const;

    std::vector<ItemListRow> all;
    std::vector<uint32_t> prices;  // one per row of `all`; 0 where none given
    std::vector<uint8_t> priced;   // 1 where the caller gave a price
    std::vector<ItemListRow> shown;
    std::vector<uint32_t> shownPrices;
    std::vector<uint8_t> shownPriced;
    CListSelection* selection = nullptr;
    std::array<bool, kItemTabs> categoryPresent{};
};

enum ItemColumnBit : uint32_t {
    kItemColumnName = 1,
    kItemColumnKind = 2,
    kItemColumnGrade = 4,
    kItemColumnPrice = 8,
    kItemColumnCount = 16,
    kItemColumnOwner = 32,
};

class CItemColumnModel : public CListModel {
public:
    CItemColumnModel(CItemListData& data, uint32_t mask) : m_data(data), m_mask(mask | kItemColumnName) {}

    uint32_t GetColumnCount() override;
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;
    void SetRowColour(uint32_t row, uint32_t state) override;
    void DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x, int y) override;

    // The column bit of the i-th shown column.
    uint32_t ColumnBit(uint32_t column) const;
    // Sorts by the column in a direction and keeps the selected row selected.
    int SortByColumn(uint32_t column, int direction, int32_t& selection);
    uint32_t mask() const { return m_mask; }

private:
    CItemListData& m_data;
    uint32_t m_mask;
};

// Buttons of the detail panel, by its flags.
enum ItemPanelFlag : uint32_t {
    kItemPanelEquip = 1,
    kItemPanelUse = 2,
    kItemPanelDecide = 4,
    kItemPanelClose = 8,    // "關閉"
    kItemPanelReturn = 16,  // "返回"; neither: "停止"
};
enum ItemPanelCommand : uint32_t {
    kItemEquipCommand = 4109,
    kItemUseCommand = 4110,
    kItemDecideCommand = 4111,
    kItemCloseCommand = 4112,
};

// The panel beside the list: the item panel and its buttons.
class CItemDetailPanel : public CContainer {
public:
    ~CItemDetailPanel() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t flags, const CPoint& point, uint32_t z, int modal);
    void SetItem(int item, int price, int unidentified);

    CItemPanel* panel = nullptr;
    uint32_t flags = 0;
    CTextButton* equipButton = nullptr;
    CTextButton* useButton = nullptr;
    CTextButton* decideButton = nullptr;
    CTextButton* closeButton = nullptr;

private:
    bool m_built = false;
};

// The close-button label kind as panel flags: 0, 8 or 16.
uint32_t ItemPanelCloseFlags(uint32_t closeLabelKind);

class CItemListWindow : public CListWindow {
public:
    CItemListWindow(CItemListData& data, CItemColumnModel& columns) : CListWindow(&columns), m_data(data) {}
    ~CItemListWindow() override;

    void OnEvent(UiEventRecord& ev) override;
    int IsRowMarked(uint32_t row) override;
    void OnToggleRow(uint32_t row) override;

    void Create(int withPanel, uint32_t panelFlags, uint32_t z, uint32_t closeLabelKind);
    void SelectTab(int32_t tab);
    void OnSelectionChanged();
    // The item of the selected shown row (600 when none).
    int SelectedItem() const;
    void Destroy();

    CItemDetailPanel* detail = nullptr;
    std::array<CTextButton*, kItemTabs> tabs{};

private:
    void ShowTabStates();
    CItemListData& m_data;
};

int nChooseItem(CListSelection* selection, const uint32_t* identified, int identifiedCount,
                const uint32_t* unidentified, int unidentifiedCount, uint32_t columnMask, const uint32_t* prices,
                uint32_t z, uint32_t closeLabelKind);
int ShowItemList(CListSelection* selection, const uint32_t* ids, int count, uint32_t columnMask, uint32_t z,
                 uint32_t closeLabelKind);
int ShowOwnItemList(const uint32_t* identified, int identifiedCount, const uint32_t* unidentified,
                    int unidentifiedCount, uint32_t columnMask, uint32_t panelFlags, uint32_t z,
                    uint32_t closeLabelKind);

// The protagonist equips or uses an item; 1 when something happened.
int EquipItem(int item);
int UseItem(int item);

constexpr uint32_t kListEquippedWeaponMark = 69699, kListEquippedArmourMark = 69697;
