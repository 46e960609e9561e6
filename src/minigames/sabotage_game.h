// The sabotage and rumour game (mini-game 0) as the covert jobs, the scripts
// and the practice start it: its layouts and the rules of the paddle, the
// balls' speed and the time.
#pragma once

#include "minigames/mini_game_scene.h"

#include <cstdint>

constexpr int kSabotageRows = 5;
constexpr int kSabotageColumns = 20;

// The block values of layout `level` (0..4): 0 none, 1, 2 or 4 for blocks of
// one, two or three hits; row r, column c at [20 r + c].
const uint8_t* GetSabotageLayout(int level);
// The blocks of the layout, and the score it starts from (the empty cells).
int SabotageBlockCount(int level);
// The layout a call plays: the given level 0..5 (5 plays 4), otherwise the
// stratagem below 5, otherwise 4.
int SabotageLayoutLevel(int level, int stratagem);
// Paddle segments for intellect + might: 4 + min(6, sum / 40).
int SabotagePaddleSegments(int abilitySum);
// The balls' speed after `broken` blocks, from `speed` before the break.
int SabotageSpeed(int broken, int speed);
// The angle (degrees, 0 right, 90 up) a ball at `angle` leaves the paddle
// with, its centre `d` pixels right of the paddle's centre on a paddle of
// `segments` 24-pixel segments.
double SabotagePaddleAngle(double angle, int d, int segments);
// The time limit in seconds for might + intellect and the level.
int SabotageSeconds(int abilitySum, int level);
// The score of an unplayed game from might + intellect and the stratagem,
// drawn as the game resolves it: at most 95.
int SabotageAutomaticScore(int abilitySum, int stratagem);

// A ball's angle at the start: 50, 55 or 60 degrees.
float RandomBallAngle();

// The last call of PlayRumourGame (for tests); -1 before any.
struct RumourGameCall {
    int target = -1;
    int mode = -1;
    int theme = -1;
};
RumourGameCall GetLastRumourGame();

// ------------------------------------------------------------------ scene

class CCanvasWindow;
class CPictureWindow;
class CSurface;
struct SabotageRunRecord;

struct SabotageBall {
    CPictureWindow* window = nullptr;
    int32_t x = 0, y = 0;
    float angle = 0;
    int32_t dx = 0, dy = 0;
    float velocityAngle = -1;
    uint32_t launched = 0;
    uint32_t lost = 0;
};

class CSabotageScene : public CMiniGameScene {
public:
    CSabotageScene() = default;
    ~CSabotageScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord&) override {}

    void Create(int targetId, int themeValue, int levelValue);
    void InitLevel(int levelValue);
    void OpeningTalk(int themeValue);
    int Run(int levelValue);
    // The same at the level Create was given.
    int Run() { return Run(forcedLevel); }
    int Level() const { return static_cast<int>(level); }
    void NoteRunStart(SabotageRunRecord& record) const;
    void NoteRunEnd(SabotageRunRecord& record, int score) const;

    void MoveBall(SabotageBall& ball);
    void CollideBall(SabotageBall& ball);
    void BouncePaddle(SabotageBall& ball);
    void HitBlock(int index);
    void LaunchBall();
    void FollowMouse();
    void DragWaitingBalls();
    void StepLivesAnimation();
    void PlaceBlock(int index);
    // The number of cells without a block (the score of the field).
    int EmptyCells() const;
    // The index of the first block left; with none the field is cleared
    // (playState 3, the modal result 1) and the answer is 100. The play loop
    // does not call it (see Run).
    int bAnyBlockLeft();

    int target = 1101;
    int forcedLevel = -1;
    CCanvasWindow* infoPanel = nullptr;
    CCanvasWindow* failureCaption = nullptr;
    CPictureWindow* paddle[10] = {};
    CPictureWindow* livesBack = nullptr;
    CPictureWindow* livesLeft = nullptr;
    CPictureWindow* block[100] = {};
    uint32_t speed = 5;
    uint32_t level = 0;
    uint32_t lostBalls = 0;
    uint32_t playState = 0;
    uint32_t blockState[100] = {};
    int32_t paddleX = 0, paddleY = 504;
    int32_t mouseX = 0, mouseY = 0;
    uint32_t paddleSegments = 4;
    uint32_t timeLimit = 0;
    uint32_t blocksAtStart = 0;
    uint32_t blocksBroken = 0;
    SabotageBall ball[4];
    uint32_t theme = 0;
    uint32_t livesAnimating = 0;
    int32_t livesShrink = 24;
    uint32_t lastLaunch = 0;
    uint32_t livesNext = 0;

protected:
    void FreeParts() override;
};

// The last played run, for tests.
struct SabotageRunRecord {
    int level = -1;
    int timeLimit = 0;
    int elapsed = 0;  // of the time limit, when play stopped
    int blocksAtStart = 0;
    int broken = 0;
    int lost = 0;
    int launches = 0;
    int shortestLaunchGap = -1;  // ms between two launches, -1 before two
    int cleared = 0;
    int score = -1;
};
SabotageRunRecord GetLastSabotageRun();
