// Raising an army at a castle, mountain fort or sea fort: who leads it out and
// what it takes along. Every part of the game that sends an army out of a
// place fills its troop record here; the army window uses the pieces to
// re-plan a share after the player changed the officers. Also the officer
// filter and scores of the army choosers, the provisions plan and the
// defence army of a place under attack.
#pragma once

#include <span>
#include <cstdint>

class CPerson;
class CArmyRoster;
struct ArmyTroopRecord;
struct ArmyOrder;

// The officer filter's masks: persons in an army and absent persons are
// dropped (the second's extra bit is read by nothing).
constexpr uint32_t ARMY_OFFICER_MASK = 0xA000, ARMY_OFFICER_MASK_ALT = 0xA001;

// 1 when the army can be raised, with the record filled; 0 otherwise (the
// record must not be used then). The reserve is provisions of the place that
// are spoken for and must not be planned into the army.
int bRaiseArmyAtPlace(int place, ArmyTroopRecord& troops, const ArmyOrder& order, int reserve);

// Score callbacks of the officer filter: 0 drops a person of a class that
// leads no unit or with a job under way; else leadership + 256 x class. The
// second keeps the protagonist even with a job under way.
uint32_t OfficerCandidateScore(CPerson& p);
uint32_t OfficerCandidateScoreWithProtagonist(CPerson& p);
// The officer filter over the faction's persons living at the place.
int nQueryArmyOfficers(std::span<uint32_t> out, int faction, int place, uint32_t mask, uint32_t (*score)(CPerson&));
// The owner's officer candidates at the place, with the holder appended when
// asked and he is a person. out holds at least 1001 ids.
int nCountOfficerCandidates(std::span<uint32_t> out, int withHolder, int place);
// A person's fitness to lead a unit out of the place, by the holder's style.
int ScoreOfficerForPlace(int person, int place);
// The commander: the holder himself or the best candidate; PERSON_NONE when
// nobody can lead. A requesting faction outside 0..119 counts as none.
int ChooseArmyCommander(int place, int requestingFaction);
// Up to count unit generals not of a higher class than the commander,
// best first; out[0..count) is filled with PERSON_NONE first.
int nChooseUnitGenerals(int count, uint16_t* out, int place, int commander);
// Orders officer slots 1..4 by class, highest first (narrators last).
void SortUnitGeneralsByClass(ArmyTroopRecord& troops);
// Plans the provisions for the march of the record's soldiers; 0 (record
// untouched) when there is no destination or fewer than 500 to spare.
int bPlanArmyProvisions(const ArmyOrder& order, ArmyTroopRecord& troops, int place);
// The army's share of a place of each kind for the record's officers.
int bTakeCastleShare(int place, ArmyTroopRecord& troops, const ArmyOrder& order);
int bTakeMountainFortShare(int place, ArmyTroopRecord& troops, const ArmyOrder& order);
int bTakeSeaFortShare(int place, ArmyTroopRecord& troops, const ArmyOrder& order);
// The share for the place's kind; 0 for a town or an id outside the places.
int bTakePlaceShare(int place, ArmyTroopRecord& troops, const ArmyOrder& order);
// The sum of the troop limits of the record's five officer slots.
int nSumOfficerLimits(const ArmyTroopRecord& troops);
// Whether an attack from the place on the target can be raised and fed.
int bCanRaiseArmyAgainst(int place, int target, int shortMarch);
// Reorders ids[0..count) by the lord's style of choosing men, best first.
void RankPersonsByLordStyle(int lord, uint32_t* ids, int count);

// ------------------------------------------------------- defence armies
// Fills the record and order of the garrison that takes the field against an
// attack; 1 when it has soldiers and morale. Nothing is written for a town,
// an id outside the places or a place without defence.
int bFormDefenceArmy(int place, ArmyTroopRecord& troops, ArmyOrder& order);
// The five officer slots of the place's defence in a cleared roster.
void FillDefenceRosterOfficers(CArmyRoster& roster, int place);
// The resident holder when he is free, else the best officer there, else the
// place kind's narrator.
int ChooseDefenceCommander(int place);
// Up to four unit generals for the defence, highest class first.
int nChooseDefenceOfficers(uint16_t* out, int place, int commander);
// The five officers and the place's whole stock.
void FillTroopRecordFromGarrison(ArmyTroopRecord& troops, const uint16_t* officers, int place);
// The defence's officers (the narrator in empty slots), as the lords'
// thinking asks for them.
void FillPlaceArmyOfficers(uint16_t* out, int place);
