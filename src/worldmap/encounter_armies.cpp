/*
 * Fills army slots 0 and 99 with ready-made opponents for a single battle. Each set-up function
 * describes its armies as ArmySpec values; BuildBlock turns a spec into an ArmyRecord, and the
 * slot's Restore reads that record as raw bytes. Pairs go through SetUpPair, which needs both
 * slots free, while the raider fleet is restored into slot 99 directly.
 */
#include "worldmap/encounter_armies.h"

#include "engine/base.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <algorithm>

namespace {

constexpr int kSlotA = 0;
constexpr int kSlotB = 99;
constexpr int kCastleNarrator = 1084;
constexpr int kPirateSpeaker = 1091;
constexpr int kSeaFortNarrator = 1098;
constexpr int kGenericOpponent = 122;
constexpr int kGenericRaider = 123;
constexpr int kTerrainLand = 0, kTerrainSea = 2;

// The set-ups fill this by position, so the order of the fields matters to all of them. The
// defaults from smallShips on describe a land army without ships or owner.
struct ArmySpec {
    int commander;
    int officer;
    int soldiers;
    int provisions;
    int warFunds;
    int morale;
    int training;
    int smallShips = 0;
    int largeShips = 0;
    int terrain = kTerrainLand;
    int owner = FACTION_NONE;
};

// The 72-byte block of an army ordered against `other`.
ArmyRecord BuildBlock(const ArmySpec& s, int other) {
    ArmyRecord block;
    ArmyTroopRecord::ClearWithOrder(block);
    ArmyTroopRecord& t = block.troops;
    t.officers[0] = static_cast<uint16_t>(s.commander);
    for (int i = 1; i < 5; ++i) t.officers[i] = static_cast<uint16_t>(s.officer);
    t.soldiers = static_cast<uint32_t>(s.soldiers);
    t.provisions = static_cast<uint32_t>(s.provisions);
    t.warFunds = static_cast<uint32_t>(s.warFunds);
    t.morale = static_cast<uint8_t>(s.morale);
    t.training = static_cast<uint8_t>(s.training);
    t.smallShips = static_cast<uint16_t>(s.smallShips);
    t.largeShips = static_cast<uint16_t>(s.largeShips);
    block.order = {ORDER_ATTACK_ARMY, ARMY_NONE, static_cast<uint16_t>(other)};
    // Bits 1 and 2 of the state word hold the terrain: sea, 2, is stored as 4. The other bits stay
    // as the clear left them.
    block.state.word = static_cast<uint16_t>((block.state.word & ~6) | ((s.terrain & 3) << 1));
    block.state.owner = static_cast<uint8_t>(s.owner);
    return block;
}

// Slot 0 from `a`, then slot 99 from `b`; undoes what it set up when a slot
// is busy or a restore fails.
int SetUpPair(const ArmySpec& a, const ArmySpec& b) {
    CArmy& first = GetArmyByIndex(kSlotA);
    CArmy& second = GetArmyByIndex(kSlotB);
    // Both slots are tested before either is written, so a busy slot 99 cannot leave a new army in
    // slot 0.
    if (first.IsActive() || second.IsActive()) return 0;
    const ArmyRecord blockA = BuildBlock(a, kSlotB);
    if (!first.Restore(reinterpret_cast<const uint8_t*>(&blockA))) return 0;
    const ArmyRecord blockB = BuildBlock(b, kSlotA);
    if (!second.Restore(reinterpret_cast<const uint8_t*>(&blockB))) {
        first.Deactivate();
        return 0;
    }
    return 1;
}

}  // namespace

int NavalDrillTeacherShips(int level) { return 500 + 50 * std::clamp(level, 0, 5); }

// Both sides carry ten soldiers to a ship, so the teacher's men grow with his fleet: at level 3 he
// gets 650 ships and 6500 men against 500 and 5000.
int SetUpNavalDrillArmies(int teacher) {
    const int me = GetProtagonistId();
    const int level = GetPersonOrTownspersonById(me).GetRawSkillLevel(3);
    const int own = 500, theirs = NavalDrillTeacherShips(level);
    ArmySpec a{me, kSeaFortNarrator, own * 10, 5000, 5000, 100, 100, own, 0, kTerrainSea};
    ArmySpec b{teacher, kSeaFortNarrator, theirs * 10, 5000, 5000, 100, 100, theirs, 0, kTerrainSea};
    return SetUpPair(a, b);
}

int SetUpLandDrillArmies(int teacher) {
    ArmySpec a{GetProtagonistId(), kCastleNarrator, 5000, 5000, 5000, 100, 100};
    ArmySpec b{teacher, kCastleNarrator, 5000, 5000, 5000, 100, 100};
    return SetUpPair(a, b);
}

int SetUpFortDrillArmies(int place) {
    // Bad ids are turned away before any place is looked up.
    if (!bIsValidPlaceId(place) || bIsTownId(place)) return 0;
    const CPlace& p = GetPlaceById(place);
    const int narrator = GetPlaceKindSpeaker(place);
    const int kind = GetFortKindOfPlace(place);
    // The fort kind doubles as the terrain value: kind 2 brings 500 small ships and is also passed
    // on as the sea terrain.
    const int ships = kind == kTerrainSea ? 500 : 0;
    const int owner = p.GetOwnerFactionId();
    ArmySpec a{GetProtagonistId(), narrator, 5000, 5000, 5000, p.GetMorale(), p.GetTraining(), ships, 0, kind, owner};
    ArmySpec b{narrator, narrator, 5000, 5000, 5000, p.GetMorale(), p.GetTraining(), ships, 0, kind, owner};
    return SetUpPair(a, b);
}

// The random draws come before SetUpPair tests the slots, so they are used up even when it answers
// 0.
int SetUpSeaEncounterArmies() {
    ArmySpec a{GetProtagonistId(), kSeaFortNarrator,         1000, 1000, 1000, 100, 100, 0, 10,
               kTerrainSea,        GetProtagonistFactionId()};
    // The two draws in this order: morale first, then training.
    const int morale = 100 + static_cast<int>(Rand(90));
    const int training = 50 + static_cast<int>(Rand(50));
    ArmySpec b{kPirateSpeaker, kPirateSpeaker,  1000, 1000, 1000, morale, training, 100, 0,
               kTerrainSea,    kGenericOpponent};
    return SetUpPair(a, b);
}

// The fleet is ordered against slot 0, which is neither tested nor filled here.
int SetUpSeaRaiderArmy() {
    CArmy& raider = GetArmyByIndex(kSlotB);
    if (raider.IsActive()) return 1;
    const ArmySpec s{kSeaFortNarrator, kSeaFortNarrator, 5000, 5000, 5000, 100, 100, 500, 0,
                     kTerrainSea,      kGenericRaider};
    const ArmyRecord block = BuildBlock(s, kSlotA);
    return raider.Restore(reinterpret_cast<const uint8_t*>(&block));
}
