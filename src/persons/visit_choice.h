// Whom the protagonist visits when he enters a residence quarter of a
// stronghold, the townsfolk quarter, the merchant houses or the martial-arts
// halls of a town: the persons there listed and chosen, those away skipped.
// Each answers a person id, or 1101 when nobody is visited.
#pragma once

struct CPersonListParams;

int ChooseResident(int place);
int ChooseTownsperson(int place);
int ChooseMerchantHouse(int place);
int ChooseMartialHall(int place);
// 1 when a town facility owned by a member of his own organisation refuses
// him while his job is of a few kinds.
int bBlockFacilityEntryByOwnJob(int owner);
// The residence list's filter: 1 keep (a class in the lower five of a line).
int IsClassInLowerFiveFilter(int person);
// The label of a martial-arts hall in the hall menu ("%s流武館" after the
// owner's sect, "%s武館" after his name where he has no sect of his own).
const char* MartialHallLabel(int owner, char* buffer, int size);
// The kept list state of the residence lists (0 castles, 1 sea forts,
// 2 mountain forts, 3 the town's quarter), and whether its last choice was
// cancelled.
CPersonListParams& VisitListParams(int list);
int& VisitListCancelled(int list);
