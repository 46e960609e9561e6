// The new-field game (mini-game 1): channel tiles arrive one by one and the
// player lays each on an empty plot of the new rice fields; when all are laid
// or the time is up, water runs from the source above the board through every
// tile joined to it, and the share of plots it reaches is the score.
#pragma once

#include "minigames/mini_game_scene.h"
#include "engine/geometry.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;

constexpr uint8_t kFieldEmptyPlot = 11;
constexpr uint8_t kFieldSource = 12;
constexpr int kFieldTiles = 64;

// Where tile `kind` opens: side 0 west, 1 east, 2 north, 3 south.
int bFieldTileOpens(int kind, int side);

// The board at a level (0..4): its size and top-left corner on the screen.
struct FieldLevel {
    int columns;
    int rows;
    int x;
    int y;
};
FieldLevel GetFieldLevel(int level);
// Layout 0 or 1 of the level: (rows + 1) x columns kinds, the source's line
// first, then the solution's rows west to east.
const uint8_t* GetFieldLayout(int level, int layout);

// The plots with their tiles and where the water reached.
struct FieldBoard {
    int columns = 6;
    int rows = 6;
    uint8_t plots[8][8] = {};  // [column][row]
    uint32_t reached[8][8] = {};
    // Lets the water in under the source's column: the count of plots it
    // reaches (0 when the plot under the source has no north opening).
    int Flood(int sourceColumn);

private:
    void Fill(int c, int r);
    int Joins(int c, int r, int dc, int dr) const;
};

// The plot under a screen point: column + 8 x row, -1 off the board (the
// board's right and bottom edges lie outside it).
int FieldPlotAt(const FieldLevel& board, int x, int y);
// The score of `count` watered plots.
int FieldScore(int mode, int count, int columns, int rows);
// The automatic result (draws in the order the rule names them).
int FieldAutomaticScore(int mode, int politics, int cultivation);
// The time limit in 20-ms gauge units.
uint32_t FieldTimeLimit(int ability, int columns, int rows);

// A game's level and ability for the call's mode (the protagonist's own
// unless mode 1 fixes them; a forced level replaces his).
struct FieldStart {
    int level;
    int ability;
    int forced;
};
FieldStart GetFieldStart(int mode);

// The tiles as they come: a layout chosen, its tiles shuffled, the tile of
// the plot under the source first.
struct FieldDeal {
    int layout = 0;
    int sourceColumn = 0;
    uint8_t queue[kFieldTiles] = {};
    uint8_t home[kFieldTiles] = {};
};
void DealFieldTiles(int level, FieldDeal* deal);

class CFieldDevelopmentScene : public CMiniGameScene {
public:
    CFieldDevelopmentScene() = default;
    ~CFieldDevelopmentScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int targetId, int modeValue);
    int Run();
    int Level() const { return start.level; }

    CSurface* tiles[25] = {};
    CPictureWindow* sourceFrame = nullptr;
    CPictureWindow* plotWindows[8][8] = {};
    CPictureWindow* nextTile = nullptr;
    CPictureWindow* laterTiles[3] = {};
    CPictureWindow* sourceTile = nullptr;
    CPictureWindow* overlay = nullptr;
    CPictureWindow* panel = nullptr;
    CCanvasWindow* panelLabels = nullptr;
    int done = 0;
    int target = 1101;
    int mode = 10;
    FieldStart start{};
    FieldLevel board{};
    FieldBoard plots{};
    FieldDeal deal{};
    int queuePos = 0;
    int watered = 0;
    uint32_t timeLimit = 0;
    uint32_t startTick = 0;
    uint32_t clockStarted = 0;  // the start tick is taken
    uint32_t latch = 0;
    CPoint pending{};
    int hasPending = 0;


protected:
    void FreeParts() override;

private:
    void Explain();
    void Lay(int x, int y);
    void DrawPlot(int c, int r, int wet);
    void DrawPreview(int offset);
    void SlidePreview();
    void LetWaterIn();
    void TrackCursor();
};

// The last game's board and end, for tests.
struct FieldRunRecord {
    int level = -1;
    int layout = -1;
    uint32_t timeLimit = 0;
    int laid = 0;
    int watered = 0;
    int score = -1;
};
FieldRunRecord GetLastFieldRun();

// Plays the game (the scene, or the automatic result when the game is
// skipped); the score 0..100.
int RunFieldDevelopmentGame(int target, int mode);
