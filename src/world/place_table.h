// The place table, table 3 of the world: castles, towns, mountain forts and
// sea forts. Its handles and rules come with the places; here it keeps its
// eight saved row arrays at their place in the save body.
#pragma once

#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>

class CPlaceTable : public CGameTable {
public:
    static constexpr size_t STATE_ROW = 4, CASTLE_ROW = 36, TOWN_ROW = 184, TOWN_TRADE_ROW = 194;
    static constexpr size_t CASTLE_NEW_HOLDER_BYTE = 29;

    void Reset() override {}
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 3; }
    void DailyUpdate() override {}
    void AppendSavedBlocks(SavedBlockList& out) override;

private:
    uint8_t m_stateRows[PLACE_COUNT * STATE_ROW] = {};
    uint8_t m_castleRows[CASTLE_COUNT * CASTLE_ROW] = {};
    uint8_t m_townRows[TOWN_COUNT * TOWN_ROW] = {};
    uint8_t m_townTradeRows[TOWN_COUNT * TOWN_TRADE_ROW] = {};
    uint8_t m_mountainFortRows[288] = {};
    uint8_t m_mountainFortJobRows[144] = {};
    uint8_t m_seaFortRows[448] = {};
    uint8_t m_seaFortJobRows[192] = {};
};
