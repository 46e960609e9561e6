/*
 * Holds the setup and outcome of one fight and keeps a single global copy of the last recorded
 * party, overwritten by each new record. The setters drop bad indexes and persons without a sign
 * to the caller.
 */
#include "melee/fight_party.h"

namespace {
// 1101 is what Reset leaves in a free place, so storing it empties a member again; 1100 is
// refused.
bool IsMemberValue(int person) { return (person >= 0 && person < 1100) || person == 1101; }
}  // namespace

CFightParty::CFightParty() { Reset(); }

void CFightParty::Reset() {
    for (uint16_t& m : members) m = 1101;
    nAlly = 1101;
    nFlags = 0x08;
    nGround = 9;
    nResult = 0;
    for (uint8_t& h : healthAfter) h = 0;
    nEncounter = 109;
    nParameter = 1101;
}

void CFightParty::SetMember(int index, int person) {
    if (index < 0 || index >= 5 || !IsMemberValue(person)) return;
    members[index] = static_cast<uint16_t>(person);
}

void CFightParty::SetMembers(int p0, int p1, int p2, int p3, int p4) {
    const int given[5] = {p0, p1, p2, p3, p4};
    for (int i = 0; i < 5; ++i) SetMember(i, given[i]);
}

namespace {
// Indexes run against the bits: index 3 is bit 3, so the 0x08 from Reset reads as flag 3 on, but
// index 0 is bit 6.
int FlagBit(int index) { return index == 7 ? 7 : 6 - index; }
}  // namespace

void CFightParty::SetFlag(int index, int on) {
    if (index < 0 || index > 7) return;
    const uint16_t bit = static_cast<uint16_t>(1u << FlagBit(index));
    nFlags = static_cast<uint16_t>(on ? nFlags | bit : nFlags & ~bit);
}

int CFightParty::GetFlag(int index) const {
    if (index < 0 || index > 7) return 0;
    return (nFlags >> FlagBit(index)) & 1;
}

namespace {
CFightParty g_lastParty;
}  // namespace

void RecordLastFoughtParty(const CFightParty& party) { g_lastParty = party; }

const CFightParty& GetLastFoughtParty() { return g_lastParty; }
