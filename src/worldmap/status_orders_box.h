// The orders box of the status panel: a column below the status box with
// what the protagonist owes and by when: the days to his faction's council
// (a mountain band's muster deadline), a bodyguard contract, and the buttons
// of his lord's order ("主命") and his own work ("工作").
#pragma once

#include "engine/controls.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"

#include <cstdint>
#include <string>

class CSurface;

// The text lines of the items, as the faces and plates print them (Big5).
struct CountdownLines {
    std::string label;
    std::string value;  // empty when the item shows no value line
    uint16_t valueColour = 0x1084;
};
// The council plate at countdown v (days + 5; 255 none) for faction kind k.
CountdownLines CouncilPlateLines(int v, int k);
// The bodyguard plate with v days left.
CountdownLines BodyguardPlateLines(int v);
// The value line of the order button with d days left, and of the work button.
CountdownLines OrderValueLine(int d);
CountdownLines WorkValueLine(int d);

// A plate with a background picture and a text canvas over it.
class CStatusCountdownPlate : public CPictureWindow {
public:
    ~CStatusCountdownPlate() override;
    void Reset() override;
    void Create(const CRect& rect, uint32_t z, uint32_t imageId, CNode* parent);
    void DrawCouncil();
    void DrawBodyguard();
    void SetItemVisible(int flag);

    CCanvasWindow* canvas = nullptr;
    int32_t shownValue = -1;

private:
    void DrawLines(const CountdownLines& lines);
};

// The order and work buttons: four face cells side by side over a
// background strip, the labels drawn into each cell.
class CStatusOrderButton : public CSpriteButton {
public:
    ~CStatusOrderButton() override;
    int Attach() override;
    int Detach() override;
    void Create(uint32_t id, uint32_t z, const CRect& rect, uint32_t imageId, uint8_t style, CNode* parent);
    void DrawOrderFace();
    void DrawWorkFace();
    // Glides to the middle of the screen, blinks and glides back.
    void Flash();
    void FreeStrip();

    CSurface* strip = nullptr;
    int32_t shownDays = -1;

private:
    void DrawFaces(const char* label, const std::string& name, const CountdownLines& value);
};

class CStatusOrdersBox : public CContainer {
public:
    static constexpr uint32_t kOrderCommand = 6;
    static constexpr uint32_t kWorkCommand = 7;
    static constexpr int kPlateHeight = 56;
    static constexpr int kButtonHeight = 80;

    ~CStatusOrdersBox() override;
    void Build(uint32_t z);
    void Redraw();
    void SetItemsVisible(int flag);
    void SetEnabled(int flag);
    void Hide() override;
    int HitTest(const CPoint& p) override;
    int OnLeftClick(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord&) override { return 0; }
    void OnEvent(UiEventRecord& ev) override;

    CStatusOrderButton* orderButton = nullptr;
    CStatusOrderButton* workButton = nullptr;
    CStatusCountdownPlate* councilPlate = nullptr;
    CStatusCountdownPlate* bodyguardPlate = nullptr;
    uint32_t enabled = 1;
};

// The faction kind the panel's pictures follow: 0..3, or 4 for none.
int StatusFactionKind();
// Which items apply now.
bool CouncilPlateApplies();
bool BodyguardPlateApplies();
bool OrderButtonApplies();
bool WorkButtonApplies();
// A click that no child takes goes on to the windows beneath.
int PassThroughLeftClick(CContainer* self, UiEventRecord& ev);
