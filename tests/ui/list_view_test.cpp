/*
 * Drives a list window and its parts with scripted mouse input and checks the state they are left
 * in. Small models supply rows and columns, and a fixture opens the window at a fixed place, so
 * click points are computed from two rectangles. A typical test writes a script, lets the modal
 * loop consume it, then reads fields such as the top row, the selection or the sort column. Where
 * no left click finishes the loop, the script closes with a right click, which does. Windows hold
 * a pointer to their model, so the model is declared first and outlives them.
 */
#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "tests/engine/ui_fixture.h"
#include "tests/world/sample_world.h"
#include "ui/image_library.h"
#include "ui/list_header.h"
#include "ui/list_model.h"
#include "ui/list_view.h"
#include "ui/modal_loop.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Rows "row N" in three columns; records the column clicks it is given.
class NumberedModel : public CListModel {
public:
    // Widths count text cells of 8 pixels, so the default 10 gives an 80-pixel column and the
    // default three columns take 240 pixels. Alignments cycle through 0, 1 and 2 with the column
    // number.
    explicit NumberedModel(uint32_t columns = 3, uint32_t width = 10) {
        for (uint32_t c = 0; c < columns; ++c) {
            titles.push_back("col" + std::to_string(c));
            cols.push_back(ListColumn{c, nullptr, width, 0, c % 3});
        }
        // Title pointers are taken only after the last push_back: a growing vector moves its
        // strings, and a pointer taken earlier would dangle. A copy of the model would still point
        // at the titles of the original.
        for (uint32_t c = 0; c < columns; ++c) cols[c].title = titles[c].c_str();
    }
    uint32_t GetColumnCount() override { return static_cast<uint32_t>(cols.size()); }
    // Returns a reference, so a column past the end gets the base class's default member rather
    // than a temporary.
    const ListColumn& GetColumn(uint32_t c) override { return c < cols.size() ? cols[c] : m_defaultColumn; }
    // The text lives in a member that the next call overwrites, so the returned pointer is good
    // for one cell at a time. The colour argument stays as the caller set it.
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t&) override {
        text = std::to_string(row) + ":" + std::to_string(column);
        return text.c_str();
    }
    // Returns 1 where the base model returns 0, and leaves the selection argument alone.
    int OnColumnClick(uint32_t column, int newColumn, int32_t&) override {
        clicks.push_back({column, newColumn});
        return 1;
    }
    std::vector<std::string> titles;
    std::vector<ListColumn> cols;
    std::string text;
    std::vector<std::pair<uint32_t, int>> clicks;
};

class ListTest : public UiTest {
protected:
    // The base fixture comes up before the image library is opened, and TearDown takes them down
    // in the reverse order.
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        g_App.wheelLines = 3;
    }
    void TearDown() override {
        // The wheel setting is global and one test switches it to page scrolling, so it is put
        // back here for whatever runs next.
        g_App.wheelLines = 3;
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
    // A list of `rows` rows at (100, 60), ten rows of 20 visible.
    void Build(CListWindow& list, uint32_t rows, uint32_t kind, int close = 1) {
        // The -1 passed as selection is turned into row 0 by InitListViewParams, so a list built
        // here starts from selection 0 in its parameters. A later -1 in list.selection therefore
        // comes from the window and not from these parameters.
        ListViewParams params;
        InitListViewParams(&params, rows, 0, 0, 0, 20, -1);
        list.Create(kOuter, kRows, params, 1000, kind, nullptr, close, 0);
    }
    // Absolute centre of visible row i.
    static CPoint RowPoint(int i) { return CPoint{kOuter.x + kRows.x + 40, kOuter.y + kRows.y + 20 * i + 10}; }
    // The newline ends the script command, so the next At() or command can be appended directly.
    static std::string Xy(const CPoint& p) { return std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

    // kOuter is in screen coordinates and kRows is relative to it. The rows therefore cover x 124
    // to 523 and y 120 to 319 on screen, and 200 / 20 gives the ten visible rows.
    static constexpr CRect kOuter{100, 60, 500, 360};
    static constexpr CRect kRows{24, 60, 400, 200};
};

TEST(ListModelTest, BaseDefaults) {
    CListModel model;
    EXPECT_EQ(model.GetColumnCount(), 0u);
    EXPECT_EQ(model.GetTotalWidth(), 0u);
    EXPECT_EQ(model.GetColumnLabel(5), nullptr);
    // The colour goes in as the "no colour" value and must come back unchanged, which is how a
    // model says that a cell has no colour of its own.
    uint16_t colour = kNoCellColour;
    EXPECT_STREQ(model.GetCellText(0, 0, colour), "");
    EXPECT_EQ(colour, kNoCellColour);
    int32_t selection = 4;
    EXPECT_EQ(model.OnColumnClick(0, 1, selection), 0);
    // Set to 0 first so that the check below can only pass if SetRowColour really writes the
    // field.
    model.rowColour = 0;
    model.SetRowColour(3, 1);
    EXPECT_EQ(model.rowColour, kRowTextColour);
}

// Each case passes first column 2 and left width 112, which come through unchanged. A top row or
// selection is kept only while it is below the row count: with 50 rows, 49 is the last top row
// that stays and 50 becomes 0. With no rows at all the selection is still 0, not -1.
TEST(ListModelTest, InitParamsRules) {
    const struct {
        uint32_t rows, top, height;
        int32_t selection;
        uint32_t wantTop, wantHeight, wantSelection;
    } cases[] = {
        {50, 10, 0, -1, 10, 20, 0},  // row height 0 is 20; no selection is row 0
        {50, 50, 24, 7, 0, 24, 7},   // a top row at the count is 0
        {5, 99, 20, 5, 0, 20, 0},    // a selection past the rows is 0
        {0, 0, 20, 0, 0, 20, 0},
    };
    for (const auto& c : cases) {
        ListViewParams p;
        InitListViewParams(&p, c.rows, c.top, 2, 112, c.height, c.selection);
        EXPECT_EQ(p.topRow, c.wantTop);
        EXPECT_EQ(p.rowHeight, c.wantHeight);
        EXPECT_EQ(p.selection, c.wantSelection);
        EXPECT_EQ(p.firstColumn, 2u);
        EXPECT_EQ(p.leftWidth, 112u);
    }
}

TEST_F(ListTest, CellTextAlignments) {
    // One column of 10 cells and a 2-byte text: left at x + 4, centred at
    // x + 4 + ((10 - 2) * 8 - 8) / 2, right at x + (10 - 2) * 8 - 4.
    struct One : CListModel {
        ListColumn col{0, "t", 10, 0, 0};
        uint32_t GetColumnCount() override { return 1; }
        const ListColumn& GetColumn(uint32_t) override { return col; }
        const char* GetCellText(uint32_t, uint32_t, uint16_t& colour) override {
            colour = 0x7C00;
            return "ab";
        }
    } model;
    // With the cell starting at x = 0 the formulas give 4, then 4 + (64 - 8) / 2 = 32, then 64 - 4
    // = 60. An alignment outside the three known ones, here 7, draws from the cell's left edge
    // without the 4-pixel margin.
    const struct {
        uint32_t alignment;
        int x;
    } cases[] = {{0, 4}, {1, 32}, {2, 60}, {7, 0}};
    for (const auto& c : cases) {
        model.col.alignment = c.alignment;
        auto s = MakeSurface(kFormat555, 120, 20);
        // The key colour serves as the background, and the text colour 0x7C00 differs from it, so
        // a pixel that is not the key belongs to the text.
        s->SetColourKey16(0x8000);
        s->Clear(nullptr);
        model.DrawPlainRow(0, 0, 1, s.get(), CRect(0, 0, 120, 20));
        int first = -1;
        // Scans column by column, so the first hit is the leftmost text pixel. If nothing was
        // drawn, first stays -1 and the lower bound fails.
        for (int x = 0; x < 120 && first < 0; ++x)
            for (int y = 0; y < 20; ++y)
                if (s->GetPixel16(CPoint{x, y}) != 0x8000) {
                    first = x;
                    break;
                }
        // The glyph of "a" starts within its 8-pixel cell.
        EXPECT_GE(first, c.x) << c.alignment;
        EXPECT_LT(first, c.x + 8) << c.alignment;
    }
}

// The list stays open across the four runs, so each starts from the top row the last one left.
// Fifty rows with ten visible make 40 the last top row: 0 + 3 = 3, then a page gives 13, then 20
// notches of 3 would give 73 and stop at 40, then two notches back give 34.
TEST_F(ListTest, WheelAndScrollingStopAtTheLastPage) {
    NumberedModel model;
    CListWindow list(&model);
    Build(list, 50, kListDisplay);
    ASSERT_TRUE(list.vbar->bIsActive());
    EXPECT_EQ(list.VisibleRows(), 10u);
    const CPoint on = RowPoint(2);
    // A notch toward the user moves three lines down; with page scrolling a page.
    Script(At(100) + "wheel -1 " + Xy(on) + Click(300, 110, 70, "r"));
    sb->Present();
    RunModal();
    EXPECT_EQ(list.topRow, 3u);
    // The largest unsigned value is the Windows setting for scrolling by a page per notch, here
    // the ten visible rows.
    g_App.wheelLines = static_cast<uint32_t>(-1);
    Script(At(100) + "wheel -1 " + Xy(on) + Click(300, 110, 70, "r"));
    RunModal();
    EXPECT_EQ(list.topRow, 13u);
    g_App.wheelLines = 3;
    Script(At(100) + "wheel -20 " + Xy(on) + Click(300, 110, 70, "r"));
    RunModal();
    EXPECT_EQ(list.topRow, 40u);
    Script(At(100) + "wheel 2 " + Xy(on) + Click(300, 110, 70, "r"));
    RunModal();
    EXPECT_EQ(list.topRow, 34u);
    list.Destroy();
}

TEST_F(ListTest, ArrowsTrackAndThumbStopAtTheLastPage) {
    NumberedModel model;
    // These are screen coordinates: the bar begins at the right edge of the rows, and adding 8
    // pixels reaches x = 532. The down arrow is hit 8 pixels above the bar's lower end, at y =
    // 312.
    const CPoint barTop{kOuter.x + kRows.x + kRows.w + 8, kOuter.y + kRows.y};
    const CPoint down{barTop.x, barTop.y + kRows.h - 8};
    // Scripts are made when each case runs: their times count from then.
    const struct {
        const char* what;
        std::function<std::string()> script;
    } cases[] = {
        // The down arrow held for long enough to repeat past the end.
        {"arrow",
         [&] { return At(50) + "move " + Xy(down) + At(60) + "ldown " + Xy(down) + At(6000) + "lup " + Xy(down); }},
        // Page clicks on the track just above the arrow.
        {"track",
         [&] {
             std::string s;
             const CPoint t{down.x, down.y - 20};
             for (int i = 0; i < 8; ++i) s += Click(100 + 200 * i, t.x, t.y);
             return s;
         }},
        // The thumb dragged far below the bar.
        {"thumb",
         [&] {
             const CPoint grip{barTop.x, barTop.y + 24}, below{barTop.x, 580};
             return At(50) + "move " + Xy(grip) + At(60) + "ldown " + Xy(grip) + At(200) + "move " + Xy(below) +
                    At(400) + "lup " + Xy(below);
         }},
    };
    for (const auto& c : cases) {
        CListWindow list(&model);
        Build(list, 50, kListDisplay);
        // The closing right click at 7000 comes after the latest release in the cases, the arrow's
        // at 6000, so the held arrow has finished repeating before the loop ends.
        Script(c.script() + Click(7000, 110, 70, "r"));
        RunModal();
        EXPECT_EQ(list.topRow, 40u) << c.what;
        // The bar keeps a position of its own, which has to stop at the same row as the list.
        EXPECT_EQ(list.vbar->position, 40u) << c.what;
        list.Destroy();
    }
}

// The three parts use separate windows so that no selection carries over. A plain pick list ends
// its loop on the row click itself, which is why the first script has no right click. With a
// decide button the row click only selects, and the button returns that row. A right click returns
// -1 and drops the selection, whichever row it lands on.
TEST_F(ListTest, PickKindsAndCancel) {
    NumberedModel model;
    {
        CListWindow list(&model);
        Build(list, 50, kListPick);
        Script(Click(100, RowPoint(4).x, RowPoint(4).y));
        EXPECT_EQ(RunModal(), 4);
        EXPECT_EQ(list.selection, 4);
        list.Destroy();
    }
    {
        CListWindow list(&model);
        Build(list, 50, kListPickDecide);
        ASSERT_NE(list.decideButton, nullptr);
        // The button's position is relative to the window, so the window's corner is added to get
        // a screen point.
        const CPoint decide{kOuter.x + list.decideButton->x + 30, kOuter.y + list.decideButton->y + 20};
        Script(Click(100, RowPoint(6).x, RowPoint(6).y) + Click(400, decide.x, decide.y));
        EXPECT_EQ(RunModal(), 6);
        list.Destroy();
    }
    {
        CListWindow list(&model);
        Build(list, 50, kListPickDecide);
        Script(Click(100, RowPoint(6).x, RowPoint(6).y) + Click(400, RowPoint(3).x, RowPoint(3).y, "r"));
        EXPECT_EQ(RunModal(), -1);
        EXPECT_EQ(list.selection, -1);
        list.Destroy();
    }
}

TEST_F(ListTest, AClickBelowTheLastRowClearsTheSelection) {
    NumberedModel model;
    CListWindow list(&model);
    // Three rows fill 60 of the 200 pixels, so there is nothing to scroll. The second click, at y
    // = 270, is still inside the rows area but below the last row, which ends at y = 180.
    Build(list, 3, kListPickDecide);
    EXPECT_FALSE(list.vbar->bIsActive());
    Script(Click(100, RowPoint(1).x, RowPoint(1).y) + Click(400, RowPoint(7).x, RowPoint(7).y) +
           Click(700, 110, 70, "r"));
    RunModal();
    EXPECT_EQ(list.selection, -1);
    list.Destroy();
}

TEST_F(ListTest, ATitleClickedThriceSortsOnAndOff) {
    NumberedModel model;
    CListWindow list(&model);
    Build(list, 50, kListDisplay);
    ASSERT_TRUE(list.header);
    // The middle of column 1's cell.
    const CPoint title{kOuter.x + kRows.x + 80 + 40, kOuter.y + kRows.y - 13};
    std::vector<int32_t> sorts;
    // Each pass runs the loop anew on the same window, so the sort state carries over. The first
    // click on column 1 reports it as new and makes it the sort column, the second reports 0 and
    // gives -1, and the third counts as new again.
    for (int i = 0; i < 3; ++i) {
        Script(Click(100, title.x, title.y) + Click(400, 110, 70, "r"));
        RunModal();
        sorts.push_back(list.sortColumn);
    }
    ASSERT_EQ(model.clicks.size(), 3u);
    EXPECT_EQ(model.clicks[0], (std::pair<uint32_t, int>{1, 1}));
    EXPECT_EQ(model.clicks[1], (std::pair<uint32_t, int>{1, 0}));
    EXPECT_EQ(model.clicks[2], (std::pair<uint32_t, int>{1, 1}));
    EXPECT_EQ(sorts, (std::vector<int32_t>{1, -1, 1}));
    // Pressed on the title and let go elsewhere: no sort.
    const CPoint away{title.x, title.y + 100};
    Script(At(100) + "move " + Xy(title) + At(110) + "ldown " + Xy(title) + At(200) + "move " + Xy(away) + At(300) +
           "lup " + Xy(away) + Click(500, 110, 70, "r"));
    RunModal();
    EXPECT_EQ(model.clicks.size(), 3u);
    list.Destroy();
}

TEST_F(ListTest, ColumnAtPointEdges) {
    NumberedModel model;
    CListWindow list(&model);
    Build(list, 50, kListDisplay);
    CListHeader& h = *list.header;
    const int top = kRows.y - kListHeaderHeight;
    // Points are relative to the window, so kOuter is not added. kNoCell means inside the header
    // but on a cell's border pixel or past the last cell; kNoColumn means on the header's edge or
    // outside it. Column 0 covers offsets 0 to 79, and both 79 and 80 belong to no cell.
    const struct {
        CPoint p;
        int32_t column;
    } cases[] = {
        {{kRows.x + 40, top + 13}, 0},        {{kRows.x + 80 + 40, top + 13}, 1},
        {{kRows.x + 79, top + 13}, kNoCell},   // the last pixel of column 0
        {{kRows.x + 80, top + 13}, kNoCell},   // the first pixel of column 1
        {{kRows.x + 300, top + 13}, kNoCell},  // right of the last cell
        {{kRows.x + 40, top}, kNoColumn},      // the header's own edge
        {{kRows.x + 40, top - 5}, kNoColumn},
    };
    for (const auto& c : cases) EXPECT_EQ(h.ColumnAtPoint(&model, c.p), c.column) << c.p.x << "," << c.p.y;
    list.Destroy();
}

TEST_F(ListTest, ColumnsBeyondTheHundredKeepNoState) {
    // 120 columns of one cell: hover and press over the last ones write no
    // state past the hundred kept.
    NumberedModel model(120, 1);
    CListWindow list(&model);
    Build(list, 5, kListDisplay);
    CListHeader& h = *list.header;
    EXPECT_EQ(h.headerSurface->width, 120 * 8);
    // Read before any hover so that the checks can show that column 99, the last one with a stored
    // state, really changed.
    const uint8_t before = h.cellStates[kHeaderColumnStates - 1];
    h.SetCellState(&model, 110, kCellHover);
    h.SetCellState(&model, 99, kCellHover);
    EXPECT_EQ(h.cellStates[99], kCellHover);
    EXPECT_NE(before, kCellHover);
    // Scrolled to the end, the hover reaches column 110 under the mouse: the
    // lit column 99 goes back to plain and column 110 keeps nothing.
    list.firstColumn = 0;
    list.Relayout();
    EXPECT_GT(list.lastFirstColumn, 0u);
    // One-cell columns are 8 pixels wide, so 400 pixels show 50 of the 120 and the last first
    // column is 70. Scrolled by 560 pixels, column 110 starts 880 - 560 = 320 pixels into the clip
    // area, and the point 4 pixels further on lies within it.
    const int32_t scrolled = static_cast<int32_t>(list.lastFirstColumn) * 8;
    h.ScrollTo(scrolled);
    const CPoint over110{h.clipRect.x + 110 * 8 + 4 - scrolled, h.clipRect.y + 13};
    ASSERT_EQ(h.ColumnAtPoint(&model, over110), 110);
    CSurface* const surface = h.headerSurface;
    h.UpdateHover(&model, over110);
    for (uint32_t c = 0; c < kHeaderColumnStates; ++c) EXPECT_EQ(h.cellStates[c], kCellNormal) << c;
    // The hover has to repaint the surface that exists: a new pointer here would mean that it was
    // built again.
    EXPECT_EQ(h.headerSurface, surface);
    EXPECT_EQ(h.headerSurface->width, 120 * 8);
    list.Destroy();
}

TEST_F(ListTest, ColumnsThatFitLeaveTheBarInactive) {
    NumberedModel model;
    CListWindow list(&model);
    ListViewParams params;
    // Asks for first column 2. Three columns take 240 of 400 pixels, so nothing can scroll and the
    // request falls back to 0. The wide model below reuses these parameters, and there 2 is within
    // its limit of 3 and is kept.
    InitListViewParams(&params, 50, 0, 2, 0, 20, 0);
    list.Create(kOuter, kRows, params, 1000, kListDisplay, nullptr, 1, 0);
    EXPECT_EQ(list.firstColumn, 0u);
    EXPECT_EQ(list.lastFirstColumn, 0u);
    EXPECT_FALSE(list.hbar->bIsActive());
    list.Destroy();
    // Eight columns of 10 cells: 400 pixels show five, the last first column is 3.
    NumberedModel wide(8, 10);
    CListWindow list2(&wide);
    list2.Create(kOuter, kRows, params, 1000, kListDisplay, nullptr, 1, 0);
    EXPECT_EQ(list2.lastFirstColumn, 3u);
    EXPECT_EQ(list2.firstColumn, 2u);
    EXPECT_TRUE(list2.hbar->bIsActive());
    // The header is moved left by the two hidden columns of 80 pixels, to 24 - 160 = -136.
    EXPECT_EQ(list2.header->x, kRows.x - 2 * 80);
    list2.Destroy();
}

TEST_F(ListTest, NoRowsNoModel) {
    NumberedModel model;
    CListWindow list(&model);
    Build(list, 0, kListPick);
    EXPECT_FALSE(list.vbar->bIsActive());
    // The left click lands where row 0 would be. Had it picked a row, the loop would have returned
    // 0 instead of waiting for the right click.
    Script(Click(100, RowPoint(0).x, RowPoint(0).y) + Click(400, 110, 70, "r"));
    EXPECT_EQ(RunModal(), -1);
    EXPECT_EQ(list.selection, -1);
    list.Destroy();
    // Without a model there are no columns, so neither header nor horizontal bar is made, and
    // redrawing has to cope with a null model.
    CListWindow bare(nullptr);
    Build(bare, 5, kListPick);
    EXPECT_FALSE(bare.header);
    EXPECT_FALSE(bare.hbar);
    bare.RedrawRows();
    bare.Destroy();
}

// A toggle list that marks and unmarks the rows it is clicked on.
class ToggleList : public CListWindow {
public:
    using CListWindow::CListWindow;
    void OnToggleRow(uint32_t row) override {
        toggled.push_back(row);
        // erase() returns how many entries it removed, so 0 means the row was not marked and it is
        // inserted. Clicking the same row twice leaves the set as it was.
        if (!marked.erase(row)) marked.insert(row);
    }
    int IsRowMarked(uint32_t row) override { return marked.count(row) ? 1 : 0; }
    std::set<uint32_t> marked;
    std::vector<uint32_t> toggled;
};

// Whether the marks layer carries a band anywhere along visible row i.
bool BandOnRow(const CListView& list, int i) {
    // Samples every fifth pixel along the middle line of the row; index 0 stands for no band.
    // Coordinates are relative to the marks layer, whose top is visible row 0.
    for (int x = 0; x < list.rowRect.w; x += 5)
        if (list.marksLayer->marks->GetPixelIndex(CPoint{x, 20 * i + 10}) != 0) return true;
    return false;
}

TEST_F(ListTest, ToggleRowsAreMarkedAndTheLoopGoesOn) {
    NumberedModel model;
    ToggleList list(&model);
    Build(list, 50, kListToggle);
    // Rows 2 and 5 marked, row 2 unmarked again; only the right click ends the loop.
    Script(Click(100, RowPoint(2).x, RowPoint(2).y) + Click(300, RowPoint(5).x, RowPoint(5).y) +
           Click(500, RowPoint(2).x, RowPoint(2).y) + Click(700, RowPoint(7).x, RowPoint(7).y) +
           Click(900, RowPoint(3).x, RowPoint(3).y, "r"));
    EXPECT_EQ(RunModal(), -1);
    EXPECT_EQ(list.toggled, (std::vector<uint32_t>{2, 5, 2, 7}));
    EXPECT_EQ(list.marked, (std::set<uint32_t>{5, 7}));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(BandOnRow(list, i), i == 5 || i == 7) << i;
    // Scrolled by a notch, the bands follow their rows.
    Script(At(100) + "wheel -1 " + Xy(RowPoint(1)) + Click(300, RowPoint(3).x, RowPoint(3).y, "r"));
    RunModal();
    ASSERT_EQ(list.topRow, 3u);
    // The marks belong to model rows 5 and 7; with top row 3 they appear at 5 - 3 = 2 and 7 - 3 =
    // 4.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(BandOnRow(list, i), i == 2 || i == 4) << i;
    list.Destroy();
}

TEST_F(ListTest, SetActiveHidesAndBringsBackTheVisibleParts) {
    NumberedModel model;
    CListWindow list(&model);
    Build(list, 50, kListPickDecide);
    ASSERT_TRUE(list.bIsVisible());
    ASSERT_TRUE(list.vbar->bIsVisible());
    ASSERT_TRUE(list.decideButton->bIsVisible());
    EXPECT_FALSE(list.rowsArea->hoverBar->bIsVisible());
    list.SetActive(0);
    EXPECT_FALSE(list.bIsVisible());
    EXPECT_FALSE(list.rowsArea->bIsVisible());
    EXPECT_FALSE(list.marksLayer->bIsVisible());
    EXPECT_FALSE(list.vbar->bIsVisible());
    EXPECT_FALSE(list.decideButton->bIsVisible());
    EXPECT_FALSE(list.closeButton->bIsVisible());
    EXPECT_EQ(list.rowsArea->hoverEnabled, 0u);
    // While inactive the mouse over a row lights nothing.
    Script(At(10) + "move " + Xy(RowPoint(3)));
    // Polls for 200 ms of the headless clock so that the move at 10 is delivered, and calls
    // OnTimer by hand because the hover is updated there.
    for (const uint64_t until = plat::headless::Now() + 200; plat::headless::Now() < until;) {
        UiEventRecord ev;
        ui->PollInput(ev);
        list.OnTimer();
    }
    EXPECT_FALSE(list.rowsArea->hoverBar->bIsVisible());
    list.SetActive(1);
    EXPECT_TRUE(list.bIsVisible());
    EXPECT_TRUE(list.rowsArea->bIsVisible());
    EXPECT_TRUE(list.vbar->bIsVisible());
    EXPECT_TRUE(list.decideButton->bIsVisible());
    EXPECT_TRUE(list.closeButton->bIsVisible());
    EXPECT_EQ(list.rowsArea->hoverEnabled, 1u);
    // The hover bar was hidden and comes back only under the mouse.
    EXPECT_FALSE(list.rowsArea->hoverBar->bIsVisible());
    // No new mouse movement is needed: the pointer still rests on row 3, so one tick after
    // activation lights it.
    list.OnTimer();
    EXPECT_TRUE(list.rowsArea->hoverBar->bIsVisible());
    list.Destroy();
    // A display list stays without hover when activated.
    CListWindow shown(&model);
    Build(shown, 50, kListDisplay);
    shown.SetActive(0);
    shown.SetActive(1);
    EXPECT_EQ(shown.rowsArea->hoverEnabled, 0u);
    shown.Destroy();
}

TEST_F(ListTest, TheBackgroundDragsTheWindowButNotThroughATransparentPixel) {
    NumberedModel model;
    // The backdrop covers only the upper part: below it the background is clear.
    const CRect panel{0, 0, 500, 290};
    const struct {
        const char* what;
        CPoint from;  // relative to the list window
        int moved;
    } cases[] = {
        {"panel", {8, 8}, 1},
        {"clear", {8, 340}, 0},
    };
    // The panel is 290 pixels high, so the point at y = 340 falls on a key-coloured pixel and the
    // drag has no effect. When the window does move by 30 and 20, its rows move too, and the
    // cancelling right click is shifted to match.
    for (const auto& c : cases) {
        CListWindow list(&model);
        ListViewParams params;
        InitListViewParams(&params, 50, 0, 0, 0, 20, 0);
        list.Create(kOuter, kRows, params, 1000, kListPick, &panel, 1, 0);
        ASSERT_EQ(list.background->bIsKeyPixel(c.from), c.moved == 0) << c.what;
        const CPoint from{kOuter.x + c.from.x, kOuter.y + c.from.y};
        const CPoint to{from.x + 30, from.y + 20};
        const CPoint cancel{RowPoint(3).x + 30 * c.moved, RowPoint(3).y + 20 * c.moved};
        Script(At(50) + "move " + Xy(from) + At(60) + "ldown " + Xy(from) + At(150) + "move " + Xy(to) + At(250) +
               "lup " + Xy(to) + Click(500, cancel.x, cancel.y, "r"));
        EXPECT_EQ(RunModal(), -1) << c.what;
        EXPECT_EQ(list.x, kOuter.x + 30 * c.moved) << c.what;
        EXPECT_EQ(list.y, kOuter.y + 20 * c.moved) << c.what;
        list.Destroy();
    }
}

// The sample persons by name, class and age.
class PersonModel : public CListModel {
public:
    // Keeps only ids with a name, so a row number is an index into ids and not a person id. The
    // names are read here, once, so the world must be loaded before a model is made.
    PersonModel() {
        for (int id = 0; id < 40; ++id)
            if (!GetPerson(id).GetFullName().empty()) ids.push_back(id);
    }
    uint32_t GetColumnCount() override { return 3; }
    const ListColumn& GetColumn(uint32_t c) override { return columns[c < 3 ? c : 0]; }
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t&) override {
        CEventPerson& p = GetPerson(ids.at(row));
        static const char* const kClasses[] = {"平民", "君主", "武將", "文官", "商人", "浪人", "劍客", "忍者"};
        // Switches on the column's code rather than its position, so columns could be reordered
        // without touching this. The remainder by 8 keeps the class inside the table.
        switch (columns[column].code) {
        case 0: text = p.GetFullName(); break;
        case 1: text = Big5(kClasses[static_cast<uint32_t>(p.GetClass()) % 8]); break;
        default: text = std::to_string(p.GetAge()); break;
        }
        return text.c_str();
    }
    std::vector<int> ids;
    std::string text;
    // Must stay declared before columns: members are initialised in declaration order, and columns
    // stores pointers into these strings.
    const std::string titles[3] = {Big5("姓名"), Big5("身分"), Big5("年齡")};
    const ListColumn columns[3] = {{0, titles[0].c_str(), 16, 0, kAlignLeft},
                                   {1, titles[1].c_str(), 10, 0, kAlignCentre},
                                   {2, titles[2].c_str(), 8, 0, kAlignRight}};
};

class PersonListTest : public ListTest {
protected:
    // Runs before the test body, so a PersonModel made there finds the scenario's persons already
    // loaded.
    void SetUp() override {
        ListTest::SetUp();
        DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
        ASSERT_TRUE(LoadWorldConstants());
        g_World.Reset();
        ASSERT_EQ(g_World.LoadScenario(1), 1);
    }
};

TEST_F(PersonListTest, CaptureOfAListWindow) {
    PersonModel model;
    ASSERT_GT(model.ids.size(), 10u);
    CListWindow list(&model);
    ListViewParams params;
    InitListViewParams(&params, static_cast<uint32_t>(model.ids.size()), 0, 0, 0, 20, 0);
    sb->BeginUpdate();
    // Twelve rows of 20 fit here. The last argument is 1 where Build passes 0, and the polling
    // loop below lights the hover bar without calling OnTimer itself.
    list.Create(CRect(150, 60, 500, 420), CRect(28, 78, 440, 240), params, 1000, kListPickDecide, nullptr, 1, 1);
    list.DrawTitle(Big5C("人物一覽"));
    sb->EndUpdate();
    // The mouse over the third row lights it on the next tick.
    Script(At(10) + "move 260 " + std::to_string(60 + 78 + 2 * 20 + 10) + "\n");
    const uint64_t until = plat::headless::Now() + 200;
    while (plat::headless::Now() < until) {
        UiEventRecord ev;
        ui->PollInput(ev);
    }
    ASSERT_TRUE(list.rowsArea->hoverBar->bIsVisible());
    EXPECT_EQ(list.rowsArea->hoverBar->y, list.rowRect.y + 40);
    Capture("list_window");
    list.Destroy();
}

}  // namespace
