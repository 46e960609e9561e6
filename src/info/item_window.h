// The item panel: one item on a 384 x 320 sheet with its name, category and
// kind, the ability it raises, its price, worth and count, a description and
// its picture; unappraised, what is not yet known stays hidden. The item
// dialog holds such a panel and a close button; ShowItemWindow runs it.
#pragma once

#include "engine/controls.h"
#include "info/closable_sheet.h"
#include "ui/picture_window.h"

#include <cstdint>

class CTextButton;

class CItemPanel : public CPictureWindow {
public:
    CItemPanel() = default;

    void Create(const CPoint& point, uint32_t z, CNode* parent);
    // Ignored unless the id names an item.
    void SetItem(int item, int price, int unidentified);
    void DrawItem(int unidentified);
    void DrawItemPicture();

    int item = 600;
    int price = 0;
};

// The modal sheet of one item: its panel at (0, 0) and a close button.
class CItemDialog : public CClosableSheet {
public:
    ~CItemDialog() override;
    void Hide() override;

    void Create(uint32_t flags, const CPoint& point, uint32_t z, int item, int price, int unidentified, int modal);

    CItemPanel* panel = nullptr;

private:
    bool m_built = false;
};

void ShowItemWindow(int item, int unidentified, uint32_t z);
// The bare panel of an identified item at (208, 140) with its value, shown
// until a key or a button.
void ShowItemPanelUntilClick(int item, uint32_t z);

constexpr uint32_t kEquippedWeaponMark = 69700, kEquippedArmourMark = 69698;
