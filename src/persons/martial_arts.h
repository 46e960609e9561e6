// The martial-arts commands: becoming a person's disciple, granting a
// disciple the school's certificate, hiring certified disciples as martial
// artists of the protagonist's hall and dismissing them, and learning a
// fighting technique by winning a bout. Each command has its test; the scenes
// offer a command where its test answers 1. Only persons 0..839 take part.
#pragma once

#include <cstdint>

struct MenuDesc;

// The person whose knowledge the technique scores compare against; each
// search sets it just before it runs (1101 nobody).
extern int g_TechniqueReferencePerson;

// The weapon-class mask of the person's weapon for the technique search:
// sword 64, spear 32, throwing knife 16, great sword 8, crossbow 4, bow 2;
// 1 (every class) for another kind or a person outside 0..999.
int GetWeaponTechniqueMask(int person);
// Scores of the technique searches: 0 drops the technique, otherwise its
// grade. The teachable score also drops those without the teach mark 16.
uint32_t ScoreTeachableTechnique(int technique);
uint32_t ScoreTechniqueGrade(int technique);
// What the teacher can still teach the protagonist: his known techniques of
// his weapon (and of any weapon) that the protagonist lacks and that can be
// passed on. The lowest graded is GetTechniqueQueryWorst.
int CountTeachableTechniques(int teacher);

int CanBecomeDisciple(int person);
int CanGrantLicence(int person);
int CanHireMartialArtist(int person);
int CanDismissMartialArtist(int person);
int CanLearnMartialArt(int person);

void BecomeDiscipleAction(int person);
void GrantLicenceAction(int person);
// 0 when the visit ends, 1 when the menu stays open.
int HireMartialArtistAction(int person);
int DismissMartialArtistAction(int person);
int LearnMartialArtAction(int person);

// The five tests as the combined menu applies them (flags 0..4): no test of
// the protagonist's own organisation and no certificate needed to hire.
void GetMartialArtsCommandFlags(int person, uint32_t flags[5]);
// The five commands in one menu; 1 when a command ended the visit, 0 when
// the player cancelled.
int RunMartialArtsMenu(int person);
