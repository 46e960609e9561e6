// The timed riding game's scene (mini-game 13): the rider runs up a
// scrolling track, steered sideways by two buttons, while arrows fall from
// the top; running off the track or being struck is a failure.
#pragma once

#include "minigames/mini_game_scene.h"
#include "minigames/timed_goal_rules.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSpriteButton;
class CSurface;
struct RidingRunRecord;

class CTimedGoalScene : public CMiniGameScene {
public:
    CTimedGoalScene() = default;
    ~CTimedGoalScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override { Tick(); }
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int speakerId, int modeValue, int personId);
    int Run();
    void Tick();
    // 1 when the rider passed an edge of the track (a crash).
    int MoveRider();
    void MoveArrows();
    void LaunchArrow(int i);
    int bArrowHit();
    void LoseIcon();
    void CommentFailure();
    void ShowResult(int score);
    // Ends or allows the hold of both steering buttons.
    void SetButtonsActive(int on);

    int Level() const { return level; }
    void NoteRunStart(RidingRunRecord& record) const;
    void NoteRunEnd(RidingRunRecord& record, int score) const;

    int speaker = 1101;
    int person = 1101;
    CSpriteButton* steering[2] = {};
    CPictureWindow* track = nullptr;
    CPictureWindow* rider[3] = {};
    CPictureWindow* icons[11] = {};
    CCanvasWindow* label = nullptr;
    CPictureWindow* arrows[8] = {};
    int mode = 10;
    int level = 0;
    int timeLimit = 0;
    int recovery = 0;
    int speed = 0;
    int riderX = 368;
    int trackOffset = 520;
    int commentTicks = 0;
    uint32_t running = 0;
    uint32_t commentShown = 0;
    uint8_t allowedFailures = 5;
    uint8_t failures = 0;
    uint8_t arrowsInPlay = 4;
    uint8_t poseRequest = 3;
    uint8_t pose = 0;
    uint8_t frame = 0;
    int arrowPosition[8][2] = {{168, 600}, {168, 600}, {168, 600}, {168, 600},
                               {168, 600}, {168, 600}, {168, 600}, {168, 600}};
    uint8_t arrowSpeed[8] = {};

protected:
    void FreeParts() override;
};

struct RidingRunRecord {
    int level = -1;
    int allowedFailures = 0;
    int timeLimit = 0;
    int arrows = 0;
    int failures = 0;
    int crashes = 0;
    int score = -1;
};
RidingRunRecord GetLastRidingRun();
