/*
 * Spends the war funds of places on rice, arms, defence, training and land, and rewards the
 * officers who carry it out. The nBuy and nRaise functions change the receiving place and return
 * the cost without charging it; their callers take that sum from the payer. DevelopCastle works
 * differently: it draws one needed improvement, picks a person suited to it and leaves payment,
 * effect and merit to DevelopmentStep. Amounts and choices come from Rand, so moving a draw
 * changes what later draws give.
 */
#include "sim/spending.h"

#include "engine/base.h"
#include "sim/library.h"
#include "world/commandery.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"

#include <algorithm>

namespace {

constexpr int SK_CULTIVATION = 9, SK_MINING = 10, SK_ELOQUENCE = 13, SK_MEDICINE = 15;
constexpr int AB_MIGHT = 1, AB_POLITICS = 2, AB_CHARM = 4;

// The market of the place's commandery: its seat town.
CTown& MarketOf(CPlace& place) { return GetTownById(CountryToTownId(place.GetCountryId())); }

// Keeps prices at 1 or more, since the buyers below divide by them.
int PriceAtLeastOne(int p) { return p < 2 ? 1 : p; }

int Spare(int gold, int reserve) { return std::max(gold - reserve, 0); }

}  // namespace

// The id's remainder by 12 makes places of equal scale differ a little. Place 14 at scale 20 gives
// (500 - 2) * 30 = 14940; as a seat that passes the test below it would double to 29880 and be
// capped at 25000.
int nGetSoldierTarget(const CPlace& place) {
    const int target = (500 - place.GetPlaceId() % 12) * (place.GetScale() + 10);
    // At the seat the holder is the owner's head himself.
    if (place.IsSeatOfFactionHead() && GetAnyPersonById(place.GetHolderId()).GetKind() == 0)
        return std::min(target * 2, 25000);
    return target;
}

// Funds are tested again before each purchase, so the order sets the priority: 12000 pays for the
// first one needed, and all three take 18000, which falls to 15000, 12000 and 9000.
void BuyMoraleTrainingAndDefence(CPlace& place) {
    if (place.GetWarFunds() >= 12000 && place.GetMorale() < 80) {
        place.SubWarFunds(3000);
        place.SetMorale(std::min(place.GetMorale() + 3 + Rand(3), 100));
    }
    if (place.GetWarFunds() >= 12000 && place.GetTraining() < 80) {
        place.SubWarFunds(3000);
        place.SetTraining(std::min(place.GetTraining() + 3 + Rand(3), 100));
    }
    // Buying starts below one limit and is capped at a higher one: at scale 10 it starts under 44
    // and stops at 90.
    if (place.GetWarFunds() >= 12000 && place.GetDefence() < 4 * place.GetScale() + 4) {
        place.SubWarFunds(3000);
        place.SetDefence(std::min(place.GetDefence() + 5 + Rand(3), 8 * place.GetScale() + 10));
    }
}

// Wants a whole, a half or a third of a ration per soldier, at a price per 100. With 6000 soldiers
// and a draw of 1 it wants 3000, which at price 40 costs 1200; with only 800 to spend it buys 2000
// and returns 800.
int nBuyRice(CPlace& place, int money) {
    const int want = place.GetSoldiers() / (Rand(3) + 1);
    const int price = PriceAtLeastOne(MarketOf(place).GetRicePrice());
    // The product is formed in 64 bits, as rice times price can exceed an int.
    const int cost = static_cast<int>(static_cast<int64_t>(want) * price / 100);
    if (money >= cost) {
        place.AddProvisions(want);
        return cost;
    }
    place.AddProvisions(static_cast<int>(static_cast<int64_t>(money) * 100 / price));
    return money;
}

// Wants one horse for every three to five soldiers, up to 1000, priced singly. If the money falls
// short all of it counts as spent, including the remainder too small for another horse.
int nBuyWarHorses(CPlace& place, int money) {
    const int want = std::min(place.GetSoldiers() / (Rand(3) + 3), 1000);
    const int price = PriceAtLeastOne(MarketOf(place).GetHorsePrice());
    if (money >= want * price) {
        place.AddWarHorses(want);
        return want * price;
    }
    place.AddWarHorses(money / price);
    return money;
}

int nBuyCrossbows(CPlace& place, int money) {
    const int want = std::min(place.GetSoldiers() / (Rand(3) + 3), 500);
    if (money >= want * 50) {
        place.AddCrossbows(want);
        return want * 50;
    }
    place.AddCrossbows(money / 50);
    return money;
}

// Wants 5 to 10 points, each costing 250 for every started ten of scale: at scale 25 a point costs
// 750, so 7 points cost 5250. With 2000 it adds 2 points and returns the full 2000.
int nRaiseDefence(CPlace& place, int money) {
    const int want = Rand(6) + 5;
    const int each = (place.GetScale() / 10 + 1) * 250;
    if (money >= want * each) {
        place.AddDefence(want);
        return want * each;
    }
    place.AddDefence(money / (place.GetScale() / 10 + 1) / 250);
    return money;
}

int nRaiseTraining(CPlace& place, int money) {
    (void)money;
    // The gain shrinks with the garrison: 10000 soldiers gain 5 points, and above 50000 the
    // division gives 0. The lower bound of 1 prevents a division by zero.
    place.AddTraining(50000 / std::max(place.GetSoldiers(), 1));
    return 3000;
}

// The giver pays for the receiver's first shortage, in the order defence, rice, horses, crossbows.
// Without one, a coin toss may still choose defence, and training comes last. If nothing is left
// to buy, there is no charge and no merit.
void InvestInCastle(int person, int giver, int receiver) {
    CPlace& a = GetPlaceById(giver);
    CPlace& b = GetPlaceById(receiver);
    const int r1 = 2000 + Rand(2000);
    // The giver keeps a fifth of its soldiers plus 2000, or the random floor if that is higher:
    // with 20000 soldiers and 9000 in funds it keeps 6000 and may spend 3000.
    const int money = Spare(a.GetWarFunds(), std::max(a.GetSoldiers() / 5 + 2000, r1));
    if (money == 0) return;
    const int s = b.GetSoldiers();
    int (*buy)(CPlace&, int) = nullptr;
    const int floor = b.GetScale() * 2 + 5;
    // Either test suffices. At scale class 1 a defence of 59 still counts as weak, since 59 / 2 is
    // 29, but 60 does not.
    if (b.GetDefence() <= floor || b.GetDefence() / (b.GetScaleClass() + 1) <= 29)
        buy = nRaiseDefence;  // NOLINT(bugprone-branch-clone) the tests keep their order: each may draw a random number
    else if (b.GetProvisions() < s * 150 / 100) buy = nBuyRice;
    else if (b.GetWarHorses() < s / 5) buy = nBuyWarHorses;
    else if (b.GetCrossbows() < s / 5) buy = nBuyCrossbows;
    else if (Rand(2) == 0 && b.GetDefence() < b.nGetMaxDefence()) buy = nRaiseDefence;
    else if (s == 0 || b.GetTraining() > 99) return;
    else buy = nRaiseTraining;
    a.SubWarFunds(buy(b, money));
    GetAnyPersonById(person).nAddWarriorMerit(40 + Rand(30));
}

// Unlike InvestInCastle it buys only defence or training, keeps one unit of funds per soldier in
// reserve and credits own merit.
void InvestInFort(int person, int giver, int receiver) {
    CPlace& a = GetPlaceById(giver);
    CPlace& b = GetPlaceById(receiver);
    const int money = Spare(a.GetWarFunds(), std::max(a.GetSoldiers(), 2000 + Rand(2000)));
    if (money == 0) return;
    int (*buy)(CPlace&, int) = nullptr;
    if (b.GetDefence() <= b.GetScale() * 2 + 5)
        buy = nRaiseDefence;  // NOLINT(bugprone-branch-clone) the tests keep their order: each may draw a random number
    else if (Rand(2) == 0 && b.GetDefence() < b.nGetMaxDefence()) buy = nRaiseDefence;
    else if (b.GetSoldiers() == 0 || b.GetTraining() > 99) return;
    else buy = nRaiseTraining;
    a.SubWarFunds(buy(b, money));
    GetAnyPersonById(person).nAddOwnMerit(40 + Rand(30));
}

// Sells rice above roughly 3.9 per soldier and buys when there is less than one per soldier;
// between the two it leaves the stores alone.
void BalanceRiceAndGold(int placeId) {
    if (!bIsValidPlaceId(placeId)) return;
    CPlace& p = GetPlaceById(placeId);
    const int rice = p.GetProvisions(), soldiers = p.GetSoldiers(), gold = p.GetWarFunds();
    int percent = 390 + Rand(10);
    // A place short of gold keeps about 1.9 rice per soldier instead, and so sells more.
    if (gold < soldiers) percent -= 200;
    const int keep = static_cast<int>(static_cast<int64_t>(soldiers) * percent / 100);
    if (keep < rice) {
        const int amount = rice - keep;
        // Rice sells at 70 percent of the market price per 100: 1050 at price 40 brings 1050 * 280
        // / 1000 = 294.
        const int64_t price =
            static_cast<int64_t>(amount) * (static_cast<int64_t>(MarketOf(p).GetRicePrice()) * 7) / 1000;
        // A sale that would reach the cap on funds is dropped whole, so no rice is given up for
        // gold the place could not hold.
        if (gold + price < PLACE_AMOUNT_CAP) {
            p.SubProvisions(amount);
            p.AddWarFunds(static_cast<int>(price));
        }
    } else if (rice < soldiers) {
        const int budget = Spare(gold, static_cast<int>(static_cast<int64_t>(soldiers) * (110 + Rand(10)) / 100));
        if (budget != 0) p.SubWarFunds(nBuyRice(p, budget));
    }
}

// Rice comes first: below a quarter ration per soldier the fort buys with a small reserve,
// otherwise it balances its stores. What is spare after that can go into investment.
void ManageFortStores(int fortId, int lord) {
    CPlace& p = GetPlaceById(fortId);
    if (p.GetProvisions() < p.GetSoldiers() / 4) {
        const int budget = Spare(p.GetWarFunds(), 2000 + Rand(2000));
        if (budget == 0) return;
        p.SubWarFunds(nBuyRice(p, budget));
    } else {
        BalanceRiceAndGold(fortId);
    }
    const int spare = Spare(p.GetWarFunds(), 2000 + Rand(2000));
    // The investment below is at most 1999, so this minimum guarantees that it never eats into the
    // reserve.
    if (spare < 2000) return;
    int target = PLACE_NONE;
    if (!bIsAnyPersonId(lord)) {
        if (p.GetScale() == PLACE_MAX_SCALE) return;
        target = fortId;
    } else {
        uint32_t places[PLACE_COUNT];
        const int n = nQueryPlacesOfLordByKind(lord, places);
        // Starting at the maximum scale leaves out fully grown places; among the others the
        // smallest wins, and the first of equals.
        int best = PLACE_MAX_SCALE;
        for (int i = 0; i < n; ++i) {
            const int scale = GetPlaceById(static_cast<int>(places[i])).GetScale();
            if (scale < best) {
                best = scale;
                target = static_cast<int>(places[i]);
            }
        }
        if (target == PLACE_NONE) return;
    }
    const int amount = Rand(2000);
    GetPlaceById(target).AddInvestment(amount);
    // The fort pays even when the lord's smallest place is a different one.
    p.SubWarFunds(amount);
}

namespace {

// Writes the payer's holder back into executor when the id given is no officer.
CPerson& ExecutorFor(CPlace& payer, int& executor) {
    if (!bIsOfficerId(executor)) executor = payer.GetHolderId();
    return GetAnyPersonById(executor);
}

template <class Change>
void DevelopmentStep(int payer, int castle, int executor, Change change) {
    CPlace& a = GetPlaceById(payer);
    // A payer with less than 3000 gives what it has, and the improvement still takes place in
    // full.
    a.SubWarFunds(std::min(3000, a.GetWarFunds()));
    CPerson& e = ExecutorFor(a, executor);
    change(GetCastleById(castle), e);
    e.nAddWarriorMerit(40 + Rand(30));
}

// Only persons below class 6 compete. The score must be above 0 to count, and equal scores keep
// the earlier person; an empty list gives PERSON_NONE.
template <class Score>
int PickBest(const uint32_t* ids, int count, Score score) {
    int best = PERSON_NONE;
    int64_t bestScore = 0;
    for (int i = 0; i < count; ++i) {
        CPerson& p = GetAnyPersonById(static_cast<int>(ids[i]));
        if (p.GetClass() >= 6) continue;
        const int64_t s = score(p);
        if (s > bestScore) {
            bestScore = s;
            best = static_cast<int>(ids[i]);
        }
    }
    return best;
}

}  // namespace

void ImproveFarming(int payer, int castle, int executor) {
    DevelopmentStep(payer, castle, executor, [](CCastle& b, CPerson& e) {
        // Skill widens the draw: level 3 gives 10, 12, 14 or 16 points, level 0 exactly 10.
        b.nAddFarming(Rand(static_cast<uint16_t>(e.GetSkillLevel(SK_CULTIVATION) + 1)) * 2 + 10);
    });
}

void ImproveMining(int payer, int castle, int executor) {
    DevelopmentStep(payer, castle, executor, [](CCastle& b, CPerson& e) {
        b.nAddMining(Rand(static_cast<uint16_t>(e.GetSkillLevel(SK_MINING) + 1)) * 2 + 4);
    });
}

void ImproveControl(int payer, int castle, int executor) {
    DevelopmentStep(payer, castle, executor, [](CCastle& b, CPerson& e) {
        // Both skills add up: levels 2 and 3 give 6 to 11 points.
        b.nAddControl(Rand(static_cast<uint16_t>(e.GetSkillLevel(SK_MEDICINE) + e.GetSkillLevel(SK_ELOQUENCE) + 1)) +
                      6);
    });
}

int PickFarmer(const uint32_t* ids, int count) {
    // One is added to the skill so that the unskilled still compete: level 0 with politics 80
    // scores 80 and loses to level 2 with politics 30, which scores 90.
    return PickBest(ids, count, [](CPerson& p) {
        return int64_t{p.GetSkillLevel(SK_CULTIVATION) + 1} * p.nGetAbility(AB_POLITICS);
    });
}

int PickMiner(const uint32_t* ids, int count) {
    return PickBest(ids, count,
                    [](CPerson& p) { return int64_t{p.GetSkillLevel(SK_MINING) + 1} * p.nGetAbility(AB_POLITICS); });
}

int PickGovernor(const uint32_t* ids, int count) {
    return PickBest(ids, count, [](CPerson& p) {
        // Might counts half: might 70 and charm 60 make 95, doubled to 190 by one skill level.
        return int64_t{p.nGetAbility(AB_MIGHT) / 2 + p.nGetAbility(AB_CHARM)} *
               (p.GetSkillLevel(SK_MEDICINE) + p.GetSkillLevel(SK_ELOQUENCE) + 1);
    });
}

// Returns the person who did the work, or PERSON_NONE if the id is no castle or nothing needs
// improving. Step and picker share an index, so they must be added in pairs.
int DevelopCastle(int payer, int castle, const uint32_t* ids, int count) {
    if (!bIsCastleId(castle)) return PERSON_NONE;
    CCastle& b = GetCastleById(castle);
    using Step = void (*)(int, int, int);
    using Picker = int (*)(const uint32_t*, int);
    Step steps[3];
    Picker pickers[3];
    int n = 0;
    // Farming is due once it lies at least 9 below the base yield: for a yield of 100, at 91 or
    // less.
    if (b.GetFarming() <= std::max(b.GetBaseYield() - 9, 0)) steps[n] = ImproveFarming, pickers[n++] = PickFarmer;
    const int mineMax = b.Row() ? b.Row()->mineMaximum : 0;
    if (b.GetMining() <= std::max(mineMax - 5, 0)) steps[n] = ImproveMining, pickers[n++] = PickMiner;
    if (b.GetControl() < 96) steps[n] = ImproveControl, pickers[n++] = PickGovernor;
    if (n == 0) return PERSON_NONE;
    const int k = Rand(static_cast<uint16_t>(n));
    int executor = pickers[k](ids, count);
    // Settles the fallback here, before the step, so that the id returned is the person who
    // receives the merit.
    if (!bIsOfficerId(executor)) executor = GetPlaceById(payer).GetHolderId();
    steps[k](payer, castle, executor);
    return executor;
}
