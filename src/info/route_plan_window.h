// The window that shows a trade route the protagonist's house might open:
// it borrows a free route record for the two towns, shows the plan panel
// and clears the record again when it closes.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CTextButton;
class CTradeRoutePlanPanel;

class CTradeRoutePlanWindow : public CContainer {
public:
    ~CTradeRoutePlanWindow() override;

    void Create(int route, uint32_t z);
    void Hide() override;
    int OnRightClick(UiEventRecord& ev) override;
    void OnEvent(UiEventRecord& ev) override;

    CTradeRoutePlanPanel* panel = nullptr;
    CTextButton* closeButton = nullptr;

private:
    bool m_built = false;
};

// Shows the plan of a route between the two towns; nothing when every route
// record is in use.
void ShowTradeRoutePlan(int townA, int townB, uint32_t z);
