// The screens of conveying orders: the assignment window with a row per
// subordinate and a button triple (order, target, funds) per visible row,
// its resource panel; the order list window with the person panel beside
// it, which also serves as the skill choice of a training order.
#pragma once

#include "council/command/order_choice.h"
#include "engine/controls.h"
#include "ui/list_model.h"
#include "ui/list_view.h"

#include <cstdint>
#include <memory>

class CPanelFrame;
class CTextButton;

// The rows of the assignment window: name and class on the left, then the
// level of each of the sixteen skills.
class CAssignmentPersonModel : public CListModel {
public:
    explicit CAssignmentPersonModel(OrderBoard& board) : m_board(board) {}
    uint32_t GetColumnCount() override { return 16; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    void DrawRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface, const CRect& rowRect,
                 uint32_t state) override;
    void DrawPlainRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                      const CRect& rowRect) override;
    void DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x, int y) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;

    static constexpr uint32_t kLeftWidth = 520;

private:
    // Name and class, left of the button columns.
    void DrawLeftPart(uint32_t row, CSurface* surface, const CRect& rowRect, uint16_t colour);
    OrderBoard& m_board;
    bool m_descending = false;
};

class COrderAssignmentWindow : public CListWindow {
public:
    static constexpr int kVisibleRows = 15;
    static constexpr uint32_t kDecide = 0, kPolicy = 1, kPersons = 2, kFactions = 3, kPlaces = 4;
    static constexpr uint32_t kOrderButton = 5, kTargetButton = 20, kFundsButton = 35;
    static constexpr uint32_t kNameHeader = 50, kClassHeader = 51;

    explicit COrderAssignmentWindow(OrderBoard& board);
    ~COrderAssignmentWindow() override;

    void Setup();
    void Teardown();
    void OnEvent(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    void RedrawRows() override;

    // What each button does.
    void OnCommand(uint32_t command);
    void RefreshRowButtons();
    void DrawResources();
    // The resource panel: its rectangle, the resources shown for a base
    // kind (indices of the nine amounts) and where entry i is printed.
    static CRect ResourcePanelRect() { return CRect(14, 18, 404, 48); }
    static std::vector<int> ResourceEntries(int baseKind);
    static CPoint ResourceEntryAt(int i) { return CPoint{12 + 128 * (i / 2), 4 + 24 * (i % 2)}; }
    const CPanelFrame* GetResourcePanel() const { return m_panel.get(); }
    // Close or right click: asks when orders were given; 1 when the window
    // ends (every reserved item restored).
    int RequestClose();
    // The header clicks: by name, by class; both cycle their direction.
    void SortByName();
    void SortByClass();
    // The order button of row r: the order list, then the row's order.
    void ChooseRowOrder(int row);

    CTextButton* GetRowButton(int position, int which) const {
        return position >= 0 && position < kVisibleRows && which >= 0 && which < 3 ? m_rowButtons[position][which]
                                                                                   : nullptr;
    }
    OrderBoard& board;

private:
    void SortRows();
    CAssignmentPersonModel m_model;
    CTextButton* m_rowButtons[kVisibleRows][3] = {};
    CTextButton* m_commands[5] = {};
    CTextButton* m_headers[2] = {};
    std::unique_ptr<CPanelFrame> m_panel;
    int m_sortKey = 2;  // 1 name, 2 class
    bool m_sortDescending = true;
};

// The orders of the context's list: name, least class, team size, skills;
// the rows that cannot be chosen in grey.
class COrderListModel : public CListModel {
public:
    explicit COrderListModel(OrderChoiceContext& context);
    uint32_t GetColumnCount() override { return 4; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    void SetRowColour(uint32_t row, uint32_t state) override;
    // Sorts the orders (with their flags) by the column's key, the direction
    // alternating per click; the skills start the other way.
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;
    static uint32_t SortKey(uint32_t type, uint32_t column);

private:
    OrderChoiceContext& m_context;
    bool m_descending[4] = {};
    uint32_t m_lastColumn = 4;
};

class COrderListWindow : public CListWindow {
public:
    COrderListWindow(COrderListModel& model, OrderChoiceContext& context);
    ~COrderListWindow() override;
    void Setup();
    int IsRowSelectable(uint32_t row) override;
    int IsRowMarked(uint32_t row) override;
    // The first row shown so that the current order is on screen.
    static uint32_t FirstShownRow(int current, uint32_t count);

private:
    OrderChoiceContext& m_context;
};

// The person beside the order list: portrait, name, fame and notoriety,
// abilities and skills; in the skill choice a button per skill (those above
// level 3 disabled) and "自由".
class CPersonOrderPanel : public CContainer {
public:
    ~CPersonOrderPanel() override;
    void Open(int person, int skillChoice);
    void Close();
    void Draw() override;
    void OnEvent(UiEventRecord& ev) override;
    bool IsSkillEnabled(int skill) const;
    CPoint SkillAt(int skill) const;

    int person = 1101;
    int skillMode = 0;

private:
    std::unique_ptr<CPanelFrame> m_frame;
    CTextButton* m_back = nullptr;
    CTextButton* m_free = nullptr;
    CTextButton* m_skills[16] = {};
};

// The order list of one row's person; the job type chosen, or -1.
int RunOrderList(OrderBoard& board, int row);
// The skill choice of a training order: 0 free, 1..16 skill 0..15, 17 cancel.
int RunSkillChoice(int person);
// The whole window over the persons; the talk window is opened again after.
void RunOrderAssignment(int advisor, const uint32_t* persons, int count);
