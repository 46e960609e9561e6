/*
 * Plays the visits to two places of trade, the market and the trading house, both built on
 * CTradeCounterScene, which is handed each place's own set of lines. Enter settles the keeper and
 * clears the balances; Run then takes the talk window through greeting and menu and applies the
 * trade pressure at the end. At the market the arrival comes first, since an own project, a
 * delivery, an order or a commission can replace the greeting or end the visit. The steps after a
 * purchase, sale or investment carry its result into the protagonist's jobs and commissions.
 */
#include "facilities/market.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "info/town_market.h"
#include "melee/fight.h"
#include "persons/goods_prices.h"
#include "persons/interaction_tools.h"
#include "persons/orders_at_facility.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "sim/random_alt.h"
#include "world/job_types.h"

#include <algorithm>

namespace {

constexpr uint32_t kMenuFlags = 91;
constexpr int kWorkCap = 60000;

int HeroId() { return GetProtagonistId(); }
CPerson& Hero() { return GetProtagonist(); }
CProtagonist& MarketMe() { return GetProtagonistTable(); }

const CTradeCounterScene::Words kMarketWords = {
    2059, 2060, 2061,              // all full, overweight, sold out
    2158, 2060, 2062,              // per goods
    2068, 2069, 2075,              // amount, announcement, bought
    2079, 2080, 2082, 2083, 2088,  // selling
    2076, 2089, 2077, 2090,        // cancelled, thrown out
    2148, 2145, 2206, 2207,        // offers, declined
    2149, 2140, 2091, 2092, 2094, 2095, 2093, false, false,
};

// Filled by position like the market's table, so an entry added to Words needs its place in both.
const CTradeCounterScene::Words kTradingHouseWords = {
    2215, 2216, 2217, 2247, 2216, 2218, 2224, 2225, 2231, 2235, 2236, 2237, 2238, 2231, 2232, 2244,
    2246, 2233, 2292, 2289, 2300, 2301, 2293, 0,    2248, 2249, 2251, 2252, 2250, true, true,
};

// The own organisation's house jobs that wait for goods bought here.
bool OwnHouseJobOpen(int type) {
    // Open means that bits 1 and 2 of the house flags are both clear; with either set, further
    // goods bought no longer count for the job.
    return MarketMe().HasOwnFaction() && (MarketMe().GetHouseFlags() & 6) == 0 && Hero().GetJobType() == type;
}

}  // namespace

// ===================================================================== market

CMarketScene::CMarketScene(CPlace& place) : CTradeCounterScene(place, kKeeper, kMarketWords) {}

void CMarketScene::Enter() {
    GetWorld().AddPresentPerson(kKeeper);
    m_keeper = kKeeper;
    Open(18, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
    std::fill(std::begin(m_balance), std::end(m_balance), 0);
}

void CMarketScene::Run(int, uint32_t runMode) {
    if (m_place < FIRST_TOWN || m_place >= FIRST_MOUNTAIN_FORT) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(1792);
        if (bCheckOwnProjectHere()) {
            m_greeting = 0;
            m_leave = 1;
            g_Navigator.GoTo(DEST_PLACE_VIEW);
        }
        int handled = 0;
        if (bIsActive()) handled = CheckArrival();
        // A handled arrival suppresses only the greeting. A completed delivery, for one, returns 1
        // without leaving, so the menu can still open after it.
        if (m_greeting && !handled && bIsActive()) Greet();
        if (bIsActive()) RunMenu();
        g_MessageWindow.End();
        if (bIsActive()) {
            SetControlsShown(1);
            RunModal();
        }
    }
    // Applied after the menu and the modal loop, when the trades of the visit are done, and also
    // when the visit was cut short.
    ApplyTradePressure();
    EndScene(this);
}

void CMarketScene::SetMenuShown(uint32_t shown[7]) const {
    for (int i = 0; i < 7; ++i) shown[i] = 0;
    // The positions match kLabels and the cases in RunMenu, so the three change together.
    shown[0] = shown[2] = shown[3] = shown[4] = shown[5] = 1;
    shown[1] = Hero().IsClassInUpperSet() ? 0 : 1;
    const int cls = Hero().GetClass();
    if ((cls == 12 || cls == 13) && !MarketMe().HasOwnFaction()) {
        // The index is checked before the table is read: without a valid merchant house the sales
        // route stays hidden, even for class 12 or 13.
        const int house = Hero().GetMerchantHouseIndex();
        if (bIsValidMerchantHouseIndex(house) && GetMerchantHouseTable().GetHouse(house).HasBranchInRegionOf(m_place))
            shown[6] = 1;
    }
}

void CMarketScene::RunMenu() {
    static const char* const kLabels[7] = {Big5C("調查市價"), Big5C("工作"), Big5C("買進交易品"),  Big5C("賣出交易品"),
                                           Big5C("投資"),     Big5C("談話"), Big5C("舖設銷售通路")};
    while (bIsActive()) {
        uint32_t shown[7];
        SetMenuShown(shown);
        MenuDesc menu;
        InitMenuDesc(&menu, kLabels, 7, kMenuFlags, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int32_t chosen = g_MessageWindow.AskMenuToPlayer(&menu, m_keeper, 2038);
        switch (chosen) {
        case 0: SurveyPrices(); break;
        case 1: TakeCommission(); break;
        case 2: BuyGoods(); break;
        case 3: SellGoods(); break;
        case 4: Invest(); break;
        case 5:
            if (!bRecordSurvey(1) && !bTalkAboutCommission()) Say(2117);
            break;
        case 6: LaySalesRoute(); break;
        // Any other result ends only the menu. While the scene is still active, Run goes on to the
        // controls and the modal loop.
        default: return;
        }
    }
}

void CMarketScene::SurveyPrices() {
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    Say(2125);
    GivePriceTip(2153, 2154, false);
    bRecordSurvey(0);
    Say(2126);
    // The talk window is closed while the price card shows and opened again after it, because
    // RunMenu asks its next question in that window.
    g_MessageWindow.End();
    Town().SetSurveyCounter(6);
    ShowTownMarketCard(m_place, 1280, 1);
    g_MessageWindow.Begin(1792);
}

// -------------------------------------------------------------- the arrival

int CMarketScene::bCheckOwnProjectHere() {
    if (!MarketMe().HasOwnFaction()) return 0;
    int match = -1;
    // The scan does not stop at a hit, so with several projects in this town the last one counts;
    // project 0 gets its own treatment only when no later one matches.
    for (int i = 0; i < MarketMe().nCountProjects(); ++i)
        if (MarketMe().GetProjectPlace(i) == m_place) match = i;
    if (match < 0) return 0;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(MarketMe().GetProjectFaction(0)), 0);
    if (match == 0) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(MarketMe().GetAgentJob(0)), 0);
        Say(5176);
        // The bound grows as the days run out: with 30 days left it is 0, so a result of 0 is due;
        // with 18 left it is 2, so results 0 to 2 are due. From 36 days up it is negative and a
        // job just begun has no incident yet.
        const bool due = (MarketMe().GetHouseFlags() & 6) == 0 && Hero().GetJobType() == 140 &&
                         Hero().GetJobResult() <= 5 - MarketMe().GetHouseDaysLeft() / 6;
        if (due) RunProjectIncident();
        return 1;
    }
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(MarketMe().GetProjectFaction(match)), 1);
    Say(5177);
    return 1;
}

// Refusing to step in costs agent 0's value 50 and a lost fight costs 10, while a won one adds 50
// to 79.
void CMarketScene::RunProjectIncident() {
    const int rogue = 1083;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(Rand(5)), 0);
    g_MessageWindow.ShowMessage(rogue, 5181, HeroId(), 1);
    Say(5182);
    if (!g_MessageWindow.AskYesNo(HeroId(), 5183, m_keeper)) {
        g_GameSound.PlaySE(122, 0, 1, 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(HeroId()), 1);
        g_MessageWindow.ShowText(g_MessageText.GetText(5184), nullptr, 1);
        MarketMe().nSubAgentValue(0, 50);
    } else {
        g_MessageWindow.ShowMessage(HeroId(), 5185, rogue, 1);
        g_MessageWindow.ShowMessage(rogue, 5186, HeroId(), 1);
        g_MessageWindow.End();
        const int won = bRunSceneFight(30, rogue, nullptr);
        g_MessageWindow.Begin(1792);
        // A pending shell request abandons the incident: neither the agent value nor the job
        // result changes, so it does not count.
        if (!CheckNoShellRequest()) return;
        if (won) {
            g_MessageWindow.ShowMessage(rogue, 5190, HeroId(), 1);
            g_MessageWindow.ShowMessage(HeroId(), 5191, rogue, 1);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(HeroId()), 1);
            g_MessageWindow.ShowText(g_MessageText.GetText(5192), nullptr, 1);
            MarketMe().nAddAgentValue(0, 50 + Rand(30));
        } else {
            g_MessageWindow.ShowMessage(HeroId(), 5187, rogue, 1);
            g_MessageWindow.ShowMessage(rogue, 5188, HeroId(), 1);
            g_MessageWindow.ShowMessage(1067, 5189, HeroId(), 1);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(HeroId()), 1);
            g_MessageWindow.ShowText(g_MessageText.GetText(5184), nullptr, 1);
            MarketMe().nSubAgentValue(0, 10);
        }
    }
    // Refused, won or lost, the incident counts once; this is the result that the test in
    // bCheckOwnProjectHere compares with the days left.
    Hero().SetJobResult(std::min(Hero().GetJobResult() + 1, kWorkCap));
}

// Returns 1 as soon as one case applies, so their order is their priority: delivery, fashion
// order, goods for the lord, then the market's commission. Only one is dealt with per visit.
int CMarketScene::CheckArrival() {
    ProtagonistRecord& s = MarketMe().State();
    // A delivery for this town.
    if (MarketMe().IsDoingWork(2) && s.workResult < s.workGoal && s.workTarget == m_place) {
        const int goods = s.workBudget;
        Say(2040);
        g_MessageText.SetPlaceArg(s.workPlace, 0);
        g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
        HeroSays(2041);
        Say(2042);
        // With a goal of 20 and 12 carried he is 8 short, nothing is taken and the visit ends.
        // Past this test the stock covers the goal, so the subtraction below cannot go under zero.
        const int shortBy = s.workGoal - MarketMe().GetGoodsCount(goods);
        if (shortBy > 0) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(shortBy), 0);
            Say(2043);
            LeaveNow();
            return 1;
        }
        g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
        g_MessageText.SetPlaceArg(s.workPlace, 0);
        g_MessageText.SetNumberArg(s.workGoal, 0);
        Say(2000);
        MarketMe().SubGoodsCount(goods, s.workGoal);
        MarketMe().SetJobResult(std::min<int>(s.workGoal, kWorkCap));
        return 1;
    }
    // The fashion order's report.
    if (Hero().HasJob(35) && Hero().GetJobTarget() == m_place) {
        ReportFashionAtMarket(m_keeper, m_place);
        m_leave = 1;
        g_Navigator.GoTo(DEST_PLACE_VIEW);
        return 1;
    }
    // Goods for the lord.
    if (Hero().HasJob(111) && Hero().GetJobStatus() != 3 && Hero().GetJobTarget() == m_place) {
        const int goods = Hero().GetJobSecondTarget();
        // For this job the funds field is read as the number of goods to bring.
        const int needed = Hero().GetJobFundsLeft();
        Say(2040);
        g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
        HeroSays(2208);
        Say(2042);
        const int carried = MarketMe().GetGoodsCount(goods);
        if (carried < needed) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(needed - carried), 0);
            Say(2043);
        } else {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(needed), 0);
            Say(2209);
            MarketMe().SubGoodsCount(goods, needed);
            Hero().SetJobResult(1);
            // Status 3 keeps the condition above from matching again, so a later visit does not
            // take the goods a second time.
            Hero().SetJobStatus(3);
        }
        LeaveNow();
        return 1;
    }
    if (bHasMarketCommissionHere()) {
        if (s.workDaysLeft == 0) Say(2001);
        if (s.workResult == 0) {
            bool leave = false;
            // With a target of 65535 or more the commission is given up without a question. With a
            // lower one the keeper asks first, and agreeing costs 1 fame.
            if (s.workTarget >= 65535) {
                HeroSays(2002);
                Say(2003);
                leave = bAbandonCommission() != 0;
            } else if (g_MessageWindow.AskYesNoToPlayer(m_keeper, 2035)) {
                Say(2036);
                Hero().nSubFame(1);
                leave = bAbandonCommission() != 0;
            } else {
                Say(2019);
                leave = true;
            }
            if (leave) LeaveNow();
        } else if (g_MessageWindow.AskYesNoToPlayer(m_keeper, 2018)) {
            ReportCommission();
        } else {
            Say(2019);
        }
        return 1;
    }
    return 0;
}

void CMarketScene::Greet() {
    // The roll comes first, so it is made whatever job he has. When both conditions hold, the
    // usual greeting is skipped even if no rival speaks.
    if (Chance(15) && Hero().HasJob(2)) {
        const int rival = GetProtagonistRival();
        if (rival >= 0 && rival < 1000 && GetAnyPersonById(rival).HasJob(2))
            g_MessageWindow.ShowMessage(rival, 2141, HeroId(), 1);
        return;
    }
    Say(2037);
    auto hasSupply = [this](int g) { return Town().SellsGoods(g) && Town().GetGoodsSupply(g) > 0; };
    // The pairs of job and goods here are the ones AfterPurchase counts: 72 for jobs 129 and 121,
    // 89 for 138. Keep both lists alike.
    if (OwnHouseJobOpen(129) && hasSupply(72)) HeroSays(5178);
    else if (OwnHouseJobOpen(121) && hasSupply(72)) HeroSays(5179);
    else if (OwnHouseJobOpen(138) && hasSupply(89)) HeroSays(5180);
}

// ------------------------------------------------------------------- buying

void CMarketScene::GreetBuyer() {
    const int faction = Hero().GetFactionId();
    if (GetFactionKind(faction) != FACTION_KIND_MERCHANT_HOUSE) Say(2152);
    else if (Town().GetGuildFactionId() != faction) Say(2151);
    else Say(2150);
}

void CMarketScene::RecommendGoods() {
    bRecordSurvey(0);
    Town().SetSurveyCounter(6);
    uint32_t cheap[10];
    int n = 0;
    bool below101 = false;
    for (int slot = 0; slot < 10; ++slot) {
        const int g = Town().GetSoldGoods(slot);
        if (g < 0 || g >= 100 || Town().GetGoodsSupply(g) == 0) continue;
        const int pct = Town().GetGoodsPricePercent(g);
        if (pct < 91) cheap[n++] = static_cast<uint32_t>(g);
        // Goods at 95 percent, say, are not cheap enough to recommend but still silence 2157, so
        // the keeper then says nothing.
        if (pct < 101) below101 = true;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    if (n == 0) {
        if (!below101) Say(2157);
        return;
    }
    SortGoodsIds(1, cheap, n, 0, m_place);
    // The pick is drawn from the first three of the sorted list, or from fewer when the list is
    // shorter; n is at least 1 here.
    const int g = static_cast<int>(cheap[Rand(std::min(n, 3))]);
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
    Say(2156);
}

void CMarketScene::AfterPurchase(int g, int n, uint32_t total) {
    if ((OwnHouseJobOpen(129) && g == 72) || (OwnHouseJobOpen(121) && g == 72) || (OwnHouseJobOpen(138) && g == 89)) {
        Hero().SetJobResult(std::min(Hero().GetJobResult() + n, kWorkCap));
        MarketMe().SetHouseFlags12(1);
    }
    UpdateProcureProgress(g, 1, total, n);
}

void CMarketScene::AfterSale(int g, int n, uint32_t total) { UpdateProcureProgress(g, 0, total, n); }

void CMarketScene::OfferToBuy(bool first) {
    int specialties[3];
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (Town().GetSpecialty(i) < 100) specialties[count++] = Town().GetSpecialty(i);
    // Specialty ids of 100 or more were left out above, so the count may be 0; the test keeps
    // RandAlt from choosing among none, and the general offer is made instead.
    if (first && count > 0) {
        g_MessageText.SetGoodsArg(static_cast<uint32_t>(specialties[RandAlt(count)]), 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
        Say(2081);
    } else {
        Say(2080);
    }
}

// ---------------------------------------------------------------- investing

int CMarketScene::IsInvestJobHere() const {
    // Status 3 no longer counts, so a finished investment job neither asks, nor limits, nor gains
    // from further investments.
    return Hero().HasJob(105) && Hero().GetJobStatus() != 3 && Hero().GetJobTarget() == m_place ? 1 : 0;
}

int CMarketScene::bMayInvest() {
    if (!IsInvestJobHere()) return 1;
    g_MessageText.SetStringArg(GetJobTypeRecord(105).name, 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(HeroId()), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(HeroId()), 1);
    return TalkAskYesNoText(g_MessageText.GetText(15419), nullptr) ? 1 : 0;
}

// Only the job is bound to 15000 at a time: a maximum of 40000 becomes 15000 with it and stays
// 40000 without.
int CMarketScene::nInvestMaximum(int maximum) { return IsInvestJobHere() ? std::min(maximum, 15000) : maximum; }

void CMarketScene::AfterInvest(int amount) {
    if (!IsInvestJobHere()) return;
    Hero().nSubJobFunds(amount);
    Hero().SetJobStatus(2);
    // The job stays under way at status 2, so further investments add up until the cap: 50000 and
    // 15000 more are stored as 60000.
    Hero().SetJobResult(std::min(Hero().GetJobResult() + amount, kWorkCap));
}

// ============================================================ trading house

CTradingHouseScene::CTradingHouseScene(CPlace& place) : CTradeCounterScene(place, PERSON_NONE, kTradingHouseWords) {}

int CTradingHouseScene::KeeperOfTown(int town) {
    switch (town) {
    case 242: return 1086;
    case 243: return 1087;
    case 244: return 1088;
    // Every town but the three above falls to 1089, so another trading house with its own keeper
    // needs a case here.
    default: return 1089;
    }
}

void CTradingHouseScene::Enter() {
    m_keeper = KeeperOfTown(m_place);
    GetWorld().AddPresentPerson(m_keeper);
    Open(21, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
    std::fill(std::begin(m_balance), std::end(m_balance), 0);
}

void CTradingHouseScene::Run(int, uint32_t runMode) {
    if (m_place < FIRST_TOWN || m_place >= FIRST_MOUNTAIN_FORT) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(1792);
        // There is no arrival check as at the market: deliveries, orders and commissions are not
        // looked at in this Run.
        if (m_greeting) Say(2211);
        if (bIsActive()) RunMenu();
        g_MessageWindow.End();
        if (bIsActive()) {
            SetControlsShown(1);
            RunModal();
        }
    }
    ApplyTradePressure();
    EndScene(this);
}

void CTradingHouseScene::RunMenu() {
    static const char* const kLabels[5] = {Big5C("調查市價"), Big5C("買進交易品"), Big5C("賣出交易品"), Big5C("投資"),
                                           Big5C("舖設銷售通路")};
    while (bIsActive()) {
        const int cls = Hero().GetClass();
        uint32_t shown[5] = {1, 1, 1, 1, (cls == 12 || cls == 13) && !MarketMe().HasOwnFaction() ? 1u : 0u};
        MenuDesc menu;
        InitMenuDesc(&menu, kLabels, 5, kMenuFlags, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int32_t chosen = g_MessageWindow.AskMenuToPlayer(&menu, m_keeper, 2212);
        switch (chosen) {
        case 0: SurveyPrices(); break;
        case 1: BuyGoods(); break;
        case 2: SellGoods(); break;
        case 3: Invest(); break;
        case 4: LaySalesRoute(); break;
        default: return;
        }
    }
}

void CTradingHouseScene::SurveyPrices() { ShowPriceSurvey(2284, 2285, 2297, 2256, true); }

void CTradingHouseScene::RecommendGoods() {
    // Opening the buy command counts as a survey, as at the market.
    RecordSurveyProgress(m_place);
    Town().SetSurveyCounter(6);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    int special[3];
    int s = 0;
    for (int i = 0; i < 3; ++i) {
        const int g = Town().GetSpecialty(i);
        if (g < 100 && Town().GetGoodsSupply(g) > 0) special[s++] = g;
    }
    // A specialty in supply goes first whatever its price; the cheap goods, at 90 percent or
    // below, are looked for only when there is none.
    if (s > 0) {
        g_MessageText.SetGoodsArg(static_cast<uint32_t>(special[Rand(s)]), 0);
        Say(2294);
        return;
    }
    uint32_t cheap[10];
    int n = 0;
    for (int slot = 0; slot < 10; ++slot) {
        const int g = Town().GetSoldGoods(slot);
        if (g >= 0 && g < 100 && Town().GetGoodsSupply(g) > 0 && Town().GetGoodsPricePercent(g) < 91)
            cheap[n++] = static_cast<uint32_t>(g);
    }
    // Unlike the market, this house says its line whenever nothing is cheap, even if some goods
    // stand at 95 percent. Returning here also keeps the draw below from an empty list.
    if (n == 0) return Say(2296);
    SortGoodsIds(1, cheap, n, 0, m_place);
    g_MessageText.SetGoodsArg(cheap[Rand(std::min(n, 3))], 0);
    Say(2295);
}

// Goods bought here go to the procurement progress alone; the own house's jobs 129, 121 and 138
// are not counted as they are in the market's AfterPurchase.
void CTradingHouseScene::AfterPurchase(int g, int n, uint32_t total) { UpdateProcureProgress(g, 1, total, n); }
void CTradingHouseScene::AfterSale(int g, int n, uint32_t total) { UpdateProcureProgress(g, 0, total, n); }
