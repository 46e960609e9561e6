/*
 * Handles the people, chips and gold of a gambling visit, whichever game is played at the table.
 * InitTable seats the players, OpenTable agrees a rate and sells the first chips, CheckChips
 * decides whether play can go on, and the end of the visit leads to CashOut or SettleDebt. They
 * share three numbers: the rate in gold per chip, the chips, which are negative when the player
 * owes, and the gold paid in so far. A tenth of the player's loss or gain is booked to the town's
 * casino funds.
 */
#include "minigames/gambling_table.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/waits.h"
#include "info/item_list.h"
#include "melee/fight.h"
#include "minigames/mini_game_frame.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/succession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRateQuestion = 1072;
constexpr int kLeaveQuestion = 1075, kLeaveWords = 1076;
constexpr int kChipsLimitReached = 1151, kDebtPaidFromGold = 1152, kBuyMore = 1153, kNoMoreGold = 1154;
constexpr int kPrizeOffer = 1157, kPrizeRefused = 1158, kCashOutWords = 1159, kBankBroken = 1160;
constexpr int kDebtOpening = 1161, kItemsTaken = 1162, kItemTaken = 1163, kDebtCleared = 1164;
constexpr int kDepositTaken = 1165, kDepositAmount = 1166, kDepositCleared = 1168;
constexpr int kBeatingCollector = 1169, kBeatingBouncer = 1170, kBeatingText = 1171, kBeatingAfter = 1172;
constexpr int kBankBreakerEntry = 855;
constexpr int kBouncerChallenge = 1173, kBouncerBeaten = 1174, kBouncerBeatenReply = 1175, kBouncerWon = 1176,
              kBouncerWonReply = 1177;
constexpr int kBouncerEncounter = 33;
// The talk window's place above the table.
constexpr uint32_t kTalkZ = 1792;
constexpr int kSeCashOut = 136, kSeBlow = 9;
// At most five units of items are taken for a debt.
constexpr int kSeizedUnitsMax = 5;

// Null for a place that isn't a town. The funds functions then read 0 or change nothing.
CTown* TownAt(int place) {
    if (!bIsTownId(place)) return nullptr;
    return &GetTownById(place);
}

// CashOut leaves the casino funds alone for a holder of this title, so the bank can't be broken a
// second time.
int ProtagonistHoldsBankBreakerTitle() {
    const int me = GetProtagonistId();
    return bIsPersonId(me) && GetAnyPersonById(me).HoldsTitle(GAMBLING_BANK_BREAKER_TITLE) ? 1 : 0;
}

}  // namespace

// The result is how many entries are offered from the start of the rate list. An invalid place
// gets all three.
int nCountOfferedRates(int place) {
    if (!bIsValidPlaceId(place)) return 3;
    const int cls = GetPlaceById(place).GetScaleClass();
    return cls <= 0 ? 1 : cls == 1 ? 2 : 3;
}

// Whole chips only: 2,570 gold at rate 100 buys 25, before the purchase limit applies. The first
// test also keeps a rate of 0 out of the division.
int nMaxChipsToBuy(int gold, int rate) {
    if (rate <= 0 || gold <= 0) return 0;
    return std::min(gold / rate, GAMBLING_PURCHASE_MAX);
}

// Chips are bought at the full rate but bought back at 80 percent: 7 chips at rate 10 give 56
// gold. The product is formed in 64 bits so that large stacks don't overflow.
int nChipsPayout(int chips, int rate) { return static_cast<int>(int64_t{chips} * rate * 80 / 100); }

// The tier is also the price of the prize in chips: 799 chips won give tier 500, and 299 give
// none.
int nPrizeTier(int wonChips) { return wonChips >= 800 ? 800 : wonChips >= 500 ? 500 : wonChips >= 300 ? 300 : 0; }

// The answer is partly random, so two calls for the same item can differ. Callers should ask once
// and keep the result.
int bIsPrizeItem(int item, int tier) {
    if (item < 0 || item >= ITEM_COUNT) return 0;
    CItem& it = GetItemById(item);
    if (!it.IsUsed() || it.IsInPlay()) return 0;
    if (!Chance(50)) return 0;
    const int grade = it.GetGrade();
    const bool noOwner = !bIsAnyPersonId(it.GetOwner());
    switch (tier) {
    case 800: return grade == 7 && noOwner ? 1 : 0;
    case 500: return (grade == 5 || grade == 6) && noOwner ? 1 : 0;
    // The lowest tier looks at the item's count, while the two higher ones require that nobody
    // owns it.
    case 300: return (grade == 3 || grade == 4) && it.GetCount() == 0 ? 1 : 0;
    default: return 0;
    }
}

int bIsSeizableItem(int item) {
    if (item < 0 || item >= ITEM_COUNT) return 0;
    const CItem& it = GetItemById(item);
    return it.GetGrade() != 0 && it.GetValue() >= 2000 ? 1 : 0;
}

int GetCasinoFunds(int place) {
    CTown* town = TownAt(place);
    return town ? town->GetCasinoFunds() : 0;
}

// A negative amount counts as 0, so this can't lower the funds; TakeCasinoFunds guards the other
// direction in the same way.
void AddCasinoFunds(int place, int amount) {
    if (CTown* town = TownAt(place))
        town->SetCasinoFunds(std::min(town->GetCasinoFunds() + std::max(amount, 0), CASINO_FUNDS_MAX));
}

// Stops at 0, the value CashOut tests for to see whether the bank is broken.
void TakeCasinoFunds(int place, int amount) {
    if (CTown* town = TownAt(place)) town->SetCasinoFunds(std::max(town->GetCasinoFunds() - std::max(amount, 0), 0));
}

void FightBouncer() {
    const int me = GetProtagonistId();
    TalkMessage(GAMBLING_BOUNCER, kBouncerChallenge, me);
    const int won = bRunSceneFight(kBouncerEncounter, PERSON_NONE, nullptr);
    // With a request from the shell pending, the fight's result is dropped and no more talk is
    // shown.
    if (!CheckNoShellRequest()) return;
    if (won) {
        TalkMessage(GAMBLING_COLLECTOR, kBouncerBeaten, GAMBLING_BOUNCER);
        TalkMessage(GAMBLING_BOUNCER, kBouncerBeatenReply, GAMBLING_COLLECTOR);
    } else {
        TalkMessage(GAMBLING_BOUNCER, kBouncerWon, me);
        TalkMessage(GAMBLING_COLLECTOR, kBouncerWonReply, me);
    }
}

// ------------------------------------------------------------------ table

CGamblingTable::CGamblingTable()
    : m_place(PLACE_NONE),
      m_layout(3),
      m_bankerSeat(0),
      m_chips(0),
      m_counter(0),
      m_rate(0),
      m_paid(0),
      m_gameParam(0) {
    for (int i = 0; i < GAMBLING_SEAT_COUNT; ++i) {
        m_seatPerson[i] = PERSON_NONE;
        m_seatWord[i] = 0;
    }
}

// Resets the visit but leaves m_layout alone. The rate of 10 stands until AskRate replaces it.
void CGamblingTable::InitTable(int place, uint32_t gameParam) {
    m_place = place;
    m_gameParam = gameParam;
    m_chips = 0;
    m_bankerSeat = Rand(4);
    ChooseSeatPersons();
    m_counter = 1;
    m_rate = 10;
    for (uint32_t& w : m_seatWord) w = 0;
    m_paid = 0;
}

// Seat 0 is the player. The others come from a shuffled copy of the house list, with at most one
// woman among them.
void CGamblingTable::ChooseSeatPersons() {
    m_seatPerson[0] = GetProtagonistId();
    int persons[8];
    // The list must have exactly eight entries, since the shuffle and the loop below read all
    // eight.
    std::copy(std::begin(GAMBLING_SEAT_PERSONS), std::end(GAMBLING_SEAT_PERSONS), persons);
    for (int k = 0; k < 16; ++k) {
        const int a = Rand(8);
        const int b = Rand(8);
        std::swap(persons[a], persons[b]);
    }
    bool womanSeated = false;
    int next = 0;
    for (int seat = 1; seat < GAMBLING_SEAT_COUNT; ++seat) {
        m_seatPerson[seat] = PERSON_NONE;
        while (next < 8) {
            const int p = persons[next++];
            const bool woman = GetAnyPersonById(p).bIsWoman() != 0;
            // A skipped candidate is used up, as next has already moved on. The order woman,
            // woman, man, man seats the first, third and fourth. If the list runs out, the seat
            // stays PERSON_NONE.
            if (woman && womanSeated) continue;
            womanSeated = womanSeated || woman;
            m_seatPerson[seat] = p;
            break;
        }
    }
}

// In layout 2 seats keep their places. Otherwise the table turns so that the banker is at position
// 0: with banker 3, seat 0 comes to (0 - 3 + 4) & 3 = 1.
int CGamblingTable::nGetDisplayPosition(int seat) const {
    if (m_layout == 2) return seat & 3;
    return (seat - static_cast<int>(m_bankerSeat) + GAMBLING_SEAT_COUNT) & 3;
}

// Has to agree with the seat coordinates in gambling_screen.cpp, because balloon tails and name
// plates are aligned by it.
int CGamblingTable::bIsRightHandSeat(int seat) const {
    if (m_layout == 2) return seat == 2 || seat == 3 ? 1 : 0;
    return nGetDisplayPosition(seat) != 0 ? 1 : 0;
}

std::string CGamblingTable::GetSeatName(int seat) const {
    const int person = GetSeatPerson(seat);
    return bIsAnyPersonId(person) ? GetAnyPersonById(person).GetFullName() : std::string();
}

// The banker speaks for the house unless the player is banker; then one of seats 1 to 3 is drawn.
// Either pointer may be null.
void CGamblingTable::PickHouseSpeaker(int* seat, int* second) const {
    int first = static_cast<int>(m_bankerSeat);
    if (first == 0) {
        do first = Rand(3) + 1;
        while (m_layout == 0 && nGetDisplayPosition(first) == 2);
    }
    if (seat) *seat = first;
    if (second) {
        int s;
        do s = Rand(3) + 1;
        while (s == first || (m_layout == 0 && nGetDisplayPosition(s) == 2));
        *second = s;
    }
}

// Returns 0 with the rate unchanged when nothing was chosen. The question's balloon stays up
// behind the popup and is hidden afterwards.
int CGamblingTable::AskRate() {
    const int count = nCountOfferedRates(m_place);
    int seat = 1;
    PickHouseSpeaker(&seat, nullptr);
    SeatShows(seat, kRateQuestion, 0);
    const int choice = AskRateChoice(count);
    HideBalloons();
    // A popup closed from outside (only a request of the shell can) chooses
    // nothing: the visit ends before any chip is bought.
    if (choice < 0 || choice >= count) return 0;
    m_rate = static_cast<uint32_t>(GAMBLING_RATES[choice]);
    return 1;
}

// Returns 1 only once chips have been bought. After the explanation the player is asked again and
// may still leave; menu results other than 0 and 2 go straight to the rates.
int CGamblingTable::OpenTable(int seat, int noGold, int farewell, int explained, const std::function<void()>& explain) {
    if (GetProtagonistGold() < static_cast<int>(GetRate())) {
        SeatSays(seat, noGold, 1, GAMBLING_TALK_COLOUR);
        return 0;
    }
    switch (AskStartMenu()) {
    case 0: SeatSays(seat, farewell, 1, GAMBLING_TALK_COLOUR); return 0;
    case 2:
        explain();
        if (!SeatAsksYesNo(seat, explained)) {
            SeatSays(seat, farewell, 1, GAMBLING_TALK_COLOUR);
            return 0;
        }
        break;
    default: break;
    }
    return ChooseRateAndBuyFirstChips(noGold);
}

int CGamblingTable::ChooseRateAndBuyFirstChips(int noGold) {
    for (;;) {
        // A rate popup closed from outside chooses nothing: the visit ends
        // before any chip is bought, with nothing owed.
        if (!AskRate()) return 0;
        // A rate the player can't afford brings the refusal and the rate question again, so
        // BuyChips is reached with gold for at least one chip.
        if (GetProtagonistGold() >= static_cast<int>(GetRate())) break;
        HouseSays(noGold, 1);
    }
    int speaker = 1;
    PickHouseSpeaker(&speaker, nullptr);
    SeatShows(speaker, 1266, 0);
    return BuyChips();
}

// Callers make sure the gold covers one chip, so max is at least 1. An entry outside 1 to max
// counts as backing out: the player is asked about leaving, and a no opens the entry again.
int CGamblingTable::BuyChips() {
    const int max = nMaxChipsToBuy(GetProtagonistGold(), static_cast<int>(m_rate));
    for (;;) {
        const int n = AskChipCount(max);
        if (n >= 1 && n <= max) {
            const int cost = static_cast<int>(m_rate) * n;
            PayGold(cost);
            // Counts gold handed over, so that CashOut can tell winnings from chips that were
            // merely bought.
            m_paid += cost;
            m_chips += n;
            RedrawChips();
            return 1;
        }
        if (HouseAsksYesNo(kLeaveQuestion)) {
            HouseSays(kLeaveWords, 1);
            return 0;
        }
    }
}

// Returns 1 when play can go on and 0 when the visit should end. A debt is first taken from the
// player's gold at the full rate, and an empty stack leads to an offer of more chips.
int CGamblingTable::CheckChips() {
    const int rate = static_cast<int>(m_rate);
    if (m_chips >= GAMBLING_CHIPS_LIMIT) {
        HouseSays(kChipsLimitReached, 1);
        return 0;
    }
    if (m_chips < 0) {
        HouseSays(kDebtPaidFromGold, 1);
        const int debt = -m_chips;
        const int gold = GetProtagonistGold();
        const int c = rate > 0 ? gold / rate : 0;
        // With rate 100, 5 chips owed and 320 gold, c is 3: the gold goes to 0, the chips to -2
        // and m_paid rises by 300. The remaining debt is left for SettleVisit.
        if (c < debt) {
            SetProtagonistGold(0);
            m_chips += c;
            m_paid += rate * c;
            RedrawChips();
            return 0;
        }
        PayGold(rate * debt);
        m_paid += rate * debt;
        m_chips = 0;
        RedrawChips();
    } else if (m_chips > 0) {
        return 1;
    }
    // Reached with zero chips, either from the start or after the debt was paid in full.
    if (rate > 0 && GetProtagonistGold() >= rate) {
        HouseSays(kBuyMore, 0);
        return BuyChips();
    }
    HouseSays(kNoMoreGold, 1);
    return 0;
}

// Example at rate 100: 200 chips bought for 20,000 and 800 held make 600 won. A prize of tier 500
// leaves 300 chips, paid out as 24,000. m_paid becomes -4,000, and the funds lose 400.
void CGamblingTable::CashOut() {
    const int rate = static_cast<int>(m_rate);
    // Prizes are offered only at rate 100, which is why the gold paid is divided by 100 to get the
    // chips bought.
    if (rate == 100) {
        const int won = std::max(0, m_chips - m_paid / 100);
        if (won >= 300) {
            const int tier = OfferPrizeItem(won);
            if (tier > 0) {
                m_chips -= tier;
                RedrawChips();
            }
        }
    }
    const int payout = nChipsPayout(m_chips, rate);
    // From here on m_paid is the net result: positive if the player lost gold, negative if he
    // gained.
    m_paid -= payout;
    const int titled = ProtagonistHoldsBankBreakerTitle();
    if (!titled && TownAt(m_place)) {
        if (m_paid >= 0) AddCasinoFunds(m_place, m_paid / 10);
        else TakeCasinoFunds(m_place, -m_paid / 10);
    }
    PersonSays(GAMBLING_CASHIER, kCashOutWords);
    ReceiveGold(payout);
    m_chips = 0;
    RedrawChips();
    if (payout != 0) PlaySound(kSeCashOut);
    WaitButtonsReleased();
    // Must come after the funds were changed above, since this payout may be the one that empties
    // them.
    if (!titled && TownAt(m_place) && GetCasinoFunds(m_place) == 0) {
        PersonSays(GAMBLING_CASHIER, kBankBroken);
        GrantCatalogueEntry(kBankBreakerEntry, 1);
    }
}

// Returns the chips to charge for the prize, or 0 if none was handed over.
int CGamblingTable::OfferPrizeItem(int wonChips) {
    const int tier = nPrizeTier(wonChips);
    if (tier == 0) return 0;
    std::vector<uint32_t> candidates;
    // The list is built once because bIsPrizeItem rolls for each item; reopening the chooser below
    // therefore shows the same prizes.
    for (int id = 0; id < ITEM_COUNT; ++id)
        if (bIsPrizeItem(id, tier)) candidates.push_back(static_cast<uint32_t>(id));
    if (candidates.empty()) return 0;
    // The number has to be set before the question that prints it.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(tier), 0);
    if (!PersonAsksYesNo(GAMBLING_CASHIER, kPrizeOffer)) return 0;
    for (;;) {
        const int item = ChoosePrize(candidates.data(), static_cast<int>(candidates.size()));
        if (item >= 0 && item < ITEM_COUNT) {
            GiveItemToPerson(item, GetProtagonistId(), 1);
            return tier;
        }
        // Backing out of the chooser needs a confirmation; a no opens it again.
        if (PersonAsksYesNo(GAMBLING_CASHIER, kPrizeRefused)) return 0;
    }
}

// Tries items first, then the deposit, and ends in a beating if chips are still owed. Only the
// beating returns 1.
int CGamblingTable::SettleDebt() {
    const int rate = static_cast<int>(m_rate);
    // Booked before anything is collected, so it doesn't depend on what the player can give up.
    // With 5,000 paid in and 20 chips owed at rate 100, the town gets (2,000 + 5,000) / 10 = 700.
    if (TownAt(m_place)) AddCasinoFunds(m_place, (rate * std::abs(m_chips) + m_paid) / 10);
    PersonSays(GAMBLING_COLLECTOR, kDebtOpening);
    uint32_t items[ITEM_COUNT];
    const int owned = QueryItems(items, 0, 0, nullptr, GetProtagonistId());
    int count = 0;
    for (int i = 0; i < owned; ++i)
        if (bIsSeizableItem(static_cast<int>(items[i]))) items[count++] = items[i];
    if (count > 0) SeizeItems(count, items);
    if (m_chips < 0) {
        if (GetProtagonistDeposit() != 0 && PayDebtFromDeposit() == 0) return 0;
        BeatUpPlayer();
        return 1;
    }
    PersonSays(GAMBLING_COLLECTOR, kDebtCleared);
    return 0;
}

// Items count for half their value. For a debt of 4,000, items worth 4,000 and 2,500 bring 2,000 +
// 1,250 = 3,250, which takes 32 chips off the 40 owed at rate 100. The caller checks the chips
// again afterwards.
void CGamblingTable::SeizeItems(int count, uint32_t* items) {
    const int rate = static_cast<int>(m_rate);
    if (count >= 2) SortItemIds(0, items, count, 3);
    PersonSays(GAMBLING_COLLECTOR, kItemsTaken);
    const int64_t debt = int64_t{rate} * std::abs(m_chips);
    int64_t value = 0;
    int units = 0;
    const int me = GetProtagonistId();
    for (int i = 0; i < count && value < debt && units < kSeizedUnitsMax; ++i) {
        const int item = static_cast<int>(items[i]);
        // Read before the inner loop, so taking units doesn't shift its bound. An item with count
        // 0 is treated as a single piece.
        const int pieces = std::max(GetItemById(item).GetCount(), 1);
        for (int u = 0; u < pieces && value < debt && units < kSeizedUnitsMax; ++u) {
            value += GetItemById(item).GetValue() / 2;
            TakeItemFromPerson(item, me, 1, 1);
            ++units;
            g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
            ShowText(kItemTaken);
        }
    }
    if (rate > 0) m_chips += static_cast<int>(value / rate);
    RedrawChips();
}

// Returns 0 when the debt is cleared and 1 when part of it is left, in which case SettleDebt goes
// on to the beating.
int CGamblingTable::PayDebtFromDeposit() {
    const int rate = static_cast<int>(m_rate);
    const int debt = std::abs(m_chips) * rate;
    // Read before the withdrawal, because the amount shown and the chips covered are worked out
    // from the old balance.
    const int deposit = GetProtagonistDeposit();
    PersonSays(GAMBLING_COLLECTOR, kDepositTaken);
    TakeFromProtagonistDeposit(debt);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::min(debt, deposit)), 0);
    ShowText(kDepositAmount);
    if (debt > deposit) {
        // At rate 100 with 12 chips owed and 850 on deposit, 8 chips are covered and the count
        // goes from -12 to -4.
        if (rate > 0) m_chips += deposit / rate;
        RedrawChips();
        return 1;
    }
    m_chips = 0;
    RedrawChips();
    PersonSays(GAMBLING_COLLECTOR, kDepositCleared);
    PlaySound(kSeBlow);
    // Halves the health even though the debt is paid, but never below 1.
    SetProtagonistHealth(std::max(1, GetProtagonist().nGetHealth() / 2));
    return 0;
}

void CGamblingTable::BeatUpPlayer() {
    g_MessageWindow.Begin(kTalkZ);
    PersonSays(GAMBLING_COLLECTOR, kBeatingCollector);
    PersonSays(GAMBLING_BOUNCER, kBeatingBouncer);
    ShowText(kBeatingText);
    for (int blow = 0; blow < 2; ++blow) {
        PlaySound(kSeBlow);
        // Lets one blow's sound finish before the next begins.
        WaitSoundEnd();
    }
    g_MessageWindow.End();
    GetProtagonist().SetIll(1);
    // A fifth of the health is left, rounded down but at least 1: 47 becomes 9, and 4 becomes 1.
    SetProtagonistHealth(std::max(1, GetProtagonist().nGetHealth() / 5));
    PersonSays(GAMBLING_BOUNCER, kBeatingAfter);
}

// ------------------------------------------------ talk until the scene draws it

void CGamblingTable::HouseSays(int message, int wait) {
    // The speaker is drawn anew on each call, so when the player is banker, two lines in a row can
    // come from different seats.
    int seat = 1;
    PickHouseSpeaker(&seat, nullptr);
    SeatSays(seat, message, wait, GAMBLING_TALK_COLOUR);
}

int CGamblingTable::HouseAsksYesNo(int message) {
    int seat = 1;
    PickHouseSpeaker(&seat, nullptr);
    return SeatAsksYesNo(seat, message);
}

// For the cashier, collector and bouncer, who speak through the message window and not through a
// balloon at a seat.
void CGamblingTable::PersonSays(int person, int message) {
    g_MessageWindow.ShowMessage(person, static_cast<MessageId>(message), GetSeatPerson(0), 1);
}

int CGamblingTable::PersonAsksYesNo(int person, int message) {
    return g_MessageWindow.AskYesNo(person, static_cast<MessageId>(message), GetSeatPerson(0));
}

void CGamblingTable::ShowText(int message) {
    TalkText(g_MessageText.GetText(static_cast<MessageId>(message)), nullptr);
}

int CGamblingTable::AskRateChoice(int count) {
    // The order must match GAMBLING_RATES, as AskRate uses the chosen index there. Static strings
    // keep the pointers given to the popup valid.
    static const std::string labels[3] = {Big5("１張１貫"), Big5("１張５貫"), Big5("１張１０貫")};
    const char* items[3] = {labels[0].c_str(), labels[1].c_str(), labels[2].c_str()};
    CChoicePopup popup;
    popup.Create(count, items, 15, 15, 15);
    const int choice = RunModal();
    popup.Hide();
    return choice;
}

int CGamblingTable::AskChipCount(int max) {
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, Big5C("要買幾張？\n(1～%d)"), max);
    return AskNumber(1, static_cast<uint32_t>(max), 0, Big5C("張"), prompt, nullptr, 1);
}

int CGamblingTable::ChoosePrize(const uint32_t* items, int count) {
    CListSelection selection;
    return nChooseItem(&selection, items, count, nullptr, 0, 22, nullptr, 1360, 1);
}

void CGamblingTable::PlaySound(int se) { g_GameSound.PlaySE(se, 0, 0, 0); }

void CGamblingTable::WaitSoundEnd() { g_GameSound.WaitSE(0, 0); }

int CGamblingTable::nPlayerLuck() { return GetLuckDayState(GetProtagonistId()); }

int CGamblingTable::AskRollPopup(int withCancel) { return AskRoll(withCancel); }

int CGamblingTable::AskStartMenu() { return AskGamblingStart(); }

void CGamblingTable::PassQuarterDay() { AdvanceTimeSteps(1); }

// Turns the sense round: CheckNoShellRequest is nonzero when there is no request.
int CGamblingTable::bHasShellRequest() { return CheckNoShellRequest() ? 0 : 1; }
