/*
 * Keeps the merchant houses and martial sects as objects over rows of raw records, and moves both
 * along with the calendar. Reset wires an object to its row; scenario loading and row copying then
 * replace the record bytes under the same objects, and the setters pack or clamp values into them.
 * The house table's daily update runs the houses in use: branch counters fall monthly, the
 * protagonist's own house is managed branch by branch, and the others think on their turn in a
 * two-month cycle. On a month's first day it may then close a trade route.
 */
#include "world/house_tables.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "shell/scenario_file.h"
#include "sim/organisation_think.h"
#include "sim/simulate.h"
#include "ui/message_text.h"
#include "world/band_tables.h"
#include "world/commandery.h"
#include "world/goods.h"
#include "world/trade_routes.h"
#include "world/world_notices.h"
#include "world/force.h"
#include "world/organisation_heads.h"
#include "world/person.h"
#include "world/person_links.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
bool ValidBranch(int i) { return i >= 0 && i < BRANCH_COUNT; }

int TownRegion(int place) { return bIsTownId(place) ? GetTownById(place).GetRegion() : REGION_NONE; }

// The protagonist's state holds the name as raw bytes that are read in place as a HouseNameRecord,
// so the two layouts have to agree. The reference points into that state and shows later changes
// to it.
const HouseNameRecord& ProtagonistHouseName() {
    return *reinterpret_cast<const HouseNameRecord*>(GetProtagonistTable().State().houseName);
}
const SectNameRecord& ProtagonistSectName() {
    return *reinterpret_cast<const SectNameRecord*>(GetProtagonistTable().State().sectName);
}
}  // namespace

// ------------------------------------------------------------------- houses

int CMerchantHouse::nGetIndex() const { return GetMerchantHouseTable().GetHouseIndex(this); }

const HouseNameRecord& CMerchantHouse::GetNameRecord() const {
    int n = GetNameIndex();
    return n == HOUSE_NAME_OWN ? ProtagonistHouseName() : GetHouseNameRow(n);
}
std::string CMerchantHouse::GetNameText() const {
    return FixedText(GetNameRecord().name, sizeof GetNameRecord().name) + Big5("號");
}
std::string CMerchantHouse::GetNameRecordText() const {
    return FixedText(GetNameRecord().reading, sizeof GetNameRecord().reading);
}
CPerson* CMerchantHouse::GetHeadPerson() const {
    int head = GetHeadId();
    return bIsPersonId(head) ? &GetPerson(head) : nullptr;
}
// word90 is shared: bits 8 and 9 hold this type, bit 10 the flag set by BarTopMeritNotice, bits 11
// to 15 the name index. The masks make each of the three setters leave the other fields alone. A
// type of 5 is cut to two bits and stored as 1, while SetNameIndex refuses what does not fit its
// five bits.
void CMerchantHouse::SetCalcType(int n) {
    if (MerchantHouseRecord* r = Writable()) r->word90 = static_cast<uint16_t>((r->word90 & ~0x300) | ((n & 3) << 8));
}
void CMerchantHouse::SetNameIndex(int n) {
    if (n < 0 || n > 31) return;
    if (MerchantHouseRecord* r = Writable()) r->word90 = static_cast<uint16_t>((r->word90 & 0x7FF) | (n << 11));
}
void CMerchantHouse::BarTopMeritNotice() {
    if (MerchantHouseRecord* r = Writable()) r->word90 = static_cast<uint16_t>(r->word90 | 0x400);
}
// The houses think like the lords: only while the world's thinking is on.
void CMerchantHouse::Think() {
    if (bIsWorldThinking()) DecidePeriodically();
}

int CMerchantHouse::GetBranchFunds(int i) const {
    return m_record && ValidBranch(i) ? static_cast<int>(m_record->funds[i]) : 0;
}
// The floor at 0 comes before the cast to unsigned; a negative amount would otherwise turn into a
// huge one and be stored as the maximum.
void CMerchantHouse::SetBranchFunds(int i, int v) {
    if (!ValidBranch(i)) return;
    if (MerchantHouseRecord* r = Writable())
        r->funds[i] = std::min<uint32_t>(static_cast<uint32_t>(std::max(v, 0)), BRANCH_FUNDS_MAX);
}
void CMerchantHouse::AddBranchFunds(int i, int n) {
    SetBranchFunds(i, static_cast<int>(std::min<int64_t>(int64_t{GetBranchFunds(i)} + n, BRANCH_FUNDS_MAX)));
}
// Taking more than the branch holds leaves 0 and reports nothing: 300 less 500 is 0. A caller that
// must be paid in full has to compare first.
void CMerchantHouse::SubBranchFunds(int i, int n) { SetBranchFunds(i, std::max(GetBranchFunds(i) - n, 0)); }
int CMerchantHouse::nGetTotalFunds() const {
    int64_t sum = 0;
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (HasBranch(i)) sum += GetBranchFunds(i);
    return static_cast<int>(std::min<int64_t>(sum, INT32_MAX));
}
// The second amount is the guns column of the record, kept by the same rules as the funds but
// under its own maximum.
int CMerchantHouse::GetBranchAmount2(int i) const {
    return m_record && ValidBranch(i) ? static_cast<int>(m_record->guns[i]) : 0;
}
void CMerchantHouse::SetBranchAmount2(int i, int v) {
    if (!ValidBranch(i)) return;
    if (MerchantHouseRecord* r = Writable())
        r->guns[i] = std::min<uint32_t>(static_cast<uint32_t>(std::max(v, 0)), BRANCH_GUNS_MAX);
}
void CMerchantHouse::AddBranchAmount2(int i, int n) {
    SetBranchAmount2(i, static_cast<int>(std::min<int64_t>(int64_t{GetBranchAmount2(i)} + n, BRANCH_GUNS_MAX)));
}
void CMerchantHouse::SubBranchAmount2(int i, int n) { SetBranchAmount2(i, std::max(GetBranchAmount2(i) - n, 0)); }
int CMerchantHouse::nGetTotalAmount2() const {
    int sum = 0;
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (HasBranch(i)) sum += GetBranchAmount2(i);
    return sum;
}
int CMerchantHouse::GetBranchPlace(int i) const { return m_record && ValidBranch(i) ? m_record->place[i] : PLACE_NONE; }
void CMerchantHouse::SetBranchPlace(int i, int place) {
    if (!ValidBranch(i)) return;
    if (MerchantHouseRecord* r = Writable()) r->place[i] = static_cast<uint16_t>(place);
}
int CMerchantHouse::GetBranchManager(int i) const {
    return m_record && ValidBranch(i) ? m_record->manager[i] : PERSON_NONE;
}
void CMerchantHouse::SetBranchManager(int i, int person) {
    if (!ValidBranch(i)) return;
    if (MerchantHouseRecord* r = Writable()) r->manager[i] = static_cast<uint16_t>(person);
}
int CMerchantHouse::GetBranchByte(int i) const { return m_record && ValidBranch(i) ? m_record->counter[i] : 0; }
void CMerchantHouse::SetBranchByte(int i, int v) {
    if (!ValidBranch(i)) return;
    if (MerchantHouseRecord* r = Writable()) r->counter[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
}
// Returns what is left after the subtraction. DailyUpdate takes 1 a month through here, so while
// the house is in use a counter of 6 reaches 0 at the sixth month's start.
int CMerchantHouse::nSubBranchByte(int i, int n) {
    SetBranchByte(i, std::max(GetBranchByte(i) - n, 0));
    return GetBranchByte(i);
}
void CMerchantHouse::SetMainBranch(int i) {
    if (!ValidBranch(i)) return;
    if (MerchantHouseRecord* r = Writable()) r->mainBranch = static_cast<uint8_t>(i);
}
void CMerchantHouse::SetMainBranchManager(int person) {
    // The manager goes into whichever slot mainBranch names at the moment. The rival entry is
    // cleared when the new manager is the protagonist or that rival.
    SetBranchManager(GetMainBranch(), person);
    CProtagonist& state = GetProtagonistTable();
    if (bIsPersonId(person) && (person == GetProtagonistId() || person == state.GetRivalPerson()))
        state.SetRivalPerson(PERSON_NONE);
}
int CMerchantHouse::GetMainBranchPlace() const { return GetBranchPlace(GetMainBranch()); }

// Found or not is told by comparing with BRANCH_NONE, so that value has to stay above the branch
// indexes. nFindBranchOfTown looks at the places alone, which is why the house being in use is
// tested here.
int CMerchantHouse::HasBranchAt(int place) const { return nFindBranchOfTown(place) < BRANCH_NONE && IsInUse() ? 1 : 0; }
int CMerchantHouse::GetBranchManagerAt(int place) const {
    if (!IsInUse()) return PERSON_NONE;
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (HasBranch(i) && GetBranchPlace(i) == place) return GetBranchManager(i);
    return PERSON_NONE;
}
int CMerchantHouse::nFindBranchOfManager(int person) const {
    // Without this test a search for PERSON_NONE could match a branch that has no manager.
    if (!bIsPersonId(person)) return BRANCH_NONE;
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (HasBranch(i) && GetBranchManager(i) == person) return i;
    return BRANCH_NONE;
}
int CMerchantHouse::nFindBranchOfTown(int town) const {
    if (!bIsTownId(town)) return BRANCH_NONE;
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (GetBranchPlace(i) == town) return i;
    return BRANCH_NONE;
}
int CMerchantHouse::nFindFreeBranch() const {
    if (!IsInUse()) return BRANCH_NONE;
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (!HasBranch(i)) return i;
    return BRANCH_NONE;
}
int CMerchantHouse::HasBranchInRegion(int region) const {
    if (!bIsValidRegionIndex(region)) return 0;
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (bIsTownId(GetBranchPlace(i)) && TownRegion(GetBranchPlace(i)) == region) return 1;
    return 0;
}
int CMerchantHouse::nFindBranchInRegionOf(int place) const {
    if (!IsInUse() || !bIsTownId(place)) return BRANCH_NONE;
    int region = TownRegion(place);
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (bIsTownId(GetBranchPlace(i)) && TownRegion(GetBranchPlace(i)) == region) return i;
    return BRANCH_NONE;
}
int CMerchantHouse::HasBranchInRegionOf(int place) const { return nFindBranchInRegionOf(place) < BRANCH_NONE ? 1 : 0; }
int CMerchantHouse::HasActiveBranchInRegionOf(int place) const {
    int b = nFindBranchInRegionOf(place);
    return b < BRANCH_NONE && GetBranchByte(b) != 0 ? 1 : 0;
}
int CMerchantHouse::nCountBranches() const {
    int n = 0;
    for (int i = 0; i < BRANCH_COUNT; ++i) n += HasBranch(i);
    return n;
}
int CMerchantHouse::nCountManagedBranches() const {
    int n = 0;
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (HasBranch(i) && bIsPersonId(GetBranchManager(i))) ++n;
    return n;
}

// A null out gives the count alone; otherwise the array needs room for FORCE_COUNT entries, since
// all forces may be clients.
int CMerchantHouse::nListClientForces(uint32_t* out) const {
    int house = nGetIndex(), n = 0;
    for (int f = 0; f < FORCE_COUNT; ++f)
        if (GetForceByIndex(f).bTradesWithHouse(house)) {
            if (out) out[n] = static_cast<uint32_t>(f);
            ++n;
        }
    return n;
}
int CMerchantHouse::nListCommerceZones(uint32_t* out) const {
    int self = GetId(), n = 0;
    for (int r = 0; r < 15; ++r)
        if (GetRegionTable().GetGuildFactionId(r) == self) {
            if (out) out[n] = static_cast<uint32_t>(r);
            ++n;
        }
    return n;
}

int IsMerchantHouseEmblemUsed(int emblem, int exceptHouse) {
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h) {
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(h);
        if (h != exceptHouse && house.IsInUse() && house.GetEmblemIndex() == emblem) return 1;
    }
    return 0;
}
int PickFreeMerchantHouseEmblem() {
    int free[20], n = 0;
    for (int e = 0; e < 20; ++e)
        if (!IsMerchantHouseEmblemUsed(e, MERCHANT_HOUSE_NONE)) free[n++] = e;
    // The count guards the draw: with all 20 emblems taken there is nothing to choose from, and
    // emblem 0 is given out again.
    return n ? free[Rand(static_cast<uint16_t>(n))] : 0;
}
void CMerchantHouse::ChooseEmblem() {
    int head = GetHeadId();
    // A head without a valid id gets 255, which fails the e < 20 test below and so leads to a
    // random free emblem, as does an emblem another house already uses.
    int e = bIsPersonId(head) ? GetPersonTable().StatusRows()[head].unused30 : 255;
    SetEmblemIndex(e < 20 && !IsMerchantHouseEmblemUsed(e, nGetIndex()) ? e : PickFreeMerchantHouseEmblem());
}

void CMerchantHouse::FoundUnderHead(int head) {
    MerchantHouseRecord* r = Writable();
    if (!r) return;
    // Beyond naming the head, this clears the rival entry where that applies. The slot it writes
    // is wiped by the loop below, and the head is entered again in slot 0.
    SetMainBranchManager(head);
    TakeHeadIntoFaction(head, GetId(), 13);
    ChooseEmblem();
    SetCalcType(head == GetProtagonistId() ? 1 : 0);
    SetPolicy(1);
    SetStrategy(0);
    SetGrandPolicy(0);
    r->mainBranch = 0;
    for (int i = 0; i < BRANCH_COUNT; ++i) {
        r->place[i] = PLACE_NONE;
        r->funds[i] = 0;
        r->manager[i] = PERSON_NONE;
        r->counter[i] = 0;
    }
    r->place[0] = static_cast<uint16_t>(bIsPersonId(head) ? GetPerson(head).GetHomePlaceId() : PLACE_NONE);
    r->manager[0] = static_cast<uint16_t>(head);
    if (head == GetProtagonistId()) SetNameIndex(HOUSE_NAME_OWN);
    // Reads place[0], so it has to follow the line that puts the main branch at the head's home; a
    // home that is no town gives REGION_NONE.
    SetGrandPolicyTarget(TownRegion(r->place[0]));
    ResetRelationsOfNewHead(*this, FACTION_NONE);
}

void CMerchantHouse::InstallHead(int person, int askFollowers, int notify, int keep) {
    // The head of a house gains no notoriety; his men do as a lord's do.
    InstallHeadWithFollowers(*this, person, askFollowers, notify, {0, keep ? 0 : 10, 2, false});
}

int CMerchantHouse::nGetProtagonistVisitBranch() const {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    int head = GetHeadId();
    if (!bIsPersonId(head) || head != GetProtagonistId()) return BRANCH_NONE;
    // Two months make a cycle of 60 days in which a slot gets four days: in an even month, days 8
    // to 11 give slot 2, and day 10 of an odd month gives 40 / 4, slot 10. A slot that is past the
    // last, empty or the main branch gives BRANCH_NONE.
    int b = ((h.month % 2) * 30 + h.day) / 4;
    return b < BRANCH_COUNT && HasBranch(b) && b != GetMainBranch() ? b : BRANCH_NONE;
}

void CMerchantHouse::DailyUpdate() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    // Testing the quarter as well as the day ties the drop to the month's first quarter, so an
    // update in a later quarter of that day does not repeat it.
    if (h.day == 0 && h.quarter == 0)
        for (int i = 0; i < BRANCH_COUNT; ++i) nSubBranchByte(i, 1);
    int head = GetHeadId();
    int cycleDay = (h.month % 2) * 30 + h.day;
    int b = nGetProtagonistVisitBranch();
    if (b < BRANCH_COUNT && bIsWorldThinking()) ManageProtagonistBranch(b);
    // Houses take turns three days apart: house 0 thinks on cycle day 2, house 1 on day 5, house 4
    // on day 14. The tests that follow pass over a house led by the protagonist and one whose head
    // is absent or in an army.
    if (cycleDay != (nGetIndex() * 3 + 2) % 60) return;
    if (!bIsPersonId(head) || head == GetProtagonistId()) return;
    CPerson& p = GetPerson(head);
    if (p.IsAbsent() || p.bIsInArmy()) return;
    ReportDailyStep("think merchant house", nGetIndex());
    Think();
}

// ------------------------------------------------------------ house table

void CMerchantHouseTable::Reset() {
    // Each house works on the row of its own index, so loading or copying rows changes the houses
    // without wiring them again.
    for (int i = 0; i < MERCHANT_HOUSE_COUNT; ++i) m_houses[i].Wire(&m_records[i]);
}
int CMerchantHouseTable::InitFromScenario(CScenarioFile* file) {
    return bReadScenarioChunk(file, m_records, sizeof m_records, 2);
}
int CMerchantHouseTable::GetHouseIndex(const CFaction* f) const {
    for (int i = 0; i < MERCHANT_HOUSE_COUNT; ++i)
        if (f == &m_houses[i]) return i;
    return MERCHANT_HOUSE_NONE;
}
// Searches from the last row down. With rows 3 and 7 free, skipOne leaves out 7 and gives 3; with
// a single free row it gives MERCHANT_HOUSE_NONE, which holds that row back. A protagonist whose
// class is in the top set turns the skip off and can get the last free row.
int CMerchantHouseTable::nFindFreeHouse(int skipOne) const {
    int me = GetProtagonistId();
    if (bIsPersonId(me) && GetPerson(me).IsClassInTopSet()) skipOne = 0;
    for (int i = MERCHANT_HOUSE_COUNT - 1; i >= 0; --i) {
        if (m_houses[i].IsInUse()) continue;
        if (skipOne) {
            skipOne = 0;
            continue;
        }
        return i;
    }
    return MERCHANT_HOUSE_NONE;
}
int CMerchantHouseTable::nFindByNameIndex(int n) const {
    for (int i = MERCHANT_HOUSE_COUNT - 1; i >= 0; --i)
        if (m_houses[i].GetNameIndex() == n) return i;
    return MERCHANT_HOUSE_NONE;
}
void CMerchantHouseTable::CopyRowsTo(uint8_t* buffer) const {
    if (buffer) std::memcpy(buffer, m_records, sizeof m_records);
}
void CMerchantHouseTable::CopyRowsFrom(const uint8_t* buffer) {
    if (buffer) std::memcpy(m_records, buffer, sizeof m_records);
}
int CMerchantHouseTable::bHasMainBranchInTown(int town, int exceptHouse) const {
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h) {
        const CMerchantHouse& house = m_houses[h];
        // The test of town keeps a PLACE_NONE argument from matching a house whose main branch has
        // no place.
        if (h != exceptHouse && house.IsInUse() && bIsTownId(town) && house.GetMainBranchPlace() == town) return 1;
    }
    return 0;
}
void CMerchantHouseTable::DailyUpdate() {
    for (CMerchantHouse& h : m_houses)
        if (h.IsInUse()) h.DailyUpdate();
    if (GetWorld().CWorldHeader::Record().day == 0) MonthlyRouteClosing();
}

int bIsShopTown(int town) { return GetMerchantHouseTable().bHasMainBranchInTown(town); }

// ------------------------------------------------------------------- sects

void CMartialSect::SetMasterId(int person) {
    if (!m_record || !(person < PERSON_BOUND || person == PERSON_NONE)) return;
    m_record->master = static_cast<uint16_t>(person);
}
// Values outside 0 to 65534 are refused, not clamped, and the old value stays. nAddTrainingValue
// clamps beforehand, so its sum is not refused: 65530 plus 10 ends at 65534.
void CMartialSect::SetTrainingValue(int v) {
    if (m_record && v >= 0 && v < 65535) m_record->training = static_cast<uint16_t>(v);
}
int CMartialSect::nAddTrainingValue(int n) {
    SetTrainingValue(static_cast<int>(std::clamp<int64_t>(int64_t{GetTrainingValue()} + n, 0, 65534)));
    return GetTrainingValue();
}
void CMartialSect::SetChallengeClosedMonths(int n) {
    if (m_record) m_record->closedMonths = static_cast<uint8_t>(std::clamp(n, 0, 255));
}
// word4 holds the index in bits 1 to 5 and the flag of SetMasteryScroll in bit 0. The mask 0x3E
// spares that flag, and 31, the highest index, fills the mask exactly.
void CMartialSect::SetStaticIndex(int n) {
    if (m_record && n >= 0 && n <= 31) m_record->word4 = static_cast<uint16_t>((m_record->word4 & ~0x3E) | (n << 1));
}
std::string CMartialSect::GetName() const {
    int n = GetNameIndex();
    const SectNameRecord& row = n == SECT_OWN ? ProtagonistSectName() : GetSectNameRow(n);
    return FixedText(row.name, sizeof row.name);
}
std::string CMartialSect::GetSecondNameText() const {
    int n = GetNameIndex();
    const SectNameRecord& row = n == SECT_OWN ? ProtagonistSectName() : GetSectNameRow(n);
    return FixedText(row.second, sizeof row.second);
}
void CMartialSect::SetMasteryScroll(int flag) {
    if (m_record) m_record->word4 = static_cast<uint16_t>(flag ? (m_record->word4 | 1) : (m_record->word4 & ~1));
}

void CMartialSectTable::Reset() {
    for (int i = 0; i < SECT_COUNT; ++i) m_sects[i].Wire(&m_records[i]);
}
int CMartialSectTable::InitFromScenario(CScenarioFile* file) {
    return bReadScenarioChunk(file, m_records, sizeof m_records, 20);
}
void CMartialSectTable::MonthlyUpdate() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    // A call on another day or in a later quarter does nothing. The counts stop at 0, so the byte
    // cannot wrap round to 255.
    if (h.day != 0 || h.quarter != 0) return;
    for (MartialSectRecord& r : m_records)
        if (r.closedMonths) --r.closedMonths;
}
int CMartialSectTable::nGetSectIndex(const CMartialSect* sect) const {
    for (int i = 0; i < SECT_COUNT; ++i)
        if (sect == &m_sects[i]) return i;
    return SECT_NONE;
}
int CMartialSectTable::nFindFreeSect() const {
    for (int i = SECT_COUNT - 1; i >= 0; --i)
        if (m_records[i].master >= PERSON_BOUND) return i;
    return SECT_NONE;
}
int CMartialSectTable::nFindSectByNameIndex(int n) const {
    for (int i = 0; i < SECT_COUNT; ++i)
        if (m_sects[i].GetNameIndex() == n) return i;
    return SECT_NONE;
}

int IsProtagonistSectMaster() {
    int me = GetProtagonistId();
    if (!bIsPersonId(me)) return 0;
    for (int i = 0; i < SECT_COUNT; ++i)
        if (GetMartialSectTable().GetMasterId(i) == me) return 1;
    return 0;
}

const SectNameRecord* GetSectNameRecord(int i) { return i >= 0 && i < SECT_NAME_COUNT ? &GetSectNameRow(i) : nullptr; }

// ------------------------------------------------ the month's route closing

namespace {

// Countries 62..65 lie overseas and have no seat town.
constexpr int HOME_COUNTRY_COUNT = 62;

// The towns the goods could still come from: the other ends of the open
// routes (start countdown 0) that end at the town.
template <class F>
void ForEachOpenRouteTo(int town, F f) {
    CTradeRouteTable& routes = GetTradeRouteTable();
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = routes.GetRoute(r);
        if (!route.LinksTwoTowns() || route.GetCountdown() != 0) continue;
        if (route.GetTownA() == town) f(route.GetTownB());
        else if (route.GetTownB() == town) f(route.GetTownA());
    }
}

// For every home country whether each castle of it with a holder is the
// protagonist's (a country without one counts as his): one pass over the
// castles rather than one per country.
void MarkCountriesHeldWhollyByProtagonist(int me, bool held[HOME_COUNTRY_COUNT]) {
    std::fill(held, held + HOME_COUNTRY_COUNT, true);
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        int country = castle.GetCountryId();
        if (country < 0 || country >= HOME_COUNTRY_COUNT) continue;
        int holder = castle.GetHolderId();
        if (holder < PERSON_BOUND && holder != me) held[country] = false;
    }
}

// The routes between two towns that end at each town, in route order.
using RoutesByTown = std::array<std::vector<int>, TOWN_COUNT>;
void ListRoutesByTown(RoutesByTown& out) {
    CTradeRouteTable& routes = GetTradeRouteTable();
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = routes.GetRoute(r);
        if (!route.LinksTwoTowns()) continue;
        int a = route.GetTownA(), b = route.GetTownB();
        // Town ids become array positions by taking off FIRST_TOWN, which relies on the test above
        // having passed over routes that do not link two towns. The lists are appended to, so out
        // has to come in empty.
        out[a - FIRST_TOWN].push_back(r);
        if (b != a) out[b - FIRST_TOWN].push_back(r);
    }
}

// The route at the seat town whose house deals only with forces that have
// nothing to do with the protagonist's force; 210 when none (or when one of
// the town's routes is closed already).
int PickRouteToClose(const std::vector<int>& atTown, CForce& mine) {
    CTradeRouteTable& routes = GetTradeRouteTable();
    int best = TRADE_ROUTE_NONE, bestResult = 0;
    for (int r : atTown)
        if (routes.GetRoute(r).GetCountdown() != 0) return TRADE_ROUTE_NONE;
    for (int r : atTown) {
        CTradeRoute& route = routes.GetRoute(r);
        int house = FactionIdToMerchantHouseIndex(route.GetTraderFaction());
        if (!bIsValidMerchantHouseIndex(house) || mine.bTradesWithHouse(house)) continue;
        uint32_t clients[FORCE_COUNT];
        int n = GetMerchantHouseTable().GetHouse(house).nListClientForces(clients);
        // A house with no client force counts as tied, so a chosen route has at least one client;
        // MonthlyRouteClosing relies on this when it reads clients[0].
        bool tied = n == 0;
        for (int i = 0; i < n && !tied; ++i) {
            int c = static_cast<int>(clients[i]);
            tied = c == mine.GetId() || mine.GetRelationStatus(c) != RELATION_NONE;
        }
        if (tied) continue;
        // The result is a signed whole of up to 60,000 either way.
        int result = route.GetResult();
        // The highest result wins and the first route keeps a tie. Testing for no choice yet lets
        // a route with a loss be taken: of results -400 and -100 the second is picked, though both
        // are below the initial 0.
        if (best == TRADE_ROUTE_NONE || result > bestResult) best = r, bestResult = result;
    }
    return best;
}

}  // namespace

int PickTradeGoods(int from, int to) {
    if (!bIsTownId(from) || !bIsTownId(to)) return GOODS_NONE;
    CTown& source = GetTownById(from);
    CTown& target = GetTownById(to);
    int picked = GOODS_NONE;
    for (int slot = 0; slot < 10; ++slot) {
        int g = source.GetSoldGoods(slot);
        if (!(g >= 0 && g < GOODS_COUNT) || !HasGoodsGroup(g, GOODS_GROUP_STAPLE) || target.SellsGoods(g)) continue;
        bool elsewhere = false;
        ForEachOpenRouteTo(to, [&](int other) { elsewhere = elsewhere || GetTownById(other).SellsGoods(g); });
        if (elsewhere) continue;
        // A later match replaces the earlier one on an even draw, so of three matches the first
        // two are each left with a quarter chance and the third with a half.
        if (picked == GOODS_NONE || Rand(2) != 0) picked = g;
    }
    return picked;
}

void CMerchantHouseTable::MonthlyRouteClosing() {
    int me = GetProtagonistId();
    if (GetProtagonistFactionKind() != FACTION_KIND_FORCE || !bIsPersonId(me) || !GetPerson(me).IsClassInUpperSet())
        return;
    bool held[HOME_COUNTRY_COUNT];
    MarkCountriesHeldWhollyByProtagonist(me, held);
    int countries[COUNTRY_COUNT];
    int n = 0;
    for (int country = 0; country < HOME_COUNTRY_COUNT; ++country)
        if (held[country]) countries[n++] = country;
    if (n == 0) return;
    for (int i = n - 1; i > 0; --i) std::swap(countries[i], countries[Rand(i + 1)]);
    CForce& mine = GetForceByIndex(GetProtagonistLordForce());
    RoutesByTown routesByTown;
    ListRoutesByTown(routesByTown);
    int route = TRADE_ROUTE_NONE, town = PLACE_NONE;
    // Once a route is found the loop ends before town is set again, so town still names the seat
    // town the route was picked for; the goods notice at the end depends on it.
    for (int i = 0; i < n && route == TRADE_ROUTE_NONE; ++i) {
        town = CountryToTownId(countries[i]);
        if (bIsTownId(town)) route = PickRouteToClose(routesByTown[town - FIRST_TOWN], mine);
    }
    if (route == TRADE_ROUTE_NONE) return;
    CTradeRoute& r = GetTradeRouteTable().GetRoute(route);
    int houseFaction = r.GetTraderFaction();
    uint32_t clients[FORCE_COUNT];
    int count = GetHouse(FactionIdToMerchantHouseIndex(houseFaction)).nListClientForces(clients);
    int client = static_cast<int>(clients[0]);
    int friendship = mine.GetFriendship(client);
    // Looks for the client least friendly with the protagonist's force, the first on a tie. That
    // friendship sets both the odds and the length of the closing.
    for (int i = 1; i < count; ++i) {
        int f = mine.GetFriendship(static_cast<int>(clients[i]));
        if (f < friendship) friendship = f, client = static_cast<int>(clients[i]);
    }
    // Lower friendship makes the closing likelier and can make it longer: at 0 the chance is 85
    // and the countdown 3 to 7, at 10 they are 45 and 3 or 4.
    if (!Chance(85 - 4 * friendship)) return;
    r.SetCountdown(Rand((20 - friendship) / 4) + 3);
    mine.ReduceFriendship(houseFaction, 1);
    mine.ReduceFriendship(client, 1);
    // The arguments go into a shared message object and have to be set before the notice that uses
    // them. Place 0 is overwritten for the second notice, so the first has to go out before that.
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(r.GetTownA()), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(r.GetTownB()), 1);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(houseFaction), 0);
    WorldNotice(10339);
    int other = r.GetTownA() == town ? r.GetTownB() : r.GetTownA();
    // The route already has its countdown, so PickTradeGoods no longer counts it as open.
    // Otherwise the town at its other end would be found to supply its own goods and nothing would
    // be picked.
    int goods = PickTradeGoods(other, town);
    if (!(goods >= 0 && goods < GOODS_COUNT)) return;
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
    WorldNotice(10340);
}
