// The event files: one pair per event-file id, a definition file ("QZE") that
// lists the events of the file per trigger with their conditions, and a script
// file ("QZS") with one command record per event. Both are stored scrambled.
// Files of event number 0 come with the program; the others live in the
// user's product folder.
#pragma once

#include "engine/file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Bits 24..31 category (0..5 of "CFNKSP"), 20..23 scenario digit (15 = every
// scenario); category 0: bits 0..19 event number; categories 1..5: bits 8..19
// owner code, bits 0..7 event number.
using EventFileId = uint32_t;
constexpr EventFileId EVENT_FILE_NONE = 0xFFFFFFFFu;

constexpr int EVENT_CATEGORY_COUNT = 6;
constexpr int EVENT_TRIGGER_COUNT = 24;
constexpr int EVENT_SCENARIO_ANY = 15;
constexpr uint32_t EVENT_OWNER_CODE_NONE = 0x7FF;  // person 1101 in "F" file names

// Definition file layout.
constexpr uint32_t EVENT_DEF_PLAIN_HEADER_SIZE = 16;
constexpr uint32_t EVENT_DEF_WINDOW_SIZE = 266;
constexpr uint32_t EVENT_DEF_KEY_SIZE = 42;  // the descrambler's key material
constexpr uint32_t EVENT_DEF_HEADER_WORDS = 56;
constexpr uint32_t EVENT_DEF_CLAIMS_OFFSET = EVENT_DEF_PLAIN_HEADER_SIZE + EVENT_DEF_WINDOW_SIZE;  // 282
constexpr uint32_t EVENT_DEF_WORD_SIZE = 54;
constexpr uint32_t EVENT_DEF_WORD_CLAIMS = 55;
// The event header's fixed part: length, flags, record, done bit, chapter.
constexpr uint32_t EVENT_HEADER_FIXED_SIZE = 16;
constexpr uint32_t EVENT_DONE_BIT_NONE = 0xFFFFFF;
// A declared maximum above this makes the file too large to take.
constexpr uint32_t EVENT_DECLARED_MAXIMUM_CAP = 65535;

// Script file layout.
constexpr uint32_t EVENT_SCRIPT_HEADER_SIZE = 16;

int GetEventCategory(EventFileId id);
int GetEventScenarioDigit(EventFileId id);
// Bits 0..19 for category 0, bits 0..7 for categories 1..5, else 0.
uint32_t GetEventNumber(EventFileId id);
// Bits 8..19 for categories 1..5, else 0.
uint32_t GetEventOwnerCode(EventFileId id);
// Category 0: event number; 1..5: owner code and event number.
EventFileId MakeEventFileId(int category, int scenario, uint32_t owner, uint32_t number);
// 0 when the files live in the program folder, 4 (the user's product folder)
// otherwise.
uint32_t GetEventFileFolderKind(EventFileId id);

// 0..5, or 255 when the letter (either case) is none of "CFNKSP".
int EventCategoryIndex(char letter);
// Reads `count` characters as digits of `base` ('0'..'9', 'a'..'z' and
// 'A'..'Z' give 0..35, anything else 0); a NUL counts 0 and is not passed.
uint32_t ParseHexField(const char* text, int count, uint32_t base);
// The id of a file name (the first character is not examined), or
// EVENT_FILE_NONE when its second character is no category letter.
EventFileId ParseEventFileId(const char* name);
// "E", the letter and the digits into `out` (at least 16 bytes); 0 with "E_"
// for a category above 5.
int FormatEventFileName(EventFileId id, char* out);
// "event_tw\" + name + "." + extension; 0 when no name can be formed.
int BuildEventFilePath(char* out, size_t size, EventFileId id, const char* extension);
// "event_tw\E" + letter + "?" + ("%03X*" of person, or "*") + "." + extension;
// 0 for a category above 5.
int BuildEventFilePattern(char* out, size_t size, const char* extension, int category, int person);

// Receives each file name that a folder walk finds; returning 0 stops it.
class CEventFileCollector {
public:
    virtual ~CEventFileCollector() = default;
    virtual int Collect(const char* name) = 0;
};

// Walks the files matching the wildcard pattern (a path whose last part holds
// '?' and '*', matched without regard to case; '\' separates folders),
// skipping folders. Returns the number of names passed to the collector.
int ForEachEventFile(const char* pattern, CEventFileCollector& collector);

// All definition files of the program folder and the user's product folder:
// the protagonist's personal files, the house and band files, then the common
// files; largest id first, each id once.
std::vector<EventFileId> ScanEventFiles(int protagonist);

// Reader of one definition file.
class CEventDefFile : public CFile {
public:
    // Opens and checks the file of `id`: its tag and id, the header window
    // restored through the descrambler, its real size, its claims and the
    // trigger offsets. 0 when anything is wrong (the file is then closed).
    int bOpen(EventFileId id);
    // The data part (word 54 - word 6 bytes, restored) into `buffer`.
    int ReadData(uint8_t* buffer);
    void Close();

    EventFileId GetOpenId() const { return m_openId; }
    uint32_t GetHeaderWord(int i) const { return i >= 0 && i < int(EVENT_DEF_HEADER_WORDS) ? m_header[i] : 0; }
    uint32_t GetDeclaredMaximum(int i) const { return GetHeaderWord(i); }
    uint32_t nGetTriggerEventCount(int t) const { return GetHeaderWord(5 + 2 * t); }
    // Offset and size of trigger t's headers inside the data part.
    uint32_t nGetTriggerDataOffset(int t) const;
    uint32_t nGetTriggerDataSize(int t) const;
    uint32_t nGetDataSize() const { return m_header[EVENT_DEF_WORD_SIZE] - m_header[6]; }
    const std::vector<uint32_t>& GetClaims() const { return m_claims; }

private:
    int bCheckHeader(uint32_t realSize) const;

    EventFileId m_openId = EVENT_FILE_NONE;
    uint8_t m_plain[EVENT_DEF_PLAIN_HEADER_SIZE] = {};
    uint8_t m_window[EVENT_DEF_WINDOW_SIZE] = {};
    uint32_t m_header[EVENT_DEF_HEADER_WORDS] = {};
    std::vector<uint32_t> m_claims;
};

// Reader of script files; keeps its last file open between events.
class CEventScriptFile : public CFile {
public:
    // Opens the script file of `id` (unless it is the open one) and loads
    // record `record` into the buffer. 0 when the file does not open or the
    // record is not inside it.
    int bOpen(EventFileId id, uint32_t record);
    void Close();

    EventFileId GetOpenId() const { return m_openId; }
    uint32_t nGetRecordCount() const { return m_count; }
    // The loaded record; its bytes past the record's end read 0.
    const uint8_t* GetRecord() const { return m_buffer.data(); }
    uint32_t nGetRecordSize() const { return m_recordSize; }

private:
    EventFileId m_openId = EVENT_FILE_NONE;
    uint8_t m_plain[EVENT_SCRIPT_HEADER_SIZE] = {};
    uint32_t m_count = 0;
    uint32_t m_fileSize = 0;
    std::vector<uint32_t> m_offsets;
    std::vector<uint8_t> m_buffer;
    uint32_t m_recordSize = 0;
};

// Little-endian word of a byte image.
inline uint32_t EventWordAt(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
