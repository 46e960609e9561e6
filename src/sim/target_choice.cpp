/*
 * Turns a job type into the target of that job, for commissions given by a client faction and for
 * orders given by a lord. Both entry points clear the two outputs, reject types outside their
 * range, and pass the type to a picker or a yes/no check. Answer then accepts a picked id only if
 * it is valid for its kind, so a picker can report failure by returning an invalid id. The return
 * value alone tells success, since a job without a target succeeds with both outputs still at
 * 65535.
 */
#include "sim/target_choice.h"

#include "sim/target_pickers.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"

namespace {

// Stays in an output that received no target. Callers must not read it as failure, because yes/no
// jobs return 1 with both outputs holding it.
constexpr uint32_t TARGET_NONE = 65535;

enum Kind { PLACE, FACTION, PERSON, ZONE, REGION, ROUTE, ITEM, GOODS };

// The same number can be valid for one kind and not for another: 50 passes as goods, which run
// from 0 to 99, but not as a zone, which ends at 15.
bool bIsValid(Kind kind, int id) {
    switch (kind) {
    case PLACE: return bIsValidPlaceId(id);
    case FACTION: return bIsValidFactionId(id);
    case PERSON: return bIsAnyPersonId(id);
    case ZONE: return id >= 0 && id < 16;
    case REGION: return bIsValidRegionIndex(id);
    case ROUTE: return bIsValidTradeRouteId(id);
    case ITEM: return bIsValidItemId(id);
    case GOODS: return id >= 0 && id < 100;
    }
    return false;
}

// Borrows the caller's two pointers and owns nothing, so it must not outlive the call. Both entry
// points check them for null before building it.
struct Answer {
    uint32_t* first;
    uint32_t* second;

    // Writes the first output only, and nothing at all when the id is invalid, so a failed pick
    // leaves 65535 in place. Pickers that yield two values are handed the pointers directly and
    // return their own result.
    int Id(Kind kind, int id) const {
        if (!bIsValid(kind, id)) return 0;
        *first = static_cast<uint32_t>(id);
        return 1;
    }
    static int YesNo(int yes) { return yes ? 1 : 0; }
};

// The attack jobs aim at the chosen castle itself, its commandery, its
// owner or its province, by type.
int AttackTarget(const Answer& out, int type, int castle) {
    // Catches a picker that found no castle before the place is looked up.
    if (!bIsValidPlaceId(castle)) return 0;
    CPlace& place = GetPlaceById(castle);
    // One chosen castle serves several job types: 29 takes its country, 31 its province, and 30,
    // 62 and 93 its owner. The rest, such as 28, 61 and 92, aim at the place itself.
    switch (type) {
    case 29: {
        const int country = place.GetCountryId();
        // Countries and provinces have no entry in Kind, so these two cases check and store the id
        // themselves.
        if (!bIsValidCountryId(country)) return 0;
        *out.first = static_cast<uint32_t>(country);
        return 1;
    }
    case 30:
    case 62:
    // If the place's owner id is not a valid faction, the job has no target and the result is 0.
    case 93: return out.Id(FACTION, place.GetOwnerFactionId());
    case 31: {
        const int province = place.GetProvince();
        if (!bIsValidProvinceId(province)) return 0;
        *out.first = static_cast<uint32_t>(province);
        return 1;
    }
    default: return out.Id(PLACE, castle);
    }
}

// Reads the job table by type, so it may be called only after the type has been range-checked, as
// both entry points do.
int Funds(int type) { return GetJobTypeRecord(type).funds; }

}  // namespace

// Chooses for a client faction, whose head and policy target steer many of the pickers. Returns 1
// when the job can be commissioned and 0 when it cannot.
int ChooseCommissionTargets(int type, int client, uint32_t* first, uint32_t* second) {
    // With a null output nothing is written at all; after this check even a rejected call leaves
    // both outputs at 65535.
    if (!first || !second) return 0;
    *first = *second = TARGET_NONE;
    // The client must be valid before GetFactionById is called for it, and the type must lie from
    // 28 to 104 before Funds reads its record.
    if (!bIsValidFactionId(client) || type < 28 || type > 104) return 0;
    const Answer out{first, second};
    CFaction& faction = GetFactionById(client);
    const int head = faction.GetHeadId();
    const int course = faction.GetPolicyTarget();
    const int f = Funds(type);
    switch (type) {
    case 28:
    case 61:
    case 92:
    case 29:
    case 30:
    case 62:
    case 93:
    // All eight attack types start from the same castle choice; AttackTarget then reduces it to
    // what the type needs.
    case 31: return AttackTarget(out, type, PickAttackCastle(client, head));
    // For a commission, type 49 depends on the client: forces survey castles, mountain bands
    // mountain forts and water bands sea forts. Any other client gets 0. Orders use separate types
    // for these, 15, 49 and 82.
    case 49:
        if (faction.IsForce()) return out.Id(PLACE, PickCastleToSurvey(client, head, course));
        if (faction.IsMountainBand()) return out.Id(PLACE, PickMountainFortToSurvey(client, head, course));
        if (faction.IsWaterBand()) return out.Id(PLACE, PickSeaFortToSurvey(client, head, course));
        return 0;
    case 50: return out.Id(PLACE, CheckSabotageTarget(client, head, f, course));
    case 51: return out.Id(PLACE, CheckRumourTarget(client, head, f, course));
    case 52: return out.Id(PLACE, CheckArsonTarget(client, head, f, course));
    case 34:
    // These pickers fill both outputs themselves, so their result does not go through Answer's
    // check.
    case 65: return PickEscortPerson(client, first, second);
    case 35: return PickFashionGoods(client, first, second);
    case 36: return PickTreasureSite(first, second);
    case 37:
    case 66: return PickValuables(client, first, second);
    case 39: return out.Id(PERSON, PickAssaultVictim(client));
    case 40:
    case 67: return out.Id(ROUTE, PickRouteToEscort(client));
    case 41:
    case 68: return out.Id(ROUTE, PickRouteToRaid(client));
    case 60: return out.Id(FACTION, PickFactionToWatch(client));
    case 70: return out.Id(PLACE, PickPortToBlock(client));
    case 72: return out.Id(PLACE, PickCoastToRaid(client));
    case 74: return out.Id(PLACE, PickPortToGuard(client));
    case 101: return out.Id(PLACE, PickRiceCastle(client, f));
    // Trade jobs need only a yes or no from the client's head and leave both outputs at 65535.
    case 95: return Answer::YesNo(CanSellRice(head));
    case 96: return Answer::YesNo(CanBuyRice(head, f));
    case 97: return Answer::YesNo(CanBuyWarHorses(head, f));
    case 98: return Answer::YesNo(CanBuyCrossbows(head, f));
    case 100: return Answer::YesNo(CanBuySiegeEngines(head, f));
    case 103: return out.Id(PLACE, PickDefenceSite(head, f));
    case 104: return out.Id(PLACE, PickBuildSite(head, f));
    // Types inside the range but without a case, such as 32 or 55, cannot be commissioned.
    default: return 0;
    }
}

// Chooses for an order from the lord, acting for the protagonist's faction. The proposed id is
// passed on only to the survey, sabotage, rumour and arson pickers; other types ignore it.
int ChooseOrderTargets(int type, int lord, uint32_t* first, uint32_t* second, int proposed) {
    if (!first || !second) return 0;
    *first = *second = TARGET_NONE;
    if (type < 0 || type > 118) return 0;
    const Answer out{first, second};
    // Unlike a commission's client, this faction is not checked here, so code that looks it up
    // directly must test it first.
    const int a = GetProtagonistFactionId();
    const int f = Funds(type);
    switch (type) {
    // These four types need no target and no check, so they always succeed.
    case 0:
    case 32:
    case 63:
    case 94: return 1;
    case 1: return Answer::YesNo(CanSellRice(lord));
    case 2: return Answer::YesNo(CanRaiseFunds(lord, f));
    case 3: return out.Id(PLACE, PickControlSite(lord, f));
    case 4: return out.Id(PLACE, PickFarmSite(lord, f));
    case 5: return out.Id(PLACE, PickMineSite(lord, f));
    case 6:
    // Several numbers often share one picker because the same work exists under more than one
    // type; the funds still come from the record of the exact type asked for.
    case 33:
    case 64: return Answer::YesNo(CanBuyRice(lord, f));
    case 7: return Answer::YesNo(CanBuyWarHorses(lord, f));
    case 8: return Answer::YesNo(CanBuyCrossbows(lord, f));
    case 9: return Answer::YesNo(CanBuySiegeEngines(lord, f));
    case 10:
    case 44:
    case 75: return out.Id(PLACE, PickTrainingSite(lord, f));
    case 11:
    case 45: return out.Id(PLACE, PickConscriptionSite(lord, f));
    case 12:
    case 46:
    case 79: return out.Id(PLACE, PickDefenceSite(lord, f));
    case 13:
    case 47:
    case 80: return out.Id(PLACE, PickBuildSite(lord, f));
    case 14:
    case 48:
    case 81:
    case 112: return Answer::YesNo(HasTalentToFind());
    case 15: return out.Id(PLACE, PickCastleToSurvey(a, lord, proposed));
    case 49: return out.Id(PLACE, PickMountainFortToSurvey(a, lord, proposed));
    case 82: return out.Id(PLACE, PickSeaFortToSurvey(a, lord, proposed));
    case 16:
    case 50:
    case 83: return out.Id(PLACE, CheckSabotageTarget(a, lord, f, proposed));
    case 17:
    case 51: return out.Id(PLACE, CheckRumourTarget(a, lord, f, proposed));
    case 18:
    case 52:
    case 84: return out.Id(PLACE, CheckArsonTarget(a, lord, f, proposed));
    case 19: return out.Id(FACTION, PickAllyForce(a, lord));
    case 53: return out.Id(FACTION, PickAllyMountainBand(a, lord));
    case 85: return out.Id(FACTION, PickAllyWaterBand(a, lord));
    case 20: return out.Id(FACTION, PickForceToBreakWith(a, lord));
    case 54: return out.Id(FACTION, PickMountainBandToBreakWith(a));
    case 86: return out.Id(FACTION, PickWaterBandToBreakWith(a));
    case 21: return out.Id(FACTION, PickForceToDominate(a, lord));
    case 22: return out.Id(FACTION, PickForceToServe(a, lord));
    case 55:
    case 87: return out.Id(FACTION, PickBandMaster(a, lord));
    case 23: return out.Id(FACTION, PickWarTarget(a, lord));
    case 56: return out.Id(FACTION, PickMountainWarTarget(a, lord));
    case 88: return out.Id(FACTION, PickWaterWarTarget(a, lord));
    case 24: return out.Id(FACTION, PickForceToReconcile(a, lord, f));
    case 57:
    case 89: return out.Id(FACTION, PickBandToReconcile(a, lord, f));
    case 25:
    case 58:
    case 90: return out.Id(FACTION, PickGoodwillTarget(a, lord, f));
    case 26: return out.Id(PLACE, PickCourtTown(lord, f));
    case 27:
    case 59:
    case 91:
    case 113: return out.Id(PERSON, PickRecruit());
    case 28:
    case 29:
    case 30:
    case 31:
        // The head is fetched only when the protagonist's faction is valid; otherwise PERSON_NONE
        // is passed.
        return AttackTarget(out, type,
                            PickAttackCastle(a, bIsValidFactionId(a) ? GetFactionById(a).GetHeadId() : PERSON_NONE));
    case 37:
    case 66: return PickValuables(a, first, second);
    case 38: return Answer::YesNo(NeedsProvisions(lord));
    case 42:
    case 73: return PickRouteToNegotiate(a, first, second);
    case 43: return out.Id(PERSON, PickTraitor());
    case 60: return out.Id(FACTION, PickFactionToWatch(a));
    // Orders pick the fort from the lord's view, whereas commissions use PickAttackCastle for
    // these types. Type 61 then aims at the fort and 62 at its owner; 92 and 93 do the same for
    // sea forts.
    case 61:
    case 62: return AttackTarget(out, type, PickMountainFortToAttack(lord));
    case 92:
    case 93: return AttackTarget(out, type, PickSeaFortToAttack(lord));
    case 69: return out.Id(PLACE, PickShipsToSeize(lord));
    case 71: return out.Id(ZONE, PickPirateZone(lord));
    case 72: return out.Id(PLACE, PickCoastToRaid(a));
    case 76: return out.Id(PLACE, PickSmallBoatYard(lord, f));
    case 77: return out.Id(PLACE, PickLargeShipYard(lord, f));
    case 78: return out.Id(PLACE, PickIroncladYard(lord, f));
    // Type 98 asks a different question here than in a commission: whether the branch can buy
    // crossbows, not whether the client's head can.
    case 98: return Answer::YesNo(CanBranchBuyCrossbows(lord, f));
    case 99: return Answer::YesNo(CanBranchSellCrossbows(lord));
    case 102: return out.Id(FACTION, PickFundsRecipient(lord, f));
    case 105: return out.Id(PLACE, PickInvestmentTown(lord, f));
    case 106: return out.Id(PERSON, PickGiftRecipient(lord, f));
    case 107: return out.Id(FACTION, PickLordToLeave(lord));
    case 108: return Answer::YesNo(CanLend(lord, f));
    case 109: return Answer::YesNo(HasDebtorToCollect(lord));
    case 110: return out.Id(REGION, PickSurveyRegion(lord));
    case 111: return PickGoodsToCarry(lord, first, second);
    case 114: return out.Id(PLACE, PickPromotionBranch(lord, f));
    case 115: return out.Id(ITEM, PickPeddlingItem());
    case 116: return out.Id(GOODS, PickGoodsToBuy(lord, f));
    case 117: return out.Id(ITEM, PickTreasureToBuy(lord, f));
    case 118: return PickTreasureSale(lord, first, second);
    // Some types that can be commissioned, such as 34, 95 and 101, have no case here and return 0
    // as orders.
    default: return 0;
    }
}
