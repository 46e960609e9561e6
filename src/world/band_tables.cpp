/*
 * Runs the mountain bands, water bands and waterway zones as thin objects over packed records held
 * by their tables. Reset wires each object to its record, a scenario then fills the records in
 * place, and the setters here do nothing when there is no record to write. The daily updates drive
 * the rest: a band thinks on one day of a 60-day cycle, and the zones move their countdown and
 * risk once a month. Founding a band depends on its order: the head is set first, because emblem,
 * name and relations are worked out from him.
 */
#include "world/band_tables.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "shell/scenario_file.h"
#include "sim/faction_think.h"
#include "sim/organisation_think.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/careers.h"
#include "world/organisation_heads.h"
#include "world/person.h"
#include "world/person_links.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <cstring>

// ------------------------------------------------------------ shared fields

int GetPolicyBits(uint8_t byte) { return byte & 3; }
// The shared byte holds policy in bits 0..1, strategy in bits 2..5 and grand policy in bits 6..7.
// For example 0x96 reads as policy 2, strategy 5, grand policy 2.
int GetStrategyBits(uint8_t byte) { return (byte >> 2) & 15; }
int GetGrandPolicyBits(uint8_t byte) { return (byte >> 6) & 3; }
// The three Put functions cut the value to its field instead of refusing it, so a strategy of 17
// is stored as 1 and the other two fields stay intact.
void PutPolicyBits(uint8_t& byte, int policy) { byte = static_cast<uint8_t>((byte & ~3) | (policy & 3)); }
void PutStrategyBits(uint8_t& byte, int strategy) {
    byte = static_cast<uint8_t>((byte & ~0x3C) | ((strategy & 15) << 2));
}
void PutGrandPolicyBits(uint8_t& byte, int policy) {
    byte = static_cast<uint8_t>((byte & ~0xC0) | ((policy & 3) << 6));
}

// A name that fills its whole field has no terminating zero, so the length is bounded by the field
// size.
std::string FixedText(const char* text, size_t n) { return std::string(text, strnlen(text, n)); }

namespace {

int HeadHome(int head) {
    return bIsAnyPersonId(head) && head < PERSON_BOUND ? GetPersonOrTownspersonById(head).GetHomePlaceId() : PLACE_NONE;
}

// Stricter than HeadHome, which also takes townspeople: here an id that is not a person gives
// null, and callers must check for it.
CPerson* HeadPerson(int head) { return bIsPersonId(head) ? &GetPerson(head) : nullptr; }

int CountFortsOwnedBy(int first, int count, int faction) {
    int n = 0;
    for (int p = first; p < first + count; ++p)
        if (GetPlaceById(p).GetOwnerFactionId() == faction) ++n;
    return n;
}

// When the band has such a relation with several forces, the lowest force index wins.
int FirstSupportedForce(const CFaction& band) {
    for (int f = 0; f < FORCE_COUNT; ++f) {
        int s = band.GetRelationStatus(f);
        if (s == RELATION_SERVES || s == RELATION_MASTER_OF) return f;
    }
    return FACTION_NONE;
}

// When the new head is the protagonist or his rival, the rival is cleared.
void ClearRivalFor(int person) {
    if (!bIsPersonId(person)) return;
    CProtagonist& state = GetProtagonistTable();
    if (person == GetProtagonistId() || person == state.GetRivalPerson()) state.SetRivalPerson(PERSON_NONE);
}

// The protagonist's own band name is kept in his state as raw bytes laid out like a row of the
// name table, so both sources can be returned as the same record type.
const MountainBandNameRecord& ProtagonistMountainBandName() {
    return *reinterpret_cast<const MountainBandNameRecord*>(GetProtagonistTable().State().mountainBandName);
}
const WaterBandNameRecord& ProtagonistWaterBandName() {
    return *reinterpret_cast<const WaterBandNameRecord*>(GetProtagonistTable().State().waterBandName);
}

// Indexed by the sea fort's offset from FIRST_SEA_FORT: offset 10 prefers name 7 and offset 15
// name 12.
constexpr uint8_t kPreferredWaterNames[SEA_FORT_COUNT] = {14, 15, 16, 17, 18, 19, 20, 21,
                                                          22, 23, 7,  24, 25, 26, 27, 12};

// The 60-day cycle of a band: its day, unless its head is the protagonist,
// absent or in an army.
bool IsThinkingDay(int index, int step, const CFaction& band) {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    // Month parity and the zero-based day give a cycle day of 0..59. With step 1, band 10 is due
    // on 41, which is day 11 of an odd month. Mountain bands use step 1 and water bands step 3; as
    // the indexes are spaced by 4, the two kinds never share a day. A day missed because the head
    // is away is not made up: the band waits for the next cycle.
    if ((h.month % 2) * 30 + h.day != (index * 4 + step) % 60) return false;
    int head = band.GetHeadId();
    if (!bIsPersonId(head) || head == GetProtagonistId()) return false;
    CPerson& p = GetPerson(head);
    return !p.IsAbsent() && !p.bIsInArmy();
}

}  // namespace

int PickNewMountainBandName(const int* names, int n, int current) {
    // A name of 12 or more, drawn among the free names; should the free list
    // hold none such, any free name, and with none the name stays.
    int high = 0;
    for (int i = 0; i < n; ++i)
        if (names[i] >= 12) ++high;
    // The redraw loop ends only if some name of 12 or more is in the list, which is why they are
    // counted first. With free names 3, 12 and 15 a drawn 3 is thrown back, leaving 12 and 15
    // equally likely.
    if (high > 0) {
        int pick;
        do pick = names[Rand(static_cast<uint16_t>(n))];
        while (pick < 12);
        return pick;
    }
    return n > 0 ? names[Rand(static_cast<uint16_t>(n))] : current;
}

// A place that is no sea fort has no entry in the table and gets the number just after the
// own-name one.
int PreferredWaterBandName(int place) {
    return bIsSeaFortId(place) ? kPreferredWaterNames[place - FIRST_SEA_FORT] : BAND_NAME_OWN + 1;
}

// ------------------------------------------------------------ mountain bands

int CMountainBand::nGetIndex() const { return GetMountainBandTable().GetBandIndex(this); }

// BAND_NAME_OWN stands for the name in the protagonist's state, so it must be caught before the
// table lookup.
const MountainBandNameRecord& CMountainBand::GetNameRecord() const {
    int n = GetNameIndex();
    return n == BAND_NAME_OWN ? ProtagonistMountainBandName() : GetMountainBandNameRow(n);
}

std::string CMountainBand::GetNameText() const {
    return FixedText(GetNameRecord().name, sizeof GetNameRecord().name) + Big5("寨");
}
std::string CMountainBand::GetNameReading() const {
    return FixedText(GetNameRecord().second, sizeof GetNameRecord().second);
}
CPerson* CMountainBand::GetHeadPerson() const { return HeadPerson(GetHeadId()); }
// Counted afresh from the forts' owners at each call, so nothing needs updating here when a fort
// changes hands.
int CMountainBand::nGetDominance() const {
    return CountFortsOwnedBy(FIRST_MOUNTAIN_FORT, MOUNTAIN_FORT_COUNT, GetId());
}
int CMountainBand::GetHomePlaceId() const { return HeadHome(GetHeadId()); }
int CMountainBand::GetSupportedForce() const { return FirstSupportedForce(*this); }
int CMountainBand::GetCalcType() const { return m_record ? (m_record->word2 >> 3) & 3 : 0; }
void CMountainBand::Think() { ThinkMountainBand(*this); }

// Writes the head word and settles the rival, but nothing on the person himself; FoundUnderHead
// follows it with TakeHeadIntoFaction.
void CMountainBand::SetHeadId(int person) {
    MountainBandRecord* r = Writable();
    if (!r) return;
    r->head = static_cast<uint16_t>(person);
    ClearRivalFor(person);
}

// The name takes five bits, 5..9 of word2, so 12 is stored as 0x180. A number outside 0..31 is
// refused, since its extra bits would spill into the neighbouring ones.
void CMountainBand::SetNameIndex(int n) {
    if (n < 0 || n > 31) return;
    if (MountainBandRecord* r = Writable()) r->word2 = static_cast<uint16_t>((r->word2 & ~0x3E0) | (n << 5));
}

// The clamp makes the counter stop at 255 when incremented, where the bare byte would wrap to 0.
void CMountainBand::SetAssassinCounter(int n) {
    if (MountainBandRecord* r = Writable()) r->assassinCounter = static_cast<uint8_t>(std::clamp(n, 0, 255));
}
int CMountainBand::nIncAssassinCounter() {
    SetAssassinCounter(GetAssassinCounter() + 1);
    return GetAssassinCounter();
}

// Bands without activity hold no emblem. Passing a band's own index as exceptBand lets it keep the
// emblem it already has; BAND_NONE excepts nobody.
int IsMountainBandEmblemUsed(int emblem, int exceptBand) {
    for (int b = 0; b < BAND_COUNT; ++b) {
        CMountainBand& band = GetMountainBandTable().GetBand(b);
        if (b != exceptBand && band.IsActive() && band.GetEmblemIndex() == emblem) return 1;
    }
    return 0;
}
int IsWaterBandEmblemUsed(int emblem, int exceptBand) {
    for (int b = 0; b < BAND_COUNT; ++b) {
        CWaterBand& band = GetWaterBandTable().GetBand(b);
        if (b != exceptBand && band.IsActive() && band.GetEmblemIndex() == emblem) return 1;
    }
    return 0;
}

namespace {
constexpr int BAND_EMBLEM_COUNT = 20;
// Lists the emblems no active band uses and draws one. No band is excepted, so the present emblem
// of an active band that is choosing counts as taken too. With all 20 in use the result is 0, a
// duplicate.
int PickFreeEmblem(int (*used)(int, int)) {
    int free[BAND_EMBLEM_COUNT];
    int n = 0;
    for (int e = 0; e < BAND_EMBLEM_COUNT; ++e)
        if (!used(e, BAND_NONE)) free[n++] = e;
    return n ? free[Rand(static_cast<uint16_t>(n))] : 0;
}
// Despite its name, the field unused30 supplies the person's preferred emblem. The 255 for a head
// who is no person fails the range test in ChooseEmblem, which then draws a free one.
int PreferredEmblem(int head) { return bIsPersonId(head) ? GetPersonTable().StatusRows()[head].unused30 : 255; }
}  // namespace

int PickFreeMountainBandEmblem() { return PickFreeEmblem(IsMountainBandEmblemUsed); }
int PickFreeWaterBandEmblem() { return PickFreeEmblem(IsWaterBandEmblemUsed); }

// Reads the head from the record, so a new head must be set before this is called.
void CMountainBand::ChooseEmblem() {
    int e = PreferredEmblem(GetHeadId());
    SetEmblemIndex(e < BAND_EMBLEM_COUNT && !IsMountainBandEmblemUsed(e, nGetIndex()) ? e
                                                                                      : PickFreeMountainBandEmblem());
}

void CMountainBand::FoundUnderHead(int head) {
    if (!Writable()) return;
    // Read before the head is taken into this band, because the relations step at the end needs
    // the band he came from.
    int former = bIsPersonId(head) ? GetPerson(head).GetMountainBandIndex() : BAND_NONE;
    SetHeadId(head);
    TakeHeadIntoFaction(head, GetId(), 18);
    ChooseEmblem();
    // Clears bits 3..4 of word2, the calculation type, and leaves the name bits above them for the
    // steps below.
    m_record->word2 = static_cast<uint16_t>(m_record->word2 & ~0x18);
    SetPolicy(1);
    SetStrategy(0);
    SetGrandPolicy(0);
    SetAssassinCounter(0);
    if (head == GetProtagonistId()) {
        SetNameIndex(BAND_NAME_OWN);
    } else {
        int names[BAND_NAME_COUNT];
        // This band is excepted from the search, so the name it carries now counts as free and may
        // be drawn again.
        int n = GetMountainBandTable().nListFreeNames(names, nGetIndex());
        SetNameIndex(PickNewMountainBandName(names, n, GetNameIndex()));
    }
    // A head who already belonged to this band has no former faction; passing the band's own id
    // would name it as its own predecessor.
    int formerFaction = MountainBandIndexToFactionId(former);
    ResetRelationsOfNewHead(*this, formerFaction == GetId() ? FACTION_NONE : formerFaction);
}

void CMountainBand::InstallHead(int person, int askFollowers, int notify, int keep) {
    InstallHeadWithFollowers(*this, person, askFollowers, notify, {25, 10, 2, false});
}

// --------------------------------------------------------------- water bands

int CWaterBand::nGetIndex() const { return GetWaterBandTable().GetBandIndex(this); }

const WaterBandNameRecord& CWaterBand::GetNameRecord() const {
    int n = GetNameIndex();
    return n == BAND_NAME_OWN ? ProtagonistWaterBandName() : GetWaterBandNameRow(n);
}
std::string CWaterBand::GetNameText() const {
    return FixedText(GetNameRecord().name, sizeof GetNameRecord().name) + Big5("水軍");
}
std::string CWaterBand::GetNameReading() const {
    return FixedText(GetNameRecord().second, sizeof GetNameRecord().second);
}
CPerson* CWaterBand::GetHeadPerson() const { return HeadPerson(GetHeadId()); }
int CWaterBand::nGetDominance() const { return CountFortsOwnedBy(FIRST_SEA_FORT, SEA_FORT_COUNT, GetId()); }
int CWaterBand::GetLeaderPlaceId() const { return HeadHome(GetHeadId()); }
int CWaterBand::GetSupportedForce() const { return FirstSupportedForce(*this); }
void CWaterBand::Think() { ThinkWaterBand(*this); }

// The value is shifted first and masked afterwards, so excess bits are dropped and cannot reach
// another field: 5 given to SetCanBuildLargeShips becomes 0x500, is masked to 0x100 and reads back
// as 1.
void CWaterBand::PutWord0(uint32_t mask, int shift, int value) {
    if (WaterBandRecord* r = Writable())
        r->word0 = (r->word0 & ~mask) | ((static_cast<uint32_t>(value) << shift) & mask);
}
void CWaterBand::SetCanBuildLargeShips(int n) { PutWord0(0x300, 8, n); }
void CWaterBand::SetCanBuildIronclads(int n) { PutWord0(0xC00, 10, n); }
void CWaterBand::SetCalcType(int n) { PutWord0(0x3, 0, n); }
// Flags 0..3 sit in bits 4..7, so flag 2 has the mask 0x40. Any nonzero value is turned into 1
// first; a raw 2 would be shifted past the mask and clear the flag instead.
void CWaterBand::SetDecisionFlag(int i, int on) {
    if (i >= 0 && i < 4) PutWord0(1u << (4 + i), 4 + i, on ? 1 : 0);
}
// Checked here because PutWord0 would silently cut 32 down to name 0.
void CWaterBand::SetNameIndex(int n) {
    if (n >= 0 && n <= 31) PutWord0(0x1F000, 12, n);
}

void CWaterBand::SetHeadId(int person) {
    WaterBandRecord* r = Writable();
    if (!r) return;
    r->head = static_cast<uint16_t>(person);
    ClearRivalFor(person);
}

void CWaterBand::ChooseEmblem() {
    int e = PreferredEmblem(GetHeadId());
    SetEmblemIndex(e < BAND_EMBLEM_COUNT && !IsWaterBandEmblemUsed(e, nGetIndex()) ? e : PickFreeWaterBandEmblem());
}

// Follows the same order as the mountain bands' founding; what differs is the record layout and
// the choice of name, which starts from the head's home fort.
void CWaterBand::FoundUnderHead(int head) {
    if (!Writable()) return;
    int former = bIsPersonId(head) ? GetPerson(head).GetWaterBandIndex() : BAND_NONE;
    SetHeadId(head);
    TakeHeadIntoFaction(head, GetId(), 23);
    ChooseEmblem();
    m_record->word0 &= ~0xFF3u;  // calculation type, the four flags, both ship permissions
    SetPolicy(1);
    SetStrategy(0);
    SetGrandPolicy(0);
    if (head == GetProtagonistId()) {
        SetNameIndex(BAND_NAME_OWN);
    } else {
        int names[BAND_NAME_COUNT];
        int n = GetWaterBandTable().nListFreeNames(names, nGetIndex());
        // The search covers just the first n entries, the part that nListFreeNames filled.
        auto isFree = [&](int name) { return std::find(names, names + n, name) != names + n; };
        int preferred = PreferredWaterBandName(bIsPersonId(head) ? GetPerson(head).GetHomePlaceId() : PLACE_NONE);
        if (isFree(preferred)) {
            SetNameIndex(preferred);
        } else {
            // With the preferred name taken, a coin toss decides whether 28 or 29 is tried first,
            // and the other is tried next. If both are taken any free name is drawn, and with none
            // free the band keeps its present name.
            int first = Rand(2) ? 29 : 28;
            int second = first == 28 ? 29 : 28;
            if (isFree(first)) SetNameIndex(first);
            else if (isFree(second)) SetNameIndex(second);
            else if (n > 0) SetNameIndex(names[Rand(static_cast<uint16_t>(n))]);
        }
    }
    int formerFaction = WaterBandIndexToFactionId(former);
    ResetRelationsOfNewHead(*this, formerFaction == GetId() ? FACTION_NONE : formerFaction);
}

void CWaterBand::InstallHead(int person, int askFollowers, int notify, int keep) {
    InstallHeadWithFollowers(*this, person, askFollowers, notify, {25, 10, 2, false});
}

// -------------------------------------------------------------------- tables

namespace {
// Searches from the highest slot down; a slot is free when its head is not below PERSON_BOUND.
// With skipOne the first free slot is passed over, so with 9 and 4 free the result is 4, and with
// a single free slot it is BAND_NONE.
template <class Table, class Record>
int FindFreeSlot(Table& table, int skipOne, Record* records) {
    int cls = bIsPersonId(GetProtagonistId()) ? GetPerson(GetProtagonistId()).GetClass() : 0;
    // A protagonist of one of these classes cancels the skip, so even the last free slot can be
    // given out. Without a valid protagonist the class is taken as 0 and the skip stands.
    if (cls == 8 || cls == 13 || cls == 18 || cls == 23) skipOne = 0;
    for (int i = BAND_COUNT - 1; i >= 0; --i) {
        if (records[i].head < PERSON_BOUND) continue;
        if (skipOne) {
            skipOne = 0;
            continue;
        }
        return i;
    }
    return BAND_NONE;
}
}  // namespace

// Points the objects at their records without clearing the contents.
void CMountainBandTable::Reset() {
    for (int i = 0; i < BAND_COUNT; ++i) m_bands.Get(i).Wire(&m_records[i]);
}
// Reads over the record array in place, so the pointers set by Reset stay good.
int CMountainBandTable::InitFromScenario(CScenarioFile* file) {
    return bReadScenarioChunk(file, m_records, sizeof m_records, 3);
}
// The helper takes a pointer to non-const records but only reads them, so the cast does not let
// this const method change the table.
int CMountainBandTable::FindFreeBand(int skipOne) const {
    return FindFreeSlot(*this, skipOne, const_cast<MountainBandRecord*>(m_records));
}
// Searches downwards, so the highest slot wins when two carry the same name.
int CMountainBandTable::nFindByNameIndex(int n) const {
    for (int i = BAND_COUNT - 1; i >= 0; --i)
        if (((m_records[i].word2 >> 5) & 31) == n) return i;
    return BAND_NONE;
}
// The caller's array needs room for BAND_NAME_COUNT entries, as all names can be free. They come
// out in ascending order, and a slot without a head does not hold its name back.
int CMountainBandTable::nListFreeNames(int* out, int exceptBand) const {
    int n = 0;
    for (int name = 0; name < BAND_NAME_COUNT; ++name) {
        bool used = false;
        for (int b = 0; b < BAND_COUNT && !used; ++b)
            used = b != exceptBand && m_records[b].head < PERSON_BOUND && ((m_records[b].word2 >> 5) & 31) == name;
        if (!used) out[n++] = name;
    }
    return n;
}

void CMountainBandTable::DailyUpdate() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    int me = GetProtagonistId();
    // On day 0, if the protagonist is a vassal of status 1 in a mountain band and in the lower
    // five classes, the people matching the query for his band and home are counted. At six or
    // fewer, someone is picked to approach him.
    if (h.day == 0 && bIsPersonId(me)) {
        CEventPerson& p = GetPerson(me);
        int f = p.GetFactionId();
        if (bIsMountainBandFactionId(f) && p.GetVassalStatus() == 1 && p.IsClassInLowerFive() &&
            QueryPersons(nullptr, 1u << 6, nullptr, f, p.GetHomePlaceId()) <= 6)
            PickPersonToApproachProtagonist(f);
    }
    for (int i = 0; i < BAND_COUNT; ++i) {
        CMountainBand& band = GetBand(i);
        if (!band.IsActive() || !IsThinkingDay(i, 1, band)) continue;
        ReportDailyStep("think mountain band", i);
        band.Think();
    }
}

void CWaterBandTable::Reset() {
    for (int i = 0; i < BAND_COUNT; ++i) m_bands.Get(i).Wire(&m_records[i]);
}
int CWaterBandTable::InitFromScenario(CScenarioFile* file) {
    return bReadScenarioChunk(file, m_records, sizeof m_records, 4);
}
int CWaterBandTable::nFindFreeBand(int skipOne) const {
    return FindFreeSlot(*this, skipOne, const_cast<WaterBandRecord*>(m_records));
}
int CWaterBandTable::nFindByNameIndex(int n) const {
    for (int i = BAND_COUNT - 1; i >= 0; --i)
        if (static_cast<int>((m_records[i].word0 >> 12) & 31) == n) return i;
    return BAND_NONE;
}
int CWaterBandTable::nListFreeNames(int* out, int exceptBand) const {
    int n = 0;
    for (int name = 0; name < BAND_NAME_COUNT; ++name) {
        bool used = false;
        for (int b = 0; b < BAND_COUNT && !used; ++b)
            used = b != exceptBand && m_records[b].head < PERSON_BOUND &&
                   static_cast<int>((m_records[b].word0 >> 12) & 31) == name;
        if (!used) out[n++] = name;
    }
    return n;
}
void CWaterBandTable::DailyUpdate() {
    for (int i = 0; i < BAND_COUNT; ++i) {
        CWaterBand& band = GetBand(i);
        // Step 3 puts a water band two days after the mountain band of the same index: for index
        // 2, cycle day 11 against 9.
        if (!band.IsActive() || !IsThinkingDay(i, 3, band)) continue;
        ReportDailyStep("think water band", i);
        band.Think();
    }
}

// ----------------------------------------------------------- waterway zones

int CWaterwayZone::GetNeighbour(int k) const {
    // A stored neighbour of WATERWAY_COUNT or more means an empty slot and becomes WATERWAY_NONE,
    // so any other result can be used as a zone index.
    if (k < 0 || k >= 3 || !m_static || m_static->neighbours[k] >= WATERWAY_COUNT) return WATERWAY_NONE;
    return m_static->neighbours[k];
}
std::string CWaterwayZone::GetName() const {
    return m_static ? FixedText(m_static->name, sizeof m_static->name) : std::string();
}
int CWaterwayZone::GetPortOwner() const {
    int port = GetPort();
    return bIsSeaFortId(port) ? GetPlaceById(port).GetOwnerFactionId() : FACTION_NONE;
}
// AddRisk and ReduceRisk both pass through here, which keeps the byte within 0..99 whatever amount
// they are given.
void CWaterwayZone::SetRisk(int v) {
    if (m_state) m_state->risk = static_cast<uint8_t>(std::clamp(v, 0, 99));
}
void CWaterwayZone::AddRisk(int n) { SetRisk(GetRisk() + n); }
void CWaterwayZone::ReduceRisk(int n) { SetRisk(GetRisk() - n); }
void CWaterwayZone::SetCountdown(int v) {
    if (m_state) m_state->countdown = static_cast<uint8_t>(v);
}
// The test for zero keeps a finished countdown at 0; the plain cast in SetCountdown would turn -1
// into 255.
void CWaterwayZone::DecCountdown() {
    if (GetCountdown() > 0) SetCountdown(GetCountdown() - 1);
}

void CWaterwayZone::MonthStep() {
    DecCountdown();
    int mine = GetProtagonistFactionId();
    int port = GetPort();
    if (bIsValidFactionId(mine) && bIsSeaFortId(port) && GetPlaceById(port).GetOwnerFactionId() == mine) {
        // Renewed each month while the port is in the protagonist's faction. Once it is lost, the
        // next step brings the 2 down to 1, the value for which DailyUpdate speaks a line on day
        // 19, and the step after that to 0.
        SetCountdown(2);
        int holder = GetPlaceById(port).GetHolderId();
        if (bIsPersonId(holder)) {
            CEventPerson& h = GetPerson(holder);
            int a = GetPersonAbility(holder, 0);
            // A holder whose home is elsewhere counts with seven tenths of his ability. An ability
            // of 90 adds 8 - 6 = 2 risk at home, but away it becomes 63 and adds 8 - 4 = 4. From
            // 120 upwards nothing is added.
            if (h.GetHomePlaceId() != port) a = a * 7 / 10;
            AddRisk(std::max(8 - a / 15, 0));
        }
        // An own port skips the drift below, so without a valid holder its risk stays as it is.
        return;
    }
    // Other zones drift back towards the middle. High risk may fall by 5 and low risk may rise by
    // 5, with a chance that grows towards the extremes: risk 90 and risk 10 both pass 40 to
    // Chance. In between, the draw moves the risk by a small amount either way.
    int r = GetRisk();
    if (r >= 70) {
        if (Chance(static_cast<uint32_t>(r - 50))) ReduceRisk(5);
    } else if (r >= 30) {
        SetRisk(r + 5 - static_cast<int>(RandAlt(11)));
    } else if (Chance(static_cast<uint32_t>(50 - r))) {
        AddRisk(5);
    }
}

void CWaterwayTable::Reset() {
    for (int i = 0; i < WATERWAY_COUNT; ++i) m_zones[i].Wire(&GetWaterwayZoneRow(i), &m_states[i]);
}
int CWaterwayTable::InitFromScenario(CScenarioFile* file) {
    return bReadScenarioChunk(file, m_states, sizeof m_states, 19);
}
// Compares addresses, so a copy of a zone is not found.
int CWaterwayTable::GetZoneIndex(const CWaterwayZone* zone) const {
    for (int i = 0; i < WATERWAY_COUNT; ++i)
        if (zone == &m_zones[i]) return i;
    return WATERWAY_NONE;
}
int CWaterwayTable::FindZoneByPort(int place) const {
    for (int i = 0; i < WATERWAY_COUNT; ++i)
        if (m_zones[i].GetPort() == place) return i;
    return WATERWAY_NONE;
}
int CWaterwayTable::HasZoneOfFaction(int faction) const {
    for (int i = 0; i < WATERWAY_COUNT; ++i) {
        int port = m_zones[i].GetPort();
        // A zone whose countdown is 11 or more is left out even when the faction owns its port.
        if (bIsSeaFortId(port) && GetPlaceById(port).GetOwnerFactionId() == faction && m_zones[i].GetCountdown() < 11)
            return 1;
    }
    return 0;
}

void CWaterwayTable::DailyUpdate() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    // Later quarters of the day are ignored, so the monthly step and the spoken lines are not
    // repeated in them.
    if (h.quarter != 0) return;
    if (h.day == 0)
        for (CWaterwayZone& z : m_zones) z.MonthStep();
    // Tested after the monthly step, so fast-forwarding silences the lines while countdown and
    // risk keep moving.
    if (h.fastForward == 1 || h.day != 19) return;
    int me = GetProtagonistId();
    if (!bIsPersonId(me) || GetPerson(me).bIsInArmy()) return;
    for (int i = 0; i < WATERWAY_COUNT; ++i) {
        if (m_zones[i].GetCountdown() != 1) continue;
        // Set before the talk, because the message takes its zone from this argument.
        g_MessageText.SetWaterwayArg(static_cast<uint32_t>(i), 0);
        // Each zone's line waits for the player before the next one.
        WorldTalk(me, MSG_WATERWAY_COUNTDOWN, me);
    }
}

// The world map's and the fort networks' questions about the zones.
int GetWaterwayProvince(int zone) {
    // An invalid zone gives PROVINCE_ANY, so callers may pass WATERWAY_NONE without checking
    // first.
    return bIsValidWaterwayIndex(zone) ? GetWaterwayTable().GetZone(zone).GetProvince() : PROVINCE_ANY;
}
int GetWaterwayNeighbourZone(int zone, int k) {
    return bIsValidWaterwayIndex(zone) ? GetWaterwayTable().GetZone(zone).GetNeighbour(k) : WATERWAY_NONE;
}
