/*
 * Walks the fifteen slots of the protagonist table, each pairing a faction with a contact person,
 * keeps a contact who still qualifies and draws another for one who does not. The slots are the
 * only lasting state.
 */
#include "persons/contact_officers.h"

#include "engine/base.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <cstdint>

unsigned IsClassFiveToSeven(CPerson& person) {
    const int cls = person.GetClass();
    return cls >= 5 && cls <= 7 ? 1u : 0u;
}

namespace {

uint32_t ClassFiveToSeven(CPerson& person) { return IsClassFiveToSeven(person); }

// A new contact of the least greed below 2 among the faction's officers of
// class 5..7, or -1 when there is none.
int DrawContact(int faction) {
    uint32_t ids[OFFICER_COUNT];
    const int n = QueryOfficers(ids, QP_DROP_PROTAGONIST, ClassFiveToSeven, faction, PLACE_NONE);
    // Starting at 2 shuts out greed 2 and above. Greeds 3, 1, 0, 1 bring it down to 0, and the
    // second loop then keeps just the third officer.
    int least = 2;
    for (int i = 0; i < n; ++i) {
        const int greed = GetPerson(static_cast<int>(ids[i])).GetGreed();
        if (greed < least) least = greed;
    }
    int candidates[OFFICER_COUNT];
    int count = 0;
    for (int i = 0; i < n && least < 2; ++i)
        if (GetPerson(static_cast<int>(ids[i])).GetGreed() == least) candidates[count++] = static_cast<int>(ids[i]);
    // Also spares Rand an empty range.
    if (count == 0) return -1;
    return candidates[Rand(static_cast<uint16_t>(count))];
}

}  // namespace

void ProcessAssignedOfficers() {
    if (GetProtagonistFactionKind() != FACTION_KIND_MERCHANT_HOUSE) return;
    CProtagonist& state = GetProtagonistTable();
    for (int slot = 0; slot < 15; ++slot) {
        const int faction = state.GetFactionSlotRaw(slot);
        const int contact = state.GetPersonListA(slot);
        const bool named = contact >= 0 && contact < 1100;
        if (faction < 0 || faction >= FACTION_COUNT) {
            if (named) state.SetPersonListA(slot, PERSON_NONE);
            continue;
        }
        // The id is checked before GetPerson is asked for the officer.
        if (named && bIsPersonId(contact)) {
            CPerson& officer = GetPerson(contact);
            if (officer.GetFactionId() == faction && IsClassFiveToSeven(officer) && officer.bExists()) continue;
        }
        const int drawn = DrawContact(faction);
        // With -1 the slot stays as it was, and the next run tries again.
        if (drawn >= 0) state.SetPersonListA(slot, drawn);
    }
}
