// The support log's lines as UTF-8, read from the file at `path`.
#pragma once

#include "platform/platform.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shelltest {

inline std::vector<std::string> ReadSupportLogLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::vector<std::string> lines;
    std::istringstream text(plat::Big5ToUtf8(s.str()));
    for (std::string l; std::getline(text, l);) lines.push_back(l);
    return lines;
}

}  // namespace shelltest
