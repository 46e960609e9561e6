// List views and list windows: the framed, draggable panel in which the game
// shows every table. CScrollList holds the background, the row area, the
// marks layer and the vertical scroll bar with the rows' scrolling, hover,
// clicks and wheel; CListView adds the model, the header, sideways scrolling
// by whole columns, sorting by column title and the decide and close
// buttons; CListWindow is the concrete class the dialogs run, with its pick
// behaviour by kind.
#pragma once

#include "engine/controls.h"
#include "ui/list_header.h"
#include "ui/picture_window.h"
#include "ui/scroll_bar.h"

#include <cstdint>
#include <memory>

class CListModel;
class CSurface;
class CTextButton;

constexpr uint32_t kListCommand = 0x1000;
constexpr uint32_t kListRowsCommand = 0x1001;
constexpr uint32_t kListDecideCommand = 0x10000;
constexpr uint32_t kListCloseCommand = 0x10001;
constexpr uint32_t kListMarkerImage = 0x1000F;  // tiles of 8 x 20: hover, marked, pressed
constexpr uint32_t kListStripeEven = 0x11059, kListStripeOdd = 0x11058;
constexpr int32_t kListMarkerTileW = 8, kListMarkerTileH = 20;

enum ListMarkerTile : int { kTileHover = 0, kTileMarked = 1, kTilePressed = 2 };
enum ListKind : uint32_t { kListPick = 0, kListPickDecide = 1, kListToggle = 2, kListDisplay = 3 };

struct ListViewParams {
    uint32_t rowCount = 0;
    uint32_t topRow = 0;
    uint32_t firstColumn = 0;
    uint32_t leftWidth = 0;  // a fixed left part of every row, in pixels
    uint32_t rowHeight = 20;
    uint32_t selection = 0;
};

void InitListViewParams(ListViewParams* params, uint32_t rowCount, uint32_t topRow, uint32_t firstColumn,
                        uint32_t leftWidth, uint32_t rowHeight, int32_t selection);

// 0 "停止", 1 "關閉", 2 "返回", any other "停止".
const char* GetCloseButtonLabel(uint32_t kind);

// Fills the rect of the target with tile `tile` of the marker image repeated;
// an 8-bit target takes the image's palette and alpha.
void DrawListMarkerTile(CSurface* target, const CRect& rect, int tile);

class CListRowsArea : public CControl {
public:
    ~CListRowsArea() override;
    void Build(uint32_t z, const CRect& rect, int32_t rowHeight, CNode* list);
    // The visible row index under a point relative to the list, or -1.
    int32_t RowAtPoint(const CPoint& p) const;
    void HideHoverBar();
    void ShowHoverBarAt(int32_t index);
    void SetHoverTile(int tile);
    void Teardown();

    CSurface* rows = nullptr;
    CPictureWindow* hoverBar = nullptr;
    int32_t rowHeight = 20;
    int32_t visibleRows = 0;
    uint32_t hoverEnabled = 1;
};

class CListMarksLayer : public CControl {
public:
    ~CListMarksLayer() override;
    void Build(uint32_t z, const CRect& rect, int32_t rowHeight, CNode* list);
    void Teardown();

    CSurface* marks = nullptr;
    int32_t rowHeight = 20;
    int32_t visibleRows = 0;
};

class CScrollList : public CContainer {
public:
    ~CScrollList() override;

    void OnTimer() override;
    int OnLeftClick(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    int OnWheel(UiEventRecord& ev) override;
    void OnEvent(UiEventRecord& ev) override;
    virtual void RedrawRows() = 0;
    virtual void RedrawRow(uint32_t row, uint32_t state) = 0;

    void CreateScrollList(uint32_t z, const CRect& outer, const CRect& rowRect, uint32_t rows, uint32_t rowHeight);
    uint32_t VisibleRows() const { return rowsArea ? static_cast<uint32_t>(rowsArea->visibleRows) : 0; }
    // min(visible rows, row count).
    uint32_t ShownRows() const;
    bool bBarShown() const;

    CSurface* background = nullptr;
    std::unique_ptr<CListRowsArea> rowsArea;
    std::unique_ptr<CListMarksLayer> marksLayer;
    std::unique_ptr<CVerticalScrollBar> vbar;
    uint32_t topRow = 0;
    uint32_t rowCount = 0;
    int32_t selection = -1;
    uint32_t dragAllowed = 1;
    uint32_t selectable = 1;
    CRect rowRect;

protected:
    // The visible index of the last click on the rows (-1 none).
    int32_t m_clickedIndex = -1;
    bool m_rowsClicked = false;
    void SetTopRow(uint32_t top);
};

class CListView : public CScrollList {
public:
    explicit CListView(CListModel* model) : model(model) {}
    ~CListView() override;

    void OnTimer() override;
    int OnLeftClick(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    void OnEvent(UiEventRecord& ev) override;
    void RedrawRows() override;
    void RedrawRow(uint32_t row, uint32_t state) override;
    virtual int IsRowMarked(uint32_t row);
    virtual void OnColumnClick(uint32_t column);

    void Create(const CRect& outer, const CRect& rows, const ListViewParams& params, uint32_t z, uint32_t kind,
                const CRect* panel, int closeButton, uint32_t closeLabelKind);
    void DrawTitle(const char* text);
    void Destroy();
    void SetScrollRange(uint32_t rows, uint32_t top);
    void RebuildColumns(CListModel* changed);
    void Relayout();
    void SetActive(int flag);
    // Hides the bar over the row under the mouse.
    void HideCursorBar();
    void DrawBackground(bool fullWidth);
    // How many columns fit from column `first`.
    uint32_t ColumnsFitting(uint32_t first) const;

    CListModel* model = nullptr;
    std::unique_ptr<CHorizontalScrollBar> hbar;
    std::unique_ptr<CListHeader> header;
    uint32_t firstColumn = 0;
    uint32_t lastFirstColumn = 0;
    uint32_t leftWidth = 0;
    int32_t sortColumn = -1;
    uint32_t kind = 0;
    CTextButton* decideButton = nullptr;
    CTextButton* closeButton = nullptr;

protected:
    void SetFirstColumn(uint32_t first);
    uint32_t WidthBefore(uint32_t column) const;
    int32_t m_pressedColumn = -1;
    bool m_built = false;
};

class CListWindow : public CListView {
public:
    explicit CListWindow(CListModel* model) : CListView(model) {}
    ~CListWindow() override;

    int OnLeftClick(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    virtual void OnToggleRow(uint32_t row);
    virtual int IsRowSelectable(uint32_t row);
};
