// The yes/no popup ("是" above "否") shown next to the mouse, or at the place
// where the last one was left when the player has chosen so, and the hint
// popup that can stand centred on the screen while the question is open.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CTextButton;
class CSurface;

constexpr uint32_t kYesNoPicture = 0x1002D;

class CYesNoPopup : public CContainer {
public:
    CYesNoPopup();
    ~CYesNoPopup() override;
    int OnRightClick(UiEventRecord& ev) override;
    int OnKey(UiEventRecord& ev) override;
    int OnWheel(UiEventRecord& ev) override;
    void Hide() override;  // stores the position in the anchor, then tears down
    void OnEvent(UiEventRecord& ev) override;

    // At (x, y) (-1 centres), kept on the screen and, with `keepClear`, off
    // that rectangle.
    void Build(int32_t x, int32_t y, const CRect* keepClear = nullptr);

private:
    void TearDown();
    CSurface* m_picture = nullptr;
    CTextButton* m_yes = nullptr;
    CTextButton* m_no = nullptr;
};

class CPopupHint : public CContainer {
public:
    CPopupHint();
    ~CPopupHint() override;
    int OnRightClick(UiEventRecord& ev) override;
    int OnKey(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Build(int32_t x, int32_t y, const char* text, int withButton);
    bool bHasButton() const { return m_hasButton; }

private:
    void TearDown();
    CSurface* m_picture = nullptr;
    CTextButton* m_button = nullptr;
    bool m_hasButton = false;
};

// Asks yes or no (with an optional hint text): 1 for yes, 0 for no. With
// `keepClear` (the question's box) a popup opened by the mouse never covers
// that rectangle; one opened at the remembered place stays there.
int AskYesNoPopup(const char* hint, const CRect* keepClear = nullptr);

// Where a popup of `size` opens for the corner `at`: on the screen, and when
// it would cover `keepClear`, beside that rectangle (right, then left), else
// below or above it.
CPoint PlaceYesNoPopup(CPoint at, const CSize& size, const CRect* keepClear, const CSize& screen);
