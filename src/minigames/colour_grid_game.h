// The colour grid game (mini-game 12): a cross of coloured tiles on a 9x9
// board, the centre 3x3 block shown large; the player shifts one of the three
// middle columns or rows by one cell (wrapping through both arms and the
// centre) until the centre holds one colour, within the moves allowed. The
// board is a solved one scrambled, so it can always be solved in time.
#pragma once

#include "minigames/mini_game_scene.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;
class CTextButton;
struct ColourGridRunRecord;

constexpr uint8_t kGridEmpty = 6;
constexpr uint8_t kGridNoMove = 12;

// The board's make-up at a level (0..5).
struct ColourGridSetting {
    int colours;
    int scrambleMoves;
    int extraTargets;
    int otherCells;
};
ColourGridSetting GetColourGridSetting(int level);
// The moves allowed: charm / 10 + the scramble moves; 21 in mode 1.
int ColourGridMovesAllowed(int mode, int level, int charm);
// 100 for a solved centre, else min(6 x majority + 10 x uniform lines, 100).
int ColourGridScore(int majority, int uniformLines);
// The move of arrow j (0, 1) of group g (0..11).
int ColourGridArrowMove(int group, int j);
// The level and the charm a mode sets for a person.
struct ColourGridLevel {
    int level;
    int charm;
};
ColourGridLevel GetColourGridLevel(int mode, int person);

class CColourGridScene : public CMiniGameScene {
public:
    CColourGridScene();
    ~CColourGridScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int speakerId, int modeValue, int personId);
    int Run();
    // Makes a scrambled board for the current colours, scramble moves and
    // level (the cells, the target colour); the scramble's moves are kept.
    void GenerateBoard(int level);
    void ApplyMove(int move);
    int nCountUniformLines() const;
    int nGetCentreMajority() const;
    int bIsColourUnused(int colour) const;
    void DrawArrows(int frame);
    void DrawMarkers();
    void DrawCells();
    void DrawMovesLeft();
    void AnimateMove();
    // The sliding copies of a move's line: filled with the line's cells and
    // the one that enters each segment, placed over the line and shown
    // (PrepareSlide); frame k (0..24) of the slide (DrawSlideFrame); hidden.
    void PrepareSlide(int move);
    void DrawSlideFrame(int move, int k);
    void HideSlide();
    void ShowResult(int notQuit, int score);

    int speaker = 1101;
    int person = 1101;
    CSurface* armTiles[6] = {};
    CSurface* centreTiles[6] = {};
    CTextButton* quit = nullptr;
    CCanvasWindow* movesCanvas = nullptr;
    CPictureWindow* armCells[12][3] = {};
    CPictureWindow* arrows[12][2] = {};
    CPictureWindow* centreCells[3][3] = {};
    CPictureWindow* markers[4] = {};
    // Two 96x24 arm segments for row moves, then two 24x96 for column moves;
    // a 320x80 centre segment for row moves, an 80x320 one for column moves.
    CPictureWindow* slideStrips[4] = {};
    CPictureWindow* slideCentres[2] = {};
    int mode = 10;
    uint32_t inputActive = 0;
    uint8_t movesLeft = 0;
    uint8_t scrambleMoves = 10;
    uint8_t colours = 3;
    uint8_t targetColour = 0;
    uint8_t selectedMove = kGridNoMove;
    uint8_t drawnMove = kGridNoMove;
    uint8_t cells[9][9] = {};

    int Level() const { return m_level; }
    void NoteRunStart(ColourGridRunRecord& record) const;
    // The scramble's moves in the order they were made (for tests).
    const uint8_t* ScrambleLog() const { return m_scramble; }


protected:
    void FreeParts() override;

private:
    void CellPosition(int strip, int k, int* x, int* y) const;
    CPictureWindow* SlideWindow(int move, int segment) const;
    int m_level = 0;
    uint8_t m_scramble[16] = {};
};

// The last played board's result, for tests.
struct ColourGridRunRecord {
    int level = -1;
    int movesAllowed = 0;
    int movesMade = 0;
    int quit = 0;
    int score = -1;
};
ColourGridRunRecord GetLastColourGridRun();
