// The application frame's trace lines in what a run wrote to stderr: each
// step of the start-up and the end with its time, in order.
#pragma once

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

struct FrameStep {
    std::string name;
    long t;  // ms since the run's start
};

// The lines give the tick count; `startTicks` is where the run's count
// started (a count that wrapped in the run still gives the time since).
inline std::vector<FrameStep> FrameSteps(const std::string& log, uint32_t startTicks = 0) {
    std::vector<FrameStep> steps;
    static const std::regex line(R"(frame: (.+) \(t=(\d+)\))");
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_match(l, m, line))
            steps.push_back({m[1], static_cast<long>(static_cast<uint32_t>(std::stoul(m[2])) - startTicks)});
    }
    return steps;
}

inline std::vector<std::string> FrameStepNames(const std::vector<FrameStep>& steps) {
    std::vector<std::string> names;
    for (const auto& s : steps) names.push_back(s.name);
    return names;
}

// The time of the nth step of that name; -1 when there is none.
inline long FrameStepTime(const std::vector<FrameStep>& steps, const std::string& name, int nth = 0) {
    for (const auto& s : steps)
        if (s.name == name && nth-- == 0) return s.t;
    return -1;
}

}  // namespace e2e
