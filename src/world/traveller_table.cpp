#include "world/traveller_table.h"

#include "world/world_data.h"

#include <cstring>

namespace {
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
int U16At(const uint8_t* p) { return p[0] | (p[1] << 8); }
}  // namespace

void CTravellerTable::AppendSavedBlocks(SavedBlockList& out) {
    out.push_back({m_travellers, sizeof m_travellers});
    out.push_back({m_visitors, sizeof m_visitors});
}

bool CTravellerTable::bIsSavedBlockValid(const uint8_t* bytes) const {
    for (int i = 0; i < TRAVELLER_COUNT; ++i) {
        const uint8_t* slot = bytes + i * TRAVELLER_SAVED_SIZE;
        if (!bIsMapMoverBlockValid(slot)) return false;
        const uint8_t* own = slot + MAP_MOVER_SAVED_SIZE;
        int person = own[0] | (own[1] << 8);
        int next = own[2] | (own[3] << 8);
        if (!bIsAnyPersonId(person) && person != PERSON_NONE) return false;
        if (next > PLACE_NONE) return false;
    }
    return true;
}

void CTravellerTable::Reset() {
    for (int i = 0; i < TRAVELLER_COUNT; ++i) {
        uint8_t* own = m_travellers + i * TRAVELLER_SAVED_SIZE + MAP_MOVER_SAVED_SIZE;
        own[6] = 205;
        own[7] = 205;
    }
    for (int i = 0; i < VISITOR_RECORD_COUNT; ++i) std::memset(m_visitors + i * VISITOR_RECORD_SIZE + 3, 205, 12);
}

int CTravellerTable::InitFromScenario(CScenarioFile*) {
    EndAllJourneys();
    ClearVisitors();
    return 1;
}

void CTravellerTable::EndAllJourneys() {
    for (int i = 0; i < TRAVELLER_COUNT; ++i)
        PutU16(m_travellers + i * TRAVELLER_SAVED_SIZE + MAP_MOVER_SAVED_SIZE, PERSON_NONE);
}

void CTravellerTable::ClearVisitors() {
    for (int i = 0; i < VISITOR_RECORD_COUNT; ++i) {
        uint8_t* v = m_visitors + i * VISITOR_RECORD_SIZE;
        PutU16(v, PERSON_NONE);
        v[2] = static_cast<uint8_t>((v[2] & 0x80) | VISITOR_NO_SCENE);
    }
}

void CTimedEntryTable::Reset() {
    for (int i = 0; i < TIMED_ENTRY_COUNT; ++i) {
        uint8_t* s = m_states + 4 * i;
        s[0] = 255;
        s[1] = 255;
        s[2] = 0;
        s[3] = 0;
    }
}

int CTimedEntryTable::InitFromScenario(CScenarioFile*) {
    Reset();
    return 1;
}

void CTimedEntryTable::DailyUpdate() {
    for (int i = 0; i < TIMED_ENTRY_COUNT; ++i) {
        uint8_t& countdown = m_states[4 * i];
        if (countdown < 255 && countdown > 0) --countdown;
    }
}

int CTravellerTable::FindTravellerOfPerson(int person) const {
    if (!bIsPersonOrTownspersonId(person)) return -1;
    for (int i = 0; i < TRAVELLER_COUNT; ++i)
        if (U16At(m_travellers + i * TRAVELLER_SAVED_SIZE + MAP_MOVER_SAVED_SIZE) == person) return i;
    return -1;
}

void CTravellerTable::EndJourney(int slot) {
    if (slot < 0 || slot >= TRAVELLER_COUNT) return;
    uint8_t* own = m_travellers + slot * TRAVELLER_SAVED_SIZE + MAP_MOVER_SAVED_SIZE;
    int person = U16At(own);
    if (person == PERSON_NONE) return;
    CPerson& p = GetPersonTable().GetPersonOrTownsperson(person);
    if (bIsPersonOrTownspersonId(person)) {
        p.SetAbsent(0);
        if (person == 1058 || person == 1059) p.ClearCoreFlagBit5();
    }
    PutU16(own, PERSON_NONE);
    PutU16(own + 2, PLACE_NONE);
}

int CTravellerTable::FindVisitorIndex(int person) const {
    for (int i = 0; i < VISITOR_RECORD_COUNT; ++i)
        if (U16At(m_visitors + i * VISITOR_RECORD_SIZE) == person) return i;
    return VISITOR_RECORD_COUNT;
}

void CTravellerTable::ClearVisitor(int index) {
    if (index < 0 || index >= VISITOR_RECORD_COUNT) return;
    uint8_t* v = m_visitors + index * VISITOR_RECORD_SIZE;
    int person = U16At(v);
    if (bIsPersonId(person)) GetPerson(person).SetAbsent(0);
    PutU16(v, PERSON_NONE);
    v[2] = static_cast<uint8_t>((v[2] & 0x80) | VISITOR_NO_SCENE);
}
