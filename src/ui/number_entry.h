// The number entry dialog: a keypad with digit keys, "００" and "０", "最大",
// "最小", "返回", "刪除", "決 定" and "停 止", the value in full-width
// digits, an abacus showing the same value in beads, a unit and a prompt of
// one or two lines. AskNumber runs it; facility and siege screens derive
// their own dialogs from it (the wide layout leaves room for their buttons).
#pragma once

#include "engine/controls.h"
#include "ui/picture_window.h"

#include <cstdint>

class CSurface;
class CTextButton;

constexpr uint32_t kNumberDialogCommand = 17;
constexpr uint32_t kNumberKeyFirst = 1536;  // k = command - 1536
constexpr uint32_t kNumberKeyCount = 17;
constexpr uint32_t kNumberMaximum = 9999999;
constexpr uint32_t kNumberDialogImage = 0x1004, kBeadImage = 0x100D;

enum NumberKey : uint32_t {
    kKeyDoubleZero = 0,
    kKeyZero = 1,  // digits d = 0..9 are keys d + 1
    kKeyMaximum = 11,
    kKeyMinimum = 12,
    kKeyBack = 13,
    kKeyClear = 14,
    kKeyDecide = 15,
    kKeyStop = 16,
};

// The amount and its bounds, for the dialog and the dialogs made from it.
class CNumberKeypad : public CContainer {
public:
    void SetRange(uint32_t minimum, uint32_t maximum, uint32_t initial, const char* unit, const char* prompt,
                  int cancellable);

    const char* prompt = nullptr;
    const char* unit = nullptr;
    uint32_t cancellable = 0;
    uint32_t minimum = 0;
    uint32_t value = 0;
    uint32_t initialValue = 0;
    uint32_t maximum = 0;
    uint32_t fresh = 1;  // until the first key: drawn highlighted, a clicked digit replaces it
};

class CNumberEntryDialog : public CNumberKeypad {
public:
    CNumberEntryDialog();
    ~CNumberEntryDialog() override;

    int Attach() override;
    int Detach() override;
    int OnRightClick(UiEventRecord& ev) override;
    int OnKey(UiEventRecord& ev) override;
    void Refresh() override;
    void Show() override { Refresh(); }
    void Hide() override { Close(); }
    void OnEvent(UiEventRecord& ev) override;
    virtual void DrawValue();

    void Create(const CPoint* position, uint32_t z, int wide);
    void SetValue(uint32_t newValue);
    void ShowError();
    void Close();
    // Applies key k (a click on it, or a keyboard key turned into it).
    void ApplyKey(uint32_t k);
    void DrawPrompt();
    void DrawUnit();
    void DrawAbacus();

    CTextButton* keys[kNumberKeyCount] = {};
    CSurface* beadImage = nullptr;
    CPictureWindow abacus;
    CCanvasWindow promptWindow, valueWindow, unitWindow;
    CSurface* dialogSurface = nullptr;
    int32_t width = 280;
    bool built = false;
};

// The number entered, or -1 when cancelled. A maximum above 9,999,999 is
// held to it.
int32_t AskNumber(uint32_t minimum, uint32_t maximum, uint32_t initial, const char* unit, const char* prompt,
                  const CPoint* position, int cancellable);
