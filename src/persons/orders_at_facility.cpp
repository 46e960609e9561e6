/*
 * Carries out the protagonist's orders at the place they lead to: reporting on a fashion at a
 * market, digging for a treasure, raiding a caravan and negotiating a trade route's toll. Each
 * function reads the job's targets from the protagonist, plays the talk, and stores a job result.
 * Setting the job status to 3 ends the errand; paths that leave the status alone keep the order
 * open or end in a game over. Message arguments are set just before the text that uses them.
 */
#include "persons/orders_at_facility.h"

#include "engine/base.h"
#include "info/item_window.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// Keeps a negotiated rise apart from 65535, which NegotiateTradeRoute stores when the route no
// longer fits the order.
constexpr int kResultCap = 60000;
constexpr int kFashionBit = 4;

int HeroId() { return GetProtagonistId(); }
CPerson& Hero() { return GetProtagonist(); }

}  // namespace

// The answer is in tenths, 0 to 10, rounded down: 7 places out of 9 give 70 / 9 = 7. With nothing
// counted it is 0.
int FashionPercent(int reached, int counted) { return counted > 0 ? reached * 10 / counted : 0; }

// A score below 70 wins nothing. From there it is four fifths of the score plus 5 for each started
// thousand of the total: score 80 and total 2500 give 64 + 15 = 79. A total of 1000 still adds 5,
// and 1001 adds 10.
int NegotiatedTollRise(int s, int total) {
    if (s < 70) return 0;
    const int base = total > 0 ? 5 * ((total - 1) / 1000 + 1) : 0;
    return 4 * s / 5 + base;
}

void ReportFashionAtMarket(int keeper, int town) {
    CPerson& me = Hero();
    const int goods = me.GetJobSecondTarget();
    const int country = GetPlaceById(town).GetCountryId();
    int counted = 0, reached = 0;
    for (int p = 0; p < PLACE_COUNT; ++p) {
        CPlace& place = GetPlaceById(p);
        // Only held places of the market's own country count, and those with name suffix kind 4
        // are left out of both numbers.
        if (!place.IsHeld() || place.GetNameSuffixKind() == 4 || place.GetCountryId() != country) continue;
        ++counted;
        if (place.GetStateBits(kFashionBit)) ++reached;
    }
    if (me.GetJobStatus() != 2) return;
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
    const ProtagonistRecord& s = GetProtagonistTable().State();
    g_MessageText.SetNumberArg(s.lastTrainedSkill, 0);
    g_MessageText.SetNumberArg(s.trainingCount, 1);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(me.GetJobClientFaction()), 0);
    // A yes closes the order with the spread reached so far. A no leaves the status at 2, so he
    // can report again later, and the keeper names another town to try.
    if (g_MessageWindow.AskYesNoToPlayer(keeper, 9431)) {
        const int pct = FashionPercent(reached, counted);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(pct), 0);
        g_MessageWindow.ShowMessageToPlayer(keeper, 9469, 1);
        CTown& t = static_cast<CTown&>(GetPlaceById(town));
        const int slot = t.nFindFreeSpecialty();
        // A slot of 3 or more means no room for a new specialty. At 10 tenths the goods take root
        // without a draw, at 6 to 9 by Chance(50), and below 6 not at all.
        if (slot < 3 && (pct == 10 || (pct >= 6 && pct <= 9 && Chance(50)))) {
            t.SetSpecialty(slot, goods);
            t.SetSpecialtyLevel(slot, pct);
        }
        // The result is the spread in tenths, whether or not the town gained the specialty.
        me.SetJobResult(pct);
        me.SetJobStatus(3);
        return;
    }
    CRouteSearchBase search(FACTION_NONE, 0);
    search.ResetNodes();
    // The search starts from this town, so the costs read below are distances from here.
    search.SetNodeCost(town, 0);
    int best = PLACE_NONE;
    uint32_t bestCost = 0;
    for (int t = 180; t <= 241; ++t) {
        // The ids in this range are treated as towns by the cast, so the bounds must not reach
        // other kinds of place.
        if (t == town || !GetPlaceById(t).IsHeld() || !static_cast<CTown&>(GetPlaceById(t)).SellsGoods(goods)) continue;
        const uint32_t cost = search.nGetNodeCost(t);
        // An equally near town replaces the earlier one by Chance(50), which favours later ids
        // when several tie.
        if (best == PLACE_NONE || cost < bestCost || (cost == bestCost && Chance(50))) {
            best = t;
            bestCost = cost;
        }
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(best), 0);
    g_MessageWindow.ShowMessageToPlayer(keeper, 9432, 1);
}

void FindTreasureAtSite() {
    CPerson& me = Hero();
    const int item = me.GetJobSecondTarget();
    g_MessageWindow.Begin(1792);
    g_MessageWindow.ShowMessage(HeroId(), 4284, PERSON_NONE, 1);
    g_MessageWindow.ShowMessage(HeroId(), 4285, PERSON_NONE, 1);
    // An id outside 0 to 599 stands for an order without a treasure: he finds nothing and the
    // result is 0, but the order ends all the same.
    if (item >= 0 && item < 600) {
        // The message window is closed while the item is displayed and opened again afterwards, so
        // the End after the branches has a Begin to match on both paths.
        g_MessageWindow.End();
        GetItemById(item).SetInPlay(1);
        GiveItemToPerson(item, HeroId(), 1);
        ShowItemWindow(item, 0, 1280);
        g_MessageWindow.Begin(1792);
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        g_MessageWindow.ShowText(g_MessageText.GetText(4286), nullptr, 1);
        g_MessageWindow.ShowMessage(HeroId(), 4287, PERSON_NONE, 1);
        me.SetJobResult(1);
    } else {
        g_MessageWindow.ShowMessage(HeroId(), 4288, PERSON_NONE, 1);
        me.SetJobResult(0);
    }
    g_MessageWindow.End();
    me.SetJobStatus(3);
}

void RaidCaravan(int caravan, int atSea) {
    CPerson& me = Hero();
    CTradeRoute& route = GetTradeRouteTable().GetRoute(me.GetJobTarget());
    const int faction = route.GetTollFaction();
    // The faction that takes the toll decides who guards the caravan: a mountain band brings other
    // guards and other encounters than the rest.
    const bool mountain = GetFactionKind(faction) == FACTION_KIND_MOUNTAIN_BAND;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(route.GetTraderFaction()), 0);
    g_MessageWindow.Begin(1792);
    g_MessageWindow.ShowMessage(HeroId(), 4206, caravan, 1);
    g_MessageWindow.ShowMessage(caravan, 4207, HeroId(), 1);
    g_MessageWindow.ShowText(g_MessageText.GetText(4208), nullptr, 1);
    const int guard = mountain ? 1073 : 1098;
    g_MessageWindow.ShowMessage(guard, 4209, HeroId(), 1);
    g_MessageWindow.End();
    const int encounter = mountain ? (atSea ? 44 : 41) : (atSea ? 42 : 43);
    const int won = bRunFight(encounter, PERSON_NONE, nullptr);
    // The message window is already closed here, so leaving on a pending shell request needs no
    // End. The job stays as it was.
    if (!CheckNoShellRequest()) return;
    g_MessageWindow.Begin(1792);
    if (won) {
        g_MessageWindow.ShowMessage(caravan, 4210, HeroId(), 1);
        g_MessageWindow.ShowMessage(HeroId(), 4211, caravan, 1);
        me.SetJobResult(1);
        me.nAddFame(2);
        me.nAddNotoriety(3);
        route.SetHeldUp(1);
        me.SetJobStatus(3);
    } else {
        g_MessageWindow.ShowMessage(guard, 4212, HeroId(), 1);
        g_MessageWindow.ShowMessage(HeroId(), 4213, caravan, 1);
        // Losing the raid asks for a game over, so no job result or status is set.
        g_Shell.RequestGameOver(0, guard, 2);
    }
    g_MessageWindow.End();
}

void NegotiateTradeRoute(int keeper) {
    CPerson& me = Hero();
    CPerson& k = GetAnyPersonById(keeper);
    k.MeetProtagonist();
    CTradeRoute& route = GetTradeRouteTable().GetRoute(me.GetJobSecondTarget());
    int a = 0, b = 0;
    route.GetEnds(a, b);
    // Ordered by id, so the two ends are named the same way whichever end the route starts from.
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(std::min(a, b)), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(std::max(a, b)), 1);
    // The order holds only while the route joins two towns and its trader is still the faction
    // named as the job's target.
    if (!route.LinksTwoTowns() || route.GetTraderFaction() != me.GetJobTarget()) {
        TalkMessage(keeper, 9423, HeroId());
        me.SetJobResult(65535);
        me.SetJobStatus(3);
        return;
    }
    const int s = PlayHaggleGame(5, keeper);
    const int total = route.GetResult();
    const int cost = route.GetCost();
    const int x = NegotiatedTollRise(s, total);
    // Earned even without a rise: a score of 65 gives 6 experience but x = 0.
    AddProtagonistSkillExperience(13, s / 10, 1);
    g_MessageWindow.Begin(1792);
    g_MessageWindow.ShowMessageToPlayer(keeper, 9426, 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(total), 0);
    // The keeper's figures are ten times the stored ones: cost 120 and a rise of 79 are shown as
    // 790 and 1990.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(x * 10), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>((cost + x) * 10), 2);
    g_MessageWindow.ShowMessageToPlayer(keeper, 9427, 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(x), 0);
    g_MessageWindow.ShowMessage(HeroId(), 9428, keeper, 1);
    g_MessageWindow.End();
    if (x > 0) {
        const int w = GetJobTypeRecord(42).standard;
        const int myFaction = me.GetFactionId();
        // The keeper's faction resents a large rise more. With a standard of 30 the limit is 60,
        // so a rise of 59 costs 1 friendship and one of 60 costs 2.
        GetFactionById(k.GetFactionId()).ReduceFriendship(myFaction, x < 2 * w ? 1 : 2);
        route.SetCost(cost + x);
        me.SetJobResult(std::min(x, kResultCap));
    }
    // Reached without a rise too; the cost, the friendship and the job result are then left alone.
    me.SetJobStatus(3);
}
