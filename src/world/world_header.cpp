/*
 * Keeps the game's calendar, countdowns, weather and list of present persons in one record that is
 * saved as it stands. bAdvanceStep moves the clock by a quarter of a day, and DailyUpdate counts
 * the days and lowers the countdowns. The council countdown is restarted from the calendar date
 * and the protagonist's position. Months and days count from 0, with 30 days to a month.
 */
#include "world/world_header.h"

#include "engine/base.h"
#include "shell/game_shell.h"
#include "shell/scenario_file.h"
#include "world/ids.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <cstring>

namespace {
// Only the top two bits hold weather; a saved header with any of the other thirty set is refused.
constexpr uint32_t WEATHER_MASK = 0xC0000000u;
}

CWorldHeader::CWorldHeader() { std::memset(&m_header, 0, sizeof m_header); }

// Touches the reserved bytes only: date, countdowns and present persons keep their values until
// InitFromScenario sets them.
void CWorldHeader::Reset() { std::memset(m_header.reserved, 205, sizeof m_header.reserved); }

// Everything that can fail comes before the first assignment, so a 0 leaves the header as it was.
int CWorldHeader::InitFromScenario(CScenarioFile* file) {
    if (!file) return 0;
    uint32_t size = file->GetChunkSize(0);
    // The fields used lie in the first five bytes; the work area holds 528.
    if (size < 5 || size > CHUNK0_WORK_AREA) return 0;
    uint8_t work[CHUNK0_WORK_AREA] = {};
    if (!file->bReadChunk(work, size, 0)) return 0;
    // Low byte first: bytes 44 and 1 give 44 + 256 = 300.
    m_header.warBanEndDay = static_cast<uint16_t>(work[0] | (work[1] << 8));
    m_header.yearIndex = work[2];
    m_header.month = work[3];
    m_header.day = work[4];
    m_header.quarter = 0;
    m_header.daysElapsed = 0;
    m_header.chosenPerson = PERSON_NONE;
    ClearPresentPersons();
    m_header.weather = 0;
    m_header.councilCountdown = 5;
    m_header.bandCountdown = 0;
    m_header.moveTick = 0;
    m_header.fastForward = 0;
    return 1;
}

// The record is one block, so any change to its layout changes the save format.
void CWorldHeader::AppendSavedBlocks(SavedBlockList& out) { out.push_back({&m_header, sizeof m_header}); }

// Copies the bytes first, since they may not be aligned for the record. A year equal to
// YEAR_INDEX_END passes, as bAdvanceStep can reach it.
bool CWorldHeader::bIsSavedBlockValid(const uint8_t* bytes) const {
    WorldHeaderRecord h;
    std::memcpy(&h, bytes, sizeof h);
    if (h.yearIndex > YEAR_INDEX_END || h.month >= 12 || h.day >= 30 || h.quarter >= 4) return false;
    if (h.weather & ~WEATHER_MASK) return false;
    if (h.moveTick >= 12 || h.fastForward > 1) return false;
    auto personOrNone = [](int id) { return bIsAnyPersonId(id) || id == PERSON_NONE; };
    if (!personOrNone(h.chosenPerson)) return false;
    for (uint16_t id : h.presentPersons)
        if (!personOrNone(id)) return false;
    return true;
}

// A countdown stops at 0, and one at COUNTDOWN_OFF stays off.
void CWorldHeader::DailyUpdate() {
    ++m_header.daysElapsed;
    if (m_header.councilCountdown < COUNTDOWN_OFF && m_header.councilCountdown > 0) --m_header.councilCountdown;
    if (m_header.bandCountdown < COUNTDOWN_OFF && m_header.bandCountdown > 0) --m_header.bandCountdown;
}

// Answers 1 when a new day begins, otherwise 0. From quarter 3 of day 29 in month 11 all three
// return to 0 and the year goes up. The game-over request is made only on reaching the end year
// exactly.
int CWorldHeader::bAdvanceStep() {
    if (++m_header.quarter < 4) return 0;
    m_header.quarter = 0;
    if (++m_header.day < 30) return 1;
    m_header.day = 0;
    if (++m_header.month < 12) return 1;
    m_header.month = 0;
    if (++m_header.yearIndex == YEAR_INDEX_END) g_Shell.RequestGameOver(2, PERSON_NONE, 3);
    return 1;
}

void CWorldHeader::SetDate(int yearIndex, int month, int day) {
    m_header.yearIndex = static_cast<uint8_t>(yearIndex);
    m_header.month = static_cast<uint8_t>(month);
    m_header.day = static_cast<uint8_t>(day);
}

// Three months to a season: months 0..2 give 0 and 9..11 give 3; 5 marks a month out of range.
int CWorldHeader::GetSeason() const {
    if (m_header.month < 3) return 0;
    if (m_header.month < 6) return 1;
    if (m_header.month < 9) return 2;
    if (m_header.month < 12) return 3;
    return 5;
}

void CWorldHeader::AdvanceMoveTick() {
    if (++m_header.moveTick >= 12) m_header.moveTick = 0;
}

// Stores five days more than asked, kept within 0..255: 20 becomes 25.
int CWorldHeader::SetCouncilCountdown(int n) {
    int v = n + 5;
    m_header.councilCountdown = static_cast<uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    return m_header.councilCountdown;
}

int CWorldHeader::nSubCouncilCountdown(int n) {
    if (m_header.councilCountdown != COUNTDOWN_OFF)
        m_header.councilCountdown =
            static_cast<uint8_t>(SubSaturate(m_header.councilCountdown, static_cast<uint32_t>(n)));
    return m_header.councilCountdown;
}

// Where this is false, both restart methods switch the countdown off.
bool CWorldHeader::bCouncilApplies() const {
    CPerson& p = GetPerson(GetProtagonistId());
    if (p.GetClass() == 0) return false;
    int kind = p.GetFactionKind();
    if (kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND) return false;
    return !p.IsClassInUpperSet();
}

// Counts to day 0 of the next even month. Month 2, day 10 gives 50 and month 3, day 10 gives 20;
// both end at month 4.
int CWorldHeader::nDaysLeftInCouncilPeriod() const { return (m_header.month % 2 == 1 ? 30 : 60) - m_header.day; }

int CWorldHeader::nRestartCouncilCountdown() {
    if (!bCouncilApplies()) {
        m_header.councilCountdown = COUNTDOWN_OFF;
        return m_header.councilCountdown;
    }
    return SetCouncilCountdown(nDaysLeftInCouncilPeriod());
}

// A job that outlasts the period moves the date on by one period of 60 days, once only. With 20
// days left and a 40-day job the result is 80, stored as 85.
int CWorldHeader::nRestartCouncilCountdownForJob() {
    if (!bCouncilApplies()) {
        m_header.councilCountdown = COUNTDOWN_OFF;
        return m_header.councilCountdown;
    }
    int days = nDaysLeftInCouncilPeriod();
    if (GetPerson(GetProtagonistId()).GetJobDaysLeft() > days) days += 60;
    return SetCouncilCountdown(days);
}

void CWorldHeader::SetBandCountdown(int n) {
    m_header.bandCountdown = static_cast<uint8_t>(n < 0 ? 0 : (n > 255 ? 255 : n));
}

void CWorldHeader::SetWeather(int w) { SetBits32(m_header.weather, static_cast<uint32_t>(w), WEATHER_MASK); }

// The end is an absolute day on the daysElapsed scale: day 100 and n = 30 give 130. The 64-bit sum
// cannot overflow before it is limited to 16 bits.
void CWorldHeader::SetWarBanEndDay(int n) {
    int64_t day = static_cast<int64_t>(m_header.daysElapsed) + n;
    m_header.warBanEndDay = static_cast<uint16_t>(day > 65535 ? 65535 : (day < 0 ? 0 : day));
}

int CWorldHeader::GetPresentPerson(int i) const {
    return i >= 0 && i < PRESENT_PERSON_SLOTS ? m_header.presentPersons[i] : PERSON_NONE;
}

int CWorldHeader::IsPersonPresent(int id) const {
    for (uint16_t p : m_header.presentPersons)
        if (p == id) return 1;
    return 0;
}

// An id already listed is not added twice, and with no free slot the list stays as it is.
void CWorldHeader::AddPresentPerson(int id) {
    if (IsPersonPresent(id)) return;
    for (uint16_t& p : m_header.presentPersons)
        if (p == PERSON_NONE) {
            p = static_cast<uint16_t>(id);
            return;
        }
}

// Moves the later entries down one slot, keeping their order and the free slots at the end: 4, 7,
// 9 without 7 becomes 4, 9, none.
void CWorldHeader::RemovePresentPerson(int id) {
    for (int i = 0; i < PRESENT_PERSON_SLOTS; ++i) {
        if (m_header.presentPersons[i] != id) continue;
        for (int j = i; j + 1 < PRESENT_PERSON_SLOTS; ++j) m_header.presentPersons[j] = m_header.presentPersons[j + 1];
        m_header.presentPersons[PRESENT_PERSON_SLOTS - 1] = PERSON_NONE;
        return;
    }
}

void CWorldHeader::ClearPresentPersons() {
    for (uint16_t& p : m_header.presentPersons) p = PERSON_NONE;
}
