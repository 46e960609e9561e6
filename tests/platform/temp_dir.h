// A fresh temporary folder per test and process: test programs of several
// build folders (or clones) may run the same test at the same moment.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testdir {

// Creates (empty) and returns <tmp>/tessaly-<prefix>-<test name>-<pid>.
inline std::filesystem::path Fresh(const std::string& prefix) {
    std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) /
        ("tessaly-" + prefix + "-" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
         std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace testdir
