#include "world/protagonist.h"

#include "shell/game_shell.h"

#include <cstring>

void CProtagonist::Reset() { std::memset(m_record + PROTAGONIST_RESERVED_OFFSET, 205, 3); }

int CProtagonist::InitFromScenario(CScenarioFile* file) {
    return bReadScenarioChunk(file, m_record + PROTAGONIST_GOODS_SEEN_OFFSET, PROTAGONIST_GOODS_SEEN_SIZE, 23);
}

int GetProtagonistId() { return g_Shell.nGetProtagonistId(); }
