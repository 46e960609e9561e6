// The protagonist state, table 1 of the world: what only the player's person
// has. Its rules come with the protagonist's own work; here it keeps its
// 892-byte record at its place in the save body.
#pragma once

#include "world/game_table.h"

#include <cstdint>

constexpr size_t PROTAGONIST_RECORD_SIZE = 892;
constexpr size_t PROTAGONIST_GOODS_SEEN_OFFSET = 685;
constexpr size_t PROTAGONIST_GOODS_SEEN_SIZE = 13;  // scenario chunk 23
constexpr size_t PROTAGONIST_RESERVED_OFFSET = 888;

class CProtagonist : public CGameTable, public CGameRecord {
public:
    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 1; }
    void DailyUpdate() override {}
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_record, sizeof m_record}); }

    int GetObjectKind() const override { return OBJECT_PROTAGONIST; }
    int nGetIndex() const override { return 0; }

    // The per-step health update of each quarter day.
    void StepHealth() {}

    uint8_t* Record() { return m_record; }

private:
    uint8_t m_record[PROTAGONIST_RECORD_SIZE] = {};
};

// The person the player plays, kept by the game shell.
int GetProtagonistId();
