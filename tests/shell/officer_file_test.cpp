// Officer files: what a traded file must hold to be stored, the scrambled
// copy on disc, the written file, and the face-part packs.
#include "app/settings.h"
#include "engine/big5.h"
#include "engine/codec_tables.h"
#include "engine/descrambler.h"
#include "shell/face_editor.h"
#include "shell/officer_editor.h"
#include "shell/officer_file.h"
#include "tests/platform/temp_dir.h"
#include "tests/world/sample_world.h"
#include "tools/face_pack_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace officer_fields;

// A file that cannot be opened gives an empty vector and no error, so a missing file shows up as a
// failed comparison in the calling test.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own home folder and a default officer record that passes the decoder's
// rules. The tests change a copy of record_, or record_ itself, and send it through FileOf and
// Decode, so they go through the same bytes a traded file would hold.
class OfficerFile : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        worldtest::SampleWorldTest::SetUp();
        root_ = testdir::Fresh("officerfile");
        // HOME is redirected and XDG_DOCUMENTS_DIR cleared before bCreateUserFolders runs, so that
        // the user folders are made below root_ and not in the real documents folder.
        setenv("HOME", (root_ / "home").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        fs::create_directories(root_ / "home/Documents");
        ASSERT_TRUE(bCreateUserFolders());
        g_SystemFile.MakeDefaults();
        SetNewOfficerDefaults(record_);
    }
    void TearDown() override {
        // The system file is global and holds the face lock states. A state set by one test would
        // otherwise decide which parts the next test may use.
        g_SystemFile.MakeDefaults();
        fs::remove_all(root_);
        worldtest::SampleWorldTest::TearDown();
    }
    std::vector<uint8_t> FileOf(const RegisteredOfficerSlot& r) {
        std::vector<uint8_t> bytes(OFFICER_FILE_SIZE);
        EncodeOfficerFile(r, bytes.data());
        return bytes;
    }
    // Encoding does not turn a bad record away, so a record that breaks a rule still reaches
    // DecodeOfficerFile, whose answer is returned: 0 for accepted, otherwise a message number.
    // With no target given, only that answer is wanted.
    uint32_t Decode(const RegisteredOfficerSlot& r, RegisteredOfficerSlot* out = nullptr) {
        const std::vector<uint8_t> bytes = FileOf(r);
        return DecodeOfficerFile(bytes.data(), bytes.size(), out);
    }
    // Each entry takes 8 bytes of faceParts and starts with the part number, low byte first. Entry
    // 17 with part 984 (0x3D8) puts 0xD8 at byte 136 and 0x03 at byte 137.
    void SetPart(RegisteredOfficerSlot& r, int entry, uint16_t part) {
        r.faceParts[8 * entry] = static_cast<uint8_t>(part);
        r.faceParts[8 * entry + 1] = static_cast<uint8_t>(part >> 8);
    }
    fs::path root_;
    RegisteredOfficerSlot record_{};
};

// The file is a head of 20 bytes and a record of 496, 516 in all. The head holds 14 signature
// bytes, two zeros and the record size as a little-endian number: F0 01 00 00 is 0x1F0, or 496.
TEST_F(OfficerFile, ANewOfficerGoesOutAndComesBackByteForByte) {
    record_.weaponBits |= 0x80;
    const std::vector<uint8_t> bytes = FileOf(record_);
    ASSERT_EQ(bytes.size(), 516u);
    EXPECT_EQ(std::memcmp(bytes.data(), "KESTRALWIN_NB \0\0\xF0\x01\0\0", 20), 0);
    // The record is scrambled on disc with the officer files' seed.
    std::vector<uint8_t> plain(bytes.begin() + 20, bytes.end());
    // Scrambling is an XOR, so the same call with the same seed undoes it.
    XorScramble(codec::kOfficerFileSeed, plain.data(), plain.size());
    EXPECT_EQ(std::memcmp(plain.data(), &record_, 496), 0);
    // Without this check the test would also pass if neither side scrambled anything.
    EXPECT_NE(std::memcmp(bytes.data() + 20, &record_, 496), 0);
    RegisteredOfficerSlot back{};
    EXPECT_EQ(DecodeOfficerFile(bytes.data(), bytes.size(), &back), 0u);
    EXPECT_EQ(std::memcmp(&back, &record_, 496), 0);
}

TEST_F(OfficerFile, ARecordThatBreaksARuleIsRefusedAsInvalid) {
    struct Case {
        const char* what;
        std::function<void(RegisteredOfficerSlot&)> change;
    };
    // Each change should break one rule only, so related bytes are kept in step. The death byte is
    // birth + lifespan - 40: with birth 85, a lifespan of 0 gives 45 and one of 100 gives 145. The
    // birth byte 140 therefore comes with 140 - 26 = 114 in BIRTH_LOW and with death 139, a valid
    // lifespan of 39, leaving the birth byte alone at fault. In the ORIGIN_TYPE byte the origin is
    // the high half and the type the low half, so 0x41 is origin 4 and 0x3B is type 11.
    const std::vector<Case> cases = {
        {"ability 101", [](auto& r) { SetSlotByte(r, ABILITIES + 2, 101); }},
        {"skill level 6", [](auto& r) { SetSlotSkill(r, 13, 6); }},
        {"ambition 101", [](auto& r) { SetSlotByte(r, AMBITION, 101); }},
        {"weapon 6", [](auto& r) { SetSlotByte(r, WEAPON, 0x46); }},
        {"origin 4", [](auto& r) { SetSlotByte(r, ORIGIN_TYPE, 0x41); }},
        {"type 11", [](auto& r) { SetSlotByte(r, ORIGIN_TYPE, 0x3B); }},
        {"temper 100", [](auto& r) { SetSlotByte(r, TEMPER, 100); }},
        {"birth byte 16",
         [](auto& r) { SetOfficerBirthYear(r, 110, 39), SetSlotByte(r, BIRTH, 16), SetSlotByte(r, BIRTH_LOW, 0); }},
        {"birth byte 140",
         [](auto& r) { SetSlotByte(r, BIRTH, 140), SetSlotByte(r, BIRTH_LOW, 114), SetSlotByte(r, DEATH, 139); }},
        {"lifespan 0", [](auto& r) { SetSlotByte(r, DEATH, 85 - 40); }},
        {"lifespan 100", [](auto& r) { SetSlotByte(r, DEATH, 85 + 60); }},
        {"byte 473 off by one", [](auto& r) { SetSlotByte(r, BIRTH_LOW, 60); }},
        {"father 800", [](auto& r) { SetSlotWord(r, FATHER, 800); }},
        {"mother 1242", [](auto& r) { SetSlotWord(r, MOTHER, 1242); }},
        {"family name of 9 bytes", [](auto& r) { std::memset(reinterpret_cast<char*>(&r) + FAMILY, 'A', 9); }},
        {"given name of 9 bytes", [](auto& r) { std::memset(reinterpret_cast<char*>(&r) + GIVEN, 'A', 9); }},
        {"first reading of 10 bytes", [](auto& r) { std::memset(reinterpret_cast<char*>(&r) + READING1, 'a', 10); }},
        {"second reading of 10 bytes", [](auto& r) { std::memset(reinterpret_cast<char*>(&r) + READING2, 'a', 10); }},
        {"profile of 268 bytes", [](auto& r) { std::memset(r.profile, 'x', sizeof r.profile); }},
        {"class 47", [](auto& r) { SetSlotWord(r, CLASS_SEX, 47); }},
        {"home place 274", [](auto& r) { SetSlotHomePlace(r, 274); }},
    };
    for (const Case& c : cases) {
        // Working on a copy keeps one case's damage out of the next.
        RegisteredOfficerSlot r = record_;
        c.change(r);
        RegisteredOfficerSlot out;
        // The fill pattern makes a write to the target visible: a refused record must not reach
        // the caller's slot, not even in part.
        std::memset(&out, 0x5A, sizeof out);
        EXPECT_EQ(Decode(r, &out), MSG_OFFICER_INVALID) << c.what;
        EXPECT_EQ(out.faceParts[0], 0x5A) << c.what << ": the target is left alone";
    }
}

TEST_F(OfficerFile, TheLimitsThemselvesAreAccepted) {
    // These values sit just inside the limits of the refusal test, such as ability 100 against 101
    // or father 799 against 800. Birth year 110 with lifespan 15 gives the death byte 25 + 15 - 40
    // = 0, the lowest a byte can hold. Class 46 is stored with bit 0x40 set as well, which must
    // not count towards the class number.
    const std::vector<std::function<void(RegisteredOfficerSlot&)>> cases = {
        [](auto& r) { SetSlotByte(r, ABILITIES, 100); },
        [](auto& r) { SetSlotSkill(r, 15, 5); },
        [](auto& r) { SetOfficerBirthYear(r, 110, 15); },  // birth byte 25, byte 473 0
        [](auto& r) { SetOfficerBirthYear(r, 214, 99); },  // birth byte 129, byte 473 103
        [](auto& r) { SetSlotWord(r, FATHER, 799), SetSlotWord(r, MOTHER, 1241); },
        [](auto& r) { SetSlotWord(r, CLASS_SEX, 46 | 0x40); },
        [](auto& r) { SetSlotHomePlace(r, 273); },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        RegisteredOfficerSlot r = record_;
        cases[i](r);
        EXPECT_EQ(Decode(r), 0u) << "case " << i;
    }
}

TEST_F(OfficerFile, ByteFourSeventyThreeFollowsTheBirthByte) {
    EXPECT_EQ(GetSlotByte(record_, BIRTH), 85);
    EXPECT_EQ(GetSlotByte(record_, BIRTH_LOW), 59);
    // The birth byte is the year less 85, and BIRTH_LOW is the birth byte less 26 but never below
    // 0. Year 112 gives 27 and 1, year 111 gives 26 and 0, and year 110 gives 25 and still 0
    // instead of wrapping round to 255.
    const struct {
        int year, birth, low;
    } cases[] = {{110, 25, 0}, {111, 26, 0}, {112, 27, 1}, {170, 85, 59}, {214, 129, 103}};
    for (const auto& c : cases) {
        RegisteredOfficerSlot r = record_;
        ASSERT_EQ(SetOfficerBirthYear(r, c.year, 39), 1) << c.year;
        EXPECT_EQ(GetSlotByte(r, BIRTH), c.birth);
        EXPECT_EQ(GetSlotByte(r, BIRTH_LOW), c.low);
        EXPECT_EQ(GetRegisteredLifespan(r), 39);
        EXPECT_EQ(Decode(r), 0u) << c.year;
    }
    // Years 110 to 214 are the accepted range; the years on either side of it are answered with 0.
    for (int year : {109, 215}) EXPECT_EQ(SetOfficerBirthYear(record_, year, 39), 0) << year;
}

TEST_F(OfficerFile, AForeignHeadIsNotAnOfficerFileAndAShortBodyIsAReadFailure) {
    const std::vector<uint8_t> good = FileOf(record_);
    // Each of the 14 signature bytes is damaged in turn, so a comparison that stops early would be
    // caught.
    for (size_t i = 0; i < 14; ++i) {
        std::vector<uint8_t> bad = good;
        bad[i] ^= 0x20;
        EXPECT_EQ(DecodeOfficerFile(bad.data(), bad.size(), nullptr), MSG_OFFICER_NOT_A_FILE) << "byte " << i;
    }
    std::vector<uint8_t> size495 = good;
    // The low byte of the size field becomes 0xEF, so the head announces 0x1EF = 495 bytes. A
    // wrong size counts as a foreign head even though the body is complete.
    size495[16] = 0xEF;
    EXPECT_EQ(DecodeOfficerFile(size495.data(), size495.size(), nullptr), MSG_OFFICER_NOT_A_FILE);
    // With 19 bytes the head itself is incomplete, so this is not an officer file. With 515 the
    // head is good and the record is one byte short, which is a read failure.
    EXPECT_EQ(DecodeOfficerFile(good.data(), 19, nullptr), MSG_OFFICER_NOT_A_FILE);
    EXPECT_EQ(DecodeOfficerFile(good.data(), 515, nullptr), MSG_OFFICER_READ_FAILED);
}

TEST_F(OfficerFile, FacePartsMustBeAvailableAndUnlocked) {
    RegisteredOfficerSlot r = record_;
    SetPart(r, 17, 984);  // no archive holds 0x11003D8
    EXPECT_EQ(Decode(r), MSG_OFFICER_PART_MISSING);
    SetPart(r, 17, 983);
    EXPECT_EQ(Decode(r), 0u);
    SetPart(r, 17, 202);  // lock group 3
    const struct {
        int state;
        uint32_t answer;
    } states[] = {{0, MSG_OFFICER_PART_MISSING}, {1, 0u}, {2, 0u}};
    // State 0 means locked, and it gives the same answer as a part that does not exist. States 1
    // and 2 both let the part through.
    for (const auto& s : states) {
        g_SystemFile.SetFaceState(3, s.state);
        EXPECT_EQ(Decode(r), s.answer) << "state " << s.state;
    }
}

TEST_F(OfficerFile, LockGroupsAreFoundInTheirOrder) {
    EXPECT_EQ(FindFaceLockGroup(0x1100000 + 306), 0);
    EXPECT_EQ(FindFaceLockGroup(0x1100000 + 203), 3);
    EXPECT_EQ(FindFaceLockGroup(0x1100000 + 804), 20);
    // A part outside the lock groups has no state to look up and counts as unlocked.
    EXPECT_EQ(FindFaceLockGroup(0x1100000 + 500), FACE_LOCK_GROUP_NONE);
    EXPECT_EQ(bIsFacePartUnlocked(0x1100000 + 500), 1);
}

TEST_F(OfficerFile, TheProposedNameJoinsTheNames) {
    EXPECT_EQ(ProposedOfficerFileName(record_), Big5("新武將.qzn"));
    EXPECT_EQ(GetFileNameOfPath("/a/b/c.qzn"), "c.qzn");
    EXPECT_EQ(GetFileNameOfPath("c.qzn"), "c.qzn");
}

TEST_F(OfficerFile, AWrittenFileIsWholeAndAFailedWriteKeepsTheOldOne) {
    const fs::path edit = GetEditFolderPath();
    ASSERT_TRUE(fs::is_directory(edit));
    const fs::path target = edit / "a.qzn";
    ASSERT_EQ(bWriteOfficerFile(record_, target.string()), 1);
    EXPECT_EQ(ReadAll(target), FileOf(record_));
    // The target must be the only name in the folder, which shows that a successful write leaves
    // no temporary file either.
    for (const auto& e : fs::directory_iterator(edit)) EXPECT_EQ(e.path().filename(), "a.qzn");
    // A write that cannot replace its target (here a folder holding a file)
    // fails, leaves the target as it was and no temporary file behind.
    const fs::path blocked = edit / "b.qzn";
    fs::create_directories(blocked);
    std::ofstream(blocked / "keep") << "kept";
    EXPECT_EQ(bWriteOfficerFile(record_, blocked.string()), 0);
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_TRUE(fs::exists(blocked / "keep"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(edit)) names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.qzn", "b.qzn"}));
    EXPECT_EQ(bWriteOfficerFile(record_, (edit / "missing" / "c.qzn").string()), 0);
}

TEST_F(OfficerFile, TheKitWritesFilesTheGameTakes) {
    // Record and file are built by the kit and read by the game's decoder, so the two must agree
    // on layout, scrambling and rules.
    const std::vector<uint8_t> record = kit::MakeSampleOfficerRecord("張", "三");
    const std::vector<uint8_t> bytes = kit::MakeOfficerFile(record.data());
    RegisteredOfficerSlot out{};
    ASSERT_EQ(DecodeOfficerFile(bytes.data(), bytes.size(), &out), 0u);
    EXPECT_EQ(ProposedOfficerFileName(out), Big5("張三.qzn"));
}

// A pack is a head of 6 bytes followed by entries of 16. Cut to 6 + 16 * 3 + 5 = 59 bytes, it
// holds three whole entries and 5 bytes of a fourth, which is not read.
TEST_F(OfficerFile, PacksAreReadWithinTheirBytes) {
    const std::vector<uint8_t> pack = kit::MakeFacePack(kit::SampleFacePack());
    const int n = FacePartPackCount(pack.data(), pack.size());
    EXPECT_EQ(n, static_cast<int>(kit::SampleFacePack().size()));
    // The four spare entries show that the result is bounded by the pack and not by the room
    // offered.
    std::vector<FacePartEntry> entries(static_cast<size_t>(n) + 4);
    EXPECT_EQ(ReadFacePartPack(pack.data(), pack.size(), entries.data(), n + 4), n);
    EXPECT_EQ(entries[0].image, 0x1100000u);
    EXPECT_EQ(entries[7].groups, 0x80);
    // A pack that promises more than it holds gives what it holds.
    EXPECT_EQ(ReadFacePartPack(pack.data(), 6 + 16 * 3 + 5, entries.data(), n), 3);
    // Here the room is the smaller limit: reading stops after two entries so as not to write past
    // the array.
    EXPECT_EQ(ReadFacePartPack(pack.data(), pack.size(), entries.data(), 2), 2);
    std::vector<uint8_t> foreign = pack;
    foreign[1] = 'b';
    // A foreign signature is -1 for the count, which keeps it apart from an empty pack, while
    // reading it simply gives 0 entries.
    EXPECT_EQ(FacePartPackCount(foreign.data(), foreign.size()), -1);
    EXPECT_EQ(ReadFacePartPack(foreign.data(), foreign.size(), entries.data(), n), 0);
}

TEST_F(OfficerFile, PacksOfThePartsFolderAreCountedAndTheSecondPiecesAreNot) {
    std::vector<kit::FacePackEntry> entries = {
        {0, 0, 0, 0x01, 5, 0},    {20, 20, 1, 0x03, 8, 0},   {30, 30, 4, 0x01, 3, 2},
        {31, 31, 4, 0x01, 13, 1}, {984, 984, 1, 0x01, 8, 0}, {40, 40, 9, 0x01, 8, 0},
    };
    const std::vector<uint8_t> pack = kit::MakeFacePack(entries);
    std::ofstream(GetPartsFolderPath("M_FC07.qzr"), std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    std::ofstream(GetPartsFolderPath("M_FC08.qzr"), std::ios::binary) << "tb\0\0\x09\0";
    std::ofstream(GetPartsFolderPath("M_FC123.qzr"), std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    const int total = CountFacePartEntries();
    // This has to stop the test, because the pointer to the last six entries would otherwise start
    // before the array.
    ASSERT_GE(total, 6);
    std::vector<FacePartEntry> array(static_cast<size_t>(total));
    uint32_t counts[72];
    EXPECT_EQ(LoadFacePartPacks(array.data(), total, counts), 1);
    // The program folder's packs come first; the parts folder's six close the array.
    const FacePartEntry* mine = array.data() + total - 6;
    EXPECT_EQ(mine[3].piece, 1);
    EXPECT_EQ(mine[3].image, 0x1100000u + 31);
    FacePartLists lists;
    // Only the six known entries go into the lists, so the counts do not depend on the packs in
    // the program folder.
    lists.entries.assign(mine, mine + 6);
    lists.Build();
    // List takes a group and a kind, and an entry's group byte is a bit mask. Part 20 has mask
    // 0x03 and so appears in groups 0 and 1 of kind 1, while part 984 has bit 0 only and is
    // dropped.
    EXPECT_EQ(lists.List(0, 1).size(), 1u);  // 984 is not available, 20 is
    EXPECT_EQ(lists.List(1, 1).size(), 1u);
    EXPECT_EQ(lists.List(0, 4).size(), 1u);  // the second piece is not offered
    EXPECT_EQ(lists.List(0, 0).size(), 1u);
}

}  // namespace
