// The search game (mini-game 5): while the clock runs, the wanted person's
// portrait is uncovered from the bottom up at the left, and the player clicks
// the cell of the grid that shows the same person; six persons are searched,
// four wrong picks end the game.
#pragma once

#include "engine/geometry.h"
#include "minigames/mini_game_scene.h"
#include "minigames/search_rules.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;
struct SearchRunRecord;

class CSearchScene : public CMiniGameScene {
public:
    CSearchScene() = default;
    ~CSearchScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    // Builds the screen; the wanted persons and all six boards are dealt
    // first, before anything waits for input, so a seed fixes them.
    void SetUp(int targetId, int modeValue, int extraValue);
    int Run();
    int Level() const { return level; }
    // The level and board the run was set up with.
    void NoteRunStart(SearchRunRecord& record) const;

    CPictureWindow* grid = nullptr;
    CPictureWindow* wantedFrame = nullptr;
    CPictureWindow* cover = nullptr;
    CCanvasWindow* sidePanel = nullptr;
    CPictureWindow* pipsEmpty = nullptr;
    CPictureWindow* pipsFull = nullptr;
    CPictureWindow* progress[kSearchWantedCount] = {};
    CSurface* progressIcons[3] = {};  // pending, done, current
    CCanvasWindow* counters[3] = {};  // early finds, finds, failed searches
    CPictureWindow* counterBar = nullptr;
    int target = kSearchNobody;
    int mode = 10;
    int extra = 144;
    int secondSet = 0;
    int forced = 0;
    int done = 0;
    int level = 0;
    SearchLevel lv{};
    int boards[kSearchWantedCount][kSearchMaxCells] = {};
    int wantedCell[kSearchWantedCount] = {};
    uint32_t opened[kSearchMaxCells] = {};
    int earlyFinds = 0;
    int finds = 0;
    int failedSearches = 0;
    int remaining = kSearchWantedCount;
    int wrongPicks = 0;
    uint32_t timeLimit = 0;
    SearchClock clock;
    uint32_t gaugeUnits = 0;

    // The person searched now (0..5).
    int Current() const { return kSearchWantedCount - remaining; }

protected:
    void FreeParts() override;

private:
    void Explain();
    void ShowBoard();
    void ShowRows(int rows);
    void DrawCounter(int k, int value);
    void AnimateCounter(int k, int old);
    void DrawPips(int width);
    void Hover();
    void Pick(const CPoint& at);
    void WaitRelease();
    void TimeUp();
    void NextOrEnd();
    void StartClock();
    int Finish();

    CPoint m_pending{};
    int m_hasPending = 0;
    int m_timeUp = 0;
    int m_clockRunning = 0;
    int m_animating = 0;
    int m_hoverCell = -1;
    uint32_t m_boardStart = 0;
};

// The last game's course, for tests.
struct SearchRunRecord {
    int level = -1;
    int columns = 0;
    int rows = 0;
    uint32_t timeLimit = 0;
    int explanation = 0;  // the first line of the explanation heard, or 0
    int boards = 0;
    int earlyFinds = 0;
    int finds = 0;
    int failedSearches = 0;
    int wrongPicks = 0;
    int repeatedPicks = 0;  // clicks on cells already opened
    uint32_t boardMs[kSearchWantedCount] = {};
    uint32_t creditedMs[kSearchWantedCount] = {};
    int points = 0;
    int score = -1;
};
SearchRunRecord GetLastSearchRun();
