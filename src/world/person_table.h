// The person table, table 2 of the world: 1,100 person handles and the eight
// arrays of saved person rows they point into.
#pragma once

#include "world/game_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_records.h"

#include <cstdint>
#include <string>

// Person start data files of the program folder (u16 codes, rows in id order).
constexpr const char* TACTIC_START_FILE = "SbCdInit.qzr";
constexpr const char* ART_START_FILE = "SpCdInit.qzr";
constexpr int TACTIC_START_CODES = 15;  // a row of "SbCdInit.qzr", persons 0..999
constexpr int ART_START_CODES = 17;     // a row of "SpCdInit.qzr", persons 0..1059
constexpr uint32_t TACTIC_START_FILE_SIZE = STATUS_PERSON_COUNT * TACTIC_START_CODES * 2;  // 30,000
constexpr uint32_t ART_START_FILE_SIZE = CORE_PERSON_COUNT * ART_START_CODES * 2;          // 36,040

constexpr uint32_t PERSON_TABLE_SAVED_SIZE = 177620;
constexpr uint32_t REGISTERED_OFFICER_EDITOR_SIZE = 494;
constexpr uint32_t FACE_PART_ENTRY_SIZE = 8;
constexpr int FACE_PART_ENTRIES = 18;

class CPersonTable : public CGameTable {
public:
    CPersonTable();

    void Reset() override { WireHandles(); }
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 2; }
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override;
    bool bIsSavedBlockValid(const uint8_t* bytes) const override;

    void WireHandles();

    // Lookups never answer null: an id outside the range gives a read-only
    // handle on the fixed person named below, through which nothing is written.
    COfficer& GetOfficer(int id);             // 0..839, else person 0
    CEventPerson& GetEventPerson(int id);     // 840..999, else person 840
    CPerson& GetPersonOrTownsperson(int id);  // 0..1059; negative person 0, above townsperson 1000
    CPerson& GetAnyPerson(int id);            // 0..1099; negative person 0, above person 1060
    CEventPerson& GetPerson(int id);          // 0..999, else person 0
    int GetIdOfHandle(const CPerson* handle) const;

    // Registered officers 800..839 (made in the officer editor); other ids do
    // nothing, read nothing or answer 0.
    // Takes an editor record of REGISTERED_OFFICER_EDITOR_SIZE bytes.
    void SetRegisteredOfficer(int id, const uint8_t* editorRecord);
    // Copies the 144 bytes of the 18 face-part entries out, or in (then sorts
    // the entries stably by their layer key).
    void GetRegisteredFaceParts(int id, uint8_t* out) const;
    void SetRegisteredFaceParts(int id, const uint8_t* parts);
    int bHasFacePartKind4To7(int id) const;
    // The profile text stored from byte 144; an unterminated text ends with
    // the record.
    std::string GetRegisteredProfileText(int id) const;

    // Every person 0..999 recomputes his standing from his faction, once a
    // whole scenario has been read.
    void UpdateAllStandings();

    void CopyRowsTo(uint8_t* buffer) const;
    void CopyRowsFrom(const uint8_t* buffer);

    // Applies the two person start data files (each may be missing or short:
    // the missing codes are empty) to persons 0..1059.
    void ApplyStartData(const uint8_t* tacticData, uint32_t tacticSize, const uint8_t* artData, uint32_t artSize);
    void PlaceWanderingTownspeople();

    OfficerRecord* OfficerRows() { return m_officerRows; }
    PersonStatusRecord* StatusRows() { return m_statusRows; }
    PersonCoreRecord* CoreRows() { return m_coreRows; }
    PersonBaseRecord* BaseRows() { return m_baseRows; }
    PersonExtraRecord* ExtraRows() { return m_extraRows; }
    PersonTacticRecord* TacticRows() { return m_tacticRows; }
    PersonJobRecord* JobRows() { return m_jobRows; }
    RegisteredOfficerRecord* RegisteredRows() { return m_registeredRows; }

private:
    PersonRecordDescriptor RowsOf(int id);

    COfficer m_officers[OFFICER_COUNT];
    CEventPerson m_eventPersons[STATUS_PERSON_COUNT - FIRST_EVENT_PERSON];
    CTownsperson m_townspeople[FIRST_GENERIC_OPPONENT - FIRST_TOWNSPERSON];
    CPerson m_genericOpponents[PERSON_COUNT - FIRST_GENERIC_OPPONENT];

    // Saved rows, in save order.
    OfficerRecord m_officerRows[OFFICER_COUNT];
    RegisteredOfficerRecord m_registeredRows[REGISTERED_OFFICER_COUNT];
    PersonStatusRecord m_statusRows[STATUS_PERSON_COUNT];
    PersonJobRecord m_jobRows[STATUS_PERSON_COUNT];
    PersonTacticRecord m_tacticRows[STATUS_PERSON_COUNT];
    PersonCoreRecord m_coreRows[CORE_PERSON_COUNT];
    PersonExtraRecord m_extraRows[CORE_PERSON_COUNT];
    PersonBaseRecord m_baseRows[PERSON_COUNT];

    // Read-only stand-ins for ids outside a lookup's range.
    COfficer m_fallbackOfficer;    // person 0
    CEventPerson m_fallbackEvent;  // person 840
    CTownsperson m_fallbackTown;   // townsperson 1000
    CPerson m_fallbackGeneric;     // person 1060
};

// The common entry of the whole program: persons 0..999, person 0's
// read-only stand-in for any other id.
CEventPerson& GetPerson(int id);
COfficer& GetOfficerById(int id);
CPerson& GetPersonOrTownspersonById(int id);
CPerson& GetAnyPersonById(int id);
