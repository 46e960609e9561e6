/*
 * Runs the keeper's side of a trading visit. TalkTo opens the message window around the menu, and
 * the buying, selling and investing commands talk through that window. A trade picks goods, asks
 * an amount, settles the total in bHaggle and hands it to CompletePurchase or CompleteSale, which
 * move gold, goods and town supply together. Both also record the amount in m_balance, which
 * ApplyTradePressure turns into a change of the town's percentages. Choosers, number entries and
 * the haggling game run with the message window ended, so each End there must be matched by a
 * Begin before the next line is spoken.
 */
#include "facilities/trade_counter.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "info/goods_list.h"
#include "info/town_market.h"
#include "minigames/mini_games.h"
#include "persons/goods_prices.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "world/calendar.h"
#include "world/goods.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The most units of one kind of goods the protagonist may buy up to; the selling path does not
// look at it.
constexpr int kGoodsCap = 600;
// Ceiling on a town's investment, counted in the units the player enters, each of which costs 10
// gold.
constexpr int kInvestmentCap = 9999999;

int HeroId() { return GetProtagonistId(); }

// The format must hold exactly one %d, which takes the upper limit. snprintf cuts the text at 127
// bytes plus the terminator.
std::string Prompt(const char* format, int most) {
    char text[128];
    std::snprintf(text, sizeof text, format, most);
    return text;
}

}  // namespace

// Net purchases make the divisor smaller and so raise the percentage; net sales lower it. From
// 100, buying 200 units gives 100000 / 800 = 125, and selling 300 gives 100000 / 1300 = 76. The
// 64-bit product keeps a large p from overflowing.
int TradePressurePercent(int p, int balance) {
    const int64_t divisor = 1000 + static_cast<int64_t>(balance);
    if (divisor <= 0) return 160;
    const int64_t q = static_cast<int64_t>(p) * 1000 / divisor;
    return static_cast<int>(std::clamp<int64_t>(q, 60, 160));
}

// The score is held to 0..100, so a haggle moves the total by at most a fifth. A total of 1000 at
// score 50 becomes 900 when buying and 1100 when selling. The product is taken in 64 bits because
// total times 600 can pass 32 bits.
uint32_t HaggledTotal(uint32_t total, int score, int buying) {
    const uint64_t t = total;
    const uint64_t s = static_cast<uint64_t>(std::clamp(score, 0, 100));
    return static_cast<uint32_t>(buying ? t * (500 - s) / 500 : t * (500 + s) / 500);
}

// Goods without a record count as weight 1 too, so the result is at least 10. nBuyMaximum divides
// by it and relies on that.
int GoodsUnitWeight(int goods) {
    const GoodsRecord* row = GetGoodsRecord(goods);
    return 10 * std::max<int>(row ? row->weight : 1, 1);
}

// Only a reference to the words table is kept, so the table must outlive the scene. The place is
// kept by id and looked up again through Town().
CTradeCounterScene::CTradeCounterScene(CPlace& place, int keeper, const Words& words)
    : m_place(place.GetPlaceId()), m_keeper(keeper), m_words(words) {}

// The cast is unchecked: the scene may only be built for a place that is a CTown.
CTown& CTradeCounterScene::Town() const { return static_cast<CTown&>(GetPlaceById(m_place)); }

// A message of 0 is skipped, which lets a counter leave lines out of its words table without any
// test at the call.
void CTradeCounterScene::Say(int message, int wait) {
    if (message > 0) g_MessageWindow.ShowMessageToPlayer(m_keeper, message, wait);
}

void CTradeCounterScene::HeroSays(int message) { g_MessageWindow.ShowMessage(HeroId(), message, m_keeper, 1); }

// Sets m_leave besides closing the modal loop and asking for the place view, because the buy and
// sell loops test m_leave to stop after a haggle has ended the visit.
void CTradeCounterScene::LeaveNow() {
    g_ModalClose = 1;
    m_leave = 1;
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

void CTradeCounterScene::TalkTo(CPerson& person) {
    if (person.nGetIndex() != m_keeper) return;
    g_MessageWindow.Begin(1792);
    RunMenu();
    g_MessageWindow.End();
}

// The balances are not cleared here, so a second call would move the prices again by the same
// trades.
void CTradeCounterScene::ApplyTradePressure() {
    for (int g = 0; g < 100; ++g) {
        // Skipping untouched goods matters: with a balance of 0 the formula would still pull a
        // percentage outside 60..160 to the nearer bound.
        if (m_balance[g] == 0) continue;
        Town().SetGoodsPricePercent(g, TradePressurePercent(Town().GetGoodsPricePercent(g), m_balance[g]));
    }
}

// ---------------------------------------------------------------- the survey

void CTradeCounterScene::GivePriceTip(int specialtyMessage, int remarkMessage, bool townPrice) {
    CTown& town = Town();
    auto price = [&](int g) { return townPrice ? town.nGetGoodsPrice(g) : GetGoodsBuyPrice(town, g); };
    // Specialty slots holding 100 or more are empty and are packed out, so that the random pick
    // falls on a real one.
    int specialties[3];
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (town.GetSpecialty(i) < 100) specialties[n++] = town.GetSpecialty(i);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    if (n > 0) {
        const int g = specialties[Rand(n)];
        g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(price(g)), 0);
        Say(specialtyMessage);
        return;
    }
    int sold[10];
    int count = 0;
    // Goods of the processed group take precedence over a random pick; with several on sale, the
    // one in the last slot wins.
    int flagged = -1;
    for (int slot = 0; slot < 10; ++slot) {
        const int g = town.GetSoldGoods(slot);
        if (g < 0 || g >= 100) continue;
        sold[count++] = g;
        if (HasGoodsGroup(g, GOODS_GROUP_PROCESSED)) flagged = g;
    }
    if (count == 0) return;  // a town that sells nothing has no tip
    const int g = flagged >= 0 ? flagged : sold[Rand(count)];
    // The remark follows the town's percentage: up to 90 it is a time to buy, 91 to 110 is
    // middling, and from 111 it is a time to sell.
    const int pct = town.GetGoodsPricePercent(g);
    const char* remark = pct < 91    ? Big5C("現在正是買進的時機")
                         : pct < 111 ? Big5C("這價格還算馬馬虎虎")
                                     : Big5C("現在正是賣出的時機");
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
    g_MessageText.SetStringArg(remark, 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(price(g)), 0);
    Say(remarkMessage);
}

// Both keeper lines and the tip are spoken before the card. The message window is ended while the
// card is up and begun again for the menu that follows.
void CTradeCounterScene::ShowPriceSurvey(int before, int after, int specialtyMessage, int remarkMessage,
                                         bool townPrice) {
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    Say(before);
    GivePriceTip(specialtyMessage, remarkMessage, townPrice);
    Say(after);
    g_MessageWindow.End();
    Town().SetSurveyCounter(6);
    ShowTownMarketCard(m_place, 1280, 1);
    g_MessageWindow.Begin(1792);
}

// -------------------------------------------------------------------- buying

int CTradeCounterScene::bCanBuyAnything() {
    CProtagonist& me = GetProtagonistTable();
    // Stays true only if every one of the 100 goods is at the cap; the loop stops at the first
    // that is not.
    bool all = true;
    for (int g = 0; g < 100 && all; ++g) all = me.GetGoodsCount(g) >= kGoodsCap;
    // The comma form speaks the refusal and returns 0. The order of the tests decides which line
    // is heard when several reasons apply.
    if (all) return Say(m_words.allFull), 0;
    if (me.nGetCarriedWeight() >= me.nGetMaxCarriedWeight()) return Say(m_words.overweight), 0;
    if (GetProtagonistGold() == 0) return HeroSays(2073), 0;
    if (Town().AreSoldGoodsOutOfSupply()) return Say(m_words.soldOut), 0;
    return 1;
}

int CTradeCounterScene::bCanBuyGoods(int g) {
    CProtagonist& me = GetProtagonistTable();
    // Set before the tests, so that whichever refusal follows can name the goods.
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
    if (me.GetGoodsCount(g) >= kGoodsCap) return Say(m_words.goodsFull), 0;
    // Tests room for a single unit; how many fit is left to nBuyMaximum.
    if (me.nGetCarriedWeight() + GoodsUnitWeight(g) > me.nGetMaxCarriedWeight()) return Say(m_words.goodsOverweight), 0;
    if (GetGoodsPurchasePrice(Town(), g) > GetProtagonistGold()) return HeroSays(2073), 0;
    if (Town().GetGoodsSupply(g) == 0) return Say(m_words.noSupply), 0;
    return 1;
}

// Takes the smallest of four limits: the cap, the gold, the weight room and the town's supply.
// Holding 590 units with 1000 gold at price 300, a weight room of 250 at 20 a unit and a supply of
// 8 gives min(10, 3, 12, 8) = 3. A price of 0 is divided as 1, and an overloaded protagonist has
// room 0, not a negative one.
int CTradeCounterScene::nBuyMaximum(int g, int price) const {
    CProtagonist& me = GetProtagonistTable();
    int most = kGoodsCap - me.GetGoodsCount(g);
    most = std::min(most, GetProtagonistGold() / std::max(price, 1));
    most = std::min(most, std::max(me.nGetMaxCarriedWeight() - me.nGetCarriedWeight(), 0) / GoodsUnitWeight(g));
    most = std::min(most, Town().GetGoodsSupply(g));
    return std::max(most, 0);
}

int CTradeCounterScene::ChooseGoodsToBuy() {
    CProtagonist& me = GetProtagonistTable();
    uint32_t ids[10], prices[10], stock[10];
    int n = 0;
    for (int slot = 0; slot < 10; ++slot) {
        const int g = Town().GetSoldGoods(slot);
        // Only goods the protagonist has already seen are offered. The three arrays share the
        // index n, so a skipped slot must skip all of them.
        if (g < 0 || g >= 100 || !me.IsGoodsSeen(g)) continue;
        ids[n] = static_cast<uint32_t>(g);
        prices[n] = static_cast<uint32_t>(GetGoodsPurchasePrice(Town(), g));
        stock[n] = static_cast<uint32_t>(Town().GetGoodsSupply(g));
        ++n;
    }
    g_MessageWindow.End();
    const int g =
        nChooseGoods(ids, n, kGoodsColumnPrice | kGoodsColumnStock, 1280, prices, stock, Big5C("買進交易品"), 0);
    g_MessageWindow.Begin(1792);
    return g;
}

void CTradeCounterScene::BuyGoods() {
    // Tested before the greeting, so a refused buyer hears only the refusal. The loop tests again
    // on each pass, since the last purchase may have used up gold, room or supply.
    if (!bCanBuyAnything()) return;
    GreetBuyer();
    RecommendGoods();
    while (!m_leave && CheckNoShellRequest() && bCanBuyAnything()) {
        const int g = ChooseGoodsToBuy();
        if (g < 0 || g >= 100) return;
        if (!bCanBuyGoods(g)) continue;
        const int price = GetGoodsPurchasePrice(Town(), g);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
        // The counters' messages name the goods in different ways, as a goods argument or as a
        // plain string; the flag must match the messages in the table.
        if (m_words.goodsArgForAmounts) g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
        else g_MessageText.SetStringArg(GetGoodsNameById(g), 0);
        Say(m_words.askBuyAmount);
        g_MessageWindow.End();
        const int most = nBuyMaximum(g, price);
        const std::string prompt = Prompt(Big5C("要買幾個？\n(1～%d)"), most);
        // With a limit of 0 the entry is not opened at all, and n = 0 leads back to the goods list
        // just as a cancelled entry does.
        const int32_t n =
            most > 0 ? AskNumber(1, static_cast<uint32_t>(most), 0, Big5C("個"), prompt.c_str(), nullptr, 1) : 0;
        g_MessageWindow.Begin(1792);
        if (n < 1) continue;
        uint32_t total = static_cast<uint32_t>(price) * static_cast<uint32_t>(n);
        if (m_words.goodsArgForAmounts) g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
        else g_MessageText.SetStringArg(GetGoodsNameById(g), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
        g_MessageText.SetNumberArg(total, 1);
        Say(m_words.announceBuy);
        // bHaggle may change total through the reference, so CompletePurchase charges the haggled
        // sum and not price times amount.
        if (bHaggle(n, total, 1)) CompletePurchase(g, n, total);
        if (m_leave) return;
    }
}

void CTradeCounterScene::CompletePurchase(int g, int n, uint32_t total) {
    // Last check of the gold against the final total; nothing has changed hands yet when this
    // refuses.
    if (static_cast<uint32_t>(GetProtagonistGold()) < total) return HeroSays(2073);
    HeroSays(2074);
    if (GetProtagonistSkillExperience(11) < 97) AddProtagonistSkillExperience(11, 1, 0);
    PayGold(static_cast<int>(total));
    GetProtagonistTable().AddGoodsCount(g, n);
    Town().SubGoodsSupply(g, n);
    // Purchases count as negative and sales as positive, so buying and selling the same amount in
    // one visit cancel out.
    m_balance[g] -= n;
    Say(m_words.bought);
    CPerson& hero = GetProtagonist();
    // A trade job for these goods pays from its own funds record: a tenth of the total, fraction
    // dropped, so 1259 takes off 125. The amount bought is added to the job's result, held to
    // 60000.
    if (hero.HasJob(116) && hero.GetJobTarget() == g) {
        hero.nSubJobFunds(static_cast<int>(total / 10));
        hero.SetJobResult(std::min(hero.GetJobResult() + n, 60000));
        hero.SetJobStatus(2);
    }
    AfterPurchase(g, n, total);
}

// ------------------------------------------------------------------- selling

void CTradeCounterScene::OfferToBuy(bool) { Say(m_words.sellAgain); }

int CTradeCounterScene::ChooseGoodsToSell() {
    CProtagonist& me = GetProtagonistTable();
    uint32_t ids[100], prices[100];
    int n = 0;
    for (int g = 0; g < 100; ++g)
        if (me.GetGoodsCount(g) > 0) ids[n++] = static_cast<uint32_t>(g);
    // Higher group values come first. The sort is stable, so goods with equal groups stay in id
    // order.
    std::stable_sort(ids, ids + n, [](uint32_t a, uint32_t b) {
        const GoodsRecord* ra = GetGoodsRecord(static_cast<int>(a));
        const GoodsRecord* rb = GetGoodsRecord(static_cast<int>(b));
        return (ra ? ra->groups : 0) > (rb ? rb->groups : 0);
    });
    // Prices are filled in after the sort, because the chooser matches them to the goods by
    // position.
    for (int i = 0; i < n; ++i) prices[i] = static_cast<uint32_t>(GetGoodsSellPrice(Town(), static_cast<int>(ids[i])));
    g_MessageWindow.End();
    const int g = nChooseGoods(ids, n, kGoodsColumnPrice, 1280, prices, nullptr, Big5C("賣出交易品"), 0);
    g_MessageWindow.Begin(1792);
    return g;
}

void CTradeCounterScene::SellGoods() {
    CProtagonist& me = GetProtagonistTable();
    bool first = true;
    while (!m_leave && CheckNoShellRequest()) {
        bool any = false;
        for (int g = 0; g < 100 && !any; ++g) any = me.GetGoodsCount(g) > 0;
        // Also ends the loop after the sale that empties the stock.
        if (!any) return Say(m_words.nothingToSell);
        OfferToBuy(first);
        first = false;
        const int g = ChooseGoodsToSell();
        if (g < 0 || g >= 100) return;
        const int price = GetGoodsSellPrice(Town(), g);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
        if (m_words.goodsArgForAmounts) g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
        else g_MessageText.SetStringArg(GetGoodsNameById(g), 0);
        Say(m_words.askSellAmount);
        g_MessageWindow.End();
        const int most = me.GetGoodsCount(g);
        const std::string prompt = Prompt(Big5C("要賣幾個？\n(1～%d)"), most);
        const int32_t n =
            AskNumber(1, static_cast<uint32_t>(std::max(most, 1)), 0, Big5C("個"), prompt.c_str(), nullptr, 1);
        g_MessageWindow.Begin(1792);
        if (n < 1) continue;
        uint32_t total = static_cast<uint32_t>(price) * static_cast<uint32_t>(n);
        if (m_words.goodsArgForAmounts) g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
        else g_MessageText.SetStringArg(GetGoodsNameById(g), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
        g_MessageText.SetNumberArg(total, 1);
        Say(m_words.announceSell);
        if (bHaggle(n, total, 0)) CompleteSale(g, n, total);
        if (m_leave) return;
    }
}

void CTradeCounterScene::CompleteSale(int g, int n, uint32_t total) {
    HeroSays(2087);
    Say(m_words.sold);
    if (GetProtagonistSkillExperience(11) < 97) AddProtagonistSkillExperience(11, 1, 0);
    ReceiveGold(static_cast<int>(total));
    GetProtagonistTable().SubGoodsCount(g, n);
    Town().AddGoodsSupply(g, n);
    m_balance[g] += n;
    if (m_words.sellPriceDrop) {
        // The cut is the base price as a percentage of the current price, held to 3..6 points:
        // base 200 at a price of 250 gives 80, so 6. It is taken once per sale whatever the
        // amount, and comes on top of the balance.
        const int d = Town().nGetGoodsBasePrice(g) * 100 / Town().nGetGoodsPrice(g);
        Town().SubGoodsPricePercent(g, d < 3 ? 3 : d > 5 ? 6 : d);
    }
    CPerson& hero = GetProtagonist();
    if (hero.HasJob(116) && hero.GetJobTarget() == g) {
        hero.nSubJobResult(n);
        hero.SetJobStatus(2);
    }
    AfterSale(g, n, total);
}

// ------------------------------------------------------------------ haggling

void CTradeCounterScene::HaggleExperience(int score) {
    if (score < 70) return;
    AddProtagonistSkillExperience(13, 1, 1);
    AddProtagonistSkillExperience(11, 1, 1);
}

// Answer 1 takes the total as it stands, 0 starts the haggling game, and anything else cancels the
// deal but not the visit.
int CTradeCounterScene::bHaggle(int, uint32_t& total, int buying) {
    for (;;) {
        const int answer = AskNegotiateOrAccept();
        if (answer == 1) return 1;
        if (answer != 0) {
            Say(buying ? m_words.buyCancelled : m_words.sellCancelled);
            return 0;
        }
        // A total of 0 or 1 leaves nothing to bargain down, so the question is put again.
        if (buying && total <= 1) {
            HeroSays(2160);
            continue;
        }
        break;
    }
    g_MessageWindow.End();
    const int score = PlayTradeHaggle(!buying, m_keeper);
    g_MessageWindow.Begin(1792);
    // A pending shell request drops the deal before the score is looked at.
    if (!CheckNoShellRequest()) return 0;
    // A score of 0 means being thrown out: the deal fails and the visit ends.
    if (score == 0) {
        Say(buying ? m_words.buyThrownOut : m_words.sellThrownOut);
        LeaveNow();
        return 0;
    }
    g_GameSound.PlaySE(121, 0, 1, 0);
    // Written before the offer is accepted, so callers may use total only when 1 is returned.
    total = HaggledTotal(total, score, buying);
    g_MessageText.SetNumberArg(total, 0);
    Say(buying ? m_words.buyOffer : m_words.sellOffer);
    if (AskAcceptOrCancel() != 0) {
        Say(buying ? m_words.buyDeclined : m_words.sellDeclined);
        // Turning down the haggled offer costs a day and ends the visit, unlike cancelling before
        // the game.
        PassDays(1);
        LeaveNow();
        return 0;
    }
    HaggleExperience(score);
    return 1;
}

// ----------------------------------------------------------------- investing

int CTradeCounterScene::nInvestLimit() {
    // With 5000 gold and 9,999,800 already invested this gives min(500, 199) = 199, which the
    // counter's hook may then change.
    return nInvestMaximum(std::max(std::min(GetProtagonistGold() / 10, kInvestmentCap - Town().GetInvestment()), 0));
}

void CTradeCounterScene::Invest() {
    CTown& town = Town();
    if (town.GetScale() >= 30) return Say(m_words.investScale30);
    // Without a line for a full town this test is passed over, and the room left in nInvestLimit
    // stops the investment instead.
    if (m_words.investFull && town.GetInvestment() >= kInvestmentCap) return Say(m_words.investFull);
    if (GetProtagonistGold() < 10) return Say(m_words.investNoGold);
    if (!bMayInvest()) return;
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    Say(m_words.investAsk);
    g_MessageWindow.End();
    const int most = nInvestLimit();
    // Stays -1 when nothing may be invested, which leads to the refusal below.
    int32_t amount = -1;
    if (most > 0) {
        const std::string prompt = Prompt(Big5C("要投資多少呢？\n(1～%d)"), most);
        amount = AskNumber(1, static_cast<uint32_t>(most), 0, Big5C("貫"), prompt.c_str(), nullptr, 1);
    }
    g_MessageWindow.Begin(1792);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(amount, 0)), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    if (amount >= 1 && g_MessageWindow.AskYesNoToPlayer(m_keeper, m_words.investConfirm)) {
        Say(m_words.investDone);
        // The entered amount is in units of 10 gold: 50 costs 500 gold and adds 50 to the town's
        // investment.
        PayGold(amount * 10);
        town.nAddInvestment(amount);
        AfterInvest(amount);
    } else {
        Say(m_words.investRefused);
    }
}
