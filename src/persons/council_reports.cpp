/*
 * Settles the protagonist's current job with his superior, and the penalties when he comes late or
 * stays away. ReportJob is the centre: it takes any goods or money handed over, grades the result
 * against the target, collects a shortfall, awards merit and then books the result into the
 * treasury that FindTreasury picks. GiveUpJob instead closes a job by returning its funds or lent
 * items. Debts he cannot pay end in ConfiscateProtagonistWealth. The two scolding functions wrap
 * these paths, and the job fields on the protagonist's person record are the state they share.
 */
#include "persons/council_reports.h"

#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "world/calendar.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Results are capped here so that a large hand-over can never reach 65535, which ReportJob reads
// as a failed job.
constexpr int kResultMax = 60000;
constexpr int kResultFailed = 65535;

CPerson& CouncilReportsPerson(int id) { return GetAnyPersonById(id); }
CPerson& CouncilReportsPr() { return CouncilReportsPerson(Me()); }
CProtagonist& State() { return GetProtagonistTable(); }

// Where the superior keeps what the protagonist hands over: a branch of a
// merchant house with its manager, or a place with its holder.
struct Treasury {
    // House and branch are filled together for a merchant house, place only for other factions, so
    // a treasury never has both sides set.
    int house = -1;
    int branch = BRANCH_NONE;
    int place = PLACE_NONE;
    // Receives confiscated or delivered items. It stays PERSON_NONE when no valid place was found.
    int holder = PERSON_NONE;
};

// A superior who still belongs to the faction decides the branch or home place. Otherwise the
// lookup falls back on the house's main branch or the faction's home place, and an invalid faction
// leaves all fields at their defaults.
Treasury FindTreasury(int faction, int superior) {
    Treasury t;
    if (bIsMerchantHouseFactionId(faction)) {
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction));
        t.house = FactionIdToMerchantHouseIndex(faction);
        t.branch = bIsAnyPersonId(superior) && CouncilReportsPerson(superior).GetFactionId() == faction
                       ? house.nFindBranchOfManager(superior)
                       : BRANCH_NONE;
        // Branch indexes run below BRANCH_NONE, so this catches both a superior from elsewhere and
        // one who manages no branch.
        if (t.branch >= BRANCH_NONE) t.branch = house.GetMainBranch();
        t.holder = house.GetBranchManager(t.branch);
        return t;
    }
    if (bIsAnyPersonId(superior) && CouncilReportsPerson(superior).GetFactionId() == faction)
        t.place = CouncilReportsPerson(superior).GetHomePlaceId();
    else if (bIsValidFactionId(faction)) t.place = GetFactionById(faction).GetHomePlaceId();
    if (bIsValidPlaceId(t.place)) t.holder = GetPlaceById(t.place).GetHolderId();
    return t;
}

int ClientFaction() { return CouncilReportsPr().GetJobClientFaction(); }

// The amount of one hand-over: the dialog, then his word on it. -1 when the
// player cancelled (only when cancellable).
int AskHandOver(int cancellable, int minimum, int maximum, const char* unit, MessageId confirm, int superior) {
    // Without cancellable the loop ends only with an amount that the player also confirmed, so
    // callers passing 0 never see -1.
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, Big5C("要拿出多少呢？\n(0～%d)"), maximum);
    for (;;) {
        const int n = InteractionTalk().AskAmount(minimum, maximum, unit, prompt);
        if (n < 0) {
            if (cancellable) return -1;
            continue;
        }
        if (InteractionTalk().AskYesNo(Me(), confirm, superior)) return n;
        if (cancellable) return -1;
    }
}

// The grade is in tenths of the target: 10 means exactly met, and the bands change at 40, 80, 120
// and 160 percent.
int GradeSound(int grade) {
    if (grade < 4) return 122;
    if (grade < 8) return 172;
    if (grade < 12) return 140;
    if (grade < 16) return 147;
    return 148;
}

int CountsMoney(const JobTypeRecord& row) { return (row.flags & JOB_FLAG_MONEY_BOOK) ? 1 : 0; }
// A record without a standard counts as a target of 1, which also keeps the divisions by the
// target in ReportJob from dividing by zero.
int TargetAmount(const JobTypeRecord& row) { return row.standard ? row.standard : 1; }

// The items the protagonist holds: the stock items with pieces in his stock
// and the unique items that are his.
std::vector<int> HeldItems(bool unique) {
    // Ids are collected in ascending order, and GiveCheapestUnique relies on that to break ties.
    std::vector<int> out;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (!item.IsUsed()) continue;
        if (unique ? item.IsUnique() && item.GetOwner() == Me() : !item.IsUnique() && item.GetCount() > 0)
            out.push_back(id);
    }
    return out;
}

// Counts every piece held and sums in 64 bits, as count times value over the whole table could
// pass the int range.
int64_t StockWorth() {
    int64_t sum = 0;
    for (int id : HeldItems(false)) sum += int64_t{GetItemById(id).GetCount()} * GetItemById(id).GetValue();
    return sum;
}

int TotalGoods() {
    int n = 0;
    for (int g = 0; g < GOODS_COUNT; ++g) n += State().GetGoodsCount(g);
    return n;
}

// Goods are priced in towns only, so a place is mapped through its country to that country's town.
// An invalid place gives PLACE_NONE.
int SeatTownOf(int place) {
    if (!bIsValidPlaceId(place)) return PLACE_NONE;
    return CountryToTownId(GetPlaceById(place).GetCountryId());
}

// Values the goods at the town's base prices, 0 when the id is no town, and caps the sum at
// INT32_MAX.
int GoodsWorth(int town) {
    if (!bIsTownId(town)) return 0;
    int64_t sum = 0;
    for (int g = 0; g < GOODS_COUNT; ++g)
        sum += int64_t{State().GetGoodsCount(g)} * GetTownById(town).nGetGoodsBasePrice(g);
    return static_cast<int>(std::min<int64_t>(sum, INT32_MAX));
}

// Negative sums become 0 and oversized ones INT32_MAX, so 64-bit totals can be passed on as int
// amounts.
int Saturated(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

// The unique item of least value goes to the superior himself.
int GiveCheapestUnique(int superior, MessageId question, MessageId named) {
    std::vector<int> unique = HeldItems(true);
    if (unique.empty()) return 0;
    // The stable sort keeps equal values in id order, so of two items worth 500 the one with the
    // lower id goes.
    std::stable_sort(unique.begin(), unique.end(),
                     [](int a, int b) { return GetItemById(a).GetValue() < GetItemById(b).GetValue(); });
    const int item = unique.front();
    Says(superior, question);
    TakeItemFromPerson(item, Me(), 1, 1);
    if (bIsAnyPersonId(superior)) GetItemById(item).SetOwner(superior);
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    Says(superior, named);
    return 1;
}

// The goods and stock-item steps shared by both kinds of shortfall.
void SettleWithGoodsOrStock(int superior, int place, MessageId goodsQuestion, MessageId stockQuestion) {
    if (TotalGoods() > 9) {
        Says(superior, goodsQuestion);
        // The goods must be valued before ClearGoods empties the counts.
        CreditSuperiorTreasury(superior, GoodsWorth(SeatTownOf(place)));
        State().ClearGoods();
        Says(superior, 6211);
        return;
    }
    if (StockWorth() >= 1000) {
        Says(superior, stockQuestion);
        int64_t sum = 0;
        for (int id : HeldItems(false)) {
            CItem& item = GetItemById(id);
            // At most 99 pieces of one item are taken, and only those are credited: 120 pieces
            // worth 20 each bring 1980, not 2400.
            const int taken = std::min(item.GetCount(), 99);
            sum += int64_t{taken} * item.GetValue();
            TakeItemFromPerson(id, Me(), taken, 1);
        }
        CreditSuperiorTreasury(superior, Saturated(sum));
        Says(superior, 6214);
    }
}

// For these job types a shortfall is turned into a purchase price, while the other types are
// settled only if they count money.
int IsBuyingJob(int type) { return type == 116 || type == 6 || type == 33 || type == 64 || type == 96; }

void ClearJobCounters() { State().ClearJobCounters(); }

// The word passed in names what was missed and fills the first message.
void Scold(int superior, const char* what) {
    g_MessageText.SetStringArg(Big5C(what), 0);
    Says(superior, 6371);
    Says(superior, 6373);
    ISay(6377, superior);
    // A tenth of his own merit is lost, rounded down: 95 costs 9, and anything below 10 costs
    // nothing.
    ChangeProtagonistMerit(-(CouncilReportsPr().GetOwnMerit() / 10), 0);
    CouncilReportsPerson(superior).ReduceIntimacy(20);
}

}  // namespace

// True on the days before the 5th of even months, and only for a protagonist in the lower five
// classes of a valid force or merchant house.
int IsCouncilPeriod() {
    const int kind = GetProtagonistFactionKind();
    if (!bIsValidFactionId(GetProtagonistFactionId())) return 0;
    if (kind != FACTION_KIND_FORCE && kind != FACTION_KIND_MERCHANT_HOUSE) return 0;
    if (!CouncilReportsPr().IsClassInLowerFive()) return 0;
    return (GetMonth() % 2 == 0 && GetDay() < 5) ? 1 : 0;
}

int IsRecruitJobType(int type) { return type == 27 || type == 59 || type == 91 || type == 113 ? 1 : 0; }

// Passes only a person with temperament 0 and trait 16 at 0 who is no relative of the protagonist,
// no woman and no member of a merchant house.
int PassesTargetPersonCheck(int person) {
    if (!bIsAnyPersonId(person)) return 0;
    CPerson& p = CouncilReportsPerson(person);
    if (p.GetTemperament() != 0 || p.GetTrait16() != 0) return 0;
    if (bAreRelatives(person, Me())) return 0;
    if (p.bIsWoman()) return 0;
    return GetFactionKind(p.GetFactionId()) == FACTION_KIND_MERCHANT_HOUSE && bIsValidFactionId(p.GetFactionId()) ? 0
                                                                                                                  : 1;
}

// Zero or negative amounts and an invalid superior are ignored. Unlike FindTreasury there is no
// fallback to the main branch: a house member who manages no branch has the amount booked to the
// war funds of his home place.
void CreditSuperiorTreasury(int superior, int amount) {
    if (!bIsAnyPersonId(superior) || amount <= 0) return;
    const int faction = CouncilReportsPerson(superior).GetFactionId();
    if (bIsMerchantHouseFactionId(faction)) {
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction));
        const int branch = house.nFindBranchOfManager(superior);
        if (branch < BRANCH_NONE) {
            house.AddBranchFunds(branch, amount);
            return;
        }
    }
    const int home = CouncilReportsPerson(superior).GetHomePlaceId();
    if (bIsValidPlaceId(home)) GetPlaceById(home).AddWarFunds(amount);
}

// The replacement for a confiscated weapon or armour: the first of its kind
// by grade, as the item table answers it.
int GetBasicItemOfKind(int item) { return FindItemOfSameKind(item); }

// Takes items, goods, deposit and gold, and leaves him only a replacement weapon and armour. All
// worth is gathered in one 64-bit sum and credited once at the end.
void ConfiscateProtagonistWealth(int faction, int superior) {
    const Treasury t = FindTreasury(faction, superior);
    Says(superior, 6397);
    // The equipment is read before the loop below empties his holdings, because the replacements
    // depend on what he was wearing.
    const int weapon = State().GetEquippedWeapon();
    const int armour = State().GetEquippedArmour();
    const int newWeapon = GetBasicItemOfKind(weapon);
    const int newArmour = GetBasicItemOfKind(armour);
    g_MessageText.SetItemArg(static_cast<uint32_t>(newWeapon), 0);
    g_MessageText.SetItemArg(static_cast<uint32_t>(newArmour), 1);
    Says(superior, 6399);
    int64_t sum = 0;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (!item.IsUsed()) continue;
        if (item.IsUnique()) {
            if (item.GetOwner() != Me()) continue;
            sum += item.GetValue();
            // Unique items are passed on to the treasury's holder, or become ownerless when there
            // is none.
            if (bIsAnyPersonId(t.holder)) item.SetOwner(t.holder);
            else item.ClearOwner();
        } else if (item.GetCount() > 0) {
            sum += int64_t{item.GetCount()} * item.GetValue();
            item.SetCount(0);
        }
    }
    // The replacements must come after the loop, which would otherwise take them away again.
    for (int replacement : {newWeapon, newArmour}) {
        if (replacement == ITEM_NONE) continue;
        GiveItemToPerson(replacement, Me(), 1);
    }
    // Set explicitly, since the slots would otherwise still name the items just taken.
    if (newWeapon != ITEM_NONE) State().SetEquippedWeapon(newWeapon);
    if (newArmour != ITEM_NONE) State().SetEquippedArmour(newArmour);
    if (bIsTownId(t.place)) sum += GoodsWorth(t.place);
    State().ClearGoods();
    // Deposit and gold join the sum here and are set to 0 only after the credit.
    sum += GetProtagonistDeposit();
    sum += GetProtagonistGold();
    CreditSuperiorTreasury(superior, Saturated(sum));
    SetProtagonistDeposit(0);
    SetProtagonistGold(0);
}

// Makes the protagonist pay for what is missing, trying gold, deposit, his cheapest unique item,
// and then goods or stock. The job result itself is not raised, so buying off a shortfall does not
// turn it into a met target here.
void SettleJobShortfall(int superior, int job, int place) {
    CPerson& me = CouncilReportsPr();
    const JobTypeRecord& row = GetJobTypeRecord(job);
    const int target = TargetAmount(row);
    const int result = me.GetJobResult();
    if (result >= target) return;
    const int shortfall = target - result;
    if (IsBuyingJob(job)) {
        // A flat price per missing unit. For types 6, 33, 64 and 96 one unit is the 1000
        // provisions that DeliverJobResult books, so a shortfall of 3 costs 12000.
        int price = 4000;
        if (job == 116) {
            const int town = SeatTownOf(place);
            price = bIsTownId(town) ? GetTownById(town).nGetGoodsBasePrice(me.GetJobTarget()) : 0;
        }
        const int cost = Saturated(int64_t{shortfall} * price);
        // The comparison is strict: with a cost of 8000 and exactly 8000 gold, the deposit is
        // tried next.
        if (cost < GetProtagonistGold()) {
            Says(superior, 6219);
            PayGold(cost);
            CreditSuperiorTreasury(superior, cost);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(cost), 0);
            Says(superior, 6202);
        } else if (GetProtagonistDeposit() > cost) {
            Says(superior, 6221);
            TakeFromProtagonistDeposit(cost);
            CreditSuperiorTreasury(superior, cost);
            Says(superior, 6203);
        } else if (!GiveCheapestUnique(superior, 6223, 6208)) {
            SettleWithGoodsOrStock(superior, place, 6225, 6227);
        }
        return;
    }
    if (!CountsMoney(row)) return;
    // Money results count in units of 10 gold. With a target of 300 and a result of 200 he pays
    // 1000 gold, and needs at least 1010 because the comparison is strict.
    if (shortfall < GetProtagonistGold() / 10) {
        Says(superior, 6200);
        PayGold(shortfall * 10);
        CreditSuperiorTreasury(superior, shortfall * 10);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(shortfall * 10), 0);
        Says(superior, 6202);
    } else if (shortfall < GetProtagonistDeposit() / 10) {
        Says(superior, 6204);
        TakeFromProtagonistDeposit(shortfall * 10);
        CreditSuperiorTreasury(superior, shortfall * 10);
        Says(superior, 6203);
    } else if (!GiveCheapestUnique(superior, 6206, 6208)) {
        SettleWithGoodsOrStock(superior, place, 6209, 6212);
    }
}

// Books the result where the job type belongs: provisions, war horses, weapons, an item or money.
// Types that match no case and do not count money change nothing.
void DeliverJobResult(int faction, int superior, int job) {
    CPerson& me = CouncilReportsPr();
    const int r = me.GetJobResult();
    const Treasury t = FindTreasury(faction, superior);
    CMerchantHouse* house = t.house >= 0 ? &GetMerchantHouseTable().GetHouse(t.house) : nullptr;
    CPlace* place = bIsValidPlaceId(t.place) ? &GetPlaceById(t.place) : nullptr;
    switch (job) {
    case 6:
    case 33:
    case 64:
    case 96:
        // Rice, horses and guns need a place to go to; a branch books nothing.
        if (place) place->AddProvisions(r * 1000);
        return;
    case 7:
    case 97:
        if (place) place->AddWarHorses(r);
        return;
    case 8:
    case 98:
        if (house) house->AddBranchAmount2(t.branch, r);
        else if (place) place->AddCrossbows(r);
        return;
    case 9:
    case 100:
        if (place) place->AddSiegeEngines(r);
        return;
    case 36:
    case 37:
    case 66:
    case 117: {
        // Type 117 keeps the wanted item in the first target, the other three types in the second.
        const int item = job == 117 ? me.GetJobTarget() : me.GetJobSecondTarget();
        if (item < 0 || item >= ITEM_COUNT) return;
        CItem& it = GetItemById(item);
        const int owned = it.IsUnique() ? it.GetOwner() == Me() : it.GetCount() > 0;
        if (owned) {
            const int worn = TakeItemFromPerson(item, Me(), 1, 1);
            if (bIsAnyPersonId(t.holder)) GiveItemToPerson(item, t.holder, 1);
            if (worn != ITEM_NONE) {
                Says(superior, 6400);
                g_MessageText.SetItemArg(static_cast<uint32_t>(worn), 0);
                Says(superior, 6396);
            }
        } else if (me.GetJobStatus() == 3) {
            g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
            Says(superior, 6229);
            ISay(6231, superior);
            Says(superior, 6233);
            ConfiscateProtagonistWealth(faction, superior);
            // Below 40 intimacy is left alone, so this step does not push it under 20.
            if (CouncilReportsPerson(superior).GetIntimacy() >= 40) CouncilReportsPerson(superior).ReduceIntimacy(20);
            // The result is cleared only now, after ReportJob has already computed merit from it;
            // a fifth of his own merit is then taken.
            me.SetJobResult(0);
            ChangeProtagonistMerit(-(me.GetOwnMerit() / 5), 0);
        }
        return;
    }
    case 116: {
        if (!house) return;
        const int town = SeatTownOf(house->GetBranchPlace(t.branch));
        if (bIsTownId(town))
            house->AddBranchFunds(t.branch, GetTownById(town).nGetGoodsBasePrice(me.GetJobTarget()) * r / 10);
        return;
    }
    default:
        if (!CountsMoney(GetJobTypeRecord(job))) return;
        if (house) house->AddBranchFunds(t.branch, r);
        else if (place) place->AddWarFunds(r);
        return;
    }
}

void ReturnJobFunds(int superior, int faction) {
    (void)faction;
    // Leftover funds are counted in tens of gold: 40 left means 400 gold to pay back. If he
    // carries less than that, he loses all his wealth instead of paying a part.
    const int funds = CouncilReportsPr().GetJobFundsLeft();
    if (funds == 0) return;
    const int amount = funds * 10;
    if (GetProtagonistGold() >= amount) {
        Says(superior, 6364);
        PayGold(amount);
        CreditSuperiorTreasury(superior, amount / 10);
        return;
    }
    Says(superior, 6366);
    ISay(6368, superior);
    Says(superior, 6369);
    ConfiscateProtagonistWealth(faction, superior);
}

// Returns 0 only when the player cancels the hand-over. That happens before any goods or gold
// leave him, so the job stays open and can be reported later. Otherwise the job is closed and the
// result is 1.
int ReportJob(int cancellable, int superior, int place) {
    CPerson& me = CouncilReportsPr();
    const int type = me.GetJobType();
    const JobTypeRecord& row = GetJobTypeRecord(type);
    const int faction = ClientFaction();
    if (type == 36) {
        const int item = me.GetJobSecondTarget();
        if (item >= 0 && item < ITEM_COUNT && GetItemById(item).GetOwner() == 1014) GetItemById(item).ClearOwner();
    }
    int handOver = 0;
    if (type == 116) {
        handOver = 1;
        const int target = me.GetJobTarget();
        const int isItem = GetJobTypeTargetKind(row) == 6;
        int onHand = 0;
        if (isItem) {
            if (target >= 0 && target < ITEM_COUNT)
                onHand = GetItemById(target).GetCount() -
                         (IsProtagonistEquippedWeapon(target) || IsProtagonistEquippedArmour(target) ? 1 : 0);
        } else if (target >= 0 && target < GOODS_COUNT) {
            onHand = State().GetGoodsCount(target);
        }
        if (onHand > 0) {
            g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
            Says(superior, 6215);
            const int n = AskHandOver(cancellable, 1, onHand, Big5C("個"), 6217, superior);
            if (n < 0) return 0;
            if (isItem) TakeItemFromPerson(target, Me(), n, 1);
            else State().SubGoodsCount(target, n);
            me.SetJobResult(std::min(n, kResultMax));
        }
    } else if (CountsMoney(row)) {
        handOver = 1;
        Says(superior, 6194);
        // Asked in units of 10 gold, so 1234 gold allows at most 123, and 1230 is then paid.
        const int n =
            AskHandOver(cancellable, 0, std::min(GetProtagonistGold() / 10, kResultMax), Big5C("貫"), 6198, superior);
        if (n < 0) return 0;
        PayGold(n * 10);
        me.SetJobResult(std::min(n, kResultMax));
    }
    const int result = me.GetJobResult();
    // A failed job skips grading, merit, delivery and the return of funds, and goes straight to
    // the cleanup below.
    if (result != kResultFailed) {
        const int report = (row.flags & JOB_FLAG_ASK_BEFORE_REPORT) ? 1 : 0;
        const int target = TargetAmount(row);
        if (report) {
            g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(me.GetJobFundsLeft()), 0);
            PutJobTargetArgument(type, me.GetJobTarget(), me.GetJobSecondTarget());
            g_MessageText.SetNumberArg(static_cast<uint32_t>(State().GetJobCounter(0)), 1);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(State().GetJobCounter(1)), 2);
            if (type == 26) {
                // The second target serves as an index into the post table here, so it is
                // range-checked first.
                const int post = me.GetJobSecondTarget();
                if (post >= 0 && post < POST_COUNT) g_MessageText.SetStringArg(GetPostRecord(post).name, 1);
            }
            // Must be spoken before the grade is set, because the grade and the next flag reuse
            // number arguments 0 and 1.
            ISay(6235, superior);
        }
        // Tenths of the target, rounded down: 45 out of 60 gives 7 and so sound 172.
        const int grade = static_cast<int>(int64_t{result} * 10 / target);
        InteractionTalk().Sound(GradeSound(grade));
        g_MessageText.SetNumberArg(static_cast<uint32_t>(grade), 0);
        g_MessageText.SetNumberArg((row.flags & JOB_FLAG_27) ? 1u : 0u, 1);
        Says(superior, 6362);
        // Only jobs with the ask-before-report flag have their shortfall collected.
        if (report) SettleJobShortfall(superior, type, place);
        ChangeProtagonistMerit(static_cast<int>(GetJobAchievement(Me())), 0);
        // The two counters grow only when the target was met, in proportion to the result: a merit
        // of 20 with 150 out of 100 adds 30.
        if (me.GetJobResult() >= target) {
            AddProtagonistCounter(0, static_cast<uint32_t>(int64_t{row.adminMerit} * me.GetJobResult() / target));
            AddProtagonistCounter(1, static_cast<uint32_t>(int64_t{row.strategyMerit} * me.GetJobResult() / target));
        }
        if (GetJobTypeConduct(row) == 2)
            me.nAddNotoriety(static_cast<int>(std::min<int64_t>(int64_t{me.GetJobResult()} * 5 / target, 10)));
        DeliverJobResult(faction, superior, type);
        // Jobs that went through a hand-over are not asked for leftover funds; for the rest, only
        // funds kind 1 is.
        if (!handOver && GetJobTypeFundsKind(row) == 1) ReturnJobFunds(superior, faction);
    }
    // This cleanup also runs after a failed job, so the place and force marks do not carry over
    // into the next one.
    for (int p = 0; p < PLACE_COUNT; ++p) GetPlaceById(p).SetStateBits(4, 0);
    for (int f = 0; f < FORCE_COUNT; ++f) GetForceByIndex(f).SetFlag7(0);
    ClearJobCounters();
    me.SetJobStatus(0);
    // The failure marker is replaced by 0 so that later readers do not take it for a huge result.
    if (me.GetJobResult() == kResultFailed) me.SetJobResult(0);
    return 1;
}

// Closes the job and claims back what was given for it: money for funds kind 1, items for kind 3.
// A special job is left untouched, and the return value is 1 in every case.
int GiveUpJob(int superior) {
    CPerson& me = CouncilReportsPr();
    const int type = me.GetJobType();
    if (type == JOB_SPECIAL) return 1;
    const JobTypeRecord& row = GetJobTypeRecord(type);
    const int faction = ClientFaction();
    // Everything needed for the settlement is read before ClearJob, which wipes these fields.
    const int funds = me.GetJobFundsLeft();
    const int lent = me.GetJobFundsAtStart();
    const int item = GetJobTypeTargetKind(row) == 6 ? me.GetJobTarget() : me.GetJobSecondTarget();
    me.ClearJob();
    switch (GetJobTypeFundsKind(row)) {
    case 1:
        // Rounding matters here: 50 units of funds with 499 gold gives 49 and leads to
        // confiscation, while 500 gold is enough to pay.
        if (GetProtagonistGold() / 10 < funds) {
            Says(superior, 6386);
            ConfiscateProtagonistWealth(faction, superior);
        } else {
            PayGold(funds * 10);
            CreditSuperiorTreasury(superior, funds * 10);
        }
        break;
    case 3: {
        if (item < 0 || item >= ITEM_COUNT) break;
        CItem& it = GetItemById(item);
        const int unique = it.IsUnique();
        // A unique item counts as one piece; for stock items the amount handed out at the start of
        // the job is due.
        const int required = unique ? 1 : lent;
        const int held = unique ? (it.GetOwner() == Me() ? 1 : 0) : it.GetCount();
        if (held < required) {
            // Only the missing pieces are charged. With 20 lent, 14 held and a value of 30, he
            // owes 180 gold, and the pieces he still has are taken separately.
            const int price = unique ? it.GetValue() : Saturated(int64_t{required - held} * it.GetValue());
            g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
            Says(superior, unique ? 6390 : 6388);
            if (GetProtagonistGold() < price) {
                Says(superior, 6392);
                ConfiscateProtagonistWealth(faction, superior);
            } else {
                PayGold(price);
                CreditSuperiorTreasury(superior, price);
            }
            if (held > 0) TakeItemFromPerson(item, Me(), held, 1);
        } else {
            const int worn = TakeItemFromPerson(item, Me(), required, 1);
            if (worn != ITEM_NONE) {
                Says(superior, 6394);
                g_MessageText.SetItemArg(static_cast<uint32_t>(worn), 0);
                Says(superior, 6396);
            }
        }
        break;
    }
    default: break;
    }
    return 1;
}

// After the scolding, status 2 or 3 forces a report and status 1 forces the job to be given up. A
// result of 3 means that the council period is running.
int ScoldLateReport(int superior, int place) {
    CPerson& me = CouncilReportsPr();
    Scold(superior, "報告");
    int result = 1;
    const int status = me.GetJobStatus();
    if (status == 2 || status == 3) {
        Says(superior, 6379);
        // Passing 0 makes the hand-over impossible to cancel, so the overdue report is always
        // carried through.
        if (!ReportJob(0, superior, place)) {
            result = 2;
        } else if (IsCouncilPeriod()) {
            Says(superior, 6381);
            result = 3;
        }
    } else if (status == 1) {
        Says(superior, 6379);
        ISay(6383, superior);
        Says(superior, 6384);
        // This fifth of his merit comes on top of the tenth already taken by Scold, as does the
        // second loss of 20 intimacy.
        ChangeProtagonistMerit(-(me.GetOwnMerit() / 5), 0);
        CouncilReportsPerson(superior).ReduceIntimacy(20);
        GiveUpJob(superior);
        if (IsCouncilPeriod()) {
            Says(superior, 6402);
            result = 3;
        } else {
            Says(superior, 6404);
        }
    }
    ClearJobCounters();
    // Cleared last, since the report and the giving up both need the job as it stood.
    me.SetJobStatus(0);
    RefreshStatusPanelOrders();
    return result;
}

// An overdue job takes precedence: its scolding replaces the one for the council, so he is not
// scolded for both.
int ScoldMissedCouncil(int superior, int place) {
    CPerson& me = CouncilReportsPr();
    int result = 1;
    if (me.GetJobDaysLeft() == 0 && me.GetJobStatus() != 0) {
        result = ScoldLateReport(superior, place);
    } else {
        Scold(superior, "評定");
        Says(superior, 6406);
    }
    const uint32_t code = g_Shell.nGetDestinationCode();
    // Only for these destination codes is the countdown restarted and the job dropped; elsewhere
    // both stay as they are.
    if (code == 0 || code == 8 || code == 22 || code == 26) {
        g_World.CWorldHeader::nRestartCouncilCountdown();
        me.ClearJob();
    }
    return result;
}

// Copies the protagonist's result to the persons of his faction and home place who have the same
// job type. Jobs for a single person are skipped.
void SyncTeamJobResult() {
    CPerson& me = CouncilReportsPr();
    const int type = me.GetJobType();
    if (GetJobTypeTeamSize(GetJobTypeRecord(type)) <= 1) return;
    uint32_t ids[PERSON_BOUND];
    const int n = QueryPersons(ids, QP_DROP_PROTAGONIST, nullptr, me.GetFactionId(), me.GetHomePlaceId());
    const int result = std::min(me.GetJobResult(), kResultMax);
    for (int i = 0; i < n; ++i) {
        CPerson& p = CouncilReportsPerson(static_cast<int>(ids[i]));
        if (p.GetJobType() == type) p.SetJobResult(result);
    }
}
