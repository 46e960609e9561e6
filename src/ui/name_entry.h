// The name entry dialogs: one or two labelled fields typed through the caret
// field and the input method, a suffix after a field (such as "號" for a
// merchant house), a prompt and a "決定" button; the dialog cannot be
// cancelled and writes the name straight into the caller's buffer. The
// biography panel of the officer editor is a larger single field.
#pragma once

#include "engine/controls.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"

#include <cstdint>

class CSurface;

constexpr uint32_t kNameDialogCommand = 16;
constexpr uint32_t kNameFieldCommand = 512;  // + the field
constexpr uint32_t kNameDecideCommand = 256;
constexpr uint32_t kNoField = 65535;
constexpr int kNameFields = 4;

// A flat label showing a field's text while the field is not being edited.
class CNameFieldLabel : public CTextLabel {
public:
    static CNameFieldLabel* Create(uint32_t id, uint32_t z, const CRect& rect, const char* text, CNode* parent);
    void UpdateFace(int pressed) override;
    void SetText(const char* text);
};

class CNameEntryDialog : public CContainer {
public:
    CNameEntryDialog();
    ~CNameEntryDialog() override;

    int OnRightClick(UiEventRecord& ev) override;
    int OnKey(UiEventRecord& ev) override;
    void Hide() override { Close(); }
    void OnEvent(UiEventRecord& ev) override;

    void Build(uint32_t z, char* const* buffers, const uint32_t* sizes, const char* const* labels,
               const char* const* suffixes, const char* prompt);
    void Close();
    void SelectField(uint32_t field);

    struct Field {
        char* buffer = nullptr;
        const char* label = nullptr;
        uint32_t size = 0;
        const char* suffix = nullptr;
        CRect rect;
        CNameFieldLabel* labelWindow = nullptr;
        CCanvasWindow* canvas = nullptr;
    };
    Field fields[kNameFields];
    CTextButton* decideButton = nullptr;
    CSurface* dialogSurface = nullptr;
    uint32_t currentField = kNoField;
    bool built = false;
};

int AskMerchantHouseName(char* buffer, char* second, uint32_t size);
int AskWaterBandName(char* buffer, char* second, uint32_t size);
int AskMountainBandName(char* buffer, char* second, uint32_t size);
int AskSectName(char* buffer, char* second, uint32_t size);
int AskTitleName(char* buffer, char* second, uint32_t size);
// Both names in two-byte Big5 characters; with `confirm`, asks message 21001
// and comes back on No.
int AskPersonName(char* family, char* given, char* unused1, char* unused2, uint32_t familySize, uint32_t givenSize,
                  uint32_t unused3, uint32_t unused4, int confirm);

// The officer's biography: one field of up to 253 bytes, 44 cells a line.
class CNameEditPanel : public CContainer {
public:
    ~CNameEditPanel() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override { Close(); }
    void OnEvent(UiEventRecord& ev) override;

    void Create(char* buffer, uint32_t size, uint32_t z);
    void Close();

    CSurface* panelSurface = nullptr;
    CTextButton* decideButton = nullptr;
    CNameFieldLabel* labelWindow = nullptr;
    CCanvasWindow* canvas = nullptr;
    char* buffer = nullptr;
    bool built = false;
};
