// The side window: one side of a siege over the whole screen, its faction,
// commander, soldiers, war funds and provisions, and a column for each of
// its five units with the officer's portrait, troop type, ability, skills,
// stance and siege values.
#pragma once

#include "engine/controls.h"
#include "siege/war_table.h"

#include <cstdint>

class CPanelFrame;
class CPictureWindow;
class CPortraitButton;
class CTextButton;

class CSiegeSideWindow : public CContainer {
public:
    void OnTimer() override {}
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Build(CWarRecord* record, int side, uint32_t z);
    // Draws the content (the toolkit's Draw paints the window itself).
    void Redraw();

    CWarRecord* record = nullptr;
    int side = 0;
    CPictureWindow* background = nullptr;
    CPanelFrame* frame = nullptr;
    CPortraitButton* portraits[5] = {};
    CTextButton* backButton = nullptr;
};

void ShowSiegeSideWindow(CWarRecord* record, int side);
// The column's anchor x, and where its small plates stand: the "委任" plate's
// y (0 none) and the stance plate's (0 none).
inline int GetSiegeSideColumnAnchor(int column) { return 116 + 152 * column; }
void GetSiegeSidePlateRows(const CWarRecord& record, int slot, int& delegatedY, int& stanceY);
