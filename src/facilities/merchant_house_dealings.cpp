// The merchant house's dealings with lords and bands: the purveyor's
// appointment and striking off, the blocked route, the crossbows of the
// branch, the escort of the house's sales routes and the overseas voyage.
#include "facilities/merchant_house.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/transitions.h"
#include "minigames/mini_games.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/region_table.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

COfficer& MerchantHouseDealingsHero() { return GetProtagonist(); }
CPerson& MerchantHouseDealingsPerson(int id) { return GetAnyPersonById(id); }
// Ids from 1000 up fail here, the clerk 1094 among them, so callers use this before they read a
// house member's job or a route's trader.
bool MerchantHouseDealingsIsPerson(int id) { return id >= 0 && id < 1000; }
int MerchantHouseDealingsMyFaction() { return MerchantHouseDealingsHero().GetFactionId(); }
// Null when the protagonist's lord has no force in range. The callers return early on null or test
// it before each use.
CForce* LordForce() {
    const int f = GetProtagonistLordForce();
    return bIsForceIdInRange(f) ? &GetForceTable().GetForce(f) : nullptr;
}
// Treats the home place as a castle, so BuyCrossbows calls it only once IsUpperLordRetainer has
// held.
CPlace& HomeCastle() { return GetCastleById(MerchantHouseDealingsHero().GetHomePlaceId()); }
CSeaFort& HomeSeaFort() { return GetSeaFortById(MerchantHouseDealingsHero().GetHomePlaceId()); }
bool IsUpperLordRetainer() {
    return GetProtagonistFactionKind() == FACTION_KIND_FORCE && MerchantHouseDealingsHero().IsClassInUpperSet();
}
void Args(int affiliation0, int affiliation1) {
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(affiliation0), 0);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(affiliation1), 1);
}
// Fills place slots 0 and 1, so it must run before the line that names the two towns is spoken.
void Towns(const CTradeRoute& r) {
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(r.GetTownA()), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(r.GetTownB()), 1);
}
// The friendship of his faction towards the ruler of the town's region, when
// that is another faction 0..119.
int RulerFriendship(int town) {
    const int ruler = GetRegionTable().GetRulerFactionId(GetTownById(town).GetRegion());
    const int mine = MerchantHouseDealingsMyFaction();
    // The zero also covers a region ruled by his own faction, so such a town neither helps nor
    // hurts the score in RequestPassageRestriction.
    if (ruler < 0 || ruler > 119 || ruler == mine || !bIsValidFactionId(mine)) return 0;
    return GetFactionById(mine).GetFriendship(ruler);
}

}  // namespace

// StartOverseasVoyage multiplies this by 10 to get gold, so town 242 costs 2500 貫, or 25000 gold.
int nOverseasFare(int town) {
    switch (town) {
    case 242: return 2500;
    case 243: return 1500;
    case 244: return 1000;
    case 245: return 4000;
    default: return 0;
    }
}

// Two limits come first, three houses for a force and fifteen client forces for a house. Then a
// partly random resistance is weighed against the player's skills and standing. Nothing is changed
// until both limits and the contest are passed.
void CMerchantHouseScene::AppointPurveyor() {
    const int k = GetKeeper();
    CForce* force = LordForce();
    if (!force || m_house < 0) return;
    if (force->nCountMerchantSlots() >= 3) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(k), 2);
        ISay(8200, k);
        return;
    }
    ISay(8201, k);
    // Room for every force, so the listing cannot overrun it. Only the count is used.
    uint32_t clients[FORCE_COUNT];
    if (House()->nListClientForces(clients) >= 15) {
        Says(k, 8202);
        ISay(8203, k);
        return;
    }
    CFaction& h = GetFactionById(m_keeperFaction);
    // Resistance grows with low intimacy, a state mode of 2 or more and a higher compatibility
    // value. With a roll of 2, intimacy 60, state mode 0 and compatibility 30 it is 2 + 4 + 0 + 3
    // = 9.
    const int left = Rand(5) + (100 - MerchantHouseDealingsPerson(k).GetIntimacy()) / 10 +
                     (h.GetStateMode() >= 2 ? 3 : 0) + GetCompatibility(GetProtagonistId(), k) / 10;
    // Each term is divided on its own and rounds down. Without the catalogue entry, level 2 in
    // skill 12, level 3 in skill 13 and friendship 40 give 1 + 6 + 10 = 17, which beats a
    // resistance of 9.
    const int right =
        (ProtagonistOwnsCatalogueEntry(1069) ? 3 : 0) + MerchantHouseDealingsHero().GetSkillLevel(12) / 2 +
        MerchantHouseDealingsHero().GetSkillLevel(13) * 2 + h.GetFriendship(MerchantHouseDealingsMyFaction()) / 4;
    // A tie is a refusal.
    if (right <= left) {
        Says(k, h.GetStateMode() == 2 ? 8204 : 8205);
        ISay(8203, k);
        return;
    }
    Says(k, 8206);
    ISay(8207, k);
    Args(m_keeperFaction, MerchantHouseDealingsMyFaction());
    InteractionTalk().Narrate(8208);
    Says(k, 8209);
    // The appointment is recorded twice, as the house's relation to the player's faction and as a
    // slot of his force. Change both together.
    h.ChangeRelation(MerchantHouseDealingsMyFaction(), RELATION_SERVES);
    force->AddMerchantHouse(m_house);
    Leave(0);
}

// Members of the house working for the player's faction are gathered before the question, because
// they decide its wording. Their jobs are cleared only after he confirms, so a refusal leaves
// everything as it was.
void CMerchantHouseScene::StrikeOffPurveyor() {
    const int k = GetKeeper();
    CForce* force = LordForce();
    if (!force || m_house < 0) return;
    std::vector<uint32_t> members(PERSON_BOUND);
    const int n = QueryPersons(members, 0, nullptr, m_keeperFaction, PLACE_NONE);
    std::vector<int> working;
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(members[static_cast<size_t>(i)]);
        if (!MerchantHouseDealingsIsPerson(id)) continue;
        CPerson& p = MerchantHouseDealingsPerson(id);
        if (p.bHasJobStatus() && p.GetJobClientFaction() == MerchantHouseDealingsMyFaction()) working.push_back(id);
    }
    int yes;
    if (!working.empty()) {
        yes = InteractionTalk().AskYesNo(GetProtagonistId(), 8211, k);
    } else {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(k), 2);
        yes = InteractionTalk().AskYesNo(GetProtagonistId(), 8210, k);
    }
    if (!yes) {
        ISay(8212, k);
        return;
    }
    ISay(8213, k);
    Says(k, 8214);
    Args(m_keeperFaction, MerchantHouseDealingsMyFaction());
    InteractionTalk().Narrate(8215);
    Says(k, 8216);
    force->DropMerchantHouse(m_house);
    MerchantHouseDealingsHero().nAddNotoriety(5);
    CPerson& keeper = MerchantHouseDealingsPerson(k);
    // A fixed value, not a deduction: whatever intimacy he had built up with the keeper is lost.
    keeper.SetIntimacy(1);
    // This tests for the protagonist himself as client, while the list above tests for his
    // faction, so the keeper's job is looked at separately.
    if (keeper.GetJobClient() == GetProtagonistId()) keeper.ClearJob();
    for (int id : working) MerchantHouseDealingsPerson(id).ClearJob();
    Leave(0);
}

// The player offers money, and the offer is scored together with his ties to the house, the keeper
// and the rulers of both towns. The route is blocked only if the score beats a threshold drawn
// from the route's own worth. Money and standing change only on success.
void CMerchantHouseScene::RequestPassageRestriction() {
    const int k = GetKeeper();
    const int gold = GetProtagonistGold();
    // 10000 gold is the 1000 貫 minimum offer. Passing this test keeps the upper bound of the later
    // question, gold / 10, at 1000 or more.
    if (gold < 10000) {
        g_MessageText.SetNumberArg(10000, 0);
        ISay(24000, k);
        return;
    }
    std::vector<uint32_t> routes;
    CTradeRouteTable& table = GetTradeRouteTable();
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = table.GetRoute(r);
        const int trader = route.GetTrader();
        // Routes run by any member of the keeper's house count here, not only the keeper's own as
        // in EscortSalesRoutes.
        if (!route.LinksTwoTowns() || !MerchantHouseDealingsIsPerson(trader) ||
            MerchantHouseDealingsPerson(trader).GetFactionId() != m_keeperFaction)
            continue;
        // A running countdown means the route is already blocked, so it is not offered again.
        if (route.GetCountdown() != 0) continue;
        routes.push_back(static_cast<uint32_t>(r));
    }
    if (routes.empty()) {
        Says(k, 24001);
        return;
    }
    Says(k, 24002);
    InteractionTalk().Close();
    const int chosen = InteractionTalk().ChooseTradeRoute(routes.data(), static_cast<int>(routes.size()), 1360);
    if (!bIsValidTradeRouteId(chosen)) return;
    CTradeRoute& route = table.GetRoute(chosen);
    Towns(route);
    Says(k, 24003);
    const int a = InteractionTalk().AskAmount(1000, gold / 10, Big5C("貫"),
                                              g_FormatRing.Format(Big5C("要交出多少？\n(%d～%d)"), 1000, gold / 10));
    if (a < 1000) return;
    if (ProtagonistOwnsCatalogueEntry(1089)) ShowOwnedCatalogueCard(1089);
    CForce* force = LordForce();
    const bool has = force && force->bTradesWithHouse(m_house);
    CPerson& keeper = MerchantHouseDealingsPerson(k);
    const int mine = MerchantHouseDealingsMyFaction();
    // The offer in 貫 is the base of the score. An offer of 2000 with a trading house (+2000),
    // intimacy 50 and skill level 2 (+900), friendship 60, no ties to the rulers (+50) and duty 2
    // (+500) makes 5510.
    long long s = a;
    if (has) s += 2000;
    s += 10LL * (keeper.GetIntimacy() + MerchantHouseDealingsHero().GetSkillLevel(13) * 20);
    if (bIsValidFactionId(mine)) s += GetFactionById(mine).GetFriendship(m_keeperFaction);
    // Friendship with the rulers of the two towns lowers the score. The mean of the two is taken
    // from 50, so the term turns negative above 50.
    s += 50 - (RulerFriendship(route.GetTownA()) + RulerFriendship(route.GetTownB())) / 2;
    const int duty = keeper.GetDuty();
    if (duty == 0) s -= 500;
    else if (duty == 2) s += 500;
    if (ProtagonistOwnsCatalogueEntry(1089)) s += 1000;
    // With profit 500 and cost 300 the threshold is 800 * 6 = 4800, so a score of 5510 succeeds.
    // The sum is widened first so that it cannot overflow an int.
    const long long threshold = (static_cast<long long>(route.GetProfit()) + route.GetCost()) * 6;
    if (s <= threshold) {
        Says(k, 24004);
        return;
    }
    route.SetCountdown(6);
    // The offer was made in 貫 and gold is counted in tenths of it, hence the factor 10.
    PayGold(a * 10);
    if (bIsValidFactionId(mine)) GetFactionById(mine).ReduceFriendship(m_keeperFaction, 5);
    MerchantHouseDealingsHero().nAddNotoriety(1);
    keeper.nAddNotoriety(1);
    if (has) force->ShiftHouseStanding(m_house, 1);
    // Repeats the countdown set above; change the two together.
    g_MessageText.SetNumberArg(6, 0);
    Towns(route);
    Says(k, 24005);
}

// The keeper's intimacy sets both how much of the branch's stock is for sale and the unit price,
// and a purveyor's force pays less. Prices are in 貫 and are turned into gold only when paid.
void CMerchantHouseScene::BuyCrossbows() {
    const int k = GetKeeper();
    CMerchantHouse* house = House();
    if (!house) return;
    const int kind = GetProtagonistFactionKind();
    CForce* force = LordForce();
    const bool partner = kind == FACTION_KIND_FORCE && force && force->bTradesWithHouse(m_house);
    if (kind == FACTION_KIND_MERCHANT_HOUSE) {
        Says(k, 8219);
        return;
    }
    if (kind == FACTION_KIND_FORCE && !partner) {
        const int mine = MerchantHouseDealingsMyFaction();
        // A force that does not trade with the house is turned away if any active client of the
        // house stands at friendship level 2 or lower with it. The first such client in index
        // order is the one named. Force indexes serve as faction ids here.
        for (int f = 0; f < FORCE_COUNT; ++f) {
            if (f == mine) continue;
            CForce& other = GetForceTable().GetForce(f);
            if (!other.IsActive() || !other.bTradesWithHouse(m_house)) continue;
            if (GetFactionById(mine).GetFriendshipLevel(f) <= 2) {
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f), 0);
                Says(k, 8220);
                return;
            }
        }
    }
    const int intimacy = nIntimacy();
    // The branch keeps back 250 - r pieces. At intimacy 50, r is 150, so 100 are kept and a stock
    // of 400 leaves 300 on offer.
    const int r = intimacy * 2 + 50;
    const int s = house->GetBranchAmount2(m_branch);
    if (s <= 250 - r || s == 0) {
        Says(k, 9205);
        return;
    }
    const int offered = s - 250 + r;
    const bool upperLord = IsUpperLordRetainer();
    if (upperLord && HomeCastle().GetCrossbows() >= 60000) {
        Says(k, 9206);
        return;
    }
    // Intimacy 50 gives 70 - 10 = 60 貫 apiece, and a partner at 85 percent pays 51.
    int u = 70 - intimacy / 5;
    if (partner) u = static_cast<int>(Percent(static_cast<uint32_t>(u), 85));
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(offered), 1);
    Says(k, partner ? 9208 : 9207);
    const int gold = GetProtagonistGold();
    // Stops a buyer who cannot pay for even one, which also keeps the upper bound below from
    // falling to zero for lack of money.
    if (gold / 10 < u) {
        Says(k, 9189);
        return;
    }
    Says(k, 9209);
    InteractionTalk().Close();
    // The smaller of stock and purse: 9000 gold at 60 貫 buys 900 / 60 = 15, even if 300 are on
    // offer. For an upper lord the room left in his castle limits it further.
    int most = std::min(offered, (gold / 10) / std::max(u, 1));
    if (upperLord) most = std::min(most, 60000 - HomeCastle().GetCrossbows());
    const int count = InteractionTalk().AskAmount(
        1, most, Big5C("副"),
        g_FormatRing.Format(Big5C("要買多少？\n每一挺%u貫  (1～%d)"), static_cast<uint32_t>(u), most));
    if (count < 1) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(count), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(count * u), 1);
    Says(k, 9210);
    // The haggle may lower u through its reference, so the total must be worked out after this
    // call and not taken from the amount quoted above.
    if (!bHaggleCrossbows(count, u)) return;
    Says(k, 9198);
    const int total = count * u;
    PayGold(total * 10);
    if (upperLord) {
        HomeCastle().AddCrossbows(count);
        if (Chance(50)) AddProtagonistCounter(0, 1);
    } else {
        // Anyone but an upper lord buys as part of a job: the total in 貫 comes off the job's funds
        // and the count goes into its result, instead of into a castle.
        MerchantHouseDealingsHero().nSubJobFunds(total);
        MerchantHouseDealingsHero().nAddJobResult(count);
        MerchantHouseDealingsHero().SetJobStatus(2);
    }
    house->SubBranchAmount2(m_branch, count);
    if (k >= 0 && k < 1060) MerchantHouseDealingsPerson(k).AddIntimacy(10);
}

// Accepting at once keeps the quoted price. Otherwise the mini game's score cuts it, and the new
// price must be accepted too. On 0 the caller drops the deal, so a u already lowered does no harm.
int CMerchantHouseScene::bHaggleCrossbows(int count, int& u) {
    const int k = GetKeeper();
    const int answer = AskNegotiateOrAccept();
    if (answer == 1) return 1;
    if (answer != 0) {
        Says(k, 9199);
        return 0;
    }
    InteractionTalk().Close();
    const int score = PlayHaggleGame(1, k);
    // Tested before the score is read, so that a game broken off by the shell counts neither as a
    // lost haggle nor as a new price.
    if (!CheckNoShellRequest()) return 0;
    if (score == 0) {
        DismissAfterFailedHaggle();
        return 0;
    }
    // The score is taken off in 500ths and the result rounds down: a score of 100 turns 60 into
    // 400 * 60 / 500 = 48, and 70 turns it into 51.
    u = (500 - score) * u / 500;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u * count), 0);
    g_MessageWindow.ShowMessageToPlayer(k, 9213, 0);
    if (AskAcceptOrCancel() != 0) {
        Says(k, 9199);
        return 0;
    }
    // Experience needs both a score of 70 or more and an accepted price.
    if (score >= 70) {
        AddProtagonistSkillExperience(13, 1, 1);
        AddProtagonistSkillExperience(11, 1, 1);
    }
    return 1;
}

// Each pass recounts the keeper's routes, because a route won in the last pass changes both the
// band's share and the candidates. It goes on until the player cancels, no candidate is left or
// the scene stops being active.
void CMerchantHouseScene::EscortSalesRoutes() {
    const int k = GetKeeper();
    const int band = MerchantHouseDealingsMyFaction();
    if (!bIsValidFactionId(band) || !bIsValidFactionId(m_keeperFaction)) return;
    CFaction& b = GetFactionById(band);
    const bool water = b.IsWaterBand() != 0;
    Says(k, 6692);
    if (GetFactionById(m_keeperFaction).GetFriendshipLevel(band) < 5) {
        Says(k, 6696);
        return;
    }
    CTradeRouteTable& table = GetTradeRouteTable();
    while (bIsActive()) {
        int all = 0, ours = 0, fitting = 0;
        std::vector<uint32_t> candidates;
        for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
            CTradeRoute& route = table.GetRoute(r);
            if (!route.LinksTwoTowns() || route.GetTrader() != k) continue;
            ++all;
            // A water band may escort only sea routes and other bands only land routes. The rest
            // count in all, which merely tells a keeper with no routes from one with none that
            // fit.
            if ((route.IsSeaRoute() != 0) != water) continue;
            ++fitting;
            if (route.GetTollFaction() == band) ++ours;
            else candidates.push_back(static_cast<uint32_t>(r));
        }
        if (all == 0) {
            Says(k, 6693);
            return;
        }
        if (candidates.empty()) {
            Says(k, ours > 0 ? 6695 : 6694);
            return;
        }
        Says(k, 6697);
        InteractionTalk().Close();
        const int chosen =
            InteractionTalk().ChooseTradeRoute(candidates.data(), static_cast<int>(candidates.size()), 1360);
        if (!bIsValidTradeRouteId(chosen)) {
            Says(k, 6698);
            return;
        }
        CTradeRoute& route = table.GetRoute(chosen);
        // The number of routes the band may hold. Dominance 6 with 4 fitting routes gives 24 / 12
        // = 2 on land but 24 / 16 = 1 at sea. Multiplying first keeps the fraction from being lost
        // early.
        const int capacity = b.nGetDominance() * fitting / (water ? 16 : 12);
        // Half the route's cost, rounded up, so 25 becomes 13. It is stored as the new cost, and a
        // later change of escort halves it again.
        const int fee = (route.GetCost() + 1) / 2;
        const int escort = route.GetTollFaction();
        // A toll faction outside 0..119 means that nobody escorts the route, so only the band's
        // capacity matters.
        if (escort < 0 || escort > 119) {
            if (capacity > ours) {
                Towns(route);
                g_MessageText.SetNumberArg(static_cast<uint32_t>(fee * 10), 0);
                Says(k, 6705);
                InteractionTalk().Narrate(6706);
                route.SetTollFaction(band);
                route.SetCost(fee);
            } else {
                Says(k, 6704);
            }
            continue;
        }
        CFaction& g = GetFactionById(escort);
        // Only a stronger escort keeps its route; at equal dominance the band can take it over.
        // This comes before the capacity test, so a stronger rival is the reason given when both
        // apply.
        if (g.nGetDominance() > b.nGetDominance()) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(g.GetHeadId()), 2);
            Says(k, 6699);
            ISay(6700, k);
        } else if (capacity <= ours) {
            Says(k, 6701);
        } else {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(g.GetHeadId()), 2);
            Towns(route);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(fee * 10), 0);
            Says(k, 6702);
            InteractionTalk().Narrate(6703);
            route.SetTollFaction(band);
            route.SetCost(fee);
        }
    }
}

// Every refusal comes before the first lasting change, so a voyage that is turned down costs
// nothing. Once the fare is paid, the keeper is stored as carrier and the home fort is flagged,
// which SettleOverseasVoyage later undoes.
int CMerchantHouseScene::StartOverseasVoyage() {
    const int k = GetKeeper();
    const int mine = MerchantHouseDealingsMyFaction();
    if (!bIsValidFactionId(mine) || !bIsValidFactionId(m_keeperFaction)) return 0;
    CFaction& h = GetFactionById(m_keeperFaction);
    CWaterBand& band = GetWaterBandTable().GetBand(MerchantHouseDealingsHero().GetWaterBandIndex());
    if (h.GetFriendshipLevel(mine) != 6) {
        Says(k, 6628);
        return 0;
    }
    if (!band.CanBuildLargeShips()) {
        Says(k, 6630);
        return 0;
    }
    if (MerchantHouseDealingsHero().bIsIll()) {
        Says(k, 6612);
        return 0;
    }
    CSeaFort& home = HomeSeaFort();
    if (home.GetLargeShips() < 50) {
        Says(k, 6629);
        return 0;
    }
    uint32_t forts[SEA_FORT_COUNT];
    const int n = QuerySeaForts(forts, 0, nullptr, mine, 67, 11);
    // One fort of his faction with its battle flag set is enough to stop the voyage.
    for (int i = 0; i < n; ++i) {
        if (GetPlaceById(static_cast<int>(forts[i])).GetBattleFlag()) {
            Says(k, 6632);
            return 0;
        }
    }
    // Towns 242, 243 and 245 each depend on the holder of an item set. For 244 the answer is the
    // protagonist himself, so that town needs no go-between.
    auto holderOf = [k](int town) {
        switch (town) {
        case 242: return FindHolderOfItemSetA(k);
        case 243: return FindHolderOfItemSetB(k);
        case 245: return FindHolderOfItemSetC(k);
        default: return GetProtagonistId();
        }
    };
    // The labels point into these strings, so the strings must outlive the menu call.
    std::string names[4];
    const char* labels[4];
    uint32_t shown[4];
    for (int i = 0; i < 4; ++i) {
        names[i] = GetPlaceById(242 + i).GetBaseName();
        labels[i] = names[i].c_str();
        const int holder = holderOf(242 + i);
        // Index 2 is town 244, which is always listed. The others appear only if someone with an
        // id of 0..1099 holds the set.
        shown[i] = i == 2 || (holder >= 0 && holder < 1100) ? 1u : 0u;
    }
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 4, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    const int choice = InteractionTalk().AskMenu(&menu, k, 6638, GetProtagonistId());
    if (choice < 0 || choice > 3) return 0;
    const int town = 242 + choice;
    const int holder = holderOf(town);
    // No third person has to be visited when the keeper or the player holds the set. The range
    // tests also protect the person lookup in the other branch.
    if (holder == k || holder == GetProtagonistId() || holder < 0 || holder >= 1100) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
        Says(k, 6636);
    } else {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(holder), 2);
        Says(k, MerchantHouseDealingsPerson(holder).GetFactionId() == band.GetMasterForce() ? 6635 : 6633);
        InteractionTalk().Close();
        FadeOutToColour(0);
        FadeInFromColour(0);
        Says(k, 6634);
    }
    const int fare = nOverseasFare(town) * 10;
    if (GetProtagonistGold() < fare) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(fare), 0);
        Says(k, 6637);
        return 0;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
    if (!Asks(k, 6641)) return 0;
    PayGold(fare);
    CProtagonist& state = GetProtagonistTable();
    state.SetCarrierPerson(k);
    state.SetStatusBit8(0);
    home.SetVoyageFlag(1);
    g_Navigator.StartTravelByMap(town);
    return 1;
}

// Acts only if this keeper is the one stored as carrier at departure; any other keeper gets 0 and
// the voyage stays open.
int CMerchantHouseScene::SettleOverseasVoyage() {
    CProtagonist& state = GetProtagonistTable();
    const int k = GetKeeper();
    const int sponsor = state.GetCarrierPerson();
    if (!MerchantHouseDealingsIsPerson(sponsor) || sponsor != k) return 0;
    g_MessageWindow.Begin(1792);
    Says(k, 6642);
    CSeaFort& home = HomeSeaFort();
    // Above this weight the whole cargo is sold to the house. At 6000 or less the goods stay with
    // the player and the voyage simply ends.
    if (state.nGetCarriedWeight() > 6000) {
        Says(k, 6643);
        uint64_t v = 0;
        for (int g = 0; g < GOODS_COUNT; ++g) {
            const int count = state.GetGoodsCount(g);
            if (count <= 0) continue;
            // The house pays a tenth above the town's price, rounded down for each piece: at 95 a
            // piece brings 1045 / 10 = 104, so 20 bring 2080.
            v += static_cast<uint64_t>(count) * static_cast<uint64_t>(Town().nGetGoodsPrice(g) * 11 / 10);
        }
        v = std::min<uint64_t>(v, 4294967295u);
        Says(k, 6644);
        // The proceeds go to the home fort's war funds at a tenth of the value, not to the
        // player's purse. A value of 2087 adds 208, and the line below shows 2080 to match. The
        // cap keeps the amount within an int.
        home.AddWarFunds(static_cast<int>(std::min<uint64_t>(v / 10, 9999999)));
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(MerchantHouseDealingsHero().GetHomePlaceId()), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>((v / 10) * 10), 0);
        InteractionTalk().Narrate(6645);
        state.ClearGoods();
    }
    // Clearing the carrier makes the next visit to this keeper an ordinary one; otherwise the
    // voyage would be settled again.
    state.SetCarrierPerson(PERSON_NONE);
    home.SetVoyageFlag(0);
    InteractionTalk().Close();
    return 1;
}
