// The application frame's trace lines in what a run wrote to stderr: each
// step of the start-up and the end with its tick count, in order.
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

struct FrameStep {
    std::string name;
    long t;
};

inline std::vector<FrameStep> FrameSteps(const std::string& log) {
    std::vector<FrameStep> steps;
    static const std::regex line(R"(frame: (.+) \(t=(\d+)\))");
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_match(l, m, line)) steps.push_back({m[1], std::stol(m[2])});
    }
    return steps;
}

inline std::vector<std::string> FrameStepNames(const std::vector<FrameStep>& steps) {
    std::vector<std::string> names;
    for (const auto& s : steps) names.push_back(s.name);
    return names;
}

// The tick count of the nth step of that name; -1 when there is none.
inline long FrameStepTime(const std::vector<FrameStep>& steps, const std::string& name, int nth = 0) {
    for (const auto& s : steps)
        if (s.name == name && nth-- == 0) return s.t;
    return -1;
}

}  // namespace e2e
