// tessaly-headless: runs the game entry on the headless backend, driven by an
// input script.
#include "platform/headless/headless.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// The world simulation's command: runs the sample world without screens.
int RunSimulateCommand(int argc, char** argv);

namespace {

// Returns 2 so that main can pass it on as the exit status, the same one it gives for an
// unreadable or faulty script.
int Usage() {
    std::fprintf(stderr,
                 "usage: tessaly-headless --script FILE [--capture-dir DIR] [--max-ms N] [--seed N]\n"
                 "       tessaly-headless simulate YEARS [--seed S] [--transcript]\n");
    return 2;
}

}  // namespace

// Either hands over to the simulation command or parses the options, loads the script and runs the
// game. The options are only collected in locals at first, so a bad command line ends the run
// before the backend is touched.
int main(int argc, char** argv) {
    std::string script, captureDir;
    uint64_t maxMs = 600000;
    bool seeded = false;
    uint32_t seed = 0;
    if (argc >= 2 && std::strcmp(argv[1], "simulate") == 0) {
        plat::headless::Reset();
        // Shifts the arguments by one, so that the command sees "simulate" as its argv[0].
        return RunSimulateCommand(argc - 1, argv + 1);
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each option takes a value, so a last argument standing alone is an error; this also
        // makes the ++i below stay within argv.
        if (i + 1 >= argc) return Usage();
        if (a == "--script") script = argv[++i];
        else if (a == "--capture-dir") captureDir = argv[++i];
        else if (a == "--max-ms") {
            char* end = nullptr;
            maxMs = std::strtoull(argv[++i], &end, 10);
            if (*end || maxMs == 0) return Usage();
        } else if (a == "--seed") {
            const char* text = argv[++i];
            char* end = nullptr;
            const unsigned long long value = std::strtoull(text, &end, 10);
            // strtoull accepts a minus sign and negates, and on an empty text it leaves *end at
            // the terminator, so both are tested separately. 4294967295 passes; 4294967296 is
            // refused.
            if (!*text || *end || *text == '-' || value > UINT32_MAX) return Usage();
            seed = static_cast<uint32_t>(value);
            seeded = true;
        } else return Usage();
    }
    if (script.empty()) return Usage();
    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tessaly-headless: cannot read the script %s\n", script.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The reset comes before the script, capture folder, seed and budget are set, and all of them
    // are in place before GameEntry runs.
    plat::headless::Reset();
    plat::headless::ScriptError err;
    if (!plat::headless::LoadScript(text.str(), &err)) {
        std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), err.line, err.reason.c_str());
        return 2;
    }
    if (!captureDir.empty()) {
        plat::MakeDirectory(captureDir);
        plat::headless::SetCaptureDir(captureDir);
    }
    // The flag tells "--seed 0" from no seed at all.
    if (seeded) plat::headless::SetStartupSeed(seed);
    plat::headless::SetBudget(maxMs);
    int rc = GameEntry();
    for (const auto& line : plat::headless::RunLog()) std::fprintf(stderr, "%s\n", line.c_str());
    return rc;
}
