/*
 * Keeps what each faction holds against every other: status, friendship, pact months and
 * grievance, plus its own funds, emblem and state word. CFactionTable owns the rows and Reset
 * hands each handle a pointer to its own, so Reset has to run before relations can be read or
 * stored. Some setters write just this faction's row, while ChangeRelation, ScriptChangeRelation,
 * SetFriendship and the "Both" setters write the other faction's row too. InitFromScenario clears
 * everything and then replays the scenario's entries through these same setters. MonthlyUpdate
 * lets grievances fade, runs pacts down and adds the yearly funds.
 */
#include "world/faction.h"

#include "engine/base.h"
#include "shell/ending_checks.h"
#include "shell/scenario_file.h"
#include "world/faction_tables.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// An all-zero row that the state, emblem and funds getters read when no row is wired, so they give
// 0 instead of following a null pointer.
const FactionRelationRecord kNoRow = {};

constexpr uint8_t STATUS_MASK = 0x03;
// Friendship sits above the two status bits in the same byte. Status 2 with friendship 10 is
// stored as 10 * 4 + 2 = 42. Five bits hold at most 31, so FRIENDSHIP_MAX can't be raised past
// that.
constexpr uint8_t FRIENDSHIP_MASK = 0x7C;
constexpr uint16_t STATE_TIMER_MASK = 0x0007;
constexpr uint16_t STATE_MODE_MASK = 0x0018;

// Pact months are kept just between two factions of one kind, and not between merchant houses. Two
// forces pass; a force and a mountain band do not.
bool SameKindPact(int a, int b) {
    int ka = GetFactionKind(a), kb = GetFactionKind(b);
    return ka == kb && ka != FACTION_KIND_MERCHANT_HOUSE && ka != FACTION_KIND_NONE;
}

bool BothForces(int a, int b) { return bIsForceFactionId(a) && bIsForceFactionId(b); }

// Gives the same tie as seen from the other side: SERVES and MASTER_OF swap, while NONE and ALLIED
// stay as they are.
int MirrorStatus(int status) {
    static const int kMirror[4] = {RELATION_NONE, RELATION_ALLIED, RELATION_MASTER_OF, RELATION_SERVES};
    return kMirror[status & 3];
}

}  // namespace

int CFaction::GetId() const { return GetFactionTable().GetIdOfFaction(this); }

int CFaction::nGetPower() const {
    const int x = GetId();
    if (!bIsValidFactionId(x)) return 0;
    // Castles are counted for every kind but the two bands, which count their own forts. The
    // mountain range ends where the sea forts begin, so place ids must keep that order.
    int first = 0, end = CASTLE_COUNT;
    if (bIsMountainBandFactionId(x)) first = FIRST_MOUNTAIN_FORT, end = FIRST_SEA_FORT;
    if (bIsWaterBandFactionId(x)) first = FIRST_SEA_FORT, end = PLACE_COUNT;
    // Summed in 64 bits and capped at INT32_MAX, so the total can't wrap to a negative strength.
    long long sum = 0;
    for (int id = first; id < end; ++id) {
        CPlace& place = GetPlaceById(id);
        if (place.IsHeld() && place.GetOwnerFactionId() == x) sum += place.GetSoldiers();
    }
    return static_cast<int>(std::min<long long>(sum, INT32_MAX));
}

FactionRelationRecord* CFaction::WritableRelations() const { return ::WritableRow(m_readOnly, m_relations); }

// ---------------------------------------------------------------- reading

int CFaction::GetRelationStatus(int x) const {
    if (!bIsValidFactionId(x) || !m_relations) return 0;
    return m_relations->relation[x] & STATUS_MASK;
}

int CFaction::GetRelationWithProtagonist() const {
    int f = GetProtagonistFactionId();
    if (!bIsValidFactionId(f)) return 0;
    // The protagonist's own faction gives 1, the same value as RELATION_ALLIED, so callers can't
    // tell the two apart from this result.
    if (f == GetId()) return 1;
    return GetRelationStatus(f);
}

int CFaction::GetFriendship(int x) const {
    if (!bIsValidFactionId(x) || !m_relations) return 0;
    return GetBits8(m_relations->relation[x], FRIENDSHIP_MASK);
}

// Distance from the starting friendship of 10: 14 gives 4, 7 gives -3. An invalid x gives -10, the
// same as a friendship of 0.
int CFaction::GetFriendshipOffset(int x) const {
    return bIsValidFactionId(x) ? GetFriendship(x) - FRIENDSHIP_START : -FRIENDSHIP_START;
}

// Three points make a level, so 0..20 becomes 0..6. An invalid x or the faction itself gives 3,
// which is also the level of the starting friendship (10 / 3).
int CFaction::GetFriendshipLevel(int x) const {
    if (!bIsValidFactionId(x) || x == GetId()) return 3;
    return GetFriendship(x) / 3;
}

int CFaction::GetAllianceTerm(int x) const {
    return bIsValidFactionId(x) && m_relations ? m_relations->pactMonths[x] : 0;
}

int CFaction::GetHostilityMonths(int x) const {
    if (!BothForces(GetId(), x) || !m_relations) return 0;
    return m_relations->pretext[x];
}

int CFaction::GetHostilityWithProtagonist() const {
    int f = GetProtagonistFactionId();
    if (f == GetId()) return 0;
    return GetHostilityMonths(f);
}

// Looks in this faction's own row for an active force that it serves. The lowest id wins, and a
// master that is no longer active is passed over.
int CFaction::GetMasterForce() const {
    for (int y = 0; y < FORCE_COUNT; ++y)
        if (GetFactionById(y).IsActive() && GetRelationStatus(y) == RELATION_SERVES) return y;
    return FACTION_NONE;
}

// Finds the first active mountain band that serves this force: MASTER_OF in this row means that
// the band is the servant.
int CFaction::GetServedBand() const {
    if (!IsForce()) return FACTION_NONE;
    for (int y = 0; y < FACTION_COUNT; ++y) {
        CFaction& band = GetFactionById(y);
        if (band.IsMountainBand() && band.IsActive() && GetRelationStatus(y) == RELATION_MASTER_OF) return y;
    }
    return FACTION_NONE;
}

namespace {
// 0 when some active faction of x's kind, other than x and `self`, stands to x
// in the given status.
int NoOtherOfStatus(int self, int x, int status) {
    if (!bIsValidFactionId(x)) return 1;
    CFaction& fx = GetFactionById(x);
    int kind = GetFactionKind(x);
    for (int z = 0; z < FACTION_COUNT; ++z) {
        if (z == x || z == self || GetFactionKind(z) != kind) continue;
        if (GetFactionById(z).IsActive() && fx.GetRelationStatus(z) == status) return 0;
    }
    return 1;
}
}  // namespace

// The status is read from x's row, so MASTER_OF finds factions that serve x, and SERVES on the
// next line finds those that x serves. This faction itself is left out of the search, and an
// invalid x gives 1.
int CFaction::HasNoOtherVassal(int x) const { return NoOtherOfStatus(GetId(), x, RELATION_MASTER_OF); }
int CFaction::HasNoOtherMaster(int x) const { return NoOtherOfStatus(GetId(), x, RELATION_SERVES); }

// Any tie, even an alliance, rules unfriendliness out. Otherwise level 2 or less counts, which is
// friendship 0..8. With grand policy 2 and a head of ambition 60 or more the limit is level 3,
// friendship 0..11, so the starting value of 10 already counts as unfriendly.
int CFaction::IsUnfriendlyTowards(int x) const {
    if (x == GetId()) return 0;
    if (bIsValidFactionId(x) && GetRelationStatus(x) != 0) return 0;
    int threshold = 2;
    int head = GetHeadId();
    if (GetGrandPolicy() == 2 && head >= 0 && head < PERSON_BOUND && bIsPersonId(head) &&
        GetPerson(head).GetAmbition() >= 60)
        threshold = 3;
    return GetFriendshipLevel(x) <= threshold ? 1 : 0;
}

// ---------------------------------------------------------------- writing

void CFaction::StoreRelationStatus(int x, int status) {
    if (FactionRelationRecord* row = WritableRelations())
        SetBits8(row->relation[x], static_cast<uint32_t>(status), STATUS_MASK);
}

void CFaction::StoreFriendship(int x, int v) {
    if (FactionRelationRecord* row = WritableRelations())
        SetBits8(row->relation[x], static_cast<uint32_t>(v), FRIENDSHIP_MASK);
}

// Writes this faction's side; the caller must set the matching status in x's row. Friendship, pact
// months and grievance stay as they were.
void CFaction::SetRelationStatus(int x, int status) {
    if (!bIsValidFactionId(x) || m_readOnly) return;
    int self = GetId();
    StoreRelationStatus(x, status);
    if (status == RELATION_SERVES && !IsMerchantHouse()) {
        for (int y = 0; y < FORCE_COUNT; ++y) {
            if (y == x || y == self) continue;
            int s = GetRelationStatus(y);
            // A force that starts to serve gives up every tie to other forces, alliances and
            // vassals included; a band gives up just its other masters. Both rows are cleared. The
            // nested calls pass NONE, which skips this block, so the recursion stops at one level.
            bool drop = IsForce() ? s != 0 : s == RELATION_SERVES;
            if (!drop) continue;
            SetRelationStatus(y, RELATION_NONE);
            GetFactionById(y).SetRelationStatus(self, RELATION_NONE);
        }
    }
    // Runs as soon as this side is written. When ChangeRelation makes x a vassal, x's own row does
    // not say SERVES yet at this point.
    if (IsForce() && status == RELATION_MASTER_OF) CheckUnificationEnding(self);
}

// Changes a tie on both sides with its consequences: vassals move first, then both rows are set,
// then a master and vassal get at least friendship level 1. NONE and ALLIED return early and leave
// friendship alone.
void CFaction::ChangeRelation(int x, int status) {
    int self = GetId();
    if (x == self || !bIsValidFactionId(x) || m_readOnly) return;
    // A faction that becomes a vassal hands its own vassals to its new master
    // before it breaks its other ties, or they would be lost with them.
    if (status == RELATION_MASTER_OF) TransferVassals(x, self);
    if (status == RELATION_SERVES) TransferVassals(self, x);
    SetRelationStatus(x, status);
    if (status < 0 || status > 3) return;
    CFaction& other = GetFactionById(x);
    switch (status) {
    case RELATION_NONE:
    case RELATION_ALLIED: other.SetRelationStatus(self, status); return;
    case RELATION_SERVES: other.SetRelationStatus(self, RELATION_MASTER_OF); break;
    case RELATION_MASTER_OF:
        other.SetRelationStatus(self, RELATION_SERVES);
        // For a band, SetRelationStatus cleared just its other masters, so this loop also ends its
        // alliances with active forces. A merchant house keeps its ties to other forces.
        if (!other.IsMerchantHouse()) {
            for (int y = 0; y < FORCE_COUNT; ++y) {
                if (y == x || y == self || !GetFactionById(y).IsActive()) continue;
                other.SetRelationStatus(y, RELATION_NONE);
                GetFactionById(y).SetRelationStatus(x, RELATION_NONE);
            }
        }
        break;
    }
    if (GetFriendshipLevel(x) == 0) SetFriendshipLevel(x, 1);
}

// If 5 is master of 8 and comes under 2, then 8 is cut from 5 in both rows and afterwards serves 2
// directly. Nothing happens unless both masters are forces.
void TransferVassals(int oldMaster, int newMaster) {
    if (!BothForces(oldMaster, newMaster)) return;
    CFaction& from = GetFactionById(oldMaster);
    CFaction& to = GetFactionById(newMaster);
    for (int z = 0; z < FACTION_COUNT; ++z) {
        if (z == oldMaster || z == newMaster || !bIsForceFactionId(z)) continue;
        if (from.GetRelationStatus(z) != RELATION_MASTER_OF) continue;
        CFaction& vassal = GetFactionById(z);
        from.SetRelationStatus(z, RELATION_NONE);
        vassal.SetRelationStatus(oldMaster, RELATION_NONE);
        to.SetRelationStatus(z, RELATION_MASTER_OF);
        vassal.SetRelationStatus(newMaster, RELATION_SERVES);
    }
}

// Unlike ChangeRelation, this hands no vassals over: the ties of the side that becomes a vassal
// are simply cut. The status is reduced to its low two bits, so 4 acts as NONE.
void CFaction::ScriptChangeRelation(int x, int status) {
    int self = GetId();
    if (x == self || !bIsValidFactionId(x) || m_readOnly) return;
    status &= 3;
    CFaction& other = GetFactionById(x);
    auto dropBoth = [](CFaction& a, int aId, CFaction& b, int bId) {
        a.SetRelationStatus(bId, RELATION_NONE);
        b.SetRelationStatus(aId, RELATION_NONE);
    };
    // An ally may not serve anyone, so both sides lose their masters first. That includes a bond
    // between the two themselves, which the new alliance then replaces.
    if (status == RELATION_ALLIED) {
        for (int y = 0; y < FORCE_COUNT; ++y) {
            CFaction& fy = GetFactionById(y);
            if (y != self && GetRelationStatus(y) == RELATION_SERVES) dropBoth(*this, self, fy, y);
            if (y != x && other.GetRelationStatus(y) == RELATION_SERVES) dropBoth(other, x, fy, y);
        }
    } else if (status == RELATION_SERVES) {
        // The tie to x is cut here as well and is written again below, so the final two
        // SetRelationStatus calls must come after these loops.
        for (int y = 0; y < FORCE_COUNT; ++y)
            if (y != self && GetFactionById(y).IsActive()) dropBoth(*this, self, GetFactionById(y), y);
    } else if (status == RELATION_MASTER_OF) {
        for (int y = 0; y < FORCE_COUNT; ++y)
            if (y != x && y != self && GetFactionById(y).IsActive()) dropBoth(other, x, GetFactionById(y), y);
    }
    SetRelationStatus(x, status);
    other.SetRelationStatus(self, MirrorStatus(status));
    if ((status == RELATION_SERVES || status == RELATION_MASTER_OF) && GetFriendshipLevel(x) == 0)
        SetFriendshipLevel(x, 1);
}

void CFaction::SetFriendship(int x, int v) {
    int self = GetId();
    if (x == self || !bIsValidFactionId(x) || m_readOnly) return;
    int status = GetRelationStatus(x);
    // Between master and vassal friendship can't fall under 3, the lowest value of level 1. Since
    // the status is read here, a bond must be ended before friendship can drop lower.
    if ((status == RELATION_SERVES || status == RELATION_MASTER_OF) && v < 3) v = 3;
    v = std::clamp(v, 0, FRIENDSHIP_MAX);
    StoreFriendship(x, v);
    // Stores straight into the other row. Calling SetFriendship there would call back here without
    // end.
    GetFactionById(x).StoreFriendship(self, v);
}

void CFaction::AddFriendship(int x, int n) { SetFriendship(x, std::min(GetFriendship(x) + n, FRIENDSHIP_MAX)); }
void CFaction::ReduceFriendship(int x, int n) { SetFriendship(x, std::max(GetFriendship(x) - n, 0)); }

void CFaction::SetFriendshipLevel(int x, int level) {
    int self = GetId();
    if (x == self || !bIsValidFactionId(x) || m_readOnly) return;
    int status = GetRelationStatus(x);
    if ((status == RELATION_SERVES || status == RELATION_MASTER_OF) && level <= 0) level = 1;
    // Stores the lowest value of the level: level 2 becomes 6. Level 7 would be 21 and is cut to
    // 20, which reads back as level 6.
    int v = std::clamp(level * 3, 0, FRIENDSHIP_MAX);
    StoreFriendship(x, v);
    GetFactionById(x).StoreFriendship(self, v);
}

void CFaction::SetAllianceTerm(int x, int months) {
    if (!bIsValidFactionId(x) || !SameKindPact(GetId(), x)) return;
    if (FactionRelationRecord* row = WritableRelations())
        row->pactMonths[x] = static_cast<uint8_t>(std::clamp(months, 0, 255));
}

void CFaction::SetAllianceTermBoth(int x, int months) {
    if (!bIsValidFactionId(x) || !SameKindPact(GetId(), x) || m_readOnly) return;
    SetAllianceTerm(x, months);
    GetFactionById(x).SetAllianceTerm(GetId(), months);
}

void CFaction::DecrementAllianceTermBoth(int x) {
    int term = GetAllianceTerm(x);
    if (term > 0) SetAllianceTermBoth(x, term - 1);
}

// A value outside 0..60 is ignored, not clamped, and the old one stays. Only this faction's row
// changes, so the two sides of a pair may hold different grievances.
void CFaction::SetHostilityMonths(int x, int v) {
    if (!BothForces(GetId(), x) || v < 0 || v > HOSTILITY_MAX) return;
    if (FactionRelationRecord* row = WritableRelations()) row->pretext[x] = static_cast<uint8_t>(v);
}

void CFaction::SetHostilityBoth(int x, int v) {
    if (!BothForces(GetId(), x) || m_readOnly) return;
    SetHostilityMonths(x, v);
    GetFactionById(x).SetHostilityMonths(GetId(), v);
}

void CFaction::AddHostilityMonths(int x, int n) {
    // Clamped before the call because SetHostilityMonths would refuse a larger value: 58 + 5 is
    // stored as 60. A negative n adds nothing.
    SetHostilityMonths(x, std::clamp(GetHostilityMonths(x) + std::max(n, 0), 0, HOSTILITY_MAX));
}

void CFaction::DecrementHostility(int x) {
    int v = GetHostilityMonths(x);
    if (v > 0) SetHostilityMonths(x, v - 1);
}

int CFaction::GetStateMode() const {
    return GetBits16((m_relations ? *m_relations : kNoRow).stateWord, STATE_MODE_MASK);
}
void CFaction::SetStateMode(int mode) {
    if (FactionRelationRecord* row = WritableRelations())
        SetBits16(row->stateWord, static_cast<uint32_t>(mode), STATE_MODE_MASK);
}
int CFaction::GetStateTimer() const {
    return GetBits16((m_relations ? *m_relations : kNoRow).stateWord, STATE_TIMER_MASK);
}
void CFaction::SetStateTimer(int n) {
    if (FactionRelationRecord* row = WritableRelations())
        SetBits16(row->stateWord, static_cast<uint32_t>(n), STATE_TIMER_MASK);
}
// Idle needs a timer of exactly 0. TickStateTimer stops at 1, so ticking alone does not make a
// faction idle.
int CFaction::IsStateIdle() const {
    int mode = GetStateMode();
    return mode != 2 && mode != 3 && GetStateTimer() == 0 ? 1 : 0;
}

void CFaction::TickStateTimer() {
    int mode = GetStateMode(), timer = GetStateTimer();
    // Counts 3, 2, 1 and then stays at 1; a timer of 0 is not started. Modes 2 and 3 hold the
    // timer where it is.
    if ((mode == 0 || mode == 1) && timer != 0) SetStateTimer(std::max(timer - 1, 1));
}

int CFaction::GetEmblemIndex() const { return (m_relations ? *m_relations : kNoRow).emblem; }
void CFaction::SetEmblemIndex(int n) {
    if (FactionRelationRecord* row = WritableRelations()) row->emblem = static_cast<uint8_t>(n);
}
int CFaction::GetFunds() const { return (m_relations ? *m_relations : kNoRow).funds; }
void CFaction::SetFunds(int n) {
    // The cap of 60000 also keeps the value within the 16-bit field.
    if (FactionRelationRecord* row = WritableRelations())
        row->funds = static_cast<uint16_t>(std::clamp(n, 0, FACTION_FUNDS_MAX));
}

// Resets status, friendship and pacts on both sides, but grievance in this row alone, so clearing
// a pair fully takes a reset of both factions. The emblem is kept.
void CFaction::ResetRelations() {
    int self = GetId();
    if (m_readOnly) return;
    for (int x = 0; x < FACTION_COUNT; ++x) {
        if (x == self) continue;
        CFaction& other = GetFactionById(x);
        SetRelationStatus(x, RELATION_NONE);
        other.SetRelationStatus(self, RELATION_NONE);
        SetFriendship(x, FRIENDSHIP_START);
        if (SameKindPact(self, x)) SetAllianceTermBoth(x, 0);
        if (BothForces(self, x)) SetHostilityMonths(x, 0);
    }
    if (FactionRelationRecord* row = WritableRelations()) {
        row->stateWord = 0;
        row->funds = 0;
    }
}

void CFaction::MonthlyRelationUpdate(int newYear) {
    int self = GetId();
    for (int x = 0; x < FACTION_COUNT; ++x) {
        if (x == self) continue;
        // Grievance fades by a month only while friendship is at least 3 (level 1). Each side
        // lowers its own row, so this runs for both members of a pair.
        if (GetFriendshipLevel(x) >= 1 && BothForces(self, x)) DecrementHostility(x);
        // The call lowers both rows, so just the higher id of a pair makes it. For 3 and 7 it
        // happens in 7's turn; without the test the pact would lose two months at a time.
        if (x < self) DecrementAllianceTermBoth(x);
    }
    if (newYear) {
        uint32_t funds = static_cast<uint32_t>(GetFunds());
        // Adds five percent, rounded down: 1000 becomes 1050, while 19 or less gains nothing.
        SetFunds(static_cast<int>(AddCapped(funds, funds * 5 / 100, FACTION_FUNDS_MAX)));
    }
}

// --------------------------------------------------------------- the table

void CFactionTable::Reset() {
    for (int f = 0; f < FACTION_COUNT; ++f) GetFaction(f).SetRelationRow(&m_rows[f]);
    // The fallback force shares row 0, so a lookup with an invalid id reads force 0's relations.
    GetForceTable().WireFallbackRelations(&m_rows[0]);
}

CFaction& CFactionTable::GetFaction(int id) {
    switch (GetFactionKind(id)) {
    case FACTION_KIND_FORCE: return GetForceTable().GetForce(id);
    case FACTION_KIND_MERCHANT_HOUSE: return GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(id));
    case FACTION_KIND_MOUNTAIN_BAND: return GetMountainBandTable().GetBand(FactionIdToMountainBandIndex(id));
    case FACTION_KIND_WATER_BAND: return GetWaterBandTable().GetBand(FactionIdToWaterBandIndex(id));
    default: return GetForceTable().GetFallbackForce();
    }
}

// The reverse of GetFaction. Handles live in a separate table for each kind, so the kind is asked
// first and that table's index is then turned into a faction id.
int CFactionTable::GetIdOfFaction(const CFaction* faction) const {
    if (!faction) return FACTION_NONE;
    if (faction->IsForce()) {
        int i = GetForceTable().GetForceIndex(static_cast<const CForce*>(faction));
        return bIsForceIdInRange(i) ? i : FACTION_NONE;
    }
    if (faction->IsMerchantHouse())
        return MerchantHouseIndexToFactionId(GetMerchantHouseTable().GetHouseIndex(faction));
    if (faction->IsMountainBand()) return MountainBandIndexToFactionId(GetMountainBandTable().GetBandIndex(faction));
    if (faction->IsWaterBand()) return WaterBandIndexToFactionId(GetWaterBandTable().GetBandIndex(faction));
    return FACTION_NONE;
}

int CFactionTable::InitFromScenario(CScenarioFile* file) {
    // Every faction is reset before an entry is read, even without a file, so old ties can't
    // affect the entries replayed below.
    for (int f = 0; f < FACTION_COUNT; ++f) GetFaction(f).ResetRelations();
    if (!file) return 0;
    // Chunk 5 holds statuses, 6 friendship levels and 7 one emblem byte per faction. A chunk of
    // size 0 is accepted; one that has a size but no data stops the load with 0.
    for (int chunk = 5; chunk <= 7; ++chunk) {
        const uint8_t* data = file->GetChunkData(chunk);
        uint32_t size = file->GetChunkSize(chunk);
        if (!data && size) return 0;
        if (chunk == 7) {
            for (uint32_t f = 0; f < size && f < FACTION_COUNT; ++f) m_rows[f].emblem = data[f];
            continue;
        }
        // Entries naming no faction are passed over.
        for (uint32_t at = 0; at + 3 <= size; at += 3) {
            int a = data[at], b = data[at + 1], value = data[at + 2];
            if (a == b || !bIsValidFactionId(a) || !bIsValidFactionId(b)) continue;
            // Entries act in order, with all of ChangeRelation's effects. After "5, 8, 3" force 5
            // is master of 8; a later "2, 5, 3" puts 5 under 2 and moves 8 to 2 as well.
            if (chunk == 5) GetFaction(a).ChangeRelation(b, value);
            else GetFaction(a).SetFriendshipLevel(b, value);
        }
    }
    return 1;
}

void CFactionTable::MonthlyUpdate() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    // DailyUpdate calls this on every update, so this test limits the work to the first step of a
    // month. Months count from 0, and month 0 brings the new year.
    if (h.day != 0 || h.quarter != 0) return;
    int newYear = h.month == 0 ? 1 : 0;
    for (int f = 0; f < FACTION_COUNT; ++f) {
        CFaction& faction = GetFaction(f);
        if (faction.IsActive()) faction.MonthlyRelationUpdate(newYear);
    }
}

CFaction& GetFactionById(int id) { return GetFactionTable().GetFaction(id); }
