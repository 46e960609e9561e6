// Fitting a freshly loaded scenario world to the chosen protagonist: his
// money and equipment, the bonuses of his class and titles, the other
// persons' start, the seen entries of the system file, and the settings of
// places and forces that depend on whom he serves. One pass, no screens.
#pragma once

void SetUpNewGameWorld();
// Marks a catalogue entry 0..1117 seen and gives it to the protagonist by
// its category (persons are only marked seen).
void GrantStartingEntry(int entry);
// For each of the twelve title ladders, the highest title held sets its
// value and grants the titles below it.
void ApplyTitleLadderBonuses();
void GrantSkillCatalogueEntries();
// Starting gold (in gold pieces) of a class; classes above 23 as class 0.
int GetStartingGold(int cls);
// The intimacy that the partner of a paired protagonist (517 and 659) is
// raised to; the partner's id, or 1101 when he has none.
int GetProtagonistPartner(int person);
