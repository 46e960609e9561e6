// The crossbow game (mini-game 9): four target bars thrown up from below the
// range in arcs; the player sets the angle and shoots bolts that fly in their
// own arc, and every bar a bolt passes through counts.
#pragma once

#include "minigames/range_kit.h"

#include <cstdint>

// The bolts, the bar length and the level of a call: mode 1 ignores the
// person (level 5, ability sum 120).
struct ShootingSetting {
    int level;
    int shots;
    int barLength;
};
ShootingSetting GetShootingSetting(int level, int abilitySum);
// min(hits x 1000 / (shots x 15), 100).
int ShootingScore(int hits, int shots);
// The bolt's velocity at `angle` (1/100 pixel a step).
CPoint BoltVelocity(int angle);
// The apex (1/100 pixel) of an arc thrown from the bottom line with vy, ay.
int TargetApex(int vy, int ay);

struct ShootingRunRecord;

class CShootingScene : public CRangeScene {
public:
    CShootingScene() = default;
    ~CShootingScene() override { TearDown(); }

    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int speakerId, int modeValue, int personId);
    int Run();
    // One bolt's flight; the targets it hit.
    int Fly() override;
    void ThrowTarget(int i);
    void StepTargets();
    void RefreshTargets();

    int32_t delay[4] = {};
    int32_t position[4][2] = {};
    int32_t startVelocity[4][2] = {};
    int32_t velocity[4][2] = {};
    int level = 0;
    CPictureWindow* bolt = nullptr;

    int Level() const { return level; }
    void NoteRunStart(ShootingRunRecord& record) const;
    void NoteRunEnd(ShootingRunRecord& record, int score) const;

protected:
    void FreeParts() override;
};

// The last played run, for tests.
struct ShootingRunRecord {
    int level = -1;
    int shots = 0;
    int barLength = 0;
    int hits = 0;
    int score = -1;
    int lastFlightSteps = 0;
    CPoint lastBoltCentre{};
};
ShootingRunRecord GetLastShootingRun();
