// A person's place in his faction as the careers change it: his faction,
// standing, superior, class and loyalty towards a lord. These keep the rules
// a change of place asks of the person's rows in one spot for the careers,
// the bands and the houses.
#pragma once

// Joins the faction (121: none): he leaves his army first; when the faction
// changes his job ends and, when he was the protagonist's rival, the rival is
// cleared.
void SetPersonFaction(int person, int faction);
// Standing 0..4 and the stored superior.
void SetPersonStanding(int person, int standing, int superior);
// The class on his line (0..63 stored as given).
void SetPersonClass(int person, int cls);
// By standing: head and none give 1101, a vassal the head of his faction,
// others the stored superior; without faction the stored superior.
int GetPersonSuperior(int person);
// The head of the person's faction, 1101 without one.
int GetPersonFactionHead(int person);
// Loyalty = 84 + Rand(16) - innate distance (him, lord), at most 100.
void InitPersonLoyalty(int person, int lord);
// Sets the qualified bit (status bit 11).
void SetPersonQualified(int person, int flag);
// Clears the in-army bit (status bit 14).
void ClearPersonInArmy(int person);
// Ability i (0..4) as it counts now: halved while he is ill, raised by his
// best title or item.
int GetPersonAbility(int person, int i);
