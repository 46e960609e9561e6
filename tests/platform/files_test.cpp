// Files, folders, wildcard listing and case-insensitive paths on a temporary tree.
#include "platform/common/single_instance.h"
#include "platform/platform.h"

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the platform layer's wildcard matching, folder listing, path resolving, file primitives
// and instance lock against the real file system. Tests that need files use this fixture, which
// makes a fresh folder before each one and deletes it afterwards. Its Write and Read go through
// the same open, size, read, write and close calls that the tests examine, so a break in those
// shows up in the listing and resolving tests too. The wildcard, program folder and lock tests
// work without the tree.
class TempTree : public testing::Test {
protected:
    void SetUp() override { root_ = testdir::Fresh("files"); }
    void TearDown() override { fs::remove_all(root_); }

    std::string Path(const std::string& rel) const { return (root_ / rel).string(); }
    // A failed ASSERT_NE ends this helper alone and the calling test runs on, so a file that could
    // not be made also shows up in the checks that follow.
    void Write(const std::string& rel, const std::string& bytes) {
        plat::File* f = plat::OpenFile(Path(rel), plat::OpenMode::Write);
        ASSERT_NE(f, nullptr) << rel;
        EXPECT_EQ(plat::WriteFile(f, bytes.data(), bytes.size()), bytes.size());
        plat::CloseFile(f);
    }
    // A file that cannot be opened gives a marker text, which keeps it apart from an empty file
    // and lets a wrongly resolved path fail as a plain string comparison. The text is cut to the
    // bytes really read, so a short read shows as well.
    std::string Read(const std::string& path) {
        plat::File* f = plat::OpenFile(path, plat::OpenMode::Read);
        if (!f) return "<missing>";
        std::string out(static_cast<size_t>(plat::FileSize(f)), '\0');
        out.resize(plat::ReadFile(f, out.data(), out.size()));
        plat::CloseFile(f);
        return out;
    }

    fs::path root_;
};

// Keeps the order of the listing, so comparing its result checks the sorting along with the
// selection.
std::vector<std::string> Names(const std::vector<plat::DirEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
}

TEST(Wildcard, MatchesLikeWindowsFileSearch) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*", "anything.txt", true},
        {"*", "", true},
        {"*.QZG", "face.qzg", true},
        {"*.QZG", "face.qzgx", false},
        {"*.qzg", "QZG", false},
        {"QZRMSG??.QZR", "qzrmsg01.qzr", true},
        {"QZRMSG??.QZR", "QZRMSG1.QZR", false},
        {"QZRMSG??.QZR", "QZRMSG123.QZR", false},
        {"M_FC??.qzr", "m_fc0A.QZR", true},
        {"E*", "EC00A", true},
        {"EC00A*", "ec00a1f", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"?", "", false},
        {"*a", "bbba", true},
        {"**.x", "y.x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(TempTree, ListsMatchingEntriesInCaseFoldedOrder) {
    Write("beta.qzg", "bb");
    Write("Alpha.QZG", "a");
    Write("gamma.txt", "ggg");
    Write("SE010.sfs", "");
    Write("se002.SFS", "");
    Write("SE001.sfs", "");
    // A folder whose name matches is listed among the files. Its capital Z also tests the order:
    // by plain byte values "Zeta" would come before "beta", with case folded it comes last.
    ASSERT_TRUE(plat::MakeDirectory(Path("Zeta.QZG")));

    auto archives = plat::ListDirectory(root_.string(), "*.qzg");
    EXPECT_EQ(Names(archives), (std::vector<std::string>{"Alpha.QZG", "beta.qzg", "Zeta.QZG"}));
    ASSERT_EQ(archives.size(), 3u);
    EXPECT_EQ(archives[0].size, 1u);
    EXPECT_FALSE(archives[0].isDirectory);
    EXPECT_TRUE(archives[2].isDirectory);

    EXPECT_EQ(Names(plat::ListDirectory(root_.string(), "SE00?.SFS")),
              (std::vector<std::string>{"SE001.sfs", "se002.SFS"}));
    // Six files and one folder.
    EXPECT_EQ(plat::ListDirectory(root_.string(), "*").size(), 7u);  // never "." or ".."
    EXPECT_TRUE(plat::ListDirectory(root_.string(), "*.none").empty());
    EXPECT_TRUE(plat::ListDirectory(Path("missing"), "*").empty());
}

TEST_F(TempTree, ResolvesDataPathsWrittenWithBackslashesInAnyCase) {
    ASSERT_TRUE(plat::MakeDirectory(Path("tw")));
    ASSERT_TRUE(plat::MakeDirectory(Path("VSF")));
    Write("tw/F_FONTT.qzr", "font");
    Write("MapRoute.QZR", "routes");
    Write("VSF/se000.sfs", "sound");

    const std::string base = root_.string();
    EXPECT_EQ(Read(plat::ResolvePath(base, "TW\\F_FONTT.qzr")), "font");
    EXPECT_EQ(Read(plat::ResolvePath(base, "tw\\f_fontt.QZR")), "font");
    EXPECT_EQ(Read(plat::ResolvePath(base, "MapRoute.qzr")), "routes");
    EXPECT_EQ(Read(plat::ResolvePath(base, "vsf/SE000.sfs")), "sound");
    EXPECT_EQ(Read(plat::ResolvePath(base, ".\\VSF\\.\\SE000.SFS")), "sound");
    // The result carries the names as they are spelled on disk, joined with forward slashes, not
    // the spelling that was asked for.
    EXPECT_EQ(plat::ResolvePath(base, "TW\\F_FONTT.qzr"), base + "/tw/F_FONTT.qzr");
    // A name that is not there keeps the folders found so far, so it can be created.
    EXPECT_EQ(plat::ResolvePath(base, "Tw\\New.qzr"), base + "/tw/New.qzr");
    // Once a folder is not found, the rest of the path keeps its spelling and just has its
    // separators turned.
    EXPECT_EQ(plat::ResolvePath(base, "NoDir\\Sub\\x.qzr"), base + "/NoDir/Sub/x.qzr");
}

// Needs a file system that tells case apart; elsewhere the second Write would replace the first
// file. In byte order 'D' (0x44) comes before 'd' (0x64), which is why "Data.Qzr" finds the
// upper-case twin.
TEST_F(TempTree, ResolvingPrefersTheExactNameAmongCaseTwins) {
    Write("data.qzr", "lower");
    Write("DATA.QZR", "upper");
    EXPECT_EQ(Read(plat::ResolvePath(root_.string(), "DATA.QZR")), "upper");
    EXPECT_EQ(Read(plat::ResolvePath(root_.string(), "data.qzr")), "lower");
    // Neither spelling: the first in byte order.
    EXPECT_EQ(Read(plat::ResolvePath(root_.string(), "Data.Qzr")), "upper");
}

TEST_F(TempTree, FilePrimitivesReadWriteSeekAndReportTheirSize) {
    const std::string path = Path("save.bin");
    EXPECT_EQ(plat::OpenFile(path, plat::OpenMode::Read), nullptr);  // neither read nor update creates
    EXPECT_EQ(plat::OpenFile(path, plat::OpenMode::ReadWrite), nullptr);
    EXPECT_FALSE(plat::PathExists(path));
    Write("save.bin", "0123456789");
    plat::File* f = plat::OpenFile(path, plat::OpenMode::ReadWrite);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(plat::FileSize(f), 10);
    EXPECT_EQ(plat::SeekFile(f, 4, plat::SeekFrom::Begin), 4);
    // Written over bytes 4 and 5 without moving the rest: "0123456789" becomes "0123AB6789", still
    // ten bytes long.
    EXPECT_EQ(plat::WriteFile(f, "AB", 2), 2u);
    EXPECT_EQ(plat::SeekFile(f, -1, plat::SeekFrom::End), 9);
    char c = 0;
    EXPECT_EQ(plat::ReadFile(f, &c, 1), 1u);
    EXPECT_EQ(c, '9');
    EXPECT_EQ(plat::ReadFile(f, &c, 1), 0u);  // end of file
    EXPECT_EQ(plat::SeekFile(f, -2, plat::SeekFrom::Current), 8);
    // The position is 8 here, so going back 100 would land before the start of the file; that is
    // refused with -1.
    EXPECT_EQ(plat::SeekFile(f, -100, plat::SeekFrom::Current), -1);
    EXPECT_TRUE(plat::FlushFile(f));
    plat::CloseFile(f);
    EXPECT_EQ(Read(path), "0123AB6789");
    EXPECT_GT(plat::FileWriteTime(path), 0);
    // 0 stands for a file that is not there.
    EXPECT_EQ(plat::FileWriteTime(Path("missing")), 0);

    // Write truncates; the operations on no file do nothing.
    Write("save.bin", "x");
    EXPECT_EQ(Read(path), "x");
    EXPECT_EQ(plat::ReadFile(nullptr, &c, 1), 0u);
    EXPECT_EQ(plat::WriteFile(nullptr, &c, 1), 0u);
    EXPECT_EQ(plat::SeekFile(nullptr, 0, plat::SeekFrom::Begin), -1);
    EXPECT_EQ(plat::FileSize(nullptr), -1);
    plat::CloseFile(nullptr);
    EXPECT_EQ(plat::OpenFile(root_.string(), plat::OpenMode::Read), nullptr);  // a folder is no file
}

TEST_F(TempTree, RenameReplacesAndFoldersAreMadeOnce) {
    Write("new.tmp", "new");
    Write("old.qzr", "old");
    EXPECT_TRUE(plat::RenameFile(Path("new.tmp"), Path("old.qzr")));
    EXPECT_EQ(Read(Path("old.qzr")), "new");
    EXPECT_FALSE(plat::PathExists(Path("new.tmp")));
    EXPECT_TRUE(plat::RemoveFile(Path("old.qzr")));
    EXPECT_FALSE(plat::RemoveFile(Path("old.qzr")));

    EXPECT_TRUE(plat::MakeDirectory(Path("SAVEDATA")));
    EXPECT_TRUE(plat::MakeDirectory(Path("SAVEDATA")));  // already there
    EXPECT_TRUE(plat::IsDirectory(Path("SAVEDATA")));
    // One folder is made per call; missing parents are not created on the way.
    EXPECT_FALSE(plat::MakeDirectory(Path("no/such/parent")));
}

TEST(Folders, ExecutableDirIsTheFolderOfTheRunningProgram) {
    std::string dir = plat::ExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_TRUE(plat::IsDirectory(dir));
    // Compared as text, so the build has to define the macro with the same spelling, without a
    // slash at the end.
    EXPECT_EQ(dir, std::string(TESSALY_BIN_DIR));
}

// The process id in the name keeps test runs at the same time from meeting on one lock file.
TEST(Instance, SecondHolderIsRefusedUntilTheFirstReleases) {
    // Another process tries the same lock file with flock(1).
    const std::string name = "tessaly_test_lock_" + std::to_string(getpid());
    // The headless backend's locks are its own, apart from the real window's.
    std::string probe =
        "flock -n " + plat::instance::Folder() + "/" + name + "-headless-" + std::to_string(getuid()) + ".lock true";
    ASSERT_TRUE(plat::AcquireSingleInstance(name));
    EXPECT_TRUE(plat::AcquireSingleInstance(name));  // the holder asking again
    // flock -n gives up at once with a non-zero status while the lock is held, and otherwise runs
    // "true" and returns 0. It has to be another process, because the holder itself is let in
    // again.
    EXPECT_NE(std::system(probe.c_str()), 0);
    // One release is enough, although the lock was asked for twice.
    plat::ReleaseSingleInstance();
    EXPECT_EQ(std::system(probe.c_str()), 0);
}

}  // namespace
