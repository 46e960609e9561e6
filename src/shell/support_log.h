// The support log "SUPPORT.LOG" in the save folder: what a player sends along
// with a problem report. Lives on its writer's stack; the destructor closes it.
#pragma once

#include "engine/file.h"

class CSupportLog {
public:
    // Creates the log and writes the game and system information; false when
    // the file cannot be written.
    bool bWrite();

private:
    CFile m_file;
};
