// Event files for the tests: written by the kit's event writer into the user's
// product folder of a fresh temporary documents folder.
#pragma once

#include "app/settings.h"
#include "engine/descrambler.h"
#include "events/event_files.h"
#include "events/event_manager.h"
#include "shell/game_shell.h"
#include "tests/platform/temp_dir.h"
#include "tools/event_writer.h"
#include "tools/kit.h"
#include "engine/big5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace evtest {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string NameOf(EventFileId id) {
    char name[16];
    FormatEventFileName(id, name);
    return name;
}

// A file of one event per given trigger, each with its own record (a "nop").
inline kit::EventSourceFile OneEventFile(EventFileId id, std::vector<int> triggers = {0}, uint32_t doneBit = 1) {
    kit::EventSourceFile file;
    file.id = id;
    for (size_t i = 0; i < triggers.size(); ++i) {
        kit::EventSourceEvent e;
        e.trigger = triggers[i];
        e.record = static_cast<uint32_t>(i);
        e.doneBit = doneBit;
        e.conditionWords.assign(kit::EventConditionWordCount(e.trigger), 0);
        e.occurrence = {0};
        file.events.push_back(e);
        file.records.push_back({32, 0});
    }
    return file;
}

// Compiles a source, writes its pair into the user's event folder and builds
// the event database from that file alone, with the done bits of the given
// protagonist.
inline void LoadUserEventSource(const std::string& source, int protagonist) {
    kit::EventSourceFile file;
    std::string error;
    ASSERT_TRUE(kit::CompileEventSource(source, file, error)) << error;
    std::vector<uint8_t> qze, qzs;
    ASSERT_TRUE(kit::BuildEventFiles(file, qze, qzs, error)) << error;
    const fs::path folder = GetUserFolderPath("EVENT_TW");
    WriteBytes(folder / (NameOf(file.id) + ".QZE"), qze);
    WriteBytes(folder / (NameOf(file.id) + ".QZS"), qzs);
    if (g_EventManager.GetScriptFile()) g_EventManager.GetScriptFile()->Close();
    g_EventManager.BuildFromFiles({file.id}, EventManager::FindDoneBitOwner(protagonist), g_Shell.nGetScenario());
}

// A fresh documents folder (so a fresh user's product folder) per test, and
// the descrambler as the game sets it up.
class EventFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        docs_ = testdir::Fresh("events") / "docs";
        fs::create_directories(docs_);
        const char* old = std::getenv("XDG_DOCUMENTS_DIR");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_DOCUMENTS_DIR", docs_.c_str(), 1);
        ASSERT_TRUE(bCreateUserFolders());
        const DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
    }
    void TearDown() override {
        if (hadOld_) setenv("XDG_DOCUMENTS_DIR", old_.c_str(), 1);
        else unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(docs_.parent_path());
    }

    fs::path UserEventFolder() const { return fs::path(GetUserFolderPath("EVENT_TW")); }

    // Writes the pair of a source into the user's event folder.
    void WriteUserPair(const kit::EventSourceFile& file) {
        std::vector<uint8_t> qze, qzs;
        std::string error;
        ASSERT_TRUE(kit::BuildEventFiles(file, qze, qzs, error)) << error;
        WriteBytes(UserEventFolder() / (NameOf(file.id) + ".QZE"), qze);
        WriteBytes(UserEventFolder() / (NameOf(file.id) + ".QZS"), qzs);
    }
    void WriteUserFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteBytes(UserEventFolder() / name, bytes);
    }

    fs::path docs_;
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace evtest
