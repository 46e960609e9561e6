// A small modal sheet of the information screens with a "關閉" button: the
// button or a right click closes it with the interface's closing sound.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CTextButton;

class CClosableSheet : public CContainer {
public:
    int OnRightClick(UiEventRecord& ev) override;
    void OnEvent(UiEventRecord& ev) override;

    CTextButton* closeButton = nullptr;

protected:
    // The close button at rect (sheet coordinates), one layer above z.
    void AddCloseButton(const CRect& rect, uint32_t z);
    void RemoveCloseButton();
};
