// The round controller of a melee fight: the state machine of one round (the
// player's input, the others' decisions, flights, guards, techniques,
// movement, plain attacks and the round's end), the lists the phases build,
// the end test, and the carrying out of techniques and plain attacks.
#pragma once

#include "engine/geometry.h"

#include <cstdint>
#include <functional>

class CFightScene;

// A fighter's action of the round.
enum FighterAction {
    ACTION_GUARD = 0,
    ACTION_TECHNIQUE = 1,
    ACTION_FLEE = 2,
    ACTION_MOVE = 3,
    ACTION_NONE = 4,
};

class CFightController {
public:
    CFightController();
    virtual ~CFightController() = default;

    void Init(CFightScene* scene);

    virtual void PlayerWalkInput();       // state 0
    virtual void PlayerFacingInput();     // state 1
    virtual void MoveToAmbush(int slot);  // movement tactic 4
    virtual void DecideAll();             // state 8
    virtual int Step();

    // The player's input states.
    void CommandMenu();            // 2
    void ChooseTechniqueInput();   // 3
    void ChooseTargetInput();      // 4
    void ChoosePointInput();       // 5
    void ConfirmTechniqueInput();  // 6
    void NextStateForTechnique(int slot, int t);

    // The phases.
    void FleePhase();          // 9
    void GuardPhase();         // 10
    int TechniquePhase();      // 11
    void WalkingPhaseStart();  // 12
    int AttackPhase();         // 13
    int EndRound();            // 14
    void PoisonPhase();

    // The computer fighters' decisions.
    void DecideForFighter(int slot);
    void BuildTurnOrder();
    void BuildEnemyList(int slot);
    void ChooseTarget(int slot);
    uint32_t bDecideByStatus(int slot);
    void BuildTechniqueCandidates(int slot);
    uint32_t nScoreTechnique(int slot, int t);
    uint32_t bDecideTechnique(int slot);
    uint32_t bAimTechnique(int slot, int t);
    uint32_t bChooseTechniqueTarget(int slot, int t);
    uint32_t bChooseHealTarget(int slot, int t);
    void DecideWithoutTechnique(int slot);
    void ChooseMovement(int slot);
    // Every active fighter's action for 2 s (less on input), then faded.
    void ShowActionMarkers();

    // Lists.
    void BuildPlayerTechniqueList();
    void BuildTargetList(int slot, int t);
    void BuildBandTargetList(int slot, int rowSlot);
    int IsCandidate(int slot);
    void ListGuardingFighters();
    void ListPoisonedFighters();
    int ChoosePlainAttackTarget(int slot);
    void AfterHit(int attacker, int victim);
    void AfterAreaHit(int attacker);
    int IsFightOver();

    // Carrying out techniques and plain attacks.
    void ExecuteTechnique(int slot);
    void ActivateTechnique(int user, int t);
    void ShowHit(int attacker, int victim, int damage, int sound);
    int PlayWeaponWindUp(int attacker, int target, int outAnim);
    int bAbsorbAttack(int attacker, int defender);
    void EvadeByVanishing(int attacker, int defender);
    void ReactToHit(int attacker, int defender);
    void CounterAttack(int user, int target, int t);
    int StepForcedWalk(int slot);
    void AttackStep(int slot);
    void PlainAttack(int attacker, int defender);
    void Dodge(int attacker, int defender, int outAnim);

    // The executors by kind.
    void ExecuteStrike(int user, int t);
    void ExecuteStance(int user, int t);
    void ExecuteBlessing(int user, int t);
    void ExecuteClones(int user, int t);
    void ExecuteStep(int user, int t);
    void ExecuteHealing(int user, int t);
    void ExecuteStun(int user, int t);
    void ExecuteEscape(int user, int t);
    void ExecuteBinding(int user, int t);
    void ExecuteLuring(int user, int t);
    void ExecuteConversion(int user, int t);
    void ExecuteDispelling(int user, int t);
    // Kinds 3..9, the area techniques, and the animations they play between
    // the activation and the damage.
    void ExecuteArea(int user, int t);
    void PlayFanVolley(int user);
    void PlayCrossVolley(int user);
    void PlayStampede(int user, int rowSlot);
    void PlayArrowRain(int user, const CPoint* points);
    // Kind 7's shots: fills the damage table (13 entries) and makes the
    // target list every slot with damage.
    void ScatterShots(int user, int t, int* damage);

    void SetResult(int code);
    int GetResult() const;

    CFightScene* pScene = nullptr;
    uint32_t nRound = 0;
    uint32_t nState = 15;
    uint32_t turnList[13];
    uint32_t nTurnCount = 0;
    uint32_t candidates[13];
    uint32_t nCandidateCount = 0;
    uint32_t techniques[70];
    uint32_t nTechniqueCount = 0;
    CPoint ptClick{0, 0};
    uint32_t bHasTechniques = 0;
    uint8_t techniqueStatus[70];
    // The scores of the technique candidates, kept while one fighter decides.
    uint32_t techniqueScores[70];

private:
    void SortTurnList(const uint32_t* keys);
    // The turn list: every fighter `key` answers a key for (negative: he
    // takes no turn), the greatest key first, ties in slot order.
    void BuildTurnList(const std::function<int64_t(int)>& key);
    // Each fighter of the turn list still standing acts in turn; 0 when the
    // fight is over (its end shown) or, with `stopOnRequest`, a shell
    // request stops it.
    int RunTurnList(const std::function<void(int)>& act, bool stopOnRequest);
    void Prompt(int message);
    void FadePrompt();
    void HighlightCandidates(int on);
    void PayCost(int user, int t, int target, int healthDelta);
    int WindUpStrike(int user, int target, int t);
    // The result code kept when no scene is there to keep it.
    uint32_t m_result = 0;
};

// A fighter's health band: 0 below 2000, 1 below 5000, 2 below 10000, else 3.
int HealthBand(int health);
// The choice without a technique for the spirit, the band and the draw r of
// Rand(100): 0 fight on, 1 guard, 2 flee.
int ChoiceBySpirit(int spirit, int band, int r);
// The close-style tactic (2 approach, 3 flank, 4 ambush, 5 circle) by the
// fighter's level and the target's style for a target nearer than 200;
// CloseTacticByDraw takes the draw r of Rand(100) (below 70 approaches where
// the cell is a Chance(70)).
int CloseTactic(int level, int targetStyle);
int CloseTacticByDraw(int level, int targetStyle, int r);
// The far quadrant's aim point for a step or binding technique: the target
// is the fighter's own, the point a walkable one nobody stands within 20 of.
uint32_t bAimAtFarQuadrant(int slot, int t);

// Answers the player's next technique windows take without opening (a test
// hook; 70 closes).
void QueueTechniqueWindowAnswer(int t);
// The action a computer fighter takes this round (-1: it decides itself).
void SetFixedFighterAction(int slot, int action);
void ClearFixedFighterActions();
// The states the controller stepped through since the last call (a trace for
// tests), at most 64.
int TakeControllerTrace(int* states, int max);
