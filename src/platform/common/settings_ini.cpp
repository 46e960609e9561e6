// The settings store: named 32-bit values in an ini file under the XDG config
// folder, standing in for the program's registry key.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace plat {

namespace {

std::string SettingsPath() {
    std::string cfg = ConfigDir();
    if (cfg.empty()) return {};
    return cfg + "/OrvaneTessaly/settings.ini";
}

std::map<std::string, uint32_t> Load() {
    std::map<std::string, uint32_t> values;
    std::string path = SettingsPath();
    if (path.empty()) return values;
    FILE* fp = std::fopen(path.c_str(), "r");
    if (!fp) return values;
    char line[1024];
    while (std::fgets(line, sizeof line, fp)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
        if (s.empty() || s[0] == ';' || s[0] == '#' || s[0] == '[') continue;
        size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        std::string key = s.substr(0, eq);
        std::string val = s.substr(eq + 1);
        char* end = nullptr;
        unsigned long v = std::strtoul(val.c_str(), &end, 0);
        if (end == val.c_str()) continue;
        values[key] = static_cast<uint32_t>(v);
    }
    std::fclose(fp);
    return values;
}

}  // namespace

bool ReadSetting(const std::string& name, uint32_t& value) {
    auto values = Load();
    auto it = values.find(name);
    if (it == values.end()) return false;
    value = it->second;
    return true;
}

bool WriteSetting(const std::string& name, uint32_t value) {
    if (name.empty() || name.find_first_of("=\r\n") != std::string::npos) return false;
    std::string path = SettingsPath();
    if (path.empty()) return false;
    // Like the registry creating the key, writing creates the folders on the
    // way (XDG_CONFIG_HOME may name one that does not exist yet).
    std::string dir = ConfigDir() + "/OrvaneTessaly";
    for (size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
        MakeDirectory(dir.substr(0, slash));
    if (!MakeDirectory(dir)) return false;
    auto values = Load();
    values[name] = value;
    std::string tmp = path + ".tmp";
    FILE* fp = std::fopen(tmp.c_str(), "w");
    if (!fp) return false;
    std::fprintf(fp, "[Settings]\n");
    for (const auto& [k, v] : values) std::fprintf(fp, "%s=%u\n", k.c_str(), v);
    bool ok = std::fflush(fp) == 0;
    ok = (std::fclose(fp) == 0) && ok;
    return ok && RenameFile(tmp, path);
}

}  // namespace plat
