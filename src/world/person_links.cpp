#include "world/person_links.h"

#include "engine/base.h"
#include "world/careers.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/world_data.h"

namespace {
PersonStatusRecord* StatusRow(int person) {
    return bIsPersonId(person) ? &GetPersonTable().StatusRows()[person] : nullptr;
}
}  // namespace

void SetPersonFaction(int person, int faction) {
    PersonStatusRecord* s = StatusRow(person);
    if (!s) return;
    RemovePersonFromArmies(person);
    if (!bIsValidFactionId(faction)) faction = FACTION_NONE;
    if (s->faction == faction) return;
    CEventPerson& p = GetPerson(person);
    if (p.GetJobType() != JOB_SPECIAL) p.ClearJob();
    s->faction = static_cast<uint8_t>(faction);
    if (GetProtagonistTable().GetRivalPerson() == person) GetProtagonistTable().SetRivalPerson(PERSON_NONE);
}

void SetPersonStanding(int person, int standing, int superior) {
    if (bIsPersonId(person)) GetPerson(person).SetStandingBits(standing & 7, superior);
}

void SetPersonClass(int person, int cls) {
    if (bIsAnyPersonId(person)) GetAnyPersonById(person).SetClassBits(cls & 0x3F);
}

int GetPersonFactionHead(int person) {
    if (!bIsPersonId(person)) return PERSON_NONE;
    int f = GetPerson(person).GetFactionId();
    return bIsValidFactionId(f) ? GetFactionById(f).GetHeadId() : PERSON_NONE;
}

int GetPersonSuperior(int person) {
    if (!bIsPersonId(person)) return PERSON_NONE;
    CEventPerson& p = GetPerson(person);
    if (!bIsValidFactionId(p.GetFactionId())) return p.GetStoredSuperior();
    switch (p.GetVassalStatus()) {
    case 0:
    case 4: return PERSON_NONE;
    case 1: return GetPersonFactionHead(person);
    default: return p.GetStoredSuperior();
    }
}

void InitPersonLoyalty(int person, int lord) {
    if (!bIsPersonId(person)) return;
    int v = 84 + Rand(16) - GetInnateCompatibility(person, lord);
    GetPerson(person).SetLoyalty(v < 0 ? 0 : (v > 100 ? 100 : v));
}

void SetPersonQualified(int person, int flag) {
    if (PersonStatusRecord* s = StatusRow(person))
        s->status = flag ? (s->status | STATUS_QUALIFIED) : (s->status & ~static_cast<uint32_t>(STATUS_QUALIFIED));
}

void ClearPersonInArmy(int person) {
    if (bIsPersonId(person)) GetPerson(person).SetInArmy(0);
}

int GetPersonAbility(int person, int i) {
    if (!bIsPersonId(person)) return 0;
    CEventPerson& p = GetPerson(person);
    int a = p.GetBaseAbility(i);
    return p.bIsIll() ? a / 2 : a;
}
