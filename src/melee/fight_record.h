// The fight record: the thirteen fighter slots of one melee fight (0 the
// player's fighter, 1 the ally, 2..6 the opponents with 2 their leader, 7..9
// and 10..12 clones of either side), the party descriptor it was set up from,
// the ground's walk mask and the player's merit. Every accessor takes a slot
// index; setters ignore an index of 13 or more and values out of their
// bounds, getters answer the empty values.
#pragma once

#include "engine/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFightParty;
class CSurface;

constexpr int FIGHT_SLOT_COUNT = 13;
constexpr int FIGHT_NO_SLOT = 13;
constexpr int FIGHT_NO_PERSON = 1101;
constexpr int FIGHT_NO_ITEM = 600;
constexpr int FIGHT_NO_FIGURE = 63;
constexpr int FIGHT_GROUND_WIDTH = 800;
constexpr int FIGHT_GROUND_HEIGHT = 600;

struct FighterPoint {
    uint16_t x, y;
};

struct FighterSlot {
    uint16_t nPerson;
    uint16_t nWeaponItem;
    uint16_t nArmourItem;
    uint16_t nHealth;
    FighterPoint ptPos;
    uint16_t nFacing;
    FighterPoint ptDest;
    uint16_t nDestFacing;
    FighterPoint ptLure;
    FighterPoint ptAim;
    uint8_t techniqueBits[9];
    uint8_t nFigure;
    // Bits 0..2 level, 3 clone, 4..5 side, 6 retired.
    uint8_t flags;
    uint8_t nAttack;
    uint8_t nDefence;
    uint8_t nPrecision;
    uint8_t nSpeed;
    // The percent modifiers of the four values. Blessings store powers up
    // to 255, so they are kept wider than a byte.
    int16_t nAttackMod, nDefenceMod, nPrecisionMod, nSpeedMod;
    uint8_t nStatus[5];
    uint8_t nPoints;
    uint8_t nStyle;
    uint8_t nTargetSlot;
    uint8_t nAction;
    uint8_t nTechnique;
    uint8_t nTechniqueTarget;
};

class CFightRecord {
public:
    CFightRecord();
    ~CFightRecord();

    void ClearSlot(int slot);

    int GetPerson(int slot) const;
    void SetPerson(int slot, int person);
    int GetWeaponItem(int slot) const;
    void SetWeaponItem(int slot, int item);
    int GetArmourItem(int slot) const;
    void SetArmourItem(int slot, int item);
    int GetHealth(int slot) const;
    void SetHealth(int slot, int health);
    // Health + delta, at most 10000; at least 0 with allowZero, else 1.
    void AddHealth(int slot, int delta, int allowZero);

    CPoint GetPos(int slot) const;
    void SetPos(int slot, int x, int y);
    CPoint GetDest(int slot) const;
    void SetDest(int slot, int x, int y);
    CPoint GetLure(int slot) const;
    void SetLure(int slot, int x, int y);
    CPoint GetAim(int slot) const;
    void SetAim(int slot, int x, int y);
    int GetFacing(int slot) const;
    void SetFacing(int slot, int angle);
    int GetDestFacing(int slot) const;
    void SetDestFacing(int slot, int angle);

    void SetTechniqueBits(int slot, const uint8_t bits[9]);
    int KnowsTechnique(int slot, int n) const;
    int GetFigure(int slot) const;
    void SetFigure(int slot, int figure);

    int GetLevel(int slot) const;
    void SetLevel(int slot, int level);
    // min(level, 4); 0 for an empty slot.
    int GetLevelCapped(int slot) const;
    int GetSide(int slot) const;
    void SetSide(int slot, int side);
    int IsClone(int slot) const;
    void SetClone(int slot, int on);
    int IsRetired(int slot) const;
    void SetRetired(int slot, int on);

    int GetAttack(int slot) const;
    void SetAttack(int slot, int value);
    int GetDefence(int slot) const;
    void SetDefence(int slot, int value);
    int GetPrecision(int slot) const;
    void SetPrecision(int slot, int value);
    int GetSpeed(int slot) const;
    void SetSpeed(int slot, int value);
    int GetAttackMod(int slot) const;
    void SetAttackMod(int slot, int mod);
    int GetDefenceMod(int slot) const;
    void SetDefenceMod(int slot, int mod);
    int GetPrecisionMod(int slot) const;
    void SetPrecisionMod(int slot, int mod);
    int GetSpeedMod(int slot) const;
    void SetSpeedMod(int slot, int mod);
    // (modifier + 100) x base / 100.
    int nGetAttack(int slot) const;
    int nGetDefence(int slot) const;
    int nGetPrecision(int slot) const;
    int nGetSpeed(int slot) const;

    // Counters 0 stunned, 1 poisoned, 2 lured, 3 provoked, 4 recovering.
    int GetStatus(int slot, int counter) const;
    void SetStatus(int slot, int counter, int value);
    void DecStatus(int slot, int counter);
    int HasStatus(int slot, int counter) const;

    int GetPoints(int slot) const;
    void SetPoints(int slot, int points);
    // 2, 2, 4, 6, 8, 8 by level.
    int nGetMaxPoints(int slot) const;
    int AddPoints(int slot, int delta);

    int GetStyle(int slot) const;
    void SetStyle(int slot, int style);
    int GetTargetSlot(int slot) const;
    void SetTargetSlot(int slot, int target);
    int GetTechniqueTarget(int slot) const;
    void SetTechniqueTarget(int slot, int target);
    int GetAction(int slot) const;
    void SetAction(int slot, int action);
    int GetTechnique(int slot) const;
    void SetTechnique(int slot, int n);

    int GetMerit() const { return nMerit; }
    void SetMerit(int merit);
    void AddMerit(int delta);

    // Setting up from a party descriptor: who stands in which slot, each
    // fighter's weapon, armour, level, techniques, figure, values, health,
    // style, start point and facing (the party kept by pointer, the ground's
    // walk mask loaded), and the clones a fighter makes.
    void SetUp(CFightParty& party);
    // Derives every value of one slot; weapon kind 0..5, or 6 to choose it
    // by person.
    void FillSlot(int slot, int weaponKind);
    void ReplaceFighter(int slot, int person, int weaponKind);
    CPoint GetStartPoint(int slot);
    void SetInitialFacings();
    // n = 1..3 copies of the slot's fighter.
    void MakeClones(int slot, int n);
    // The derivations, each the empty value for an empty slot.
    int nChooseWeapon(int slot, int weaponKind);
    int nChooseArmour(int slot);
    int nChooseLevel(int slot);
    void GetTechniqueSet(int slot, uint8_t bits[9]);
    int nChooseFigure(int slot);
    int nComputeAttack(int slot);
    int nComputeDefence(int slot);
    int nComputePrecision(int slot);
    int nComputeSpeed(int slot);
    int nComputeHealth(int slot);
    int nChooseStyle(int slot);

    // The walk mask as a plane of 800 x 600 bits, 100 bytes a row, the most
    // significant bit first; a set bit is a point a fighter may stand on.
    int HasGroundMask() const { return maskBits.empty() ? 0 : 1; }
    void SetGroundBits(std::vector<uint8_t> bits);
    // Takes the mask from an 8-bit picture: a non-zero index is walkable.
    void SetGroundMaskFrom(const CSurface& picture);
    int GetGroundBit(int x, int y) const;

    FighterSlot slots[FIGHT_SLOT_COUNT];
    CFightParty* pParty = nullptr;
    std::unique_ptr<CSurface> pGroundMask;
    uint16_t nMerit = 0;

private:
    FighterSlot* Slot(int slot);
    const FighterSlot* Slot(int slot) const;
    std::vector<uint8_t> maskBits;
};

CFightRecord* GetFightRecord();
// Makes the record when there is none; a second call keeps it.
CFightRecord* CreateFightRecord();
void FreeFightRecord();

int IsFighterStanding(int slot);
// Occupied, standing and not retired.
int IsFighterActive(int slot);
int IsPlayerFighter(int slot);
int IsAllyFighter(int slot);
int IsEnemyFighter(int slot);
int IsCloneFighter(int slot);
// 0..5 by the slot's weapon item; 7 for none or a slot out of range.
int GetSlotWeaponKind(int slot);
// Some slot 7..12 holds an occupied, standing clone that is not an opponent
// of the slot.
int HasActiveClone(int slot);
