#include "app/settings.h"

#include "engine/file.h"
#include "platform/platform.h"

namespace {

constexpr const char* kMakerFolder = "VOLN";
constexpr const char* kGameFolder = "Orvane Tessaly";
constexpr const char* kUserSubfolders[] = {"SAVEDATA", "EDIT", "PARTS", "EVENT_TW"};

// Sound and movies are switched off only by the exact value 1; a value that
// cannot be read is created as 0 (on).
bool ReadOnSwitch(const char* name) {
    uint32_t value = 0;
    if (plat::ReadSetting(name, value)) return value != 1;
    bWriteRegistryDword(name, 0);
    return true;
}

std::string Bounded(std::string path) {
    if (path.size() > kMaxPathBytes) return {};
    return path;
}

// docs/VOLN/Orvane Tessaly[/subfolder]/name, or empty.
std::string UserPath(const char* subfolder, const std::string& name) {
    std::string docs = plat::DocumentsDir();
    if (docs.empty()) return {};
    std::string rel = std::string(kMakerFolder) + "/" + kGameFolder + "/";
    if (subfolder) rel += std::string(subfolder) + "/";
    rel += name;
    if (docs.size() + 1 + rel.size() > kMaxPathBytes) return {};
    return Bounded(plat::ResolvePath(docs, rel));
}

}  // namespace

bool bGetScreenModeSetting() {
    uint32_t value = 0;
    return plat::ReadSetting("ScreenMode", value) && value == 1;
}

bool bGetSoundModeSetting() { return ReadOnSwitch("SoundMode"); }

bool bGetMovieModeSetting() { return ReadOnSwitch("MovieMode"); }

bool SetScreenModeSetting(bool fullScreen) { return bWriteRegistryDword("ScreenMode", fullScreen ? 1 : 0); }

bool bWriteRegistryDword(const char* name, uint32_t value) {
    if (!name) return false;
    return plat::WriteSetting(name, value);
}

bool bCreateUserFolders() {
    std::string docs = plat::DocumentsDir();
    if (docs.empty()) return false;
    // A fresh Linux account may lack the documents folder itself.
    plat::MakeDirectory(docs);
    std::string maker = plat::ResolvePath(docs, kMakerFolder);
    if (!plat::IsDirectory(maker)) plat::MakeDirectory(maker);
    std::string game = plat::ResolvePath(maker, kGameFolder);
    if (!plat::IsDirectory(game)) plat::MakeDirectory(game);
    for (const char* sub : kUserSubfolders) {
        std::string path = plat::ResolvePath(game, sub);
        if (!plat::IsDirectory(path)) plat::MakeDirectory(path);
    }
    return true;
}

std::string GetSaveFolderPath(const std::string& name) { return UserPath("SAVEDATA", name); }

std::string GetPartsFolderPath(const std::string& name) { return UserPath("PARTS", name); }

std::string GetUserFolderPath(const std::string& name) { return UserPath(nullptr, name); }

std::string GetProgramFolderPath(const std::string& name) {
    std::string dir = plat::ExecutableDir();
    if (dir.size() + 1 + name.size() > kMaxPathBytes) return {};
    return Bounded(plat::ResolvePath(dir, name));
}

// Files are named by folder kind from before the program's first line on: the
// build makes every program with the game link this registration.
extern "C" const bool g_TessalyFolderPathsRegistered;
const bool g_TessalyFolderPathsRegistered =
    (RegisterFolderPaths({GetProgramFolderPath, GetSaveFolderPath, GetPartsFolderPath, GetUserFolderPath}), true);
