// Popup menus: a vertical menu of text rows built from a descriptor; it can
// hide and grey out entries, scroll, show a help text for the entry under the
// mouse and open a submenu beside an entry while the mouse rests on it.
#pragma once

#include "engine/controls.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFrameBox;
class CScrollBar;
class CSurface;
class CTextButton;
class CPictureWindow;

// Behaviour and size bits of a menu.
enum MenuFlag : uint32_t {
    MENU_CANCELLABLE = 1,      // a cancel row at the top; a right click cancels
    MENU_OUTSIDE_CANCELS = 2,  // with 1: a click outside cancels at once
    MENU_LARGE = 16,           // rows 40 high
    MENU_SMALL = 32,           // rows 22 high
    MENU_DRAGGABLE = 64,
    MENU_BACK_ROW = 0x80000000u,  // the cancel row reads "返回"
};

using MenuTextFn = const char* (*)(uint32_t textIndex);

struct MenuDesc {
    uint32_t flags = 0;
    int32_t x = -1;
    int32_t y = -1;
    uint32_t minTextWidth = 0;
    uint32_t count = 0;
    uint32_t visibleRows = 13;
    uint32_t zOrder = 2048;
    MenuTextFn textOf = nullptr;
    const char* const* texts = nullptr;
    const void* rowSource = nullptr;
    const char* const* helpTexts = nullptr;
    const int32_t* values = nullptr;
    const uint32_t* textIndex = nullptr;
    const uint32_t* enabled = nullptr;
    const uint32_t* shown = nullptr;
    const uint32_t* styles = nullptr;
    MenuDesc* const* submenus = nullptr;
};

MenuDesc* InitMenuDesc(MenuDesc* desc, const char* const* texts, uint32_t count, uint32_t flags, const CPoint* point,
                       const uint32_t* shown, const uint32_t* enabled, const int32_t* values, const uint32_t* textIndex,
                       MenuDesc* const* submenus, const uint32_t* styles, uint32_t visibleRows);

// Runs the menu; the chosen entry's value, or -1 when cancelled (at once, for
// a descriptor without texts).
int32_t RunPopupMenu(MenuDesc* desc, uint32_t topRow, CPoint* position);
// The height of a menu of these flags showing `rows` rows (its frame and
// margins, and the cancel row of a cancellable one).
int32_t GetPopupMenuHeight(uint32_t flags, uint32_t rows);

class CPopupMenu : public CContainer {
public:
    static constexpr uint32_t kCommand = 3842;
    static constexpr uint32_t kCancelCommand = 256;

    CPopupMenu();
    ~CPopupMenu() override;
    int Attach() override;
    int Detach() override;
    void OnTimer() override;
    int OnLeftClick(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    int OnWheel(UiEventRecord& ev) override;
    void Hide() override { Destroy(); }
    void OnEvent(UiEventRecord& ev) override;

    // 1 when built.
    int Build(const MenuDesc* desc, int modal, uint32_t topRow, CPopupMenu* parentMenu);
    void Destroy();

    // The shown row under a menu-relative point: -1 none; the shown count for
    // the cancel row.
    int32_t RowAt(const CPoint& p) const;
    void LayoutRows();
    uint32_t ShownCount() const { return static_cast<uint32_t>(m_rows.size()); }
    uint32_t FirstVisibleRow() const { return m_firstRow; }
    uint32_t VisibleRows() const { return m_visibleRows; }
    bool bHasScrollBar() const { return m_scroll != nullptr; }
    CPopupMenu* OpenSubmenu() const { return m_submenu.get(); }
    // The help tooltip (null before the first help text shows).
    CFrameBox* HelpTooltip() const { return m_tooltip.get(); }
    int32_t ValueOfRow(uint32_t row) const { return row < m_rows.size() ? m_rows[row].value : -1; }
    CTextButton* RowButton(uint32_t row) const { return row < m_rows.size() ? m_rows[row].button.get() : nullptr; }
    // The closing row of a cancellable menu; null for another.
    CTextButton* CancelRowButton() const { return m_cancelRow.get(); }

private:
    struct Row {
        std::unique_ptr<CTextButton> button;
        std::unique_ptr<CPictureWindow> veil;
        int32_t value = 0;
        uint32_t textIndex = 0;
        uint32_t enabled = 1;
        const char* text = "";
        const char* help = nullptr;
        MenuDesc* submenu = nullptr;
    };
    void ChooseByTracking(UiEventRecord& ev);
    void ShowVeils(bool show);
    void OpenSubmenuFor(int32_t row);
    void CloseSubmenu();
    void Scroll(int32_t rows);
    void DragMenu();

    const MenuDesc* m_desc = nullptr;
    uint32_t m_flags = 0;
    std::vector<Row> m_rows;
    std::unique_ptr<CTextButton> m_cancelRow;
    std::unique_ptr<CScrollBar> m_scroll;
    std::unique_ptr<CFrameBox> m_tooltip;
    CSurface* m_frame = nullptr;
    int32_t m_rowHeight = 32, m_textWidth = 0;
    int32_t m_marginTop = 14, m_marginBottom = 6, m_marginLeft = 5, m_marginRight = 5;
    uint32_t m_firstRow = 0, m_visibleRows = 0;
    int32_t m_highlight = -1;
    int32_t m_tipRow = -1;
    std::unique_ptr<CPopupMenu> m_submenu;
    CPopupMenu* m_parentMenu = nullptr;
    bool m_built = false;
};
