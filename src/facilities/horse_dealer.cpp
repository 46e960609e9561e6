/*
 * Plays a visit to a town's horse counter, from the keeper's greeting through the menu of price
 * survey, riding lesson and purchase. Enter resets two flags that last for the visit: m_rival, set
 * in Greet when the rival empties the stock, and m_offer, which lets a trader step in ahead of an
 * ordinary purchase. A purchase runs from BuyHorses through bHaggle to CompleteBuy, and a failed
 * haggle can end in ThrowOut. Town stock is counted in batches of ten, while castle stock and job
 * results count single horses.
 */
#include "facilities/horse_dealer.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "facilities/place_services.h"
#include "facilities/rice_dealer.h"
#include "info/price_tables.h"
#include "minigames/mini_games.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kPriceCap = 250;
constexpr int kHorseCap = 60000;
constexpr int kOrderCap = 60000;
constexpr uint32_t kHorseDealerMenuFlags = 0x59;

int HorseDealerHeroId() { return GetProtagonistId(); }
CPerson& HorseDealerHero() { return GetProtagonist(); }
CPlace& HomeCastle() { return GetPlaceById(HorseDealerHero().GetHomePlaceId()); }
bool OnHorseOrder() { return HorseDealerHero().HasJob(7) || HorseDealerHero().HasJob(97); }
// Under any of these four jobs Greet still lets the rival make his remark, although one of the two
// is in service.
bool InTraining() {
    return HorseDealerHero().HasJob(0) || HorseDealerHero().HasJob(32) || HorseDealerHero().HasJob(63) ||
           HorseDealerHero().HasJob(94);
}

}  // namespace

// The tenth is cut to a whole number, so 57 becomes 62, a price below 10 does not move, and 230
// would be 253 but stops at 250.
int HorsePriceAfterBuy(int p) { return std::min(p + p / 10, kPriceCap); }

CHorseDealerScene::CHorseDealerScene(CPlace& place) : CDealerScene(place, kKeeper) {}

int CHorseDealerScene::nAverageHorsePrice() {
    int sum = 0;
    for (int t = 180; t <= 241; ++t) sum += static_cast<CTown&>(GetPlaceById(t)).GetHorsePrice();
    return sum / 66;
}

void CHorseDealerScene::Enter() {
    GetWorld().AddPresentPerson(kKeeper);
    m_keeper = kKeeper;
    Open(4, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
    m_offer = 1;
    m_rival = 0;
}

// The methods here read price and stock from a town record, so any place id outside the town range
// is turned away first.
void CHorseDealerScene::Run(int, uint32_t runMode) {
    if (m_place < FIRST_TOWN || m_place >= FIRST_MOUNTAIN_FORT) return;
    RunPattern(runMode);
}

// Every gate must pass before the rival empties the town: he holds a horse order himself, the draw
// does not spare the hero, and the hero has at most 10 horses to show with 20 days or more left.
// Then month, stock and price are tested.
int CHorseDealerScene::bRivalBuysFirst(int rival) {
    CPerson& r = GetAnyPersonById(rival);
    if (!r.HasJob(7) && !r.HasJob(97)) return 0;
    if (Chance(30)) return 0;
    if (HorseDealerHero().GetJobResult() > 10 || HorseDealerHero().GetJobDaysLeft() < 20) return 0;
    // A given town is exposed only every third month: place 181 leaves 1 when divided by 3, so
    // months 1, 4, 7 and 10 match.
    if (m_place % 3 != GetMonth() % 3) return 0;
    if (Town().GetWarHorses() == 0) return 0;
    const int a = nAverageHorsePrice();
    const int level = r.GetSkillLevel(11);
    // Each level of the rival's skill 11 lowers the price he accepts by 5% of the average: with an
    // average of 100 he pays up to 95 at level 2 and 80 at level 5. At level 1 or below anything
    // under the average will do.
    const int t = level > 1 ? (21 - level) * a * 5 / 100 : a - 1;
    return Town().GetHorsePrice() <= t ? 1 : 0;
}

// The rival's id is checked first because everything after it looks him up. His purchase has to
// come before the menu, so that BuyHorses already finds the stock gone.
void CHorseDealerScene::Greet() {
    const int rival = GetProtagonistRival();
    if (rival < 0 || rival >= 1000) return Say(9073);
    if (OnHorseOrder()) {
        if (bRivalBuysFirst(rival)) {
            g_MessageWindow.ShowMessage(rival, 8004, HorseDealerHeroId(), 1);
            Town().SetHorseStock(0);
            // The rival's purchase lifts the price by a twentieth, not the tenth of the hero's
            // own, under the same cap.
            Town().SetHorsePrice(std::min(Town().GetHorsePrice() * 105 / 100, kPriceCap));
            m_rival = 1;
        }
        if (!m_rival && Chance(30)) g_MessageWindow.ShowMessage(rival, 9041, HorseDealerHeroId(), 1);
    }
    if ((HorseDealerHero().bIsInService() || GetAnyPersonById(rival).bIsInService()) && !InTraining()) return Say(9073);
    // Skill 1 is the one taught at this counter; the rival mocks only a hero who is not better at
    // it than he is.
    if (Chance(20) && HorseDealerHero().GetSkillLevel(1) <= GetAnyPersonById(rival).GetSkillLevel(1))
        g_MessageWindow.ShowMessage(rival, 8005, HorseDealerHeroId(), 1);
    Say(9073);
}

void CHorseDealerScene::RunMenu() {
    static const char* const kLabels[3] = {Big5C("市價調查"), Big5C("學習騎術"), Big5C("買進軍馬")};
    // The scene is tested again on each round because a haggle may end in ThrowOut, which leaves
    // the place.
    while (bIsActive()) {
        const uint32_t enabled[3] = {1, GetProtagonistTable().HasOwnFaction() ? 0u : 1u,
                                     OnHorseOrder() || IsUpperLordRetainer() ? 1u : 0u};
        MenuDesc menu;
        InitMenuDesc(&menu, kLabels, 3, kHorseDealerMenuFlags, nullptr, nullptr, enabled, nullptr, nullptr, nullptr,
                     nullptr, 13);
        const int32_t chosen = g_MessageWindow.AskMenuToPlayer(&menu, m_keeper, 9074);
        if (chosen == 0) SurveyPrices();
        else if (chosen == 1) LearnSkill(1, kKeeper);
        else if (chosen == 2) BuyHorses();
        else break;
    }
}

void CHorseDealerScene::SurveyPrices() {
    // With less than 1000 gold the question is skipped and only this town's price is shown.
    const int chosen = GetProtagonistGold() < 1000 ? 0 : nAskTownOrProvince(m_place);
    if (chosen == 0) ShowTownPrice();
    else if (chosen == 1) SurveyProvince(9077, 241, false);
}

void CHorseDealerScene::ShowTownPrice() {
    Town().ResetHorsePriceCounter();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(Town().GetHorsePrice()), 0);
    Say(9076);
    // The talk window is closed while the table is up and opened again afterwards, since the menu
    // loop goes on speaking in it.
    g_MessageWindow.End();
    ShowHorsePriceTable(1280, 1, 0);
    g_MessageWindow.Begin(1792);
}

// With a price of 30, u is 300 for ten horses and one batch takes 3000 from the purse, which is
// the 100 x p tested below. A stock of 12 is announced as 120 horses.
void CHorseDealerScene::BuyHorses() {
    const int p = Town().GetHorsePrice();
    const int u = 10 * p;
    const int stock = Town().GetWarHorses();
    const bool castle = IsUpperLordRetainer() != 0;
    if (stock == 0) {
        Say(9081);
        bTryFineHorseOffer();
        return;
    }
    const int horses = castle ? HomeCastle().GetWarHorses() : 0;
    // A castle with 59991 horses has room for 9, less than one batch, so nothing can be sold to
    // it.
    if (castle && kHorseCap - horses < 10) return Say(9082);
    const int gold = GetProtagonistGold();
    if (gold < 100 * p) return Say(9083);
    const int ran = bTryFineHorseOffer();
    // Cleared whether or not the trader came, so a later purchase in this visit does not draw for
    // him again. An accepted offer replaces the purchase; a declined one lets it go on with the
    // gold untouched.
    m_offer = 0;
    if (ran) return;
    Town().ResetHorsePriceCounter();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(10 * stock), 1);
    Say(9105);
    Say(9106, 0);
    g_MessageWindow.End();
    // The limit is the smallest of the stock, what the gold pays for and, for a retainer, the
    // castle's room in whole batches: 59950 horses leave room for 5.
    int most = std::min(stock, nBatchesForGold(gold, p));
    if (castle) most = std::min(most, (kHorseCap - horses) / 10);
    char prompt[128];
    std::snprintf(prompt, sizeof prompt, Big5C("要買幾十匹呢？\n每十匹%u貫  (1～%d)"), static_cast<unsigned>(u), most);
    const int32_t n = AskNumber(1, static_cast<uint32_t>(std::max(most, 1)), 0, Big5C("0匹"), prompt, nullptr, 1);
    g_MessageWindow.Begin(1792);
    // The talk window is already open again here, so backing out returns to the menu in the state
    // it expects.
    if (n < 1) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(10 * n), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n * u), 1);
    Say(9107);
    // bHaggle changes this copy in place, so CompleteBuy charges the agreed price and not the
    // posted one.
    int unit = u;
    if (bHaggle(n, unit)) CompleteBuy(n, unit);
}

// For 3 batches at 300 the purse loses 9000, the job's funds are charged 900, 30 horses are
// delivered and the town's stock falls by 3.
void CHorseDealerScene::CompleteBuy(int n, int u) {
    Say(9112);
    PayGold(n * u * 10);
    if (IsUpperLordRetainer()) {
        HomeCastle().AddWarHorses(10 * n);
        if (Chance(50)) AddProtagonistCounter(0, 1);
    } else {
        HorseDealerHero().nSubJobFunds(n * u);
        HorseDealerHero().SetJobResult(std::min(HorseDealerHero().GetJobResult() + 10 * n, kOrderCap));
        HorseDealerHero().SetJobStatus(2);
    }
    Town().SubWarHorses(n);
    // The price rises once for each deal, however many batches were bought.
    Town().SetHorsePrice(HorsePriceAfterBuy(Town().GetHorsePrice()));
}

void CHorseDealerScene::ThrowOut(int) {
    Say(9111);
    Town().SetHorsePrice(HorsePriceAfterBuy(Town().GetHorsePrice()));
    LeaveNow();
}

int CHorseDealerScene::bHaggle(int n, int& u) { return bHaggleAtCounter(n, u, 1, CounterWords{9113, 9110, 8008}); }

// ------------------------------------------------------- the fine horses

void CHorseDealerScene::RefreshPresent() {
    CUpdateScope batch;
    RefreshPersons();
}

// The purse must hold the full 10000 before luck is drawn, because RunFineHorseOffer takes it
// without another test. Luck 3 gives Chance(20). Only a paid deal returns 1; after a refusal
// m_offer is left to the caller.
int CHorseDealerScene::bTryFineHorseOffer() {
    if (!m_offer || GetProtagonistGold() < 10000) return 0;
    if (!Chance((HorseDealerHero().GetLuck() + 1) * 5)) return 0;
    if (!RunFineHorseOffer()) return 0;
    m_offer = 0;
    return 1;
}

int CHorseDealerScene::RunFineHorseOffer() {
    // The trader is present only for this talk, so both ways out must remove him and refresh the
    // persons shown.
    GetWorld().AddPresentPerson(kTrader);
    RefreshPresent();
    auto trader = [](int m) { g_MessageWindow.ShowMessageToPlayer(kTrader, m, 1); };
    if (!m_rival) {
        Say(9084);
        trader(9085);
    } else {
        trader(8006);
    }
    trader(9086);
    trader(9087);
    trader(9088);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(10 * Town().GetHorsePrice()), 0);
    trader(9089);
    // The second question is put only after a no to the first, so it takes two refusals to send
    // him away.
    const bool yes = g_MessageWindow.AskYesNoToPlayer(kTrader, 9090) || g_MessageWindow.AskYesNoToPlayer(kTrader, 9091);
    if (!yes) {
        trader(9093);
        trader(9094);
        GetWorld().RemovePresentPerson(kTrader);
        RefreshPresent();
        Say(9095);
        Say(9096);
        return 0;
    }
    trader(9097);
    GetWorld().RemovePresentPerson(kTrader);
    RefreshPresent();
    PayGold(10000);
    const bool order = OnHorseOrder();
    if (order) {
        // A tenth of the 10000 paid, the same ratio as in CompleteBuy.
        HorseDealerHero().nSubJobFunds(1000);
        HorseDealerHero().SetJobStatus(2);
    }
    Say(9098);
    g_MessageWindow.ShowText(g_MessageText.GetText(9099), nullptr, 1);
    if (Chance((7 - HorseDealerHero().GetLuck()) * 10)) {
        g_MessageWindow.ShowText(g_MessageText.GetText(9100), nullptr, 1);
        Say(9101);
        if (!order) HomeCastle().AddWarHorses(100);
        else HorseDealerHero().SetJobResult(std::min(HorseDealerHero().GetJobResult() + 100, kOrderCap));
    } else {
        g_MessageWindow.ShowText(g_MessageText.GetText(9102), nullptr, 1);
        Say(9103);
        Say(9104);
    }
    // The result is 1 even when no horses came of it, since the gold is gone and the caller must
    // not start an ordinary purchase.
    return 1;
}
