// The Big5 labels of the game's enumerated values (abilities, skills, person
// classes, facilities, faction policies and goals, item kinds and the like).
// Each lookup answers its fixed empty text for a value outside its table;
// the texts are shared constants.
#pragma once

#include <cstdint>

const char* GetAbilityName(int ability);
const char* GetSkillLabel(int skill);
const char* GetClassTitle(int cls);
const char* GetFactionKindName(int kind);
const char* GetFactionKindNameCopy(int kind);
const char* GetRelationStatusLabel(int status);
const char* GetFriendshipLabel(int level);
const char* GetPreferenceLabel(int preference);
const char* GetBuildAbilityLabel(int ability);
const char* GetItemGroupLabel(int group);
const char* GetItemCategoryLabel(int category);
const char* GetItemKindLabel(int kind);
const char* GetItemKindLabelCopy(int kind);
// Kind 0 answers the one-character name.
const char* GetItemKindLabel0(int kind);
// Kinds 6 and above answer "無".
const char* GetItemKindLabelShort(int kind);
const char* GetGoodsGroupLabel(int group);
const char* GetPlaceKindLabel(int kind);
const char* GetScaleLabel(int scale);
const char* GetTownScaleLabel(int scale);
const char* GetFootholdLabel(int foothold);
const char* GetSizeLabel(int size);
const char* GetCatalogueCategoryLabel(int category);
const char* GetCatalogueFilterLabel(int filter);
const char* GetSiteKindLabel(int kind);
const char* GetRouteKindLabel(int kind);
const char* GetRouteFilterLabel(int filter);
const char* GetJobSkillRequirementLabel(int requirement);
const char* GetMaterialLabel(int material);
const char* GetTownProjectLabel(int project);
const char* GetMiniGameLabel(int game);
// Facility codes 0..38 (the scene navigator's destinations).
const char* GetFacilityLabel(int code);
// Codes 0..45 as the scripts name them.
const char* GetFacilityLabelShort(int code);

// By value and faction kind (0 force, 1 merchant house, 2 mountain band, 3 water band).
const char* GetFactionPolicyName(int policy, int kind);
const char* GetFactionGoalName(int goal, int kind);
const char* GetFactionStrategyName(int strategy, int kind);

// The word of row 0..5 for level 0..2 (see the graders); empty outside them.
const char* GetLevelLabel(int row, int level);
// 0 when the amount reaches the high bound, 2 below the low bound, else 1.
int GradeSoldiers(int n);
int GradeShips(int n);
int GradeLargeShips(int n);
int GradeIronclads(int n);
int GradeMorale(int n);
int GradeTraining(int n);
int GradeDefence(int n);
int GradeWarFunds(int n);
int GradeProvisions(int n);
int GradeWarHorses(int n);
int GradeCrossbows(int n);
int GradeSiegeEngines(int n);
int GradePricePercent(int n);

// Object names, "－－－" outside their ranges.
const char* GetFactionName(int faction);
const char* GetPersonNameById(int person);
const char* GetPlaceBaseNameById(int place);
const char* GetPlaceNameById(int place);
// a's relation towards b as the faction screens word it.
const char* GetRelationLabel(int a, int b);
// The skills of a mask (bit n = skill n): none, one, two joined by "‧" (the
// lower first) or "軍事系技能" for three and more.
const char* GetSkillMaskLabel(uint32_t mask);
// The skills the job type asks for, as GetSkillMaskLabel words them.
const char* GetJobSkillsLabel(int jobType);
// The goods' name for 0..99, else "無".
const char* GetGoodsNameById(int goods);
// The name of commission kind 0..17; empty otherwise.
const char* GetCommissionKindName(int kind);
// The RGB555 text colour of a person's class.
uint16_t GetClassTextColour(int person);
uint16_t GetComparisonColour(int n);
