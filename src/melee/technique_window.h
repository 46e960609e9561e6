// The technique window of a fight: the modal list "武功一覽" of the
// techniques the player's fighter may use (name, cost, description), with the
// tabs all / attacks / others, sorting by a column header, unusable rows in
// grey that explain themselves in the talk window instead of being chosen.
#pragma once

#include "engine/geometry.h"
#include "ui/list_model.h"
#include "ui/list_view.h"

#include <cstdint>
#include <vector>

class CTextButton;

// How the caller's list is sorted at the next opening: key 0 by name, 1 by
// cost, 2 by kind and power, 4 not at all.
struct TechniqueSortRecord {
    uint32_t key = 0;
    uint32_t ascending = 1;
    uint32_t firstRow = 0;
    uint32_t selectionColumn = 0;
};

// The entries of the caller's list a tab shows (0 all, 1 the attacks, kinds
// up to 9, 2 the others).
struct TechniqueFilter {
    TechniqueFilter(uint32_t* ids, uint8_t* status, uint32_t count, TechniqueSortRecord* sort);
    int HasEntries(int tab) const;
    void Apply(int tab);
    // 0..3 by the row's status byte (0 without status bytes); 4 beyond the
    // shown entries.
    int GetStatus(uint32_t row) const;

    uint32_t* ids;
    uint8_t* status;
    uint32_t nCount;
    std::vector<uint32_t> shownIds;
    std::vector<uint8_t> shownStatus;
    uint32_t nShown = 0;
    uint32_t hasEntries[3] = {1, 0, 0};
    uint32_t nTab = 0;
    TechniqueSortRecord* pSort;
};

class CTechniqueListModel : public CListModel {
public:
    explicit CTechniqueListModel(TechniqueFilter* filter) : filter(filter) {}
    uint32_t GetColumnCount() override { return 3; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    // Usable rows in the text colour, the others (and rows beyond the list)
    // in grey.
    void SetRowColour(uint32_t row, uint32_t state) override;

    TechniqueFilter* filter;
};

class CTechniqueListWindow : public CListWindow {
public:
    explicit CTechniqueListWindow(TechniqueFilter* filter);
    ~CTechniqueListWindow() override;

    void Setup(uint32_t kind, const CPoint* point, uint32_t z);
    void CreateTabs(uint32_t z, int x, int y);
    void SelectTab(int tab);
    void SwitchFilter(int tab);
    void OnColumnClick(uint32_t column) override;
    int OnLeftClick(UiEventRecord& ev) override;
    void OnEvent(UiEventRecord& ev) override;
    void Teardown();
    int GetChosenTechnique() const;

    CTextButton* tabs[3] = {};
    CTechniqueListModel rows;
    TechniqueFilter* filter;
    uint32_t listKind = 0;
};

// The window over the list (the status bytes move along when the sort record
// sorts it); the chosen technique, or 70 when the window was closed.
int RunTechniqueWindow(uint32_t* ids, uint32_t count, uint32_t z, uint8_t* status, TechniqueSortRecord* sort,
                       const CPoint* point);
// The window shown while the speaker explains it (message 3421); nothing is
// chosen.
void ShowTechniqueWindow(int speaker, uint32_t* ids, uint32_t count, uint32_t z, uint8_t* status,
                         TechniqueSortRecord* sort, const CPoint* point);
// The talk window shows the message's text alone and waits for a click.
void ShowStatusText(int id);
