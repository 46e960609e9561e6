// The archery game (mini-game 10): four target bars on posts behind a wall;
// the player sets the angle and the draw of the bow, and the arrow flies in
// an arc whose speed grows with the draw.
#pragma once

#include "minigames/range_kit.h"

#include <cstdint>

struct ArcherySetting {
    int level;
    int arrows;
    int barLength;
    int wallHeight;
};
// For the level and the ability sum (might + leadership); the wall stays
// within 48..192 pixels whatever the sum.
ArcherySetting GetArcherySetting(int level, int abilitySum);
// min(hits x 1000 / (arrows x 18), 100).
int ArcheryScore(int hits, int arrows);
// The bow's frame for the draw: 0 up to 40, 1 to 80, 2 to 104, 3 to 136, 4 above.
int BowFrame(int draw);
// The arrow's picture for its velocity: 0 steeply up .. 4 level .. 8 steeply down.
int ArrowFrame(int vx, int vy);
// The arrow's speed in 1/100 pixel a step for the draw.
int ArrowSpeed(int draw);

struct ArcheryRunRecord;

class CArcheryScene : public CRangeScene {
public:
    CArcheryScene() = default;
    ~CArcheryScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;
    int ShotSpeaker() const override;

    void SetUp(int speakerId, int modeValue, int personId);
    int Run();
    void WaveCheck();
    void RedrawBow();
    void RefreshTargets();
    // One arrow's flight; the targets it hit.
    int Fly() override;
    // 1 when the point lies strictly inside the wall's 42-pixel band.
    int bIsInWall(const CPoint& centre) const;

    CPictureWindow* bow = nullptr;
    CPictureWindow* barBack = nullptr;
    CPictureWindow* barFill = nullptr;
    CPictureWindow* handle = nullptr;
    CPictureWindow* wall = nullptr;
    CPictureWindow* arrow = nullptr;
    CCanvasWindow* labels[4] = {};
    uint8_t wallHeight = 48;
    uint8_t draw = 80;
    uint8_t drawAtPress = 80;
    uint8_t bowFrame = 255;
    uint8_t handleDrag = 0;
    int32_t pressX = 0;
    int32_t position[4][2] = {};
    int level = 0;

    int Level() const { return level; }
    void NoteRunStart(ArcheryRunRecord& record) const;
    void NoteRunEnd(ArcheryRunRecord& record, int score) const;

protected:
    void FreeParts() override;

private:
    void PlaceTargets(int offset);
};

struct ArcheryRunRecord {
    int level = -1;
    int arrows = 0;
    int wallHeight = 0;
    int hits = 0;
    int score = -1;
    int waves = 0;
    int sinks = 0;
    int lastFlightSteps = 0;
    int lastStuck = 0;
};
ArcheryRunRecord GetLastArcheryRun();
