// Lessons with a teacher in the sixteen skills: the teacher's pre-check, the
// fee or the days, the skill test, the experience and the art a level
// teaches; and the constant tables of the arts the forts teach.
#pragma once

// The whole lesson; called by the facility scenes with a teacher.
void RunSkillLesson(int skill, int teacher);
// 1 when the lesson goes ahead (fee paid or days accepted).
int bPrepareSkillLesson(int teacher, int skill);
// The test's score 0..100 (0 when the shell posted a request in a drill).
int RunSkillTest(int teacher, int skill);
void ApplySkillLessonResult(int teacher, int skill, int score);
// The next art a lesson in the skill teaches the protagonist; 1118 none.
int GetNextSkillArt(int skill, int score, int teacher);
// 1 for skills other than 12 and 14; for them 1 when his best book or
// instrument is good enough for his level.
int bCheckLessonEquipment(int teacher, int skill);
int GetMountainFortArtCatalogueId(int fort, int k);
int GetSeaFortArtCatalogueId(int fort);
int ScoreItemByGrade(int item);

// The fee in gold and whether a skill is free (days only).
int GetSkillLessonFee(int level);
int bIsFreeSkill(int skill);
// The experience a test's score gives at the stored level.
int GetLessonExperience(int level, int score);
