// The world header, table 0 of the world: the calendar, the day counters, the
// weather and the persons present at the protagonist's spot.
#pragma once

#include "world/game_table.h"

#include <cstdint>

#pragma pack(push, 1)
struct WorldHeaderRecord {
    uint8_t yearIndex;  // 0..120; shown as + 135; 121 ends the game
    uint8_t month;      // 0..11
    uint8_t day;        // 0..29
    uint8_t quarter;    // 0..3
    uint32_t daysElapsed;
    uint32_t weather;  // bits 30..31 today's weather
    uint16_t warBanEndDay;
    uint16_t chosenPerson;
    uint16_t presentPersons[9];
    uint8_t councilCountdown;  // days until the council + 5; 255 off
    uint8_t bandCountdown;     // 255 off
    uint8_t moveTick;          // 0..11
    uint8_t fastForward;
    uint8_t reserved[26];  // 205
};
#pragma pack(pop)
static_assert(sizeof(WorldHeaderRecord) == 64);

enum Weather : int { WEATHER_CLEAR = 0, WEATHER_OVERCAST = 1, WEATHER_RAIN = 2, WEATHER_SNOW = 3 };

constexpr int PRESENT_PERSON_SLOTS = 9;
constexpr uint8_t COUNTDOWN_OFF = 255;
constexpr uint32_t CHUNK0_WORK_AREA = 528;

class CWorldHeader : public CGameTable, public CGameRecord {
public:
    CWorldHeader();

    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 0; }
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override;
    bool bIsSavedBlockValid(const uint8_t* bytes) const override;

    int GetObjectKind() const override { return OBJECT_WORLD_HEADER; }
    int nGetIndex() const override { return 0; }

    // One quarter-day step of the calendar; 1 when a new day began.
    int bAdvanceStep();
    void SetDate(int yearIndex, int month, int day);
    int GetSeason() const;
    void AdvanceMoveTick();
    int SetCouncilCountdown(int n);
    int nSubCouncilCountdown(int n);
    int nRestartCouncilCountdown();
    int nRestartCouncilCountdownForJob();
    void SetBandCountdown(int n);
    void SetWeather(int w);
    int GetPresentPerson(int i) const;
    int IsPersonPresent(int id) const;
    void AddPresentPerson(int id);
    void RemovePresentPerson(int id);
    void ClearPresentPersons();
    // War stays forbidden for n more days (the day count is capped at 65535).
    void SetWarBanEndDay(int n);
    // The day (in days elapsed) until which war stays forbidden.
    int GetWarBanEndDay() const { return m_header.warBanEndDay; }
    int GetDaysElapsed() const { return static_cast<int>(m_header.daysElapsed); }

    WorldHeaderRecord& Record() { return m_header; }
    const WorldHeaderRecord& Record() const { return m_header; }

private:
    int nDaysLeftInCouncilPeriod() const;
    bool bCouncilApplies() const;

    WorldHeaderRecord m_header;
};
