#include "siege/siege.h"

#include "world/army_table.h"
#include "world/place.h"

// The end of a siege as far as the armies go: each army still marching on the
// place learns the result; the defenders' army is dissolved into its place,
// the others go home (an army that cannot fight, or beaten attackers without
// a commander, is dissolved); the place is no longer besieged.
void EndSiege(CWarRecord* record) {
    if (!record || !record->bIsInUse()) return;
    if (g_CurrentSiege == record) g_CurrentSiege = nullptr;
    const int camp = record->GetDecidedCamp();
    const int place = record->GetPlaceId();
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        CArmy* army = record->GetSideArmy(side);
        if (!army || !army->IsActive()) continue;
        army->SetResult(camp == WAR_CAMP_NONE                  ? ARMY_RESULT_DRAWN
                        : GetSiegeCampOfSide(side) == camp     ? ARMY_RESULT_WON
                                                               : ARMY_RESULT_LOST);
        const int kind = side == 0 ? ORDER_BESIEGE : ORDER_ATTACK_PLACE;
        const bool concerned = army->GetOrderKind() == kind && army->GetTargetPlaceId() == place;
        // The army stops besieging the place.
        army->ClearMoveTarget(1);
        if (!concerned) continue;
        if (side == 0 || record->GetState() == WAR_STATE_ATTACKERS_GONE || !army->bIsFit()) army->Dissolve();
        else army->ReturnHome();
    }
    if (bIsValidPlaceId(place)) GetPlaceById(place).SetBattleFlag(0);
    record->Clear();
    RefreshAfterSiegeChange();
}
