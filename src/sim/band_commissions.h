// The commissions a band lives from: the lord's force it serves sends it
// against that force's enemy, and a merchant house pays it to raid a rival
// house's trade route or, for a mountain band, to start a new fashion in a
// town. Each commission becomes a job of the band's head (a coastal raid
// one of several members) that the job system carries out.
#pragma once

#include <cstdint>

class CPerson;
class CTradeRoute;

// 1 when the protagonist's job under way is aimed at the id as a thing of
// that kind (2 a place, 3 a faction, 4 a person, 8 a trade route ...), in its
// target or second target as its job type's target kind places it.
int IsProtagonistJobTarget(int kind, int id);
// 1 when the protagonist's job under way is of a job type of exactly that
// target kind and its target (not the second target) is the id.
int IsProtagonistJobDirectTarget(int kind, int id);

void SeekPatronCommission(int band);
// Faction query callbacks: a usable patron of the band (1) or not (0); how
// much of a rival the candidate is (0 for a friend).
uint32_t bIsPatronForBand(int candidate, int band);
uint32_t nScoreRival(int candidate, int faction);

void TakeCommissionFromForce(int band, int force);
void TakeCommissionFromHouse(int band, int house);
void StartFashionJob(int band, int house);

// A goods the town may take up as a new specialty; 101 when none.
int PickNewSpecialtyGoods(int town);
uint32_t nScoreRouteForFashion(CTradeRoute& route);
