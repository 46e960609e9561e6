// The training grounds of the forts: the mountain fort's (facility 24)
// teaches stratagem through the search game, the sea fort's (28) navy
// through a naval drill. A lesson costs days and a fee by the protagonist's
// level, turns the score into experience and hands out the fort's arts as
// the level rises. A member of a rival mountain band is not taught: he may
// sneak in and try to take the next art instead. Each visit is one action.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>

class CPlace;

// The days and fee (gold) of a lesson at the stored level 0..5.
int GetFortLessonDays(int level);
int GetFortLessonFee(int level, int seaFort);

class CMountainFortTrainingGroundScene : public CScene {
public:
    explicit CMountainFortTrainingGroundScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson&) override {}

    // Sends a rival to the art trial (mode 1) or admits a pupil (mode 0);
    // may send the player away.
    void Admit();
    void Teach();
    void StealArt();
    // The next art the level opens, 1118 for none; the chain without level
    // stops with `ungated`.
    int GetNextArt(int level, int ungated = 0) const;

    int GetLessonMode() const { return static_cast<int>(m_mode); }
    int GetKeeper() const { return m_keeper; }

private:
    void SendAway();
    bool bCouncilDue(int days) const;

    int m_place;
    int m_keeper = 1101;
    int m_holder = 1101;
    uint32_t m_mode = 0;
};

class CSeaFortTrainingGroundScene : public CScene {
public:
    explicit CSeaFortTrainingGroundScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson&) override {}

    void Teach();
    int GetNextArt(int level, int ungated = 0) const;

private:
    int m_place;
    CPerson* m_keeper = nullptr;
};
