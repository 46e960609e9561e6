// Which jobs can be handed out now, and at what: the council and the
// assignment screens ask for every job type they consider, keep the ones
// answered 1 and draw among them with the targets written.
#pragma once

#include <cstdint>

// A faction commissions a job from the protagonist's house or band: the
// targets are chosen from the client faction's side.
int ChooseCommissionTargets(int type, int clientFaction, uint32_t* first, uint32_t* second);
// The protagonist's lord hands him an order; `proposed` is the place the
// council has in mind for a covert act.
int ChooseOrderTargets(int type, int lord, uint32_t* first, uint32_t* second, int proposed);
