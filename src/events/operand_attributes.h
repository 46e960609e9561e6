// The attribute tables of the script operands: what each attribute number of
// a person, a place, a faction, an army, an item and the other object kinds
// reads and writes in the world.
#pragma once

#include "events/operands.h"

#include <cstdint>

// Applies attribute `attribute` (1 or more) of object `id` of operand kind
// `kind` in the context's mode; `args` holds the values of the attribute's
// arguments, already evaluated. An id outside the kind's range, an unknown
// attribute or a read-only row in set mode changes nothing (a get leaves 0).
void EvaluateObjectAttribute(OperandContext& context, int kind, int id, int attribute, const int32_t* args);

// Kind 29: situation item `item` (0..36).
void EvaluateSituation(OperandContext& context, int item);

// The person's 2-bit luck field (0..3) and its store.
int GetPersonLuck(int person);
void SetPersonLuck(int person, int luck);
