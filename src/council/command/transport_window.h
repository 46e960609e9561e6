// The transport window ("選擇物資"): two of the protagonist's places side by
// side in their information panels, one button per supply of the faction's
// kind, the direction between them and a "變更" button under each panel.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CInfoPanel;
class CSpriteButton;
class CTextButton;

class CTransportWindow : public CContainer {
public:
    static constexpr int kMaxRows = 6;

    CTransportWindow(int leftPlace, int rightPlace, int speaker, int factionKind, int direction);
    ~CTransportWindow() override;

    int OnRightClick(UiEventRecord& ev) override;
    void Show() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void RefreshButtons();
    void RefreshPanels();
    void TransportRow(int row);
    void AskClose();
    void CreateButtons();
    void CreatePanels();
    // Turns the direction (from 0 to 1 only when the protagonist holds the
    // left place); 1 when it turned.
    int TurnDirection();

    // The resource a row moves, the source and destination places, and
    // whether the row's button can be used.
    int RowResource(int row) const;
    int Source() const { return direction ? leftPlace : rightPlace; }
    int Destination() const { return direction ? rightPlace : leftPlace; }
    int IsRowEnabled(int row) const;
    // What the source may send and the destination take of the row: 0 when
    // nothing.
    int RowMaximum(int row) const;

    CTextButton* rowButtons[kMaxRows] = {};
    CTextButton* returnButton = nullptr;
    CSpriteButton* directionButton = nullptr;
    CTextButton* changeLeftButton = nullptr;
    CTextButton* changeRightButton = nullptr;
    CInfoPanel* panels[8] = {};
    int direction = 0;
    int leftPlace;
    int rightPlace;
    int speaker;
    int factionKind;
    int rowCount;

private:
    void DestroyChildren();
    CSurface* m_surface = nullptr;
    bool m_shown = false;
};

// Runs the window modally: (direction x 256) + 3 or + 4 for a "變更", -1
// when the player left.
using TransportWindowRunner = int (*)(int left, int right, int speaker, int factionKind, int direction);
int RunTransportWindow(int left, int right, int speaker, int factionKind, int direction);
// Null goes back to the window.
void SetTransportWindowRunner(TransportWindowRunner runner);
