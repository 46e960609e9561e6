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
