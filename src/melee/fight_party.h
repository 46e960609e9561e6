// The party descriptor a fight is started with: the five opponents, the ally,
// the condition flags, the ground, the encounter type, and what the fight
// leaves behind (the result code and the fighters' health in percent).
#pragma once

#include <cstdint>

class CFightParty {
public:
    CFightParty();
    // Members and ally 1101, flags with only bit 3, ground 9, result 0,
    // health bytes 0, encounter 109.
    void Reset();
    // Stores the person when it is 0..1099 or 1101; other persons and
    // indexes are ignored.
    void SetMember(int index, int person);
    void SetMembers(int p0, int p1, int p2, int p3, int p4);
    int GetMember(int i) const { return i >= 0 && i < 5 ? members[i] : 1101; }
    // Index 0..6 is flag bit 6 - index, index 7 bit 7; others are ignored
    // (the getter answers 0).
    void SetFlag(int index, int on);
    int GetFlag(int index) const;
    // Bits 0..2 of the result: 0 won, 1 lost, 2 a fighter of the player's
    // side fled, 3 an enemy fled (0 and 3 count as won).
    int GetResultCode() const { return static_cast<int>(nResult & 7u); }
    // The health of slot 0..6 after the fight, in percent rounded up.
    int GetHealthAfter(int slot) const { return slot >= 0 && slot < 7 ? healthAfter[slot] : 0; }

    uint16_t members[5];
    uint16_t nAlly;
    // Bit 0 the protagonist's health is left alone; 1 lost when the ally
    // falls; 2 skill experience; 3 fame; 4 the ally comes from the
    // protagonist's state; 5 the player may flee; 6 won when the leader falls.
    uint16_t nFlags;
    uint16_t nGround;
    uint16_t nResult;
    uint8_t healthAfter[7];
    uint8_t nEncounter;
    // The parameter person the fight was started with (for the band fights,
    // the mountain band's index), which the callers' aftermath reads back.
    uint32_t nParameter;
};

// The result code every party fight (RunFight) leaves from now on, at once and
// without a scene; -1 lets the fight be fought.
void SetFixedPartyFightResult(int code);
// A copy of the party of the last party fight run (for tests).
const CFightParty& GetLastFoughtParty();
void RecordLastFoughtParty(const CFightParty& party);
