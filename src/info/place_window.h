// The place window: a centred modal window around the information panel of
// one castle, town or fort, with its close button, "地圖" (the place on the
// map) and, for a merchant-house protagonist whose house keeps a branch
// there, "店舖". The branch window shows one branch of a merchant house the
// same way, around the branch panel.
#pragma once

#include "engine/controls.h"
#include "info/info_panel.h"

#include <cstdint>

class CTextButton;

class CPlaceWindow : public CContainer {
public:
    explicit CPlaceWindow(int place) : place(place) {}
    ~CPlaceWindow() override;

    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t z, int mapFlag, int closeFlag, uint32_t closeLabelKind);
    void CreatePanel(uint32_t z);
    void CreateButtons(uint32_t z, int mapFlag, int closeFlag, uint32_t closeLabelKind);

    CInfoPanel* panel = nullptr;
    CTextButton* closeButton = nullptr;
    CTextButton* mapButton = nullptr;
    CTextButton* shopButton = nullptr;
    int place = 0;

private:
    uint32_t m_z = 0;
    bool m_built = false;
};

class CBranchWindow : public CContainer {
public:
    ~CBranchWindow() override;

    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(int house, int branch, uint32_t z, uint32_t closeLabelKind);
    void CreateButtons(uint32_t z, uint32_t closeLabelKind);

    CBranchInfoPanel* panel = nullptr;
    CTextButton* closeButton = nullptr;
    CTextButton* mapButton = nullptr;

private:
    bool m_built = false;
};

// The window's rectangle for a place kind: each centres its panel on the screen.
CRect GetPlaceWindowRect(int place);
