// The tactic list dialog "特技一覽": battle tactics with their names,
// whether each can be used now and a description; the siege and the field
// battle let the player pick one from it, or show it for information.
#pragma once

#include "ui/list_model.h"
#include "ui/list_view.h"

#include <cstdint>
#include <vector>

struct TacticListData {
    int mode = 0;
    std::vector<uint32_t> ids;
    std::vector<uint8_t> usable;
    int usesTotal = 0;
    int usesLeft = 0;
};

class CTacticColumnModel : public CListModel {
public:
    explicit CTacticColumnModel(TacticListData& data) : m_data(data) {}
    uint32_t GetColumnCount() override { return 3; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    void SetRowColour(uint32_t row, uint32_t state) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;

private:
    TacticListData& m_data;
};

class CTacticListWindow : public CListWindow {
public:
    CTacticListWindow(TacticListData& data, CTacticColumnModel& columns) : CListWindow(&columns), m_data(data) {}
    ~CTacticListWindow() override;
    int IsRowSelectable(uint32_t row) override;
    int OnLeftClick(UiEventRecord& ev) override;
    void OnTimer() override;
    void Create(uint32_t z, int initialRow);
    // The footer "特技可使用次數" with one pip per use, lit for the uses left.
    void DrawUsesFooter(int width);

private:
    TacticListData& m_data;
    // The list view's timer runs only while this is set (not while a face
    // window stands over the list).
    bool m_timerOn = true;
};

// Modes 0 and 2 show, 1 and 3 choose (4 is mode 1 in the tutorial battle);
// answers the chosen tactic, 61 when cancelled or for an empty list.
int nChooseTactic(int mode, const uint32_t* ids, const uint8_t* usable, int count, int usesTotal, int usesLeft,
                  int current, uint32_t z);
