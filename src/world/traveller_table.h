// Travellers (table 10) and timed entries (table 6) of the world.
//
// Thirty traveller slots walk persons across the world map and home again
// (slots 0 and 1 belong to persons 296 and 534); four visitor records keep the
// persons waiting to see the protagonist. Six timed entries count down the
// days until pieces of work ordered from six craftsmen are ready.
#pragma once

#include "world/army_table.h"
#include "world/game_table.h"
#include "world/ids.h"
#include "world/map_mover.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TravellerRecord {
    uint16_t person;     // 1101: free slot
    uint16_t nextPlace;  // where to go after arriving; 275 none
    uint16_t argument;   // 16, or the band index of the band's messenger
    uint16_t spare;
};
// A person waiting to see the protagonist in a scene of his current place.
struct VisitorRecordData {
    uint16_t person;  // 1100 and above: free
    uint8_t scene;    // bits 0..6 the destination code of the scene (39 place view, 47 none)
    uint8_t spare[13];
};
#pragma pack(pop)
static_assert(sizeof(TravellerRecord) == 8);
static_assert(sizeof(VisitorRecordData) == 16);

constexpr size_t TRAVELLER_SAVED_SIZE = MAP_MOVER_SAVED_SIZE + sizeof(TravellerRecord);
constexpr size_t VISITOR_RECORD_SIZE = 16;
constexpr uint8_t VISITOR_NO_SCENE = 47;
constexpr int BAND_MESSENGER = 1058;
constexpr int JOURNEY_ARGUMENT = 16;

class CTraveller : public CGameRecord, public CMapMover {
public:
    int GetObjectKind() const override { return OBJECT_TRAVELLER; }
    int nGetIndex() const override;
    int IsProtagonistParty() const override { return m_record.person == BAND_MESSENGER ? 1 : 0; }
    int IsActive() const override { return m_record.person != PERSON_NONE ? 1 : 0; }
    int GetPersonId() const override { return m_record.person; }

    TravellerRecord& Record() { return m_record; }
    int GetPersonIdOfSlot() const { return m_record.person; }
    int GetNextPlace() const { return m_record.nextPlace; }
    // Whether the person may set out now.
    static int bCanTravel(int person);
    // 1 when the journey started; a caller that gets 0 ends it.
    int StartJourney(int person, int place, int returnHome, int argument);
    void EndJourney();
    void Tick(int n);
    // Plans the messenger's way toward the protagonist on the world map.
    void CallToProtagonist();

private:
    TravellerRecord m_record{PERSON_NONE, PLACE_NONE, 0, 52685};
};

class CSaveFile;

class CVisitorRecord : public CGameRecord {
public:
    int GetObjectKind() const override { return OBJECT_VISITOR_RECORD; }
    int nGetIndex() const override;
    // Moves exactly the 16 saved bytes.
    int bSave(CSaveFile* file);
    int bLoad(CSaveFile* file);

    VisitorRecordData& Data() { return m_data; }
    int GetPersonId() const { return m_data.person; }
    int IsFree() const { return m_data.person >= PERSON_BOUND ? 1 : 0; }
    int GetSceneCode() const { return m_data.scene & 0x7F; }
    // The person waits in the scene of that destination code (and is away
    // from home meanwhile, below 1000).
    void Set(int person, int scene);
    // The person is present again (below 1000); the record is free.
    void Clear();
    // The twelve spare bytes after the scene code read 205.
    void ResetSpare();

private:
    VisitorRecordData m_data{PERSON_NONE, VISITOR_NO_SCENE, {}};
};

class CTravellerTable : public CGameTable {
public:
    // The spare bytes of every slot and visitor record read 205.
    void Reset() override;
    // A new game starts with no journeys and no visitors.
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 10; }
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override;
    // Every slot's mover can be walked and names a person (or none) and a
    // next destination (or none).
    bool bIsSavedBlockValid(const uint8_t* bytes) const override;

    CTraveller& GetTraveller(int i) { return m_travellers[i >= 0 && i < TRAVELLER_COUNT ? i : 0]; }
    int GetTravellerIndex(const CTraveller* slot) const;
    // From slot `from` (2..29) upward the first free slot, advancing `from`.
    CTraveller* FindFreeTraveller(int& from);

    void EndAllJourneys();
    void ClearVisitors();
    // Every active slot ticks n times.
    void Advance(int n);
    // The monthly wave of new travellers.
    void SendOutTravellers();

    // The slot 0..29 whose traveller is the person (ids 0..1059), or -1.
    int FindTravellerOfPerson(int person) const;
    // Ends slot i's journey: its person is present again and the slot free.
    void EndJourney(int slot);
    // Record i of 0..3 (record 0 for others); its index (-1 for null).
    CVisitorRecord& GetVisitorRecord(int i) { return m_visitors[i >= 0 && i < VISITOR_RECORD_COUNT ? i : 0]; }
    int GetVisitorIndex(const CVisitorRecord* record) const;
    int HasVisitor(int person) const { return FindVisitorIndex(person) < VISITOR_RECORD_COUNT ? 1 : 0; }
    // The record holding the person; record 0 when none.
    CVisitorRecord& GetVisitorRecordOf(int person) { return GetVisitorRecord(FindVisitorIndex(person)); }
    // The visitor record 0..3 that holds the person, or 4.
    int FindVisitorIndex(int person) const;
    // The first free visitor record, or 4.
    int FindFreeVisitorRecord() const;
    // Empties visitor record i: its person is present again (below 1000).
    void ClearVisitor(int index);

private:
    int SendToTowns(const int* persons, int count, int take, int& from);

    CTraveller m_travellers[TRAVELLER_COUNT];
    CVisitorRecord m_visitors[VISITOR_RECORD_COUNT];
};

class CTimedEntryTable : public CGameTable {
public:
    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 6; }
    // Every countdown below 255 is one lower, not below 0.
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_states, sizeof m_states}); }

    const uint8_t* State(int i) const {
        return m_states + std::ptrdiff_t{4} * (i >= 0 && i < TIMED_ENTRY_COUNT ? i : 0);
    }
    // The entry whose key person is `key`; 7 when none.
    static int FindEntryByKey(int key);
    static int GetKey(int i);
    // Countdown min(days, 254), the two values capped at 255.
    void SetState(int i, int value1, int value2, int days);
    void Clear(int i);

private:
    uint8_t m_states[TIMED_ENTRY_COUNT * 4] = {};
};
