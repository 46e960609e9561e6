// The contact officers of a merchant house: for each of the fifteen lords'
// forces the protagonist's house deals with, one officer of that force who
// speaks for it. Run after anything that can change a force's officers.
#pragma once

class CPerson;

// Keeps every slot's contact a living officer of class 5..7 of the slot's
// force, drawing a new one of the least greed when he is not; an empty slot
// forgets its contact. Does nothing unless the protagonist serves a merchant
// house.
void ProcessAssignedOfficers();

// The officer query's filter: 1 for classes 5, 6 and 7.
unsigned IsClassFiveToSeven(CPerson& person);
