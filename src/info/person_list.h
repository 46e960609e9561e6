// The person list dialog: the common way to show a set of persons and let
// the player pick one (nChoosePerson), mark several
// (nChoosePersonWithColumns) or browse them with the person window
// (ShowPersonList, BrowsePersonList). A row is a person: his name and the
// columns of the current page (information, skills, abilities or the
// caller's special page). The player switches pages, sorts by name or by a
// column, narrows the rows to his own force or subordinates, and chooses.
// The caller's CPersonListParams keeps page, sort and scroll between
// openings.
#pragma once

#include "engine/geometry.h"
#include "ui/list_model.h"
#include "ui/list_view.h"

#include <array>
#include <cstdint>
#include <vector>

class CColumnTitleButton;
class CTextButton;

enum PersonListFlag : uint32_t {
    kPersonListPin = 1,         // the reference person stays first
    kPersonListNoClose = 2,     // no cancel
    kPersonListKeepScroll = 4,  // top row and column position written back
    kPersonListFilters = 8,     // filter buttons and the own-force pages
    kPersonListBrowse = 16,     // a choice opens the person window
};

constexpr uint32_t kNoSpecialPage = 12;
constexpr uint32_t kNoSortCode = 42;

struct CPersonListParams {
    CPersonListParams() { InitDefault(); }
    CPersonListParams(uint32_t specialPage, int32_t page, uint32_t sortCode, uint32_t flags, uint32_t reference);
    void InitDefault();
    // Every field but top row, column position and reference person.
    void Assign(const CPersonListParams& other);
    // Special page below 6 read as none; a page of 6 or more other than the
    // special page read as 0.
    void Sanitise();

    uint32_t specialPage = kNoSpecialPage;
    int32_t page = 0;
    uint32_t sortCode = 0;
    uint32_t ascending = 1;
    uint32_t flags = 0;
    uint32_t topRow = 0;
    uint32_t columnPosition = 0;
    uint32_t reference = 1101;
    uint32_t reserved[2] = {};
};
static_assert(sizeof(CPersonListParams) == 40, "ten words, as callers keep them");

class CPersonListData {
public:
    // The ids and enabled flags (may be null) stay the caller's.
    void Build(uint32_t* ids, uint32_t* enabled, uint32_t count, CPersonListParams* params);
    void ApplyFilter(int filter);
    int bHasFilter(int filter) const;
    // Multi-choice: a marked id is removed (the later ones move up, the freed
    // slot reads 1101), an unmarked one appended while there is room.
    void ToggleMark(uint32_t id);
    void SetAllMarks(int flag);
    int IsMarked(uint32_t id) const;
    void FreeRows();
    uint32_t FilteredCount() const { return static_cast<uint32_t>(filteredIds.size()); }
    // The row's enabled flag (1 for every row without flags).
    uint32_t RowEnabled(uint32_t row) const;

    uint32_t* ids = nullptr;
    uint32_t* enabled = nullptr;
    uint32_t count = 0;
    std::vector<uint32_t> filteredIds;
    std::vector<uint32_t> filteredFlags;
    std::array<int, 3> filterAvailable{};
    int currentFilter = 0;
    uint32_t* marks = nullptr;
    uint32_t markCapacity = 0;
    uint32_t markCount = 0;
    CPersonListParams* params = nullptr;

private:
    bool Passes(int filter, uint32_t id) const;
};

// Column kinds 0..17 as the pages use them; 18 an ability, 19 a skill.
constexpr uint32_t kColumnAbility = 18, kColumnSkill = 19;

class CPersonColumnModel : public CListModel {
public:
    CPersonColumnModel(CPersonListData& data, int baseValues, uint32_t mode, int byReading)
        : m_data(data), m_baseValues(baseValues), m_mode(mode), m_byReading(byReading) {}

    uint32_t GetColumnCount() override;
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    void SetRowColour(uint32_t row, uint32_t state) override;
    void DrawPlainRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                      const CRect& rowRect) override;
    void DrawRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface, const CRect& rowRect,
                 uint32_t state) override;

    // The page whose columns are shown.
    int32_t Page() const;
    // The name the row shows.
    std::string NameOf(uint32_t row) const;
    // The ability or skill a column of the page stands for (-1 for others).
    int ValueIndex(uint32_t column) const;

private:
    void DrawRowIn(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface, const CRect& rowRect,
                   uint16_t colour);
    CPersonListData& m_data;
    int m_baseValues;
    uint32_t m_mode;
    int m_byReading;
};

class CPersonListDialog : public CListWindow {
public:
    CPersonListDialog(CPersonListData& data, CPersonColumnModel& columns, uint32_t mode, int byReading, int baseValues)
        : CListWindow(&columns), m_data(data), m_mode(mode), m_byReading(byReading), m_baseValues(baseValues) {}
    ~CPersonListDialog() override;

    int OnLeftClick(UiEventRecord& ev) override;
    void OnEvent(UiEventRecord& ev) override;
    int IsRowMarked(uint32_t row) override;
    void OnColumnClick(uint32_t column) override;
    void OnToggleRow(uint32_t row) override;

    // Kind 0 single choice, 1 multi-choice.
    void Create(uint32_t listKind, const char* title, const CPoint* position, uint32_t z, uint32_t closeLabelKind);
    void Destroy();
    void SelectPage(int32_t page);
    void SelectFilter(int filter);
    void SortByName();
    void SortByColumn(uint32_t column);
    // The dialog answers no input while the person window stands over it.
    void SetDialogEnabled(int flag);

    int32_t rememberedSortColumn = -1;  // a column, -1 none, -2 the last name sort ascending
    std::array<CTextButton*, 11> pageButtons{};
    // The special page's own button, beside the own-force and subordinate
    // page buttons even when it shows one of their pages.
    CTextButton* specialButton = nullptr;
    std::array<CTextButton*, 3> filterButtons{};
    CColumnTitleButton* nameLabel = nullptr;
    uint32_t multi = 0;

private:
    void ShowPageStates();
    void ShowFilterStates();
    void AfterSort(uint32_t selectedId, int changed);
    CPersonListData& m_data;
    uint32_t m_mode;
    int m_byReading;
    int m_baseValues;
    bool m_built = false;
};

int nChoosePerson(uint32_t* ids, int count, CPersonListParams* params, const char* title, int baseValues,
                  const CPoint* position, uint32_t* enabled, int skillsFirst, int byReading, uint32_t z,
                  int hideControls, uint32_t closeLabelKind);
int nChoosePersonWithColumns(uint32_t* ids, int count, uint32_t* marks, uint32_t markCapacity,
                             CPersonListParams* params, const char* title, const CPoint* position, uint32_t* enabled,
                             int skillsFirst, int byReading, uint32_t closeLabelKind);
int ShowPersonList(uint32_t* ids, int count, uint32_t closeLabelKind);
int BrowsePersonList(uint32_t* ids, int count, uint32_t personWindowZ);
// Applies a block's saved sort to an id list.
void SortPersonListIds(const CPersonListParams* params, int baseValues, uint32_t* ids, int count, uint32_t* enabled,
                       int byReading);

constexpr uint32_t kPersonListZ = 1360;
