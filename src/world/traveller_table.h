// Travellers (table 10) and timed entries (table 6) of the world.
#pragma once

#include "world/army_table.h"
#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>

constexpr size_t TRAVELLER_SAVED_SIZE = MAP_MOVER_SAVED_SIZE + 8;
constexpr size_t VISITOR_RECORD_SIZE = 16;
constexpr uint8_t VISITOR_NO_SCENE = 47;

class CTravellerTable : public CGameTable {
public:
    // The spare bytes of every slot and visitor record read 205.
    void Reset() override;
    // A new game starts with no journeys and no visitors.
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 10; }
    void DailyUpdate() override {}
    void AppendSavedBlocks(SavedBlockList& out) override;
    // Every slot's mover can be walked and names a person (or none) and a
    // next destination (or none).
    bool bIsSavedBlockValid(const uint8_t* bytes) const override;

    void EndAllJourneys();
    void ClearVisitors();

    // The slot 0..29 whose traveller is the person (ids 0..1059), or -1.
    int FindTravellerOfPerson(int person) const;
    // Ends slot i's journey: its person is present again and the slot free.
    void EndJourney(int slot);
    // The visitor record 0..3 that holds the person, or 4.
    int FindVisitorIndex(int person) const;
    // Empties visitor record i: its person is present again (below 1000).
    void ClearVisitor(int index);

private:
    uint8_t m_travellers[TRAVELLER_COUNT * TRAVELLER_SAVED_SIZE] = {};
    uint8_t m_visitors[VISITOR_RECORD_COUNT * VISITOR_RECORD_SIZE] = {};
};

class CTimedEntryTable : public CGameTable {
public:
    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 6; }
    // Every countdown below 255 is one lower, not below 0.
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_states, sizeof m_states}); }

    const uint8_t* State(int i) const { return m_states + 4 * i; }

private:
    uint8_t m_states[TIMED_ENTRY_COUNT * 4] = {};
};
