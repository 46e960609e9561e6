// Skill training: the 修業 job that works on one skill, and the slow growth
// of a person's skills by his aptitude, about once in five years.
#pragma once

#include <cstdint>

constexpr int SKILL_NONE_PICKED = 17;

// How far the person could get with the skill now: 0 once its stored level
// is 4 or more (no draw), else Rand(ability + 11) - 10 x level, not below 0.
int GetTrainingPotential(int person, int skill);
// One of the listed skills still below level 4, drawn, kept when its
// potential reaches 50; else 17.
int PickTrainingSkillFromList(int person, const int* skills, int count);
// The skill a training job will work on (its expected output): the skill
// the client named, or the most promising one; 17 for none.
int PickTrainingSkill(int person);
// The monthly growth by the person's aptitude kind; the tactics and
// techniques the new level unlocks are granted with it.
void RaiseSkillByAptitude(int person);
// The end of a training job: the skill picked at the start rises one level
// and what that level unlocks is granted.
void CompleteTraining(int person);
