// The party handed to a fight: five fighters, the set-up words and flag bits,
// the fight kind, the parameter and the result the fight leaves with the
// fighters' remaining vitality.
#pragma once

#include <cstdint>

class CFightParty {
public:
    CFightParty() { Reset(); }
    void Reset();
    // Stores each of the five that is a person below 1100 or 1101 (none);
    // other values leave the slot as it was.
    void SetMembers(int p0, int p1, int p2, int p3, int p4);
    int GetMember(int i) const { return i >= 0 && i < 5 ? members[i] : 1101; }
    // The low 3 bits of the result word.
    int GetResultCode() const { return static_cast<int>(result & 7u); }
    int GetVitality(int slot) const { return slot >= 0 && slot < 5 ? vitality[slot] : 0; }

    uint16_t members[5];
    uint32_t setupWords[2];  // the first is the leader named by the script
    uint32_t exitWord;       // 4: the way out of a band's fort
    uint32_t flags;
    int32_t kind;
    uint32_t parameter;
    // The low 3 bits: 0 won, 1 and 2 the player's side did not win, 3 drawn.
    uint32_t result;
    // Each fighter's vitality left (hit points / 100, rounded up); slot 0
    // is the protagonist, slot 2 the opponent.
    uint8_t vitality[5];
};

// Runs the fight of the party (its kind as the encounter) and leaves the
// result code in it.
void RunPartyFight(CFightParty& party);
// The result code every party fight leaves from now on; -1 goes back to the
// fight's outcome.
void SetFixedPartyFightResult(int code);
