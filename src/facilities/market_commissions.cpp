// The market's commissions: the offers of a town and how they are drawn,
// taking one, the progress made at markets, the keeper's hints, the report,
// and the abandonment with its debt collection.
#include "facilities/market.h"

#include "engine/base.h"
#include "info/commission_menu.h"
#include "persons/goods_prices.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "sim/random_alt.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/calendar.h"
#include "world/goods.h"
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
#include "worldmap/status_panel.h"

#include <algorithm>
#include <vector>

namespace {

// Ceiling for progress and budget values, which are stored in 16-bit words. Sums are worked out as
// int and cut to this before the cast, so a large purchase cannot wrap past 65535 to a small
// number.
constexpr int kMarketCommissionsWorkCap = 60000;
// The kind written into an emptied offer slot. Readers do not compare with 19 but treat a kind of
// 18 or more as empty and one below 18 as filled, so a new offer kind has to stay below 18.
constexpr uint8_t kEmpty = 19;

int MarketCommissionsHeroId() { return GetProtagonistId(); }
CPerson& MarketCommissionsHero() { return GetProtagonist(); }
CProtagonist& MarketCommissionsMe() { return GetProtagonistTable(); }
// A reference to the live record, not a copy: writes count at once, and a reference held across
// ClearWork no longer shows the old commission. Callers read what they need first.
ProtagonistRecord& Work() { return GetProtagonistTable().State(); }
// The cast is unchecked, so only pass ids whose place really is a CTown. The loops here keep to
// 180..241, and the scene passes its own m_place.
CTown& TownOf(int id) { return static_cast<CTown&>(GetPlaceById(id)); }

int RegionOf(int town) { return TownOf(town).GetRegion(); }

// Indexed by region 0..14. No row names its own region, because PickMarketSurveyRegion gives that
// one a separate share of the roll. The links are mutual (2 lists 8 and 8 lists 2), so a change
// belongs in both rows.
const std::vector<int> kNeighbourRegions[15] = {
    {1},
    {0, 2, 3},
    {1, 3, 5, 7, 8},
    {1, 2, 5, 4},
    {3, 5, 6},
    {2, 3, 4, 6, 7},
    {4, 5, 7},
    {2, 5, 6, 8, 9},
    {2, 7, 9, 10, 11},
    {7, 8, 11, 12},
    {8, 11, 12, 13},
    {8, 9, 10, 12},
    {9, 10, 11, 13, 14},
    {10, 12, 14},
    {12, 13},
};
// Indexed by province 0..8. Each row also contains the province itself, so a town of the same
// province but of another region counts as near.
const int kNeighbourProvinces[9][3] = {{0, 3, 1}, {0, 2, 1}, {3, 2, 4}, {1, 3, 2}, {4, 1, 5},
                                       {4, 5, 6}, {5, 6, 7}, {5, 7, 8}, {6, 7, 8}};

// Collects the towns outside the given town's region, which also leaves out the town itself. With
// near set, a town must also lie in one of the three provinces of the table row. A province
// outside 0..8 has no row and gives an empty list, which callers take as "no offer".
std::vector<int> OtherRegionTowns(int town, bool near) {
    std::vector<int> out;
    const int region = RegionOf(town);
    const int province = GetPlaceById(town).GetProvince();
    if (near && (province < 0 || province >= 9)) return out;
    for (int t = 180; t <= 241; ++t) {
        if (RegionOf(t) == region) continue;
        if (near) {
            const int p = GetPlaceById(t).GetProvince();
            if (p != kNeighbourProvinces[province][0] && p != kNeighbourProvinces[province][1] &&
                p != kNeighbourProvinces[province][2])
                continue;
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace

std::vector<int> ListCommissionPersons(int maxBaseClass) {
    std::vector<int> out;
    const int rival = GetProtagonistRival();
    // The result is -1 when no person has to be held back. Since ids start at 0, the comparison in
    // the loop then excludes nobody.
    const int jobPerson = nMarketOfferJobTarget(4, -1);
    for (int id = 0; id < 840; ++id) {
        if (id == MarketCommissionsHeroId() || id == rival || id == jobPerson) continue;
        CPerson& p = GetAnyPersonById(id);
        if (!p.bHasDebuted() || p.bIsDead() || p.bIsMissing()) continue;
        const int cls = p.GetClass();
        if (cls >= 22 || cls == 17 || cls == 18) continue;
        const int home = p.GetHomePlaceId();
        // The range test has to come before the siege test below, which looks the place up by this
        // id.
        if (home < 0 || home >= PLACE_COUNT) continue;
        // The place's siege flag (towns never have it set).
        if (GetPlaceById(home).GetBattleFlag()) continue;
        if (p.bHasAttackExperience() || p.GetBaseClass() > maxBaseClass) continue;
        out.push_back(id);
    }
    return out;
}

int nMarketOfferJobTarget(int kindA, int kindB) {
    const int t = MarketCommissionsHero().GetJobType();
    // Only a job under way (status 1 or 2) holds its target back; a done one
    // waits for its report and wants nothing more.
    if (t >= 142 || !MarketCommissionsHero().bIsInService()) return -1;
    const int k = GetJobTypeTargetKind(GetJobTypeRecord(t));
    if (k == kindA) return MarketCommissionsHero().GetJobTarget();
    // The test for kindB >= 0 lets callers pass -1 for "no second kind" without it ever matching a
    // job's target kind.
    if (kindB >= 0 && k == kindB) return MarketCommissionsHero().GetJobSecondTarget();
    return -1;
}

int PickMarketSurveyRegion(int town) {
    // For each region, the number of towns other than this one whose survey counter stands at 0.
    // The three choices below all ask for at least two, so that a survey offer leaves some
    // travelling to do.
    int unsurveyed[15] = {};
    for (int t = 180; t <= 241; ++t)
        if (t != town && TownOf(t).GetCounter16() == 0 && RegionOf(t) >= 0 && RegionOf(t) < 15)
            ++unsurveyed[RegionOf(t)];
    const int own = RegionOf(town);
    const int r = Rand(100);
    if (r < 30 && own >= 0 && own < 15 && unsurveyed[own] >= 2) return own;
    // Below 30 only the own region is tried; failing that, any region.
    if (r >= 30 && r < 90 && own >= 0 && own < 15) {
        std::vector<int> near;
        for (int n : kNeighbourRegions[own])
            if (unsurveyed[n] >= 2) near.push_back(n);
        if (!near.empty()) return near[Rand(static_cast<uint16_t>(near.size()))];
    }
    // Last resort over all regions, so the own region and its neighbours can come up here too. For
    // example, a roll of 25 with only one unsurveyed town left in the own region lands here
    // without trying the neighbours first.
    std::vector<int> any;
    for (int i = 0; i < 15; ++i)
        if (unsurveyed[i] >= 2) any.push_back(i);
    return any.empty() ? -1 : any[Rand(static_cast<uint16_t>(any.size()))];
}

namespace {

JobOfferRecord* MarketOffers(int town) {
    // The town keeps its three offers as raw bytes, and this views them in place. Whatever is
    // written through the pointer changes the town's stored offers directly.
    uint8_t* bytes = TownOf(town).MarketOfferBytes();
    return reinterpret_cast<JobOfferRecord*>(bytes);
}

// One try at an offer for the slot; 1 when it wrote one.
int DrawOffer(JobOfferRecord& o, int town) {
    CTown& here = TownOf(town);
    const int t = MarketCommissionsHero().GetJobType();
    // Unlike nMarketOfferJobTarget, this looks only at the type of the lord's job and not at its
    // status. Several branches below use it to refuse a whole kind of offer that resembles the
    // job.
    const int k = t < 142 ? GetJobTypeTargetKind(GetJobTypeRecord(t)) : -1;
    const int c = here.GetScaleClass();
    // A single roll picks the kind: 0..9 buy-up, 10..19 single item, 20..34 delivery, 35..54 gift,
    // 55..74 collection, 75..99 survey. A band that cannot be filled returns 0 and does not pass
    // on to the next one, so the caller has to try again with a new roll.
    const int r = Rand(100);
    o = JobOfferRecord{kEmpty, 0, 0, 0, 0, 0};
    if (r < 10) {
        if (t == 116) return 0;
        const std::vector<int> towns = OtherRegionTowns(town, true);
        if (towns.empty()) return 0;
        CTown& there = TownOf(towns[Rand(static_cast<uint16_t>(towns.size()))]);
        // Target kind 7 keeps goods in the first target word and kind 10 in the second, hence both
        // are asked for. The goods the lord wants are then not offered as a commission as well.
        const int jobGoods = nMarketOfferJobTarget(7, 10);
        std::vector<int> goods;
        for (int slot = 0; slot < 10; ++slot) {
            const int g = there.GetSoldGoods(slot);
            // Goods 66 and 73 are left out here; UpdateProcureProgress ties them to the work kinds
            // 13 and 14.
            if (g < 0 || g >= 100 || there.GetGoodsSupply(g) == 0 || g == jobGoods || g == 66 || g == 73) continue;
            // Goods on sale in this town are skipped, so a buy-up can't be filled at the counter
            // where it was taken.
            if (here.SellsGoods(g) || HasGoodsGroup(g, 1u << 13)) continue;
            goods.push_back(g);
        }
        if (goods.empty()) return 0;
        const int g = goods[Rand(static_cast<uint16_t>(goods.size()))];
        const int b = here.nGetGoodsBasePrice(g);
        const GoodsRecord* row = GetGoodsRecord(g);
        const int q = 5000 / b;
        // The target is the goods and the value is the advance in units of ten gold, so 500 stands
        // for 5000 gold when the commission is taken. The same 5000 underlies the count, which
        // starts from what that sum buys at the base price.
        o = JobOfferRecord{0,
                           0,
                           static_cast<uint16_t>(g),
                           static_cast<uint16_t>(BuyUpOfferCount(
                               b, MarketCommissionsHero().GetSkillLevel(11), row ? row->weight : 1,
                               MarketCommissionsMe().nGetMaxCarriedWeight(), Rand(static_cast<uint16_t>(q / 10)))),
                           500,
                           1000};
        return 1;
    }
    if (r < 20) {
        if (k == 6 || k == 11) return 0;
        const int jobItem = nMarketOfferJobTarget(6, -1);
        std::vector<int> items;
        for (int id = 0; id < 300; ++id) {
            CItem& it = GetItemById(id);
            const int grade = it.GetGrade();
            // Only items whose owner word is 1100 or more qualify; bTalkAboutCommission names
            // lower owners as persons. At the time of the draw no such person holds the item.
            if (!it.IsInPlay() || grade < 5 || grade > 6 || it.GetOwner() < 1100 || it.GetKind() == 25) continue;
            if (it.GetValue() < 3000 || it.GetValue() > 6000 || id == 12 || id == 13 || id == 14 || id == 41) continue;
            if (id == jobItem) continue;
            items.push_back(id);
        }
        if (items.empty()) return 0;
        // Target is the item, the count is 1 and the advance is 400, which is 4000 gold.
        o = JobOfferRecord{1, 0, static_cast<uint16_t>(items[Rand(static_cast<uint16_t>(items.size()))]), 1, 400, 500};
        return 1;
    }
    if (r < 35) {
        if (k == 7 || k == 10) return 0;
        const int jobGoods = nMarketOfferJobTarget(7, 10);
        std::vector<int> goods;
        for (int slot = 0; slot < 10; ++slot) {
            const int g = here.GetSoldGoods(slot);
            if (g >= 0 && g < 100 && here.GetGoodsSupply(g) > 0 && g != jobGoods) goods.push_back(g);
        }
        if (goods.empty()) return 0;
        const int g = goods[Rand(static_cast<uint16_t>(goods.size()))];
        const std::vector<int> towns = OtherRegionTowns(town, false);
        if (towns.empty()) return 0;
        const int dest = towns[Rand(static_cast<uint16_t>(towns.size()))];
        // Gives 1 to (c + 3) x 100. With a scale class of 2 the first draw is 0..4, so the amount
        // lies between 1 and 500 before DeliveryOfferCount limits it by price.
        const int drawn = Rand(static_cast<uint16_t>(c + 3)) * 100 + Rand(100) + 1;
        // Here the target is the destination town and the value is the goods. Once accepted, the
        // budget word of the commission therefore holds a goods id and no money.
        o = JobOfferRecord{2,
                           0,
                           static_cast<uint16_t>(dest),
                           static_cast<uint16_t>(DeliveryOfferCount(drawn, here.nGetGoodsBasePrice(g))),
                           static_cast<uint16_t>(g),
                           500};
        return 1;
    }
    if (r < 55) {
        if (k == 6 || k == 11) return 0;
        const std::vector<int> persons = ListCommissionPersons(8);
        if (persons.empty()) return 0;
        const int to = persons[Rand(static_cast<uint16_t>(persons.size()))];
        static const int kPreferred[4] = {0, 1, 3, 5};
        // The mask keeps the index within the four entries. The preference of the receiver picks
        // an item category, and items of kind 24 suit everyone.
        const int pref = kPreferred[GetAnyPersonById(to).GetPreference() & 3];
        std::vector<int> gifts;
        for (int id = 0; id < 600; ++id) {
            CItem& it = GetItemById(id);
            if (!it.IsUsed() || !it.IsInPlay() || it.GetKind() == 7) continue;
            // Stacks already at 99 are passed over, because accepting the commission adds one more
            // piece. TakeCommission tests this again, as the stock may have grown since the draw.
            if (it.GetGrade() < 3 || it.GetGrade() > 4 || it.GetCount() >= 99) continue;
            if (it.GetCategory() == pref || it.GetKind() == 24) gifts.push_back(id);
        }
        if (gifts.empty()) return 0;
        o = JobOfferRecord{3,
                           0,
                           static_cast<uint16_t>(to),
                           1,
                           static_cast<uint16_t>(gifts[Rand(static_cast<uint16_t>(gifts.size()))]),
                           500};
        return 1;
    }
    if (r < 75) {
        if (k == 6 || k == 11 || k == 12) return 0;
        const std::vector<int> persons = ListCommissionPersons(7);
        if (persons.empty()) return 0;
        const int payer = persons[Rand(static_cast<uint16_t>(persons.size()))];
        // The sum to collect, in units of ten gold. With scale class 1, base class 5 and draws of
        // 30 and 2 it is 30 + 10 x (49 + 5 + 20) = 770, which the report turns into 7700 gold.
        const int count =
            Rand(100) + 10 * (49 + GetAnyPersonById(payer).GetBaseClass() + 10 * Rand(static_cast<uint16_t>(c + 2)));
        o = JobOfferRecord{4, 0, static_cast<uint16_t>(payer), static_cast<uint16_t>(count), 0, 1000};
        return 1;
    }
    if (t == 110) return 0;
    const int region = PickMarketSurveyRegion(town);
    if (region < 0) return 0;
    // Counts every town of the region, surveyed or not, because TakeCommission credits the ones
    // already surveyed as progress. This town is taken off for its own region, since it is not
    // credited there.
    int count = 0;
    for (int x = 180; x <= 241; ++x)
        if (RegionOf(x) == region) ++count;
    if (region == RegionOf(town)) --count;
    o = JobOfferRecord{5, 0, static_cast<uint16_t>(region), static_cast<uint16_t>(std::max(count, 0)), 0, 500};
    return 1;
}

}  // namespace

int BuyUpOfferCount(int basePrice, int skillLevel, int weightByte, int maxWeight, int roll) {
    // With a base price of 100, skill level 2 and a roll of 3 the count is 50 - 4 + 2 + 3 = 51. If
    // the weight byte is 4 and he can carry 1000, it is cut to 1000 / 40 = 25. The lower bound of
    // 1 on price and weight prevents a division by zero.
    const int q = 5000 / std::max(basePrice, 1);
    int count = q - 4 + skillLevel + roll;
    if (count < 2) return 1;
    return std::max(std::min(count, maxWeight / (10 * std::max(weightByte, 1))), 1);
}

int DeliveryOfferCount(int drawn, int basePrice) {
    // Allows about 1000 gold worth of goods at base price. For a price of 60 that is 10000 / 60 /
    // 10 = 16, so a draw of 250 becomes 16. Above a price of 1000 it comes to 0, and the lower
    // bound makes it 1.
    const int most = 10000 / std::max(basePrice, 1) / 10;
    return std::max(std::min(drawn, most), 1);
}

int CommissionPay(int reward, int done, int count, int late) {
    // Integer division drops fractions at both steps: a reward of 500 for 30 out of 40 pays 375,
    // and 187 when late.
    const int pay = reward * done / std::max(count, 1);
    return late ? pay / 2 : pay;
}

// Expects the slots before `first` to be filled and the rest to be empty, which nPrepareOffers
// sees to. Each empty slot gets up to ten draws.
int RefillMarketOffers(JobOfferRecord* offers, int first, int town) {
    for (int slot = std::max(first, 0); slot < 3 && CheckNoShellRequest(); ++slot) {
        if (offers[slot].kind < 18) continue;
        for (int tries = 0; tries < 10 && offers[slot].kind >= 18 && CheckNoShellRequest(); ++tries) {
            JobOfferRecord o;
            if (!DrawOffer(o, town)) continue;
            offers[slot] = o;
            // An offer with the kind and target of an earlier slot is emptied again, so the loop
            // goes on drawing. A different count or reward does not make it a new offer.
            for (int i = 0; i < slot; ++i)
                if (offers[i].kind == o.kind && offers[i].target == o.target) offers[slot].kind = kEmpty;
        }
        // Stopping at the first slot that stays empty keeps the filled ones together from slot 0.
        // TakeCommission depends on this when it reads entries 0 to n - 1.
        if (offers[slot].kind >= 18) break;
    }
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (offers[i].kind < 18) ++n;
    return n;
}

int RecordSurveyProgress(int town) {
    // A running counter means the town has been surveyed already, so a repeat visit adds nothing.
    // The counter is not set here but in bRecordSurvey.
    if (TownOf(town).GetCounter16() != 0) return 0;
    const int region = RegionOf(town);
    int applied = 0;
    ProtagonistRecord& w = Work();
    if (MarketCommissionsMe().IsDoingWork(5) && w.workTarget == region) {
        w.workResult = static_cast<uint16_t>(std::min(w.workResult + 1, kMarketCommissionsWorkCap));
        // For a survey the budget word holds the id of a surveyed town, not an amount of gold.
        w.workBudget = static_cast<uint16_t>(town);
        applied = 1;
    }
    if (MarketCommissionsHero().HasJob(110) && MarketCommissionsHero().GetJobTarget() == region) {
        MarketCommissionsHero().SetJobResult(
            std::min(MarketCommissionsHero().GetJobResult() + 1, kMarketCommissionsWorkCap));
        // The order needs every town of the region, this one included. The survey commission
        // differs: it leaves out the town that gave it.
        int towns = 0;
        for (int t = 180; t <= 241; ++t)
            if (RegionOf(t) == region) ++towns;
        if (MarketCommissionsHero().GetJobResult() == towns) {
            // On completion the count of towns is replaced by a fixed result of 6 and the status
            // becomes 3. After that the result no longer says how many towns were surveyed.
            MarketCommissionsHero().SetJobResult(6);
            MarketCommissionsHero().SetJobStatus(3);
        } else {
            MarketCommissionsHero().SetJobStatus(2);
        }
        applied = 1;
    }
    return applied;
}

int CMarketScene::bRecordSurvey(int withMessage) {
    const int applied = RecordSurveyProgress(m_place);
    if (withMessage && applied) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
        Say(2096);
        GivePriceTip(2153, 2154, false);
        // The mark has to come after RecordSurveyProgress, which refuses a town whose counter is
        // not 0.
        Town().SetSurveyCounter(6);
    }
    return applied;
}

void UpdateProcureProgress(int g, int buying, uint32_t total, int n) {
    if (n <= 0) return;
    ProtagonistRecord& w = Work();
    // Paired with kGoods by index. Kind 0 takes its goods from the commission itself, which is why
    // its entry is -1, while the other three kinds each have fixed goods.
    static const int kKinds[4] = {0, 12, 13, 14};
    static const int kGoods[4] = {-1, 69, 66, 73};
    for (int i = 0; i < 4; ++i) {
        const int target = i == 0 ? w.workTarget : kGoods[i];
        if (!MarketCommissionsMe().IsDoingWork(kKinds[i]) || target != g) continue;
        int progress = w.workResult;
        int budget = w.workBudget;
        const int count = w.workGoal;
        if (buying) {
            // Once the goal is reached, further purchases are his own affair and leave the advance
            // untouched.
            if (progress >= count) continue;
            if (progress + n > count) {
                const int need = count - progress;
                progress += need;
                // Charges only the units that were still needed. With a goal of 20, progress 15
                // and 10 bought for 995 gold, the cost is 100 tens, of which 100 x 5 / 10 = 50 are
                // charged. Purchases round up to the next ten gold, while sales below round down.
                budget -= static_cast<int>((total + 9) / 10) * need / n;
            } else {
                progress += n;
                budget -= static_cast<int>((total + 9) / 10);
            }
        } else {
            const int carried = MarketCommissionsMe().GetGoodsCount(g);
            // The stock left after the sale. As long as it still covers the goal, only surplus was
            // sold and progress stays as it is.
            if (carried >= count) continue;
            if (progress + n > count) {
                const int r = count - carried;
                progress -= r;
                budget += static_cast<int>(total / 10) * r / n;
            } else {
                progress -= n;
                budget += static_cast<int>(total / 10);
            }
        }
        // Spending more than the advance stops at 0 instead of wrapping, so the report then asks
        // for nothing back.
        w.workResult = static_cast<uint16_t>(std::clamp(progress, 0, kMarketCommissionsWorkCap));
        w.workBudget = static_cast<uint16_t>(std::clamp(budget, 0, kMarketCommissionsWorkCap));
    }
}

int CMarketScene::bHasMarketCommissionHere() const {
    const ProtagonistRecord& w = GetProtagonistTable().State();
    // Kinds 0 to 5 are the ones DrawOffer makes. The kinds 12 to 14 that UpdateProcureProgress
    // also tracks are not reported as a commission of this market.
    return MarketCommissionsMe().GetWorkStatus() != 0 && w.workPlace == m_place && w.workKind <= 5 ? 1 : 0;
}

// ------------------------------------------------------------------- taking

int CMarketScene::nPrepareOffers() {
    JobOfferRecord* offers = MarketOffers(m_place);
    if (!offers) return 0;
    // Moves filled slots forward over empty ones and finds the first slot to refill. For example,
    // empty, A, empty becomes A, empty, empty with `first` at 1. Three filled slots end with
    // `first` at 3, so nothing is drawn and only the count is returned.
    int first = 2;
    for (int i = 0; i < 2; ++i) {
        if (offers[i].kind < 18) continue;
        int next = -1;
        for (int j = i + 1; j < 3 && next < 0; ++j)
            if (offers[j].kind < 18) next = j;
        if (next < 0) {
            first = i;
            break;
        }
        offers[i] = offers[next];
        offers[next].kind = kEmpty;
    }
    if (offers[2].kind < 18 && first == 2) first = 3;
    return RefillMarketOffers(offers, first, m_place);
}

void CMarketScene::TakeCommission() {
    // Only one commission can be held at a time. A kind of 18 or more means he has none.
    if (MarketCommissionsMe().GetWorkKind() < 18) return Say(2044);
    const int n = nPrepareOffers();
    if (n == 0) return Say(2058);
    JobOfferRecord* offers = MarketOffers(m_place);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    Say(2045);
    // The message window is closed while the commission menu is up and opened again right after
    // it, before any of the refusals below can speak.
    g_MessageWindow.End();
    CommissionEntry entries[3];
    for (int i = 0; i < n; ++i) {
        entries[i].kind = offers[i].kind;
        entries[i].value[0] = offers[i].target;
        entries[i].value[1] = offers[i].count;
        entries[i].value[2] = offers[i].value;
        entries[i].value[3] = offers[i].reward;
    }
    const int chosen = nChooseCommission(entries, n);
    g_MessageWindow.Begin(1792);
    if (chosen < 0 || chosen >= n) return Say(2046);
    JobOfferRecord& o = offers[chosen];
    const int gold = GetProtagonistGold();
    // The advance is paid out on acceptance and must fit under 1000000 gold. An advance of 500
    // needs room for 5000, so with 996000 gold he is turned away.
    if ((o.kind == 0 || o.kind == 1) && 1000000 - gold < o.value * 10) return Say(2047);
    // The goods are handed over on acceptance, so he must be able to carry the full load now.
    if (o.kind == 2 && MarketCommissionsMe().nGetCarriedWeight() + o.count * GoodsUnitWeight(o.value) >
                           MarketCommissionsMe().nGetMaxCarriedWeight())
        return Say(2048);
    if (o.kind == 3 && GetItemById(o.value).GetCount() >= 99) return Say(2049);
    switch (o.kind) {
    case 0:
        g_MessageText.SetGoodsArg(o.target, 0);
        g_MessageText.SetNumberArg(o.count, 0);
        Say(2051);
        break;
    case 1:
        g_MessageText.SetItemArg(o.target, 0);
        g_MessageText.SetNumberArg(o.count, 0);
        Say(2052);
        break;
    case 2:
        g_MessageText.SetGoodsArg(o.value, 0);
        g_MessageText.SetNumberArg(o.count, 0);
        g_MessageText.SetPlaceArg(o.target, 0);
        Say(2053);
        break;
    case 3:
        g_MessageText.SetItemArg(o.value, 0);
        g_MessageText.SetNumberArg(o.count, 0);
        g_MessageText.SetPersonArg(o.target, 2);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(GetAnyPersonById(o.target).GetHomePlaceId()), 0);
        Say(2054);
        break;
    case 4:
        g_MessageText.SetPersonArg(o.target, 2);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(GetAnyPersonById(o.target).GetHomePlaceId()), 0);
        Say(2055);
        break;
    default:
        g_MessageText.SetRegionArg(o.target, 0);
        Say(2056);
        break;
    }
    const CommissionKindRecord* kind = GetCommissionKindRecord(o.kind);
    g_MessageText.SetStringArg(kind ? kind->name : "", 0);
    // Up to this point nothing of his has changed. Saying no leaves the offer in its slot for a
    // later visit.
    if (!g_MessageWindow.AskYesNoToPlayer(m_keeper, 2057)) return Say(2046);
    // This must precede the switch, which lowers the budget and sets the progress of the
    // commission just stored.
    MarketCommissionsMe().SetWorkFromRecord(o, m_place);
    ProtagonistRecord& w = Work();
    switch (o.kind) {
    case 0: {
        // Goods he already carries count as progress, and their price here comes off the advance,
        // rounded up to ten gold. With a budget of 500, a price of 120 and 7 carried, (840 + 9) /
        // 10 = 84 is taken off, and he receives 4160 gold.
        const int have = std::min<int>(o.count, MarketCommissionsMe().GetGoodsCount(o.target));
        w.workResult = static_cast<uint16_t>(have);
        w.workBudget =
            static_cast<uint16_t>(std::max(0, w.workBudget - (Town().nGetGoodsPrice(o.target) * have + 9) / 10));
        ReceiveGold(w.workBudget * 10);
        break;
    }
    case 1: {
        // The same rule for a single item: if he owns it already, its value is deducted from the
        // advance and the commission is complete from the start.
        const int have = GetItemById(o.target).GetOwner() == MarketCommissionsHeroId() ? 1 : 0;
        w.workResult = static_cast<uint16_t>(have);
        w.workBudget =
            static_cast<uint16_t>(std::max(0, w.workBudget - (have * GetItemById(o.target).GetValue() + 9) / 10));
        ReceiveGold(w.workBudget * 10);
        break;
    }
    case 2: MarketCommissionsMe().AddGoodsCount(o.value, o.count); break;
    case 3: GiveItemToPerson(o.value, MarketCommissionsHeroId(), 1); break;
    case 5: {
        int surveyed = 0;
        for (int t = 180; t <= 241; ++t) {
            if (t == m_place || RegionOf(t) != o.target || TownOf(t).GetCounter16() == 0) continue;
            // Keeps one surveyed town in the budget word: the first is stored for certain, and
            // each later one replaces it half of the time.
            if (surveyed++ == 0 || Chance(50)) w.workBudget = static_cast<uint16_t>(t);
        }
        w.workResult = static_cast<uint16_t>(surveyed);
        break;
    }
    default: break;
    }
    RefreshStatusPanelOrders();
    // `o` refers to the town's own slot, so this withdraws the offer. It comes last because the
    // switch above still reads the kind; the next nPrepareOffers closes the gap.
    o.kind = kEmpty;
    Say(2050);
    LeaveNow();
}

// -------------------------------------------------------------------- talk

void CMarketScene::TellWhereGoodsSold(int g) {
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
    // This town is named first if it sells the goods. Otherwise one of the sellers is drawn at
    // random, whatever supply it has at the moment.
    if (Town().SellsGoods(g)) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(Town().GetGoodsSupply(g)), 0);
        return Say(2104);
    }
    std::vector<int> towns;
    for (int t = 180; t <= 241; ++t)
        if (TownOf(t).SellsGoods(g)) towns.push_back(t);
    if (towns.empty()) return Say(2107);
    const int t = towns[RandAlt(static_cast<int32_t>(towns.size()))];
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(t), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(TownOf(t).GetGoodsSupply(g)), 0);
    Say(2104);
}

int CMarketScene::bTalkAboutCommission() {
    const ProtagonistRecord& w = Work();
    // With no commission, or once the goal is met, there is nothing to hint at, and 0 tells the
    // caller so.
    if (MarketCommissionsMe().GetWorkStatus() == 0 || w.workResult == w.workGoal) return 0;
    switch (w.workKind) {
    case 0: TellWhereGoodsSold(w.workTarget); return 1;
    case 13: TellWhereGoodsSold(66); return 1;
    case 14: TellWhereGoodsSold(73); return 1;
    case 1: {
        const int owner = GetItemById(w.workTarget).GetOwner();
        g_MessageText.SetItemArg(w.workTarget, 0);
        // Owner 1014 is treated like having no owner that can be named, although it is below 1100.
        if (owner < 1100 && owner != 1014) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(owner), 2);
            Say(2108);
        } else {
            Say(2109);
        }
        return 1;
    }
    case 2:
        if (w.workTarget < 180 || w.workTarget > 245) return 0;
        g_MessageText.SetPlaceArg(w.workTarget, 0);
        Say(2112);
        return 1;
    case 3:
    case 4: {
        if (w.workTarget >= 840) return 0;
        CPerson& p = GetAnyPersonById(w.workTarget);
        const int home = p.GetHomePlaceId();
        if (home < 0 || home >= PLACE_COUNT) return 0;
        g_MessageText.SetPersonArg(w.workTarget, 2);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(home), 0);
        const int force = p.GetForceIndex();
        // A force index outside 0..69 gets the line without an affiliation.
        if (force >= 0 && force < 70) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(force), 0);
            Say(w.workKind == 3 ? 2113 : 2115);
        } else {
            Say(w.workKind == 3 ? 2114 : 2116);
        }
        return 1;
    }
    case 12:
        if (m_place == 215 || m_place == 235) {
            g_MessageText.SetNumberArg(
                static_cast<uint32_t>(MarketCommissionsMe().GetMonthlyValue(m_place == 215 ? 0 : 1)), 0);
            Say(2204);
        } else {
            Say(2205);
        }
        return 1;
    default: return 0;
    }
}

// ------------------------------------------------------------------ report

void CMarketScene::EndInDebt(int debt) {
    // The caller has already taken his gold down to 0, so `debt` is only what the gold did not
    // cover. Collection runs while the commission is still set, and clearing it comes afterwards.
    CollectDebt(debt);
    MarketCommissionsMe().ClearWork();
    LeaveNow();
}

void CMarketScene::ReportCommission() {
    ProtagonistRecord& w = Work();
    const int count = w.workGoal;
    // Progress beyond the goal earns nothing extra and is not handed over.
    const int done = std::min<int>(w.workResult, count);
    Say(2020);
    switch (w.workKind) {
    case 0: {
        g_MessageText.SetGoodsArg(w.workTarget, 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(done), 0);
        HeroSays(done < count ? 2021 : 2022);
        MarketCommissionsMe().SubGoodsCount(w.workTarget, done);
        // What is left of the advance goes back, ten gold per unit: a budget of 38 means 380 gold.
        // If he has just 300, all of it is taken, 80 remain as debt, and the report ends without
        // pay.
        if (w.workBudget > 0) {
            const int owed = w.workBudget * 10;
            g_MessageText.SetNumberArg(static_cast<uint32_t>(owed), 0);
            Say(2007);
            const int gold = GetProtagonistGold();
            if (gold < owed) {
                SetProtagonistGold(0);
                return EndInDebt(owed - gold);
            }
            PayGold(owed);
        }
        break;
    }
    case 1:
        g_MessageText.SetItemArg(w.workTarget, 0);
        HeroSays(2023);
        // The item is handed over by clearing its owner. DrawOffer picks only grades 5 and 6 for
        // this kind, so its items pass the test.
        if (GetItemById(w.workTarget).GetGrade() >= 5) GetItemById(w.workTarget).ClearOwner();
        break;
    case 2:
        // For this kind and the next, the budget word holds the goods or item id, and nothing is
        // taken from him here. The report only names what was delivered.
        g_MessageText.SetGoodsArg(w.workBudget, 0);
        g_MessageText.SetPlaceArg(w.workTarget, 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(done), 0);
        HeroSays(2024);
        break;
    case 3:
        g_MessageText.SetPersonArg(w.workTarget, 2);
        g_MessageText.SetItemArg(w.workBudget, 0);
        HeroSays(2025);
        break;
    case 4: {
        g_MessageText.SetPersonArg(w.workTarget, 2);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(done * 10), 0);
        HeroSays(done < count ? 2026 : 2027);
        // The collected sum is due in full before his fee is paid. If his gold falls short, the
        // rest becomes debt and he gets no fee at all.
        const int owed = done * 10;
        const int gold = GetProtagonistGold();
        if (gold < owed) {
            SetProtagonistGold(0);
            return EndInDebt(owed - gold);
        }
        PayGold(owed);
        break;
    }
    default: HeroSays(done < count ? 2029 : 2028); break;
    }
    if (done < count) {
        Say(2030);
        AddProtagonistCounter(4, 1);
    } else {
        Say(2033);
        AddProtagonistCounter(4, 2);
    }
    // Has to be worked out before ClearWork, because `w` refers to the live record.
    const int pay = CommissionPay(w.workReward, done, count, w.workDaysLeft == 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(pay), 0);
    Say(2034);
    MarketCommissionsMe().ClearWork();
    ReceiveGold(pay);
    g_GameSound.PlaySE(136, 0, 1, 0);
}

// ------------------------------------------------------------- abandoning

void CMarketScene::PayDebt(int& debt) {
    Say(2006);
    const int gold = GetProtagonistGold();
    if (gold >= debt) {
        PayGold(debt);
        debt = 0;
    } else {
        SetProtagonistGold(0);
    }
}

// `debt` comes in as 0 from bAbandonCommission and stays 0 when everything could be returned.
void CMarketScene::SettleAbandoned(int& debt) {
    ProtagonistRecord& w = Work();
    switch (w.workKind) {
    case 0:
    case 1: {
        const int owed = w.workBudget * 10;
        g_MessageText.SetNumberArg(static_cast<uint32_t>(owed), 0);
        Say(2007);
        const int gold = GetProtagonistGold();
        if (gold >= owed) {
            PayGold(owed);
        } else {
            SetProtagonistGold(0);
            debt = owed - gold;
        }
        break;
    }
    case 2: {
        const int goods = w.workBudget;
        const int carried = MarketCommissionsMe().GetGoodsCount(goods);
        if (carried >= w.workGoal) {
            MarketCommissionsMe().SubGoodsCount(goods, w.workGoal);
            break;
        }
        MarketCommissionsMe().SetGoodsCount(goods, 0);
        g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
        g_MessageText.SetNumberArg(w.workGoal, 0);
        Say(2004);
        // Missing goods cost twice their current price in this town. With a goal of 30, 20 carried
        // and a price of 50, that is 2 x 50 x 10 = 1000 gold, after the 20 he carries have been
        // taken.
        debt = 2 * Town().nGetGoodsPrice(goods) * (w.workGoal - carried);
        PayDebt(debt);
        break;
    }
    case 3: {
        const int item = w.workBudget;
        CItem& it = GetItemById(item);
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        Say(2203);
        if (it.GetGrade() >= 5) break;
        if (it.GetCount() > 0) {
            const int taken = TakeItemFromPerson(item, MarketCommissionsHeroId(), 1, 1);
            g_MessageWindow.ShowText(g_MessageText.GetText(8272), nullptr, 1);
            // A result below 600 is an item id that has to be announced; 600 or more means there
            // is none. ConfiscateItems reads the result the same way.
            if (taken < 600) {
                Say(8274);
                g_MessageText.SetItemArg(static_cast<uint32_t>(taken), 0);
                g_MessageWindow.ShowText(g_MessageText.GetText(8275), nullptr, 1);
            }
        } else {
            Say(2005);
            debt = 2 * it.GetValue();
            PayDebt(debt);
        }
        break;
    }
    default: break;
    }
}

int CMarketScene::bAbandonCommission() {
    int debt = 0;
    SettleAbandoned(debt);
    if (debt > 0) CollectDebt(debt);
    MarketCommissionsMe().ClearWork();
    // CollectDebt works on its own copy, so this still sees the amount from before the collection.
    // The answer is 1 even when his belongings covered everything.
    return debt > 0 ? 1 : 0;
}

void CMarketScene::ConfiscateItems(int& debt) {
    g_MessageText.SetNumberArg(static_cast<uint32_t>(debt), 0);
    Say(2008);
    // The equipped pieces are kept out of the list and taken only if the rest does not cover the
    // debt.
    const int weapon = MarketCommissionsMe().State().weapon, armour = MarketCommissionsMe().State().armour;
    uint32_t ids[600];
    int n = 0;
    for (int id = 0; id < 600; ++id) {
        CItem& it = GetItemById(id);
        if (!it.IsUsed() || id == weapon || id == armour || !IsItemGiftable(&it)) continue;
        // Unique items are held through their owner word, others through a count, so each sort
        // needs its own test.
        const bool held = it.IsUnique() ? it.GetOwner() == MarketCommissionsHeroId() : it.GetCount() > 0;
        if (held) ids[n++] = static_cast<uint32_t>(id);
    }
    if (n == 0) return;
    Say(2009);
    if (n > 1) SortItemIds(0, ids, n, 3);
    auto take = [&](int id) {
        CItem& it = GetItemById(id);
        const int count = it.IsUnique() ? 1 : it.GetCount();
        g_MessageText.SetItemArg(static_cast<uint32_t>(id), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(count), 0);
        g_MessageWindow.ShowText(g_MessageText.GetText(8272), nullptr, 1);
        // Items are credited at half their value, and a stack goes as a whole. Three pieces of
        // value 400 count for 600 and clear a debt of 500, with no change given for the other 100.
        const int worth = count * it.GetValue() / 2;
        const int reported = TakeItemFromPerson(id, MarketCommissionsHeroId(), count, 1);
        if (debt <= worth) {
            debt = 0;
            Say(2011);
        } else {
            debt -= worth;
        }
        return reported;
    };
    for (int i = 0; i < n && debt > 0; ++i) take(static_cast<int>(ids[i]));
    int reported[2] = {600, 600};
    // Ids of 600 or more mean nothing is equipped, and weapon 77 and armour 27 are never taken.
    // The debt is tested again before the armour, since the weapon alone may have settled it.
    if (debt > 0 && weapon < 600 && weapon != 77) reported[0] = take(weapon);
    if (debt > 0 && armour < 600 && armour != 27) reported[1] = take(armour);
    if (reported[0] < 600 || reported[1] < 600) {
        Say(8274);
        if (reported[0] < 600 && reported[1] < 600) {
            g_MessageText.SetItemArg(static_cast<uint32_t>(reported[0]), 0);
            g_MessageText.SetItemArg(static_cast<uint32_t>(reported[1]), 1);
            g_MessageWindow.ShowText(g_MessageText.GetText(8276), nullptr, 1);
        } else {
            // Just one of the two is below 600 here, so the smaller value is the one to announce.
            g_MessageText.SetItemArg(static_cast<uint32_t>(std::min(reported[0], reported[1])), 0);
            g_MessageWindow.ShowText(g_MessageText.GetText(8275), nullptr, 1);
        }
    }
}

void CMarketScene::TakeFromDeposit(int& debt) {
    const int deposit = GetProtagonistDeposit();
    if (debt <= 0 || deposit <= 0) return;
    Say(2012);
    if (deposit >= debt) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(debt), 0);
        g_MessageWindow.ShowText(g_MessageText.GetText(2013), nullptr, 1);
        SetProtagonistDeposit(deposit - debt);
        debt = 0;
        Say(2014);
    } else {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(deposit), 0);
        g_MessageWindow.ShowText(g_MessageText.GetText(2013), nullptr, 1);
        // Uses up the whole deposit and passes the rest on: a deposit of 300 against a debt of 500
        // leaves 200 for CollectDebt to deal with.
        debt -= deposit;
        SetProtagonistDeposit(0);
    }
}

void CMarketScene::CollectDebt(int debt) {
    // The order is belongings, then deposit, then a beating for whatever is still open. Both calls
    // lower the local `debt`; an amount left at the end is not stored anywhere.
    ConfiscateItems(debt);
    TakeFromDeposit(debt);
    if (debt > 0) {
        Say(2015);
        g_MessageWindow.ShowMessage(kCollector, 2016, MarketCommissionsHeroId(), 1);
        // At most five blows of 20 health each, never below 1, ending early once health is down to
        // 1. Starting from 50 it goes 30, 10, 1, so three blows fall.
        for (int i = 0; i < 5; ++i) {
            g_GameSound.PlaySE(9, 0, 1, 0);
            g_GameSound.WaitSE(1, 0);
            const ProtagonistRecord& s = Work();
            SetProtagonistHealth(std::max(static_cast<int>(s.health) - 20, 1));
            g_MessageWindow.ShowMessage(MarketCommissionsHeroId(), 8166, kCollector, 1);
            if (Work().health < 2) break;
            g_MessageWindow.ShowMessage(kCollector, 8165, MarketCommissionsHeroId(), 1);
        }
        MarketCommissionsHero().SetIll(1);
        Say(2017);
        MarketCommissionsHero().nAddNotoriety(1);
    }
    // Applies to every collection, even one that his belongings covered in full. An unpaid rest
    // has already added one point above, making two in all.
    MarketCommissionsHero().nAddNotoriety(1);
    MarketCommissionsHero().nSubFame(5);
    ReduceProtagonistCounter(4, 5);
    RedrawStatusPanel();
}
