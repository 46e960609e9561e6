// Orders carried out on the spot against a person: hunting down a traitor
// (order 43: the approach on arrival at his home place, the fight when he is
// met) and assaulting an important person (order 39). Also the two
// full-screen windows every on-the-spot order uses: a black backdrop that
// hides the scene while the talk tells what happens, and the approach
// picture.
#pragma once

class CPictureWindow;

void CreateOrderBackdrop();
void DestroyOrderBackdrop();
void ShowOrderBackdrop();
void HideOrderBackdrop();
CPictureWindow* GetOrderBackdrop();
void CreateApproachPicture();
void DestroyApproachPicture();
CPictureWindow* GetApproachPicture();

// The approach last chosen against a traitor: 0 blast, 1 infiltrate, 2 storm,
// anything else none. Kept in memory only.
int GetTraitorApproach();
void SetTraitorApproach(int approach);

// Order 43 on arriving at the traitor's home place.
void HuntTraitorAtHome();
// Order 43 when the traitor is met after an infiltration or a storm; 1 when
// it took the encounter over.
int HuntTraitorOnVisit(int person);
// Order 39 when its target is met; 1 when it took the encounter over.
int AttackPersonOnVisit(int person);

// The approaches and the fight that ends each of them.
void TraitorBlast(int traitor);
void TraitorInfiltrateStart(int traitor);
void TraitorStormStart(int traitor);
void TraitorInfiltrate(int traitor);
void TraitorStorm(int traitor);
void FightTraitor(int traitor, int direct);

// The encounter kind of the fight against the target of order 39.
int GetPersonAttackEncounter(int person);
