/*
 * Keeps the state of one melee fight behind a single global pointer and answers questions about
 * it. Accessors reach a fighter through one bounds check on the slot index, so a bad index reads
 * as an empty slot and writes nothing. Setters drop an out-of-range value and keep the old one,
 * while the Add functions clamp the sum instead. The free functions at the end read the same
 * global record, so until CreateFightRecord has run they answer 0, or 7 for a weapon kind. A
 * second part of the state is the ground's walk mask, replaced as a whole and read one point at a
 * time.
 */
#include "melee/fight_record.h"

#include "engine/surface.h"
#include "melee/fight_queries.h"
#include "world/item_table.h"

#include <algorithm>
#include <cstring>

namespace {
// Owned here: CreateFightRecord fills it and FreeFightRecord deletes it, so a pointer obtained
// earlier must not be kept across the freeing.
CFightRecord* g_pFightRecord = nullptr;
// The four masks split FighterSlot::flags without overlapping, and each setter must clear and set
// its own bits only. A level 3 clone of side 2 is stored as 0x03 | 0x08 | 0x20 = 0x2B.
constexpr uint8_t kLevelBits = 0x07;
constexpr uint8_t kCloneBit = 0x08;
constexpr uint8_t kSideBits = 0x30;
constexpr uint8_t kRetiredBit = 0x40;
constexpr int kMaskStride = FIGHT_GROUND_WIDTH / 8;

// Each coordinate is checked by itself: storing (1030, 200) keeps the old x and changes y. The
// limit of 1024 is wider than the 800 x 600 ground, so a stored point need not lie on it.
void StorePoint(FighterPoint& p, int x, int y) {
    if (x >= 0 && x < 1024) p.x = static_cast<uint16_t>(x);
    if (y >= 0 && y < 1024) p.y = static_cast<uint16_t>(y);
}
CPoint PointOf(const FighterPoint& p) { return CPoint{p.x, p.y}; }
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

// The slots array has no initialiser of its own, so this loop gives every slot its first defined
// contents.
CFightRecord::CFightRecord() {
    for (int i = 0; i < FIGHT_SLOT_COUNT; ++i) ClearSlot(i);
}

// Defined here rather than in the header because destroying the unique_ptr to CSurface needs the
// complete type, which the header only forward-declares.
CFightRecord::~CFightRecord() = default;

FighterSlot* CFightRecord::Slot(int slot) { return slot >= 0 && slot < FIGHT_SLOT_COUNT ? &slots[slot] : nullptr; }
const FighterSlot* CFightRecord::Slot(int slot) const {
    return slot >= 0 && slot < FIGHT_SLOT_COUNT ? &slots[slot] : nullptr;
}

// Zeroing gives side 0, which is what marks a slot as empty; the fields set afterwards are those
// whose empty value is not 0. The memset relies on FighterSlot staying a plain struct.
void CFightRecord::ClearSlot(int slot) {
    FighterSlot* s = Slot(slot);
    if (!s) return;
    std::memset(s, 0, sizeof *s);
    s->nPerson = FIGHT_NO_PERSON;
    s->nWeaponItem = s->nArmourItem = FIGHT_NO_ITEM;
    s->nFigure = FIGHT_NO_FIGURE;
    // 10 is outside the 0..9 that SetStyle accepts, as the action 4 below is outside SetAction's
    // 0..3, so those setters cannot bring back the empty value; clearing the slot does.
    s->nStyle = 10;
    s->nTargetSlot = FIGHT_NO_SLOT;
    s->nAction = 4;
    s->nTechniqueTarget = FIGHT_NO_SLOT;
}

int CFightRecord::GetPerson(int slot) const { return Slot(slot) ? Slot(slot)->nPerson : FIGHT_NO_PERSON; }
// 1100 is refused although 1101, the empty value, is accepted.
void CFightRecord::SetPerson(int slot, int person) {
    if (FighterSlot* s = Slot(slot); s && (InRange(person, 0, 1099) || person == FIGHT_NO_PERSON))
        s->nPerson = static_cast<uint16_t>(person);
}
int CFightRecord::GetWeaponItem(int slot) const { return Slot(slot) ? Slot(slot)->nWeaponItem : FIGHT_NO_ITEM; }
void CFightRecord::SetWeaponItem(int slot, int item) {
    if (FighterSlot* s = Slot(slot); s && InRange(item, 0, FIGHT_NO_ITEM)) s->nWeaponItem = static_cast<uint16_t>(item);
}
int CFightRecord::GetArmourItem(int slot) const { return Slot(slot) ? Slot(slot)->nArmourItem : FIGHT_NO_ITEM; }
void CFightRecord::SetArmourItem(int slot, int item) {
    if (FighterSlot* s = Slot(slot); s && InRange(item, 0, FIGHT_NO_ITEM)) s->nArmourItem = static_cast<uint16_t>(item);
}
int CFightRecord::GetHealth(int slot) const { return Slot(slot) ? Slot(slot)->nHealth : 0; }
// Refuses instead of clamping: 10001 leaves the old health, where AddHealth would stop at 10000.
void CFightRecord::SetHealth(int slot, int health) {
    if (FighterSlot* s = Slot(slot); s && InRange(health, 0, 10000)) s->nHealth = static_cast<uint16_t>(health);
}
// With 30 health and a delta of -50 the result is 0 when allowZero is set and 1 otherwise. Without
// allowZero the floor also lifts a slot that stood at 0 to 1.
void CFightRecord::AddHealth(int slot, int delta, int allowZero) {
    FighterSlot* s = Slot(slot);
    if (!s) return;
    s->nHealth = static_cast<uint16_t>(std::clamp(s->nHealth + delta, allowZero ? 0 : 1, 10000));
}

CPoint CFightRecord::GetPos(int slot) const { return Slot(slot) ? PointOf(Slot(slot)->ptPos) : CPoint{0, 0}; }
void CFightRecord::SetPos(int slot, int x, int y) {
    if (FighterSlot* s = Slot(slot)) StorePoint(s->ptPos, x, y);
}
CPoint CFightRecord::GetDest(int slot) const { return Slot(slot) ? PointOf(Slot(slot)->ptDest) : CPoint{0, 0}; }
void CFightRecord::SetDest(int slot, int x, int y) {
    if (FighterSlot* s = Slot(slot)) StorePoint(s->ptDest, x, y);
}
CPoint CFightRecord::GetLure(int slot) const { return Slot(slot) ? PointOf(Slot(slot)->ptLure) : CPoint{0, 0}; }
void CFightRecord::SetLure(int slot, int x, int y) {
    if (FighterSlot* s = Slot(slot)) StorePoint(s->ptLure, x, y);
}
CPoint CFightRecord::GetAim(int slot) const { return Slot(slot) ? PointOf(Slot(slot)->ptAim) : CPoint{0, 0}; }
void CFightRecord::SetAim(int slot, int x, int y) {
    if (FighterSlot* s = Slot(slot)) StorePoint(s->ptAim, x, y);
}
int CFightRecord::GetFacing(int slot) const { return Slot(slot) ? Slot(slot)->nFacing : 0; }
// Whole degrees that the caller has already wrapped: 360 or -90 is ignored, not turned into 0 or
// 270.
void CFightRecord::SetFacing(int slot, int angle) {
    if (FighterSlot* s = Slot(slot); s && InRange(angle, 0, 359)) s->nFacing = static_cast<uint16_t>(angle);
}
int CFightRecord::GetDestFacing(int slot) const { return Slot(slot) ? Slot(slot)->nDestFacing : 0; }
void CFightRecord::SetDestFacing(int slot, int angle) {
    if (FighterSlot* s = Slot(slot); s && InRange(angle, 0, 359)) s->nDestFacing = static_cast<uint16_t>(angle);
}

// The array parameter is really a pointer, so the size comes from the field; the caller must
// supply nine readable bytes.
void CFightRecord::SetTechniqueBits(int slot, const uint8_t bits[9]) {
    if (FighterSlot* s = Slot(slot)) std::memcpy(s->techniqueBits, bits, sizeof s->techniqueBits);
}
// Least significant bit first, the reverse of the walk mask: n = 13 is bit 5 of byte 1. The 70
// techniques leave the top two bits of the ninth byte unread.
int CFightRecord::KnowsTechnique(int slot, int n) const {
    const FighterSlot* s = Slot(slot);
    if (!s || n < 0 || n >= 70) return 0;
    return (s->techniqueBits[n / 8] >> (n % 8)) & 1;
}
int CFightRecord::GetFigure(int slot) const { return Slot(slot) ? Slot(slot)->nFigure : FIGHT_NO_FIGURE; }
void CFightRecord::SetFigure(int slot, int figure) {
    if (FighterSlot* s = Slot(slot); s && InRange(figure, 0, 63)) s->nFigure = static_cast<uint8_t>(figure);
}

int CFightRecord::GetLevel(int slot) const { return Slot(slot) ? Slot(slot)->flags & kLevelBits : 0; }
void CFightRecord::SetLevel(int slot, int level) {
    if (FighterSlot* s = Slot(slot); s && InRange(level, 0, 5))
        s->flags = static_cast<uint8_t>((s->flags & ~kLevelBits) | level);
}
// Emptiness is judged by side, not by level, so a level left in a slot without a side reads as 0.
int CFightRecord::GetLevelCapped(int slot) const { return GetSide(slot) ? std::min(GetLevel(slot), 4) : 0; }
int CFightRecord::GetSide(int slot) const { return Slot(slot) ? (Slot(slot)->flags & kSideBits) >> 4 : 0; }
// Side 2 is stored as 0x20. Setting side 0 makes the slot count as empty but leaves its other
// fields; ClearSlot resets them all.
void CFightRecord::SetSide(int slot, int side) {
    if (FighterSlot* s = Slot(slot); s && InRange(side, 0, 3))
        s->flags = static_cast<uint8_t>((s->flags & ~kSideBits) | side << 4);
}
int CFightRecord::IsClone(int slot) const { return Slot(slot) && (Slot(slot)->flags & kCloneBit) ? 1 : 0; }
void CFightRecord::SetClone(int slot, int on) {
    if (FighterSlot* s = Slot(slot)) s->flags = static_cast<uint8_t>(on ? s->flags | kCloneBit : s->flags & ~kCloneBit);
}
int CFightRecord::IsRetired(int slot) const { return Slot(slot) && (Slot(slot)->flags & kRetiredBit) ? 1 : 0; }
// Leaves health and side alone, so a retired fighter still passes IsFighterStanding but not
// IsFighterActive.
void CFightRecord::SetRetired(int slot, int on) {
    if (FighterSlot* s = Slot(slot))
        s->flags = static_cast<uint8_t>(on ? s->flags | kRetiredBit : s->flags & ~kRetiredBit);
}

int CFightRecord::GetAttack(int slot) const { return Slot(slot) ? Slot(slot)->nAttack : 0; }
void CFightRecord::SetAttack(int slot, int value) {
    if (FighterSlot* s = Slot(slot); s && InRange(value, 0, 150)) s->nAttack = static_cast<uint8_t>(value);
}
int CFightRecord::GetDefence(int slot) const { return Slot(slot) ? Slot(slot)->nDefence : 0; }
void CFightRecord::SetDefence(int slot, int value) {
    if (FighterSlot* s = Slot(slot); s && InRange(value, 0, 150)) s->nDefence = static_cast<uint8_t>(value);
}
int CFightRecord::GetPrecision(int slot) const { return Slot(slot) ? Slot(slot)->nPrecision : 0; }
void CFightRecord::SetPrecision(int slot, int value) {
    if (FighterSlot* s = Slot(slot); s && InRange(value, 0, 100)) s->nPrecision = static_cast<uint8_t>(value);
}
int CFightRecord::GetSpeed(int slot) const { return Slot(slot) ? Slot(slot)->nSpeed : 0; }
void CFightRecord::SetSpeed(int slot, int value) {
    if (FighterSlot* s = Slot(slot); s && InRange(value, 0, 100)) s->nSpeed = static_cast<uint8_t>(value);
}

int CFightRecord::GetAttackMod(int slot) const { return Slot(slot) ? Slot(slot)->nAttackMod : 0; }
// Modifiers have no range check, unlike the base values; negative ones are kept, and the value is
// narrowed to 16 bits.
void CFightRecord::SetAttackMod(int slot, int mod) {
    if (FighterSlot* s = Slot(slot)) s->nAttackMod = static_cast<int16_t>(mod);
}
int CFightRecord::GetDefenceMod(int slot) const { return Slot(slot) ? Slot(slot)->nDefenceMod : 0; }
void CFightRecord::SetDefenceMod(int slot, int mod) {
    if (FighterSlot* s = Slot(slot)) s->nDefenceMod = static_cast<int16_t>(mod);
}
int CFightRecord::GetPrecisionMod(int slot) const { return Slot(slot) ? Slot(slot)->nPrecisionMod : 0; }
void CFightRecord::SetPrecisionMod(int slot, int mod) {
    if (FighterSlot* s = Slot(slot)) s->nPrecisionMod = static_cast<int16_t>(mod);
}
int CFightRecord::GetSpeedMod(int slot) const { return Slot(slot) ? Slot(slot)->nSpeedMod : 0; }
void CFightRecord::SetSpeedMod(int slot, int mod) {
    if (FighterSlot* s = Slot(slot)) s->nSpeedMod = static_cast<int16_t>(mod);
}
// Multiplying before dividing keeps the precision, and the quotient is truncated: base 90 with
// modifier 25 gives 11250 / 100 = 112. The result is not held to the base's bound, so base 150
// with modifier 255 gives 532.
int CFightRecord::nGetAttack(int slot) const { return (GetAttackMod(slot) + 100) * GetAttack(slot) / 100; }
int CFightRecord::nGetDefence(int slot) const { return (GetDefenceMod(slot) + 100) * GetDefence(slot) / 100; }
int CFightRecord::nGetPrecision(int slot) const { return (GetPrecisionMod(slot) + 100) * GetPrecision(slot) / 100; }
int CFightRecord::nGetSpeed(int slot) const { return (GetSpeedMod(slot) + 100) * GetSpeed(slot) / 100; }

int CFightRecord::GetStatus(int slot, int counter) const {
    return Slot(slot) && InRange(counter, 0, 4) ? Slot(slot)->nStatus[counter] : 0;
}
void CFightRecord::SetStatus(int slot, int counter, int value) {
    if (FighterSlot* s = Slot(slot); s && InRange(counter, 0, 4) && InRange(value, 0, 10))
        s->nStatus[counter] = static_cast<uint8_t>(value);
}
// The test for a positive count matters because the counter is an unsigned byte and would go from
// 0 to 255.
void CFightRecord::DecStatus(int slot, int counter) {
    if (FighterSlot* s = Slot(slot); s && InRange(counter, 0, 4) && s->nStatus[counter] > 0) --s->nStatus[counter];
}
int CFightRecord::HasStatus(int slot, int counter) const { return GetStatus(slot, counter) > 0 ? 1 : 0; }

int CFightRecord::GetPoints(int slot) const { return Slot(slot) ? Slot(slot)->nPoints : 0; }
// Accepts up to 8 at any level; the level's own maximum is applied only by AddPoints.
void CFightRecord::SetPoints(int slot, int points) {
    if (FighterSlot* s = Slot(slot); s && InRange(points, 0, 8)) s->nPoints = static_cast<uint8_t>(points);
}
int CFightRecord::nGetMaxPoints(int slot) const {
    // Eight entries because the level field has three bits, so any value it can hold stays inside
    // the table, even though SetLevel stops at 5.
    static const int kMax[8] = {2, 2, 4, 6, 8, 8, 8, 8};
    return Slot(slot) ? kMax[GetLevel(slot)] : 0;
}
// Returns the new total, not the change. A level 2 slot set to 8 points drops to 4 on
// AddPoints(slot, 1), since the sum is clamped to that level's maximum.
int CFightRecord::AddPoints(int slot, int delta) {
    FighterSlot* s = Slot(slot);
    if (!s) return 0;
    s->nPoints = static_cast<uint8_t>(std::clamp(s->nPoints + delta, 0, nGetMaxPoints(slot)));
    return s->nPoints;
}

int CFightRecord::GetStyle(int slot) const { return Slot(slot) ? Slot(slot)->nStyle : 10; }
void CFightRecord::SetStyle(int slot, int style) {
    if (FighterSlot* s = Slot(slot); s && InRange(style, 0, 9)) s->nStyle = static_cast<uint8_t>(style);
}
int CFightRecord::GetTargetSlot(int slot) const { return Slot(slot) ? Slot(slot)->nTargetSlot : FIGHT_NO_SLOT; }
// 13 is accepted as well, and clears the target.
void CFightRecord::SetTargetSlot(int slot, int target) {
    if (FighterSlot* s = Slot(slot); s && InRange(target, 0, 13)) s->nTargetSlot = static_cast<uint8_t>(target);
}
int CFightRecord::GetTechniqueTarget(int slot) const {
    return Slot(slot) ? Slot(slot)->nTechniqueTarget : FIGHT_NO_SLOT;
}
void CFightRecord::SetTechniqueTarget(int slot, int target) {
    if (FighterSlot* s = Slot(slot); s && InRange(target, 0, 13)) s->nTechniqueTarget = static_cast<uint8_t>(target);
}
int CFightRecord::GetAction(int slot) const { return Slot(slot) ? Slot(slot)->nAction : 4; }
void CFightRecord::SetAction(int slot, int action) {
    if (FighterSlot* s = Slot(slot); s && InRange(action, 0, 3)) s->nAction = static_cast<uint8_t>(action);
}
// 0 is also a valid technique number, so this answer alone does not tell an invalid slot from
// technique 0.
int CFightRecord::GetTechnique(int slot) const { return Slot(slot) ? Slot(slot)->nTechnique : 0; }
void CFightRecord::SetTechnique(int slot, int n) {
    if (FighterSlot* s = Slot(slot); s && InRange(n, 0, 69)) s->nTechnique = static_cast<uint8_t>(n);
}

void CFightRecord::SetMerit(int merit) {
    if (InRange(merit, 0, 10000)) nMerit = static_cast<uint16_t>(merit);
}
void CFightRecord::AddMerit(int delta) { nMerit = static_cast<uint16_t>(std::clamp(nMerit + delta, 0, 10000)); }

// Forces the plane to exactly 60000 bytes: missing rows become not walkable and surplus bytes are
// cut. Even an empty vector therefore counts as a mask afterwards.
void CFightRecord::SetGroundBits(std::vector<uint8_t> bits) {
    bits.resize(static_cast<size_t>(kMaskStride) * FIGHT_GROUND_HEIGHT, 0);
    maskBits = std::move(bits);
}

// Builds the plane aside and then replaces the old mask whole. The point (13, 2) goes to byte 2 x
// 100 + 1 = 201 under the mask 0x80 >> 5 = 0x04, which GetGroundBit reads back with a shift of 2.
void CFightRecord::SetGroundMaskFrom(const CSurface& picture) {
    std::vector<uint8_t> bits(static_cast<size_t>(kMaskStride) * FIGHT_GROUND_HEIGHT, 0);
    for (int y = 0; y < FIGHT_GROUND_HEIGHT; ++y)
        for (int x = 0; x < FIGHT_GROUND_WIDTH; ++x)
            if (picture.GetPixelIndex(CPoint{x, y}) != 0)
                bits[static_cast<size_t>(y) * kMaskStride + static_cast<size_t>(x / 8)] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
    maskBits = std::move(bits);
}

// Without a mask no point is walkable. Both functions that set the mask leave it at full size, so
// the range checks on x and y are enough to keep the index inside it.
int CFightRecord::GetGroundBit(int x, int y) const {
    if (maskBits.empty() || !InRange(x, 0, FIGHT_GROUND_WIDTH - 1) || !InRange(y, 0, FIGHT_GROUND_HEIGHT - 1)) return 0;
    return (maskBits[static_cast<size_t>(y) * kMaskStride + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
}

CFightRecord* GetFightRecord() { return g_pFightRecord; }

// Returns null when the allocation fails, so the result needs checking. An existing record comes
// back with its contents as they are, not cleared.
CFightRecord* CreateFightRecord() {
    if (!g_pFightRecord) g_pFightRecord = new (std::nothrow) CFightRecord();
    return g_pFightRecord;
}

void FreeFightRecord() {
    delete g_pFightRecord;
    // Resetting the pointer lets the queries below answer as for no fight, and lets the next
    // CreateFightRecord make a fresh record.
    g_pFightRecord = nullptr;
}

namespace {
const CFightRecord* FightRecordRecord() { return g_pFightRecord; }
}  // namespace

// Looks at health alone: neither the side nor the retired bit is asked.
int IsFighterStanding(int slot) { return FightRecordRecord() && FightRecordRecord()->GetHealth(slot) != 0 ? 1 : 0; }
int IsFighterActive(int slot) {
    const CFightRecord* r = FightRecordRecord();
    return r && r->GetSide(slot) != 0 && r->GetHealth(slot) != 0 && !r->IsRetired(slot) ? 1 : 0;
}
// These three tests fix the meaning of the side field: 1 player, 2 ally, 3 enemy. They say nothing
// of health or retirement.
int IsPlayerFighter(int slot) { return FightRecordRecord() && FightRecordRecord()->GetSide(slot) == 1 ? 1 : 0; }
int IsAllyFighter(int slot) { return FightRecordRecord() && FightRecordRecord()->GetSide(slot) == 2 ? 1 : 0; }
int IsEnemyFighter(int slot) { return FightRecordRecord() && FightRecordRecord()->GetSide(slot) == 3 ? 1 : 0; }
int IsCloneFighter(int slot) { return FightRecordRecord() ? FightRecordRecord()->IsClone(slot) : 0; }

int GetSlotWeaponKind(int slot) {
    const CFightRecord* r = FightRecordRecord();
    if (!r || slot < 0 || slot >= FIGHT_SLOT_COUNT) return 7;
    const int item = r->GetWeaponItem(slot);
    // Stops the no-item marker 600 before the item table is asked for it.
    if (item >= FIGHT_NO_ITEM) return 7;
    return GetItemById(item).GetWeaponKind();
}

// The retired bit is not consulted, unlike in IsFighterActive. For the player's slot a standing
// clone of side 1 or 2 counts and one of side 3 does not; for an enemy slot it is the other way
// round. A standing clone asked about its own slot finds itself.
int HasActiveClone(int slot) {
    const CFightRecord* r = FightRecordRecord();
    if (!r) return 0;
    for (int i = 7; i < FIGHT_SLOT_COUNT; ++i)
        if (r->IsClone(i) && r->GetSide(i) != 0 && r->GetHealth(i) > 0 && !AreOpponents(slot, i)) return 1;
    return 0;
}
