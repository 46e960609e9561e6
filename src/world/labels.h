// Label lookups of the world's small value sets: the names of the five
// abilities, the sixteen skills and the person classes. Each answers the
// empty text for a value outside its table.
#pragma once

const char* GetAbilityName(int ability);
const char* GetSkillLabel(int skill);
const char* GetClassTitle(int cls);
