// Runs a test of this program again in a program folder of its own: the
// sample data set of the build linked in, less the entries a test leaves out,
// plus what it adds. The child finds TESSALY_CHILD set; elsewhere such tests
// are skipped.
#pragma once

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace progdir {

namespace fs = std::filesystem;

inline bool InChild() { return std::getenv("TESSALY_CHILD") != nullptr; }

class ProgramFolder {
public:
    // `leaveOut` holds paths relative to the build's program folder ("MOVIE",
    // "VSF/05_shounin.qvz"); a folder on the way to one is linked entry by entry.
    explicit ProgramFolder(const std::set<std::string>& leaveOut) {
        dir_ = testdir::Fresh("program");
        Link(fs::path(TESSALY_BIN_DIR), dir_, "", leaveOut);
        fs::copy_file("/proc/self/exe", dir_ / "tests_child", fs::copy_options::overwrite_existing);
    }
    ~ProgramFolder() { fs::remove_all(dir_); }
    const fs::path& Dir() const { return dir_; }

    // Runs the named test of this program in the folder; true when it passed.
    bool RunTest(const std::string& fullName) const {
        const std::string cmd = "cd '" + dir_.string() + "' && TESSALY_CHILD=1 HOME='" + dir_.string() +
                                "' ./tests_child --gtest_filter='" + fullName + "' > child.log 2>&1";
        const int status = std::system(cmd.c_str());
        // Exactly the one test ran, and was not skipped.
        const std::string log = Log();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 && log.find("[  PASSED  ] 1 test.") != std::string::npos &&
               log.find("[  SKIPPED ]") == std::string::npos;
    }
    std::string Log() const {
        std::string text;
        if (FILE* fp = std::fopen((dir_ / "child.log").c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
            std::fclose(fp);
        }
        return text;
    }

private:
    static void Link(const fs::path& from, const fs::path& to, const std::string& rel,
                     const std::set<std::string>& leaveOut) {
        for (const auto& entry : fs::directory_iterator(from)) {
            const std::string name =
                rel.empty() ? entry.path().filename().string() : rel + "/" + entry.path().filename().string();
            if (leaveOut.count(name) || entry.path().filename().string().rfind("tests_", 0) == 0) continue;
            bool above = false;
            for (const std::string& l : leaveOut) above = above || l.rfind(name + "/", 0) == 0;
            if (above && entry.is_directory()) {
                fs::create_directories(to / entry.path().filename());
                Link(entry.path(), to / entry.path().filename(), name, leaveOut);
            } else {
                fs::create_symlink(entry.path(), to / entry.path().filename());
            }
        }
    }

    fs::path dir_;
};

}  // namespace progdir
