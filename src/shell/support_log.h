// The support log "SUPPORT.LOG": written anew into the save folder at every
// start, describing the program's files and the machine, for the player to
// send along with a problem report. Never read back; every failure inside it
// is silent. Lives on its writer's stack; the destructor closes the file.
#pragma once

#include "engine/file.h"
#include "platform/platform.h"

#include <string>

class CSupportLog {
public:
    CSupportLog() = default;
    virtual ~CSupportLog() = default;

    virtual const char* GetFileName() const { return "SUPPORT.LOG"; }
    // Creates the log and writes it whole; false when it cannot be created.
    bool bWrite();
    // Writes the whole log for this machine description (tests give a fixed one).
    bool bWrite(const plat::SystemInfo& info);

protected:
    virtual void WriteIntro();
    virtual void WriteGameFiles(const plat::SystemInfo& info);
    void WriteIntroLines();
    void WriteSystemInfo(const plat::SystemInfo& info);
    void WriteFileVersion(const plat::LibraryVersion& version);
    // Writes the text (Big5) and a line feed when the file is open.
    void WriteLine(const std::string& text);

private:
    void WriteCpu(const plat::CpuInfo& cpu);
    void WriteScreenModes(const plat::SystemInfo& info);

    CFile m_file;
    bool m_open = false;
};

// Adds one line (Big5) at the end of the support log of this start (a fresh
// log when there is none), for a failure the player met while playing: the
// reason travels with his problem report. False when it cannot be written.
bool AppendSupportLogLine(const std::string& text);
