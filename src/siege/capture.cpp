/*
 * Applies the conquest of a place by an army. CapturePlace reads the old owner, old holder and
 * army base first, then moves the ranking yield and counts job progress while the place still has
 * its old holder. When the owner differs, it works out who takes the place over, settles prisoners
 * and holder, and cuts the stocks. Job and ending checks follow, then the loser's reorganisation
 * and the armies heading home there. The steps share the world tables, so their order decides
 * which values the later ones see.
 */
#include "siege/siege.h"

#include "engine/base.h"
#include "shell/ending_checks.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/id_lists.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_progress.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/sorted_lists.h"
#include "world/succession.h"

#include <algorithm>

namespace {

int HeadOfFaction(int faction) {
    return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
}

// The person's ranking-board row; null when he has none.
CRankingEntry* RankingRowOf(int person) {
    // The pointer leads into the board itself, so SetValue through it changes the live row. The
    // first row with the person wins.
    for (int i = 0; i < RANKING_ENTRY_COUNT; ++i)
        if (GetRankingEntryByIndex(i).GetPersonId() == person) return &GetRankingEntryByIndex(i);
    return nullptr;
}

// 30 % to 50 % of the value survive a storm, not below the floor.
int Cut(int value, int floor) { return std::max((Rand(21) + 30) * value / 100, floor); }

// newOwner is the owner of the conquering army, which can differ from the force that ends up with
// the castle.
void CutStocks(CPlace& place, int placeId, int newOwner) {
    if (bIsCastleId(placeId)) {
        int floor = 1000;
        if (bIsForceFactionId(newOwner)) floor = std::clamp(GetFactionById(newOwner).nGetPower(), 1000, 5000);
        place.SetSoldiers(Cut(place.GetSoldiers(), floor));
    } else if (bIsMountainFortId(placeId)) {
        place.SetSoldiers(Cut(place.GetSoldiers(), 1000));
    } else {
        // Whatever is neither castle nor mountain fort is taken for a sea fort here; CapturePlace
        // turns towns away beforehand. Ships are cut in place of soldiers.
        CSeaFort& fort = GetSeaFortById(placeId);
        fort.SetShips(Cut(fort.GetShips(), 100));
        fort.SetLargeShips(Cut(fort.GetLargeShips(), 0));
        fort.SetIronclads(Cut(fort.GetIronclads(), 0));
    }
    place.SetMorale(std::max(place.GetMorale(), 50 + Rand(10)));
    place.SetTraining(std::max(place.GetTraining(), 30 + Rand(10)));
    place.SetProvisions(Cut(place.GetProvisions(), 5000));
    place.SetWarFunds(Cut(place.GetWarFunds(), 1000));
    if (!bIsCastleId(placeId)) return;
    CCastle& castle = GetCastleById(placeId);
    // The Sub methods take the loss, so the survivors from Cut are subtracted from the present
    // number.
    castle.SubWarHorses(castle.GetWarHorses() - Cut(castle.GetWarHorses(), 0));
    castle.SubCrossbows(castle.GetCrossbows() - Cut(castle.GetCrossbows(), 0));
    castle.SubSiegeEngines(castle.GetSiegeEngines() - Cut(castle.GetSiegeEngines(), 0));
    castle.SetPopulation(std::max(castle.GetPopulation() - (1 + Rand(3)), 1));
    castle.SetFarming(std::max((80 + Rand(16)) * castle.GetFarming() / 100, 1));
    // Control is turned round: a place held firmly by the loser resists the winner. Control 20
    // gives 70 to 85; control 80 gives 10 to 25 and is raised to 40. The cap of 100 matters for
    // old values below 5.
    castle.SetControl(std::max(std::min(std::max(90 - castle.GetControl(), 0) + Rand(16), 100), 40));
    castle.SetMining((85 + Rand(16)) * castle.GetMining() / 100);
}

// Whether a captured holder's job target is the place: the commandery, the
// new owner or the province, by the job's type.
bool bJobTargetsCapture(const CPerson& p, int placeId, int newOwner) {
    const CPlace& place = GetPlaceById(placeId);
    switch (p.GetJobType()) {
    case 29: return p.GetJobTarget() == place.GetCountryId();
    case 30:
    case 62:
    case 93: return p.GetJobTarget() == newOwner;
    case 31: return p.GetJobTarget() == place.GetProvince();
    default: return false;
    }
}

// A force is checked together with its master, since the gain may complete the master's realm too.
// A band is checked for its own forts, and then the force it supports, which may just have
// received the castle.
void RunEndingChecks(int newOwner, int supported) {
    if (bIsForceFactionId(newOwner)) {
        CheckUnificationEnding(newOwner);
        const int master = GetFactionById(newOwner).GetMasterForce();
        if (bIsForceFactionId(master)) CheckUnificationEnding(master);
        return;
    }
    if (bIsMountainBandFactionId(newOwner)) CheckMountainFortsEnding(newOwner);
    else if (bIsWaterBandFactionId(newOwner)) CheckSeaFortsEnding(newOwner);
    else return;
    if (bIsForceFactionId(supported)) CheckUnificationEnding(supported);
}

}  // namespace

// Must run before the holder changes and before CutStocks lowers farming, because both are read
// from the place as it stands. The leader's row stops at 60000 and the holder's at 0; a person
// without a row is passed over.
void MoveRankingYield(int placeId, int leader, int skipHolder) {
    if (leader >= OFFICER_COUNT || !bIsCastleId(placeId)) return;
    const int farming = GetCastleById(placeId).GetFarming();
    if (CRankingEntry* row = RankingRowOf(leader)) row->SetValue(std::min(row->GetValue() + farming, 60000));
    if (skipHolder) return;
    if (CRankingEntry* row = RankingRowOf(GetPlaceById(placeId).GetHolderId()))
        row->SetValue(std::max(row->GetValue() - farming, 0));
}

void CapturePlace(CWarRecord* record, int placeId, CArmy* army) {
    if (!bIsValidPlaceId(placeId) || bIsTownId(placeId) || !army) return;
    CPlace& place = GetPlaceById(placeId);
    const int oldOwner = place.GetOwnerFactionId();
    const int newOwner = army->GetOwnerFactionId(0);
    const int oldHolder = place.GetHolderId();
    const int base = army->Record().state.place;
    int baseHolder = bIsValidPlaceId(base) ? GetPlaceById(base).GetHolderId() : PERSON_NONE;
    const int leader = army->GetCommander();
    const int me = GetProtagonistId();
    // The protagonist losing his seat loses its farming value on the board
    // once, here; the yield's move below leaves his row alone, since taking
    // it there too would count the one loss twice.
    bool holderRowTaken = false;
    if (oldHolder == me && bIsPersonId(me)) {
        CPerson& p = GetPerson(me);
        if (bJobTargetsCapture(p, placeId, newOwner)) p.nSubJobResult(1);
        if (bIsCastleId(placeId) && GetRankingEntryByIndex(0).IsValid()) {
            if (CRankingEntry* row = RankingRowOf(me))
                row->SetValue(std::max(row->GetValue() - GetCastleById(placeId).GetFarming(), 0));
            holderRowTaken = true;
        }
    }
    MoveRankingYield(placeId, leader, holderRowTaken ? 1 : 0);
    bool credited = false;
    // Credit is detected by comparing the job result before and after the count. It later decides
    // whether the protagonist's side may keep the place.
    if (bIsPersonId(baseHolder)) {
        const int before = GetPerson(baseHolder).GetJobResult();
        CountAttackJobProgress(baseHolder, placeId, nullptr, 0);
        credited = GetPerson(baseHolder).GetJobResult() > before;
    }
    int supported = FACTION_NONE;
    if (oldOwner != newOwner) {
        // While this stays FACTION_NONE nobody takes the place over: prisoners and holder are left
        // alone, yet the stocks are still cut below.
        int finalOwner = FACTION_NONE;
        if (GetFactionKind(newOwner) == GetFactionKind(oldOwner)) {
            finalOwner = newOwner;
        } else {
            if (bIsCastleId(placeId) && bIsValidFactionId(newOwner)) {
                supported = GetFactionById(newOwner).GetSupportedForce();
                if (bIsForceFactionId(supported)) {
                    finalOwner = supported;
                    baseHolder = HeadOfFaction(supported);
                }
            }
            if (army->nGetIndex() == 0) {
                g_MessageText.SetPlaceArg(static_cast<uint32_t>(placeId), 0);
                g_MessageText.SetAffiliationArg(
                    static_cast<uint32_t>(bIsValidFactionId(finalOwner) ? finalOwner : newOwner), 0);
                TalkText(g_MessageText.GetText(bIsValidFactionId(finalOwner) ? 11137 : 11136), nullptr);
            }
        }
        if (bIsValidFactionId(finalOwner)) {
            SettlePrisoners(record, placeId, leader, baseHolder);
            // The head of the final owner holds the place by default. A base holder of class 7
            // gets it instead if his home lies in the same province; if he is the protagonist or
            // the protagonist's superior, the job credit decides in place of the province.
            int newHolder = HeadOfFaction(finalOwner);
            if (bIsPersonId(baseHolder) && GetPerson(baseHolder).GetClass() == 7) {
                const bool mine = baseHolder == me || (bIsPersonId(me) && GetPerson(me).GetSuperiorId() == baseHolder);
                const int home = GetPerson(baseHolder).GetHomePlaceId();
                const bool sameProvince =
                    bIsValidPlaceId(home) && GetPlaceById(home).GetProvince() == place.GetProvince();
                if (mine ? credited : sameProvince) newHolder = baseHolder;
            }
            place.SetHolderId(newHolder);
        }
        CutStocks(place, placeId, newOwner);
    }
    CheckAttackJobAfterConquest(leader, placeId);
    RunEndingChecks(newOwner, supported);
    if (oldOwner != newOwner && bIsForceFactionId(oldOwner) && GetFactionById(oldOwner).IsActive() &&
        GetFactionById(oldOwner).GetCalcType() == 0 && HeadOfFaction(oldOwner) != me)
        ReorganiseForceAfterLoss(oldOwner);
    g_MessageWindow.End();
    if (!bIsValidFactionId(oldOwner) || !GetFactionById(oldOwner).IsActive()) return;
    // Runs after the holder is settled, so that armies ordered home to this place have ReturnHome
    // called again under the new situation. The test goes by target alone, not by the army's
    // owner.
    for (int i = 0; i < 100; ++i) {
        CArmy& other = GetArmyByIndex(i);
        if (other.IsActive() && other.GetOrderKind() == ORDER_GO_HOME && other.Record().order.target == placeId)
            other.ReturnHome();
    }
}
