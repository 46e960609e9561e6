// The command room's specialty development: two goods that meet on one of
// the protagonist's trade routes combine into a product sold from then on in
// both end towns (or a town's own variant of it).
#include "council/command/command_room.h"

#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

// Lets the protagonist's house turn two goods from the ends of a trade route into a new product.
// Routes are filtered by free selling slots and possible combinations, then the funds are checked,
// and only then does the player choose a route and a combination. Payment, sale and rewards come
// after the last confirmation, so backing out earlier costs nothing.
constexpr int kSoldSlots = 10;
constexpr int kDevelopmentCost = 10000;
constexpr int kSpecialtyCounter = 10;
constexpr int kManagerClass = 12;
constexpr uint32_t kMenuFlags = 0x59;

// A town with ten goods on sale has no room for another.
bool HasFreeSlot(int town) { return GetTownById(town).nCountSoldGoods() < kSoldSlots; }

// The route's combinations, its ends taken smaller first.
int ListCombinations(int route, std::vector<RouteGoodsEntry>& out) {
    const CTradeRoute& r = GetTradeRouteTable().GetRoute(route);
    // Route ends can be stored either way round. Towns 40 and 12 are passed as 12 and 40, the same
    // order the final sale relies on.
    const int a = std::min(r.GetTownA(), r.GetTownB()), b = std::max(r.GetTownA(), r.GetTownB());
    // Sized for every trade rule before the call, then cut to the number found. A negative count
    // leaves an empty list but is still returned as it is.
    out.assign(TRADE_RULE_COUNT, RouteGoodsEntry{});
    const int n = ListTradeRouteGoods(out.data(), a, b);
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return n;
}

}  // namespace

void CCommandRoomScene::DevelopSpecialty() {
    if (!m_house) return;
    const int hero = GetProtagonistId();
    std::vector<uint32_t> routes;
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) {
        const CTradeRoute& r = GetTradeRouteTable().GetRoute(i);
        // Both ends must be towns, since they are later looked up with GetTownById.
        if (r.GetTrader() == hero && bIsTownId(r.GetTownA()) && bIsTownId(r.GetTownB()))
            routes.push_back(static_cast<uint32_t>(i));
    }
    if (routes.empty()) {
        Says(m_advisor, 7521);
        return;
    }
    // The product goes on sale at both ends, so one full town rules the route out. Each filter has
    // its own message, which tells the player which condition failed.
    std::erase_if(routes, [](uint32_t i) {
        const CTradeRoute& r = GetTradeRouteTable().GetRoute(static_cast<int>(i));
        return !HasFreeSlot(r.GetTownA()) || !HasFreeSlot(r.GetTownB());
    });
    if (routes.empty()) {
        Says(m_advisor, 7522);
        return;
    }
    std::vector<RouteGoodsEntry> combos;
    // combos is only scratch space here; it is filled again for the route the player picks.
    std::erase_if(routes, [&combos](uint32_t i) { return ListCombinations(static_cast<int>(i), combos) == 0; });
    if (routes.empty()) {
        Says(m_advisor, 7523);
        return;
    }
    // Funds of exactly 10000 are enough. The message is given ten times the stored amount, so it
    // shows 100000.
    if (m_house->GetBranchFunds(m_branchSlot) < kDevelopmentCost) {
        g_MessageText.SetNumberArg(kDevelopmentCost * 10, 0);
        Says(m_advisor, 7524);
        return;
    }

    // Leaving the menu or declining the question returns to the route choice; leaving the route
    // choice, or finishing a development, ends the command.
    while (bIsActive()) {
        InteractionTalk().Close();
        const int route = InteractionTalk().ChooseTradeRoute(routes.data(), static_cast<int>(routes.size()), 1360);
        // Any result that is not one of the offered routes counts as leaving.
        if (std::find(routes.begin(), routes.end(), static_cast<uint32_t>(route)) == routes.end()) return;
        const int n = ListCombinations(route, combos);
        std::vector<const char*> labels;
        labels.reserve(combos.size());
        for (const RouteGoodsEntry& e : combos)
            labels.push_back(g_FormatRing.Format("%s%s%s", GetGoodsNameById(static_cast<int>(e.goodsA)), Big5C("與"),
                                                 GetGoodsNameById(static_cast<int>(e.goodsB))));
        MenuDesc menu;
        InitMenuDesc(&menu, labels.data(), static_cast<uint32_t>(n), kMenuFlags, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, 13);
        const int pick = InteractionTalk().AskMenu(&menu, m_advisor, 7528, hero);
        // Labels were built in the order of combos, so the menu position is also the index of the
        // entry.
        if (pick < 0 || pick >= n) continue;
        const RouteGoodsEntry& e = combos[static_cast<size_t>(pick)];
        const int townX = static_cast<int>(e.townA), townY = static_cast<int>(e.townB);
        const int x = static_cast<int>(e.goodsA), y = static_cast<int>(e.goodsB), z = static_cast<int>(e.result);
        CMessageText& text = g_MessageText;
        text.SetPlaceArg(static_cast<uint32_t>(townX), 0);
        text.SetGoodsArg(static_cast<uint32_t>(x), 0);
        text.SetPlaceArg(static_cast<uint32_t>(townY), 1);
        text.SetGoodsArg(static_cast<uint32_t>(y), 1);
        text.SetGoodsArg(static_cast<uint32_t>(z), 2);
        if (!Asks(m_advisor, 7529)) continue;

        const CTradeRoute& r = GetTradeRouteTable().GetRoute(route);
        const int ends[2] = {std::min(r.GetTownA(), r.GetTownB()), std::max(r.GetTownA(), r.GetTownB())};
        InteractionTalk().Sound(123);
        text.SetPlaceArg(static_cast<uint32_t>(ends[0]), 0);
        text.SetPlaceArg(static_cast<uint32_t>(ends[1]), 1);
        text.SetGoodsArg(static_cast<uint32_t>(z), 0);
        InteractionTalk().Narrate(7530);
        int products[2];
        // A town may sell its own variant in place of z, and only then is the extra message shown.
        // If z is 30 and the towns give 30 and 34, only the second is announced.
        for (int i = 0; i < 2; ++i) {
            products[i] = GetLocalTradeGoods(z, ends[i]);
            if (products[i] == z) continue;
            text.SetPlaceArg(static_cast<uint32_t>(ends[i]), 0);
            text.SetGoodsArg(static_cast<uint32_t>(z), 0);
            text.SetGoodsArg(static_cast<uint32_t>(products[i]), 1);
            InteractionTalk().Narrate(7531);
        }
        m_house->SubBranchFunds(m_branchSlot, kDevelopmentCost);
        // The entry's towns are the route's ends, smaller first.
        SellNewProduct(e, products[0], products[1]);
        CProtagonist& state = GetProtagonistTable();
        // Two different products add 2 to the counter; the same one in both towns adds 1, even if
        // it is a variant.
        state.nAddEncounterCounter(kSpecialtyCounter, products[0] != products[1] ? 2 : 1);
        CPerson& me = GetProtagonist();
        if (me.GetClass() == kManagerClass) {
            // Only class 12 earns merit: a third of the two base prices together, rounded down.
            // Prices of 40 and 51 give 91 / 3 = 30.
            const int merit = (GetTownById(ends[1]).nGetGoodsBasePrice(products[1]) +
                               GetTownById(ends[0]).nGetGoodsBasePrice(products[0])) /
                              3;
            me.AddMeritOfKind(me.GetFactionKind(), merit);
            text.SetNumberArg(static_cast<uint32_t>(merit), 0);
            text.SetPersonArg(static_cast<uint32_t>(hero), 1);
            InteractionTalk().Narrate(7532);
        }
        return;
    }
}
