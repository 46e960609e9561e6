// The main screen's status panel: the status box in the top left corner
// (portrait, name, class, date, whereabouts, money, stamina, time of day and
// season), the orders box below it, and the "情報" and "功能" buttons in the
// top right corner. One global panel; screens ask for it with a parts mask and
// a base z-order, and the last request is remembered so that a screen that
// covers the panel can put it back as it was.
#pragma once

#include "engine/controls.h"
#include "siege/siege_status_view.h"
#include "ui/picture_window.h"
#include "worldmap/status_orders_box.h"

#include <cstdint>

class CSurface;
class CTextButton;
class CTextPrinter;

// Parts of the panel.
enum StatusPanelPart : uint32_t {
    STATUS_PART_BOX = 1,
    STATUS_PART_ORDERS = 2,
    STATUS_PART_SIEGE = 4,
    STATUS_PART_INFO = 256,
    STATUS_PART_SYSTEM = 512,
    STATUS_PART_COMMANDS = 1024,
};
constexpr uint32_t kStatusCommandBarParts = STATUS_PART_INFO | STATUS_PART_SYSTEM | STATUS_PART_COMMANDS;

// A click area over the portrait: opens the protagonist's person window.
class CStatusPortraitButton : public CContainer {
public:
    int OnRightClick(UiEventRecord&) override { return 0; }
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
};

// The bar of the two command buttons.
class CStatusCommandBar : public CContainer {
public:
    static constexpr uint32_t kInfoCommand = 3;
    static constexpr uint32_t kSystemCommand = 4;

    ~CStatusCommandBar() override;
    void Build(uint32_t parts, uint32_t z);
    int OnLeftClick(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord&) override { return 0; }
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    void SetButtonsVisible(int flag);
    void SetButtonsEnabled(int flag);
    bool Exists() const { return bIsAttached(); }
    // Buttons are made even when the bar could not be attached (no screen).
    bool HasButtons() const { return info || system || third; }

    CTextButton* info = nullptr;
    CTextButton* system = nullptr;
    CTextButton* third = nullptr;  // bit 1024 has no button of its own
};

class CStatusPanel : public CPictureWindow {
public:
    CStatusPanel();
    ~CStatusPanel() override;

    void Reset() override;

    void Show(uint32_t parts, uint32_t z);
    void Hide();
    void Redraw();
    void SetActive(int flag);
    void EnableButtons(int flag);
    void BuildStatusBox(uint32_t z);
    void RefreshStatusBox();
    void DrawStatusText();
    void DrawStamina(CTextPrinter& printer);
    void SetStatusBoxVisible(int flag);
    // The frame picture of a faction kind and base class.
    static uint32_t FrameImageFor(int factionKind, int baseClass);

    bool IsVisible() const { return visible != 0; }
    bool IsActive() const { return active != 0; }
    uint32_t Parts() const { return parts; }

    CPictureWindow* frame = nullptr;
    CPictureWindow* timeOfDay = nullptr;
    CPictureWindow* season = nullptr;
    CWindow* staminaWindow = nullptr;
    CSurface* staminaSurface = nullptr;
    CSurface* fullBar = nullptr;
    CSurface* illBar = nullptr;
    uint32_t shownQuarter = 0xFFFF;
    uint32_t shownSeason = 0xFFFF;
    uint32_t frameImageId = 0;
    CStatusPortraitButton portraitButton;
    CStatusCommandBar commandBar;
    CStatusOrdersBox ordersBox;
    SiegeStatusView siegeView;
    uint32_t visible = 0;
    uint32_t active = 0;
    uint32_t parts = 0;
};

extern CStatusPanel g_StatusPanel;

struct StatusPanelRequest {
    uint32_t shown = 0;
    uint32_t parts = 0;
    uint32_t z = 0;
};
extern StatusPanelRequest g_StatusPanelRequest;

void ShowStatusPanel(uint32_t parts, uint32_t z);
void HideStatusPanel();
void GetStatusPanelRequest(uint32_t& shown, uint32_t& parts, uint32_t& z);
void RedrawStatusPanel();
void RedrawStatusPanelStatusBox();
void RedrawStatusPanelText();
void SetStatusPanelActive(int flag);
void EnableStatusPanelButtons(int flag);
void ShowStatusPanelCommandButtons(int flag);
int IsStatusPanelVisible();
int IsStatusPanelActive();
// Tears the orders box down and builds it again from the world (after an
// order, a work or a bodyguard contract began, ended or changed).
void RefreshStatusPanelOrders();
// The order button glides to the middle of the screen, blinks and goes back.
void FlashStatusPanelOrderButton();

// The texts of the status box, as printed (Big5).
std::string StatusMoneyText(int gold);
std::string StatusDateText();
// The whereabouts line: the place, or on the map the commandery or the
// waterway zone under the protagonist; empty otherwise.
std::string StatusWhereaboutsText();
// Pixels of the stamina bar filled for a health value, and the colour of
// the stamina texts.
int StaminaFill(int health);
uint16_t StaminaTextColour(bool ill);
