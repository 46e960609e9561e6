#include "app/settings.h"
#include "engine/file.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::headless::Reset();
        root_ = fs::temp_directory_path() /
                ("tessaly_file_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root_ / "docs").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string P(const char* name) const { return (root_ / name).string(); }
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    fs::path root_;
};

TEST_F(FileTest, ClosedFileDoesNothing) {
    CFile f;
    char buf[4] = {'x', 'x', 'x', 'x'};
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
    EXPECT_TRUE(f.Read(buf, 8, &done));  // short at the end: a success with a count
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(buf, 4), "cdef");
    EXPECT_EQ(f.Seek(0), 0u);
    EXPECT_FALSE(f.bReadAll(buf, 7));  // a whole record cannot come: told so
    EXPECT_EQ(f.Seek(0), 0u);
    EXPECT_TRUE(f.bReadAll(buf, 6));
    uint64_t ft = 0;
    EXPECT_TRUE(f.GetWriteTime(ft));
    EXPECT_GT(ft, 11644473600ull * 10000000ull);  // after 1970
    EXPECT_FALSE(f.Write("x", 1, &done));  // read-only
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
    EXPECT_EQ(plat::headless::Now() - t0, 4u);
}

TEST_F(FileTest, ReopeningClosesTheFirstFile) {
    Put(P("one"), "111");
    Put(P("two"), "22");
    CFile f;
    ASSERT_TRUE(f.bOpen(P("one").c_str(), 0, FOLDER_AS_GIVEN));
    ASSERT_TRUE(f.bOpen(P("two").c_str(), 0, FOLDER_AS_GIVEN));
    EXPECT_EQ(f.GetSize(), 2u);
    EXPECT_EQ(f.Path(), P("two"));
    // A failed open leaves the file closed.
    EXPECT_FALSE(f.bOpen(P("missing").c_str(), 0, FOLDER_AS_GIVEN));
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(FileTest, ReadWriteOpensOnlyExistingFiles) {
    CFile f;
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

TEST_F(FileTest, FolderKinds) {
    ASSERT_TRUE(bCreateUserFolders());
    const fs::path game = root_ / "docs" / "VOLN" / "Orvane Tessaly";
    const struct {
        uint32_t kind;
        fs::path where;
    } cases[] = {{FOLDER_SAVE, game / "SAVEDATA" / "f.dat"},
                 {FOLDER_PARTS, game / "PARTS" / "f.dat"},
                 {FOLDER_USER, game / "f.dat"}};
    for (const auto& c : cases) {
        CFile f;
        ASSERT_TRUE(f.bCreate("f.dat", 0, c.kind)) << c.kind;
        EXPECT_TRUE(f.bWriteAll("k", 1));
        f.Close();
        EXPECT_TRUE(fs::exists(c.where)) << c.where;
    }
    // Kind 2 (and any other unknown kind) takes the name as given.
    CFile g;
    EXPECT_TRUE(g.bCreate(P("given.dat").c_str(), 0, 2));
    EXPECT_TRUE(g.bCreate(P("given7.dat").c_str(), 0, 7));
    EXPECT_TRUE(fs::exists(P("given.dat")));
    // The program folder: data names resolve case-insensitively below it.
    EXPECT_EQ(ResolveFolderPath("x\\y.qzr", FOLDER_PROGRAM), GetProgramFolderPath("x\\y.qzr"));
    // Names given with backslashes reach the file whatever the case.
    Put((game / "EVENT_TW" / "Ev1.dat").string(), "e");
    CFile h;
    EXPECT_TRUE(h.bOpen("EVENT_TW\\EV1.DAT", 0, FOLDER_USER));
}

TEST_F(FileTest, NoDocumentsFolderMeansUserKindsFail) {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    CFile f;
    EXPECT_FALSE(f.bCreate("x", 0, FOLDER_SAVE));
    EXPECT_FALSE(f.bOpen("x", 0, FOLDER_USER));
}

}  // namespace
