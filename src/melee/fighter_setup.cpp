/*
 * Builds the starting state of a fight's slots: who stands where, with which weapon, armour,
 * level, techniques, figure and values. SetUp ties the record to a party and fills slots 0 to 6
 * through FillSlot, which runs the choosing and computing methods in turn and stores each result.
 * Later methods read what earlier ones stored, so side and person come first, then weapon, then
 * level. ReplaceFighter refills one slot by the same path, while MakeClones copies a filled one. A
 * slot of side 0 counts as empty and gets neutral values.
 */
#include "melee/fighter_setup.h"

#include "engine/app.h"
#include "engine/base.h"
#include "melee/fight_party.h"
#include "melee/fight_queries.h"
#include "melee/fight_grounds.h"
#include "melee/fight_record.h"
#include "ui/image_library.h"
#include "engine/surface.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr int kArmourKind = 6;
constexpr int kSpotDraws = 1024;

bool Occupied(const CFightRecord& r, int slot) { return slot >= 0 && slot < FIGHT_SLOT_COUNT && r.GetSide(slot) != 0; }
int Encounter(const CFightRecord& r) { return r.pParty ? r.pParty->nEncounter : 109; }
int Ground(const CFightRecord& r) { return r.pParty ? r.pParty->nGround : 9; }
bool EncounterIsContest(const CFightRecord& r) { return Encounter(r) >= 14 && Encounter(r) <= 16; }
bool HasPersonRecord(int person) { return person >= 0 && person < 1060; }
// Every person 0..1099 has his own handle; the generic opponents' hold
// their class and base word.
CPerson& PersonOf(int person) { return GetAnyPersonById(person); }
bool IsTheProtagonist(int person) { return HasPersonRecord(person) && PersonOf(person).IsProtagonist(); }
bool IsFixedMaster(int person) { return person == 296 || person == 487; }

// Persons from 1000 up get their might from the slot's level, 20 at level 0 and 80 at level 3, so
// their level must be stored before this is called.
int Might(const CFightRecord& r, int slot) {
    const int person = r.GetPerson(slot);
    if (person < 1000) return PersonOf(person).nGetAbility(1);
    return (r.GetLevel(slot) + 1) * 20;
}

int GradeOf(int item) { return item >= 0 && item < FIGHT_NO_ITEM ? GetItemById(item).GetGrade() : 0; }

// ScoreItemOfKind receives nothing but the item, so the wanted kind reaches it through this
// variable, which must be set before a query that uses that scorer.
int g_scoreKind = 0;
uint32_t ScoreItemOfKind(CItem& item) {
    return item.GetKind() == g_scoreKind ? static_cast<uint32_t>(item.GetGrade()) : 0;
}

// The person's own best item of the kind, else a random one of any owner;
// 600 when the world has none.
int PickItemOfKind(int person, int kind) {
    static std::vector<uint32_t> found(ITEM_COUNT);
    g_scoreKind = kind;
    // GetItemQueryBest takes no argument and belongs to the query just made, so no other query may
    // come between.
    if (person < 1000 && QueryItems(found, 0, 0, ScoreItemOfKind, person) > 0) return GetItemQueryBest();
    const int count = QueryItems(found, 0, 0, ScoreItemOfKind, FIGHT_NO_PERSON);
    if (count <= 0) return FIGHT_NO_ITEM;
    return static_cast<int>(found[Rand(static_cast<uint16_t>(count))]);
}

int GenericWeaponKind(int person) {
    switch (person) {
    case 1069:
    case 1086:
    case 1087:
    case 1088:
    case 1089:
    case 1094:
    case 1097:
    case 1099: return 1;
    case 1073:
    case 1079: {
        const int r = Rand(100);
        return r < 70 ? 2 : r < 90 ? 3 : 4;
    }
    case 1083: return Rand(100) < 90 ? 0 : 5;
    case 1092: return Rand(100) < 70 ? 2 : 3;
    default: return 0;
    }
}

// Bit n lies in byte n / 8: 65 is bit 1 of byte 8. Nine bytes have room for 0 to 71.
void SetBit(uint8_t bits[9], int n) { bits[n / 8] = static_cast<uint8_t>(bits[n / 8] | 1 << (n % 8)); }

// Figure kinds by class row pattern: side 1, side 1 with bit 6, side 2, ...
const uint8_t kFigureKinds[9][6] = {
    {0, 1, 2, 10, 2, 10},  {9, 1, 5, 10, 5, 10}, {14, 1, 4, 10, 4, 10}, {12, 13, 3, 6, 3, 6},  {9, 1, 11, 10, 5, 10},
    {0, 1, 11, 10, 2, 10}, {0, 1, 8, 10, 8, 10}, {0, 1, 11, 10, 7, 10}, {0, 1, 11, 10, 8, 10},
};

int FigurePattern(int cls) {
    switch (cls) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 19:
    case 20:
    case 21:
    case 42:
    case 43: return 0;
    case 5:
    case 6:
    case 7:
    case 8:
    case 22:
    case 23: return 1;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 30:
    case 37: return 2;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 44: return 3;
    case 24:
    case 25: return 4;
    case 27: return 6;
    case 33:
    case 34: return 7;
    case 46: return 8;
    default: return 5;
    }
}

}  // namespace

// Kinds with a full set add the weapon kind to their base; the others have figures of their own
// for some weapons and borrow the rest. Kind 8 has 33 and 34 for weapons 0 and 5, and with weapon
// 3 it gives 15, which is kind 2's figure. An unknown kind gives 63.
int FighterFigureOf(int c, int w) {
    static const int kBase[15] = {0, 6, 12, 18, 21, 22, 28, 31, 33, 35, 41, 44, 45, 51, 57};
    switch (c) {
    case 0:
    case 1:
    case 2:
    case 5:
    case 9:
    case 12:
    case 13:
    case 14: return w > 5 ? 63 : kBase[c] + w;
    case 3: return w >= 2 && w <= 4 ? 18 + w - 2 : 12 + w;
    case 4: return w == 1 ? 21 : 22 + w;
    case 6:
    case 10:
        if (w == 0 || w == 1) return 41 + w;
        if (w >= 2 && w <= 4) return 28 + w - 2;
        return w == 5 ? 43 : 63;
    case 7: return w == 0 || w == 1 ? 31 + w : 22 + w;
    case 8: return w == 0 ? 33 : w == 5 ? 34 : 12 + w;
    case 11: return w == 0 ? 44 : 12 + w;
    default: return 63;
    }
}

// k matters only for persons from 1000 up: 6 leaves the weapon kind to GenericWeaponKind, another
// value is the kind itself.
int CFightRecord::nChooseWeapon(int slot, int k) {
    if (!Occupied(*this, slot)) return FIGHT_NO_ITEM;
    const int person = GetPerson(slot);
    if (IsTheProtagonist(person)) return GetProtagonistTable().GetEquippedWeapon();
    int w = 0;
    if (person < 1000) {
        CPerson& p = PersonOf(person);
        if (EncounterIsContest(*this)) {
            // Might times skill picks the contest weapon: might 60 with skill level 1 gives 120,
            // so kind 3. Above 150 it is kind 2, and up to 90 the person keeps his usual kind.
            const int v = Might(*this, slot) * (p.GetSkillLevel(7) + 1);
            w = v > 150 ? 2 : v < 91 ? p.GetWeapon() : 3;
        } else {
            w = p.GetWeapon();
        }
    } else {
        w = k == 6 ? GenericWeaponKind(person) : k;
    }
    return PickItemOfKind(person, w);
}

int CFightRecord::nChooseArmour(int slot) {
    if (!Occupied(*this, slot)) return FIGHT_NO_ITEM;
    const int person = GetPerson(slot);
    if (IsTheProtagonist(person)) return GetProtagonistTable().GetEquippedArmour();
    return PickItemOfKind(person, kArmourKind);
}

int CFightRecord::nChooseLevel(int slot) {
    if (!Occupied(*this, slot)) return 0;
    const int person = GetPerson(slot);
    if (person < 1000) {
        CPerson& p = PersonOf(person);
        const bool me = IsTheProtagonist(person);
        switch (GetSlotWeaponKind(slot)) {
        case 0:
        case 1: return IsFixedMaster(person) && !me ? 5 : p.GetSkillLevel(5);
        case 2:
        // In a contest, persons other than the protagonist fight one level above their skill, but
        // not above 4.
        case 3: return EncounterIsContest(*this) && !me ? std::min(p.GetSkillLevel(7) + 1, 4) : p.GetSkillLevel(7);
        case 4: return p.GetSkillLevel(2);
        case 5: return p.GetSkillLevel(4);
        default: return 0;
        }
    }
    if (person < 1060) return 0;
    // Halved with rounding up: 5 and 6 give level 3, and 7 gives 4.
    if (person == 1082 && slot == 1) return (GetProtagonistTable().GetBits2To4() + 1) / 2;
    switch (person) {
    case 1060:
    case 1069:
    case 1074:
    case 1081:
    case 1083:
    case 1084:
    case 1091:
    case 1098: return 1;
    case 1073:
    case 1079:
    case 1082:
    case 1090:
    case 1093:
    case 1097: return 2;
    case 1071:
    case 1092:
    case 1099: return 3;
    default: return 0;
    }
}

// Persons below 1060 bring their recorded techniques, to which a contest adds; the rest get theirs
// from person number, level and weapon, largely by chance. Two calls for the same slot may differ,
// so the result has to be stored, not asked for again.
void CFightRecord::GetTechniqueSet(int slot, uint8_t bits[9]) {
    std::memset(bits, 0, 9);
    if (!Occupied(*this, slot)) return;
    const int person = GetPerson(slot);
    const int w = GetSlotWeaponKind(slot);
    if (person < 1060) {
        CPerson& p = PersonOf(person);
        if (const PersonExtraRecord* extra = p.GetExtraRecord()) std::memcpy(bits, extra->techniques, 9);
        if (!EncounterIsContest(*this) || IsTheProtagonist(person)) return;
        // Zero to skill level + 1 draws. A repeated draw sets the same bit again, so there may be
        // fewer new techniques than draws, and weapon kinds other than 2 and 3 gain none in this
        // loop.
        const int n = Rand(static_cast<uint16_t>(p.GetSkillLevel(7) + 2));
        static const int kKnife[5] = {19, 25, 26, 36, 37};
        static const int kGreat[3] = {20, 21, 29};
        static const int kAny[8] = {39, 41, 55, 56, 57, 58, 59, 63};
        for (int i = 0; i < n; ++i) {
            if (w == 2) SetBit(bits, kKnife[Rand(5)]);
            else if (w == 3) SetBit(bits, kGreat[Rand(3)]);
        }
        SetBit(bits, kAny[Rand(8)]);
        return;
    }
    const int level = GetLevel(slot);
    if (level >= 2) {
        if (Chance(50)) SetBit(bits, 49);
        if (Chance(50)) SetBit(bits, 52);
    }
    switch (person) {
    case 1069:
    case 1086:
    case 1087:
    case 1088:
    case 1089:
    case 1094:
        if (slot == 1) SetBit(bits, 65);
        break;
    case 1073:
    case 1079:
        if (Chance(50)) SetBit(bits, 55);
        break;
    case 1082:
        if (slot == 1) {
            const int kind = GetProtagonistTable().GetBits2To4();
            if (kind == 5) {
                SetBit(bits, 40);
                if (Chance(50)) SetBit(bits, 3);
            } else if (kind == 6) {
                SetBit(bits, 8);
                if (Chance(50)) SetBit(bits, 30);
            } else if (kind == 7) {
                SetBit(bits, 6);
                if (Chance(50)) SetBit(bits, 7);
                if (Chance(50)) SetBit(bits, 31);
            }
        }
        break;
    case 1092:
        for (int t : {56, 59, 63, 58, 60, 39, 41})
            if (Chance(25)) SetBit(bits, t);
        if (Chance(50)) SetBit(bits, 55);
        break;
    case 1093: SetBit(bits, 5); break;
    default: break;
    }
    switch (w) {
    case 0:
        if (level >= 1 && Chance(30) && (person == 1098 || person == 1083 || person == 1093)) SetBit(bits, 66);
        if (level >= 2) SetBit(bits, 0);
        if (level >= 3) SetBit(bits, 1);
        break;
    case 1:
        if (level >= 2) SetBit(bits, 17);
        if (level >= 3) SetBit(bits, 18);
        break;
    case 2:
        if (level >= 2) {
            if (Chance(50)) SetBit(bits, 25);
            if (Chance(50)) SetBit(bits, 19);
        }
        if (level >= 3) {
            if (Chance(50)) SetBit(bits, 36);
            if (Chance(50)) SetBit(bits, 37);
        }
        break;
    case 3:
        if (Chance(50)) SetBit(bits, 20);
        break;
    case 4:
        if (Chance(50)) SetBit(bits, 22);
        break;
    case 5:
        if (level >= 2 && Chance(50)) SetBit(bits, 24);
        break;
    default: break;
    }
}

int CFightRecord::nChooseFigure(int slot) {
    if (!Occupied(*this, slot)) return FIGHT_NO_FIGURE;
    const int person = GetPerson(slot);
    int c = 11;
    if (person != 1082) {
        CPerson& p = PersonOf(person);
        const int cls = p.GetClass();
        // Classes past the table take class 0's figure kinds.
        const int row = cls >= 0 && cls <= 46 ? FigurePattern(cls) : 0;
        const int side = std::clamp(GetSide(slot), 1, 3);
        // Two columns a side: side 2 with bit 6 set reads column 3. The clamp keeps the index
        // inside the six columns.
        c = kFigureKinds[row][(side - 1) * 2 + (p.GetBaseBit6() ? 1 : 0)];
    }
    return FighterFigureOf(c, GetSlotWeaponKind(slot));
}

int CFightRecord::nComputeAttack(int slot) {
    if (!Occupied(*this, slot)) return 0;
    static const int kFactor[8] = {5, 5, 2, 3, 4, 3, 0, 0};
    const int person = GetPerson(slot);
    const int w = GetSlotWeaponKind(slot);
    int title = 0;
    if (HasPersonRecord(person) && w <= 5) {
        static const int kBonus[4] = {30, 10, 3, 1};
        // The titles tested for weapon kind w are 4w to 4w + 3, so kind 2 tests 8 to 11. The first
        // one held ends the search, and bonuses do not add up.
        const int b = 3 + 4 * w;
        for (int i = 0; i < 4; ++i)
            if (PersonOf(person).HoldsTitle(b - 3 + i)) {
                title = kBonus[i];
                break;
            }
    }
    // Dividing last keeps the precision of the integer product. Level 2, might 60, grade 7 and
    // kind 0 give 91 * 20 * 5 / 200 = 45, then 46 with the 1 added below.
    const int base =
        (GetLevel(slot) * 15 + Might(*this, slot) + 1) * (GradeOf(GetWeaponItem(slot)) + 13) * kFactor[w] / 200;
    return std::clamp(base + (IsFixedMaster(person) ? 22 : 1) + title, 0, 150);
}

int CFightRecord::nComputeDefence(int slot) {
    if (!Occupied(*this, slot)) return 0;
    const int person = GetPerson(slot);
    int d = 3;
    // On ground 2 the divisor rises from 3 to 4, which costs about a quarter of the defence,
    // unless the protagonist's flag or the person's class exempts him.
    if (Ground(*this) == 2) {
        if (IsTheProtagonist(person)) {
            if (!GetProtagonistTable().IsFlag54Set(1)) d = 4;
        } else {
            const int cls = PersonOf(person).GetClass();
            if (!(cls >= 19 && cls <= 23) && cls != 46) d = 4;
        }
    }
    return FighterDefenceOf(GradeOf(GetArmourItem(slot)), Might(*this, slot), d, IsFixedMaster(person));
}

int FighterDefenceOf(int armourGrade, int might, int divisor, int fixedMaster) {
    // Grade 7 and might 60 give 60 with divisor 3 and 45 with divisor 4, before the bonus. The
    // divisor must not be 0.
    const int value = std::max(1, (armourGrade + 13) * might * 3 / (divisor * 20));
    return std::clamp(value + (fixedMaster ? 30 : 1), 0, 150);
}

int FighterSpeedOfMight(int might) { return std::clamp(might / 2 + 40, 0, 100); }

int CFightRecord::nComputePrecision(int slot) {
    if (!Occupied(*this, slot)) return 0;
    static const int kFactor[8] = {10, 7, 1, 7, 3, 2, 0, 0};
    // At grade 7, kind 0 reaches the cap with 10 * 20 / 2 = 100, while kind 2 gets 10.
    return std::clamp(kFactor[GetSlotWeaponKind(slot)] * (GradeOf(GetWeaponItem(slot)) + 13) / 2, 0, 100);
}

int CFightRecord::nComputeSpeed(int slot) {
    if (!Occupied(*this, slot)) return 0;
    return FighterSpeedOfMight(Might(*this, slot));
}

int CFightRecord::nComputeHealth(int slot) {
    if (!Occupied(*this, slot)) return 0;
    const int person = GetPerson(slot);
    if (IsTheProtagonist(person)) return std::clamp(PersonOf(person).nGetHealth() * 100, 0, 10000);
    if (HasPersonRecord(person) && PersonOf(person).bIsIll()) return 5000;
    return 10000;
}

int CFightRecord::nChooseStyle(int slot) {
    if (!Occupied(*this, slot)) return 0;
    // Slot 1 is the ally, yet it is the protagonist's jobs and work that can give him style 0. The
    // level tested is the ally's own, already stored.
    if (slot == 1) {
        CPerson& me = PersonOf(GetProtagonistId());
        if ((me.HasJob(34) || me.HasJob(65)) && ((me.GetStatusWord() >> 15) & 3) != 3 && GetLevel(1) < 3) return 0;
        if (IsProtagonistOnWork10()) return 0;
    }
    switch (GetSlotWeaponKind(slot)) {
    case 0:
    case 1:
    case 3: return 2;
    case 2:
    case 4:
    case 5: return 1;
    default: return 10;
    }
}

CPoint CFightRecord::GetStartPoint(int slot) {
    const int g = Ground(*this);
    if (g < 0 || g > 8) return {};
    const FightGroundPoints& points = kFightGrounds[g];
    if (slot == 0) return points.player;
    if (slot == 1) return points.ally;
    // Ground 1 ties slots 2 to 6 to a point each; on the other grounds the point is drawn from
    // ten.
    if (g == 1 && slot >= 2 && slot <= 6) return points.enemies[slot - 2];
    for (int draw = 0;; ++draw) {
        const CPoint p = points.enemies[Rand(10)];
        bool taken = false;
        // Only lower slots are compared, so slots must be filled in ascending order to keep
        // fighters apart.
        for (int s = 0; s < slot && !taken; ++s) taken = Occupied(*this, s) && GetPos(s) == p;
        // After 1024 repeats a taken point is accepted, so the loop ends even when no point is
        // free.
        if (!taken || draw >= kSpotDraws) return p;
        g_App.bPumpMessage();
    }
}

// The order matters. The weapon comes first, because level, techniques, figure and the computed
// values depend on its kind; the level follows, because techniques, attack, style and points read
// it. The caller must have set side and person. The facing is left alone, since it depends on
// where the others stand.
void CFightRecord::FillSlot(int slot, int k) {
    if (slot < 0 || slot >= FIGHT_SLOT_COUNT) return;
    CFightRecord& r = *this;
    r.SetWeaponItem(slot, nChooseWeapon(slot, k));
    r.SetArmourItem(slot, nChooseArmour(slot));
    r.SetLevel(slot, nChooseLevel(slot));
    uint8_t bits[9];
    GetTechniqueSet(slot, bits);
    r.SetTechniqueBits(slot, bits);
    r.SetFigure(slot, nChooseFigure(slot));
    r.SetAttack(slot, nComputeAttack(slot));
    r.SetDefence(slot, nComputeDefence(slot));
    r.SetPrecision(slot, nComputePrecision(slot));
    r.SetSpeed(slot, nComputeSpeed(slot));
    r.SetHealth(slot, nComputeHealth(slot));
    r.SetPoints(slot, r.GetLevelCapped(slot));
    r.SetAttackMod(slot, 0);
    r.SetDefenceMod(slot, 0);
    r.SetPrecisionMod(slot, 0);
    r.SetSpeedMod(slot, 0);
    for (int i = 0; i < 5; ++i) r.SetStatus(slot, i, 0);
    const CPoint start = GetStartPoint(slot);
    r.SetPos(slot, start.x, start.y);
    r.SetDest(slot, 0, 0);
    r.SetDestFacing(slot, 0);
    r.SetStyle(slot, nChooseStyle(slot));
    r.SetTargetSlot(slot, FIGHT_NO_SLOT);
    r.SetLure(slot, 0, 0);
    r.SetAction(slot, 0);
    r.SetTechnique(slot, 0);
    r.SetTechniqueTarget(slot, FIGHT_NO_SLOT);
    r.SetAim(slot, 0, 0);
}

void CFightRecord::ReplaceFighter(int slot, int person, int k) {
    if (slot < 0 || slot >= FIGHT_SLOT_COUNT) return;
    const int side = GetSide(slot);
    // The side must be set before FillSlot, which treats side 0 as an empty slot. Sides 1 and 2
    // stay; any other value becomes 3.
    if (side != 1 && side != 2) SetSide(slot, 3);
    SetPerson(slot, person);
    FillSlot(slot, k);
    SetRetired(slot, 0);
}

void CFightRecord::SetInitialFacings() {
    bool anyEnemy = false;
    for (int s = 2; s <= 6; ++s) anyEnemy = anyEnemy || Occupied(*this, s);
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        if (!Occupied(*this, s)) continue;
        int toward = FIGHT_NO_SLOT;
        if (GetSide(s) == 1) toward = 2;
        else if (GetSide(s) == 3) toward = 0;
        else if (anyEnemy) {
            // Draws until it hits an occupied slot; without the anyEnemy test this would never end
            // when slots 2 to 6 are empty.
            do toward = 2 + Rand(5);
            while (!Occupied(*this, toward));
        }
        if (toward != FIGHT_NO_SLOT) SetFacing(s, AngleBetweenSlots(s, toward));
    }
}

void CFightRecord::SetUp(CFightParty& party) {
    CFightRecord& r = *this;
    // Stored first, because FillSlot reads the encounter and the ground through pParty.
    r.pParty = &party;
    int me = GetProtagonistId();
    if (party.nEncounter == 108) me = GetCurrentDojoOwner();
    r.SetSide(0, 1);
    if (me < 1100 || me == FIGHT_NO_PERSON) r.SetPerson(0, me);
    FillSlot(0, 6);
    if (party.nAlly < 1100) r.SetSide(1, 2);
    r.SetPerson(1, party.nAlly);
    FillSlot(1, 6);
    for (int i = 0; i < 5; ++i) {
        const int slot = 2 + i;
        const int member = party.GetMember(i);
        if (member < 1100) r.SetSide(slot, 3);
        r.SetPerson(slot, member);
        FillSlot(slot, 6);
        // The picture bank holds five figure sets.
        std::set<int> figures;
        for (int s = 0; s < slot; ++s)
            if (IsFighterActive(s)) figures.insert(r.GetFigure(s));
        // Up to four figures in the lower slots leave room for this one's; with five in use the
        // slot is emptied again. That can happen only at slots 5 and 6, which have at least five
        // slots below them.
        if (figures.size() >= 5) r.ClearSlot(slot);
    }
    SetInitialFacings();
    r.SetMerit(0);
    auto mask = std::make_unique<CSurface>();
    // The mask must be read before the move below, which leaves the local pointer null. If the
    // image does not load, only this reading is skipped, and the record still takes ownership of
    // the surface.
    if (LoadArchiveImage(mask.get(), FIGHT_WALK_MASK_IMAGE_BASE + party.nGround, 0)) r.SetGroundMaskFrom(*mask);
    r.pGroundMask = std::move(mask);
}

void CFightRecord::MakeClones(int slot, int n) {
    if (slot < 0 || slot >= FIGHT_SLOT_COUNT || n < 1 || n > 3) return;
    // Percent chance, by number of clones, that the original changes places with a new copy. The
    // original then keeps its first spot about as often as any one of the copies takes it: 0.58 *
    // 0.58 is about 1/3 with two clones, and 0.63 cubed about 1/4 with three.
    static const int kSwap[4] = {0, 50, 42, 37};
    CFightRecord& r = *this;
    const bool enemy = IsEnemyFighter(slot) != 0;
    for (int i = 0; i < n; ++i) {
        // Clones of enemies go to slots 10 to 12 and others to 7 to 9, overwriting what was there.
        const int copy = (enemy ? 10 : 7) + i;
        r.slots[copy] = r.slots[slot];
        r.SetClone(copy, 1);
        r.SetAction(copy, 0);
        // Read again for each clone, because an earlier swap may have moved the original.
        const CPoint from = r.GetPos(slot);
        const CPoint spot = RandomSpotNear(from.x, from.y);
        if (Chance(static_cast<uint32_t>(kSwap[n]))) {
            r.SetPos(slot, spot.x, spot.y);
            r.SetPos(copy, from.x, from.y);
        } else {
            r.SetPos(copy, spot.x, spot.y);
        }
        // A clone of a side 1 fighter joins side 2, so the side copied with the slot has to be
        // replaced.
        r.SetSide(copy, enemy ? 3 : 2);
    }
}
