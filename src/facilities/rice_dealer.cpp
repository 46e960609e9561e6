/*
 * Runs a visit to a town's rice counter, where the protagonist checks prices, trades rice or raids
 * the stock. Greet handles a raid first and ends the visit with it; otherwise a rival on the same
 * errand may shift the price before RunMenu offers the choices. BuyRice and SellRice settle a
 * number of batches, pass the unit price through bHaggle and leave CompleteBuy or CompleteSell to
 * move gold, rice and price. Town stock and the rice of an order count batches of 1000 斛, castle
 * stores count single 斛, and the purse counts tenths of a 貫.
 */
#include "facilities/rice_dealer.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "facilities/place_services.h"
#include "info/price_tables.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/commandery.h"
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
// Counted in single 斛, so a difference to a castle's store must be divided by 1000 before it is
// compared with batches.
constexpr int kStoreCap = 9999999;
// Counted in batches, like the job result that it limits.
constexpr int kOrderCap = 60000;
// Counted in tenths of a 貫, so a full purse is 100000 貫.
constexpr int kGoldCap = 1000000;
constexpr uint32_t kMenuFlags = 0x59;

int RiceDealerHeroId() { return GetProtagonistId(); }
CPerson& RiceDealerHero() { return GetProtagonist(); }
// Call this only once IsUpperLordRetainer has said yes, as the trading code does; other
// protagonists trade through their job record instead.
CPlace& HomeCastle() { return GetPlaceById(RiceDealerHero().GetHomePlaceId()); }
bool IsSellJob(int type) { return type == 1 || type == 95; }

// The format must take %u first and %d second. The buffer holds 127 bytes of text and snprintf
// cuts what is longer.
std::string Prompt(const char* format, int unit, int most) {
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(unit), most);
    return text;
}

}  // namespace

// The mask wraps the index into the table, so season 4 reads the same entry as season 0.
int GetRiceSeasonTarget(int season) {
    static const int kTarget[4] = {37, 34, 40, 37};
    return kTarget[season & 3];
}

int IsRiceBuyJob(int type) { return type == 6 || type == 33 || type == 64 || type == 96 ? 1 : 0; }

// The range test comes before the person is fetched, so a rival id that names nobody gives 0. A
// job with status 0 does not count as under way, whatever its type.
int IsOnRiceJob(int person) {
    if (person < 0 || person >= 1000) return 0;
    CPerson& p = GetAnyPersonById(person);
    if (p.GetJobStatus() == 0) return 0;
    const int t = p.GetJobType();
    return IsSellJob(t) || IsRiceBuyJob(t) ? 1 : 0;
}

// This test outranks a rice order: CompleteBuy and CompleteSell ask it first, so a retainer who
// passes it trades for the castle and his job record stays untouched even if he also holds such an
// order.
int IsUpperLordRetainer() {
    return GetFactionKind(RiceDealerHero().GetFactionId()) == FACTION_KIND_FORCE && RiceDealerHero().IsClassInUpperSet()
               ? 1
               : 0;
}

// Moves a tenth of the gap plus 1, so a price below the target always rises but never passes it:
// 20 with target 40 becomes 20 + 2 + 1 = 23, and 39 becomes 40. At or above the target, buying
// leaves the price alone.
int RicePriceAfterBuy(int p, int t) { return p < t ? std::min(p + (t - p) / 10 + 1, kPriceCap) : p; }

// The mirror of the buying step: 57 with target 37 falls by 2 + 1 to 54, while a price at or below
// the target stays. Selling therefore cannot push the price under the season's target.
int RicePriceAfterSell(int p, int t) { return p > t ? std::max(p - ((p - t) / 10 + 1), 0) : p; }

// The first division turns tenths into whole 貫, the second divides by the price of a batch. Gold
// 25900 at price 37 gives 2590 / 370 = 7 batches.
int nBatchesForGold(int gold, int price) { return gold / 10 / (10 * std::max(price, 1)); }

CRiceDealerScene::CRiceDealerScene(CPlace& place) : CDealerScene(place, kKeeper) {}

// Ids 180 to 241 are 62 places, and the divisor must follow the loop bounds. The cast relies on
// each of these ids being a town. The division drops the fraction.
int CRiceDealerScene::nAverageRicePrice() {
    int sum = 0;
    for (int t = 180; t <= 241; ++t) sum += static_cast<CTown&>(GetPlaceById(t)).GetRicePrice();
    return sum / 62;
}

void CRiceDealerScene::Enter() {
    GetWorld().AddPresentPerson(kKeeper);
    m_keeper = kKeeper;
    Open(3, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

// A place id outside the towns' range ends the run before anything treats the place as a town.
void CRiceDealerScene::Run(int, uint32_t runMode) {
    if (m_place < FIRST_TOWN || m_place >= FIRST_MOUNTAIN_FORT) return;
    RunPattern(runMode);
}

// ------------------------------------------------------------------ arrival

int CRiceDealerScene::bRivalBuysFirst(int rival) {
    CPerson& r = GetAnyPersonById(rival);
    if (!IsRiceBuyJob(RiceDealerHero().GetJobType()) || !IsRiceBuyJob(r.GetJobType())) return 0;
    if (Chance(30)) return 0;
    if (RiceDealerHero().GetJobResult() != 0 || RiceDealerHero().GetJobDaysLeft() < 20) return 0;
    if (m_place % 3 != GetMonth() % 3) return 0;
    if (Town().GetRiceStock() == 0) return 0;
    const int a = nAverageRicePrice();
    const int level = r.GetSkillLevel(11);
    // A better skill makes the rival wait for a cheaper price. With an average of 37, level 4
    // gives 17 * 37 * 5 / 100 = 31 and level 2 gives 35; at level 1 or below he accepts anything
    // under the average.
    const int t = level > 1 ? (21 - level) * a * 5 / 100 : a - 1;
    return Town().GetRicePrice() <= t ? 1 : 0;
}

// The same tests as for the buying rival, but for selling orders and without the stock test, since
// a seller needs none.
int CRiceDealerScene::bRivalSellsFirst(int rival) {
    CPerson& r = GetAnyPersonById(rival);
    if (!IsSellJob(RiceDealerHero().GetJobType()) || !IsSellJob(r.GetJobType())) return 0;
    if (Chance(30)) return 0;
    if (RiceDealerHero().GetJobResult() != 0 || RiceDealerHero().GetJobDaysLeft() < 20) return 0;
    if (m_place % 3 != GetMonth() % 3) return 0;
    const int a = nAverageRicePrice();
    const int level = r.GetSkillLevel(11);
    // Here skill makes the rival hold out for more: with an average of 37, level 4 asks for 23 *
    // 37 * 5 / 100 = 42 and level 2 for 38. At level 1 or below one above the average is enough.
    const int t = level > 1 ? (level + 19) * a * 5 / 100 : a + 1;
    return Town().GetRicePrice() >= t ? 1 : 0;
}

void CRiceDealerScene::Greet() {
    // The raid comes before the greeting and the rival, so a raider hears neither and m_leave
    // closes the visit.
    if (RunRiceRaid()) {
        m_leave = 1;
        return;
    }
    const int rival = GetProtagonistRival();
    if (rival >= 0 && rival < 1000 && IsOnRiceJob(RiceDealerHeroId()) && IsOnRiceJob(rival)) {
        // The two tests need opposite kinds of order, so at most one can succeed. The idle remark
        // is rolled for only when neither rival deal happened.
        if (bRivalBuysFirst(rival)) {
            g_MessageWindow.ShowMessage(rival, 8000, RiceDealerHeroId(), 1);
            // The rival's purchase raises the price by 5 percent in whole numbers: 37 becomes 3885
            // / 100 = 38. Below 20 the rise is lost in the division and the price stays.
            Town().SetRicePrice(std::min(Town().GetRicePrice() * 105 / 100, kPriceCap));
        } else if (bRivalSellsFirst(rival)) {
            g_MessageWindow.ShowMessage(rival, 8001, RiceDealerHeroId(), 1);
            // His sale brings the price down to the average, since bRivalSellsFirst passes only
            // when the town is at or above it.
            Town().SetRicePrice(nAverageRicePrice());
        } else if (Chance(15)) {
            g_MessageWindow.ShowMessage(rival, 9041, RiceDealerHeroId(), 1);
        }
    }
    Say(9044);
}

// --------------------------------------------------------------------- menu

void CRiceDealerScene::RunMenu() {
    static const char* const kLabels[3] = {Big5C("調查市價"), Big5C("買進兵糧"), Big5C("賣出兵糧")};
    while (bIsActive()) {
        // Worked out anew on each pass, so the two trading entries follow the protagonist's
        // current job and rank. The price survey stays open to everyone.
        const uint32_t trade = IsOnRiceJob(RiceDealerHeroId()) || IsUpperLordRetainer() ? 1u : 0u;
        const uint32_t enabled[3] = {1, trade, trade};
        MenuDesc menu;
        InitMenuDesc(&menu, kLabels, 3, kMenuFlags, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
        const int32_t chosen = g_MessageWindow.AskMenuToPlayer(&menu, m_keeper, 9045);
        if (chosen == 0) SurveyPrices();
        else if (chosen == 1) BuyRice();
        else if (chosen == 2) SellRice();
        else break;
    }
}

int nAskTownOrProvince(int place) {
    // The labels hold bare pointers, so the name is kept in a local string that outlives the
    // popup.
    const std::string town = GetPlaceById(place).GetName();
    char province[64];
    std::snprintf(province, sizeof province, Big5C("%s地方"),
                  GetProvinceName(GetPlaceById(place).GetProvince()).c_str());
    const char* labels[2] = {town.c_str(), province};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 2, kMenuFlags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int32_t chosen = RunPopupMenu(&menu, 0, nullptr);
    return chosen == 0 || chosen == 1 ? chosen : -1;
}

void CRiceDealerScene::SurveyPrices() {
    // With less than 100 貫 the question is skipped and only the town's own price is shown. A
    // cancelled question gives -1 and shows nothing.
    const int chosen = GetProtagonistGold() < 1000 ? 0 : nAskTownOrProvince(m_place);
    if (chosen == 0) ShowTownPrice();
    else if (chosen == 1) SurveyProvince(9048, 245, true);
}

void CRiceDealerScene::ShowTownPrice() {
    Town().ResetRicePriceCounter();
    const int p = Town().GetRicePrice();
    // The two figures are the prices of one batch, 10 * p to buy and 7 * p to sell. At p = 37 that
    // is 370 and 259 貫.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(10 * p), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(7 * p), 1);
    Say(9047);
    g_MessageWindow.End();
    ShowRicePriceTable(2048, 1, 0);
    g_MessageWindow.Begin(1792);
}

// ------------------------------------------------------------------ buying

void CRiceDealerScene::BuyRice() {
    const int p = Town().GetRicePrice();
    const int u = 10 * p;
    const int s = Town().GetRiceStock();
    const bool castle = IsUpperLordRetainer() != 0;
    if (s == 0) return Say(9052);
    const int store = castle ? HomeCastle().GetProvisions() : 0;
    // Refuses when the castle has no room for even one batch; this also keeps the limit worked out
    // below at 1 or more.
    if (castle && kStoreCap - store < 1000) return Say(9053);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(s), 1);
    Say(9054);
    Town().ResetRicePriceCounter();
    const int gold = GetProtagonistGold();
    // One batch costs 10 * p 貫, which is 100 * p in the purse's tenths.
    if (gold < 100 * p) return Say(9055);
    Say(9056);
    g_MessageWindow.End();
    int most = std::min(s, nBatchesForGold(gold, p));
    // Only whole batches fit: a store of 9995500 leaves 4499 斛 of room, so at most 4 can be
    // bought.
    if (castle && most >= (kStoreCap - store) / 1000) most = (kStoreCap - store) / 1000;
    const std::string prompt = Prompt(Big5C("要買幾千斛？\n每千斛%u貫  (1～%d)"), u, most);
    const int32_t n =
        AskNumber(1, static_cast<uint32_t>(std::max(most, 1)), 0, Big5C("千斛"), prompt.c_str(), nullptr, 1);
    g_MessageWindow.Begin(1792);
    if (n < 1) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n * u), 1);
    Say(9057);
    // bHaggle changes its argument, so it works on a copy and the deal is closed at the haggled
    // price, not the quoted one.
    int unit = u;
    if (bHaggle(n, unit, 1)) CompleteBuy(n, unit);
}

void CRiceDealerScene::CompleteBuy(int n, int u) {
    Say(9062);
    PayGold(n * u * 10);
    if (IsUpperLordRetainer()) {
        HomeCastle().AddProvisions(n * 1000);
        if (Chance(50)) AddProtagonistCounter(0, 1);
    } else {
        // Job funds mean different things by order. On a selling order they are the batches still
        // to sell, so a purchase adds n. On a buying order they are money in 貫, so n * u comes off
        // and the batches go into the job result.
        if (IsSellJob(RiceDealerHero().GetJobType())) {
            RiceDealerHero().nAddJobFunds(n);
        } else {
            RiceDealerHero().nSubJobFunds(n * u);
            RiceDealerHero().SetJobResult(std::min(RiceDealerHero().GetJobResult() + n, kOrderCap));
        }
        RiceDealerHero().SetJobStatus(2);
    }
    Town().SetRiceStock(std::max(Town().GetRiceStock() - n, 0));
    DriftPrice(1);
}

// ----------------------------------------------------------------- selling

void CRiceDealerScene::SellRice() {
    const int p = Town().GetRicePrice();
    const int u = 7 * p;
    const bool castle = IsUpperLordRetainer() != 0;
    // Reads the rice from the same field that CompleteBuy fills: funds on a selling order, the
    // result on other jobs.
    const int held =
        IsSellJob(RiceDealerHero().GetJobType()) ? RiceDealerHero().GetJobFundsLeft() : RiceDealerHero().GetJobResult();
    if (castle && HomeCastle().GetProvisions() < 1000) return Say(9066);
    if (!castle && held == 0) return Say(9064);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u), 0);
    Say(9067);
    Town().ResetRicePriceCounter();
    Say(9068);
    g_MessageWindow.End();
    // nSellLimit holds one sale to 10 batches, so a castle store of 25000 斛 still gives 10. The
    // refusals above make sure that there is at least one batch.
    const int most = nSellLimit(castle ? HomeCastle().GetProvisions() / 1000 : held);
    const std::string prompt = Prompt(Big5C("要賣幾千斛？\n每千斛%u貫  (1～%d)"), u, most);
    const int32_t n =
        AskNumber(1, static_cast<uint32_t>(std::max(most, 1)), 0, Big5C("千斛"), prompt.c_str(), nullptr, 1);
    g_MessageWindow.Begin(1792);
    if (n < 1) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n * u), 1);
    Say(9069);
    int unit = u;
    if (bHaggle(n, unit, 0)) CompleteSell(n, unit);
}

void CRiceDealerScene::CompleteSell(int n, int u) {
    Say(9062);
    if (IsUpperLordRetainer()) {
        HomeCastle().SubProvisions(n * 1000);
        const int gold = GetProtagonistGold();
        // What the purse cannot hold goes to the castle's war funds, which take whole 貫. With gold
        // 995000 and a sale of 10 batches at 259, the proceeds are 2590 貫 and the room is 500, so
        // 2090 go to the castle and the purse receives 5000 tenths.
        if (kGoldCap - gold <= n * u * 10) {
            const int excess = n * u - (kGoldCap - gold) / 10;
            HomeCastle().AddWarFunds(excess);
            ReceiveGold((n * u - excess) * 10);
        } else {
            ReceiveGold(n * u * 10);
        }
        if (Chance(50)) AddProtagonistCounter(0, 1);
    } else {
        ReceiveGold(n * u * 10);
        if (IsSellJob(RiceDealerHero().GetJobType())) RiceDealerHero().nSubJobFunds(n);
        else RiceDealerHero().nSubJobResult(n);
        RiceDealerHero().SetJobStatus(2);
    }
    Town().SetRiceStock(std::min(Town().GetRiceStock() + n, kPriceCap));
    DriftPrice(0);
}

// ---------------------------------------------------------------- haggling

void CRiceDealerScene::DriftPrice(int buying) {
    const int t = GetRiceSeasonTarget(GetSeason());
    const int p = Town().GetRicePrice();
    Town().SetRicePrice(buying ? RicePriceAfterBuy(p, t) : RicePriceAfterSell(p, t));
}

// The price moves even though no deal was closed, just as it would have after one.
void CRiceDealerScene::ThrowOut(int buying) {
    Say(9061);
    DriftPrice(buying);
    LeaveNow();
}

int CRiceDealerScene::bHaggle(int n, int& u, int buying) {
    return bHaggleAtCounter(n, u, buying, buying ? CounterWords{9063, 9060, 8002} : CounterWords{9063, 9072, 8003});
}

// -------------------------------------------------------------------- raid

int CRiceDealerScene::RunRiceRaid() {
    // Returning 0 lets the normal visit go on. Each later return gives 1, so thin stock or a
    // refused raid ends the visit too, but without changing the job's status.
    if (!RiceDealerHero().HasJob(38)) return 0;
    const int keeper = m_keeper;
    auto heroSays = [keeper](int m) { g_MessageWindow.ShowMessage(RiceDealerHeroId(), m, keeper, 1); };
    g_MessageWindow.Begin(1792);
    const int stock = Town().GetRiceStock();
    if (stock < 5) {
        heroSays(9395);
        g_MessageWindow.End();
        return 1;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    heroSays(9396);
    if (!g_MessageWindow.AskYesNoText(g_MessageText.GetText(9397), nullptr)) {
        g_MessageWindow.End();
        return 1;
    }
    static const char* const kLabels[5] = {Big5C("５千斛"), Big5C("７千斛"), Big5C("10千斛"), Big5C("15千斛"),
                                           Big5C("20千斛")};
    // The labels, amounts and scale limits are matched by index. A town of scale 15 with 9 batches
    // in stock offers only 5 and 7, because the 10 needs a stock of 10.
    static const int kAmount[5] = {5, 7, 10, 15, 20};
    static const int kScale[5] = {0, 8, 15, 23, 27};
    const int scale = GetPlaceById(m_place).GetScale();
    uint32_t enabled[5];
    for (int i = 0; i < 5; ++i) enabled[i] = scale >= kScale[i] && stock >= kAmount[i] ? 1u : 0u;
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 5, 0x58, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
    const int32_t chosen = RunPopupMenu(&menu, 0, nullptr);
    int taken = 0;
    if (chosen >= 0 && chosen < 5) {
        const int k = kAmount[chosen];
        g_MessageText.SetNumberArg(static_cast<uint32_t>(1000 * k), 0);
        heroSays(9398);
        heroSays(9399);
        // Skill raises the chance, while a larger haul and a larger town lower it. Level 3 going
        // for 10 batches with a roll of 5 gives 90 - 25 = 65, and the card adds 10 more. The same
        // c serves again after the first fight.
        int c = std::max(0, 30 * RiceDealerHero().GetSkillLevel(7) - (2 * k + Rand(scale)));
        if (ShowOwnedCatalogueCard(1077)) c += 10;
        if (Chance(c)) {
            heroSays(9400);
            heroSays(9401);
            taken = 1000 * k;
        } else {
            Say(9402);
            heroSays(9403);
            int won = bRunSceneFight(51, keeper, nullptr);
            // A pending shell request makes the fight's outcome meaningless, so the raid stops
            // here before a defeat could lead to the game over below.
            if (!CheckNoShellRequest()) {
                RiceDealerHero().SetJobStatus(3);
                return 1;
            }
            if (won) {
                heroSays(9404);
                if (Chance(c)) {
                    heroSays(9405);
                    // The haul shrinks with each failed attempt: the full amount at once, 70
                    // percent after one fight and half after two.
                    taken = 700 * k;
                } else {
                    Say(9407);
                    heroSays(9408);
                    won = bRunSceneFight(51, keeper, nullptr);
                    if (!CheckNoShellRequest()) {
                        RiceDealerHero().SetJobStatus(3);
                        return 1;
                    }
                    if (won) {
                        heroSays(9406);
                        taken = 500 * k;
                    }
                }
            }
            // Reached with won at 0 after losing either fight; a first fight won and followed by a
            // successful second attempt keeps it set.
            if (!won) {
                g_MessageWindow.ShowMessage(1082, 9409, RiceDealerHeroId(), 1);
                g_MessageWindow.ShowMessage(RiceDealerHeroId(), 9410, 1082, 1);
                g_Shell.RequestGameOver(0, 1082, 2);
            }
        }
    }
    g_MessageWindow.End();
    if (taken > 0) {
        // Order and stock count whole batches while the receiving store gets the exact amount:
        // 3500 斛 counts as 3 batches here.
        RiceDealerHero().SetJobResult(std::min(taken / 1000, kOrderCap));
        Town().SetRiceStock(std::max(Town().GetRiceStock() - taken / 1000, 0));
        const int giver = RiceDealerHero().GetJobClient();
        // The rice goes to the home of the job's client, not to the raider's own; a client without
        // a valid home place receives nothing.
        const int giverPlace = bIsPersonId(giver) ? GetAnyPersonById(giver).GetHomePlaceId() : PLACE_NONE;
        if (giverPlace >= 0 && giverPlace < PLACE_COUNT) GetPlaceById(giverPlace).AddProvisions(taken);
        AddProtagonistSkillExperience(7, 7, 1);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(giver), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(RiceDealerHeroId()), 1);
        TalkText(g_MessageText.GetText(9411), nullptr);
        RiceDealerHero().nAddNotoriety(5);
        if (bIsPersonId(giver)) GetAnyPersonById(giver).nAddNotoriety(5);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(RiceDealerHero().GetHomePlaceId()), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(taken / 1200), 0);
        TalkText(g_MessageText.GetText(9412), nullptr);
        CPlace& home = GetPlaceById(RiceDealerHero().GetHomePlaceId());
        // Only a mountain fort pays for the raid in morale and training, 1 point for each 1200 斛:
        // 20000 costs 16 of each, down to 0 at the lowest.
        if (home.GetPlaceKind() == PLACE_KIND_MOUNTAIN_FORT) {
            home.SetMorale(std::max(home.GetMorale() - taken / 1200, 0));
            home.SetTraining(std::max(home.GetTraining() - taken / 1200, 0));
        }
    }
    RiceDealerHero().SetJobStatus(3);
    return 1;
}
