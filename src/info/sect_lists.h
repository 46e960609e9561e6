// The martial-sect list ("門派": sects with their masters, to choose one or
// to read) and the merchant-branch list (the branches of one merchant house
// with town, region, manager, funds and crossbow stock, to choose one or to
// open their detail windows).
#pragma once

#include "ui/list_model.h"
#include "ui/list_view.h"

#include <cstdint>
#include <vector>

class CMerchantHouse;
class CSurface;

// The mark before the name of a sect that keeps its mastery scroll.
void DrawSectMark(CSurface* surface, const CPoint& at);

struct SectListData {
    std::vector<uint32_t> ids;
    uint32_t check = 0;
};

class CSectColumnModel : public CListModel {
public:
    explicit CSectColumnModel(SectListData& data) : m_data(data) {}
    uint32_t GetColumnCount() override { return 2; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;
    void SetRowColour(uint32_t row, uint32_t state) override;
    void DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x, int y) override;

    // Sorts by the column's key and keeps the selected sect selected.
    int SortByColumn(uint32_t column, int ascending, int32_t& selection);
    // Whether a row can be chosen: with the check flag only flagged sects.
    bool bRowEnabled(uint32_t row) const;

private:
    SectListData& m_data;
};

class CSectListWindow : public CListWindow {
public:
    CSectListWindow(SectListData& data, CSectColumnModel& columns) : CListWindow(&columns), m_data(data) {}
    ~CSectListWindow() override;
    int IsRowSelectable(uint32_t row) override;
    void Create(uint32_t kind, uint32_t z, uint32_t closeLabelKind);

private:
    SectListData& m_data;
};

struct BranchListData {
    int house = 0;
    std::vector<uint32_t> slots;
};

// Sorts branch slots of a house by column 0..4 (stable); 1 when the order changed.
int SortBranchSlots(int direction, int house, uint32_t* slots, int count, int column);

class CBranchColumnModel : public CListModel {
public:
    explicit CBranchColumnModel(BranchListData& data) : m_data(data) {}
    uint32_t GetColumnCount() override { return 5; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;
    void DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x, int y) override;

private:
    BranchListData& m_data;
};

class CBranchListWindow : public CListWindow {
public:
    using CListWindow::CListWindow;
    ~CBranchListWindow() override;
    void Create(uint32_t z, uint32_t closeLabelKind);
};

int RunSectList(const uint32_t* ids, int count, uint32_t check, int mode, uint32_t z, uint32_t closeLabelKind);
// The chosen sect, or 31.
int nChooseSect(const uint32_t* ids, int count, uint32_t check, uint32_t z, uint32_t closeLabelKind);
// For reading; 31 when closed.
int ShowSectList(const uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind);
int RunBranchList(int house, int browse, uint32_t z, uint32_t closeLabelKind);
// The chosen branch slot, or 15.
int nChooseMerchantBranch(int house, uint32_t z, uint32_t closeLabelKind);
// Each choice opens the branch window; 15 when closed.
int ShowMerchantBranchList(int house, uint32_t z, uint32_t closeLabelKind);

constexpr uint32_t kSectMarkPicture = 69693;
constexpr int kBranchNone = 15;
