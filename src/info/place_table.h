// The place table: places as rows of a sortable table, one place kind at a
// time or the protagonist's own places, with the "內政" and "軍事" column sets.
// It returns the place the player picks, or opens the detail window of each
// place he picks; "地圖" shows the same places on the place map.
#pragma once

#include "ui/list_model.h"
#include "ui/list_view.h"

#include <array>
#include <cstdint>
#include <vector>

class CTextButton;

constexpr int kPlaceFilters = 6;

struct PlaceTableState {
    // The present filters and the first filter.
    void Init(uint32_t* ids, uint32_t count, uint32_t hide, uint32_t front);
    void ApplyFilter();
    int PlaceAt(int32_t row) const;
    // The column set shown: 0 castles, 1 towns, 2 mountain forts, 3 sea forts.
    int ColumnSet() const;

    uint32_t* ids = nullptr;
    uint32_t count = 0;
    std::vector<uint32_t> filtered;
    std::array<uint32_t, kPlaceFilters> present{};
    uint32_t filter = 0;
    uint32_t hide = 0;
    uint32_t front = 0;
};

// A figure by how well the protagonist knows it: "不明", a word or the number.
const char* PlaceFigureText(int place, int key);

// Sorts place ids by a column key (stable), honouring the hide and front flags.
int SortPlaces(int order, uint32_t* ids, int count, int key, int hide, int front);

class CPlaceTableModel : public CListModel {
public:
    explicit CPlaceTableModel(PlaceTableState& state) : m_state(state) {}
    uint32_t GetColumnCount() override;
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;
    void DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x, int y) override;
    // Sorts by the column and keeps the selected place selected.
    int Sort(uint32_t column, int order, int32_t& selection);

    uint32_t view = 0;  // 0 "內政", 1 "軍事"

private:
    const std::vector<ListColumn>& Columns();
    PlaceTableState& m_state;
};

class CPlaceTableWindow : public CListWindow {
public:
    CPlaceTableWindow(PlaceTableState& state, CPlaceTableModel& columns)
        : CListWindow(&columns), m_state(state), m_columns(columns) {}
    ~CPlaceTableWindow() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t z, int mapButton, uint32_t style);
    void SelectFilter(uint32_t filter);
    void SelectView(uint32_t view);
    int SelectedPlace() const { return m_state.PlaceAt(selection); }
    void Destroy();

    std::array<CTextButton*, kPlaceFilters> filterButtons{};
    std::array<CTextButton*, 2> viewButtons{};
    CTextButton* mapButton = nullptr;

private:
    void ShowButtonStates();
    PlaceTableState& m_state;
    CPlaceTableModel& m_columns;
};

constexpr uint32_t kPlaceTableMapCommand = 4108;

int RunPlaceTable(const uint32_t* ids, int count, int infoOnly, uint32_t z, int mapButton, uint32_t windowFlags,
                  uint32_t style, uint32_t hide, uint32_t front);
int nChoosePlaceFromList(const uint32_t* ids, int count, uint32_t z, uint32_t hide, int mapButton);
int nChoosePlaceFromListStyled(const uint32_t* ids, int count, uint32_t z, uint32_t hide, int mapButton,
                               uint32_t style);
// For information; 275.
int ShowPlaceInfoList(const uint32_t* ids, int count, uint32_t z, int mapButton, uint32_t windowFlags, uint32_t style);
