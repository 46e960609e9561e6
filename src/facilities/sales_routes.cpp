// Laying a sales route from the market or the trading house: a merchant of
// a house chooses a town where his house has a branch, sees the route's
// plan, may take a band as partner, and the route opens under him.
#include "facilities/market.h"

#include "info/faction_tables.h"
#include "info/place_map.h"
#include "info/route_plan_window.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <vector>

// Gives the place whose map point serves as reference for the town list: the house's main branch
// when called from the trading house, otherwise the town itself. An invalid house or branch falls
// back to the town.
int SalesRouteListReference(int town, int house, int tradingHouse) {
    if (!tradingHouse || !bIsValidMerchantHouseIndex(house)) return town;
    const int main = GetMerchantHouseTable().GetHouse(house).GetMainBranchPlace();
    return bIsValidPlaceId(main) ? main : town;
}

// Serves both counters and can lay several routes in one call. Each pass chooses a town, shows the
// plan, settles a partner and opens a route, then starts again; leaving the town list or reaching
// a limit ends it. Classes other than 12 and 13 are turned away silently.
void CTradeCounterScene::LaySalesRouteFrom(bool tradingHouse) {
    CPerson& p = GetProtagonist();
    const int me = GetProtagonistId();
    const int cls = p.GetClass();
    if (cls != 12 && cls != 13) return;
    const int house = p.GetMerchantHouseIndex();
    const int faction = p.GetFactionId();
    CTradeRouteTable& routes = GetTradeRouteTable();
    auto heroSays = [&](int m) {
        if (tradingHouse) g_MessageWindow.ShowMessage(me, m, PERSON_NONE, 1);
        else HeroSays(m);
    };
    // The house's limit holds at both counters. At the market a class 12 trader is also stopped
    // once he has exactly one route.
    auto stopped = [&] {
        if (routes.IsHouseAtRouteLimit(house)) return true;
        return !tradingHouse && cls == 12 && routes.nCountRoutesOfTrader(me) == 1;
    };
    // A merchant without any route of his own is refused at once when the house is full; one who
    // has a route gets the other message inside the loop.
    if (routes.IsHouseAtRouteLimit(house) && routes.nCountRoutesOfTrader(me) == 0) return heroSays(2161);
    while (bIsActive()) {
        // Tested at the top of each pass, so it also catches a limit reached by the route that was
        // just opened.
        if (stopped()) {
            g_MessageWindow.ShowMessage(me, 2163, PERSON_NONE, 1);
            return;
        }
        std::vector<int32_t> towns;
        if (bIsValidMerchantHouseIndex(house))
            for (int t = 180; t <= 245; ++t)
                if (t != m_place && GetMerchantHouseTable().GetHouse(house).HasBranchInRegionOf(t)) towns.push_back(t);
        heroSays(2164);
        // The message window is closed while the town list is up and begun again afterwards; the
        // plan and the faction list below are wrapped the same way.
        g_MessageWindow.End();
        const MapPoint reference = GetPlaceMapPoint(SalesRouteListReference(m_place, house, tradingHouse));
        const int d = towns.empty() ? PLACE_NONE
                                    : nChoosePlaceAt(reference, 2, static_cast<uint32_t>(towns.size()), towns.data(),
                                                     nullptr, 0, nullptr, 2);
        g_MessageWindow.Begin(1792);
        // Both a cancelled choice and an empty town list leave through this range test.
        if (d < 180 || d > 245) return;
        const int trader = routes.GetRouteTraderBetween(m_place, d);
        // A number below 1100 is taken as the person already trading between the two towns; he is
        // named and the list comes up again.
        if (trader < 1100) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(d), 0);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(trader), 2);
            heroSays(2165);
            continue;
        }
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(d), 1);
        heroSays(2166);
        g_MessageWindow.End();
        ShowTradeRoutePlan(m_place, d, 1280);
        g_MessageWindow.Begin(1792);
        if (!g_MessageWindow.AskYesNoToPlayer(m_keeper, 2168)) continue;
        g_MessageWindow.ShowMessage(me, 2169, PERSON_NONE, 1);
        bool sea = false, land = false;
        if (tradingHouse) {
            // From the trading house both flags can be true: a land town joined to one of level 21
            // to 24 counts as land and sea, and then neither kind of band is ruled out.
            land = m_place <= 241;
            sea = !land || Town().IsLevel21To24() || static_cast<CTown&>(GetPlaceById(d)).IsLevel21To24();
        } else if (m_place <= 241) {
            // At the market the route is either land or sea. The search starts from the target at
            // cost 0 and tells whether the way to this town uses a sea lane.
            CRouteSearchBase search(FACTION_NONE, 0);
            search.ResetNodes();
            search.SetNodeCost(d, 0);
            sea = search.UsesSeaLaneTo(m_place) != 0;
            land = !sea;
        } else {
            sea = true;
        }
        std::vector<uint32_t> partners;
        for (int f = 0; f < 120; ++f) {
            const int kind = GetFactionKind(f);
            if (kind == FACTION_KIND_FORCE || kind == FACTION_KIND_MERCHANT_HOUSE) continue;
            if (!GetFactionById(f).IsActive()) continue;
            // Mountain bands drop out of pure sea routes and water bands out of pure land routes;
            // a band ill disposed to the protagonist's faction drops out below.
            if (kind == FACTION_KIND_MOUNTAIN_BAND && sea && !land) continue;
            if (kind == FACTION_KIND_WATER_BAND && land && !sea) continue;
            if (GetFactionById(f).GetFriendshipOffset(faction) < 0) continue;
            partners.push_back(static_cast<uint32_t>(f));
        }
        // Stays at none if he declines or leaves the list without a choice, and the route opens
        // all the same.
        int partner = FACTION_NONE;
        if (!partners.empty()) {
            if (g_MessageWindow.AskYesNo(me, 2170, PERSON_NONE)) {
                g_MessageWindow.End();
                const int chosen =
                    nChooseFactionFromList(partners.data(), static_cast<int>(partners.size()), 1360, 0, 1360);
                g_MessageWindow.Begin(1792);
                if (bIsValidFactionId(chosen)) partner = chosen;
            }
            if (bIsValidFactionId(partner)) {
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(partner), 0);
                heroSays(2175);
            } else {
                heroSays(2171);
            }
        }
        const int free = routes.FindFreeRoute();
        // Without a free slot nothing is opened.
        if (free >= 0 && free < TRADE_ROUTE_COUNT) routes.GetRoute(free).Open(me, partner, d, m_place, 2);
    }
}

void CMarketScene::LaySalesRoute() { LaySalesRouteFrom(false); }
void CTradingHouseScene::LaySalesRoute() { LaySalesRouteFrom(true); }
