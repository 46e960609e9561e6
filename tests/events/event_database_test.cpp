/*
 * Checks the event database from its building out of a list of event files to its saving and
 * loading. The tests write small files into the user's event folder, hand their ids to
 * BuildFromFiles together with a protagonist and a scenario, and then query table sizes, trigger
 * lists, done-bit owners and stored state. SaveBlock and LoadBlock pass that state through memory
 * streams, so whole databases can be compared byte by byte. The order of the id list matters
 * throughout, because it sets the order of events and decides who owns a done bit claimed twice.
 * The last test takes the same path through EventManager.
 */
#include "events/event_database.h"

#include "engine/big5.h"
#include "events/event_manager.h"
#include "world/protagonist.h"
#include "shell/save_file.h"
#include "tests/events/event_fixture.h"

#include <gtest/gtest.h>

using namespace evtest;

namespace {

std::vector<uint8_t> SaveBlock(EventDatabase& db) {
    CSaveMemoryStream stream;
    stream.OpenForWrite();
    EXPECT_EQ(db.bSave(&stream), 1);
    return stream.Bytes();
}

// Hands back bLoad's answer without judging it, since the tests of bad blocks expect 0.
int LoadBlock(EventDatabase& db, std::vector<uint8_t> bytes) {
    CSaveMemoryStream stream;
    stream.OpenForRead(std::move(bytes));
    return db.bLoad(&stream);
}

struct Counts {
    uint32_t owners, flags, doneBits, chapters, days, records;
};
// Filled by position: the order here must follow the fields of Counts. All six are uint32_t, so a
// swap would compile unnoticed.
Counts CountsOf(const EventDatabase& db) {
    return {db.nGetOwnerTableCount(), db.nGetFlagCount(),       db.nGetDoneBitCount(),
            db.nGetChapterCount(),    db.nGetDayCounterCount(), db.nGetRecordNumberCount()};
}

class EventDatabaseTest : public EventFolderTest {};

TEST_F(EventDatabaseTest, SizesFollowTheFilesButNeverFallBelowTheMinima) {
    EventDatabase db;
    // With no files even the minima do not apply: every table is empty and the block shrinks to
    // its fixed parts.
    db.BuildFromFiles({}, 1101, 1);
    Counts c = CountsOf(db);
    EXPECT_EQ(c.owners + c.flags + c.doneBits + c.chapters + c.days + c.records, 0u);
    for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t) EXPECT_EQ(db.nGetTriggerEventCount(t), 0u);
    EXPECT_EQ(SaveBlock(db).size(), 351u);

    WriteUserPair(OneEventFile(ParseEventFileId("ECF00001")));
    db.BuildFromFiles({ParseEventFileId("ECF00001")}, 1101, 1);
    c = CountsOf(db);
    EXPECT_EQ(c.owners, 513u);
    EXPECT_EQ(c.doneBits, 513u);
    EXPECT_EQ(c.flags, 64u);
    EXPECT_EQ(c.chapters, 256u);
    EXPECT_EQ(c.days, 64u);
    EXPECT_EQ(c.records, 64u);
    // The 2704 bytes above the empty block match 513 owner words (2052), 17 words of done bits
    // (68), 2 of flags (8), 16 of chapters at two bits each (64), and 64 day counters and 64
    // record numbers of 4 bytes (512).
    EXPECT_EQ(SaveBlock(db).size(), 3055u);

    kit::EventSourceFile big = OneEventFile(ParseEventFileId("ECF00002"));
    big.maximaGiven = true;
    // Highest numbers in the order done bits, flags, chapters, day counters, record numbers. A
    // table runs from 0 to its maximum, so 600 gives 601 entries.
    const uint32_t maxima[5] = {600, 100, 1000, 70, 65535};
    std::copy(maxima, maxima + 5, big.maxima);
    WriteUserPair(big);
    // The second file must not lower what the first one declares.
    db.BuildFromFiles({ParseEventFileId("ECF00002"), ParseEventFileId("ECF00001")}, 1101, 1);
    c = CountsOf(db);
    EXPECT_EQ(c.doneBits, 601u);
    EXPECT_EQ(c.flags, 101u);
    EXPECT_EQ(c.chapters, 1001u);
    EXPECT_EQ(c.days, 71u);
    EXPECT_EQ(c.records, 65536u);
    // A listed file that does not open adds nothing, but the minima stay.
    db.BuildFromFiles({ParseEventFileId("ECF0000A")}, 1101, 1);
    // The same database held 601 done bits a moment ago, so building starts afresh and does not
    // just grow the tables.
    EXPECT_EQ(CountsOf(db).doneBits, 513u);
    EXPECT_EQ(db.nGetTriggerEventCount(0), 0u);
}

TEST_F(EventDatabaseTest, TriggerListsHoldEveryFilesEventsInListOrder) {
    const EventFileId a = ParseEventFileId("ECF00002"), b = ParseEventFileId("ECF00001");
    WriteUserPair(OneEventFile(a, {17, 4, 17}, 3));
    WriteUserPair(OneEventFile(b, {17, 5}, 4));
    EventDatabase db;
    db.BuildFromFiles({a, b}, 1101, 1);
    ASSERT_EQ(db.nGetTriggerEventCount(17), 3u);
    EXPECT_EQ(db.GetTriggerFileId(17, 0), a);
    EXPECT_EQ(db.GetTriggerFileId(17, 1), a);
    EXPECT_EQ(db.GetTriggerFileId(17, 2), b);
    // Offset 4 of an event's header holds its record and offset 8 its done bit. File a's events
    // have the triggers 17, 4, 17, so its second trigger-17 event is record 2.
    EXPECT_EQ(EventWordAt(db.GetTriggerHeader(17, 1) + 4), 2u);  // the record of a's second trigger-17 event
    EXPECT_EQ(EventWordAt(db.GetTriggerHeader(17, 2) + 8), 4u);  // b's done bit
    EXPECT_EQ(db.nGetTriggerHeaderSize(17, 2), 20u);
    EXPECT_EQ(db.nGetTriggerEventCount(4), 1u);
    EXPECT_EQ(db.nGetTriggerEventCount(5), 1u);
    // Index 3 equals the count and gives null; a trigger without events answers EVENT_FILE_NONE.
    EXPECT_EQ(db.GetTriggerHeader(17, 3), nullptr);
    EXPECT_EQ(db.GetTriggerFileId(30, 0), EVENT_FILE_NONE);
    ASSERT_EQ(db.GetFileClaims().size(), 2u);
    // No claims were given for b, so its claim is the done bit 4 of its events.
    EXPECT_EQ(db.GetFileClaims()[1].numbers, (std::vector<uint32_t>{4}));
}

TEST_F(EventDatabaseTest, DoneBitsBelongToTheFirstFittingFile) {
    struct File {
        const char* name;
        std::vector<uint32_t> claims;
    };
    // Three files claim bit 7. The digit after the category letter binds a file to one scenario,
    // while F fits each scenario tried here.
    const File files[] = {{"ECF00002", {7, 8}}, {"ECF00001", {7, 9}}, {"EC300001", {5, 7}}, {"EC200003", {6}}};
    std::vector<EventFileId> list;
    for (const File& f : files) {
        kit::EventSourceFile source = OneEventFile(ParseEventFileId(f.name));
        source.claimsGiven = true;
        source.claims = f.claims;
        WriteUserPair(source);
        list.push_back(source.id);
    }
    // Sorting through reverse iterators puts the largest id first, so ECF00002 comes before
    // ECF00001 and wins bit 7.
    std::sort(list.rbegin(), list.rend());
    struct Case {
        int scenario;
        uint32_t bit;
        const char* owner;  // null: nobody
    };
    const Case cases[] = {
        {2, 7, "ECF00002"}, {2, 8, "ECF00002"}, {2, 9, "ECF00001"}, {2, 5, nullptr},  // digit 3 owns nothing in 2
        {3, 5, "EC300001"}, {2, 6, "EC200003"}, {3, 6, nullptr},    {2, 512, nullptr},
        {2, 513, nullptr},  // past the table
    };
    EventDatabase db;
    db.BuildFromFiles(list, 1101, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scenario) + " " + std::to_string(c.bit));
        // Owners are worked out anew from the claims kept since the build. The cases switch
        // between scenarios 2 and 3, so an owner left from the previous call would show up as a
        // wrong answer.
        db.AssignDoneBitOwners(1101, c.scenario);
        EXPECT_EQ(db.GetDoneBitOwner(c.bit), c.owner ? ParseEventFileId(c.owner) : EVENT_FILE_NONE);
    }
    EXPECT_EQ(db.nGetOwner(), 1101u);
}

TEST_F(EventDatabaseTest, HouseFilesNeedTheProtagonistInSuchAHouse) {
    // The protagonist of a fresh world belongs to no faction: only common and
    // personal files own done bits.
    kit::EventSourceFile lord = OneEventFile(ParseEventFileId("EFF7FF01"));
    lord.claimsGiven = true;
    lord.claims = {11};
    kit::EventSourceFile mine = OneEventFile(ParseEventFileId("EPF00101"));
    mine.claimsGiven = true;
    mine.claims = {12};
    WriteUserPair(lord);
    WriteUserPair(mine);
    EventDatabase db;
    db.BuildFromFiles({mine.id, lord.id}, 1101, 0);
    // Both names carry the digit F, and the personal file does get its bit in scenario 0. What
    // holds the other back is the house, not the scenario.
    EXPECT_EQ(db.GetDoneBitOwner(11), EVENT_FILE_NONE);
    EXPECT_EQ(db.GetDoneBitOwner(12), mine.id);
}

TEST_F(EventDatabaseTest, BitsChaptersCountersAndTheEventJob) {
    WriteUserPair(OneEventFile(ParseEventFileId("ECF00001")));
    EventDatabase db;
    db.BuildFromFiles({ParseEventFileId("ECF00001")}, 1101, 1);
    db.SetDoneBit(40, 1);
    EXPECT_EQ(db.State().doneBits[1], 1u << 8);  // done bit 40 is bit 8 of word 1
    EXPECT_EQ(db.GetDoneBit(40), 1);
    db.SetDoneBit(513, 1);  // past the count: nothing
    EXPECT_EQ(db.GetDoneBit(513), 0);
    db.SetEventFlag(63, 1);
    EXPECT_EQ(db.GetEventFlag(63), 1);
    db.SetEventFlag(63, 0);
    EXPECT_EQ(db.GetEventFlag(63), 0);

    EXPECT_EQ(db.GetChapterState(3), CHAPTER_NOT_BEGUN);
    db.SetChapterState(3, CHAPTER_ACTIVE);
    // Chapter 17 falls into the second word, so the freeze has to reach past word 0.
    db.SetChapterState(17, CHAPTER_ACTIVE);
    // Two bits per chapter: chapter 3 sits at bits 6 and 7, and the active state is the value 1.
    EXPECT_EQ(db.State().chapters[0], 1u << 6);
    db.FreezeActiveChapters();
    EXPECT_EQ(db.GetChapterState(3), CHAPTER_FROZEN);
    EXPECT_EQ(db.GetChapterState(17), CHAPTER_FROZEN);
    EXPECT_EQ(db.GetChapterState(4), CHAPTER_NOT_BEGUN);
    EXPECT_EQ(db.GetChapterState(256), CHAPTER_FROZEN);  // beyond the count reads frozen

    EXPECT_FALSE(db.bHasEventJob());
    db.DefineEventJob(3, Big5C("運送貨物到京城"));
    EXPECT_TRUE(db.bHasEventJob());
    EXPECT_STREQ(db.GetEventOrderName(), Big5C("運送貨物到京"));  // 12 bytes, never half a character
    EXPECT_STREQ(db.GetEventJobText(1), Big5C("沒什麼"));
    EXPECT_STREQ(db.GetEventJobText(2), Big5C("沒有成果"));
    EXPECT_EQ(db.GetEventJobParam1(), 0xFFFF);
    // The parameters are narrowed when stored: 0x123 reads back as 3, and 0x12345 loses all above
    // its low 16 bits.
    db.SetEventJobParams(0x123, 0x12345);
    EXPECT_EQ(db.GetEventJobParam1(), 3);
    EXPECT_EQ(db.GetEventJobParam2(), 0x2345);
    // Texts are numbered 0 to 2; past them comes an empty string, not null.
    EXPECT_STREQ(db.GetEventJobText(3), "");
}

TEST_F(EventDatabaseTest, SaveLoadSaveGivesTheSameBytes) {
    WriteUserPair(OneEventFile(ParseEventFileId("ECF00001"), {17, 4}, 7));
    EventDatabase db;
    db.BuildFromFiles({ParseEventFileId("ECF00001")}, 1101, 1);
    db.SetDoneBit(7, 1);
    db.SetEventFlag(5, 1);
    db.SetChapterState(9, CHAPTER_FROZEN);
    db.SetDayCounter(3, 4567);
    db.SetRecordNumber(63, 89);
    db.DefineEventJob(12, Big5C("護送"));
    db.SetEventJobText(2, Big5C("大成功"));
    const std::vector<uint8_t> first = SaveBlock(db);

    // Never built from files: the table sizes must come from the block itself.
    EventDatabase other;
    ASSERT_EQ(LoadBlock(other, first), 1);
    EXPECT_EQ(SaveBlock(other), first);
    EXPECT_EQ(other.GetDoneBit(7), 1);
    EXPECT_EQ(other.GetDoneBitOwner(7), ParseEventFileId("ECF00001"));
    EXPECT_EQ(other.GetChapterState(9), CHAPTER_FROZEN);
    uint32_t day = 0;
    EXPECT_TRUE(other.bGetDayCounter(3, day));
    EXPECT_EQ(day, 4567u);
    EXPECT_EQ(other.GetRecordNumber(63), 89u);
    EXPECT_STREQ(other.GetEventJobText(0), Big5C("護送"));
    // The lists come back from the files the save names.
    EXPECT_EQ(other.nGetTriggerEventCount(17), 1u);
    EXPECT_EQ(other.nGetTriggerEventCount(4), 1u);

    // A file that is gone gives no events, but keeps its done bits.
    fs::remove(UserEventFolder() / "ECF00001.QZE");
    EventDatabase later;
    ASSERT_EQ(LoadBlock(later, first), 1);
    EXPECT_EQ(later.nGetTriggerEventCount(17), 0u);
    EXPECT_EQ(later.GetDoneBitOwner(7), ParseEventFileId("ECF00001"));
    // The file id and the owners are written from the loaded state, so saving again loses nothing
    // even though the file can no longer be opened.
    EXPECT_EQ(SaveBlock(later), first);
}

TEST_F(EventDatabaseTest, ABadBlockIsRefusedAndChangesNothing) {
    WriteUserPair(OneEventFile(ParseEventFileId("ECF00001")));
    EventDatabase db;
    db.BuildFromFiles({ParseEventFileId("ECF00001")}, 1101, 1);
    db.SetDoneBit(1, 1);
    const std::vector<uint8_t> good = SaveBlock(db);
    // The patch offsets and cuts below fit only a block of this layout and length.
    ASSERT_EQ(good.size(), 3055u);
    // Overwrites four bytes of a copy with a little-endian word, leaving `good` intact for the
    // next case.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Bad bads[] = {
        {"another marker", patched(0, 18)},
        {"a file count past the cap", patched(4, 70000)},
        {"an owner count past the cap", patched(268, 0x7FFFFFFF)},
        {"cut in the file list", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"cut in the done bits", std::vector<uint8_t>(good.begin(), good.begin() + 2400)},
        {"cut in the event job", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"empty", {}},
    };
    EventDatabase target;
    target.BuildFromFiles({ParseEventFileId("ECF00001")}, 1101, 1);
    // Bit 2 differs from the bit 1 set in `good`, so a load that failed halfway would be visible
    // in the saved bytes.
    target.SetDoneBit(2, 1);
    const std::vector<uint8_t> before = SaveBlock(target);
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(LoadBlock(target, b.bytes), 0);
        EXPECT_EQ(SaveBlock(target), before);
    }
    // After seven refusals the same database still takes a good block, which replaces its state:
    // bit 1 arrives and bit 2 goes.
    EXPECT_EQ(LoadBlock(target, good), 1);
    EXPECT_EQ(target.GetDoneBit(1), 1);
    EXPECT_EQ(target.GetDoneBit(2), 0);
}

TEST_F(EventDatabaseTest, TheManagerHandsSaveAndLoadToTheDatabase) {
    EventManager manager;
    manager.Init();
    manager.StartGame(GetProtagonistId(), 1);
    // The program folder's base file at least.
    EXPECT_GE(manager.GetFileList().size(), 1u);
    // The list runs from the largest id down, so the base file with number 0 stands last.
    EXPECT_EQ(manager.GetFileList().back(), ParseEventFileId("ECF00000"));
    EXPECT_EQ(manager.nGetDoneBitCount(), 513u);
    manager.SetDoneBit(2, 1);
    CSaveMemoryStream stream;
    stream.OpenForWrite();
    ASSERT_EQ(manager.bSave(&stream), 1);
    EventManager loaded;
    loaded.Init();
    CSaveMemoryStream in;
    in.OpenForRead(stream.Bytes());
    ASSERT_EQ(loaded.bLoad(&in), 1);
    EXPECT_EQ(loaded.GetDoneBit(2), 1);
    // The events themselves are read again from the files, so both managers must find the same
    // number.
    EXPECT_EQ(loaded.nGetTriggerEventCount(0), manager.nGetTriggerEventCount(0));
    loaded.Shutdown();
    EXPECT_EQ(loaded.nGetDoneBitCount(), 0u);
    manager.Shutdown();
}

}  // namespace
