// The item table, table 8 of the world: 300 state rows of the constant items
// (from scenario chunk 18) and 300 rows of the items made during play.
#pragma once

#include "world/game_table.h"

#include <cstdint>

class CItemTable : public CGameTable {
public:
    void Reset() override {}
    int InitFromScenario(CScenarioFile* file) override {
        return bReadScenarioChunk(file, m_stateRows, sizeof m_stateRows, 18);
    }
    int nGetTableId() const override { return 8; }
    void DailyUpdate() override {}
    void AppendSavedBlocks(SavedBlockList& out) override {
        out.push_back({m_stateRows, sizeof m_stateRows});
        out.push_back({m_customRows, sizeof m_customRows});
    }

private:
    uint8_t m_stateRows[300 * 4] = {};
    uint8_t m_customRows[300 * 44] = {};
};
