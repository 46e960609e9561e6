// What the careers of persons answer to the places and the protagonist's
// accounts: the stipends a person pays to those he keeps.
#pragma once

// The stipends that a head or vassal pays to the members he keeps. The
// careers' stipend rules come with service and standing; until then nobody
// pays anyone.
inline int nSumPaidStipends(int person) { return 0; }
