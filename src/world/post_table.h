// Official posts (table 7: 150 holder person ids) and the ranking board
// (table 9: 5 rows of 12 bytes, never filled from a scenario).
#pragma once

#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>

class CPostTable : public CGameTable {
public:
    void Reset() override {}
    int InitFromScenario(CScenarioFile* file) override {
        return bReadScenarioChunk(file, m_holders, sizeof m_holders, 17);
    }
    int nGetTableId() const override { return 7; }
    void DailyUpdate() override {}
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_holders, sizeof m_holders}); }
    bool bIsSavedBlockValid(const uint8_t* bytes) const override;

    int GetHolder(int post) const { return bIsValidPostId(post) ? m_holders[post] : PERSON_NONE; }

private:
    uint16_t m_holders[POST_COUNT] = {};
};

class CRankingBoard : public CRowBlockTable<9, 60, -1> {
public:
    // The board keeps its rows through a new scenario.
    int InitFromScenario(CScenarioFile*) override { return 1; }
};
