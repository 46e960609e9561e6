// Every test program keeps its settings, saved games and user folders under a
// folder of its own, made when the program starts and removed when it ends, so
// that programs running side by side never read or write each other's files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class PrivateHome {
public:
    PrivateHome() : owner_(getpid()) {
        std::error_code ec;
        std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
        if (ec) tmp = "/tmp";
        std::string pattern = (tmp / "tessaly-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        root_ = pattern;
        const std::filesystem::path runtime = root_ / "run";
        std::filesystem::create_directories(runtime, ec);
        chmod(runtime.c_str(), 0700);
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root_ / "Documents").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~PrivateHome() {
        // A forked child leaves the folder to the program that made it.
        if (root_.empty() || getpid() != owner_) return;
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    pid_t owner_;
    std::filesystem::path root_;
};

const PrivateHome g_privateHome;

}  // namespace
