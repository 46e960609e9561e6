#include "world/traveller_table.h"

#include "engine/base.h"
#include "shell/game_shell.h"
#include "shell/save_file.h"
#include "shell/scene_navigator.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {


constexpr int TRADE_SHUTTLE = 1059;
constexpr int WANDERER = 296, PEDLAR = 534;
constexpr int WANDERER_SLOT = 0, PEDLAR_SLOT = 1, FIRST_FREE_SLOT = 2;
constexpr int CLASS_NEVER_TRAVELS = 40;
constexpr int WAVE_DAY = 24;
constexpr int INTIMATE = 80;
constexpr int JOB_ESCORT = 37, JOB_HOUSE_ESCORT = 66;
constexpr int JOB_UNDER_WAY = 2;
// A random town is drawn again while it lies overseas; the draws are bounded
// so that a world of overseas towns sends nobody.
constexpr int MAX_TOWN_DRAWS = 200;
constexpr int kTimedEntryKeys[TIMED_ENTRY_COUNT] = {1001, 1002, 1003, 284, 739, 383};

CPerson& PersonOf(int id) { return GetPersonOrTownspersonById(id); }

int ProtagonistJobTargetPerson() {
    const int id = GetProtagonistId();
    if (!bIsPersonId(id)) return PERSON_NONE;
    CPerson& p = GetPerson(id);
    if ((!p.HasJob(JOB_ESCORT) && !p.HasJob(JOB_HOUSE_ESCORT)) || p.GetJobStatus() != JOB_UNDER_WAY) return PERSON_NONE;
    return GetPersonTable().JobRows()[id].target;
}

// A random town of the main map (not province 9); PLACE_NONE when the draws
// run out.
int RandomTown(int notThis) {
    for (int i = 0; i < MAX_TOWN_DRAWS; ++i) {
        const int town = Rand(TOWN_COUNT) + FIRST_TOWN;
        if (GetPlaceProvince(town) < 9 && town != notThis) return town;
    }
    return PLACE_NONE;
}

// Up to `take` of the candidates, picked at random without repetition.
std::vector<int> PickSome(std::vector<int> candidates, int take) {
    std::vector<int> out;
    while (take-- > 0 && !candidates.empty()) {
        const int i = Rand(static_cast<uint16_t>(candidates.size()));
        out.push_back(candidates[i]);
        candidates.erase(candidates.begin() + i);
    }
    return out;
}

MapPoint ProtagonistMapPosition() {
    MapPoint p;
    g_Navigator.GetMapPosition(p);
    return p;
}

}  // namespace

// ------------------------------------------------------------------ slots

int CTraveller::nGetIndex() const { return GetTravellerTable().GetTravellerIndex(this); }

int CTraveller::bCanTravel(int person) {
    if (!bIsPersonOrTownspersonId(person)) return 0;
    CPerson& p = PersonOf(person);
    if (p.GetClass() == CLASS_NEVER_TRAVELS) return 0;
    if (bIsPersonId(person) &&
        (p.bIsInArmy() || p.IsClassInUpperSet() || p.GetFactionKind() == FACTION_KIND_MOUNTAIN_BAND))
        return 0;
    if (!p.bExists() || p.IsAbsent() || p.bIsIll() || p.bIsConfined() || p.IsProtagonist()) return 0;
    if (p.GetHomePlaceId() == g_Shell.GetCurrentPlace()) return 0;
    if (ProtagonistJobTargetPerson() == person) return 0;
    return GetTravellerTable().FindTravellerOfPerson(person) < 0 ? 1 : 0;
}

int CTraveller::StartJourney(int person, int place, int returnHome, int argument) {
    if (!bCanTravel(person)) return 0;
    m_record.person = static_cast<uint16_t>(person);
    m_record.argument = static_cast<uint16_t>(argument);
    CPerson& p = PersonOf(person);
    if (bIsValidPlaceId(place)) {
        const int home = p.GetHomePlaceId();
        if (!bIsValidPlaceId(home)) return 0;
        PlaceAtPlace(home, 0);
        if (!bPlanRouteToPlace(place)) return 0;
        m_record.nextPlace = static_cast<uint16_t>(returnHome ? home : PLACE_NONE);
        p.SetAbsent(1);
        return 1;
    }
    // The band's messenger comes to the protagonist across the open land.
    if (GetArmyByIndex(0).IsActive()) return 0;
    const MapPoint target = ProtagonistMapPosition();
    const int r = Rand(4);
    const int dx = 5 + Rand(5);
    const int dy = 5 + Rand(5);
    MapPoint start = target;
    start.x = static_cast<uint16_t>(r & 1 ? start.x - dx : start.x + dx);
    start.y = static_cast<uint16_t>(r > 1 ? start.y - dy : start.y + dy);
    const int kind = g_LandMap.GetEffectiveTerrainAtPoint(start, IsProtagonistParty(), GetFactionId());
    if (kind < 0 || kind > 8) return 0;
    ResetAt(start, 0);
    bPlanRouteToPoint(target, 0);
    p.SetAbsent(1);
    return 1;
}

void CTraveller::EndJourney() {
    const int person = m_record.person;
    if (person == PERSON_NONE) return;
    if (bIsPersonOrTownspersonId(person)) {
        CPerson& p = PersonOf(person);
        p.SetAbsent(0);
        if (person == BAND_MESSENGER || person == TRADE_SHUTTLE) p.ClearCoreFlagBit5();
    }
    m_record.person = PERSON_NONE;
    m_record.nextPlace = PLACE_NONE;
}

void CTraveller::CallToProtagonist() { bPlanRouteToPoint(ProtagonistMapPosition(), 0); }

void CTraveller::Tick(int n) {
    for (int i = 0; i < n && IsActive(); ++i) {
        StepAlongRoute();
        if (!IsIdle()) continue;
        if (m_record.person == BAND_MESSENGER && !GetArmyByIndex(0).IsActive()) {
            CallToProtagonist();
            continue;
        }
        const int next = m_record.nextPlace;
        m_record.nextPlace = PLACE_NONE;
        if (!bIsValidPlaceId(next) || !bPlanRouteToPlace(next)) {
            EndJourney();
            return;
        }
    }
}

// ------------------------------------------------------------------ table

int CTravellerTable::GetTravellerIndex(const CTraveller* slot) const {
    if (!slot || slot < m_travellers || slot >= m_travellers + TRAVELLER_COUNT) return -1;
    return static_cast<int>(slot - m_travellers);
}

CTraveller* CTravellerTable::FindFreeTraveller(int& from) {
    from = std::max(from, FIRST_FREE_SLOT);
    for (; from < TRAVELLER_COUNT; ++from)
        if (!m_travellers[from].IsActive()) return &m_travellers[from++];
    return nullptr;
}

void CTravellerTable::AppendSavedBlocks(SavedBlockList& out) {
    for (CTraveller& t : m_travellers) {
        out.push_back({&t.State(), sizeof(MapMoverState)});
        out.push_back({&t.Plan(), sizeof(MapMoverPlan)});
        out.push_back({&t.Record(), sizeof(TravellerRecord)});
    }
    for (CVisitorRecord& v : m_visitors) out.push_back({&v.Data(), sizeof(VisitorRecordData)});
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
    for (CTraveller& t : m_travellers) t.Record().spare = 52685;
    for (CVisitorRecord& v : m_visitors) v.ResetSpare();
}

int CTravellerTable::InitFromScenario(CScenarioFile*) {
    EndAllJourneys();
    ClearVisitors();
    return 1;
}

void CTravellerTable::EndAllJourneys() {
    for (CTraveller& t : m_travellers) t.EndJourney();
}

void CTravellerTable::ClearVisitors() {
    for (int i = 0; i < VISITOR_RECORD_COUNT; ++i) ClearVisitor(i);
}

void CTravellerTable::Advance(int n) {
    for (CTraveller& t : m_travellers)
        if (t.IsActive()) t.Tick(n);
}

void CTravellerTable::DailyUpdate() {
    const bool armyOut = GetArmyByIndex(0).IsActive();
    for (CTraveller& t : m_travellers) {
        if (!t.IsActive() || t.GetPersonIdOfSlot() != BAND_MESSENGER) continue;
        if (armyOut) t.EndJourney();
        else t.CallToProtagonist();
    }
    if (GetDay() == WAVE_DAY && g_World.CWorldHeader::Record().quarter == 0 &&
        g_Shell.nGetDestinationCode() == DEST_WORLD_MAP)
        SendOutTravellers();
}

int CTravellerTable::SendToTowns(const int* persons, int count, int take, int& from) {
    std::vector<int> chosen = PickSome(std::vector<int>(persons, persons + count), take);
    for (int person : chosen) {
        CTraveller* slot = FindFreeTraveller(from);
        if (!slot) return 0;
        if (!slot->StartJourney(person, RandomTown(PLACE_NONE), 1, JOURNEY_ARGUMENT)) slot->EndJourney();
    }
    return 1;
}

void CTravellerTable::SendOutTravellers() {
    const int here = g_Shell.GetCurrentPlace();
    // 1, 2: the two travellers with their own slots.
    CTraveller& wanderer = m_travellers[WANDERER_SLOT];
    if (!wanderer.IsActive() && CTraveller::bCanTravel(WANDERER) &&
        (PersonOf(WANDERER).GetClass() == 34 || (here != 189 && Chance(10)))) {
        const int town = RandomTown(PersonOf(WANDERER).GetHomePlaceId());
        if (!wanderer.StartJourney(WANDERER, town, 1, JOURNEY_ARGUMENT)) wanderer.EndJourney();
    }
    CTraveller& pedlar = m_travellers[PEDLAR_SLOT];
    if (!pedlar.IsActive() && CTraveller::bCanTravel(PEDLAR) && here != 201 && Chance(10)) {
        std::vector<int> towns;
        for (int town = FIRST_TOWN; town < FIRST_MOUNTAIN_FORT; ++town) {
            const int owner = GetTownById(town).GetFacilityOwner(9);
            if (owner < PERSON_BOUND && owner != PEDLAR) towns.push_back(town);
        }
        if (!towns.empty() &&
            !pedlar.StartJourney(PEDLAR, towns[Rand(static_cast<uint16_t>(towns.size()))], 1, JOURNEY_ARGUMENT))
            pedlar.EndJourney();
    }
    int from = FIRST_FREE_SLOT;
    // 3: the band's messenger, from a band of the second mood that has not
    // yet sent a hundred of them.
    const int band = PickRandomMountainBandInMode2();
    if (bIsValidBandIndex(band) && GetMountainBandTable().GetBand(band).GetAssassinCounter() < 100 &&
        CTraveller::bCanTravel(BAND_MESSENGER)) {
        CTraveller* slot = FindFreeTraveller(from);
        if (!slot) return;
        if (!slot->StartJourney(BAND_MESSENGER, PLACE_NONE, 0, band)) slot->EndJourney();
    }
    // 4: the trade shuttle.
    if (CTraveller::bCanTravel(TRADE_SHUTTLE)) {
        CTraveller* slot = FindFreeTraveller(from);
        if (!slot) return;
        int start = PLACE_NONE, goal = PLACE_NONE;
        int route = TRADE_ROUTE_NONE;
        const int id = GetProtagonistId();
        if (bIsPersonId(id)) {
            CPerson& p = GetPerson(id);
            if ((p.HasJob(JOB_TRADE_ROUTE) || p.HasJob(JOB_HOUSE_TRADE_ROUTE)) && p.GetJobStatus() == JOB_UNDER_WAY &&
                p.GetJobDaysLeft() > 0)
                route = GetPersonTable().JobRows()[id].target;
        }
        if (bIsValidTradeRouteId(route)) {
            GetTradeRouteEnds(route, start, goal);
        } else {
            int towns[4] = {235, 215, 193, 182};
            // One draw among the four, the current town left out.
            int others[4], count = 0;
            for (int i = 0; i < 4; ++i)
                if (towns[i] != here) others[count++] = i;
            const int pick = others[Rand(static_cast<uint16_t>(count))];
            start = towns[pick];
            if (pick != 3) towns[pick] = 182;
            goal = towns[Rand(3)];
        }
        PersonOf(TRADE_SHUTTLE).SetHomePlace(start);
        if (!slot->StartJourney(TRADE_SHUTTLE, goal, 1, JOURNEY_ARGUMENT)) slot->EndJourney();
    }
    // 5: two or three ordinary persons to castles.
    {
        std::vector<int> plain;
        for (int person = 0; person < STATUS_PERSON_COUNT; ++person)
            if (GetPerson(person).GetClass() == 0 && CTraveller::bCanTravel(person)) plain.push_back(person);
        for (int person : PickSome(plain, Rand(2) + 2)) {
            CTraveller* slot = FindFreeTraveller(from);
            if (!slot) return;
            if (!slot->StartJourney(person, Rand(CASTLE_COUNT), 1, JOURNEY_ARGUMENT)) slot->EndJourney();
        }
    }
    // 6: an idle craftsman.
    {
        std::vector<int> idle;
        for (int i = 0; i < TIMED_ENTRY_COUNT; ++i) {
            const int key = kTimedEntryKeys[i];
            if (key >= FIRST_TOWNSPERSON && key < CORE_PERSON_COUNT && GetTimedEntryTable().State(i)[0] == 255 &&
                CTraveller::bCanTravel(key))
                idle.push_back(key);
        }
        if (!SendToTowns(idle.data(), static_cast<int>(idle.size()), 1, from)) return;
    }
    // 7..9: persons close to the protagonist, and groups by class.
    const int protagonist = GetProtagonistId();
    const int protagonistFaction = bIsPersonId(protagonist) ? GetPerson(protagonist).GetFactionId() : FACTION_NONE;
    std::vector<int> close, officers, others;
    // Townspersons too: whoever can travel, not only the persons with a status.
    for (int person = 0; person < CORE_PERSON_COUNT; ++person) {
        if (person == protagonist || !CTraveller::bCanTravel(person)) continue;
        CPerson& p = PersonOf(person);
        if (p.GetFactionId() == protagonistFaction && bIsValidFactionId(protagonistFaction)) continue;
        const int cls = p.GetClass();
        if (p.GetIntimacy() >= INTIMATE) close.push_back(person);
        if (cls >= 1 && cls <= 5) officers.push_back(person);
        if ((cls >= 9 && cls <= 11) || (cls >= 19 && cls <= 21)) others.push_back(person);
    }
    if (!SendToTowns(close.data(), static_cast<int>(close.size()), Rand(6), from)) return;
    if (!SendToTowns(officers.data(), static_cast<int>(officers.size()), Rand(11), from)) return;
    SendToTowns(others.data(), static_cast<int>(others.size()), Rand(6), from);
}

int CTravellerTable::FindTravellerOfPerson(int person) const {
    if (!bIsPersonOrTownspersonId(person)) return -1;
    for (int i = 0; i < TRAVELLER_COUNT; ++i)
        if (m_travellers[i].GetPersonIdOfSlot() == person) return i;
    return -1;
}

void CTravellerTable::EndJourney(int slot) {
    if (slot < 0 || slot >= TRAVELLER_COUNT) return;
    m_travellers[slot].EndJourney();
}

int CTravellerTable::FindVisitorIndex(int person) const {
    for (int i = 0; i < VISITOR_RECORD_COUNT; ++i)
        if (m_visitors[i].GetPersonId() == person) return i;
    return VISITOR_RECORD_COUNT;
}

int CTravellerTable::FindFreeVisitorRecord() const {
    for (int i = 0; i < VISITOR_RECORD_COUNT; ++i)
        if (m_visitors[i].IsFree()) return i;
    return VISITOR_RECORD_COUNT;
}

int CTravellerTable::GetVisitorIndex(const CVisitorRecord* record) const {
    for (int i = 0; i < VISITOR_RECORD_COUNT; ++i)
        if (record == &m_visitors[i]) return i;
    return -1;
}

void CTravellerTable::ClearVisitor(int index) {
    if (index < 0 || index >= VISITOR_RECORD_COUNT) return;
    m_visitors[index].Clear();
}

// ---------------------------------------------------------- visitor records

int CVisitorRecord::nGetIndex() const { return GetTravellerTable().GetVisitorIndex(this); }

int CVisitorRecord::bSave(CSaveFile* file) { return file->bWrite(&m_data, sizeof m_data); }
int CVisitorRecord::bLoad(CSaveFile* file) { return file->bRead(&m_data, sizeof m_data); }

void CVisitorRecord::Set(int person, int scene) {
    // A visitor waits in the scene: he is not at home meanwhile.
    if (bIsPersonId(person)) GetPerson(person).SetAbsent(1);
    m_data.person = static_cast<uint16_t>(person);
    m_data.scene = static_cast<uint8_t>((m_data.scene & 0x80) | (scene & 0x7F));
}

void CVisitorRecord::Clear() {
    if (bIsPersonId(m_data.person)) GetPerson(m_data.person).SetAbsent(0);
    m_data.person = PERSON_NONE;
    m_data.scene = static_cast<uint8_t>((m_data.scene & 0x80) | VISITOR_NO_SCENE);
}

void CVisitorRecord::ResetSpare() { std::memset(m_data.spare, 205, 12); }

// ----------------------------------------------------------- timed entries

void CTimedEntryTable::Reset() {
    for (int i = 0; i < TIMED_ENTRY_COUNT; ++i) Clear(i);
}

int CTimedEntryTable::InitFromScenario(CScenarioFile*) {
    Reset();
    return 1;
}

void CTimedEntryTable::DailyUpdate() {
    for (size_t i = 0; i < TIMED_ENTRY_COUNT; ++i) {
        uint8_t& countdown = m_states[4 * i];
        if (countdown < 255 && countdown > 0) --countdown;
    }
}

int CTimedEntryTable::FindEntryByKey(int key) {
    for (int i = 0; i < TIMED_ENTRY_COUNT; ++i)
        if (kTimedEntryKeys[i] == key) return i;
    return 7;
}

int CTimedEntryTable::GetKey(int i) { return kTimedEntryKeys[i >= 0 && i < TIMED_ENTRY_COUNT ? i : 0]; }

void CTimedEntryTable::SetState(int i, int value1, int value2, int days) {
    if (i < 0 || i >= TIMED_ENTRY_COUNT) i = 0;
    uint8_t* s = m_states + std::ptrdiff_t{4} * i;
    s[0] = static_cast<uint8_t>(std::clamp(days, 0, 254));
    s[1] = static_cast<uint8_t>(std::clamp(value1, 0, 255));
    s[2] = static_cast<uint8_t>(std::clamp(value2, 0, 255));
}

void CTimedEntryTable::Clear(int i) {
    if (i < 0 || i >= TIMED_ENTRY_COUNT) return;
    uint8_t* s = m_states + std::ptrdiff_t{4} * i;
    s[0] = 255;
    s[1] = 255;
    s[2] = 0;
    s[3] = 0;
}
