// The protagonist's commissions on the spot: what happens when he arrives at
// the place of a hired-hand, bandit or merchant-escort commission, and when he
// meets the person to whom he brings a treasure or from whom he collects a
// debt. The commission is paid by its client elsewhere; here it only moves
// from under way (1) to done (2).
#pragma once

enum CommissionKind : int {
    COMMISSION_TREASURE_ESCORT = 3,
    COMMISSION_DEBT = 4,
    COMMISSION_HIRED_HAND = 6,
    COMMISSION_BANDITS = 9,
    COMMISSION_MERCHANT_ESCORT = 10,
};

void CheckProtagonistCommissionOnArrival(int place);
// 1 when the meeting did something for a treasure escort or a debt.
int TryCommissionWithPerson(int person);
int DeliverEscortedTreasure(int person);
int CollectDebt(int person);
// The menu of a debtor who paid only part: withdraw, force or begging.
void CollectDebtByForce(int debtor, int rest);

// The bandits' fight at the place and what follows it (the fight is run here;
// punish or refuse to pay leads to it).
void FightCommissionBandits(int place);
// The bonus a debtor's greed adds to his wish to pay in full.
int GetDebtGreedBonus(int greed);
