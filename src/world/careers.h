// What the careers of persons answer to the places and the protagonist's
// accounts: the stipends a person pays to those he keeps.
#pragma once

// The stipends that a head or vassal pays to the members he keeps. The
// careers' stipend rules come with service and standing; until then nobody
// pays anyone.
inline int nSumPaidStipends(int person) { return 0; }

// A person is lost to the world (taken in battle and not come back): his
// posts, jobs and following pass on. The loss of persons comes with the
// succession rules; until then nothing passes on.
inline void OnPersonLost(int person) {}

// A faction falls with its head: its places, persons and relations are
// handed on. The fall of factions comes with the succession rules; until
// then the faction stands.
inline void CollapseFaction(int head, int notify, int heir, int taker) {}

// The item passes to the person. Items' owners come with the items' rows;
// until then the item stays where it was.
inline void GiveItemToPerson(int item, int person, int notify) {}
