// The protagonist's own work on a base, from the place view of a castle, a
// fort or a town of his faction: at a base of his own faction he improves it
// (public order, fields, mines, repair, extension); at another's he first
// sneaks in and then sabotages it (destruction, rumours, arson). Every work
// needs 30000 gold and takes 20 days; the job system does the work itself.
#pragma once

struct MenuDesc;

constexpr int BASE_WORK_GOLD = 30000;
constexpr int BASE_WORK_DAYS = 20;

void WorkOnBase(int place);
// 1 when the protagonist got in unseen.
int bSneakIntoBase(int place);
// 1 when some domestic work can still raise a value of the place.
int bCanImproveBase(int place);
void RunDomesticWorksMenu(int place);
void RunSabotageMenu(int place);
// Fills the three sabotage items' enabled and shown marks; 1 when at least
// one item stays enabled.
int bPrepareSabotageMenu(int place, MenuDesc* menu);
// The domestic items offered at the place, as job types in menu order
// (3, 4, 5, 12, 13; at a fort only 12 and 13); the count.
int ListDomesticWorks(int place, int* jobTypes);
