#include "world/place_table.h"

void CPlaceTable::AppendSavedBlocks(SavedBlockList& out) {
    out.push_back({m_stateRows, sizeof m_stateRows});
    out.push_back({m_castleRows, sizeof m_castleRows});
    out.push_back({m_townRows, sizeof m_townRows});
    out.push_back({m_townTradeRows, sizeof m_townTradeRows});
    out.push_back({m_mountainFortRows, sizeof m_mountainFortRows});
    out.push_back({m_mountainFortJobRows, sizeof m_mountainFortJobRows});
    out.push_back({m_seaFortRows, sizeof m_seaFortRows});
    out.push_back({m_seaFortJobRows, sizeof m_seaFortJobRows});
}

int CPlaceTable::InitFromScenario(CScenarioFile* file) {
    if (!bReadScenarioChunk(file, m_stateRows, sizeof m_stateRows, 8)) return 0;
    if (!bReadScenarioChunk(file, m_castleRows, sizeof m_castleRows, 9)) return 0;
    if (!bReadScenarioChunk(file, m_townRows, sizeof m_townRows, 10)) return 0;
    if (!bReadScenarioChunk(file, m_mountainFortRows, sizeof m_mountainFortRows, 11)) return 0;
    if (!bReadScenarioChunk(file, m_seaFortRows, sizeof m_seaFortRows, 12)) return 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) m_castleRows[c * CASTLE_ROW + CASTLE_NEW_HOLDER_BYTE] = 0;
    return 1;
}
