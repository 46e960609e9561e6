// The faction window: the detail pane beside a faction list. It shows the
// selected lord's force, merchant house, mountain band or water band with
// its emblem, its head's portrait and name and the lines of its kind, and
// offers buttons whose command the list screen's modal loop receives. It is
// not modal itself: the list screen runs the loop and calls ShowFaction
// whenever the selection changes.
#pragma once

#include "engine/controls.h"
#include "ui/picture_window.h"

#include <cstdint>

class CTextButton;

class CFactionView : public CPictureWindow {
public:
    using CPictureWindow::Draw;
    void Create(const CPoint& point, uint32_t z, CNode* parent);
    void Redraw(int faction);
    void Draw(int faction);
};

enum FactionWindowCommand : uint32_t {
    kFactionShop = 4103,
    kFactionDiplomacy = 4104,
    kFactionAccept = 4106,
    kFactionClose = 4107,
};

class CFactionWindow : public CContainer {
public:
    ~CFactionWindow() override;

    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    // Flags: bit 0 offers "決定"; the close button reads "關閉" with bit 1,
    // else "返回" with bit 2, else "停止".
    void Create(uint16_t flags, const CPoint& point, uint32_t z);
    void CreateButtons(uint32_t z);
    void ShowFaction(int faction);
    void SetShown(int flag);

    uint16_t flags = 0;
    CFactionView* view = nullptr;
    CTextButton* shopButton = nullptr;
    CTextButton* diplomacyButton = nullptr;
    CTextButton* acceptButton = nullptr;
    CTextButton* closeButton = nullptr;

private:
    bool m_built = false;
};

// The purveyor houses of a force, by standing, largest first (ties keep
// their slot order); at most three, house indexes.
int ListPurveyorsByStanding(int force, int houses[3], int standings[3]);
