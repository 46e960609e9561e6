#include "melee/fight_party.h"

#include "melee/fight.h"

namespace {
int g_fixedResult = -1;
}

void CFightParty::Reset() {
    for (uint16_t& m : members) m = 1101;
    setupWords[0] = setupWords[1] = 0;
    flags = 0;
    kind = 0;
    result = 0;
}

void CFightParty::SetMembers(int p0, int p1, int p2, int p3, int p4) {
    const int given[5] = {p0, p1, p2, p3, p4};
    for (int i = 0; i < 5; ++i)
        if ((given[i] >= 0 && given[i] < 1100) || given[i] == 1101) members[i] = static_cast<uint16_t>(given[i]);
}

void RunPartyFight(CFightParty& party) {
    const int won = bRunFight(party.kind, 0, &party);
    party.result = g_fixedResult >= 0 ? static_cast<uint32_t>(g_fixedResult) : (won ? 0u : 1u);
}

void SetFixedPartyFightResult(int code) { g_fixedResult = code; }
