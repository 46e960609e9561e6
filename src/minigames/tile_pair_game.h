// The tile-pair game (mini-game 8): military-science study. Two tiles of one
// book joined by a link of at most two bends fade away and the tiles above
// fall into the gap; the share of tiles taken is the score.
#pragma once

#include "minigames/mini_game_scene.h"
#include "engine/geometry.h"
#include "minigames/tile_pair_board.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;
class CTextButton;
struct TilePairRunRecord;

constexpr int kTilePictures = 64;
constexpr uint8_t kNoTile = 64;

// The board, the kinds in play and the time limit (50-ms ticks) for the level
// (0..5) and the ability sum.
struct TilePairSetting {
    int columns;
    int rows;
    int kinds;
    uint32_t timeLimit;
};
TilePairSetting GetTilePairSetting(int level, int abilitySum);
// The level and ability sum a call plays at.
struct TilePairLevel {
    int level;
    int abilitySum;
};
TilePairLevel GetTilePairLevel(int mode, int person);
// The share of the board's tiles taken, 0..100.
int TilePairScore(int tiles, int tilesLeft);
// The opacity of both tiles in fade frame k (0..11).
uint8_t TileFadeOpacity(int k);

class CTilePairScene : public CMiniGameScene {
public:
    CTilePairScene() = default;
    ~CTilePairScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int speakerId, int modeValue, int personId);
    int Run();

    // The grid cell the tile picture stands on now.
    TileCell CellOfTile(int index) const;
    // Takes the selected tile and `second` off the board (fade, fall, grid).
    void TakePair(int second);
    void Redeal();
    // Every tile picture shows its cell's kind again.
    void ShowGrid();
    void DrawCounter();
    void UpdateMarkers();

    int speaker = 1101;
    int person = 1101;
    CTextButton* endButton = nullptr;
    CCanvasWindow* demoCaption = nullptr;
    CCanvasWindow* counter = nullptr;
    CCanvasWindow* subjectLabel = nullptr;
    CCanvasWindow* legendLabels[4] = {};
    CPictureWindow* legendIcons[4] = {};
    CCanvasWindow* legendNumbers[4] = {};
    CPictureWindow* tiles[kTilePictures] = {};
    CPictureWindow* selectionFrame = nullptr;
    CPictureWindow* selectionMarker = nullptr;
    CPictureWindow* resultMarkers[2] = {};
    CPictureWindow* linkCanvas = nullptr;
    int mode = 10;
    uint32_t startTick = 0;
    uint32_t active = 0;
    uint32_t picking = 0;
    uint32_t timeLimit = 0;
    uint32_t blinkCounter = 0;
    uint8_t kinds = 16;
    uint8_t tilesLeft = 0;
    uint8_t columns = 6;
    uint8_t rows = 5;
    uint8_t hovered = kNoTile;
    uint8_t selected = kNoTile;
    uint8_t grid[kTileGridCells] = {};
    CPoint origin{};

    int Level() const { return m_level; }
    void NoteRunStart(TilePairRunRecord& record) const;


protected:
    void FreeParts() override;

private:
    void LoadTile(int index);
    void DrawLegend();
    void AnimationFrame(uint32_t start);
    int m_level = 0;
};

// The last run's board and end, for tests.
struct TilePairRunRecord {
    int level = -1;
    int kinds = 0;
    uint32_t timeLimit = 0;
    int endMessage = 0;  // 1609 cleared, 1610 no move, 1618 time, 0 the button
    int score = -1;
};
TilePairRunRecord GetLastTilePairRun();
