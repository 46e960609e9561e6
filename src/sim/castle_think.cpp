/*
 * Lets a castle act through its castellan in two passes, both of which run only while the world is
 * thinking. One turns spare war funds into soldiers and then buys morale, training and defence.
 * The other is a chain of early returns that runs from balancing stores, through moving the
 * castellan nearer his attack target and the viceroy steps, to even-month work and the test of
 * rebellion. The order of those returns decides which castles reach the later steps, so moving one
 * changes who may work or rebel.
 */
#include "sim/castle_think.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "sim/job_system.h"
#include "sim/library.h"
#include "sim/simulate.h"
#include "sim/spending.h"
#include "ui/message_text.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/player.h"
#include "world/route_search.h"
#include "world/world_constants.h"
#include "world/world_notices.h"

#include <algorithm>

namespace {

constexpr int NOTICE_SEAT_MOVED_TO_YOU = 10188;
constexpr int TALK_SEAT_MOVED = 10189;
constexpr int TEXT_SEAT_MOVED = 10190;
constexpr int NOTICE_CASTELLAN_MOVED = 10191;
constexpr int NOTICE_SPEAKER = 1073;

// Spares the protagonist's own superior from the rebellion test in DecideMonthly. Without a valid
// protagonist nobody is spared.
bool bIsProtagonistSuperior(int person) {
    const int protagonist = GetProtagonistId();
    return bIsPersonId(protagonist) && GetPerson(protagonist).GetSuperiorId() == person;
}

int OwnerForce(CCastle& c) { return c.GetOwnerForceIndex(); }

}  // namespace

void CastleThink(CCastle& castle) {
    if (bIsWorldThinking()) DecideMonthly(castle);
}
void CastleMonthlyThink(CCastle& castle) {
    if (bIsWorldThinking()) SpendMonthlyFunds(castle);
}

void SpendMonthlyFunds(CCastle& castle) {
    const int castellan = castle.GetHolderId();
    if (!castle.IsHeld() || castle.GetBattleFlag() || castellan == GetProtagonistId()) return;
    // A soldier costs 3 funds and one pass spends at most 10000. A shortfall of 1000 costs 3000; a
    // shortfall of 5000 would cost 15000, so 10000 is paid and 3333 soldiers come. As this starts
    // at 24000, at least 14000 is left for the purchases below.
    if (castle.GetWarFunds() >= 24000) {
        const int target = nGetSoldierTarget(castle);
        const int soldiers = castle.GetSoldiers();
        if (soldiers < target) {
            int n = 3 * (target - soldiers);
            n = std::min(n, castle.GetWarFunds() - 9000);
            n = std::min(n, 10000);
            castle.SubWarFunds(n);
            castle.AddSoldiers(n / 3);
        }
    }
    BuyMoraleTrainingAndDefence(castle);
}

void DecideMonthly(CCastle& castle) {
    const int id = castle.GetPlaceId();
    const int castellan = castle.GetHolderId();
    if (!bIsPersonId(castellan)) return;
    const int protagonist = GetProtagonistId();
    const bool residentProtagonist = castle.bIsHeldByResidentProtagonist() != 0;
    // Stands before the absence test, so stores are balanced even while the castellan is away or
    // with an army.
    if (!residentProtagonist) BalanceRiceAndGold(id);
    CPerson& c = GetPerson(castellan);
    if (c.IsAbsent() || c.bIsInArmy()) return;
    const int force = OwnerForce(castle);
    const int owner = castle.GetOwnerFactionId();
    const int protagonistFaction = GetProtagonistFactionId();
    const bool viceroy = c.GetClass() == 7;
    // For a force with a nonzero calc type outside the protagonist's faction, only the viceroy
    // steps run; moving, work and rebellion are passed over.
    if (bIsForceIdInRange(force) && GetForceByIndex(force).GetCalcType() != 0 && owner != protagonistFaction) {
        if (viceroy) RunViceroySteps(castle);
        return;
    }
    if (IsPlaceTargetedByArmy(id, FACTION_NONE)) return;
    if (residentProtagonist) {
        MoveCastellanForward(castle);
        return;
    }
    // A successful move returns at once, because the steps below would still be working on the
    // castle he has just left.
    if (bIsForceIdInRange(force) && force != GetProtagonistLordForce() && GetForceByIndex(force).GetStrategy() == 8 &&
        MoveCastellanForward(castle))
        return;
    if (viceroy) RunViceroySteps(castle);
    // The protagonist's home castle stops here even when another man holds it.
    if (bIsPersonId(protagonist) && GetPerson(protagonist).GetHomePlaceId() == id) return;
    // The viceroy flag was read earlier, so a promotion made here does not bring the viceroy steps
    // into the same call.
    if (GetMonth() % 2 == 0) {
        PromoteGovernorToViceroy(castle);
        CastellanWork(castle);
    }
    if (!bIsProtagonistSuperior(castellan) && !bIsArmyAtPlace(id)) CheckRebellion(castle);
}

int MoveCastellanForward(CCastle& castle) {
    const int id = castle.GetPlaceId();
    if (bIsArmyAtPlace(id)) return 0;
    // Read before the residents move, so that the notices name the man who left whatever happens
    // to the holder of this castle.
    const int castellan = castle.GetHolderId();
    const int t = GetAttackJobTargetPlace(castellan);
    if (!bIsCastleId(t)) return 0;
    const int s = ChooseSeatCastleNear(castle.GetOwnerFactionId(), t);
    if (!bIsCastleId(s)) return 0;
    MoveCastleResidents(id, s);
    const int protagonist = GetProtagonistId();
    if (castellan == protagonist) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(s), 0);
        WorldNotice(NOTICE_SEAT_MOVED_TO_YOU);
        WorldTalk(protagonist, TALK_SEAT_MOVED, NOTICE_SPEAKER);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(protagonist), 0);
        WorldText(TEXT_SEAT_MOVED);
        if (g_Navigator.sceneKind == SCENE_PLACE_VIEW) g_Navigator.SceneRefresh();
        else if (g_Navigator.sceneKind == SCENE_FACILITY) g_Shell.RequestSceneJump(DEST_PLACE_VIEW);
    } else {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(castellan), 2);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(s), 0);
        WorldNotice(NOTICE_CASTELLAN_MOVED);
    }
    return 1;
}

int ChooseSeatCastleNear(int faction, int t) {
    uint32_t ids[CASTLE_COUNT], costs[CASTLE_COUNT], farming[CASTLE_COUNT];
    int n = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        if (castle.GetOwnerFactionId() != faction) continue;
        const CountryRecord* country = GetCountryRecord(castle.GetCountryId());
        if (!country || country->seatCastle != c) continue;
        if (castle.GetScaleClass() < 2 || castle.IsHolderResident()) continue;
        if (IsPlaceTargetedByArmy(c, FACTION_NONE)) continue;
        // The cost is rounded up to days of 24: 240 makes 10 days and passes, 241 makes 11 and is
        // dropped.
        const uint32_t cost = nGetTravelCost(c, t);
        if (cost == ROUTE_COST_UNREACHED || (cost + 23) / 24 > 10) continue;
        ids[n] = static_cast<uint32_t>(c);
        costs[n] = cost;
        farming[n] = static_cast<uint32_t>(castle.GetFarming());
        ++n;
    }
    if (n == 0) return PLACE_NONE;
    if (n >= 2) {
        CMergeSorter sorter;
        sorter.Sort(1, static_cast<uint32_t>(n), CompareUnsignedForSort, costs, ids, farming);
        // This second sort decides the winner by farming. The earlier sort by travel cost matters
        // only between castles of equal farming, and only as long as the sorter keeps equal keys
        // in their order.
        sorter.Sort(0, static_cast<uint32_t>(n), CompareUnsignedForSort, farming, ids, costs);
    }
    return static_cast<int>(ids[0]);
}
