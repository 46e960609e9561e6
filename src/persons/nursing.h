// Nursing an ill person (a medicine or, with the medical art, an examination)
// and the revenge commission carried out on a visit to its target.
#pragma once

// The medicine table: the position of an item in it (0 when absent).
int MedicineTablePosition(int item);

// flag 1 adds the protagonist's closing line.
void OfferNursing(int person, int flag);
// 1 when the revenge commission took over the visit.
int TryRevengeOnVisit(int person);

constexpr int kRevengeCommission = 11;
constexpr int kRevengeClient = 1068;
