/*
 * Raises skills along two paths, a training job and growth by aptitude. For a job,
 * PickTrainingSkill chooses the skill and CompleteTraining later takes it from the job's result
 * field; growth draws and raises in a single call. Both choices rest on GetTrainingPotential,
 * which rolls anew each time, so asking twice about the same person can give different answers.
 */
#include "sim/training.h"

#include "engine/base.h"
#include "shell/persons_start.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"

namespace {

constexpr int UNTRAINABLE_LEVEL = 4;
constexpr int PROMISING_POTENTIAL = 50;

// The ability that carries each skill's training: 0 統率, 1 武力, 2 政治,
// 3 智謀, 4 魅力.
constexpr int kSkillAbility[SKILL_COUNT] = {0, 0, 0, 0, 1, 1, 3, 1, 2, 2, 2, 2, 4, 3, 4, 4};

// The skills each aptitude kind grows into; kind 7 grows none.
struct AptitudeList {
    int count;
    int skills[8];
};
constexpr AptitudeList kAptitudeSkills[7] = {
    {3, {3, 14, 12}}, {7, {6, 9, 10, 8, 13, 12, 14}},    {5, {0, 1, 2, 6, 13}}, {5, {1, 2, 3, 6, 4}}, {4, {0, 5, 4, 6}},
    {1, {7}},         {8, {1, 2, 4, 6, 13, 12, 14, 15}},
};

bool bIsTrainable(const CPerson& p, int skill) { return p.GetRawSkillLevel(skill) < UNTRAINABLE_LEVEL; }

}  // namespace

int GetTrainingPotential(int person, int skill) {
    if (!bIsPersonId(person) || skill < 0 || skill >= SKILL_COUNT) return 0;
    CPerson& p = GetPerson(person);
    const int level = p.GetRawSkillLevel(skill);
    if (level >= UNTRAINABLE_LEVEL) return 0;
    // The roll runs from 0 to ability + 10, and each level already held costs 10. Ability 75 at
    // level 2 reaches at most 85 - 20 = 65, and needs a roll of 70 to meet the pickers' bar of 50.
    const int potential = Rand(static_cast<uint16_t>(p.nGetAbility(kSkillAbility[skill]) + 11)) - 10 * level;
    return potential > 0 ? potential : 0;
}

int PickTrainingSkillFromList(int person, const int* skills, int count) {
    if (!bIsPersonId(person) || !skills) return SKILL_NONE_PICKED;
    CPerson& p = GetPerson(person);
    int kept[SKILL_COUNT];
    int n = 0;
    for (int i = 0; i < count && n < SKILL_COUNT; ++i)
        if (skills[i] >= 0 && skills[i] < SKILL_COUNT && bIsTrainable(p, skills[i])) kept[n++] = skills[i];
    if (n == 0) return SKILL_NONE_PICKED;
    // One draw settles it: if this skill misses the bar, no other kept skill is tried.
    const int skill = kept[Rand(static_cast<uint16_t>(n))];
    return GetTrainingPotential(person, skill) >= PROMISING_POTENTIAL ? skill : SKILL_NONE_PICKED;
}

int PickTrainingSkill(int person) {
    if (!bIsPersonId(person)) return SKILL_NONE_PICKED;
    CPerson& p = GetPerson(person);
    const int named = p.GetJobTarget();
    if (named >= 0 && named < SKILL_COUNT)
        return GetTrainingPotential(person, named) >= PROMISING_POTENTIAL ? named : SKILL_NONE_PICKED;
    int best = SKILL_NONE_PICKED;
    // Starting one below the bar lets a potential of exactly 50 win. Ties keep the lower skill
    // number.
    int bestPotential = PROMISING_POTENTIAL - 1;
    for (int skill = 0; skill < SKILL_COUNT; ++skill) {
        if (!bIsTrainable(p, skill)) continue;
        const int potential = GetTrainingPotential(person, skill);
        if (potential > bestPotential) {
            best = skill;
            bestPotential = potential;
        }
    }
    return best;
}

void RaiseSkillByAptitude(int person) {
    if (!bIsPersonId(person)) return;
    CPerson& p = GetPerson(person);
    const int kind = p.GetKind();
    // The table has rows 0 to 6 only, so other kinds must leave before it is indexed.
    if (kind < 0 || kind > 6) return;
    const AptitudeList& list = kAptitudeSkills[kind];
    const int skill = PickTrainingSkillFromList(person, list.skills, list.count);
    if (skill >= SKILL_COUNT) return;
    p.RaiseSkillLevel(skill, 1);
    GrantSkillTechniques(person);
}

void CompleteTraining(int person) {
    if (!bIsPersonId(person)) return;
    CPerson& p = GetPerson(person);
    // Must be read before the fields are rewritten: on entry the result holds the skill, on exit
    // it is 1 or 0 and the target holds the skill.
    const int skill = p.GetJobResult();
    if (skill < SKILL_COUNT && bIsTrainable(p, skill)) {
        p.RaiseSkillLevel(skill, 1);
        p.SetJobTarget(skill);
        p.SetJobResult(1);
        GrantSkillTechniques(person);
    } else {
        p.SetJobTarget(SKILL_NONE_PICKED);
        p.SetJobResult(0);
    }
}
