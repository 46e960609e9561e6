// The faction tables: lords' forces, merchant houses, mountain bands and
// water bands as sortable tables, one faction kind at a time. The faction
// table lists factions beside the faction window and returns the one chosen;
// the diplomacy table shows one faction's friendships, relations, grievances
// and truces towards the others; the standing table shows how the
// protagonist's faction stands with each listed faction.
#pragma once

#include "ui/list_model.h"
#include "ui/list_view.h"

#include <array>
#include <cstdint>
#include <vector>

class CFactionWindow;
class CPictureWindow;
class CTextButton;

constexpr int kFactionKinds = 4;

// The rows of a faction table: the caller's ids, the ones of the kind shown,
// which kinds are present and the kind shown.
struct FactionTableState {
    // Sets the present kinds and the first kind: the protagonist's faction
    // kind when present, else the first present one.
    void Init(const uint32_t* ids, uint32_t count, uint32_t choose, uint32_t front);
    // Keeps the ids of the current kind in their order.
    void ApplyFilter();
    // The faction of a shown row, 121 outside them.
    int FactionAt(int32_t row) const;

    uint32_t* ids = nullptr;
    uint32_t count = 0;
    std::vector<uint32_t> filtered;
    std::array<uint32_t, kFactionKinds> present{};
    uint32_t kind = 0;
    uint32_t reserved1 = 0;
    uint32_t choose = 0;
    uint32_t reserved2 = 0;
    uint32_t front = 0;
};

// The friendship cell: the legend marks "壞" and "好", then the 80-pixel bar
// of friendship 0..20, drawn at (x, y) of the surface.
void DrawFriendshipBar(CSurface* surface, int x, int y, int friendship);

// Sorts faction ids: key 0 by name, 1 by their heads' names, 2 by strength
// (largest first for order 1), then with `front` the protagonist's faction
// first; 1 when the order changed.
int SortFactions(int order, uint32_t* ids, int count, int key, int front);

// Columns of the faction table (3) or of the standing table (5).
class CFactionColumnModel : public CListModel {
public:
    CFactionColumnModel(FactionTableState& state, int standing) : m_state(state), m_standing(standing) {}
    uint32_t GetColumnCount() override { return m_standing ? 5 : 3; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;
    void SetRowColour(uint32_t row, uint32_t state) override;
    void DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x, int y) override;

private:
    FactionTableState& m_state;
    int m_standing;
};

// One faction's relations towards the factions of the kind shown.
class CFactionRelationsModel : public CListModel {
public:
    CFactionRelationsModel(FactionTableState& state, int faction) : m_state(state), m_faction(faction) {}
    uint32_t GetColumnCount() override;
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;
    void DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x, int y) override;

    // The key of each column of the current set.
    const std::vector<uint32_t>& Keys() const;

private:
    FactionTableState& m_state;
    int m_faction;
};

// A table with the kind buttons (commands 4099..4102) over a faction model.
class CFactionKindWindow : public CListWindow {
public:
    CFactionKindWindow(FactionTableState& state, CListModel* columns) : CListWindow(columns), m_state(state) {}
    ~CFactionKindWindow() override;
    void OnEvent(UiEventRecord& ev) override;

    // Buttons of the present kinds from `at`, `step` apart.
    void CreateKindButtons(const CRect& first, int step, uint32_t style, uint32_t z);
    void SelectKind(uint32_t kind);
    int SelectedFaction() const { return m_state.FactionAt(selection); }
    virtual void OnKindChanged() {}
    void Destroy();

    std::array<CTextButton*, kFactionKinds> kindButtons{};
    // The pressed kind button is also disabled (the diplomacy table).
    int disablePressed = 0;

protected:
    void ShowKindStates();
    FactionTableState& m_state;
};

// The faction table's window: the table and the faction window beside it.
class CFactionTableWindow : public CFactionKindWindow {
public:
    using CFactionKindWindow::CFactionKindWindow;
    ~CFactionTableWindow() override;
    int IsRowMarked(uint32_t row) override;
    void OnToggleRow(uint32_t row) override;
    void OnKindChanged() override;

    void Create(uint16_t panelFlags, uint32_t z);
    void ShowSelected();
    void SetActive(int flag);
    void Destroy();

    CFactionWindow* panel = nullptr;
};

class CFactionRelationsWindow : public CFactionKindWindow {
public:
    using CFactionKindWindow::CFactionKindWindow;
    void OnKindChanged() override;
};

class CFactionStandingWindow : public CFactionKindWindow {
public:
    using CFactionKindWindow::CFactionKindWindow;
};

int RunFactionTable(const uint32_t* ids, int count, uint32_t choose, uint32_t front, uint32_t z, int backdrop,
                    uint32_t style);
// The chosen faction; 121 with no row selected; -1 when cancelled.
int nChooseFactionFromList(const uint32_t* ids, int count, uint32_t z, int backdrop, uint32_t style);
// For information, the protagonist's faction first; nothing for an empty list.
void ShowFactionList(const uint32_t* ids, int count, uint32_t z, int backdrop, uint32_t style);
// Over force indices: the chosen force, 71 for an empty list or a cancel.
int nChooseForce(const uint32_t* forces, int count, uint32_t z, int backdrop, uint32_t style);
void ShowFactionRelations(int faction, uint32_t z);
// The selected faction, 121 on cancel or with no selection.
int nShowFactionStandings(const uint32_t* ids, int count, uint32_t z, uint32_t style);

constexpr uint32_t kFriendshipBarLow = 69696, kFriendshipBarHigh = 69694, kFriendshipLegend = 69695;
constexpr uint32_t kLordsSeatMark = 69706;
