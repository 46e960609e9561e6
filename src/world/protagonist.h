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

    // The fields of the record that the person and calendar rules read.
    int GetHealth() const { return m_record[HEALTH_OFFSET]; }
    int GetFaceSlot(int i) const;
    void SetFaceSlot(int i, int face);
    int GetWorkDaysLeft() const { return m_record[WORK_DAYS_LEFT_OFFSET]; }
    void SetWorkDaysLeft(int days) { m_record[WORK_DAYS_LEFT_OFFSET] = static_cast<uint8_t>(days); }
    // 1 while a piece of work is under way (work status, bits 0..1 of the
    // status word, not 0).
    int bHasJob() const { return (m_record[STATUS_WORD_OFFSET] & 3) != 0 ? 1 : 0; }

    static constexpr size_t WORK_DAYS_LEFT_OFFSET = 22;
    static constexpr size_t HEALTH_OFFSET = 30;
    static constexpr size_t FACE_SLOTS_OFFSET = 436;  // 4 u16
    static constexpr size_t STATUS_WORD_OFFSET = 862;

private:
    uint8_t m_record[PROTAGONIST_RECORD_SIZE] = {};
};

// The person the player plays, kept by the game shell.
int GetProtagonistId();
