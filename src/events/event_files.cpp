/*
 * Turns event file ids into names and paths and back, finds the event files in the program and
 * user folders, and reads the two kinds of file. A scan parses matching names into ids, then sorts
 * them and drops doubles. A definition file is opened, decoded and checked before its id is
 * recorded, and its event data is read by a separate later call. A script file stays open with its
 * offset table, so that further records of the same id need just a seek and a read.
 */
#include "events/event_files.h"

#include "app/settings.h"
#include "engine/descrambler.h"
#include "engine/sort.h"
#include "platform/platform.h"
#include "shell/file_reports.h"
#include "world/ids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A letter's place is its category number: C is 0, F 1, N 2, K 3, S 4 and P 5.
constexpr char kCategoryLetters[] = "CFNKSP";
constexpr const char* kEventFolder = "event_tw\\";

}  // namespace

// The top byte is the category and the next four bits the scenario digit. Category 0 uses the
// other 20 bits as its number; the others split them into a 12-bit owner code and an 8-bit number.
// So 0x0113E905 is category 1, scenario 1, owner 0x3E9 (1001), number 5.
int GetEventCategory(EventFileId id) { return static_cast<int>(id >> 24); }
int GetEventScenarioDigit(EventFileId id) { return static_cast<int>((id >> 20) & 0xF); }

uint32_t GetEventNumber(EventFileId id) {
    const int category = GetEventCategory(id);
    if (category == 0) return id & 0xFFFFF;
    if (category < EVENT_CATEGORY_COUNT) return id & 0xFF;
    return 0;
}

uint32_t GetEventOwnerCode(EventFileId id) {
    const int category = GetEventCategory(id);
    // In category 0 these bits belong to the number, so the owner code reads as 0.
    return category >= 1 && category < EVENT_CATEGORY_COUNT ? (id >> 8) & 0xFFF : 0;
}

EventFileId MakeEventFileId(int category, int scenario, uint32_t owner, uint32_t number) {
    // Each field is masked to its width, so an oversized value loses its high bits and does not
    // change its neighbour.
    EventFileId id = static_cast<uint32_t>(category & 0xFF) << 24 | static_cast<uint32_t>(scenario & 0xF) << 20;
    if (category == 0) return id | (number & 0xFFFFF);
    return id | (owner & 0xFFF) << 8 | (number & 0xFF);
}

// The folder follows from the number alone: number 0 is looked for in the program's folder, any
// other in the user's.
uint32_t GetEventFileFolderKind(EventFileId id) { return GetEventNumber(id) == 0 ? FOLDER_PROGRAM : FOLDER_USER; }

namespace {

// An event file that stands where it is looked for and cannot be used is
// named to the player, once in the run (the definitions are read again at
// every new game and load). A file that is not there is passed over as ever.
void TellUnusableEventFile(const char* path) {
    ReportUnreadableFileOnce("事件檔案", path, "無法開啟、不完整或已損壞", "其中的事件不會發生");
}

// Opens an event file of the id for reading; one that stands there and does
// not open is told.
bool bOpenEventFile(CFile& file, const char* path, EventFileId id) {
    const uint32_t kind = GetEventFileFolderKind(id);
    if (file.bOpen(path, 0, kind)) return true;
    if (bFileIsPresent(path, kind)) TellUnusableEventFile(path);
    return false;
}

}  // namespace

int EventCategoryIndex(char letter) {
    // Folds ASCII letters by hand, so the result does not depend on the locale.
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    for (int i = 0; i < EVENT_CATEGORY_COUNT; ++i)
        if (kCategoryLetters[i] == upper && upper != 0) return i;
    return 255;
}

// Letters count beyond F, up to 35 for Z, so a digit can exceed the base and callers must mask the
// result. Other characters count as 0. "3E9" in base 16 goes 3, 62, 1001.
uint32_t ParseHexField(const char* text, int count, uint32_t base) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = *text;
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'z') digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z') digit = static_cast<uint32_t>(c - 'A' + 10);
        value = value * base + digit;
        // Stays on the terminator, so missing digits count as 0: "3E" read as three digits gives
        // 0x3E0.
        if (c != 0) ++text;
    }
    return value;
}

// Reads the fields by position and looks at neither the first letter nor the extension; the search
// pattern has to see to those. "EF13E905.QZE" gives 0x0113E905.
EventFileId ParseEventFileId(const char* name) {
    if (!name || name[0] == 0) return EVENT_FILE_NONE;
    const int category = EventCategoryIndex(name[1]);
    if (category == 255) return EVENT_FILE_NONE;
    // Each field keeps to its own bits, so that a letter beyond "F" in a digit
    // cannot spill into the category.
    const uint32_t scenario = ParseHexField(name + 2, 1, 16);
    if (category == 0) return MakeEventFileId(0, static_cast<int>(scenario), 0, ParseHexField(name + 3, 5, 16));
    const uint32_t owner = ParseHexField(name + 3, 3, 16);
    const uint32_t number = ParseHexField(name + 6, 2, 16);
    return MakeEventFileId(category, static_cast<int>(scenario), owner, number);
}

// The reverse of ParseEventFileId. The buffer must hold 16 bytes; a name takes 8 characters and
// the terminator. An unknown category still writes a short text but returns 0.
int FormatEventFileName(EventFileId id, char* out) {
    const int category = GetEventCategory(id);
    if (category >= EVENT_CATEGORY_COUNT) {
        std::snprintf(out, 16, "E_");
        return 0;
    }
    if (category == 0)
        std::snprintf(out, 16, "E%c%1X%05X", kCategoryLetters[0], static_cast<unsigned>(GetEventScenarioDigit(id)),
                      static_cast<unsigned>(GetEventNumber(id)));
    else
        std::snprintf(out, 16, "E%c%1X%03X%02X", kCategoryLetters[category],
                      static_cast<unsigned>(GetEventScenarioDigit(id)), static_cast<unsigned>(GetEventOwnerCode(id)),
                      static_cast<unsigned>(GetEventNumber(id)));
    return 1;
}

int BuildEventFilePath(char* out, size_t size, EventFileId id, const char* extension) {
    char name[16];
    if (!FormatEventFileName(id, name)) return 0;
    const int n = std::snprintf(out, size, "%s%s.%s", kEventFolder, name, extension);
    // snprintf returns the length it needed, so a path that was cut to fit is reported as a
    // failure.
    return n > 0 && static_cast<size_t>(n) < size ? 1 : 0;
}

int BuildEventFilePattern(char* out, size_t size, const char* extension, int category, int person) {
    if (category < 0 || category >= EVENT_CATEGORY_COUNT) return 0;
    char owner[16] = "*";
    // The question mark in the pattern accepts any scenario digit. Category 1 with person 1001
    // gives "event_tw\EF?3E9*.QZE", and with PERSON_NONE "event_tw\EF?*.QZE".
    if (category >= 1 && person != PERSON_NONE) std::snprintf(owner, sizeof owner, "%03X*", person & 0xFFF);
    const int n = std::snprintf(out, size, "%sE%c?%s.%s", kEventFolder, kCategoryLetters[category], owner, extension);
    return n > 0 && static_cast<size_t>(n) < size ? 1 : 0;
}

// Returns how many files were handed to the collector, counting the one at which it asked to stop
// by returning 0.
int ForEachEventFile(const char* pattern, CEventFileCollector& collector) {
    if (!pattern) return 0;
    std::string path(pattern);
    // One kind of separator is enough for the split below, whichever kinds the caller's folder and
    // the event folder brought along.
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string names = slash == std::string::npos ? path : path.substr(slash + 1);
    int passed = 0;
    for (const plat::DirEntry& entry : plat::ListDirectory(folder, names)) {
        // A folder whose name matches cannot be read as an event file, so it is reported and not
        // counted.
        if (entry.isDirectory) {
            TellUnusableEventFile((kEventFolder + entry.name).c_str());
            continue;
        }
        ++passed;
        if (!collector.Collect(entry.name.c_str())) break;
    }
    return passed;
}

namespace {

// Keeps a reference, so the vector must outlive the collector. Names that do not parse are
// dropped, and the search goes on through the whole folder.
class CEventIdCollector : public CEventFileCollector {
public:
    explicit CEventIdCollector(std::vector<EventFileId>& ids) : m_ids(ids) {}
    int Collect(const char* name) override {
        const EventFileId id = ParseEventFileId(name);
        if (id != EVENT_FILE_NONE) m_ids.push_back(id);
        return 1;
    }

private:
    std::vector<EventFileId>& m_ids;
};

}  // namespace

std::vector<EventFileId> ScanEventFiles(int protagonist) {
    std::vector<EventFileId> ids;
    CEventIdCollector collector(ids);
    struct Pass {
        int category;
        int person;
    };
    // Only category 5 is narrowed to the protagonist. Files of other owners and of any scenario
    // are listed too; the choice among them is made when done bits are assigned.
    const Pass passes[] = {{5, protagonist}, {1, PERSON_NONE}, {2, PERSON_NONE},
                           {3, PERSON_NONE}, {4, PERSON_NONE}, {0, PERSON_NONE}};
    for (const Pass& pass : passes) {
        char pattern[64];
        if (!BuildEventFilePattern(pattern, sizeof pattern, "QZE", pass.category, pass.person)) continue;
        // The program's own folder first, then the user's product folder.
        const std::string program = GetProgramFolderPath(pattern);
        if (!program.empty()) ForEachEventFile(program.c_str(), collector);
        const std::string user = GetUserFolderPath(pattern);
        if (!user.empty()) ForEachEventFile(user.c_str(), collector);
    }
    // Sorting also brings equal ids together, which the removal of doubles needs, since
    // std::unique compares neighbours.
    if (ids.size() >= 2) {
        CMergeSorter sorter;
        sorter.Sort(0, static_cast<uint32_t>(ids.size()), CompareUnsignedForSort, ids.data(), nullptr, nullptr);
    }
    // A file present in both folders is one file: its events must not run twice.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// ------------------------------------------------------------ definition files

uint32_t CEventDefFile::nGetTriggerDataOffset(int t) const {
    if (t < 0 || t >= EVENT_TRIGGER_COUNT) return 0;
    // The header holds offsets from the start of the file; subtracting that of trigger 0 makes
    // them fit the buffer ReadData fills. With 400 for trigger 0 and 460 for trigger 1, trigger 1
    // begins at 60.
    return m_header[6 + 2 * t] - m_header[6];
}

uint32_t CEventDefFile::nGetTriggerDataSize(int t) const {
    if (t < 0 || t >= EVENT_TRIGGER_COUNT) return 0;
    // A part ends where the next begins, and the last one at the file size. The subtraction relies
    // on the ascending order that bCheckHeader demands.
    const uint32_t end = t + 1 < EVENT_TRIGGER_COUNT ? m_header[6 + 2 * (t + 1)] : m_header[EVENT_DEF_WORD_SIZE];
    return end - m_header[6 + 2 * t];
}

int CEventDefFile::bCheckHeader(uint32_t realSize) const {
    // The size stored in the header must be the real one, which catches a file that was cut short
    // or added to.
    if (m_header[EVENT_DEF_WORD_SIZE] != realSize) return 0;
    const uint64_t claims = m_header[EVENT_DEF_WORD_CLAIMS];
    // Worked out in 64 bits, as a huge claim count times 4 would wrap in 32 and pass the test.
    const uint64_t dataStart = EVENT_DEF_CLAIMS_OFFSET + 4 * claims;
    if (dataStart > realSize) return 0;
    // The triggers' headers follow one another inside the data part.
    uint64_t previous = dataStart;
    for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t) {
        const uint32_t offset = m_header[6 + 2 * t];
        // Equal offsets are allowed and mean a trigger without data.
        if (offset < previous || offset > realSize) return 0;
        previous = offset;
    }
    for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t) {
        // Every event header holds at least its fixed part.
        if (uint64_t{nGetTriggerEventCount(t)} * EVENT_HEADER_FIXED_SIZE > nGetTriggerDataSize(t)) return 0;
    }
    // The database sizes its arrays from these five numbers, so they are limited before anyone
    // uses them.
    for (int i = 0; i < 5; ++i)
        if (m_header[i] > EVENT_DECLARED_MAXIMUM_CAP) return 0;
    return 1;
}

int CEventDefFile::bOpen(EventFileId id) {
    Close();
    char path[64];
    if (!BuildEventFilePath(path, sizeof path, id, "QZE")) return 0;
    // Closes the file and tells the player. It serves failures after opening; a failure to open is
    // dealt with in bOpenEventFile.
    auto refuse = [&] {
        Close();
        TellUnusableEventFile(path);
        return 0;
    };
    if (!bOpenEventFile(*this, path, id)) return 0;
    const uint32_t size = GetSize();
    // The id inside the file must match the one asked for, so a definition file renamed to another
    // id is refused.
    if (!bReadAll(m_plain, sizeof m_plain) || std::memcmp(m_plain, "QZEV", 4) != 0 || EventWordAt(m_plain + 8) != id ||
        !bReadAll(m_window, sizeof m_window))
        return refuse();
    DataHeaderRecord key;
    // The key record has to be decoded first, because decoding the body depends on it. The header
    // words follow the key in the window.
    if (DecodeDataHeader(m_window, sizeof m_window, &key) != kDataCoderDone) return refuse();
    DecodeDataBody(&key, m_window, sizeof m_window);
    for (uint32_t i = 0; i < EVENT_DEF_HEADER_WORDS; ++i)
        m_header[i] = EventWordAt(m_window + EVENT_DEF_KEY_SIZE + size_t{4} * i);
    // Must pass before the claim count is used: it ties the count to the file's size and so limits
    // the allocation below.
    if (!bCheckHeader(size)) return refuse();
    const uint32_t n = m_header[EVENT_DEF_WORD_CLAIMS];
    if (n != 0) {
        std::vector<uint8_t> bytes(size_t{n} * 4);
        // Reads on from the end of the window without a seek, so nothing may move the file
        // position in between.
        if (!bReadAll(bytes.data(), static_cast<uint32_t>(bytes.size()))) return refuse();
        XorScramble(id, bytes.data(), bytes.size());
        m_claims.resize(n);
        for (uint32_t i = 0; i < n; ++i) m_claims[i] = EventWordAt(bytes.data() + size_t{4} * i);
    }
    // Set last, since ReadData takes a valid id as the sign that the header is complete.
    m_openId = id;
    return 1;
}

// The buffer must have room for nGetDataSize() bytes, and after a failed read its contents are not
// to be used. The data is restored in one piece with the file's id as the key.
int CEventDefFile::ReadData(uint8_t* buffer) {
    if (m_openId == EVENT_FILE_NONE || !buffer) return 0;
    const uint32_t length = nGetDataSize();
    if (Seek(m_header[6]) != m_header[6] || !bReadAll(buffer, length)) return 0;
    XorScramble(m_openId, buffer, length);
    return 1;
}

void CEventDefFile::Close() {
    CFile::Close();
    m_openId = EVENT_FILE_NONE;
    m_claims.clear();
    std::memset(m_header, 0, sizeof m_header);
}

// ---------------------------------------------------------------- script files

void CEventScriptFile::Close() {
    CFile::Close();
    m_openId = EVENT_FILE_NONE;
    m_count = 0;
    m_fileSize = 0;
    m_offsets.clear();
}

int CEventScriptFile::bOpen(EventFileId id, uint32_t record) {
    // The file and its offset table are loaded when another id is asked for or the file is closed;
    // otherwise the call goes straight to the record.
    if (id != m_openId || !IsOpen()) {
        Close();
        char path[64];
        if (!BuildEventFilePath(path, sizeof path, id, "QZS")) return 0;
        auto refuse = [&] {
            Close();
            TellUnusableEventFile(path);
            return 0;
        };
        if (!bOpenEventFile(*this, path, id)) return 0;
        m_fileSize = GetSize();
        if (!bReadAll(m_plain, sizeof m_plain)) return refuse();
        // The table has one entry more than there are records, the last being the end of the last
        // record: 3 records take 4 words, or 16 bytes.
        const uint32_t count = EventWordAt(m_plain + 12);
        // The offset table itself must fit in the file.
        const uint64_t tableBytes = (uint64_t{count} + 1) * 4;
        if (tableBytes > m_fileSize - EVENT_SCRIPT_HEADER_SIZE) return refuse();
        std::vector<uint8_t> table(tableBytes);
        if (!bReadAll(table.data(), static_cast<uint32_t>(tableBytes))) return refuse();
        XorScramble(id, table.data(), table.size());
        // Reserves in steps of 256 entries: 300 records need 301 entries and get room for 512.
        m_offsets.reserve((size_t{count} + 1 + 255) / 256 * 256);
        m_offsets.resize(size_t{count} + 1);
        for (uint32_t i = 0; i <= count; ++i) m_offsets[i] = EventWordAt(table.data() + size_t{4} * i);
        m_count = count;
        m_openId = id;
    }
    // A record outside the table or the file does not run.
    if (record >= m_count) return 0;
    const uint32_t from = m_offsets[record], to = m_offsets[record + 1];
    const uint64_t tableEnd = EVENT_SCRIPT_HEADER_SIZE + (uint64_t{m_count} + 1) * 4;
    // A record must begin after the table, not end before it begins, and end inside the file. An
    // empty record passes.
    if (from < tableEnd || from > to || to > m_fileSize) return 0;
    const uint32_t size = to - from;
    // Grows in steps of 1024 bytes and does not shrink here: a record of 1500 bytes gets 2048.
    if (m_buffer.size() < size) m_buffer.resize((size_t{size} + 1023) / 1024 * 1024);
    if (m_buffer.empty()) m_buffer.resize(1024);
    uint32_t got = 0;
    // Asks for a full buffer, which may reach past the record or the end of the file; a short read
    // is a failure only if the record itself is incomplete.
    if (Seek(from) != from || !Read(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()), &got) || got < size)
        return 0;
    // Only the record is restored: what lies past it is no part of it, and the
    // codec's stream is decided by the length it is given.
    XorScramble(id + record, m_buffer.data(), size);
    // Clears what the read brought in from after the record, so a script running past its end
    // meets zeros and not the next record's bytes.
    std::fill(m_buffer.begin() + size, m_buffer.end(), 0);
    m_recordSize = size;
    return 1;
}
