// The siege tactics: which of the 61 battle tactics a unit may use in a
// siege, the checks made before one is accepted, the targets it offers, the
// strike routines of the damaging ones, the effect of each, and the
// computer's choice of a target.
#pragma once

#include "siege/war_table.h"

#include <cstdint>

// Makes the record the current siege for a while (the strengths and the
// reports read the current siege) and puts the previous one back.
class CCurrentSiegeScope {
public:
    explicit CCurrentSiegeScope(CWarRecord& record) : m_saved(g_CurrentSiege) { SetCurrentSiege(&record); }
    ~CCurrentSiegeScope() { SetCurrentSiege(m_saved); }
    CCurrentSiegeScope(const CCurrentSiegeScope&) = delete;
    CCurrentSiegeScope& operator=(const CCurrentSiegeScope&) = delete;

private:
    CWarRecord* m_saved;
};

// The tactic ids the siege knows.
enum SiegeTacticId : int {
    TACTIC_RAPID_SHOT = 3,        // 連射
    TACTIC_VOLLEY_SHOT = 5,       // 迭射法
    TACTIC_SNIPE = 6,             // 狙擊
    TACTIC_CHAIN_SHOT = 8,        // 連環迭射
    TACTIC_BUTTERFLY = 11,        // 蝴蝶之陣
    TACTIC_FIRE_ROCKET = 15,      // 火箭
    TACTIC_LURE = 18,             // 虛誘掩殺
    TACTIC_THUNDER = 24,          // 霹靂炮
    TACTIC_GHOST_PLOT = 26,       // 鬼謀
    TACTIC_ASSASSINATE = 29,      // 刺殺
    TACTIC_GATE_BLAST = 30,       // 城門爆破
    TACTIC_REWARD = 31,           // 犒賞三軍
    TACTIC_STAND_FIRM = 33,       // 堅守
    TACTIC_FIGHT_HARD = 34,       // 奮鬥
    TACTIC_GENERAL_ASSAULT = 42,  // 總攻大號令
    TACTIC_FIRE_ARROW = 45,       // 火矢
    TACTIC_BROADSIDE = 46,        // 齊射
    TACTIC_ARROW_STORM = 47,      // 箭嵐
    TACTIC_WILD_VOLLEY = 48,      // 弓箭亂射
    TACTIC_REVILE = 49,           // 謾罵叫囂
    TACTIC_PROVOKE = 50,          // 挑釁
    TACTIC_CHEER = 51,            // 鼓舞
    TACTIC_THREATEN = 52,         // 恫喝
    TACTIC_INTIMIDATE = 53,       // 威嚇
    TACTIC_ENCOURAGE = 54,        // 激勵
    TACTIC_FORCE_ASSAULT = 55,    // 力攻
    TACTIC_FIRE_ATTACK = 56,      // 火攻
    TACTIC_TUNNEL = 57,           // 掘道攻城
    TACTIC_BOILING_WATER = 58,    // 沸水
    TACTIC_FALLING_ROCKS = 59,    // 落石
    TACTIC_URGENT_REPAIR = 60,    // 火急修補
};

// 1 for the 31 tactics a siege knows; 0 for field-only tactics and ids
// outside 0..60.
int bIsSiegeTactic(int tactic);

// ------------------------------------------------------------ checks

// The message that refuses the tactic to the unit now (0 when it may be
// used): the weather, then the tactic's own conditions, then, when the
// unit's planned tactic is this one, its stored target (refused with -1, no
// message). Nothing is shown.
int nGetSiegeTacticRefusal(const CWarRecord& record, int slot, int tactic, int testPlanned);
// 1 usable, 0 not. With explain the reason of a refusal is shown and the
// tactics without target ask for a confirmation; without explain only the
// repair's refusal is shown, and a planned tactic's target is tested too.
int CanUseSiegeTactic(CWarRecord& record, int slot, int tactic, int explain);
// The tactic's target codes (at most 20) in their order; their count.
int ListSiegeTacticTargets(const CWarRecord& record, int slot, int tactic, int* out);
// Carries out the unit's planned tactic; non-zero when it decided the fight.
int ExecuteSiegeTactic(CWarRecord& record, int slot, int tactic);
// The catalogue entry of a tactic's picture: 1003 + tactic; 1118 above 60.
inline int TacticIndexToCatalogueId(int tactic) { return tactic >= 0 && tactic <= 60 ? 1003 + tactic : 1118; }

// ------------------------------------------------ the computer's choice

// The chosen target code; 39 when count is 0. Only the first 39 codes count.
int ChooseSiegeTacticTarget(const CWarRecord& record, int slot, int tactic, const int* codes, int count);
int PickSiegeVolleyTarget(const CWarRecord& record, int slot, const int* codes, int count);
int PickSiegeUnitTarget(const CWarRecord& record, int slot, const int* codes, int count);
uint32_t GetSiegeUnitTargetScore(const CWarRecord& record, int slot);

// ------------------------------------------------------ strike routines
// Each returns non-zero when the strike decided the fight (a work fell, a
// main side's commander was beaten).

// The damage a strike of strength `power` does to a work held with
// `resistance`, with the scaled strike factor k2, before it is capped by the
// work's durability; divisor 0 for an assault, 1 + the work distance for a
// shot.
int nGetWorkStrikeDamage(int power, int resistance, int k2, double divisor);

// The strike factor: the work form within 1..241, the unit form within 1..401.
int nDrawWorkStrikeFactor(int attackerTroops);
int nDrawUnitStrikeFactor(int targetTroops, int attackerTroops);
int AssaultSiegeWork(CWarRecord& record, int slot, int work, int mode, int percent);
int ShootSiegeWork(CWarRecord& record, int slot, int work, int percent);
int VolleySiegeUnits(CWarRecord& record, int slot, const int* targets, int count, int kindFlag, int heavyFlag,
                     int percent);
int ShootSiegeUnit(CWarRecord& record, int slot, int target, int percent);
int BombardSiegeUnit(CWarRecord& record, int slot, int target, int percent);
int BombardSiegeUnits(CWarRecord& record, int slot, const int* targets, int count, int percent);
int DropOnSiegeUnits(CWarRecord& record, int slot, const int* targets, int count, int boiling, int percent);
// The fire rockets' shot: the unit form scaled by 24/10, the loss of a
// tower ship's shot, a battleship's bombardment or a plain shot otherwise.
int StrikeSiegeUnitWithRockets(CWarRecord& record, int slot, int target);

// ------------------------------------------------------------ effects

// The handler of one tactic for the user's unit; 0 for a tactic without one.
int RunSiegeTacticEffect(CWarRecord& record, int slot, int tactic);
// The days a stance set by the unit lasts: ("軍學" level + 4) mod 16.
int nGetSiegeStanceDays(int militaryLevel);
