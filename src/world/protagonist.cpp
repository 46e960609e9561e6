#include "world/protagonist.h"

#include "shell/game_shell.h"

#include <cstring>

void CProtagonist::Reset() { std::memset(m_record + PROTAGONIST_RESERVED_OFFSET, 205, 3); }

int CProtagonist::InitFromScenario(CScenarioFile* file) {
    return bReadScenarioChunk(file, m_record + PROTAGONIST_GOODS_SEEN_OFFSET, PROTAGONIST_GOODS_SEEN_SIZE, 23);
}

int GetProtagonistId() { return g_Shell.nGetProtagonistId(); }

int CProtagonist::GetFaceSlot(int i) const {
    if (i < 0 || i >= 4) return 0;
    const uint8_t* p = m_record + FACE_SLOTS_OFFSET + 2 * i;
    return p[0] | (p[1] << 8);
}

void CProtagonist::SetFaceSlot(int i, int face) {
    if (i < 0 || i >= 4) return;
    uint8_t* p = m_record + FACE_SLOTS_OFFSET + 2 * i;
    p[0] = static_cast<uint8_t>(face);
    p[1] = static_cast<uint8_t>(face >> 8);
}
