// One running copy per user: a second start is refused and asks the first to
// come forward; what a killed copy leaves behind never blocks the next.
#include "platform/common/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class SingleInstance : public testing::Test {
protected:
    void SetUp() override {
        // A short path: a socket's path has room for 107 bytes only.
        char tmpl[] = "/tmp/tsi-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old) saved_ = old;
        hadRuntime_ = old != nullptr;
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        // The lock that tessaly-headless takes, so that it can be the second start.
        name_ = "VOLN_KESTRAL_FRAMEWINDOW-headless";
    }
    void TearDown() override {
        plat::instance::Release();
        if (hadRuntime_) setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir_);
    }

    fs::path Base() const { return dir_ / (name_ + "-" + std::to_string(getuid())); }

    // A second start of the game: 0 when it was refused at once (it ends
    // with 1 before its first start-up step), 1 when it started.
    int SecondStart() {
        std::ofstream(dir_ / "run.script") << "2500 close\n0 answer yes\n";
        fs::create_directories(dir_ / "home");
        const std::string cmd = "env HOME='" + (dir_ / "home").string() + "' XDG_RUNTIME_DIR='" + dir_.string() +
                                "' '" + TESSALY_BIN_DIR + "/tessaly-headless' --script '" +
                                (dir_ / "run.script").string() + "' 2>'" + (dir_ / "stderr").string() + "'";
        const int status = std::system(cmd.c_str());
        std::ifstream in(dir_ / "stderr");
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << log;
        lastLog_ = log;
        return log.find("frame: ") == std::string::npos ? 0 : 1;
    }

    // Waits a few seconds at most for the listener to have heard `n` requests.
    static bool Heard(const std::atomic<int>& raised, int n) {
        // Up to 10 s: on a loaded machine the listener thread may wait long for its turn.
        for (int i = 0; i < 1000 && raised.load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return raised.load() >= n;
    }

    fs::path dir_;
    std::string name_, saved_, lastLog_;  // lastLog_: what the last second start wrote
    bool hadRuntime_ = false;
};

TEST_F(SingleInstance, ASecondStartIsRefusedAndAsksTheFirstToComeForward) {
    std::atomic<int> raised{0};
    ASSERT_TRUE(plat::instance::Acquire(name_, [&] { ++raised; }));
    EXPECT_EQ(plat::instance::Folder(), dir_.string());
    EXPECT_TRUE(fs::exists(Base().string() + ".lock"));
    EXPECT_TRUE(fs::exists(Base().string() + ".sock"));
    EXPECT_EQ(SecondStart(), 0);
    EXPECT_TRUE(Heard(raised, 1)) << lastLog_;
    EXPECT_EQ(SecondStart(), 0);
    EXPECT_TRUE(Heard(raised, 2)) << lastLog_;
    // Once the first has gone, the next start is the running copy.
    plat::instance::Release();
    EXPECT_FALSE(fs::exists(Base().string() + ".sock"));
    EXPECT_EQ(SecondStart(), 1);
}

TEST_F(SingleInstance, WhatAKilledCopyLeftBehindDoesNotBlock) {
    // A killed copy leaves its lock file and its socket file.
    pid_t pid = fork();
    if (pid == 0) {
        plat::instance::Acquire(name_, [] {});
        kill(getpid(), SIGKILL);
    }
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(fs::exists(Base().string() + ".lock"));
    ASSERT_TRUE(fs::exists(Base().string() + ".sock"));
    std::atomic<int> raised{0};
    ASSERT_TRUE(plat::instance::Acquire(name_, [&] { ++raised; }));
    // Its socket was replaced by a live one.
    EXPECT_EQ(SecondStart(), 0);
    EXPECT_TRUE(Heard(raised, 1)) << lastLog_;
}

TEST_F(SingleInstance, OnlyTheWordRaiseFromTheSameUserCounts) {
    std::atomic<int> raised{0};
    ASSERT_TRUE(plat::instance::Acquire(name_, [&] { ++raised; }));
    for (const char* words : {"", "rais", "raise now\n", "lower\n"}) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = Base().string() + ".sock";
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_GE(send(fd, words, std::strlen(words), 0), 0);
        close(fd);
    }
    // A proper request after them is still heard, and only it.
    EXPECT_EQ(SecondStart(), 0);
    EXPECT_TRUE(Heard(raised, 1)) << lastLog_;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(raised.load(), 1);
}

TEST_F(SingleInstance, AFolderOthersCanEnterIsNotUsed) {
    // The runtime folder is not private: the lock goes to a private folder under /tmp.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_all, fs::perm_options::replace);
    const std::string folder = plat::instance::Folder();
    EXPECT_EQ(folder, "/tmp/tessaly-" + std::to_string(getuid()));
    ASSERT_TRUE(plat::instance::Acquire(name_, [] {}));
    EXPECT_TRUE(fs::exists(folder + "/" + name_ + "-" + std::to_string(getuid()) + ".lock"));
}

}  // namespace
