// The martial-arts hall "武館" (facility 19 of towns): its master (the
// martial person the player came to see, else a generic master) and up to
// two artists of his school. The protagonist hears rumours of the martial
// world, has his arms appraised, learns the martial-arts skill, spars,
// instructs the pupils as a certified master, challenges the hall for its
// signboard, uses the martial-arts commands, and fights the bouts of a
// support commission.
#pragma once

#include "facilities/keeper_scene.h"

#include <cstdint>

// The first hall title of the list the protagonist owns; 1118 for none.
int GetFirstHallTitle();
// Fisher-Yates with Rand: for i from count down to 2, swap i - 1 and Rand(i).
void ShuffleWords(uint16_t* words, int count);
// The hall's master for the visited person: a martial person (class 33 or
// 34, or any person from 840), else the generic master 1071.
int GetHallKeeper(int visited);

class CMartialArtsHallScene : public CKeeperScene {
public:
    static constexpr int kMaster = 1071;
    static constexpr int kClerk = 1090;
    static constexpr int kRows = 12;

    explicit CMartialArtsHallScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    virtual int bCheckArrival();
    virtual void RunHallMenu();
    virtual void RunMartialInstruction();
    void RunMenu() override { RunHallMenu(); }
    void FillHallMenuFlags(uint32_t* shown);
    void RunAssistantMenu(int assistant);
    int bRunSupportCommission();
    int TryRivalChallenge();
    void LearnMartialSkill();
    void TellMartialRumour();
    int AppraiseArms(int person);
    void ChallengeHall();

    int GetAssistant(int i) const { return i >= 0 && i < 2 ? m_assistants[i] : 1101; }

private:
    bool KeeperIsOfficer() const { return m_keeper >= 0 && m_keeper < 840; }
    int m_assistants[2] = {1101, 1101};
};
