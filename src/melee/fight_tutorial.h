// The fight tutorial: a fight scene whose ten lessons give the orders and
// speak through the protagonist's own voice (walking, the command menu, the
// gauges and techniques, the reach of each weapon, a last sparring fight),
// with a round controller of its own that decides nothing itself.
#pragma once

#include "melee/fight_controller.h"
#include "melee/fight_scene.h"

#include <cstdint>

class CTutorialFightController : public CFightController {
public:
    void PlayerWalkInput() override;       // DemoWalk
    void PlayerFacingInput() override;     // DemoTurn
    void MoveToAmbush(int slot) override;  // for any target
    void DecideAll() override;             // ShowActions
    int Step() override;                   // PlayRound

    void DemoWalk();
    void DemoTurn();
    void ShowActions();
    // The rest of a round from the current state: the answer of the round's
    // end, 0 when the fight ended inside it or a shell request is pending.
    uint32_t PlayRound();
    // The target and the movement tactic (0..5) of a slot.
    void ScriptedMove(int slot, int tactic, int target);
    // 0 guard; 1 technique a at b; 2 flee; 3 move by tactic a toward b.
    void Order(int slot, int order, int a, int b);
    // The player's technique list shown while the speaker explains it.
    void ShowTechniques(int speaker);
};

class CFightTutorialScene : public CFightScene {
public:
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;
    int bSetUp(CFightParty& party) override;
    void Run() override;

    // Plays lesson nLesson; 0 when none is left.
    int PlayNextLesson();
    void ResetStage();

    CTutorialFightController tutorialController;
    uint32_t nPlayerPerson = 1101;
    uint32_t nPartnerPerson = 1101;
    uint32_t nLesson = 0;

private:
    void Lesson0();
    void Lesson1();
    void Lesson2();
    void ReachLesson(int lesson);
    void Lesson9();
    // One round from state 0; 0 when the fight is over or a shell request
    // is pending.
    uint32_t Round();
    void Says(int message);
    // Opens the talk window at the z-order when it is not open yet.
    void Tells(int message, uint32_t z = 40960);
    // Slot 0 := the person and slot 2 := the partner (own weapons), placed at
    // the start points, the displays refreshed, the split transition.
    void ReplaceBoth(int partner, CPoint partnerAt);
};

// The sprite pair s glides from one point to the other at 16 pixels a frame.
void GlideSpritePair(int s, CPoint from, CPoint to);
// The sprite s turns a full round in 24-degree steps with slot 0's weapon
// reach drawn at the point, back to angle a at the end.
void SpinReachDemo(int s, int x, int y, int a);

// Lessons 2's cap on rounds walking toward a partner who never loses health.
constexpr int kTutorialApproachRounds = 10;

// Runs the tutorial on a fresh party of encounter type 108; nothing is
// written back.
void RunFightTutorial();
