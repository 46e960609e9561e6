/*
 * Settles a merchant's orders face to face with a lord: each dealing reads the keeper's castle,
 * faction and character, works out a price or limit, and then moves gold, goods and order records
 * together. Amounts come through AskAmount, whose -1 means the farewell is already spoken and
 * nothing may be paid. The dealings share the protagonist's order record and the message
 * arguments, which must be set before the line that shows them. Lending and collecting meet in the
 * faction's funds field, which holds the lord's debt: one raises it, the other clears it.
 */
#include "persons/merchant_dealings.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// While set, it answers in place of the number dialog. It stays in force for later dealings until
// it is set to null again.
DealingAskNumberHook g_askHook = nullptr;

CPerson& MerchantDealingsPerson(int id) { return GetAnyPersonById(id); }
COfficer& P() { return GetProtagonist(); }
int Me_() { return GetProtagonistId(); }

void Say(int speaker, MessageId id, int listener) { InteractionTalk().Say(speaker, id, listener); }
void Num(int slot, uint32_t v) { g_MessageText.SetNumberArg(v, slot); }

CPlace& CastleOf(int keeper) { return GetPlaceById(MerchantDealingsPerson(keeper).GetHomePlaceId()); }
int FactionOf(int keeper) { return MerchantDealingsPerson(keeper).GetFactionId(); }
CFaction& Faction(int f) { return GetFactionById(f); }
int Gold() { return GetProtagonistGold(); }

int MerchantDealingsSkill(int s) { return P().GetSkillLevel(s); }

std::string JobName(int type) {
    const JobTypeRecord& r = GetJobTypeRecord(type);
    // The length is bounded by the field, so a name that fills it without a terminating zero is
    // still read correctly.
    return std::string(r.name, strnlen(r.name, sizeof r.name));
}

// Asks an amount; -1 when cancelled.
int Ask(int minimum, int maximum, int initial, const char* unit, const char* prompt) {
    // The hook gets only the bounds, and its answer is not checked against them; a negative answer
    // counts as a cancel.
    if (g_askHook) return g_askHook(minimum, maximum);
    return AskNumber(static_cast<uint32_t>(minimum), static_cast<uint32_t>(maximum), static_cast<uint32_t>(initial),
                     unit, prompt, nullptr, 1);
}

// The amount, or -1 when the player gives up after a cancel (15416): the
// giving-up talk is told here.
int AskAmount(int keeper, int order, const char* label, int minimum, int maximum, int initial, const char* unit,
              const char* prompt) {
    // A cancel is not final: the player must confirm giving up, and answering no brings the dialog
    // back. The loop ends only with an amount of 0 or more, or with a confirmed -1.
    for (;;) {
        const int n = Ask(minimum, maximum, initial, unit, prompt);
        if (n >= 0) return n;
        // A label replaces the job table's name for the order. The string is held in a local so
        // that it outlives the question that shows it.
        const std::string name = label ? std::string(label) : JobName(order);
        g_MessageText.SetStringArg(name.c_str(), 0);
        if (InteractionTalk().AskYesNoText(15416)) {
            if (order == 114) Say(Me_(), 6688, keeper);
            Say(Me_(), 6690, keeper);
            Say(keeper, 6691, Me_());
            return -1;
        }
    }
}

// The format must hold exactly one integer conversion, and the finished text must fit 128 bytes.
std::string Prompt(const char* format, int a) {
    char text[128];
    SPrintf(text, sizeof text, format, a);
    return text;
}
std::string Prompt2(const char* format, int a, int b) {
    char text[128];
    SPrintf(text, sizeof text, format, a, b);
    return text;
}

// Meaningful only while the protagonist's faction is a merchant house, so the caller checks the
// faction kind first.
int HouseIndex() { return FactionIdToMerchantHouseIndex(GetProtagonistFactionId()); }

}  // namespace

void SetDealingAskNumberHook(DealingAskNumberHook hook) { g_askHook = hook; }

// ------------------------------------------------------------- crossbows

void SellCrossbowsToLord(int keeper) {
    CPlace& c = CastleOf(keeper);
    const int f = FactionOf(keeper);
    const uint32_t a = static_cast<uint32_t>(c.GetCrossbows()), b = static_cast<uint32_t>(c.GetWarFunds());
    int e = 0;
    // Counts active forces at friendship level 0 towards the lord's faction, stopping at 10. Each
    // raises the price by 10, so the surcharge ends at 100. The force index serves directly as a
    // faction id here.
    for (int x = 0; x < FORCE_COUNT && e < 10; ++x)
        if (x != f && GetForceByIndex(x).IsActive() && Faction(x).GetFriendshipLevel(f) == 0) ++e;
    const uint32_t roll = Rand(static_cast<uint16_t>(MerchantDealingsPerson(keeper).GetIntimacy() / 5));
    // The price per crossbow falls in step with the castle's stock. With a roll of 10, skills
    // summing to 4, 3 hostile forces and 30000 crossbows it is (10 + 12 + 30 + 30) * 30000 / 60000
    // = 41. Capping the stock at 60000 keeps the unsigned subtraction from wrapping.
    const uint32_t u = (roll + 3u * static_cast<uint32_t>(MerchantDealingsSkill(11) + MerchantDealingsSkill(13)) +
                        10u * static_cast<uint32_t>(e) + 30u) *
                       (60000u - std::min(a, 60000u)) / 60000u;
    // A castle that holds all the crossbows it can takes none.
    if (u == 0 || u > 3 * b / 2) {
        Say(keeper, 15398, Me_());
        return;
    }
    const int funds = P().GetJobFundsLeft();
    // Two thirds of the war funds set the limit, or the order's remaining funds if lower: 9000 in
    // war funds at a price of 41 gives 6000 / 41 = 146. The division relies on the test above
    // having turned away a price of 0.
    const int most = static_cast<int>(std::min<uint32_t>((2 * b / 3) / u, static_cast<uint32_t>(funds)));
    Num(0, 10 * u);
    Num(1, static_cast<uint32_t>(most));
    Num(2, static_cast<uint32_t>(e));
    Say(keeper, 15399, Me_());
    const std::string prompt = Prompt(Big5C("要讓出多少？\n(1-%d)"), funds);
    const int n = AskAmount(keeper, 99, nullptr, 1, std::max(most, 1), 1, Big5C("副"), prompt.c_str());
    // Leaving here keeps the order's status, the stock and the money as they were.
    if (n < 0) return;
    Num(0, static_cast<uint32_t>(n));
    Say(Me_(), 15400, keeper);
    P().SetJobStatus(2);
    ReceiveGold(static_cast<int>(10u * static_cast<uint32_t>(n) * u));
    // For this order the funds field counts crossbows, not money, so it falls by n while the
    // castle gains n. Five crossbows at 41 bring 2050 gold and take 205 from the war funds.
    P().nSubJobFunds(n);
    c.AddCrossbows(n);
    c.SubWarFunds(static_cast<int>(static_cast<uint32_t>(n) * u));
}

// ------------------------------------------------------------------ rice

void BuyUpRiceFromLord(int keeper) {
    CPlace& c = CastleOf(keeper);
    const uint32_t w = GetJobTypeRecord(101).funds;
    // The order needs the job table's funds in hand, compared in tenths of the protagonist's gold.
    // Without them the talk ends before anything is asked or changed.
    if (static_cast<uint32_t>(Gold()) / 10 < w) {
        Num(0, 10 * w);
        Say(Me_(), 6689, keeper);
        Say(Me_(), 6690, keeper);
        Say(keeper, 6691, Me_());
        return;
    }
    const int town = CountryToTownId(c.GetCountryId());
    // The rice price comes from the town of the castle's country, times ten. A country without a
    // valid town gives 0, which the minimum on the unit price below catches.
    const uint32_t r = bIsTownId(town) ? 10u * static_cast<uint32_t>(GetTownById(town).GetRicePrice()) : 0u;
    Say(keeper, 15401, 1081);
    Num(0, static_cast<uint32_t>(c.GetProvisions()) / 1000);
    Num(1, 10 * r);
    Say(1081, 15402, keeper);
    CPerson& h = MerchantDealingsPerson(c.GetHolderId());
    // The amount on offer, in thousands. Ability 80, provisions of 200000 and a trait of 2 give
    // (40 + 100) * (200000 / 4) / 100000 = 70. The 2 added to the trait keeps the divisor above
    // zero when the trait is 0.
    const uint32_t q = (static_cast<uint32_t>(P().nGetAbility(4)) / 2 + 100) *
                       (static_cast<uint32_t>(c.GetProvisions()) / static_cast<uint32_t>(h.GetTrait16() + 2)) / 100000;
    // A rice price of 0 would make every thousand free: at least 1.
    const uint32_t p = std::max<uint32_t>(static_cast<uint32_t>(13 - h.GetGreed()) * r / 10, 1);
    // The unit price p depends on greed: at 3 it equals r, and every step below adds a tenth. With
    // r = 200, greed 1 gives 12 * 200 / 10 = 240 per thousand, shown as 2400.
    Num(0, q);
    Num(1, 10 * p);
    Say(keeper, 15403, Me_());
    const uint32_t gold = static_cast<uint32_t>(Gold()) / 10;
    if (gold < p) {
        Say(keeper, 15404, Me_());
        return;
    }
    Say(keeper, 15405, Me_());
    // Both the lord's offer and the purse limit the purchase: with 70 on offer, 9600 in hand and a
    // price of 240, the most is 9600 / 240 = 40.
    const int most = static_cast<int>(std::min(q, gold / p));
    const std::string prompt = Prompt2(Big5C("要買幾千斛？\n每千斛%u貫  (1～%d)"), static_cast<int>(p), most);
    const int n = AskAmount(keeper, 101, nullptr, 1, std::max(most, 1), 1, Big5C("千斛"), prompt.c_str());
    if (n < 0) return;
    const uint32_t cost = static_cast<uint32_t>(n) * p;
    Num(0, static_cast<uint32_t>(n));
    Num(1, 10 * cost);
    // The last way out: a no here leaves gold, provisions and the order untouched, since
    // everything below takes effect at once.
    if (!InteractionTalk().AskYesNo(keeper, 15406, Me_())) return;
    Say(keeper, 15407, Me_());
    PayGold(static_cast<int>(10 * cost));
    // The same cost is booked three times: ten times over in gold, once against the order's funds
    // and once in the lord's war funds. The order's result counts thousands of rice instead, hence
    // the factor 1000 on the provisions.
    P().nSubJobFunds(static_cast<int>(cost));
    P().SetJobStatus(3);
    P().nAddJobResult(n);
    c.SubProvisions(1000 * n);
    c.AddWarFunds(static_cast<int>(cost));
    // The rice goes straight to the home place of the faction that gave the order. If the client
    // or its home is not valid, the lord's castle still gives up the rice but no place receives
    // it.
    const int client = P().GetJobClientFaction();
    if (bIsValidFactionId(client)) {
        const int head = Faction(client).GetHomePlaceId();
        if (bIsValidPlaceId(head)) GetPlaceById(head).AddProvisions(1000 * n);
    }
}

// --------------------------------------------------------------- present

int nPresentPoints(int eloquence, int greed, uint32_t amount, uint32_t draw) {
    // Eloquence 4, greed 2, an amount of 5000 and a draw of 3000 give (7000 + 5000 + 3000) / 10000
    // = 1 point; fractions are dropped. Greed must not exceed eloquence by more than 5, because
    // the base is unsigned.
    const uint32_t base = static_cast<uint32_t>((eloquence - greed + 5) * 1000);
    return static_cast<int>((base + amount + draw) / 10000);
}

void PresentFundsToLord(int keeper) {
    MerchantDealingsPerson(keeper).MeetProtagonist();
    Say(Me_(), 13233, keeper);
    Say(keeper, 13234, Me_());
    // At most 10000 can be given however rich the protagonist is, which also bounds the points
    // that money alone can buy.
    const int cap = std::min(Gold() / 10, 10000);
    const std::string prompt = Prompt2(Big5C("要交出多少？\n(%d～%d)"), 1, cap);
    const int n = AskAmount(keeper, 106, nullptr, 1, std::max(cap, 1), 1, Big5C("貫"), prompt.c_str());
    if (n < 0) return;
    PayGold(10 * n);
    // The card adds 1000 to the amount that is scored and booked against the order's funds, but
    // not to the gold paid, which has already left the purse.
    const uint32_t amount = static_cast<uint32_t>(n) + (ShowOwnedCatalogueCard(1069) ? 1000u : 0u);
    const int v = nPresentPoints(MerchantDealingsSkill(13), MerchantDealingsPerson(keeper).GetGreed(), amount,
                                 Rand(static_cast<uint16_t>(std::min<uint32_t>(amount, 65535))));
    Say(Me_(), 13235, keeper);
    static const int kSounds[4] = {172, 140, 147, 148};
    // The sound follows the points from 0 to 3; higher scores share the last entry, which keeps
    // the index inside the table.
    g_GameSound.PlaySE(kSounds[std::min(v, 3)], 0, 0, 0);
    Num(0, static_cast<uint32_t>(v));
    Say(keeper, 13236, Me_());
    AddProtagonistSkillExperience(13, v >= 1 ? 7 : 5, 1);
    P().nSubJobFunds(static_cast<int>(amount));
    P().nAddJobResult(v);
    P().SetJobStatus(3);
    const int mine = GetProtagonistFactionId();
    // Standing with the lord's force changes only for a merchant house, as HouseIndex needs one.
    // Friendship between the factions changes for any protagonist, provided the lord belongs to a
    // valid faction.
    if (GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE)
        GetForceTable().GetForce(MerchantDealingsPerson(keeper).GetForceIndex()).ShiftHouseStanding(HouseIndex(), v);
    if (bIsValidFactionId(FactionOf(keeper))) Faction(FactionOf(keeper)).AddFriendship(mine, v);
}

// ---------------------------------------------------------- loan and debt

namespace {
// Both orders open with the faction's present debt. A loan order adds a second remark, chosen by
// whether detail 2 of the castle's intelligence is still 0.
void RemarkOnArrival(int castle, bool loan) {
    CPlace& c = GetPlaceById(castle);
    const int holder = c.GetHolderId();
    Num(0, 10u * static_cast<uint32_t>(Faction(c.GetOwnerFactionId()).GetFunds()));
    Say(Me_(), 15327, holder);
    if (!loan) return;
    if (c.GetIntelDetail(2) == 0) {
        Say(Me_(), 15328, holder);
    } else {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(castle), 0);
        Say(Me_(), 15329, holder);
    }
}
}  // namespace

void RemarkOnLoanAtArrival(int castle) { RemarkOnArrival(castle, true); }
void RemarkOnDebtAtArrival(int castle) { RemarkOnArrival(castle, false); }

int LendMoneyToLord(int keeper) {
    CPlace& c = CastleOf(keeper);
    const int f = FactionOf(keeper);
    const uint32_t b = static_cast<uint32_t>(c.GetWarFunds());
    const int s = GetForceTable().GetForce(MerchantDealingsPerson(keeper).GetForceIndex()).GetStrategy();
    // The faction's funds field is read as the debt already owed, and the new loan is added to it
    // at the end.
    const uint32_t loan = static_cast<uint32_t>(Faction(f).GetFunds());
    if (Gold() < 1000) {
        Say(Me_(), 15326, keeper);
        return 0;
    }
    MerchantDealingsPerson(keeper).MeetProtagonist();
    uint32_t d = 0;
    // Strategies 1, 5 and 7 ask a set sum; the others add a roll and grow with the strategy
    // number. With war funds of 10000 and a debt of 1000, strategy 1 asks 1000 / 4 = 250, and
    // strategy 3 with a roll of 500 asks 4000 / 5 = 800. The 2 in the divisor rules out a division
    // by zero.
    if (s == 1 || s == 5 || s == 7) d = 1000 / ((b + 10 * loan) / 10000 + 2);
    else if (s == 0 || s == 2 || s == 3 || s == 4 || s == 6 || s == 8)
        d = (Rand(1000) + 1000u * static_cast<uint32_t>(s) + 500) / ((b + 20 * loan) / 10000 + 2);
    Say(Me_(), 15330, keeper);
    // A lord with more than 30000 in war funds needs no loan. The order's status is not touched,
    // so this differs from the refusal over a large debt below.
    if (b > 30000) {
        Say(keeper, 15331, Me_());
        return 0;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(c.GetPlaceId()), 0);
    Num(0, static_cast<uint32_t>(s));
    Num(1, 10 * d);
    Say(keeper, 15332, Me_());
    // The debt field is held to 60000, so a request that would pass it is turned down and the
    // order closed without money moving.
    if (d + loan > 60000) {
        Say(Me_(), 15333, keeper);
        Say(keeper, 15334, Me_());
        P().SetJobStatus(2);
        return 1;
    }
    // The debate can raise the sum, so it is offered only if 30 percent more still fits both
    // limits. That is what a score of 100 yields: 100 * 100 / 333 = 30, turning 800 into 1040.
    // Without a debate the sum stays as asked.
    if (d * 13 / 10 + b < 9999999 && d * 13 / 10 + loan < 60000) {
        Say(Me_(), 15335, keeper);
        InteractionTalk().Close();
        if (InteractionTalk().AskYesNoText(15336)) {
            const int g = PlayDebateGame(keeper, 0, PERSON_NONE, P().GetJobType());
            d = d * (100 + static_cast<uint32_t>(g) * 100 / 333) / 100;
            AddProtagonistSkillExperience(13, g / 10, 1);
            Num(0, 10 * d);
            Num(1, static_cast<uint32_t>(g));
            Say(keeper, 15337, Me_());
        }
    }
    const int most = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(Gold()) / 10, d));
    const std::string prompt = Prompt(Big5C("要借出多少？\n(1-%d)"), most);
    const int n = AskAmount(keeper, 108, nullptr, 1, std::max(most, 1), 1, Big5C("貫"), prompt.c_str());
    // Unlike most dealings here, giving up on the amount also sets the order's status.
    if (n < 0) {
        P().SetJobStatus(2);
        return 0;
    }
    Num(0, 10u * static_cast<uint32_t>(n));
    Say(Me_(), 15338, keeper);
    Say(keeper, 15339, Me_());
    Say(Me_(), 15340, keeper);
    PayGold(10 * n);
    P().nSubJobFunds(n);
    P().nAddJobResult(n);
    // The loan is recorded on both sides: the castle gets the money and the faction the debt,
    // which CollectDebtFromLord later reads. Lending 500 costs 5000 gold and adds 500 to each.
    c.AddWarFunds(n);
    Faction(f).SetFunds(std::min(static_cast<int>(loan) + n, 60000));
    P().SetJobStatus(2);
    return 1;
}

// Three gates follow, and passing any one of them as an honest, lucky or famous lord means full
// payment. The rank of his force is looked up last, because it needs a sort.
int bLordShortchanges(int keeper) {
    CPerson& k = MerchantDealingsPerson(keeper);
    // Duty narrows the roll: at 3 it is Rand(1), which can only be 0, so such a lord pays in full;
    // at 0 one result in four does.
    if (Rand(static_cast<uint16_t>(4 - k.GetDuty())) < 1) return 0;
    if (!Chance(static_cast<uint32_t>(k.GetNotoriety()))) return 0;
    if (k.GetFame() >= 80) return 0;
    uint32_t ids[FORCE_COUNT], keys[FORCE_COUNT];
    int n = 0;
    for (int x = 0; x < FORCE_COUNT; ++x)
        if (GetForceByIndex(x).IsActive()) ids[n++] = static_cast<uint32_t>(x);
    // The ids are reordered in place, so the first entries afterwards are the leading forces. With
    // fewer than five active forces, all of them count as leading.
    SortForceIds(1, ids, n, 2, keys);
    for (int i = 0; i < std::min(n, 5); ++i)
        if (static_cast<int>(ids[i]) == k.GetForceIndex()) return 0;
    return 1;
}

int CollectDebtFromLord(int keeper) {
    static const char* const kMenuA[2] = {Big5C("沒辦法，只好補足不足額吧。"), Big5C("商場如戰場，委婉地拒絕對方。")};
    static const char* const kMenuB[2] = {Big5C("…算了，就算便宜點兒吧。"), Big5C("這是不二價！")};
    CPlace& c = CastleOf(keeper);
    CFaction& f = Faction(FactionOf(keeper));
    CPerson& k = MerchantDealingsPerson(keeper);
    const int me = Me_();
    const uint32_t loan = static_cast<uint32_t>(f.GetFunds());
    k.MeetProtagonist();
    Say(me, 15341, keeper);
    // Full settlement: gold, the order's result and the war funds move by the whole debt, which is
    // then cleared. It is used by the honest lord and again when the player insists.
    auto collectAll = [&] {
        ReceiveGold(static_cast<int>(10 * loan));
        P().nAddJobResult(static_cast<int>(loan));
        c.SubWarFunds(static_cast<int>(loan));
        f.SetFunds(0);
    };
    // A castle that cannot cover the whole debt pays nothing, and the debt stands. This test also
    // keeps the later subtractions within the war funds.
    if (loan > static_cast<uint32_t>(c.GetWarFunds())) {
        Say(keeper, 15368, me);
        Say(me, 15369, keeper);
        P().SetJobStatus(2);
        return 0;
    }
    if (!bLordShortchanges(keeper)) {
        Num(0, 10 * loan);
        Say(keeper, 15370, me);
        Say(me, 15371, keeper);
        collectAll();
        P().SetJobStatus(2);
        return 0;
    }
    // Notoriety 60 allows a roll of 0 to 29, so 71 to 100 percent is offered: a debt of 1000 with
    // a roll of 20 brings 800.
    const uint32_t pay = (100 - Rand(static_cast<uint16_t>(k.GetNotoriety() / 2))) * loan / 100;
    Num(1, 10 * pay);
    Say(keeper, 15342, me);
    // Taking the short payment clears the entire debt, not just the part paid; the rest is forgone
    // in return for intimacy, 5 when granted at once and 2 after haggling.
    auto settle = [&](int intimacy) {
        Say(me, 15346, keeper);
        Say(keeper, 15347, me);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(keeper), 1);
        InteractionTalk().Narrate(15348);
        ReceiveGold(static_cast<int>(10 * pay));
        P().nAddJobResult(static_cast<int>(pay));
        c.SubWarFunds(static_cast<int>(pay));
        f.SetFunds(0);
        k.AddIntimacy(intimacy);
    };
    MenuDesc a;
    InitMenuDesc(&a, kMenuA, 2, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int first = InteractionTalk().AskMenu(&a, me, 15343, keeper);
    if (first == 0) {
        settle(5);
        // Giving way may earn a gift. The intimacy read here already includes the 5 just added: 55
        // with fame 65 gives Chance(12).
        if (Chance(static_cast<uint32_t>((k.GetIntimacy() + k.GetFame()) / 10))) {
            uint32_t items[CONSTANT_ITEM_COUNT];
            int n = 0;
            for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
                CItem& item = GetItemById(id);
                // Only common goods qualify: grade below 5, outside categories 4 and 5, and no
                // more than 90 held, as the gift adds 2 * greed + 1 pieces, 7 at greed 3.
                if (item.GetGrade() < 5 && item.GetCategory() != 4 && item.GetCategory() != 5 && item.GetCount() <= 90)
                    items[n++] = static_cast<uint32_t>(id);
            }
            // An empty selection gives no gift, which also keeps the random index from reading an
            // empty list.
            if (n > 0) {
                const int item = static_cast<int>(items[Rand(static_cast<uint16_t>(n))]);
                const int count = 2 * k.GetGreed() + 1;
                g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
                Say(keeper, 15357, me);
                Num(0, static_cast<uint32_t>(count));
                InteractionTalk().Narrate(15358);
                Say(me, 15359, keeper);
                GiveItemToPerson(item, me, count);
            }
        }
        P().SetJobStatus(2);
        return 0;
    }
    // Any answer other than the two entries closes the order with nothing collected and the debt
    // unchanged.
    if (first != 1) {
        P().SetJobStatus(2);
        return 0;
    }
    MenuDesc b;
    InitMenuDesc(&b, kMenuB, 2, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int second = InteractionTalk().AskMenu(&b, keeper, 15353, me);
    if (second == 0) {
        settle(2);
        P().SetJobStatus(2);
        return 0;
    }
    if (second != 1) {
        P().SetJobStatus(2);
        return 0;
    }
    Num(0, loan);
    Say(keeper, 15356, me);
    Say(me, 15352, keeper);
    collectAll();
    // The debt has already been paid in full at this point; the roll on half the notoriety decides
    // only whether the lord lets the matter rest or it comes to a fight.
    if (!Chance(static_cast<uint32_t>(k.GetNotoriety() / 2))) {
        P().SetJobStatus(2);
        return 0;
    }
    Say(me, 15360, keeper);
    Say(keeper, 15361, me);
    Say(me, 15362, keeper);
    Say(keeper, 15363, me);
    const int won = bRunSceneFight(66, keeper, nullptr);
    // A request raised during the fight takes precedence, so neither the victory talk nor the
    // defeat below is played.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return 1;
    if (won) {
        Say(me, 15364, keeper);
        Say(keeper, 15365, me);
        // Winning keeps the money but costs 6 friendship with the house and drops the lord's
        // intimacy to 1, whatever it was.
        f.ReduceFriendship(GetProtagonistFactionId(), 6);
        k.SetIntimacy(1);
        return 1;
    }
    Say(keeper, 15366, me);
    Say(me, 15367, keeper);
    g_Shell.RequestGameOver(0, keeper, 2);
    return 1;
}

// ------------------------------------------------------------- the name

void BorrowLordsName(int keeper) {
    const int me = Me_();
    Say(keeper, 6683, me);
    // The least price is 3000, or 30000 in gold; this test also guarantees that the dialog's upper
    // bound is not below its lower one.
    if (Gold() / 10 < 3000) {
        Say(me, 6684, keeper);
        Say(me, 6690, keeper);
        Say(keeper, 6691, me);
        P().SetJobStatus(2);
        return;
    }
    InteractionTalk().Close();
    const std::string prompt = Prompt2(Big5C("要交出多少？\n(%d～%d)"), 3000, Gold() / 10);
    const int n = AskAmount(keeper, 114, Big5C("借用名義"), 3000, Gold() / 10, 3000, Big5C("貫"), prompt.c_str());
    if (n < 0) return;
    const int f = FactionOf(keeper);
    const int greed = MerchantDealingsPerson(keeper).GetGreed();
    const uint32_t friendship =
        bIsValidFactionId(f) ? static_cast<uint32_t>(Faction(f).GetFriendship(GetProtagonistFactionId())) : 0;
    const uint32_t un = static_cast<uint32_t>(n);
    // A lord of greed 3 lends his name for nothing.
    const uint32_t q = greed >= 3 ? 0
                                  : (Rand(static_cast<uint16_t>(std::min<uint32_t>(un, 65535))) +
                                     (friendship + 4u * static_cast<uint32_t>(MerchantDealingsSkill(13))) * un) /
                                        (static_cast<uint32_t>(3 - greed) * 4000);
    // The payment is made whatever the lord decides; q affects only his answer.
    PayGold(10 * n);
    P().nSubJobFunds(n);
    CastleOf(keeper).AddWarFunds(n);
    // Above 10 the keeper becomes the order's second target. With greed 1, friendship 50, skill 3,
    // 3000 paid and a roll of 1000, q is (1000 + 62 * 3000) / 8000 = 23. Greed of 3 or more fixes
    // q at 0, so no target is set; that case also avoids dividing by zero.
    if (q > 10) {
        Say(keeper, 6685, me);
        P().SetJobSecondTarget(keeper);
    } else {
        Say(keeper, 6686, me);
    }
    P().SetJobStatus(2);
}

// ------------------------------------------------------------- treasure

TreasureSaleOutcome GetTreasureSaleOutcome(int a, int b, int value) {
    const int d = std::abs(b - a);
    const uint32_t v = static_cast<uint32_t>(value);
    // When b leads, price and result rise with the gap: a value of 1000 and a lead of 20 show 1000
    // * 70 * 2 / 100 = 1400 and book 120.
    if (b > a) return {v * static_cast<uint32_t>(d + 50) * 2 / 100, d + 100, 1, {15383, 15384, 15385, 0}};
    // When b trails, each point costs 3 percent: a gap of 20 shows 400 for a value of 1000 and
    // books 40. The floors differ, 10 percent for the price and 1 for the result.
    if (b < a)
        return {v * static_cast<uint32_t>(std::max(100 - 3 * d, 10)) / 100,
                std::max(100 - 3 * d, 1),
                3,
                {15386, 15387, 15388, 0}};
    return {v, 100, 2, {15389, 15390, 15391, 15392}};
}

void SellTreasureToPerson(int keeper) {
    const int me = Me_();
    const int item = P().GetJobSecondTarget();
    MerchantDealingsPerson(keeper).MeetProtagonist();
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    // The item comes from the order's second target, so it may name no item at all; it must be
    // checked before the table is indexed.
    if (!bIsValidItemId(item)) return;
    CItem& it = GetItemById(item);
    if (it.GetCount() == 0) {
        Say(me, 15372, me);
        return;
    }
    const CProtagonist& state = GetProtagonistTable();
    // A weapon or armour being worn cannot be sold. As with an empty stock, the order's status
    // stays open.
    if (state.GetEquippedWeapon() == item || state.GetEquippedArmour() == item) {
        Say(me, 15373, me);
        return;
    }
    Say(me, 15374, keeper);
    Say(keeper, 15375, me);
    Say(me, 15376, keeper);
    Say(keeper, 15377, me);
    const int a = PlayHaggleGame(4, keeper);
    const int b = PlayHaggleGame(3, keeper);
    const TreasureSaleOutcome o = GetTreasureSaleOutcome(a, b, it.GetValue());
    const bool even = a == b;
    // Keeper first when he won or the scores are even; the protagonist first when he won.
    for (int i = 0; i < 4 && o.messages[i] != 0; ++i) {
        if (even && i == 1) Num(0, o.shownPrice);
        if (!even && i == 0) Num(0, o.shownPrice);
        // Speakers alternate: the protagonist opens when b is higher, the keeper otherwise. The
        // price is therefore set before the first line, or before the second when the scores are
        // even.
        const bool keeperSpeaks = (b > a) ? (i % 2 == 1) : (i % 2 == 0);
        if (keeperSpeaks) Say(keeper, static_cast<MessageId>(o.messages[i]), me);
        else Say(me, static_cast<MessageId>(o.messages[i]), keeper);
    }
    AddProtagonistSkillExperience(13, b / 10, 1);
    TakeItemFromPerson(item, me, 1, 1);
    // The outcome is booked as the order's result; the price is only shown, and no gold is paid
    // here.
    P().SetJobResult(o.result);
    MerchantDealingsPerson(keeper).AddIntimacy(o.intimacy);
    P().SetJobStatus(3);
}
