// The event database: which events exist (the trigger lists, built from the
// definition files) and what has happened to them (done bits, event flags,
// chapter states, day counters, record numbers, the event job), kept in every
// saved game.
#pragma once

#include "events/event_files.h"

#include <cstdint>
#include <vector>

class CSaveFile;

constexpr uint32_t EVENT_SAVE_MARKER = 19;
// The file list keeps room for at least this many ids, saved in full.
constexpr uint32_t EVENT_FILE_LIST_MIN = 64;
// No saved count may pass this: the arrays are sized from declared maxima
// of at most 65,535.
constexpr uint32_t EVENT_COUNT_CAP = 65536;
constexpr uint32_t EVENT_JOB_NONE = 65535;

enum ChapterState : int { CHAPTER_NOT_BEGUN = 0, CHAPTER_ACTIVE = 1, CHAPTER_FROZEN = 2 };

// The special job that scripts define and hand out.
struct EventJob {
    uint32_t id = EVENT_JOB_NONE;
    char name[13] = {};
    char second[13] = {};
    char third[25] = {};
    uint16_t param1 = 0xFFFF;
    uint16_t param2 = 0xFFFF;
};

// What a save keeps of the database.
struct EventDatabaseState {
    std::vector<EventFileId> files;  // the file list (count = size)
    uint32_t owner = 1101;
    std::vector<EventFileId> doneBitOwners;
    uint32_t flagCount = 0;
    std::vector<uint32_t> flags;
    uint32_t doneBitCount = 0;
    std::vector<uint32_t> doneBits;
    uint32_t chapterCount = 0;
    std::vector<uint32_t> chapters;
    std::vector<uint32_t> dayCounters;
    std::vector<uint32_t> recordNumbers;
    EventJob job;
};

// One definition file's claimed done-bit numbers.
struct EventFileClaims {
    EventFileId id = EVENT_FILE_NONE;
    std::vector<uint32_t> numbers;
};

// The packed event headers of one trigger, from every file.
struct EventTriggerList {
    uint32_t count = 0;
    uint32_t size = 0;
    std::vector<uint8_t> headers;
    std::vector<EventFileId> ids;
    std::vector<uint32_t> offsets;  // where each header begins
    uint32_t filled = 0;
    uint32_t writePos = 0;
};

class EventDatabase {
public:
    EventDatabase() = default;
    virtual ~EventDatabase() = default;
    EventDatabase(const EventDatabase&) = delete;
    EventDatabase& operator=(const EventDatabase&) = delete;

    // The new-game build: scans the folders for definition files.
    int Build(int protagonist, int owner, int scenario);
    // The build from a given file list (largest id first).
    int BuildFromFiles(const std::vector<EventFileId>& files, int owner, int scenario);
    void Clear();
    // The save block; 1 when every byte went. A load takes the block only
    // when it is whole and sound (marker, counts): else 0 and the database
    // is as it was.
    virtual int bSave(CSaveFile* stream);
    virtual int bLoad(CSaveFile* stream);

    void AssignDoneBitOwners(int owner, int scenario);
    int GetChapterState(uint32_t chapter) const;
    void SetChapterState(uint32_t chapter, int state);
    void FreezeActiveChapters();

    // Bits, counters and record numbers; outside their counts a get reads 0
    // and a set changes nothing.
    int GetDoneBit(uint32_t n) const { return GetBit(m_state.doneBits, m_state.doneBitCount, n); }
    void SetDoneBit(uint32_t n, int on) { SetBit(m_state.doneBits, m_state.doneBitCount, n, on); }
    int GetEventFlag(uint32_t n) const { return GetBit(m_state.flags, m_state.flagCount, n); }
    void SetEventFlag(uint32_t n, int on) { SetBit(m_state.flags, m_state.flagCount, n, on); }
    uint32_t nGetDoneBitCount() const { return m_state.doneBitCount; }
    uint32_t nGetFlagCount() const { return m_state.flagCount; }
    uint32_t nGetChapterCount() const { return m_state.chapterCount; }
    uint32_t nGetDayCounterCount() const { return static_cast<uint32_t>(m_state.dayCounters.size()); }
    uint32_t nGetRecordNumberCount() const { return static_cast<uint32_t>(m_state.recordNumbers.size()); }
    uint32_t nGetOwnerTableCount() const { return static_cast<uint32_t>(m_state.doneBitOwners.size()); }
    int bGetDayCounter(uint32_t n, uint32_t& value) const;
    void SetDayCounter(uint32_t n, uint32_t value);
    uint32_t GetRecordNumber(uint32_t n) const;
    void SetRecordNumber(uint32_t n, uint32_t value);
    // -1 (none) at or beyond the table's count.
    EventFileId GetDoneBitOwner(uint32_t n) const;
    uint32_t nGetOwner() const { return m_state.owner; }

    const std::vector<EventFileId>& GetFileList() const { return m_state.files; }
    const std::vector<EventFileClaims>& GetFileClaims() const { return m_claims; }

    // Trigger lists: the events of trigger t in list order.
    uint32_t nGetTriggerEventCount(int t) const;
    const uint8_t* GetTriggerHeader(int t, uint32_t i) const;
    uint32_t nGetTriggerHeaderSize(int t, uint32_t i) const;
    EventFileId GetTriggerFileId(int t, uint32_t i) const;

    // The event job.
    const char* GetEventJobText(int i) const;
    const char* GetEventOrderName() const { return GetEventJobText(0); }
    int GetEventJobParam1() const { return m_state.job.param1; }
    int GetEventJobParam2() const { return m_state.job.param2; }
    uint32_t nGetEventJobId() const { return m_state.job.id; }
    int bHasEventJob() const { return m_state.job.id != EVENT_JOB_NONE; }
    void DefineEventJob(uint32_t id, const char* name);
    void SetEventJobText(int i, const char* text);
    void SetEventJobParams(uint32_t first4, uint32_t second16);

    const EventDatabaseState& State() const { return m_state; }

private:
    static int GetBit(const std::vector<uint32_t>& words, uint32_t count, uint32_t n);
    static void SetBit(std::vector<uint32_t>& words, uint32_t count, uint32_t n, int on);
    // Opens the listed files and builds the trigger lists and claims from
    // those that open; returns the five declared maxima (at least the minima).
    void BuildTriggerLists(uint32_t maxima[5]);
    void SizeArrays(const uint32_t maxima[5]);

    EventDatabaseState m_state;
    std::vector<EventFileClaims> m_claims;
    EventTriggerList m_triggers[EVENT_TRIGGER_COUNT];
};

// The band's or house's event code that "N", "K" and "S" files name as their
// owner code: category 2 a mountain band, 3 a water band, 4 a merchant house;
// -1 for another category or an index out of range.
int GetFactionEventCode(int category, int index);
