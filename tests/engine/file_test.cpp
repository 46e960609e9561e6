/*
 * Exercises CFile on real files in a fresh temporary folder, and the step that turns a folder kind
 * and a name into a path. Opening or creating a file resolves its path through the process-wide
 * functions set by RegisterFolderPaths, and a kind whose function is absent yields an empty path,
 * so the open fails. Tests that replace those functions depend on TearDown to register the usual
 * test folder again.
 */
#include "engine/file.h"
#include "platform/headless/headless.h"
#include "tests/engine/program_folder.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
protected:
    // The headless platform is reset first. HOME and the XDG variables then point into the
    // temporary root, so that lookups of user folders through them stay inside it.
    void SetUp() override {
        plat::headless::Reset();
        root_ = testdir::Fresh("file");
        fs::create_directories(root_);
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root_ / "docs").c_str(), 1);
    }
    void TearDown() override {
        // The folder tests leave made-up or empty registrations behind, which would otherwise
        // reach later tests in the same process.
        RegisterTestProgramFolder();
        fs::remove_all(root_);
    }
    std::string P(const char* name) const { return (root_ / name).string(); }
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    fs::path root_;
};

TEST_F(FileTest, ClosedFileDoesNothing) {
    CFile f;
    char buf[4] = {'x', 'x', 'x', 'x'};
    // 77 is a marker: a call on a closed file must leave the caller's count alone, not set it to
    // 0.
    uint32_t done = 77;
    EXPECT_FALSE(f.Read(buf, 4, &done));
    EXPECT_EQ(done, 77u);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_FALSE(f.Write(buf, 4, &done));
    EXPECT_EQ(done, 77u);
    EXPECT_EQ(f.GetSize(), 0u);
    EXPECT_FALSE(f.bReadAll(buf, 1));
    f.Close();  // harmless
}

TEST_F(FileTest, WriteReadSeekAndShortReads) {
    CFile f;
    ASSERT_TRUE(f.bCreate(P("a.bin").c_str(), 0, FOLDER_AS_GIVEN));
    uint32_t done = 0;
    EXPECT_TRUE(f.Write("abcdef", 6, &done));
    EXPECT_EQ(done, 6u);
    f.Close();

    ASSERT_TRUE(f.bOpen(P("a.bin").c_str(), 0, FOLDER_AS_GIVEN));
    EXPECT_EQ(f.GetSize(), 6u);
    EXPECT_EQ(f.Seek(2), 2u);
    char buf[8] = {};
    // From position 2 of 6 bytes, a request for 8 yields the 4 that remain.
    EXPECT_TRUE(f.Read(buf, 8, &done));  // short at the end: a success with a count
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(buf, 4), "cdef");
    EXPECT_EQ(f.Seek(0), 0u);
    EXPECT_FALSE(f.bReadAll(buf, 7));  // a whole record cannot come: told so
    // The failed read may have moved the position, so it is set again before the next one.
    EXPECT_EQ(f.Seek(0), 0u);
    EXPECT_TRUE(f.bReadAll(buf, 6));
    uint64_t ft = 0;
    EXPECT_TRUE(f.GetWriteTime(ft));
    // The time counts 100 ns steps from 1601; the 11644473600 seconds are the distance to 1970.
    EXPECT_GT(ft, 11644473600ull * 10000000ull);  // after 1970
    EXPECT_FALSE(f.Write("x", 1, &done));         // read-only
}

TEST_F(FileTest, EveryReadAndWritePumpsTwice) {
    CFile f;
    ASSERT_TRUE(f.bCreate(P("p.bin").c_str(), 0, FOLDER_AS_GIVEN));
    uint64_t t0 = plat::headless::Now();
    f.Write("ab", 2, nullptr);
    EXPECT_EQ(plat::headless::Now() - t0, 2u);  // each empty pump idles 1 ms
    f.Close();
    ASSERT_TRUE(f.bOpen(P("p.bin").c_str(), 0, FOLDER_AS_GIVEN));
    char c[2];
    f.Read(c, 2, nullptr);
    // 2 ms for the write and 2 ms for the read. Closing and opening in between must not pump, or
    // the total would be higher. Both calls also accept a null count.
    EXPECT_EQ(plat::headless::Now() - t0, 4u);
}

TEST_F(FileTest, ReopeningClosesTheFirstFile) {
    Put(P("one"), "111");
    Put(P("two"), "22");
    CFile f;
    ASSERT_TRUE(f.bOpen(P("one").c_str(), 0, FOLDER_AS_GIVEN));
    ASSERT_TRUE(f.bOpen(P("two").c_str(), 0, FOLDER_AS_GIVEN));
    // The sizes differ, 3 and 2, so this shows which file is open.
    EXPECT_EQ(f.GetSize(), 2u);
    EXPECT_EQ(f.Path(), P("two"));
    // A failed open leaves the file closed.
    EXPECT_FALSE(f.bOpen(P("missing").c_str(), 0, FOLDER_AS_GIVEN));
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(FileTest, ReadWriteOpensOnlyExistingFiles) {
    CFile f;
    // This mode must neither create a missing file nor, as the end of the test shows, cut an
    // existing one: writing 2 bytes at position 1 leaves the other three in place.
    EXPECT_FALSE(f.bOpenReadWrite(P("new").c_str(), 0, FOLDER_AS_GIVEN));
    EXPECT_FALSE(fs::exists(P("new")));
    Put(P("old"), "hello");
    ASSERT_TRUE(f.bOpenReadWrite(P("old").c_str(), 0, FOLDER_AS_GIVEN));
    f.Seek(1);
    EXPECT_TRUE(f.bWriteAll("EL", 2));
    f.Seek(0);
    char buf[5];
    EXPECT_TRUE(f.bReadAll(buf, 5));
    EXPECT_EQ(std::string(buf, 5), "hELlo");
}

// The folder kinds lead where the registered folders say; a kind with no
// folder registered names no file.
std::string InSave(const std::string& name) { return "/saves/" + name; }
std::string InParts(const std::string& name) { return "/parts/" + name; }
std::string InUser(const std::string& name) { return "/user/" + name; }
std::string InProgram(const std::string& name) { return "/program/" + name; }

TEST_F(FileTest, FolderKindsLeadToTheRegisteredFolders) {
    // The functions go by position: program, save, parts, user. The null in the last place leaves
    // the user folder unregistered.
    RegisterFolderPaths({InProgram, InSave, InParts, nullptr});
    const struct {
        uint32_t kind;
        const char* path;
    } cases[] = {{FOLDER_PROGRAM, "/program/a\\b.qzr"},
                 {FOLDER_SAVE, "/saves/a\\b.qzr"},
                 {FOLDER_PARTS, "/parts/a\\b.qzr"},
                 {FOLDER_USER, ""}};
    // The backslash comes through unchanged, so the name reaches the folder function as it was
    // given.
    for (const auto& c : cases) EXPECT_EQ(ResolveFolderPath("a\\b.qzr", c.kind), c.path) << c.kind;
    CFile f;
    // The name is a full path that could be created, yet the call fails because the kind decides
    // and has no folder.
    EXPECT_FALSE(f.bCreate(P("none.dat").c_str(), 0, FOLDER_USER));
    RegisterFolderPaths({InProgram, InSave, InParts, InUser});
    EXPECT_EQ(ResolveFolderPath("x", FOLDER_USER), "/user/x");
    // An empty set clears the earlier functions instead of keeping them.
    RegisterFolderPaths({});
    EXPECT_EQ(ResolveFolderPath("x", FOLDER_SAVE), "");
}

TEST_F(FileTest, AnyOtherKindTakesTheNameAsGiven) {
    RegisterFolderPaths({});
    // 7 matches none of the folder kinds. With nothing registered, the path can only come from the
    // name itself.
    for (uint32_t kind : {uint32_t{FOLDER_AS_GIVEN}, 7u}) {
        const std::string path = P(("given" + std::to_string(kind) + ".dat").c_str());
        CFile g;
        EXPECT_TRUE(g.bCreate(path.c_str(), 0, kind)) << kind;
        EXPECT_TRUE(fs::exists(path)) << kind;
    }
}

}  // namespace
