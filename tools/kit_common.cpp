/*
 * Keeps the shared command list and the helpers for whole files and strict number parsing.
 */
#include "tools/kit.h"

#include <charconv>
#include <cstdio>

namespace kit {

// Created on the first call, so Register objects in other source files can add to it during static
// initialization in any order.
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return false;
    out.clear();
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    bool ok = !std::ferror(fp);
    std::fclose(fp);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& data) {
    std::string tmp = path + ".tmp";
    FILE* fp = std::fopen(tmp.c_str(), "wb");
    if (!fp) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), fp) == data.size();
    // fclose flushes buffered bytes, so its failure counts as a failed write.
    ok = std::fclose(fp) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool ParseInt(std::string_view text, int& value) {
    int parsed = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, parsed);
    // Leftover characters, as in "12x", refuse the text and leave value unchanged.
    if (text.empty() || ec != std::errc() || at != end) return false;
    value = parsed;
    return true;
}

}  // namespace kit
