/*
 * Free functions that let callers read or change a person by id alone. An id that fails its check
 * makes a setter do nothing and a getter return PERSON_NONE or 0, so callers get no error.
 */
#include "world/person_links.h"

#include "engine/base.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/world_data.h"

namespace {
// The row is indexed directly by person id; null means a bad id, so test it before use.
PersonStatusRecord* StatusRow(int person) {
    return bIsPersonId(person) ? &GetPersonTable().StatusRows()[person] : nullptr;
}
}  // namespace

void SetPersonFaction(int person, int faction) {
    // An invalid faction id still takes effect: it becomes FACTION_NONE.
    if (bIsPersonId(person)) GetPerson(person).SetFaction(bIsValidFactionId(faction) ? faction : FACTION_NONE);
}

void SetPersonStanding(int person, int standing, int superior) {
    // Only the low three bits are passed on, so 9 becomes 1 instead of being clamped to 7.
    if (bIsPersonId(person)) GetPerson(person).SetStanding(standing & 7, superior);
}

void SetPersonClass(int person, int cls) {
    if (bIsAnyPersonId(person)) GetAnyPersonById(person).SetClass(cls, 1, 1);
}

int GetPersonFactionHead(int person) {
    if (!bIsPersonId(person)) return PERSON_NONE;
    int f = GetPerson(person).GetFactionId();
    return bIsValidFactionId(f) ? GetFactionById(f).GetHeadId() : PERSON_NONE;
}

int GetPersonSuperior(int person) { return bIsPersonId(person) ? GetPerson(person).GetSuperiorId() : PERSON_NONE; }

void InitPersonLoyalty(int person, int lord) {
    if (bIsPersonId(person)) GetPerson(person).InitLoyalty(lord);
}

void SetPersonQualified(int person, int flag) {
    // Any nonzero flag sets the bit; the other status bits keep their values.
    if (PersonStatusRecord* s = StatusRow(person))
        s->status = flag ? (s->status | STATUS_QUALIFIED) : (s->status & ~static_cast<uint32_t>(STATUS_QUALIFIED));
}

void ClearPersonInArmy(int person) {
    if (bIsPersonId(person)) GetPerson(person).SetInArmy(0);
}

int GetPersonAbility(int person, int i) {
    // This 0 can't be told apart from an ability of 0.
    if (!bIsPersonId(person)) return 0;
    return GetPerson(person).nGetAbility(i);
}
