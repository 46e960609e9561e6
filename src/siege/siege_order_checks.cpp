// The checks of the council's orders and of where a side may stand: each
// refusal has its own code, which the siege screen explains in a tooltip.
#include "siege/siege.h"

#include "world/army_table.h"
#include "world/id_lists.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "worldmap/relief_requests.h"

#include <algorithm>

namespace {

constexpr uint8_t kDailyAskedTalks = 1 << 0, kDailyRefusedRelief = 1 << 1, kDailyAskedWithdrawal = 1 << 2;

}  // namespace

// Zero means allowed; otherwise the first failing test gives the code, so the order of the tests
// decides which reason is reported.
int nCanNegotiate(const CWarRecord& record, int side) {
    if (record.IsNavalAttack()) return 1;
    const int camp = GetSiegeCampOfSide(side);
    if (camp == WAR_CAMP_NONE) return 2;
    if (record.Header().bTalksHeldToday(camp)) return 3;
    if (record.Header().dailyFlags & kDailyAskedTalks) return 4;
    return 0;
}

int nCanRequestRelief(const CWarRecord& record, int side) {
    if (record.IsNavalAttack()) return 1;
    const int camp = GetSiegeCampOfSide(side);
    if (camp == WAR_CAMP_NONE) return 2;
    if (record.Header().bReliefRequested(camp)) return 3;
    if (record.Header().dailyFlags & kDailyRefusedRelief) return 4;
    // The search for places comes after the simple flag tests, and only its count is used, so no
    // output list is passed.
    if (nListReliefPlaces(1, GetArmyByIndex(0), nullptr, PLACE_NONE) <= 0) return 5;
    return 0;
}

int nCanWithdraw(const CWarRecord& record, int side) {
    if (record.IsNavalAttack()) return 1;
    // Only the defenders need somewhere to go; the other sides skip the refuge test and can never
    // get code 2.
    if (side == 0) {
        const int place = record.GetPlaceId();
        const int owner = GetPlaceById(place).GetOwnerFactionId();
        static uint32_t refuges[PLACE_COUNT];
        int n = 0;
        // A castle needs an own castle it can reach, while a fort looks among all places of its
        // owner. Without a valid owner n stays 0.
        if (bIsValidFactionId(owner))
            n = bIsCastleId(place) ? nListOwnCastlesReachable(place, refuges, FactionIdToForceIndex(owner), 56, 65535)
                                   : QueryPlaces(refuges, 0, nullptr, owner, COUNTRY_NONE, PROVINCE_ANY);
        n = CompactIdList(refuges, static_cast<uint32_t>(place), std::max(n, 0));
        if (n <= 0) return 2;
    }
    if (record.Header().dailyFlags & kDailyAskedWithdrawal) return 3;
    return 0;
}

int bCanAttackWork(const CWarRecord& record, int side, int work) {
    const WarHeaderRecord& h = record.Header();
    const bool defends = side == 0;
    const bool standing = h.IsWorkPresent(work) && h.GetWork(work) > 0;
    switch (work) {
    case AREA_MAIN_GATE: return standing ? 1 : 0;
    case AREA_BACK_GATE: {
        if (!standing) return 0;
        if (defends) return 1;
        const CArmy* army = record.GetSideArmy(side);
        if (!army) return 0;
        // The route sits in bits 1 and 2 of the state word, so a word of 4 gives 2. Route 1 fits
        // mountain forts and castles with foothold 1 or 2, route 2 fits sea forts and castles with
        // foothold 0; other values are refused.
        const int route = (army->Record().state.word >> 1) & 3;
        const int place = record.GetPlaceId();
        // The -1 keeps forts from matching a castle's foothold, so they pass only by their own id
        // test.
        const int foothold = bIsCastleId(place) ? GetPlaceById(place).GetFoothold() : -1;
        if (route == 1) return (foothold == 1 || foothold == 2 || bIsMountainFortId(place)) ? 1 : 0;
        if (route == 2) return (foothold == 0 || bIsSeaFortId(place)) ? 1 : 0;
        return 0;
    }
    case AREA_FOURTH_BAILEY:
    case AREA_THIRD_BAILEY:
    case AREA_SECOND_BAILEY: return IsFrontWork(record, work);
    // The defenders may name the keep even while outer works stand; attackers must have cleared
    // the main route first.
    case AREA_MAIN_KEEP: return defends ? 1 : IsFrontWork(record, work);
    case AREA_RING: return defends ? 0 : 1;
    default: return 0;
    }
}
