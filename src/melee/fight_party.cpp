#include "melee/fight_party.h"

#include "melee/fight.h"

void CFightParty::Reset() {
    for (uint16_t& m : members) m = 1101;
    setupWords[0] = setupWords[1] = 0;
    exitWord = 0;
    flags = 0;
    kind = 0;
    parameter = 0;
    result = 0;
    for (uint8_t& v : vitality) v = 0;
}

void CFightParty::SetMembers(int p0, int p1, int p2, int p3, int p4) {
    const int given[5] = {p0, p1, p2, p3, p4};
    for (int i = 0; i < 5; ++i)
        if ((given[i] >= 0 && given[i] < 1100) || given[i] == 1101) members[i] = static_cast<uint16_t>(given[i]);
}

void RunPartyFight(CFightParty& party) { bRunFight(party.kind, static_cast<int>(party.parameter), &party); }
