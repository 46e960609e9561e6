/*
 * Gathers the events of many definition files into one packed header list per trigger and keeps
 * the progress made in them. A build has a fixed order: the files are opened and their headers
 * copied, the done-bit table is sized and its numbers given to files, then the bit arrays and
 * counters are sized from the highest numbers declared. Progress is read and changed through
 * accessors that check the index against m_state. Saving writes m_state field by field; loading
 * reads into a local copy, moves it in, and builds the trigger lists again from the listed files.
 */
#include "events/event_database.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "shell/save_file.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/player.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Declared maxima start here, so the arrays never fall below 513 done bits,
// 64 flags, 256 chapters, 64 day counters and 64 record numbers.
constexpr uint32_t kMinimumMaxima[5] = {512, 63, 255, 63, 63};

// Rounds up, so a partly used last word is counted: 513 bits at 32 per word give 544 / 32 = 17
// words.
uint32_t WordsForBits(uint32_t bits, uint32_t perWord) { return (bits + perWord - 1) / perWord; }

// Bits 5..9 of a mountain band's second u16, bits 12..16 of a water band's
// first u32, bits 11..15 of a merchant house's u16 90.
constexpr size_t kBandRowSize = 12;
// The u16 numbered 90 is bytes 180 and 181 of such a row.
constexpr size_t kHouseRowSize = 208;

// Writes numbers low byte first whatever the host's byte order. A failure is remembered, so bSave
// can write the whole block and ask Ok() once at the end.
class CBlockWriter {
public:
    explicit CBlockWriter(CSaveFile* stream) : m_stream(stream) {}
    void Word(uint32_t x) {
        uint8_t b[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x >> 16),
                        static_cast<uint8_t>(x >> 24)};
        Bytes(b, 4);
    }
    void Half(uint16_t x) {
        uint8_t b[2] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8)};
        Bytes(b, 2);
    }
    // Writes exactly count words, with zeros where the vector is shorter, so the length on disk
    // agrees with the count saved before it.
    void Words(const std::vector<uint32_t>& v, size_t count) {
        for (size_t i = 0; i < count; ++i) Word(i < v.size() ? v[i] : 0);
    }
    // The write stands left of the && and so is still tried after an earlier failure; m_ok cannot
    // turn true again.
    void Bytes(const void* p, uint32_t n) { m_ok = m_stream->bWrite(p, n) && m_ok; }
    bool Ok() const { return m_ok; }

private:
    CSaveFile* m_stream;
    bool m_ok = true;
};

// Counterpart of CBlockWriter. After the first failure nothing more is read and numbers come back
// as 0, so bLoad may run on through several fields before it checks Ok().
class CBlockReader {
public:
    explicit CBlockReader(CSaveFile* stream) : m_stream(stream) {}
    uint32_t Word() {
        uint8_t b[4] = {};
        Bytes(b, 4);
        return EventWordAt(b);
    }
    uint16_t Half() {
        uint8_t b[2] = {};
        Bytes(b, 2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    // A count that must not pass the cap.
    uint32_t Count(uint32_t cap) {
        const uint32_t n = Word();
        // The cap itself passes: with 65536, a count of 65536 is taken and 65537 fails. The 0
        // returned on failure keeps a bad count from sizing a vector.
        if (n > cap) m_ok = false;
        return m_ok ? n : 0;
    }
    void Words(std::vector<uint32_t>& v, uint32_t count) {
        v.assign(count, 0);
        for (uint32_t i = 0; i < count && m_ok; ++i) v[i] = Word();
    }
    void Bytes(void* p, uint32_t n) {
        if (m_ok && !m_stream->bRead(p, n)) m_ok = false;
    }
    bool Ok() const { return m_ok; }

private:
    CSaveFile* m_stream;
    bool m_ok = true;
};

// Clears the whole field first, because the save block writes it in full and remains of a longer
// old text would go with it. The text must not point into the same field, as it would be wiped
// before the copy. A null text leaves the field empty.
void CopyText(char* out, size_t size, const char* text) {
    std::memset(out, 0, size);
    if (text) StrCopyN(out, text, size - 1);
}

}  // namespace

int GetFactionEventCode(int category, int index) {
    if (category == 2 || category == 3) {
        // The index is checked before the row address is formed; -1 cannot equal an owner code,
        // which is 0 to 0xFFF.
        if (!bIsValidBandIndex(index)) return -1;
        const uint8_t* row = (category == 2 ? GetMountainBandTable().Rows() : GetWaterBandTable().Rows()) +
                             kBandRowSize * static_cast<size_t>(index);
        // Bytes 2 and 3 form the second u16, low byte first: 0x60 and 0x00 give 0x0060, and
        // shifted by 5 that is code 3.
        if (category == 2) return (static_cast<int>(row[2] | row[3] << 8) >> 5) & 0x1F;
        return static_cast<int>((EventWordAt(row) >> 12) & 0x1F);
    }
    if (category == 4) {
        if (!bIsValidMerchantHouseIndex(index)) return -1;
        const uint8_t* row = GetMerchantHouseTable().Rows() + kHouseRowSize * static_cast<size_t>(index);
        return (static_cast<int>(row[180] | row[181] << 8) >> 11) & 0x1F;
    }
    return -1;
}

// ------------------------------------------------------------------- build

void EventDatabase::Clear() {
    // A fresh state has zero counts, so until the next build bits and counters read as out of
    // range and chapters as frozen.
    m_state = EventDatabaseState{};
    m_state.job = EventJob{};
    m_claims.clear();
    for (EventTriggerList& list : m_triggers) list = EventTriggerList{};
}

int EventDatabase::Build(int protagonist, int owner, int scenario) {
    Clear();
    return BuildFromFiles(ScanEventFiles(protagonist), owner, scenario);
}

int EventDatabase::BuildFromFiles(const std::vector<EventFileId>& files, int owner, int scenario) {
    // The list passed in must not be the one GetFileList() returns: this call empties it before it
    // is copied.
    Clear();
    m_state.files = files;
    // Having no files is not a failure; the database stays as Clear() left it.
    if (files.empty()) return 1;
    uint32_t maxima[5];
    BuildTriggerLists(maxima);
    // Numbers start at 0, hence the extra entry. The table must have its size before owners are
    // assigned, since that step fills existing entries and adds none.
    m_state.doneBitOwners.assign(size_t{maxima[0]} + 1, EVENT_FILE_NONE);
    AssignDoneBitOwners(owner, scenario);
    SizeArrays(maxima);
    m_state.job = EventJob{};
    return 1;
}

// The maxima are highest numbers, not counts: 512 gives 513 done bits in 17 words, and 255 gives
// 256 chapters in 16 words. Zeroed words mean that no bit is set and no chapter has begun.
void EventDatabase::SizeArrays(const uint32_t maxima[5]) {
    m_state.doneBitCount = maxima[0] + 1;
    m_state.doneBits.assign(WordsForBits(m_state.doneBitCount, 32), 0);
    m_state.flagCount = maxima[1] + 1;
    m_state.flags.assign(WordsForBits(m_state.flagCount, 32), 0);
    m_state.chapterCount = maxima[2] + 1;
    m_state.chapters.assign(WordsForBits(m_state.chapterCount, 16), 0);
    m_state.dayCounters.assign(size_t{maxima[3]} + 1, 0);
    m_state.recordNumbers.assign(size_t{maxima[4]} + 1, 0);
}

// Works in two passes: the first opens the files and adds up their counts and sizes, the second
// copies headers into lists allocated once. It appends to m_claims and goes on from each list's
// filled and writePos, so Clear() must have run before.
void EventDatabase::BuildTriggerLists(uint32_t maxima[5]) {
    for (int i = 0; i < 5; ++i) maxima[i] = kMinimumMaxima[i];
    std::vector<std::unique_ptr<CEventDefFile>> opened;
    uint32_t largest = 0;
    uint64_t counts[EVENT_TRIGGER_COUNT] = {}, sizes[EVENT_TRIGGER_COUNT] = {};
    for (EventFileId id : m_state.files) {
        auto file = std::make_unique<CEventDefFile>();
        // A file that does not open adds nothing here, but its id stays in the file list, so it is
        // saved and tried again on a load.
        if (!file->bOpen(id)) continue;
        for (int i = 0; i < 5; ++i) maxima[i] = std::max(maxima[i], file->GetDeclaredMaximum(i));
        // One buffer, as large as the largest data part, serves the files in turn.
        largest = std::max(largest, file->nGetDataSize());
        for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t) {
            counts[t] += file->nGetTriggerEventCount(t);
            sizes[t] += file->nGetTriggerDataSize(t);
        }
        opened.push_back(std::move(file));
    }
    for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t) {
        EventTriggerList& list = m_triggers[t];
        // Provisional: this is the room reserved. The count is lowered at the end to the number of
        // headers really taken.
        list.count = static_cast<uint32_t>(counts[t]);
        list.size = static_cast<uint32_t>(sizes[t]);
        list.headers.assign(list.size, 0);
        list.ids.assign(list.count, EVENT_FILE_NONE);
        list.offsets.assign(list.count, 0);
    }
    std::vector<uint8_t> data(largest);
    for (auto& file : opened) {
        // After a failed read the write positions have not moved, so the next file uses that
        // place. The file's claims are still recorded below.
        if (!file->ReadData(data.data())) continue;
        for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t) {
            EventTriggerList& list = m_triggers[t];
            const uint32_t from = file->nGetTriggerDataOffset(t), size = file->nGetTriggerDataSize(t);
            // The sums in the next test are 64 bits wide so that they cannot wrap; a part that
            // would overrun the list is left out whole.
            const uint32_t events = file->nGetTriggerEventCount(t);
            if (list.filled + uint64_t{events} > list.count || list.writePos + uint64_t{size} > list.size) continue;
            // Each header must lie inside its trigger's part, at least its
            // fixed part long; events past a bad header are left out.
            uint32_t at = 0, taken = 0;
            // Steps from header to header by the length each one carries in the low half of its
            // first word, counted in 4-byte units: 0x0100 means 1024 bytes, so the next header
            // begins 1024 bytes further on.
            for (; taken < events; ++taken) {
                // Must come before the length is read, which might otherwise lie past the part; it
                // also keeps size - at below from wrapping.
                if (at + EVENT_HEADER_FIXED_SIZE > size) break;
                const uint32_t length = 4 * (EventWordAt(data.data() + from + at) & 0xFFFF);
                if (length < EVENT_HEADER_FIXED_SIZE || length > size - at) break;
                // Offsets count from the start of the joined list, not of the file's part: with
                // writePos at 2048, a header 1024 bytes into the part gets 3072.
                list.offsets[list.filled + taken] = list.writePos + at;
                list.ids[list.filled + taken] = file->GetOpenId();
                at += length;
            }
            // The part is copied whole even if the walk stopped early. Bytes after a bad header
            // then take up room, but no offset leads to them.
            if (size) std::memcpy(list.headers.data() + list.writePos, data.data() + from, size);
            list.filled += taken;
            list.writePos += size;
        }
    }
    for (auto& file : opened) m_claims.push_back({file->GetOpenId(), file->GetClaims()});
    // A list whose headers fell short counts only what it holds.
    for (EventTriggerList& list : m_triggers) list.count = list.filled;
    // Closing comes last because it resets the ids and claims that were copied above.
    for (auto& file : opened) file->Close();
}

// Gives each claimed number to the first fitting file in claim order, which is the order of the
// file list; with the largest id first, higher categories come first. It needs m_claims filled and
// the table sized, and can be run again, since it starts by resetting the entries.
void EventDatabase::AssignDoneBitOwners(int owner, int scenario) {
    m_state.owner = static_cast<uint32_t>(owner);
    std::fill(m_state.doneBitOwners.begin(), m_state.doneBitOwners.end(), EVENT_FILE_NONE);
    // The kind comes from the protagonist's current faction, while owner is a person for category
    // 1 and a band or house index for categories 2 to 4.
    const int factionKind = GetFactionKind(GetProtagonistFactionId());
    for (const EventFileClaims& claim : m_claims) {
        const EventFileId id = claim.id;
        const int digit = GetEventScenarioDigit(id);
        if (digit != EVENT_SCENARIO_ANY && digit != scenario) continue;
        const int category = GetEventCategory(id);
        const int code = static_cast<int>(GetEventOwnerCode(id));
        bool fits = true;
        switch (category) {
        case 1:
            // The code that stands for no owner is turned into PERSON_NONE first, so such a file
            // fits when owner is PERSON_NONE too.
            fits = factionKind == FACTION_KIND_FORCE &&
                   (code == static_cast<int>(EVENT_OWNER_CODE_NONE) ? PERSON_NONE : code) == owner;
            break;
        case 2: fits = factionKind == FACTION_KIND_MOUNTAIN_BAND && code == GetFactionEventCode(2, owner); break;
        case 3: fits = factionKind == FACTION_KIND_WATER_BAND && code == GetFactionEventCode(3, owner); break;
        case 4: fits = factionKind == FACTION_KIND_MERCHANT_HOUSE && code == GetFactionEventCode(4, owner); break;
        // Categories 0 and 5 are not tied to a faction, so passing the scenario test is enough.
        default: break;
        }
        if (!fits) continue;
        // Numbers beyond the table are ignored, and an entry that already has an owner keeps it.
        for (uint32_t c : claim.numbers)
            if (c < m_state.doneBitOwners.size() && m_state.doneBitOwners[c] == EVENT_FILE_NONE)
                m_state.doneBitOwners[c] = id;
    }
}

// ------------------------------------------------------------------ access

int EventDatabase::GetBit(const std::vector<uint32_t>& words, uint32_t count, uint32_t n) {
    // Checks the declared count as well as the words held. Bit 40 is bit 8 of word 1.
    if (n >= count || n / 32 >= words.size()) return 0;
    return static_cast<int>((words[n / 32] >> (n % 32)) & 1);
}

void EventDatabase::SetBit(std::vector<uint32_t>& words, uint32_t count, uint32_t n, int on) {
    if (n >= count || n / 32 >= words.size()) return;
    if (on) words[n / 32] |= 1u << (n % 32);
    else words[n / 32] &= ~(1u << (n % 32));
}

int EventDatabase::GetChapterState(uint32_t chapter) const {
    // Unlike the other lookups, a number out of range does not read as 0: it counts as frozen, not
    // as a chapter yet to begin.
    if (chapter >= m_state.chapterCount || chapter / 16 >= m_state.chapters.size()) return CHAPTER_FROZEN;
    // A state takes two bits, sixteen to a word: chapter 18 is in word 1, shifted by 4.
    return static_cast<int>((m_state.chapters[chapter / 16] >> (2 * (chapter % 16))) & 3);
}

void EventDatabase::SetChapterState(uint32_t chapter, int state) {
    if (chapter >= m_state.chapterCount || chapter / 16 >= m_state.chapters.size()) return;
    uint32_t& word = m_state.chapters[chapter / 16];
    const uint32_t shift = 2 * (chapter % 16);
    // Clears the old two bits before setting the new ones; the mask keeps a larger state from
    // reaching the neighbouring chapter.
    word = (word & ~(3u << shift)) | (static_cast<uint32_t>(state) & 3) << shift;
}

void EventDatabase::FreezeActiveChapters() {
    for (uint32_t c = 0; c < m_state.chapterCount; ++c)
        if (GetChapterState(c) == CHAPTER_ACTIVE) SetChapterState(c, CHAPTER_FROZEN);
}

int EventDatabase::bGetDayCounter(uint32_t n, uint32_t& value) const {
    // On 0 the caller's value is left untouched.
    if (n >= m_state.dayCounters.size()) return 0;
    value = m_state.dayCounters[n];
    return 1;
}

void EventDatabase::SetDayCounter(uint32_t n, uint32_t value) {
    if (n < m_state.dayCounters.size()) m_state.dayCounters[n] = value;
}

uint32_t EventDatabase::GetRecordNumber(uint32_t n) const {
    return n < m_state.recordNumbers.size() ? m_state.recordNumbers[n] : 0;
}

void EventDatabase::SetRecordNumber(uint32_t n, uint32_t value) {
    if (n < m_state.recordNumbers.size()) m_state.recordNumbers[n] = value;
}

EventFileId EventDatabase::GetDoneBitOwner(uint32_t n) const {
    return n < m_state.doneBitOwners.size() ? m_state.doneBitOwners[n] : EVENT_FILE_NONE;
}

uint32_t EventDatabase::nGetTriggerEventCount(int t) const {
    return t >= 0 && t < EVENT_TRIGGER_COUNT ? m_triggers[t].count : 0;
}

const uint8_t* EventDatabase::GetTriggerHeader(int t, uint32_t i) const {
    // A bad trigger number has a count of 0, so this one test covers both arguments. The pointer
    // goes into the list's own storage and is void after the next Clear, build or load.
    if (i >= nGetTriggerEventCount(t)) return nullptr;
    return m_triggers[t].headers.data() + m_triggers[t].offsets[i];
}

uint32_t EventDatabase::nGetTriggerHeaderSize(int t, uint32_t i) const {
    const uint8_t* header = GetTriggerHeader(t, i);
    return header ? 4 * (EventWordAt(header) & 0xFFFF) : 0;
}

EventFileId EventDatabase::GetTriggerFileId(int t, uint32_t i) const {
    return i < nGetTriggerEventCount(t) ? m_triggers[t].ids[i] : EVENT_FILE_NONE;
}

// --------------------------------------------------------------- event job

const char* EventDatabase::GetEventJobText(int i) const {
    switch (i) {
    case 0: return m_state.job.name;
    case 1: return m_state.job.second;
    case 2: return m_state.job.third;
    default: return "";
    }
}

// Resets the other texts and both parameters too, so those must be set after this call.
void EventDatabase::DefineEventJob(uint32_t id, const char* name) {
    m_state.job.id = id;
    CopyText(m_state.job.name, sizeof m_state.job.name, name);
    CopyText(m_state.job.second, sizeof m_state.job.second, Big5C("沒什麼"));
    CopyText(m_state.job.third, sizeof m_state.job.third, Big5C("沒有成果"));
    m_state.job.param1 = 0xFFFF;
    m_state.job.param2 = 0xFFFF;
}

void EventDatabase::SetEventJobText(int i, const char* text) {
    if (i == 0) CopyText(m_state.job.name, sizeof m_state.job.name, text);
    if (i == 1) CopyText(m_state.job.second, sizeof m_state.job.second, text);
    if (i == 2) CopyText(m_state.job.third, sizeof m_state.job.third, text);
}

void EventDatabase::SetEventJobParams(uint32_t first4, uint32_t second16) {
    // Keeps the low four bits, so 0x12 is stored as 2.
    m_state.job.param1 = static_cast<uint16_t>(first4 & 0xF);
    m_state.job.param2 = static_cast<uint16_t>(second16 & 0xFFFF);
}

// -------------------------------------------------------------- save block

int EventDatabase::bSave(CSaveFile* stream) {
    if (!stream) return 0;
    CBlockWriter out(stream);
    const EventDatabaseState& s = m_state;
    out.Word(EVENT_SAVE_MARKER);
    const uint32_t c = static_cast<uint32_t>(s.files.size());
    out.Word(c);
    // Short lists are padded: 3 files give the count 3, their ids and 61 empty entries.
    for (uint32_t i = 0; i < std::max(c, EVENT_FILE_LIST_MIN); ++i) out.Word(i < c ? s.files[i] : EVENT_FILE_NONE);
    out.Word(s.owner);
    out.Word(static_cast<uint32_t>(s.doneBitOwners.size()));
    out.Words(s.doneBitOwners, s.doneBitOwners.size());
    out.Word(s.flagCount);
    out.Words(s.flags, WordsForBits(s.flagCount, 32));
    out.Word(s.doneBitCount);
    out.Words(s.doneBits, WordsForBits(s.doneBitCount, 32));
    out.Word(s.chapterCount);
    out.Words(s.chapters, WordsForBits(s.chapterCount, 16));
    out.Word(static_cast<uint32_t>(s.dayCounters.size()));
    out.Words(s.dayCounters, s.dayCounters.size());
    out.Word(static_cast<uint32_t>(s.recordNumbers.size()));
    out.Words(s.recordNumbers, s.recordNumbers.size());
    out.Word(s.job.id);
    out.Bytes(s.job.name, sizeof s.job.name);
    out.Bytes(s.job.second, sizeof s.job.second);
    out.Bytes(s.job.third, sizeof s.job.third);
    out.Half(s.job.param1);
    out.Half(s.job.param2);
    return out.Ok() ? 1 : 0;
}

int EventDatabase::bLoad(CSaveFile* stream) {
    if (!stream) return 0;
    CBlockReader in(stream);
    EventDatabaseState s;
    // A block that does not begin with the marker is no event block: it is
    // refused rather than read, and so are counts past the caps.
    if (in.Word() != EVENT_SAVE_MARKER || !in.Ok()) return 0;
    const uint32_t c = in.Count(EVENT_COUNT_CAP);
    std::vector<uint32_t> ids;
    // Reads the padding as well, or the fields after it would be out of step; the first c ids are
    // kept.
    in.Words(ids, std::max(c, EVENT_FILE_LIST_MIN));
    if (!in.Ok()) return 0;
    s.files.assign(ids.begin(), ids.begin() + c);
    s.owner = in.Word();
    in.Words(s.doneBitOwners, in.Count(EVENT_COUNT_CAP));
    s.flagCount = in.Count(EVENT_COUNT_CAP);
    in.Words(s.flags, WordsForBits(s.flagCount, 32));
    s.doneBitCount = in.Count(EVENT_COUNT_CAP);
    in.Words(s.doneBits, WordsForBits(s.doneBitCount, 32));
    s.chapterCount = in.Count(EVENT_COUNT_CAP);
    in.Words(s.chapters, WordsForBits(s.chapterCount, 16));
    in.Words(s.dayCounters, in.Count(EVENT_COUNT_CAP));
    in.Words(s.recordNumbers, in.Count(EVENT_COUNT_CAP));
    s.job.id = in.Word();
    in.Bytes(s.job.name, sizeof s.job.name);
    in.Bytes(s.job.second, sizeof s.job.second);
    in.Bytes(s.job.third, sizeof s.job.third);
    s.job.param1 = in.Half();
    s.job.param2 = in.Half();
    // Up to here the database is unchanged, so a block that is cut short leaves the running game's
    // state in place.
    if (!in.Ok()) return 0;
    // Texts always end inside their fields.
    s.job.name[sizeof s.job.name - 1] = 0;
    s.job.second[sizeof s.job.second - 1] = 0;
    s.job.third[sizeof s.job.third - 1] = 0;

    // Empties the claims and trigger lists as well, which BuildTriggerLists would otherwise add
    // to.
    Clear();
    m_state = std::move(s);
    // The events come from the files the save lists, as they are now; the
    // owners stay as saved.
    uint32_t maxima[5];
    // The maxima are not used: the arrays keep their saved sizes even if the files now declare
    // other numbers.
    if (!m_state.files.empty()) BuildTriggerLists(maxima);
    return 1;
}
