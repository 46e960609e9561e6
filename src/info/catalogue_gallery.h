// The catalogue gallery: the collected catalogue entries as a list with
// category filter buttons, sortable by column, and beside it the card of the
// selected entry in the card detail dialog with "決定", "前往" and a close
// button.
#pragma once

#include "ui/list_model.h"
#include "ui/list_view.h"

#include <array>
#include <cstdint>
#include <vector>

class CPortraitDialog;
class CTextButton;

constexpr int kCatalogueNone = 1118;
constexpr int kCatalogueFilters = 6;

// The rows of the gallery: the caller's ids, those of the current filter,
// which categories occur among the ids (filter 0, every entry, always) and
// the filter shown.
struct CatalogueListState {
    // Takes the ids and marks the categories present; the filter is 0.
    void Init(uint32_t* ids, uint32_t count);
    // Keeps the ids of the current filter in their order.
    void ApplyFilter();
    // The entry of a shown row, 1118 outside them.
    int EntryAt(int32_t row) const;
    void Free();

    uint32_t* ids = nullptr;
    uint32_t count = 0;
    std::vector<uint32_t> filtered;
    std::array<uint32_t, kCatalogueFilters> present{};
    uint32_t filter = 0;
};

// Sorts catalogue ids by one key, stably: 0 the name, 1 the category, 2 the
// site kind, 3 the power cost, 4 the weapon, 5 field battle (usable first
// when ascending), 6 siege. `order` 0 puts the larger key first. 1 when
// anything moved; other keys and lists of fewer than two leave the ids.
int SortCatalogueEntries(uint32_t* ids, int count, uint32_t key, uint32_t order);

class CCatalogueListModel : public CListModel {
public:
    explicit CCatalogueListModel(CatalogueListState& state) : m_state(state) {}
    // Two columns, or three for techniques and tactics.
    uint32_t GetColumnCount() override;
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;

private:
    CatalogueListState& m_state;
};

class CCatalogueListWindow : public CListWindow {
public:
    CCatalogueListWindow(CatalogueListState& state, CCatalogueListModel* model) : CListWindow(model), m_state(state) {}
    ~CCatalogueListWindow() override;

    void OnEvent(UiEventRecord& ev) override;
    int IsRowMarked(uint32_t row) override;
    void OnToggleRow(uint32_t row) override;

    // The list, its filter buttons and the card panel with `panelFlags`.
    void Create(uint32_t panelFlags, uint32_t z);
    void SetFilter(uint32_t filter);
    void ShowSelected();
    int SelectedEntry() const { return m_state.EntryAt(selection); }
    void Destroy();

    CPortraitDialog* panel = nullptr;
    std::array<CTextButton*, kCatalogueFilters> filterButtons{};

private:
    void CreateFilterButtons(uint32_t z);
    void ShowFilterStates();
    CatalogueListState& m_state;
};

// The gallery: the chosen entry ("決定", or "前往" after marking the site's
// map cell), or 1118 when it was closed. `flags` are the card dialog's
// buttons; `style` adds its close label (1 "關閉", 2 "返回", else "停止").
int nChooseCatalogueEntry(const uint32_t* ids, int count, uint32_t flags, uint32_t z, uint32_t style);
// The gallery for looking; with bGoThere the card offers "前往" for sites.
void ShowCatalogueGallery(const uint32_t* ids, int count, int bGoThere, uint32_t z, uint32_t style);
