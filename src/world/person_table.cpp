/*
 * Keeps the saved rows of all persons in parallel arrays and gives the rest of the program handles
 * that point into them, so a person is worked on by id without knowing which rows he has.
 * WireHandles binds the handles to their rows in the constructor and on Reset; loading and
 * scenario start overwrite the rows in place, so the pointers stay good. A scenario start reads
 * four arrays from the scenario, clears three more, then applies the start data files and draws
 * homes for the wandering townspeople. DailyUpdate carries the persons on from there, and the save
 * functions all rely on the one block order of AppendSavedBlocks.
 */
#include "world/person_table.h"

#include "engine/base.h"
#include "engine/file.h"
#include "shell/file_reports.h"
#include "shell/scenario_file.h"
#include "sim/random_alt.h"
#include "world/calendar.h"
#include "world/world_data.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Row i of kWanderingTowns belongs to person 1047 + i, so the ten rows serve persons 1047..1056.
constexpr int WANDERING_FIRST = 1047;
constexpr int WANDERING_COUNT = 10;
// Every row has eight entries so that one RandAlt(8) serves them all. Shorter lists are filled up
// by repeating towns, and a repeated town takes more of the draw: 180 holds two slots of eight in
// the first row, while the fourth row repeats all its four towns evenly.
const int kWanderingTowns[WANDERING_COUNT][8] = {
    {180, 181, 182, 183, 184, 185, 186, 180}, {187, 188, 189, 190, 191, 192, 193, 187},
    {194, 195, 196, 197, 198, 194, 195, 196}, {199, 200, 201, 207, 199, 200, 201, 207},
    {202, 203, 204, 205, 206, 208, 202, 203}, {209, 210, 211, 213, 214, 215, 215, 216},
    {218, 219, 220, 221, 222, 223, 224, 218}, {229, 230, 231, 232, 229, 230, 231, 232},
    {233, 234, 235, 236, 237, 238, 239, 233}, {217, 225, 226, 227, 228, 240, 241, 217},
};

constexpr int TRAVELLING_TOWNSPERSON = 1046;
// DailyUpdate collects its choices from this list in an array of six, so a longer list needs a
// larger array there.
const int kTravellingTowns[] = {212, 216, 215, 210, 211, 220};

// Reads u16 code `i` of a start data buffer; codes past its end are empty.
uint16_t CodeAt(const uint8_t* data, uint32_t size, uint32_t i) {
    uint32_t at = i * 2;
    // Both bytes of the code must lie inside the buffer. With a size of 5, code 1 (bytes 2 and 3)
    // is read, while code 2 would need bytes 4 and 5 and counts as empty, 0xFFFF.
    if (!data || at + 2 > size) return 0xFFFF;
    // Low byte first, whatever the byte order of the machine.
    return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
}

}  // namespace

CPersonTable::CPersonTable() {
    std::memset(m_officerRows, 0, sizeof m_officerRows);
    std::memset(m_registeredRows, 0, sizeof m_registeredRows);
    std::memset(m_statusRows, 0, sizeof m_statusRows);
    std::memset(m_jobRows, 0, sizeof m_jobRows);
    std::memset(m_tacticRows, 0, sizeof m_tacticRows);
    std::memset(m_coreRows, 0, sizeof m_coreRows);
    std::memset(m_extraRows, 0, sizeof m_extraRows);
    std::memset(m_baseRows, 0, sizeof m_baseRows);
    // Has to follow the clearing: it writes SPARE_BYTE into the spare fields, which the memsets
    // would wipe out again.
    WireHandles();
}

// The row arrays cover nested id ranges that all start at person 0, so one id indexes each of them
// directly. Person 12 gets every kind of row, person 850 all but the officer row, person 1020 only
// base, core and extra, and person 1070 the base row alone. Pointers not set here must be null by
// default, since WireHandles tests them. The id is not checked; callers pass 0..1099.
PersonRecordDescriptor CPersonTable::RowsOf(int id) {
    PersonRecordDescriptor d;
    d.base = &m_baseRows[id];
    if (id < CORE_PERSON_COUNT) {
        d.core = &m_coreRows[id];
        d.extra = &m_extraRows[id];
    }
    if (id < STATUS_PERSON_COUNT) {
        d.status = &m_statusRows[id];
        d.job = &m_jobRows[id];
        d.tactic = &m_tacticRows[id];
    }
    if (id < OFFICER_COUNT) d.officer = &m_officerRows[id];
    return d;
}

// Changes nothing in the rows but their spare bytes, so it can run again over a filled table, as
// Reset does.
void CPersonTable::WireHandles() {
    for (int id = 0; id < PERSON_COUNT; ++id) {
        PersonRecordDescriptor rows = RowsOf(id);
        if (rows.officer) std::memset(rows.officer->spare, SPARE_BYTE, sizeof rows.officer->spare);
        if (rows.status) std::memset(rows.status->spare, SPARE_BYTE, sizeof rows.status->spare);
        if (rows.core) std::memset(rows.core->spare, SPARE_BYTE, sizeof rows.core->spare);
        // The tests run upwards through the id ranges; each branch relies on the ones before it
        // having taken the lower ids, or its index would be negative.
        if (id < OFFICER_COUNT) m_officers[id].AttachRecords(rows);
        else if (id < FIRST_TOWNSPERSON) m_eventPersons[id - FIRST_EVENT_PERSON].AttachRecords(rows);
        else if (id < FIRST_GENERIC_OPPONENT) m_townspeople[id - FIRST_TOWNSPERSON].AttachRecords(rows);
        else m_genericOpponents[id - FIRST_GENERIC_OPPONENT].AttachRecords(rows);
    }
    m_fallbackOfficer.AttachRecords(RowsOf(0));
    m_fallbackOfficer.MarkReadOnly();
    m_fallbackEvent.AttachRecords(RowsOf(FIRST_EVENT_PERSON));
    m_fallbackEvent.MarkReadOnly();
    m_fallbackTown.AttachRecords(RowsOf(FIRST_TOWNSPERSON));
    m_fallbackTown.MarkReadOnly();
    m_fallbackGeneric.AttachRecords(RowsOf(FIRST_GENERIC_OPPONENT));
    m_fallbackGeneric.MarkReadOnly();
}

// ------------------------------------------------------------------- lookups

COfficer& CPersonTable::GetOfficer(int id) { return bIsOfficerId(id) ? m_officers[id] : m_fallbackOfficer; }

CEventPerson& CPersonTable::GetEventPerson(int id) {
    return bIsEventPersonId(id) ? m_eventPersons[id - FIRST_EVENT_PERSON] : m_fallbackEvent;
}

CEventPerson& CPersonTable::GetPerson(int id) {
    if (bIsOfficerId(id)) return m_officers[id];
    if (bIsEventPersonId(id)) return m_eventPersons[id - FIRST_EVENT_PERSON];
    return m_fallbackOfficer;
}

// GetPerson is asked only for 0..999 here, so its own fallback is not reached from this method.
CPerson& CPersonTable::GetPersonOrTownsperson(int id) {
    if (id < 0) return m_fallbackOfficer;
    if (id < FIRST_TOWNSPERSON) return GetPerson(id);
    if (id < FIRST_GENERIC_OPPONENT) return m_townspeople[id - FIRST_TOWNSPERSON];
    return m_fallbackTown;
}

CPerson& CPersonTable::GetAnyPerson(int id) {
    if (id < 0) return m_fallbackOfficer;
    if (id < FIRST_GENERIC_OPPONENT) return GetPersonOrTownsperson(id);
    if (id < PERSON_COUNT) return m_genericOpponents[id - FIRST_GENERIC_OPPONENT];
    return m_fallbackGeneric;
}

namespace {
// The position of a handle in an array of handles of one class, or -1: the id
// follows from the address alone, without a search.
template <class Handle, size_t N>
int PositionIn(const Handle (&array)[N], const CPerson* handle) {
    // The array's first element is converted to CPerson first, so both addresses mean the same
    // part of an object. They are compared as integers because ordering pointers into different
    // arrays has no defined result.
    uintptr_t base = reinterpret_cast<uintptr_t>(static_cast<const CPerson*>(&array[0]));
    uintptr_t at = reinterpret_cast<uintptr_t>(handle);
    // The subtraction below is unsigned, so a handle lying before the array must be turned away
    // first or the offset would wrap.
    if (at < base) return -1;
    uintptr_t offset = at - base;
    // Only an exact element start within the array counts: an offset of 3 * sizeof(Handle) gives
    // 3, anything between two elements gives -1.
    if (offset % sizeof(Handle) != 0 || offset / sizeof(Handle) >= N) return -1;
    return static_cast<int>(offset / sizeof(Handle));
}
}  // namespace

// Works only for handles that live inside this table; a copy held elsewhere has an address in none
// of the arrays and gives PERSON_NONE.
int CPersonTable::GetIdOfHandle(const CPerson* handle) const {
    if (!handle) return PERSON_NONE;
    int i = PositionIn(m_officers, handle);
    if (i >= 0) return i;
    if ((i = PositionIn(m_eventPersons, handle)) >= 0) return FIRST_EVENT_PERSON + i;
    if ((i = PositionIn(m_townspeople, handle)) >= 0) return FIRST_TOWNSPERSON + i;
    if ((i = PositionIn(m_genericOpponents, handle)) >= 0) return FIRST_GENERIC_OPPONENT + i;
    if (handle == &m_fallbackOfficer) return 0;
    if (handle == &m_fallbackEvent) return FIRST_EVENT_PERSON;
    if (handle == &m_fallbackTown) return FIRST_TOWNSPERSON;
    if (handle == &m_fallbackGeneric) return FIRST_GENERIC_OPPONENT;
    return PERSON_NONE;
}

CEventPerson& GetPerson(int id) { return GetPersonTable().GetPerson(id); }
COfficer& GetOfficerById(int id) { return GetPersonTable().GetOfficer(id); }
CPerson& GetPersonOrTownspersonById(int id) { return GetPersonTable().GetPersonOrTownsperson(id); }
CPerson& GetAnyPersonById(int id) { return GetPersonTable().GetAnyPerson(id); }

// -------------------------------------------------------------- save and load

void CPersonTable::AppendSavedBlocks(SavedBlockList& out) {
    // This order is the layout of the saved data. bIsSavedBlockValid steps through the bytes by
    // the same order and sizes, so a change here has to be made there too.
    out.push_back({m_officerRows, sizeof m_officerRows});
    out.push_back({m_registeredRows, sizeof m_registeredRows});
    out.push_back({m_statusRows, sizeof m_statusRows});
    out.push_back({m_jobRows, sizeof m_jobRows});
    out.push_back({m_tacticRows, sizeof m_tacticRows});
    out.push_back({m_coreRows, sizeof m_coreRows});
    out.push_back({m_extraRows, sizeof m_extraRows});
    out.push_back({m_baseRows, sizeof m_baseRows});
}

// Tests the raw bytes before they are taken into the table. The length is not passed, so the
// caller must supply the whole block. Rows are copied out one at a time because the bytes need not
// be aligned for the records.
bool CPersonTable::bIsSavedBlockValid(const uint8_t* bytes) const {
    const uint8_t* p = bytes + sizeof m_officerRows + sizeof m_registeredRows;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        PersonStatusRecord s;
        std::memcpy(&s, p + id * sizeof s, sizeof s);
        // The none value is itself a legal entry, here as for jobs and homes below; only values
        // beyond it are refused.
        if (s.faction > FACTION_NONE) return false;
    }
    p += sizeof m_statusRows;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        PersonJobRecord j;
        std::memcpy(&j, p + id * sizeof j, sizeof j);
        if (j.jobType > JOB_NONE) return false;
    }
    // Steps over the job rows just tested and the tactic rows, to the start of the core rows.
    p += sizeof m_jobRows + sizeof m_tacticRows;
    for (int id = 0; id < CORE_PERSON_COUNT; ++id) {
        PersonCoreRecord c;
        std::memcpy(&c, p + id * sizeof c, sizeof c);
        // The home place sits in the flags from bit 8 upwards, hence the shift after masking.
        int home = static_cast<int>((c.flags & CORE_HOME_PLACE_MASK) >> 8);
        if (home > PLACE_NONE) return false;
    }
    return true;
}

// ------------------------------------------------------- registered officers

void CPersonTable::SetRegisteredOfficer(int id, const uint8_t* record) {
    // The editor record is a packed run of bytes: the registered row comes from its start, the
    // base row from 412, the core row from 436, and single values from 480 to 493, which is why it
    // must be 494 bytes long.
    if (!bIsRegisteredOfficerId(id) || !record) return;
    std::memcpy(&m_registeredRows[id - FIRST_REGISTERED_OFFICER], record, sizeof(RegisteredOfficerRecord));
    std::memcpy(&m_baseRows[id], record + 412, sizeof(PersonBaseRecord));
    std::memcpy(&m_coreRows[id], record + 436, sizeof(PersonCoreRecord));
    // Only some fields of the status row are set, so the others, the faction among them, keep
    // their values.
    PersonStatusRecord& s = m_statusRows[id];
    std::memcpy(&s.traits, record + 480, 4);
    std::memcpy(s.abilities, record + 484, 4);
    s.abilities[4] = record[488];
    m_officerRows[id].deathYear = record[489];
    s.ambition = record[490];
    SetBits32(s.status, record[491] >> 4, STATUS_ORIGIN_MASK);
    // Byte 492 holds two values: 0x45 gives weapon 5 from the low six bits and death cause 1 from
    // bit 6.
    SetBits32(s.status, record[492] & 0x3F, STATUS_WEAPON_MASK);
    SetBits32(s.status, (record[492] >> 6) & 1, STATUS_DEATH_CAUSE);
    s.temperValue = record[493];
}

void CPersonTable::GetRegisteredFaceParts(int id, uint8_t* out) const {
    if (!bIsRegisteredOfficerId(id) || !out) return;
    std::memcpy(out, m_registeredRows[id - FIRST_REGISTERED_OFFICER].faceParts, sizeof m_registeredRows[0].faceParts);
}

void CPersonTable::SetRegisteredFaceParts(int id, const uint8_t* parts) {
    if (!bIsRegisteredOfficerId(id) || !parts) return;
    uint8_t* entries = m_registeredRows[id - FIRST_REGISTERED_OFFICER].faceParts;
    std::memcpy(entries, parts, sizeof m_registeredRows[0].faceParts);
    // The layer key is the 16-bit value in bytes 4 and 5 of an entry, low byte first.
    auto key = [](const uint8_t* e) { return e[4] | (e[5] << 8); };
    // Insertion sort: stable, and the list is short.
    for (size_t i = 1; i < FACE_PART_ENTRIES; ++i) {
        // The entry is held aside because the shifting below overwrites its slot.
        uint8_t entry[FACE_PART_ENTRY_SIZE];
        std::memcpy(entry, entries + i * FACE_PART_ENTRY_SIZE, FACE_PART_ENTRY_SIZE);
        size_t j = i;
        // The strict comparison keeps entries of equal key in their given order: keys 5, 2, 5
        // become 2, 5, 5 with the first 5 still ahead of the second.
        for (; j > 0 && key(entries + (j - 1) * FACE_PART_ENTRY_SIZE) > key(entry); --j)
            std::memcpy(entries + j * FACE_PART_ENTRY_SIZE, entries + (j - 1) * FACE_PART_ENTRY_SIZE,
                        FACE_PART_ENTRY_SIZE);
        std::memcpy(entries + j * FACE_PART_ENTRY_SIZE, entry, FACE_PART_ENTRY_SIZE);
    }
}

int CPersonTable::bHasFacePartKind4To7(int id) const {
    if (!bIsRegisteredOfficerId(id)) return 0;
    const uint8_t* entries = m_registeredRows[id - FIRST_REGISTERED_OFFICER].faceParts;
    for (size_t i = 0; i < FACE_PART_ENTRIES; ++i) {
        const uint8_t* entry = entries + i * FACE_PART_ENTRY_SIZE;
        // The part number is in bytes 0 and 1, apart from the layer key the entries are sorted by.
        int part = entry[0] | (entry[1] << 8);
        if (part >= 4 && part <= 7) return 1;
    }
    return 0;
}

std::string CPersonTable::GetRegisteredProfileText(int id) const {
    if (!bIsRegisteredOfficerId(id)) return std::string();
    const RegisteredOfficerRecord& r = m_registeredRows[id - FIRST_REGISTERED_OFFICER];
    const char* text = reinterpret_cast<const char*>(r.rest);
    // The length is bounded by the field, since a text that fills it has no closing zero.
    return std::string(text, strnlen(text, sizeof r.rest));
}

void CPersonTable::UpdateAllStandings() {
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) GetPerson(id).UpdateStanding();
}

void CPersonTable::CopyRowsTo(uint8_t* buffer) const {
    if (!buffer) return;
    SavedBlockList blocks;
    // AppendSavedBlocks is not const because its blocks also serve for loading; here they are only
    // read from. The buffer must have room for the sum of all block sizes.
    const_cast<CPersonTable*>(this)->AppendSavedBlocks(blocks);
    for (const SavedBlock& b : blocks) {
        std::memcpy(buffer, b.data, b.size);
        buffer += b.size;
    }
}

// Expects the bytes in the layout CopyRowsTo writes. The handles need no new wiring, as the rows
// stay at their addresses.
void CPersonTable::CopyRowsFrom(const uint8_t* buffer) {
    if (!buffer) return;
    SavedBlockList blocks;
    AppendSavedBlocks(blocks);
    for (const SavedBlock& b : blocks) {
        std::memcpy(b.data, buffer, b.size);
        buffer += b.size;
    }
}

// ------------------------------------------------------------ scenario start

namespace {

// One file of the person start data. A missing file is played without, as
// ever; one that stands there and cannot be opened, or is short, is told to
// the player once in the run (every new game reads it again).
void ReadStartData(const char* name, uint32_t size, std::vector<uint8_t>& out, const char* outcome) {
    if (!ReadProgramFile(name, size, out)) {
        if (bFileIsPresent(name, FOLDER_PROGRAM)) ReportUnreadableFileOnce("人物資料檔案", name, "無法開啟", outcome);
        return;
    }
    // What was read of a short file stays in use; CodeAt treats the codes past its end as empty.
    if (out.size() < size) ReportUnreadableFileOnce("人物資料檔案", name, "檔案不完整", outcome);
}

}  // namespace

// Gives 0 at the first chunk that cannot be read, with the rows read before it already replaced.
// The registered officers' own rows are neither read nor cleared here.
int CPersonTable::InitFromScenario(CScenarioFile* file) {
    if (!file) return 0;
    if (!file->bReadChunk(m_officerRows, sizeof m_officerRows, 13)) return 0;
    if (!file->bReadChunk(m_statusRows, sizeof m_statusRows, 14)) return 0;
    if (!file->bReadChunk(m_coreRows, sizeof m_coreRows, 15)) return 0;
    if (!file->bReadChunk(m_baseRows, sizeof m_baseRows, 16)) return 0;
    // The scenario holds no jobs: a new world starts with none, whatever the
    // world played before it had under way.
    std::memset(m_jobRows, 0, sizeof m_jobRows);
    std::memset(m_tacticRows, 0, sizeof m_tacticRows);
    std::memset(m_extraRows, 0, sizeof m_extraRows);

    std::vector<uint8_t> tactics;
    std::vector<uint8_t> arts;
    ReadStartData(TACTIC_START_FILE, TACTIC_START_FILE_SIZE, tactics, "人物開始時缺少戰術");
    ReadStartData(ART_START_FILE, ART_START_FILE_SIZE, arts, "人物開始時缺少武技與稱號");
    // Comes after the clearing and after the chunks, since it tests death and debut year from the
    // new rows. A file that was not read passes size 0, which makes all its codes empty.
    ApplyStartData(tactics.data(), static_cast<uint32_t>(tactics.size()), arts.data(),
                   static_cast<uint32_t>(arts.size()));
    PlaceWanderingTownspeople();
    return 1;
}

void CPersonTable::ApplyStartData(const uint8_t* tacticData, uint32_t tacticSize, const uint8_t* artData,
                                  uint32_t artSize) {
    uint16_t tacticCodes[TACTIC_START_CODES];
    uint16_t artCodes[ART_START_CODES];
    for (int id = 0; id < CORE_PERSON_COUNT; ++id) {
        // Rows follow each other without gaps: person 2's art codes start at code 34, which is
        // byte 68 of the file.
        for (int i = 0; i < ART_START_CODES; ++i)
            artCodes[i] = CodeAt(artData, artSize, static_cast<uint32_t>(id * ART_START_CODES + i));
        if (id < STATUS_PERSON_COUNT) {
            for (int i = 0; i < TACTIC_START_CODES; ++i)
                tacticCodes[i] = CodeAt(tacticData, tacticSize, static_cast<uint32_t>(id * TACTIC_START_CODES + i));
            GetPerson(id).ApplyStartCodes(tacticCodes, artCodes);
        } else {
            CPerson& p = m_townspeople[id - FIRST_TOWNSPERSON];
            p.ApplySkillArtCodes(artCodes);
            // Townspeople whose debut year has already come enter at once; DailyUpdate brings in
            // the later ones.
            if (!p.bIsDead() && p.GetDebutYear() <= GetYearIndex()) p.SetDebuted(1);
        }
    }
}

void CPersonTable::PlaceWanderingTownspeople() {
    for (int i = 0; i < WANDERING_COUNT; ++i)
        m_townspeople[WANDERING_FIRST + i - FIRST_TOWNSPERSON].SetHomePlace(kWanderingTowns[i][RandAlt(8)]);
}

// ----------------------------------------------------------------- the day

void CPersonTable::DailyUpdate() {
    // Most rows of a scenario hold nobody yet: the officers' daily step is
    // asked only of those who exist, the monthly one of everybody.
    const bool firstOfMonth = GetDay() == 0 && GetQuarter() == 0;
    for (COfficer& o : m_officers) {
        if (o.bExists()) o.DailyStep();
        if (firstOfMonth) o.MonthlyUpdate();
    }
    for (CEventPerson& p : m_eventPersons) p.DailyUpdate();
    if (GetDay() != 0) return;
    int yearIndex = GetYearIndex();
    for (int i = 0; i < FIRST_GENERIC_OPPONENT - FIRST_TOWNSPERSON; ++i) {
        CTownsperson& p = m_townspeople[i];
        // In month 0 of each year the townspeople due by then make their debut; the test is "by
        // then", so one who missed his year is still taken later.
        if (GetMonth() == 0 && p.GetDebutYear() <= yearIndex && !p.bIsDead() && !p.bHasDebuted() && !p.HasAppeared())
            p.SetDebuted(1);
        p.ClearMonthlyFlags();
    }
    // Months count from 0, so the traveller moves in months 1, 3, 5 and so on.
    if (GetMonth() % 2 == 1) {
        CTownsperson& p = m_townspeople[TRAVELLING_TOWNSPERSON - FIRST_TOWNSPERSON];
        int protagonist = GetProtagonistId();
        // Only an officer is asked for a spouse. Once the protagonist is married to the traveller,
        // the traveller stays where she is.
        int spouse = bIsOfficerId(protagonist) ? GetOfficerById(protagonist).GetSpouseId() : PERSON_NONE;
        if (p.bExists() && spouse != TRAVELLING_TOWNSPERSON) {
            int home = p.GetHomePlaceId();
            int candidates[6];
            int n = 0;
            // The present home is left out so that each move leads to another town: five
            // candidates when the home is on the list, six when it is not.
            for (int town : kTravellingTowns)
                if (town != home) candidates[n++] = town;
            if (n > 0) p.SetHomePlace(candidates[Rand(n)]);
        }
    }
}
