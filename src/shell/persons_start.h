// The persons' side of a new game: merits and stipends reset, whom the
// protagonist already knows and how well, the generated persons rolled from
// their class templates, one prodigy and the rival; and the rule that turns
// a person's skill levels into battle tactics and fighting techniques, which
// the world's later steps use too.
#pragma once

#include <cstdint>

// Applies the skill table to person 0..999; any other id is left alone.
// Grants only add.
void GrantSkillTechniques(int person);
void GrantSkillTechniquesToAll();
// Rolls the person's abilities, ambition, skills, temper, loyalty, fame and
// notoriety from one of the ten stat templates.
void RollPersonFromTemplate(int templ, int person);
// The template (0..9) and weapon kind of a generated person's class; 0 when
// the class has no template.
int GetClassTemplate(int cls, int& templ, int& weapon);
void SetUpPersonsForNewGame();
