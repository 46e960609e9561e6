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

// The longest line the store reads; a longer one is no setting of ours and
// is skipped whole (its tail is not taken for a line of its own).
constexpr size_t kMaxLine = 1023;

struct Store {
    std::map<std::string, uint32_t> values;
    bool unreadable = false;  // the file is there but could not be read
};

Store Load() {
    Store store;
    std::string path = SettingsPath();
    if (path.empty()) return store;
    FILE* fp = std::fopen(path.c_str(), "r");
    if (!fp) {
        store.unreadable = PathExists(path);
        return store;
    }
    std::string s;
    bool tooLong = false;
    auto take = [&] {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        if (tooLong || s.empty() || s[0] == ';' || s[0] == '#' || s[0] == '[') return;
        size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0) return;
        std::string val = s.substr(eq + 1);
        char* end = nullptr;
        unsigned long v = std::strtoul(val.c_str(), &end, 0);
        if (end == val.c_str()) return;
        store.values[s.substr(0, eq)] = static_cast<uint32_t>(v);
    };
    for (int c; (c = std::fgetc(fp)) != EOF;) {
        if (c == '\n') {
            take();
            s.clear();
            tooLong = false;
        } else if (s.size() < kMaxLine) {
            s.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
    }
    take();
    // A folder in the file's place, or a read error part way.
    if (std::ferror(fp)) store.unreadable = true;
    std::fclose(fp);
    return store;
}

}  // namespace

bool ReadSetting(const std::string& name, uint32_t& value) {
    const Store store = Load();
    auto it = store.values.find(name);
    if (it == store.values.end()) return false;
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
    // A store that is there but cannot be read is left as it is: writing
    // would put defaults over the player's settings.
    Store store = Load();
    if (store.unreadable) return false;
    auto& values = store.values;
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

bool IsSettingsStoreUnreadable() { return Load().unreadable; }

}  // namespace plat
