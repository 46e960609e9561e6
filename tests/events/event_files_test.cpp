/*
 * Exercises event file names, the folder walk and the two readers, for definitions (QZE) and
 * scripts (QZS). The name tests work on strings alone; the others write files into the event
 * folders and read them back by id. Damaged files start as a plain image from the kit, get a fault
 * put in, are scrambled where the test calls for it and then must be refused. An id alone decides
 * which folder a file is opened from, and the last test shows this in a copy of the program.
 */
#include "events/event_files.h"

#include "tests/events/event_fixture.h"
#include "tests/ui/program_folder.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace evtest;

namespace {

struct NameCase {
    const char* name;
    int category;
    int scenario;
    uint32_t owner;
    uint32_t number;
    const char* formatted;  // null: the name is no event file
};

// A name is read by position: category letter at index 1, a scenario digit, three owner digits,
// two number digits. For eP312a03.qze that gives P (5), 3, 0x12A and 3. Anything after the eighth
// character is ignored, so EK1000010 formats back as EK100001.
TEST(EventFileNames, NamesAndIdsAnswerEachOther) {
    const NameCase cases[] = {
        {"ECF00001", 0, 15, 0, 1, "ECF00001"},
        {"EPF12A03", 5, 15, 0x12A, 3, "EPF12A03"},
        {"Ecf00001", 0, 15, 0, 1, "ECF00001"},         // a lower-case letter is accepted
        {"eP312a03.qze", 5, 3, 0x12A, 3, "EP312A03"},  // the first character is not examined
        {"EF07FF00", 1, 0, 0x7FF, 0, "EF07FF00"},
        {"EN50A1FF", 2, 5, 0x0A1, 0xFF, "EN50A1FF"},
        {"EK1000010", 3, 1, 0, 1, "EK100001"},
        {"ES7FFFFFF", 4, 7, 0xFFF, 0xFF, "ES7FFFFF"},
        {"EXF00001", 0, 0, 0, 0, nullptr},  // a letter outside "CFNKSP" is ignored
        {"E", 0, 0, 0, 0, nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EventFileId id = ParseEventFileId(c.name);
        if (!c.formatted) {
            EXPECT_EQ(id, EVENT_FILE_NONE);
            continue;
        }
        EXPECT_EQ(GetEventCategory(id), c.category);
        EXPECT_EQ(GetEventScenarioDigit(id), c.scenario);
        EXPECT_EQ(GetEventOwnerCode(id), c.owner);
        EXPECT_EQ(GetEventNumber(id), c.number);
        char name[16];
        EXPECT_EQ(FormatEventFileName(id, name), 1);
        EXPECT_STREQ(name, c.formatted);
    }
}

TEST(EventFileNames, FieldsDigitsPathsAndPatterns) {
    // Letters past F go on counting, so Z is worth 35 and may exceed the base; the field comes to
    // 451.
    EXPECT_EQ(ParseHexField("1aZ", 3, 16), 0x1u * 256 + 10 * 16 + 35);
    EXPECT_EQ(ParseHexField("7", 3, 16), 0x700u);  // a NUL counts 0 and is not passed
    // A character that is no digit counts 0 but still takes up its place.
    EXPECT_EQ(ParseHexField("-9", 2, 16), 9u);
    // The index is the position in CFNKSP, whatever the case of the letter; 255 means no category.
    EXPECT_EQ(EventCategoryIndex('s'), 4);
    EXPECT_EQ(EventCategoryIndex('x'), 255);
    EXPECT_EQ(EventCategoryIndex(0), 255);

    char out[64];
    // A failed call still leaves text in the buffer, so a caller has to go by the return value.
    EXPECT_EQ(FormatEventFileName(0x06000000u, out), 0);
    EXPECT_STREQ(out, "E_");
    EXPECT_EQ(GetEventNumber(0x06000001u), 0u);
    ASSERT_EQ(BuildEventFilePath(out, sizeof out, ParseEventFileId("EPF12A03"), "QZS"), 1);
    EXPECT_STREQ(out, "event_tw\\EPF12A03.QZS");
    EXPECT_EQ(BuildEventFilePath(out, sizeof out, 0x06000000u, "QZE"), 0);

    // The question mark stands for the scenario digit. Here the personal category is narrowed to
    // its owner's digits, while the two patterns below take in every owner.
    ASSERT_EQ(BuildEventFilePattern(out, sizeof out, "QZE", 5, 0x12A), 1);
    EXPECT_STREQ(out, "event_tw\\EP?12A*.QZE");
    ASSERT_EQ(BuildEventFilePattern(out, sizeof out, "QZE", 1, 1101), 1);
    EXPECT_STREQ(out, "event_tw\\EF?*.QZE");
    ASSERT_EQ(BuildEventFilePattern(out, sizeof out, "QZE", 0, 5), 1);
    EXPECT_STREQ(out, "event_tw\\EC?*.QZE");
    EXPECT_EQ(BuildEventFilePattern(out, sizeof out, "QZE", 6, 1101), 0);

    // Number 0 comes with the program; any other lives in the user's folder.
    EXPECT_EQ(GetEventFileFolderKind(ParseEventFileId("ECF00000")), FOLDER_PROGRAM);
    EXPECT_EQ(GetEventFileFolderKind(ParseEventFileId("ECF00001")), FOLDER_USER);
    EXPECT_EQ(GetEventFileFolderKind(ParseEventFileId("EPF12A00")), FOLDER_PROGRAM);
}

// Keeps each name and answers 1 until `stopAfter_` names are held. With a limit of 1 the very
// first answer is 0, and that name still counts.
class Names : public CEventFileCollector {
public:
    explicit Names(int stopAfter = 1000) : stopAfter_(stopAfter) {}
    int Collect(const char* name) override {
        names.push_back(name);
        return static_cast<int>(names.size()) < stopAfter_;
    }
    std::vector<std::string> names;

private:
    int stopAfter_;
};

class EventFolderWalk : public EventFolderTest {};

TEST_F(EventFolderWalk, MatchesWithoutRegardToCaseAndSkipsFolders) {
    // Two of the five match; the others fail on the category letter or the extension. The three
    // bytes are no event file, so the walk has to go by names alone.
    for (const char* name : {"EC000001.qze", "ec000002.QZE", "EX000004.QZE", "EC000005.QZS", "EF000006.QZE"})
        WriteUserFile(name, {1, 2, 3});
    // The name fits the pattern, so only the check for a folder keeps it out.
    fs::create_directories(UserEventFolder() / "EC000003.QZE");
    Names names;
    const std::string pattern = GetUserFolderPath("event_tw\\EC?*.QZE");
    EXPECT_EQ(ForEachEventFile(pattern.c_str(), names), 2);
    EXPECT_EQ(names.names, (std::vector<std::string>{"EC000001.qze", "ec000002.QZE"}));

    Names first(1);
    EXPECT_EQ(ForEachEventFile(pattern.c_str(), first), 1);  // a collector answering 0 stops the walk
    EXPECT_EQ(first.names.size(), 1u);
    Names none;
    // A folder that does not exist yields a count of 0 and no names.
    EXPECT_EQ(ForEachEventFile(GetUserFolderPath("nowhere\\E*.QZE").c_str(), none), 0);
}

TEST_F(EventFolderWalk, ScanListsLargestFirstEachIdOnce) {
    WriteUserPair(OneEventFile(ParseEventFileId("ECF00001")));
    WriteUserPair(OneEventFile(ParseEventFileId("EPF12A03")));
    WriteUserPair(OneEventFile(ParseEventFileId("EPF01B01")));
    WriteUserPair(OneEventFile(ParseEventFileId("ENF00501")));
    WriteUserPair(OneEventFile(ParseEventFileId("EF300201")));
    // The program's own base file, also copied into the user's folder.
    std::vector<uint8_t> qze;
    ASSERT_TRUE(kit::ReadWholeFile(GetProgramFolderPath("event_tw\\ECF00000.QZE"), qze));
    // The same id now lies in both folders, yet the list may name it just once.
    WriteUserFile("ECF00000.QZE", qze);

    const std::vector<EventFileId> list = ScanEventFiles(0x12A);
    std::vector<std::string> names;
    for (EventFileId id : list) names.push_back(NameOf(id));
    // Ids sort by category first, P above N, F and C. EPF01B01 is missing because it is personal
    // to owner 0x01B and the scan is for 0x12A; the N and F files stay whatever their owner.
    EXPECT_EQ(names, (std::vector<std::string>{"EPF12A03", "ENF00501", "EF300201", "ECF00001", "ECF00000"}));
}

// Plain images of one file with a fault put in, stored as the game reads them.
struct DefinitionFault {
    const char* what;
    // A plain function pointer, so the lambdas in the table may not capture anything.
    void (*apply)(std::vector<uint8_t>& plain);
};

// Little-endian and byte by byte, because the header's words start at byte 58 and are not aligned
// to four. The caller must leave room for at + 3.
void SetWord(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    image[at] = static_cast<uint8_t>(value);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
    image[at + 2] = static_cast<uint8_t>(value >> 16);
    image[at + 3] = static_cast<uint8_t>(value >> 24);
}
// Word i of the header. As the faults below use them, words 5 + 2t and 6 + 2t are the event count
// and data offset of trigger t, word 54 is the size and word 55 the place of the claims.
uint32_t HeaderWord(const std::vector<uint8_t>& image, int i) { return EventWordAt(image.data() + 58 + 4 * i); }
void SetHeaderWord(std::vector<uint8_t>& image, int i, uint32_t v) {
    SetWord(image, 58 + 4 * static_cast<size_t>(i), v);
}

class EventDefinitionReader : public EventFolderTest {
protected:
    // A file with events of triggers 3 and 4 and two claims.
    kit::EventSourceFile Source() {
        kit::EventSourceFile file = OneEventFile(ParseEventFileId("ECF00001"), {3, 4, 4}, 7);
        file.claimsGiven = true;
        file.claims = {7, 9};
        return file;
    }
};

TEST_F(EventDefinitionReader, ReadsTheKitsFileThroughTheDescrambler) {
    const kit::EventSourceFile source = Source();
    WriteUserPair(source);
    CEventDefFile file;
    ASSERT_EQ(file.bOpen(source.id), 1);
    EXPECT_EQ(file.GetOpenId(), source.id);
    EXPECT_EQ(file.GetClaims(), (std::vector<uint32_t>{7, 9}));
    // The largest of the claims 7 and 9.
    EXPECT_EQ(file.GetDeclaredMaximum(0), 9u);
    EXPECT_EQ(file.nGetTriggerEventCount(3), 1u);
    EXPECT_EQ(file.nGetTriggerEventCount(4), 2u);
    EXPECT_EQ(file.nGetTriggerDataSize(3), 24u);  // 16 fixed bytes, a condition word, the end of its block
    // The data parts follow each other in trigger order, so trigger 4 begins right behind the 24
    // bytes of trigger 3.
    EXPECT_EQ(file.nGetTriggerDataOffset(4), 24u);
    std::vector<uint8_t> data(file.nGetDataSize());
    ASSERT_EQ(file.ReadData(data.data()), 1);
    EXPECT_EQ(EventWordAt(data.data()), 6u);           // header length in words, no flags
    EXPECT_EQ(EventWordAt(data.data() + 8), 7u);       // the done bit
    // Trigger 4's first event is the second of the file, and records are numbered from 0 across
    // all triggers.
    EXPECT_EQ(EventWordAt(data.data() + 24 + 4), 1u);  // the second event's record
    file.Close();
    EXPECT_EQ(file.GetOpenId(), EVENT_FILE_NONE);
    EXPECT_TRUE(file.GetClaims().empty());

    // No claims at all still opens.
    kit::EventSourceFile bare = OneEventFile(ParseEventFileId("ECF00002"), {17}, EVENT_DONE_BIT_NONE);
    WriteUserPair(bare);
    // The same reader is used again after Close, so no claims of the earlier file may linger.
    ASSERT_EQ(file.bOpen(bare.id), 1);
    EXPECT_TRUE(file.GetClaims().empty());
}

TEST_F(EventDefinitionReader, RefusesDamagedFiles) {
    // Each entry breaks one rule and leaves the rest alone. In the case of more events than bytes,
    // trigger 3 claims two events of at least 16 bytes each but has only 24.
    const DefinitionFault faults[] = {
        {"another tag", [](std::vector<uint8_t>& p) { p[3] = 'X'; }},
        {"another id", [](std::vector<uint8_t>& p) { SetWord(p, 8, ParseEventFileId("ECF00002")); }},
        {"a size word that is not the size",
         [](std::vector<uint8_t>& p) { SetHeaderWord(p, 54, HeaderWord(p, 54) + 4); }},
        {"claims past the end", [](std::vector<uint8_t>& p) { SetHeaderWord(p, 55, 0x40000000); }},
        {"claims reaching past the data",
         [](std::vector<uint8_t>& p) { SetHeaderWord(p, 55, HeaderWord(p, 55) + 100); }},
        {"a trigger below the data part", [](std::vector<uint8_t>& p) { SetHeaderWord(p, 6, HeaderWord(p, 6) - 4); }},
        {"trigger offsets out of order",
         [](std::vector<uint8_t>& p) { SetHeaderWord(p, 6 + 2 * 4, HeaderWord(p, 6 + 2 * 3) - 4); }},
        {"a trigger past the end",
         [](std::vector<uint8_t>& p) { SetHeaderWord(p, 6 + 2 * 23, HeaderWord(p, 54) + 4); }},
        {"more events than bytes", [](std::vector<uint8_t>& p) { SetHeaderWord(p, 5 + 2 * 3, 2); }},
        {"a declared maximum above 65,535", [](std::vector<uint8_t>& p) { SetHeaderWord(p, 2, 65536); }},
        {"a short header", [](std::vector<uint8_t>& p) { p.resize(200); }},
    };
    for (const DefinitionFault& f : faults) {
        SCOPED_TRACE(f.what);
        const kit::EventSourceFile source = Source();
        std::vector<uint8_t> plain = kit::BuildEventDefinitionPlain(source);
        f.apply(plain);
        // The image cut to 200 bytes ends before the claims offset and is not scrambled; it is
        // written as it is and has to be refused for its length.
        if (plain.size() >= EVENT_DEF_CLAIMS_OFFSET) {
            ASSERT_TRUE(kit::ScrambleEventDefinition(plain, source.id));
        }
        WriteUserFile("ECF00001.QZE", plain);
        CEventDefFile file;
        EXPECT_EQ(file.bOpen(source.id), 0);
        EXPECT_FALSE(file.IsOpen());
    }
    // The same file untouched opens.
    std::vector<uint8_t> plain = kit::BuildEventDefinitionPlain(Source());
    // The counter-check: the same steps without a fault must succeed, or the refusals above would
    // prove nothing.
    ASSERT_TRUE(kit::ScrambleEventDefinition(plain, Source().id));
    WriteUserFile("ECF00001.QZE", plain);
    CEventDefFile file;
    EXPECT_EQ(file.bOpen(Source().id), 1);
    // A file that is not there.
    EXPECT_EQ(file.bOpen(ParseEventFileId("ECF0000F")), 0);
}

class EventScriptReader : public EventFolderTest {};

TEST_F(EventScriptReader, ReadsEveryRecordAlsoTheLastAtTheEndOfTheFile) {
    kit::EventSourceFile source;
    source.id = ParseEventFileId("EPF12A03");
    // A last record long enough that the buffer of whole kilobytes passes the file's end.
    std::vector<uint32_t> last;
    // 301 words are 1204 bytes, which take a buffer of 2048. The record starts at byte 52 of a
    // 1256-byte file, so filling that buffer runs past the end.
    for (uint32_t i = 0; i < 300; ++i) last.push_back(32);
    last.push_back(0);
    source.records = {{32, 0}, {11 | 2u << 19, 5u << 7, 0}, last};
    WriteUserPair(source);
    CEventScriptFile reader;
    for (uint32_t r = 0; r < source.records.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(reader.bOpen(source.id, r), 1);
        // The size is in bytes, the records in the source are counted in words.
        ASSERT_EQ(reader.nGetRecordSize(), 4 * source.records[r].size());
        for (size_t w = 0; w < source.records[r].size(); ++w)
            EXPECT_EQ(EventWordAt(reader.GetRecord() + 4 * w), source.records[r][w]);
        // What lies past the record reads 0.
        EXPECT_EQ(EventWordAt(reader.GetRecord() + reader.nGetRecordSize()), 0u);
    }
    EXPECT_EQ(reader.nGetRecordCount(), 3u);
    EXPECT_EQ(reader.bOpen(source.id, 3), 0);  // past the count
    // Adding 1 to this index wraps to 0 in 32 bits, so a bound check made on the sum would let it
    // through.
    EXPECT_EQ(reader.bOpen(source.id, 0xFFFFFFFF), 0);
    EXPECT_EQ(reader.bOpen(source.id, 1), 1);  // the file stays open for the next record
    EXPECT_EQ(reader.bOpen(ParseEventFileId("EPF12A04"), 0), 0);
    // A failed open of another file also lets go of the one that was open.
    EXPECT_EQ(reader.GetOpenId(), EVENT_FILE_NONE);
}

TEST_F(EventScriptReader, RefusesRecordsOutsideTheFile) {
    // Record i lies between offsets i and i + 1, and each is judged by its own pair, so one bad
    // record does not spoil its neighbour.
    struct Fault {
        const char* what;
        uint32_t offsets[3];  // of two records
        int opens[2];         // whether each record still opens
    };
    // Plain file: header 16, table of 3 words (12 bytes), records at 28 and 36, end 44.
    const Fault faults[] = {
        {"offsets out of order", {36, 28, 44}, {0, 1}},
        {"a record past the end", {28, 36, 48}, {1, 0}},
        {"a record over the table", {20, 36, 44}, {0, 1}},
    };
    kit::EventSourceFile source;
    source.id = ParseEventFileId("ECF00001");
    source.records = {{32, 0}, {32, 0}};
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        std::vector<uint8_t> plain = kit::BuildEventScriptPlain(source);
        // The offsets in the cases are worked out for exactly this length.
        ASSERT_EQ(plain.size(), 44u);
        for (int i = 0; i < 3; ++i) SetWord(plain, 16 + 4 * static_cast<size_t>(i), f.offsets[i]);
        ASSERT_TRUE(kit::ScrambleEventScript(plain, source.id));
        WriteUserFile("ECF00001.QZS", plain);
        CEventScriptFile reader;
        EXPECT_EQ(reader.bOpen(source.id, 0), f.opens[0]);
        EXPECT_EQ(reader.bOpen(source.id, 1), f.opens[1]);
    }
    // A record count whose table cannot fit.
    std::vector<uint8_t> plain = kit::BuildEventScriptPlain(source);
    // The word at 12 is the record count. One more entry than records at 4 bytes each makes 2 to
    // the power of 32, which is 0 in 32-bit arithmetic, so a size computed that way would seem to
    // fit.
    SetWord(plain, 12, 0x3FFFFFFF);
    WriteUserFile("ECF00001.QZS", plain);
    CEventScriptFile reader;
    EXPECT_EQ(reader.bOpen(source.id, 0), 0);
}

// The program folder's files are tried in a copy of the program of its own.
class EventProgramFolder : public EventFolderTest {};

TEST_F(EventProgramFolder, BaseFilesComeFromTheProgramFolderOthersFromTheUsers) {
    // Runs twice: the parent makes a program folder and starts this same test there, and the child
    // does the work below. The name passed as a string has to follow any renaming of the test.
    if (!progdir::InChild()) {
        progdir::ProgramFolder folder({"event_tw"});
        EXPECT_TRUE(folder.RunTest("EventProgramFolder.BaseFilesComeFromTheProgramFolderOthersFromTheUsers"))
            << folder.Log();
        // The parent must stop here, or the writes below would land in its own program folder.
        return;
    }
    // Writes both files of the pair. A failing ASSERT leaves the lambda only, and the test goes
    // on.
    auto write = [](const fs::path& dir, const char* name) {
        std::vector<uint8_t> qze, qzs;
        std::string error;
        ASSERT_TRUE(kit::BuildEventFiles(OneEventFile(ParseEventFileId(name)), qze, qzs, error));
        WriteBytes(dir / (std::string(name) + ".QZE"), qze);
        WriteBytes(dir / (std::string(name) + ".QZS"), qzs);
    };
    const fs::path program = fs::path(plat::ExecutableDir()) / "event_tw";
    write(program, "EC000000");
    write(UserEventFolder(), "EC000001");
    write(program, "EC000002");  // number 2 belongs in the user's folder
    const std::vector<EventFileId> list = ScanEventFiles(1101);
    // The scan gathers both folders without asking whether a file lies where its number belongs.
    // Exactly three also means that the copy's folder brings no base file of its own.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(NameOf(list[0]), "EC000002");
    EXPECT_EQ(NameOf(list[1]), "EC000001");
    EXPECT_EQ(NameOf(list[2]), "EC000000");
    CEventDefFile file;
    EXPECT_EQ(file.bOpen(list[0]), 0);  // listed, but not where it is looked for
    EXPECT_EQ(file.bOpen(list[1]), 1);
    EXPECT_EQ(file.bOpen(list[2]), 1);
    CEventScriptFile scripts;
    EXPECT_EQ(scripts.bOpen(list[2], 0), 1);
    // The script reader follows the same rule as the definition reader: number 2 is sought in the
    // user's folder.
    EXPECT_EQ(scripts.bOpen(list[0], 0), 0);
}

}  // namespace
