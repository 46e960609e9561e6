/*
 * Moves men, ships and stores between places, with the limits that keep a giver from being
 * stripped and a receiver from being overfilled. Troop planning lists the places the faction's
 * head holds away from his home, draws men from them or sends men out to them, and passes each
 * amount to the soldier or ship transfer according to the kind of faction. Both transfers then
 * blend the giver's morale and training into the receiver's, weighted by head count. Store moves
 * work separately on one giver and one receiver, and their results are 1 or 0. Planning reads the
 * home's strength afresh for each place, so the order of ids decides who is served first.
 */
#include "sim/moves.h"

#include "engine/base.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/route_search.h"

#include <algorithm>

namespace {

constexpr int SOLDIER_CAP = 50000;
constexpr int ARMS_CAP = 60000;
constexpr int ENGINE_CAP = 6000;

// Morale and training of the receiver after k men met n men of the giver.
void AverageInto(CPlace& r, CPlace& g, int64_t k, int64_t n) {
    // The floor of 1 prevents a division by zero when neither side has men. As an example, 3000
    // men at morale 60 joined by 1000 at 80 give (180000 + 80000) / 4000 = 65. The giver's own
    // values stay as they are.
    const int64_t w = std::max<int64_t>(k + n, 1);
    r.SetMorale(static_cast<int>((r.GetMorale() * k + g.GetMorale() * n) / w));
    const int training = static_cast<int>((r.GetTraining() * k + g.GetTraining() * n) / w);
    // A mean of 100 or more is not stored; the receiver then keeps its former training.
    if (training < 100) r.SetTraining(training);
}

enum ShipKind { SMALL, LARGE, IRONCLAD };

int ShipsOf(CPlace& p, ShipKind kind) {
    if (kind == SMALL) return p.GetShips();
    if (kind == LARGE) return p.GetLargeShips();
    // Ironclads are kept on the sea fort type alone, so any other place counts as having none.
    return bIsSeaFortId(p.GetPlaceId()) ? GetSeaFortById(p.GetPlaceId()).GetIronclads() : 0;
}

void MoveShips(int receiver, int giver, int n, ShipKind kind) {
    if (!bIsSeaFortId(receiver) || !bIsSeaFortId(giver) || receiver == giver) return;
    CSeaFort& r = GetSeaFortById(receiver);
    CSeaFort& g = GetSeaFortById(giver);
    // Deliberately the move is capped at the ships the giver has: the
    // receiver gains only what the giver loses, so no ship is made from
    // nothing when the giver runs short (its counts would stop at 0 while
    // the receiver gained the full number).
    n = std::min(std::max(n, 0), ShipsOf(g, kind));
    if (n == 0) return;
    // Ships are weighed as men for the averaging: 10 for a small ship, 100 for a large one or an
    // ironclad.
    const int weight = kind == SMALL ? 10 : 100;
    // Read before the ships are added, because the average needs the receiver's strength from
    // before the arrival.
    const int64_t k = r.GetSoldiers();
    if (kind == SMALL) {
        r.AddShips(n);
        g.SubShips(n);
    } else if (kind == LARGE) {
        r.AddLargeShips(n);
        g.SubLargeShips(n);
    } else {
        r.SetIronclads(r.GetIronclads() + n);
        g.SetIronclads(g.GetIronclads() - n);
    }
    AverageInto(r, g, k, int64_t{n} * weight);
}

uint32_t KindRouteFlag(int place) {
    if (bIsMountainFortId(place)) return ROUTE_KIND_MOUNTAIN_FORT;
    if (bIsSeaFortId(place)) return ROUTE_KIND_SEA_FORT;
    return ROUTE_KIND_CASTLE;
}

// Place ids run castles, mountain forts, sea forts, and end is exclusive. On false, first and end
// are left untouched, so the caller must not use them.
bool KindRange(int faction, int& first, int& end) {
    if (bIsForceFactionId(faction)) first = 0, end = CASTLE_COUNT;
    else if (bIsMountainBandFactionId(faction)) first = FIRST_MOUNTAIN_FORT, end = FIRST_SEA_FORT;
    else if (bIsWaterBandFactionId(faction)) first = FIRST_SEA_FORT, end = PLACE_COUNT;
    else return false;
    return true;
}

// Men go by ship crews for a water band, as soldiers otherwise.
void MoveMen(int faction, int receiver, int giver, int amount) {
    if (bIsWaterBandFactionId(faction)) MoveShipUnits(receiver, amount, giver);
    else TransferSoldiers(receiver, giver, amount);
}

}  // namespace

// Sea forts are refused as receivers, since their men arrive as ships. The amount is not compared
// with the giver's garrison here: the caller must keep n within it, as the two planning functions
// below do by subtracting a reserve first.
int TransferSoldiers(int receiver, int giver, int n) {
    if (!bIsCastleId(receiver) && !bIsMountainFortId(receiver)) return 0;
    if (!bIsValidPlaceId(giver) || n <= 0) return 0;
    CPlace& r = GetPlaceById(receiver);
    CPlace& g = GetPlaceById(giver);
    const int64_t k = r.GetSoldiers();
    r.AddSoldiers(n);
    g.SubSoldiers(n);
    AverageInto(r, g, k, n);
    return 1;
}

void MoveSmallShips(int receiver, int giver, int n) { MoveShips(receiver, giver, n, SMALL); }
void MoveLargeShips(int receiver, int giver, int n) { MoveShips(receiver, giver, n, LARGE); }
void MoveIronclads(int receiver, int giver, int n) { MoveShips(receiver, giver, n, IRONCLAD); }

// Units are men, not ships, and the giver comes last, unlike in the other transfers. The count is
// rounded down to tens, the crew of one small ship. From 100 up, the first hundred goes as one big
// ship if the giver has any, otherwise as ten small ones, and the rest goes as small ships. So
// 1234 becomes 1230: one large ship and 113 small ones, if the giver has that many.
void MoveShipUnits(int receiver, int units, int giver) {
    if (!bIsSeaFortId(giver)) return;
    units -= units % 10;
    if (units <= 0) return;
    CPlace& g = GetPlaceById(giver);
    if (units >= 100) {
        const int ironclads = ShipsOf(g, IRONCLAD), large = g.GetLargeShips();
        if (ironclads > 0 && large > 0) {
            // With both big kinds at hand, a coin toss picks which one sails.
            if (Rand(2) != 0) MoveIronclads(receiver, giver, 1);
            else MoveLargeShips(receiver, giver, 1);
        } else if (ironclads > 0) {
            MoveIronclads(receiver, giver, 1);
        } else if (large > 0) {
            MoveLargeShips(receiver, giver, 1);
        } else {
            MoveSmallShips(receiver, giver, 10);
        }
        units -= 100;
    }
    MoveSmallShips(receiver, giver, units / 10);
}

// An outpost is a place the person holds away from his home and that is not in battle. The person
// is looked up last, once he is known to be the holder.
int bIsOutpostOf(int place, int person) {
    if (!bIsValidPlaceId(place)) return 0;
    CPlace& p = GetPlaceById(place);
    if (!p.IsHeld() || p.GetHolderId() != person || p.GetBattleFlag()) return 0;
    return GetAnyPersonById(person).GetHomePlaceId() != place ? 1 : 0;
}

int bIsFrontierPlace(int place) {
    if (!bIsValidPlaceId(place) || !GetPlaceById(place).IsHeld()) return 0;
    const uint32_t r = TestFrontierPlaces(place, 7 | KindRouteFlag(place), 0);
    // Both 0 and PLACE_NONE from the search mean that no frontier was found.
    return r != 0 && r != PLACE_NONE ? 1 : 0;
}

int bIsFrontierOutpostOf(int place, int person) { return bIsOutpostOf(place, person) && bIsFrontierPlace(place); }

namespace {

// The head's places of the faction's kind, in id order, that the test keeps;
// none for a merchant house.
template <class Keep>
int ListOutposts(int faction, int* out, Keep keep) {
    // The caller's array needs room for the whole id range of the kind; both callers give it
    // PLACE_COUNT entries.
    int first = 0, end = 0;
    if (!KindRange(faction, first, end)) return 0;
    const int head = GetFactionById(faction).GetHeadId();
    int n = 0;
    for (int id = first; id < end; ++id)
        if (keep(id, head)) out[n++] = id;
    return n;
}

}  // namespace

void GatherTroopsAtHome(int faction) {
    CFaction& f = GetFactionById(faction);
    int candidates[PLACE_COUNT];
    const int n = ListOutposts(faction, candidates, [](int id, int head) {
        return bIsOutpostOf(id, head) && GetPlaceById(id).GetSoldiers() >= 3000;
    });
    if (n == 0) return;
    const int homeId = f.GetHomePlaceId();
    if (!bIsValidPlaceId(homeId)) return;
    CPlace& home = GetPlaceById(homeId);
    for (int i = 0; i < n; ++i) {
        if (home.GetSoldiers() >= SOLDIER_CAP) break;
        CPlace& c = GetPlaceById(candidates[i]);
        // An inland place keeps 1000 men and up to 499 more, a frontier place at least 5000. A
        // frontier place can thus pass the 3000 test above and still send nobody.
        int reserve = 1000 + Rand(500);
        if (bIsFrontierPlace(candidates[i])) reserve = 5000 + Rand(1000);
        int amount = std::max(c.GetSoldiers() - reserve, 0);
        // The room left at home also limits the move: with 45000 men there, a place with 6800 to
        // spare sends 5000.
        amount = std::min(amount, SOLDIER_CAP - home.GetSoldiers());
        if (amount > 0) MoveMen(faction, homeId, candidates[i], amount);
    }
}

void ReinforceFrontier(int faction) {
    CFaction& f = GetFactionById(faction);
    int candidates[PLACE_COUNT];
    const int n = ListOutposts(faction, candidates, [](int id, int head) {
        return bIsFrontierOutpostOf(id, head) && GetPlaceById(id).GetSoldiers() < 4000;
    });
    const int homeId = f.GetHomePlaceId();
    if (n == 0 || !bIsValidPlaceId(homeId)) return;
    CPlace& home = GetPlaceById(homeId);
    const int strategy = f.GetStrategy();
    for (int i = 0; i < n; ++i) {
        if (home.GetSoldiers() < 7000) break;
        // The home keeps 6000 to 6999 men, which is why the loop stops once it falls below 7000.
        int avail = std::max(home.GetSoldiers() - (6000 + Rand(1000)), 0);
        // A force whose strategy is above 1 holds back more: it sends nothing below 12000 men and
        // keeps at least 10000.
        if (bIsForceFactionId(faction) && strategy > 1) {
            if (home.GetSoldiers() < 12000) break;
            avail = std::max(home.GetSoldiers() - (10000 + Rand(1000)), 0);
        }
        if (avail == 0) continue;
        // Each place is filled to a level drawn between 4000 and 4999. One with 2500 men and a
        // level of 4600 needs 2100, but gets 1500 if the home can spare no more.
        const int need = std::max(4000 + Rand(1000) - GetPlaceById(candidates[i]).GetSoldiers(), 0);
        const int amount = std::min(avail, need);
        if (amount > 0) MoveMen(faction, candidates[i], homeId, amount);
    }
}

namespace {

enum Store { RICE, GOLD, CROSSBOWS, HORSES };

int Get(CPlace& p, Store s) {
    switch (s) {
    case RICE: return p.GetProvisions();
    case GOLD: return p.GetWarFunds();
    case CROSSBOWS: return p.GetCrossbows();
    default: return p.GetWarHorses();
    }
}

int Cap(Store s) { return s == RICE || s == GOLD ? static_cast<int>(PLACE_AMOUNT_CAP) : ARMS_CAP; }

void Move(CPlace& r, CPlace& g, Store s, int amount) {
    if (amount <= 0) return;
    switch (s) {
    case RICE: g.SubProvisions(amount), r.AddProvisions(amount); break;
    case GOLD: g.SubWarFunds(amount), r.AddWarFunds(amount); break;
    case CROSSBOWS: g.SubCrossbows(amount), r.AddCrossbows(amount); break;
    default: g.SubWarHorses(amount), r.AddWarHorses(amount); break;
    }
}

// Returns 1 once the giver has more than it must keep, even if the division below leaves nothing
// to move. A set flag lowers the share kept per soldier. With 30000 rice and 4000 men, the giver
// keeps 24000 without the flag and 8000 with it.
int MoveSurplus(int receiver, int giver, int flag, Store s) {
    if (!bIsValidPlaceId(receiver) || !bIsValidPlaceId(giver)) return 0;
    if ((s == CROSSBOWS || s == HORSES) && (!bIsCastleId(receiver) || !bIsCastleId(giver))) return 0;
    CPlace& r = GetPlaceById(receiver);
    CPlace& g = GetPlaceById(giver);
    if (Get(r, s) >= Cap(s)) return 0;
    const int64_t soldiers = g.GetSoldiers();
    const int64_t value = Get(g, s);
    int64_t keep = 0;
    switch (s) {
    case RICE: keep = flag ? soldiers * 2 : soldiers * 6; break;
    case GOLD:
        if (flag) {
            // The amount kept is drawn below 7000, so passing this test guarantees a surplus.
            if (value <= 7000) return 0;
            keep = 4000 + Rand(3000);
        } else {
            keep = soldiers * 6;
        }
        break;
    default: keep = flag ? soldiers / 4 : soldiers / 2; break;
    }
    if (value <= keep) return 0;
    int64_t amount = value - keep;
    // Flagged rice goes out in part only: the surplus is divided by 2 to 10.
    if (s == RICE && flag) amount /= Rand(9) + 2;
    amount = std::min<int64_t>(amount, Cap(s) - Get(r, s));
    Move(r, g, s, static_cast<int>(amount));
    return 1;
}

// Both sides are measured at two units per soldier, and the giver comes first here. A receiver
// 2000 short, facing a giver with 1500 to spare, gets 1500. A giver exactly at its own level moves
// nothing, yet the result is 1.
int TopUpStore(int giver, int receiver, Store s) {
    if (!bIsValidPlaceId(receiver) || !bIsValidPlaceId(giver)) return 0;
    CPlace& r = GetPlaceById(receiver);
    CPlace& g = GetPlaceById(giver);
    const int64_t have = Get(r, s), wanted = int64_t{r.GetSoldiers()} * 2;
    if (have >= wanted) return 0;
    const int64_t spareBase = int64_t{g.GetSoldiers()} * 2;
    if (Get(g, s) < spareBase) return 0;
    const int64_t amount = std::min(Get(g, s) - spareBase, wanted - have);
    if (amount >= 1) Move(r, g, s, static_cast<int>(amount));
    return 1;
}

// Help starts below one weapon or horse per five men and fills to one per four, with at least 1000
// in all. For 8000 men with 1500, the need is 500; for 2000 men with 100, it is 900.
int TopUpArms(int giver, int receiver, Store s) {
    if (!bIsCastleId(receiver) || !bIsCastleId(giver)) return 0;
    CPlace& r = GetPlaceById(receiver);
    CPlace& g = GetPlaceById(giver);
    const int have = Get(r, s);
    if (have >= r.GetSoldiers() / 5) return 0;
    int need = std::max(r.GetSoldiers() / 4 - have, 0);
    if (have + need < 1000) need = 1000 - have;
    const int keep = std::max(g.GetSoldiers() / 4, 1000);
    // All or nothing: unless the giver can meet the full need and still keep its own minimum,
    // nothing moves.
    if (std::max(Get(g, s) - need, 0) < keep) return 0;
    Move(r, g, s, need);
    return 1;
}

}  // namespace

int nMoveSurplusRice(int receiver, int giver, int flag) { return MoveSurplus(receiver, giver, flag, RICE); }
int nMoveSurplusGold(int receiver, int giver, int flag) { return MoveSurplus(receiver, giver, flag, GOLD); }
int nMoveSurplusCrossbows(int receiver, int giver, int flag) { return MoveSurplus(receiver, giver, flag, CROSSBOWS); }
int nMoveSurplusWarHorses(int receiver, int giver, int flag) { return MoveSurplus(receiver, giver, flag, HORSES); }

// Without the flag nothing moves. With it, the giver keeps no reserve and hands over as many
// engines as fit under the receiver's cap.
int nMoveSiegeEngines(int receiver, int giver, int flag) {
    if (!bIsCastleId(receiver) || !bIsCastleId(giver) || !flag) return 0;
    CPlace& r = GetPlaceById(receiver);
    CPlace& g = GetPlaceById(giver);
    if (r.GetSiegeEngines() >= ENGINE_CAP || g.GetSiegeEngines() == 0) return 0;
    const int amount = std::min(g.GetSiegeEngines(), ENGINE_CAP - r.GetSiegeEngines());
    g.SubSiegeEngines(amount);
    r.AddSiegeEngines(amount);
    return 1;
}

int bTopUpRice(int giver, int receiver) { return TopUpStore(giver, receiver, RICE); }
int bTopUpGold(int giver, int receiver) { return TopUpStore(giver, receiver, GOLD); }
int bTopUpCrossbows(int giver, int receiver) { return TopUpArms(giver, receiver, CROSSBOWS); }
int bTopUpWarHorses(int giver, int receiver) { return TopUpArms(giver, receiver, HORSES); }
