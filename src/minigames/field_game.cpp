/*
 * Runs the channel-laying game from the deal to the score, with the board logic kept apart from
 * the windows that show it. The entry function returns a fixed or automatic score, or plays the
 * scene: SetUp deals the tiles and builds the windows, then Run lays the first five tiles, loops
 * over clicks and lets the water in. A click travels in two steps: OnEvent stores it and Run hands
 * it to Lay after the poll. The timer, Lay and Run share the `done` flag, which ends play.
 */
#include "minigames/field_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/scene_parts.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kBackdropImage = 0x8902C;
constexpr uint32_t kPanelImage = 0x8902D;
constexpr uint32_t kTileImage = 0x8902E;  // + 0..24
constexpr uint32_t kSourceFrameImage = 0x89047;
constexpr int kGame = 1;
constexpr int kPolitics = 2;
constexpr int kCultivation = 9;
constexpr int kPlot = 48;
constexpr uint16_t kText = 0x1084;
// Indexes into the scene's 25 tile pictures: 0 and 12 are the source dry and wet, 1..11 the wet
// channels, 13..23 the dry ones and 24 the bare plot.
constexpr int kDrySource = 0;
constexpr int kWetSource = 12;
constexpr int kEmptyPicture = 24;

// West, east, north, south openings of kinds 0..11.
constexpr uint8_t kOpens[12][4] = {{0, 0, 1, 1}, {1, 1, 0, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0},
                                   {0, 1, 1, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}};

constexpr FieldLevel kLevels[5] = {
    {6, 6, 336, 184}, {7, 6, 312, 184}, {7, 7, 312, 184}, {8, 7, 312, 184}, {8, 8, 312, 184}};

// Two layouts per level, so level 3, layout 1 is entry 7. Only the largest board fills all 72
// bytes; shorter layouts end in zeros, and 0 is a real channel kind, so readers must stop at (rows
// + 1) x columns.
constexpr uint8_t kLayouts[10][72] = {
    // Level 0, layout 0.
    {
        11, 11, 11, 12, 11, 11, 8, 1, 9, 6, 4, 9, 0,  8,  5, 4, 5, 7, 2, 5, 4,
        5,  1,  9,  2,  1,  5,  4, 4, 7, 0, 8, 1, 10, 10, 9, 6, 5, 1, 5, 5, 7,
    },
    // Level 0, layout 1.
    {
        11, 11, 11, 12, 11, 11, 8, 4,  9, 2, 1, 9, 0, 0,  0, 6, 4, 7, 2, 5, 3,
        8,  10, 9,  6,  1,  10, 5, 10, 7, 8, 4, 5, 4, 10, 9, 6, 5, 1, 5, 5, 7,
    },
    // Level 1, layout 0.
    {
        11, 11, 11, 12, 11, 11, 11, 8, 1, 9, 0, 8, 1, 9,  2, 9, 2, 3, 0, 8, 3, 2, 7, 0, 2,
        3,  6,  3,  6,  1,  7,  0,  6, 1, 7, 8, 4, 1, 10, 1, 4, 9, 6, 5, 1, 5, 1, 5, 7,
    },
    // Level 1, layout 1.
    {
        11, 11, 11, 12, 11, 11, 11, 8, 4,  9, 2, 1, 1,  9, 0, 0,  0, 6, 1, 4, 7, 2, 5, 3, 8,
        4,  10, 9,  6,  4,  3,  6,  5, 10, 7, 8, 0, 10, 1, 4, 10, 9, 6, 5, 5, 1, 5, 5, 7,
    },
    // Level 2, layout 0.
    {
        11, 11, 11, 12, 11, 11, 11, 8, 1, 9, 0,  8, 1, 9, 2, 9, 2, 3, 0, 8, 3, 2, 7, 0, 2, 3, 6, 3,
        6,  1,  7,  0,  6,  1,  7,  8, 1, 1, 10, 1, 4, 9, 2, 4, 4, 5, 4, 5, 3, 6, 5, 4, 5, 5, 1, 7,
    },
    // Level 2, layout 1.
    {
        11, 11, 11, 12, 11, 11, 11, 8, 4, 9, 2, 4, 5,  9, 0, 0, 0,  6, 1, 4,  7, 2, 10, 3, 8, 4, 10, 9,
        0,  0,  0,  0,  0,  0,  0,  6, 5, 3, 6, 5, 10, 7, 8, 1, 10, 4, 1, 10, 9, 6, 1,  5, 5, 1, 5,  7,
    },
    // Level 3, layout 0.
    {
        11, 11, 11, 12, 11, 11, 11, 11, 8, 1, 1, 10, 4, 5, 1, 9, 2, 4, 4, 3, 8, 4, 9, 0, 0, 0, 0, 2, 10, 5, 10, 3,
        2,  5,  5,  3,  6,  4,  7,  0,  6, 1, 9, 0,  8, 5, 1, 7, 8, 4, 7, 0, 6, 4, 4, 9, 6, 5, 1, 5, 1,  5, 5,  7,
    },
    // Level 3, layout 1.
    {
        11, 11, 11, 12, 11, 11, 11, 11, 8, 4, 9, 2, 1, 4, 1,  9, 0, 0, 0,  6, 4, 5, 4,  7, 2, 10, 3, 8, 5, 4, 10, 9,
        0,  0,  0,  2,  1,  3,  0,  0,  6, 5, 3, 6, 1, 5, 10, 7, 8, 1, 10, 4, 4, 1, 10, 9, 6, 1,  5, 5, 5, 1, 5,  7,
    },
    // Level 4, layout 0.
    {
        11, 11, 11, 12, 11, 11, 11, 11, 8, 1, 1, 5, 1, 1, 1,  9, 0, 8, 9, 8, 1, 9, 8, 3,
        2,  3,  2,  3,  8,  7,  0,  0,  2, 3, 6, 3, 6, 4, 10, 3, 2, 3, 8, 3, 8, 7, 2, 3,
        2,  3,  2,  3,  6,  9,  0,  0,  0, 0, 2, 3, 8, 7, 0,  0, 6, 7, 6, 7, 6, 1, 5, 7,
    },
    // Level 4, layout 1.
    {
        11, 11, 11, 12, 11, 11, 11, 11, 8, 4,  9,  0, 8, 9, 8,  9, 2, 5, 7, 0, 2, 3, 2, 3,
        0,  8,  9,  6,  7,  6,  10, 7,  2, 10, 3,  8, 1, 4, 10, 9, 2, 3, 0, 2, 1, 3, 0, 0,
        6,  5,  3,  6,  1,  5,  10, 7,  8, 1,  10, 4, 4, 1, 10, 9, 6, 1, 5, 5, 5, 1, 5, 7,
    },
};

FieldRunRecord g_lastRun;

// Kind 10 gives picture 23 dry and 11 wet. The empty kind 11 gives the bare plot in both, so an
// unlaid plot looks the same before and after the water.
int DryPicture(int kind) { return kind <= 10 ? 13 + kind : kEmptyPicture; }
int WetPicture(int kind) { return kind <= 10 ? 1 + kind : kEmptyPicture; }

}  // namespace

int bFieldTileOpens(int kind, int side) {
    // The source marker, kind 12, has no row in kOpens, so it falls out here along with bad sides.
    if (kind < 0 || kind > 11 || side < 0 || side > 3) return 0;
    return kOpens[kind][side];
}

FieldLevel GetFieldLevel(int level) { return kLevels[std::clamp(level, 0, 4)]; }

const uint8_t* GetFieldLayout(int level, int layout) { return kLayouts[2 * std::clamp(level, 0, 4) + (layout & 1)]; }

// Does no bounds check of its own: the caller must make sure the neighbour is on the board, as
// Fill does before each call.
int FieldBoard::Joins(int c, int r, int dc, int dr) const {
    // The side this plot opens to and the side the neighbour must open to.
    const int mine = dc < 0 ? 0 : dc > 0 ? 1 : dr < 0 ? 2 : 3;
    // Opposite sides differ only in the lowest bit (0 and 1, 2 and 3), so a step east pairs this
    // plot's side 1 with the neighbour's side 0.
    const int theirs = mine ^ 1;
    return bFieldTileOpens(plots[c][r], mine) && bFieldTileOpens(plots[c + dc][r + dr], theirs);
}

// Follows the channels depth first, recursing west, east and north and looping for south. South
// must stay the last test, because the loop moves on to the next plot and never comes back to this
// one.
void FieldBoard::Fill(int c, int r) {
    for (;;) {
        if (reached[c][r]) return;
        // Marked before the neighbours are visited; otherwise two joined tiles would send the
        // water back and forth without end.
        reached[c][r] = 1;
        if (c > 0 && Joins(c, r, -1, 0)) Fill(c - 1, r);
        if (c < columns - 1 && Joins(c, r, 1, 0)) Fill(c + 1, r);
        if (r > 0 && Joins(c, r, 0, -1)) Fill(c, r - 1);
        if (r < rows - 1 && Joins(c, r, 0, 1)) {
            ++r;
            continue;
        }
        return;
    }
}

int FieldBoard::Flood(int sourceColumn) {
    // Clears the whole 8 x 8 array, not just the board in use, so nothing from an earlier flood is
    // counted.
    for (auto& column : reached) std::fill(std::begin(column), std::end(column), 0u);
    if (sourceColumn < 0 || sourceColumn >= columns) return 0;
    if (bFieldTileOpens(plots[sourceColumn][0], 2)) Fill(sourceColumn, 0);
    int count = 0;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) count += reached[c][r] ? 1 : 0;
    return count;
}

int FieldPlotAt(const FieldLevel& b, int x, int y) {
    // The edges are tested before dividing because integer division rounds towards zero: a point
    // 10 pixels left of the board would otherwise land in column 0.
    if (x < b.x || x >= b.x + b.columns * kPlot || y < b.y || y >= b.y + b.rows * kPlot) return -1;
    // The row stride is 8 whatever the board's width, and callers undo it with % 8 and / 8. On the
    // 6 x 6 board at 336, 184 the point 400, 300 gives column 1, row 2, so 17.
    return (x - b.x) / kPlot + 8 * ((y - b.y) / kPlot);
}

// Mode 0 measures against a full 64 plots, other modes against the board played. All 36 plots of
// the smallest board score 900 / 16 = 56 in mode 0 and 100 otherwise.
int FieldScore(int mode, int count, int columns, int rows) {
    if (mode == 0) return count * 25 / 16;
    return columns * rows > 0 ? count * 100 / (columns * rows) : 0;
}

// In mode 0, p = 80 and c = 3 give a base of 20 + 30 + 1 = 51 plus up to 40 and up to 14, cut to
// 95. In other modes the same p gives 40 plus up to 49. The two mode 0 draws are separate
// statements, which fixes their order.
int FieldAutomaticScore(int mode, int p, int c) {
    int score = 0;
    if (mode == 0) {
        score = Rand(static_cast<uint16_t>(p / 2 + 1));
        score += Rand(static_cast<uint16_t>(c * 5));
        score += p / 4 + c * 10 + 1;
    } else {
        // The max keeps a p above 180 from turning into a large range when it is cast to unsigned.
        score = p / 2 + Rand(static_cast<uint16_t>(std::max(0, 90 - p / 2)));
    }
    return std::min(score, 95);
}

uint32_t FieldTimeLimit(int ability, int columns, int rows) {
    // Allows ability / 40 + 2 seconds for each plot, at 50 units a second. Ability 60 on an 8 x 8
    // board gives 3 x 64 x 50 = 9600 units, or 192 seconds.
    return static_cast<uint32_t>((ability / 40 + 2) * columns * rows * 50);
}

FieldStart GetFieldStart(int mode) {
    const CPerson& me = GetAnyPersonById(GetProtagonistId());
    FieldStart s{me.GetSkillLevel(kCultivation), me.nGetAbility(kPolitics), 0};
    // The later clamp brings this 5 down to level 4, and does the same for mode 9, whose mode - 4
    // is also 5.
    if (mode == 1) s.level = 5, s.ability = 60;
    if (mode >= 4 && mode <= 9) s.level = mode - 4, s.forced = 1;
    s.level = std::clamp(s.level, 0, 4);
    return s;
}

// `home` records the plot each tile has in the solution, as row x columns + column. It goes
// through the same swaps as `queue`, so home[i] stays the plot of queue[i]; Run relies on this to
// place the first tiles.
void DealFieldTiles(int level, FieldDeal* deal) {
    const FieldLevel b = GetFieldLevel(level);
    const int n = b.columns * b.rows;
    deal->layout = Rand(2);
    const uint8_t* layout = GetFieldLayout(level, deal->layout);
    deal->sourceColumn = 0;
    for (int c = 0; c < b.columns; ++c)
        if (layout[c] == kFieldSource) {
            deal->sourceColumn = c;
            break;
        }
    for (int i = 0; i < kFieldTiles; ++i) {
        // The layout's first line holds the source, so the tiles start one board width in. Entries
        // past the board are filled as empty plots, and the shuffle, limited to n, leaves them
        // there.
        deal->queue[i] = i < n ? layout[b.columns + i] : kFieldEmptyPlot;
        deal->home[i] = static_cast<uint8_t>(i);
    }
    for (int k = 0; k < n; ++k) {
        const int i = Rand(static_cast<uint16_t>(n));
        const int j = Rand(static_cast<uint16_t>(n));
        std::swap(deal->queue[i], deal->queue[j]);
        std::swap(deal->home[i], deal->home[j]);
    }
    // A home equal to the source's column is the plot in row 0 right under it. Moving that tile to
    // the front puts it among the five Run lays, so the water's way in is in place from the start.
    for (int i = 0; i < n; ++i)
        if (deal->home[i] == deal->sourceColumn) {
            std::swap(deal->queue[i], deal->queue[0]);
            std::swap(deal->home[i], deal->home[0]);
            break;
        }
}

FieldRunRecord GetLastFieldRun() { return g_lastRun; }

// ------------------------------------------------------------------ scene

int CFieldDevelopmentScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        if (w && !visit(w)) all = 0;
    };
    each(sourceFrame);
    each(panel);
    each(panelLabels);
    for (auto& column : plotWindows)
        for (CPictureWindow* w : column) each(w);
    each(nextTile);
    for (CPictureWindow* w : laterTiles) each(w);
    each(sourceTile);
    each(overlay);
    return all;
}

void CFieldDevelopmentScene::DrawPlot(int c, int r, int wet) {
    CPictureWindow* w = plotWindows[c][r];
    if (!w) return;
    const int kind = plots.plots[c][r];
    w->SetSurface(tiles[wet ? WetPicture(kind) : DryPicture(kind)], nullptr);
    w->InvalidateIfShown();
}

void CFieldDevelopmentScene::DrawPreview(int offset) {
    const int n = board.columns * board.rows;
    // The queue can run out while previews are still drawn; positions past the end read as empty
    // plots, and their windows are hidden below.
    auto kindAt = [&](int i) { return i < n ? deal.queue[i] : kFieldEmptyPlot; };
    if (nextTile) {
        const bool any = queuePos < n;
        nextTile->SetSurface(tiles[DryPicture(kindAt(queuePos))], nullptr);
        ShowMiniGamePart(nextTile, any);
        nextTile->InvalidateIfShown();
    }
    for (int k = 0; k < 3; ++k) {
        CPictureWindow* w = laterTiles[k];
        if (!w) continue;
        // The window furthest right, k = 2, shows the tile after the next one, and k = 0 the third
        // after it.
        const int i = queuePos + 3 - k;
        w->SetPosXY(56 * k + offset, 168);
        w->SetSurface(tiles[DryPicture(kindAt(i))], nullptr);
        ShowMiniGamePart(w, i < n);
        w->InvalidateIfShown();
    }
}

// Called after queuePos has moved on. At offset 0 window k = 2 stands at 112, where k = 1 rested
// at offset 56 with the same tile, so the row seems to glide on instead of jumping. Nine steps of
// 7 pixels end at the resting offset, 56.
void CFieldDevelopmentScene::SlidePreview() {
    for (int step = 0; step <= 8; ++step) {
        const uint32_t begin = GetTickCount();
        {
            CUpdateScope update;
            DrawPreview(7 * step);
        }
        WaitTicking(begin, 20, this, false);
    }
}

void CFieldDevelopmentScene::SetUp(int targetId, int modeValue) {
    target = targetId;
    mode = modeValue;
    start = GetFieldStart(mode);
    board = GetFieldLevel(start.level);
    plots.columns = board.columns;
    plots.rows = board.rows;
    // The tiles are dealt before anything waits for input, so a seed fixes them.
    DealFieldTiles(start.level, &deal);
    BeginMiniGameScene(*this, background, kBackdropImage, savedMusic);
    for (int i = 0; i < 25; ++i) tiles[i] = LoadTileSurface(kTileImage + static_cast<uint32_t>(i));
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r) {
            // A zeroed plot would be kind 0, a channel, so each one must be set to the empty kind.
            plots.plots[c][r] = kFieldEmptyPlot;
            plotWindows[c][r] =
                NewTileWindow(CPoint{board.x + kPlot * c, board.y + kPlot * r}, 2, tiles[kEmptyPicture], kPlot);
        }
    panel = NewMiniGamePicture(CPoint{32, 120}, 2, kPanelImage);
    panelLabels = NewSceneCanvas(CPoint{32, 120}, 3, CSize{272, 120});
    if (CSurface* s = panelLabels->OwnedSurface()) {
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetColour(kText);
        printer.SetGlyphSize(CSize{8, 16});
        printer.PrintAtXY(152, 28, Big5C("次"));
        printer.SetGlyphSize(CSize{12, 24});
        printer.PrintAtXY(200, 16, Big5C("開墾"));
        s->SetDirty(1);
    }
    nextTile = NewTileWindow(CPoint{232, 168}, 4, tiles[kEmptyPicture], kPlot);
    for (int k = 0; k < 3; ++k) laterTiles[k] = NewTileWindow(CPoint{56 * k, 168}, 4, tiles[kEmptyPicture], kPlot);
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, target, kNoPerson, 0);
    hoverFrame = new CMiniGameFrameButton;
    hoverFrame->Create(board.x, board.y, kPlot, kPlot, 257, 0);
    gauge = new CMiniGameTimeGauge;
    gauge->Create(732, 164, 1);
    Attach();
    // All 64 plot windows exist at each level; those beyond the level's columns and rows are just
    // hidden.
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r) ShowMiniGamePart(plotWindows[c][r], c < board.columns && r < board.rows);
    ShowMiniGamePart(panel, 1);
    ShowMiniGamePart(panelLabels, 1);
    ShowMiniGamePart(nextTile, 0);
    for (CPictureWindow* w : laterTiles) ShowMiniGamePart(w, 0);
    ShowMiniGameScene(*this);
}

void CFieldDevelopmentScene::Explain() {
    const int me = GetProtagonistId();
    if (!talk || !bOfferRules()) return;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
    if (mode == 0) {
        MiniGameJobOpening(talk, Big5C("開發新田"), this);
    }
    static constexpr uint32_t kForced[] = {1414, 1415, 1416, 1417};
    static constexpr uint32_t kSecond[] = {1409, 1410, 1411, 1412};
    static constexpr uint32_t kUsual[] = {1404, 1405, 1406, 1407};
    const bool second = target >= 1008 && target <= 1011;
    const uint32_t closing = target == 1073 ? 1393 : second ? 1413 : 1408;
    MiniGameExplanation text{kUsual, 4, 1361, 1366, closing};
    // A forced level changes only the lines: the closing text still follows the target, and
    // targets 1008 to 1011 still get their own `again` text below.
    if (start.forced) text.lines = kForced;
    else if (second) text = {kSecond, 4, 1421, 1422, closing};
    if (second) text.again = 1422;
    // Every line but the question waits for a click, the closing one too,
    // before the balloons go.
    ExplainMiniGameLines(talk, target, text, this, 1);
    talk->HideBalloon(0);
    talk->HideBalloon(1);
    talk->SetPerson(me, 0);
}

void CFieldDevelopmentScene::TrackCursor() {
    CUiManager* ui = GetUiManager();
    if (!ui || !hoverFrame) return;
    // The button's state as last read: asking the button itself would take
    // a press that the next poll still has to deliver.
    if (!ui->mouse.leftDown) latch = 0;
    const CPoint m = ui->GetMousePos();
    const int plot = FieldPlotAt(board, m.x, m.y);
    if (plot < 0) {
        hoverFrame->SetVisible(0);
        return;
    }
    hoverFrame->SetPos(board.x + kPlot * (plot % 8), board.y + kPlot * (plot / 8));
    hoverFrame->SetVisible(1);
}

// Does nothing until Run sets timeLimit, and stops once `done` is set. Reaching the limit only
// raises the flag; Run's loop notices it and does the ending.
void CFieldDevelopmentScene::OnTimer() {
    if (!timeLimit || done) return;
    // The start banner's waits already run this timer: the game's time
    // counts only once the start tick is taken after it.
    const uint32_t units = clockStarted ? (GetTickCount() - startTick) / 20 : 0;
    CUpdateScope update;
    if (gauge) gauge->SetTime(static_cast<int>(std::min(units, timeLimit)));
    if (units >= timeLimit) done = 1;
    TrackCursor();
    if (hoverFrame) hoverFrame->OnTick();
}

void CFieldDevelopmentScene::OnEvent(UiEventRecord& ev) {
    // The latch stays set until TrackCursor sees the button up, so one press lays at most one tile
    // however long it is held.
    if (ev.code != kEventLeftClick || done || !timeLimit || latch) return;
    // Laid by the main loop, so its slide and talk do not run inside the poll.
    pending = CPoint{ev.x, ev.y};
    hasPending = 1;
    latch = 1;
}

void CFieldDevelopmentScene::Lay(int x, int y) {
    const int plot = FieldPlotAt(board, x, y);
    if (plot < 0) return;
    if (hoverFrame) {
        CUpdateScope update;
        hoverFrame->Press();
    }
    const int c = plot % 8, r = plot / 8;
    // A click on a filled plot still shows the frame pressed but uses up no tile.
    if (plots.plots[c][r] != kFieldEmptyPlot) return;
    const int n = board.columns * board.rows;
    // The index stays below n because laying the last tile sets `done`, and Run does not call Lay
    // after that.
    plots.plots[c][r] = deal.queue[queuePos++];
    // Counts the player's own tiles; the five laid by Run are not included.
    ++g_lastRun.laid;
    g_GameSound.PlaySE(158, 0, 0, 0);
    {
        CUpdateScope update;
        DrawPlot(c, r, 0);
    }
    SlidePreview();
    if (queuePos >= n) {
        ProtagonistSays(1419, 1);
        done = 1;
    }
}

// Covers the board with a picture of its dry state, turns the reached plots wet underneath, then
// uncovers them from the top down. Cover and wet plots change inside one update scope.
void CFieldDevelopmentScene::LetWaterIn() {
    const int w = board.columns * kPlot, h = board.rows * kPlot;
    {
        CUpdateScope update;
        overlay = NewScenePicture(CPoint{board.x, board.y}, 8, CSize{w, h});
        if (CSurface* s = overlay->OwnedSurface()) {
            for (int c = 0; c < board.columns; ++c)
                for (int r = 0; r < board.rows; ++r) {
                    const CRect at(kPlot * c, kPlot * r, kPlot, kPlot);
                    s->Blit(tiles[DryPicture(plots.plots[c][r])], &at, nullptr, 255);
                }
            s->SetDirty(1);
        }
        AttachMiniGamePart(overlay);
        overlay->SetVisible(1);
        if (sourceTile) {
            sourceTile->SetSurface(tiles[kWetSource], nullptr);
            sourceTile->InvalidateIfShown();
        }
        watered = plots.Flood(deal.sourceColumn);
        for (int c = 0; c < board.columns; ++c)
            for (int r = 0; r < board.rows; ++r)
                if (plots.reached[c][r]) DrawPlot(c, r, 1);
    }
    g_GameSound.PlaySE(159, 0, 0, 0);
    WaitTicking(GetTickCount(), 700, this, false);
    for (int cut = 2; cut < h; cut += 2) {
        const uint32_t begin = GetTickCount();
        {
            CUpdateScope update;
            // The source rectangle moves down by the same `cut` as the window, so the dry picture
            // stays still while its upper edge sinks. A board 288 pixels high takes 143 steps of 2
            // pixels.
            overlay->SetSourceRectPS(CPoint{0, cut}, CSize{w, h - cut});
            overlay->SetSize(CSize{w, h - cut});
            overlay->SetPosXY(board.x, board.y + cut);
        }
        g_App.bPumpMessage();
        WaitTicking(begin, kFrameMs, nullptr, false);
    }
    CUpdateScope update;
    FreeMiniGamePicture(overlay);
}

// Order matters here: the time limit must be set before the gauge is scaled, and the clock starts
// only after the banner. Water, score and closing line follow once play has ended.
int CFieldDevelopmentScene::Run() {
    const int me = GetProtagonistId();
    if (mode != 2) Explain();
    else if (talk) talk->SetPerson(me, 0);
    g_lastRun.level = start.level;
    timeLimit = FieldTimeLimit(start.ability, board.columns, board.rows);
    g_lastRun.layout = deal.layout;
    g_lastRun.timeLimit = timeLimit;
    {
        CUpdateScope update;
        if (gauge) {
            gauge->SetMax(static_cast<int>(timeLimit));
            gauge->SetTime(0);
        }
        const int sx = board.x + kPlot * deal.sourceColumn, sy = board.y - kPlot;
        sourceFrame = NewMiniGamePicture(CPoint{sx - 96, sy - 96}, 2, kSourceFrameImage);
        sourceTile = NewTileWindow(CPoint{sx, sy}, 3, tiles[kDrySource], kPlot);
        ShowMiniGamePart(sourceFrame, 1);
        ShowMiniGamePart(sourceTile, 1);
        for (int i = 0; i < 5; ++i) {
            const int home = deal.home[i];
            // On a board six columns wide, home 8 becomes column 2, row 1. The plots are filled
            // before the drawing loop below, so the tiles appear together.
            plots.plots[home % board.columns][home / board.columns] = deal.queue[i];
        }
        for (int c = 0; c < board.columns; ++c)
            for (int r = 0; r < board.rows; ++r) DrawPlot(c, r, 0);
        // Skips the five tiles just placed; starting lower would deal them a second time.
        queuePos = 5;
        DrawPreview(56);
    }
    if (talk) talk->SetSideVisible(0, 1);
    ProtagonistSays(1418, 0);
    ShowStartBanner(1792, this);
    startTick = GetTickCount();
    clockStarted = 1;
    // Starts latched, so a button still held from the banner is not taken as the first move; it
    // must be released first.
    latch = 1;
    while (!done && CheckNoShellRequest()) {
        {
            CUpdateScope update;
            TrackCursor();
        }
        // Idles only when the poll brought nothing and no click is waiting, so a stored click is
        // laid without delay.
        if (!bPumpAndPoll() && !done && !hasPending) IdleUntilInputOrFrame();
        // `done` is tested again because time may have run out during the poll; a click stored by
        // then is dropped.
        if (hasPending && !done) {
            hasPending = 0;
            Lay(pending.x, pending.y);
        }
    }
    // Also covers leaving the loop on a shell request, so the timer and click handlers stay quiet
    // through the ending.
    done = 1;
    {
        CUpdateScope update;
        if (hoverFrame) hoverFrame->SetVisible(0);
    }
    ShowEndBanner(1792, this);
    ProtagonistSays(1420, 1);
    LetWaterIn();
    const int n = board.columns * board.rows;
    const int score = FieldScore(mode, watered, board.columns, board.rows);
    g_lastRun.watered = watered;
    g_lastRun.score = score;
    if (score == 100) g_GameSound.PlaySE(150, 0, 3, 0);
    if (!start.forced) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(watered), 0);
        // Tenths of the board, rounded down: 30 of 36 plots give 300 / 36 = 8.
        g_MessageText.SetNumberArg(static_cast<uint32_t>(watered * 10 / n), 1);
        ProtagonistSays(1423, 1);
        if (talk) {
            talk->HideBalloon(0);
            talk->HideBalloon(1);
        }
    }
    return score;
}

void CFieldDevelopmentScene::FreeParts() {
    FreeMiniGamePicture(overlay);
    FreeTileWindow(sourceTile);
    FreeMiniGamePicture(sourceFrame);
    FreeTileWindow(nextTile);
    for (CPictureWindow*& w : laterTiles) FreeTileWindow(w);
    for (auto& column : plotWindows)
        for (CPictureWindow*& w : column) FreeTileWindow(w);
    FreeMiniGameCanvas(panelLabels);
    FreeMiniGamePicture(panel);
    // The surfaces go last, after the windows that were given them. Clearing each pointer lets
    // this loop run again without deleting twice.
    for (CSurface*& t : tiles) {
        delete t;
        t = nullptr;
    }
}

// ------------------------------------------------------------------ entry

int RunFieldDevelopmentGame(int target, int mode) {
    // Reset before the early returns, so after a fixed or automatic score the record holds its
    // defaults, not the previous game's figures.
    g_lastRun = FieldRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    if (bIsMiniGameAutomatic(kGame, mode)) {
        TalkText(g_MessageText.GetText(1319), nullptr);
        const CPerson& me = GetAnyPersonById(GetProtagonistId());
        // Uses the protagonist's own ability and skill directly, so the level and ability that
        // GetFieldStart sets for some modes play no part here.
        return FieldAutomaticScore(mode, me.nGetAbility(kPolitics), me.GetSkillLevel(kCultivation));
    }
    return PlayMiniGameScene<CFieldDevelopmentScene>(kGame, mode, g_lastRun,
                                                     [&](CFieldDevelopmentScene& scene) { scene.SetUp(target, mode); });
}
