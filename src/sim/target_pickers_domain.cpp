// The pickers of the jobs that build up a domain or keep it supplied: which
// of the lord's strongholds most needs order, farmland, mines, training,
// soldiers, repairs, size or ships, whether his home can pay for a purchase,
// and the merchant house's own checks.
#include "sim/target_pickers.h"

#include "engine/base.h"
#include "sim/random_alt.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Nothing can score higher than this in PickSite, so a site that has it can only tie with another
// that has it, and then the even draw decides.
constexpr uint32_t TOP_SCORE = 4294967295u;
// The same ceiling is tested against war funds and against provisions, and by equality, so a stock
// of 9999998 still counts as having room.
constexpr int GOLD_FULL = 9999999;
constexpr int ARMS_FULL = 60000;
constexpr int ENGINES_FULL = 6000;

// Gives null both for an id that is no person and for a person without a valid home, so callers
// test the pointer before they read from it.
CPlace* HomeOf(int lord) {
    if (!bIsAnyPersonId(lord)) return nullptr;
    const int home = GetAnyPersonById(lord).GetHomePlaceId();
    return bIsValidPlaceId(home) ? &GetPlaceById(home) : nullptr;
}

int FactionOf(int lord) { return bIsAnyPersonId(lord) ? GetAnyPersonById(lord).GetFactionId() : FACTION_NONE; }
bool bIsForceLord(int lord) { return bIsForceFactionId(FactionOf(lord)); }
bool bIsHouseLord(int lord) { return bIsMerchantHouseFactionId(FactionOf(lord)); }

// Leaves the home out because the pickers try it first, on its own. When the lord has no home, the
// places he holds are all returned.
std::vector<int> OtherPlaces(int lord) {
    // Nobody holds the places without a holder.
    if (!bIsPersonId(lord)) return {};
    // One slot for each place id, which is the most a list without repeats can need.
    uint32_t list[PLACE_COUNT];
    const int n = QueryPlacesOfLord(lord, list, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    const CPlace* home = HomeOf(lord);
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        if (!home || static_cast<int>(list[i]) != home->GetPlaceId()) out.push_back(static_cast<int>(list[i]));
    return out;
}

using Filter = std::function<bool(CPlace&, bool home)>;
using Score = std::function<uint32_t(CPlace&)>;

// The lord's home when it qualifies; otherwise the best of his other places
// (an equal score replaces the best on an even draw).
int PickSite(int lord, const Filter& passes, const Score& score) {
    // The home is never scored: passing the filter is enough to win over a needier place. Only
    // this call hands the filter true, so a filter can set other terms for the home.
    if (CPlace* home = HomeOf(lord); home && passes(*home, true)) return home->GetPlaceId();
    int best = PLACE_NONE;
    uint32_t bestScore = 0;
    for (int id : OtherPlaces(lord)) {
        CPlace& place = GetPlaceById(id);
        if (!passes(place, false)) continue;
        const uint32_t s = score(place);
        // Scores of 40, 55 and 55 end with the second or third place, at even odds. The PLACE_NONE
        // test takes the first candidate outright; without it, one scoring 0 would tie with the
        // starting score and be dropped half the time.
        if (best == PLACE_NONE || s > bestScore || (s == bestScore && Chance(50))) {
            best = id;
            bestScore = s;
        }
    }
    return best;
}

bool bIsCastle(CPlace& p) { return p.GetPlaceKind() == PLACE_KIND_CASTLE; }
CCastle& AsCastle(CPlace& p) { return GetCastleById(p.GetPlaceId()); }

// The home must be a sea fort and must hold the funds, even when another fort gets the ships; the
// other forts' funds are not looked at. They are not scored either: the first that fits wins, in
// the order of the query.
int PickYard(int lord, int funds, int limit, int (*raw)(CSeaFort&)) {
    CPlace* home = HomeOf(lord);
    if (!home || !bIsSeaFortId(home->GetPlaceId()) || home->GetWarFunds() < funds) return PLACE_NONE;
    auto fits = [&](int id) {
        // The id test has to come first, since the lord's other places may be of another kind and
        // the sea fort lookup needs a sea fort id.
        return bIsSeaFortId(id) && !GetPlaceById(id).GetBattleFlag() && raw(GetSeaFortById(id)) < limit;
    };
    if (fits(home->GetPlaceId())) return home->GetPlaceId();
    for (int id : OtherPlaces(lord))
        if (fits(id)) return id;
    return PLACE_NONE;
}

CWaterBand* WaterBandOf(int lord) {
    const int f = FactionOf(lord);
    return bIsWaterBandFactionId(f) ? &GetWaterBandTable().GetBand(FactionIdToWaterBandIndex(f)) : nullptr;
}

// Copes with a lord who has no house, so callers may ask for the branch before they test the
// house. They still compare the result with BRANCH_COUNT before using it as an index.
int BranchOf(int lord) {
    CMerchantHouse* house = GetLordHouse(lord);
    return house ? house->nFindBranchOfManager(lord) : BRANCH_NONE;
}

bool bHeadIsHomeAndSafe(int faction) { return bIsHeadAvailable(faction) != 0; }

}  // namespace

CMerchantHouse* GetLordHouse(int lord) {
    const int f = FactionOf(lord);
    return bIsMerchantHouseFactionId(f) ? &GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(f)) : nullptr;
}

// Looks at the protagonist's work at the moment of the call, whichever lord the picker was asked
// about.
int bIsProtagonistWorkKindIn(std::initializer_list<int> kinds) {
    const int kind = GetProtagonistTable().State().workKind;
    for (int k : kinds)
        if (k == kind) return 1;
    return 0;
}

int PickControlSite(int lord, int funds) {
    return PickSite(
        lord,
        [&](CPlace& p, bool) {
            // The kind is tested first because AsCastle looks the place up as a castle. Each
            // candidate must hold the funds itself; the home does not pay for the others.
            return bIsCastle(p) && !p.GetBattleFlag() && AsCastle(p).GetControl() < 96 && p.GetWarFunds() >= funds;
        },
        [](CPlace& p) { return static_cast<uint32_t>(100 - AsCastle(p).GetControl()); });
}

int PickFarmSite(int lord, int funds) {
    return PickSite(
        lord,
        [&](CPlace& p, bool) {
            // Farming must be at least 9 below the base yield: with a yield of 60, 51 passes and
            // 52 does not.
            return bIsCastle(p) && !p.GetBattleFlag() && AsCastle(p).GetFarming() + 9 <= AsCastle(p).GetBaseYield() &&
                   p.GetWarFunds() >= funds;
        },
        [](CPlace& p) {
            const int room = AsCastle(p).GetBaseYield() - AsCastle(p).GetFarming();
            // Barely farmed land goes ahead of mere room: farming 20 of 40 gets the top score,
            // while 30 of 100 scores only 70. A room of exactly 9 passes the filter but scores
            // just 9.
            return room > 9 && AsCastle(p).GetFarming() < 21 ? TOP_SCORE : static_cast<uint32_t>(room);
        });
}

int PickMineSite(int lord, int funds) {
    // A castle without a row counts as having a maximum of 0, which the filter then turns away.
    auto most = [](CPlace& p) { return AsCastle(p).Row() ? AsCastle(p).Row()->mineMaximum : 0; };
    return PickSite(
        lord,
        [&](CPlace& p, bool) {
            // The zero test keeps out castles that cannot be mined. The rest need room for 5 more:
            // with a maximum of 30, mining 25 passes and 26 does not.
            return bIsCastle(p) && !p.GetBattleFlag() && most(p) != 0 && AsCastle(p).GetMining() + 5 <= most(p) &&
                   p.GetWarFunds() >= funds;
        },
        [&](CPlace& p) {
            const int room = most(p) - AsCastle(p).GetMining();
            return room > 9 && AsCastle(p).GetMining() < 21 ? TOP_SCORE : static_cast<uint32_t>(room);
        });
}

// There is no test of the kind of place, so a stronghold need not be a castle. Training must be 90
// or less and the garrison at least 1000 strong; the least trained scores highest, 40 giving 60
// and 90 giving 10.
int PickTrainingSite(int lord, int funds) {
    return PickSite(
        lord, [](CPlace& p, bool) { return !p.GetBattleFlag() && p.GetTraining() < 91 && p.GetSoldiers() >= 1000; },
        [](CPlace& p) { return static_cast<uint32_t>(100 - p.GetTraining()); });
}

// Lords of other kinds of faction are turned away before their places are looked at.
int PickConscriptionSite(int lord, int funds) {
    const int f = FactionOf(lord);
    if (!bIsForceFactionId(f) && !bIsMountainBandFactionId(f)) return PLACE_NONE;
    return PickSite(
        lord,
        [&](CPlace& p, bool home) {
            if (p.GetBattleFlag() || p.GetWarFunds() < funds) return false;
            // Places other than the home stop at 25000 soldiers, so the subtraction in the score
            // cannot drop below 25000 and wrap round as an unsigned number.
            if (!home) return p.GetSoldiers() <= 25000;
            if (p.GetSoldiers() > 40000) return false;
            // A home with 25000 to 40000 soldiers passes three times in four. The draw is made
            // only in that range, and when it fails the search goes on to the other places.
            return p.GetSoldiers() < 25000 || Chance(75);
        },
        [](CPlace& p) { return static_cast<uint32_t>(50000 - p.GetSoldiers()); });
}

int PickDefenceSite(int lord, int funds) {
    if (bIsHouseLord(lord)) return PLACE_NONE;
    return PickSite(
        lord,
        [&](CPlace& p, bool) {
            // Defence must be more than 20 short of its maximum: with a maximum of 100, 79 passes
            // and 80 does not.
            return !p.GetBattleFlag() && p.GetDefence() + 20 < p.nGetMaxDefence() && p.GetWarFunds() >= funds;
        },
        [](CPlace& p) {
            const int room = p.nGetMaxDefence() - p.GetDefence();
            // A weak place outranks a roomier one: defence 30 of 60 gets the top score, while 40
            // of 200 scores 160.
            return room > 19 && p.GetDefence() < 31 ? TOP_SCORE : static_cast<uint32_t>(room);
        });
}

int PickBuildSite(int lord, int funds) {
    if (bIsHouseLord(lord)) return PLACE_NONE;
    return PickSite(
        lord,
        [&](CPlace& p, bool) {
            // Scale must be at least 4 below its maximum: with a maximum of 10, 6 passes and 7
            // does not.
            return !p.GetBattleFlag() && p.GetScale() + 3 < p.nGetMaxScale() && p.GetWarFunds() >= funds;
        },
        [](CPlace& p) { return static_cast<uint32_t>(p.nGetMaxScale() - p.GetScale()); });
}

int PickSmallBoatYard(int lord, int funds) {
    // The limit is exclusive, so a yard with a raw count of 45000 still passes.
    return PickYard(lord, funds, 45001, [](CSeaFort& s) { return s.GetShipsRaw(); });
}

// The band must be able to build the ships before any yard is looked at; a lord outside the water
// bands has no band and gets PLACE_NONE.
int PickLargeShipYard(int lord, int funds) {
    CWaterBand* band = WaterBandOf(lord);
    if (!band || !band->CanBuildLargeShips()) return PLACE_NONE;
    return PickYard(lord, funds, 49501, [](CSeaFort& s) { return s.GetLargeShipsRaw(); });
}

int PickIroncladYard(int lord, int funds) {
    CWaterBand* band = WaterBandOf(lord);
    if (!band || !band->CanBuildIronclads()) return PLACE_NONE;
    return PickYard(lord, funds, 49501, [](CSeaFort& s) { return s.GetIroncladsRaw(); });
}

int CanSellRice(int lord) {
    CPlace* home = HomeOf(lord);
    // The home keeps a reserve above its garrison: with 8000 soldiers it needs 18000 provisions.
    // Full war funds rule the sale out.
    return bIsForceLord(lord) && home && home->GetWarFunds() != GOLD_FULL &&
                   home->GetProvisions() >= home->GetSoldiers() + 10000
               ? 1
               : 0;
}

int CanRaiseFunds(int lord, int funds) {
    CPlace* home = HomeOf(lord);
    return home && home->GetWarFunds() >= funds && home->GetWarFunds() != GOLD_FULL ? 1 : 0;
}

int CanBuyRice(int lord, int funds) {
    CPlace* home = HomeOf(lord);
    return !bIsHouseLord(lord) && home && home->GetWarFunds() >= funds && home->GetProvisions() != GOLD_FULL ? 1 : 0;
}

namespace {
// The member pointer names the stock to compare, so one check serves horses, crossbows and siege
// engines. The home must be a castle and able to pay, and the stock must not stand at its ceiling.
int CanBuyArms(int lord, int funds, int (CPlace::*held)() const, int full) {
    CPlace* home = HomeOf(lord);
    return bIsForceLord(lord) && home && bIsCastle(*home) && home->GetWarFunds() >= funds && (home->*held)() != full
               ? 1
               : 0;
}
}  // namespace

int CanBuyWarHorses(int lord, int funds) { return CanBuyArms(lord, funds, &CPlace::GetWarHorses, ARMS_FULL); }
int CanBuyCrossbows(int lord, int funds) { return CanBuyArms(lord, funds, &CPlace::GetCrossbows, ARMS_FULL); }
int CanBuySiegeEngines(int lord, int funds) { return CanBuyArms(lord, funds, &CPlace::GetSiegeEngines, ENGINES_FULL); }

int CanBranchBuyCrossbows(int lord, int funds) {
    CMerchantHouse* house = GetLordHouse(lord);
    if (!house) return 0;
    // Buying looks at the house's main branch, whichever branch the lord manages; selling looks at
    // the lord's own.
    const int main = house->GetMainBranch();
    return house->GetBranchFunds(main) >= funds && house->GetBranchAmount2(main) != 1000000 ? 1 : 0;
}

int CanBranchSellCrossbows(int lord) {
    CMerchantHouse* house = GetLordHouse(lord);
    const int branch = BranchOf(lord);
    if (!house || branch >= BRANCH_COUNT) return 0;
    // The branch needs at least 50 in stock and funds below 1997000.
    return house->GetBranchFunds(branch) < 1997000 && house->GetBranchAmount2(branch) > 49 ? 1 : 0;
}

// Needs a lender and a borrower: the lord's own branch must hold the sum, and then one suitable
// force is enough for a yes.
int CanLend(int lord, int funds) {
    CMerchantHouse* house = GetLordHouse(lord);
    const int branch = BranchOf(lord);
    if (!house || branch >= BRANCH_COUNT || house->GetBranchFunds(branch) < funds) return 0;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CFaction& force = GetFactionById(f);
        // The head is asked about last, and his id is used below only once he is known to be
        // available.
        if (!force.IsActive() || force.GetFunds() >= 60000 || !bHeadIsHomeAndSafe(f)) continue;
        const int home = GetAnyPersonById(force.GetHeadId()).GetHomePlaceId();
        if (bIsValidPlaceId(home) && GetPlaceById(home).GetWarFunds() < 9940000) return 1;
    }
    return 0;
}

int HasDebtorToCollect(int lord) {
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CFaction& force = GetFactionById(f);
        if (force.IsActive() && force.GetFunds() != 0 && bHeadIsHomeAndSafe(f)) return 1;
    }
    return 0;
}

// Returns the id of a force's faction, not of a person. Candidates trade with the house, have a
// dominance of 500 or less and get a friendship level below 2 from it.
int PickLordToLeave(int lord) {
    CMerchantHouse* house = GetLordHouse(lord);
    if (!house) return FACTION_NONE;
    const int houseIndex = FactionIdToMerchantHouseIndex(FactionOf(lord));
    const int houseFaction = FactionOf(lord);
    std::vector<int> found;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CFaction& force = GetFactionById(f);
        if (!force.IsActive() || !GetForceByIndex(f).bTradesWithHouse(houseIndex)) continue;
        if (force.nGetDominance() >= 501 || GetFactionById(houseFaction).GetFriendshipLevel(f) >= 2) continue;
        if (bHeadIsHomeAndSafe(f)) found.push_back(f);
    }
    return found.empty() ? FACTION_NONE : found[RandAlt(static_cast<int32_t>(found.size()))];
}

int PickSurveyRegion(int lord) {
    CMerchantHouse* house = GetLordHouse(lord);
    // 20 is the answer for no region, as the real ones run from 0 to 14.
    if (bIsProtagonistWorkKindIn({5})) return 20;
    std::vector<int> found;
    for (int r = 0; r < 15; ++r) {
        if (house && house->HasBranchInRegion(r)) continue;
        bool running = false;
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
            running |= GetTownById(t).GetRegion() == r && GetTownById(t).GetCounter16() != 0;
        if (!running) found.push_back(r);
    }
    return found.empty() ? 20 : found[RandAlt(static_cast<int32_t>(found.size()))];
}
