// The completion of the jobs that build up a lord's domain, a band's fort or
// a merchant house's business: trading rice and arms, raising funds, order,
// farmland, mines, soldiers, defences and size, ships, and the houses'
// loans, investments, surveys, promotions and peddling.
#include "sim/job_rules.h"

#include "engine/base.h"
#include "ui/message_text.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// SellCrossbows also uses this as the scale of its price: the closer a castle's stock comes to it,
// the less each further crossbow brings.
constexpr int ARMS_CAP = 60000;
// The loan rules keep what a lord's force owes in that faction's funds field; this is the ceiling
// for that debt.
constexpr int DEBT_CAP = 60000;
constexpr int BRANCH_FUNDS_CAP = 2000000;
// The specialty survey covers the market towns; the towns above 241 have
// regions of their own and are not surveyed.
constexpr int LAST_MARKET_TOWN = 241;

// Turns an id that may be PLACE_NONE into something a rule can test, so that a job whose client
// has no home or seat simply pays nothing there.
CPlace* JobCompletionEconomyPlaceOrNull(int id) { return bIsValidPlaceId(id) ? &GetPlaceById(id) : nullptr; }

void SayJobName(int type, int slot) { g_MessageText.SetStringArg(GetJobTypeRecord(type).name, slot); }

// A null house, a branch index outside the table or a sum of zero or less changes nothing, so
// callers can pass on the result of a branch lookup unchecked. The sum is formed in 64 bits and
// cut to the cap before it is narrowed to int.
void AddBranchFunds(CMerchantHouse* house, int branch, long long n) {
    if (!house || branch < 0 || branch >= BRANCH_COUNT || n <= 0) return;
    const long long funds = std::min<long long>(house->GetBranchFunds(branch) + n, BRANCH_FUNDS_CAP);
    house->SetBranchFunds(branch, static_cast<int>(funds));
}

// The part of a rise that fits under the cap, worked out before the rise.
int Fitting(int rise, int value, int cap) { return std::clamp(cap - value, 0, std::max(rise, 0)); }

// The lords' forces a merchant house deals with, shuffled as the house's
// clerk draws them.
void Shuffle(std::vector<int>& list) {
    // Works from the back: with four entries the first draw is 0 to 3 and fills the last slot, the
    // next is 0 to 2 and fills the one before it. Lists of none or one draw no random number.
    for (size_t i = list.size(); i >= 2; --i) {
        const size_t j = Rand(static_cast<uint16_t>(i));
        std::swap(list[i - 1], list[j]);
    }
}

// Finds one buyer among the friendly lords' castles, sets a unit price and moves crossbows one way
// and war funds the other. The job's funds left are counted here as crossbows in stock, not as
// money. Without a buyer, or when not even one can be sold, nothing changes.
void SellCrossbows(CPerson& p) {
    const int own = p.GetFactionId();
    int buyer = PLACE_NONE;
    uint64_t best = 0;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CFaction& force = GetFactionById(f);
        if (!force.IsActive() || force.GetFriendship(own) < 9) continue;
        const int seat = force.GetHomePlaceId();
        if (!bIsCastleId(seat)) continue;
        CCastle& castle = GetCastleById(seat);
        if (castle.GetCrossbows() >= ARMS_CAP) continue;
        // The product of war funds and crossbows ranks the castles; the cast keeps it from
        // overflowing an int. A castle with neither funds nor crossbows to multiply scores 0 and
        // is passed over, and on a tie the earlier force stays chosen.
        const uint64_t score = static_cast<uint64_t>(castle.GetWarFunds()) * castle.GetCrossbows();
        if (score > best) {
            best = score;
            buyer = seat;
        }
    }
    if (buyer == PLACE_NONE) return;
    CCastle& castle = GetCastleById(buyer);
    const int owner = castle.GetOwnerFactionId();
    // Counts the active factions whose friendship level with the castle's owner is 0. Each adds 10
    // to the base price, up to ten of them, so a threatened lord pays more.
    int hostile = 0;
    for (int f = 0; f < FACTION_COUNT; ++f) {
        if (f == owner) continue;
        CFaction& other = GetFactionById(f);
        if (other.IsActive() && other.GetFriendshipLevel(owner) == 0) ++hostile;
    }
    hostile = std::min(hostile, 10);
    const long long held = castle.GetCrossbows();
    const long long base = Rand(static_cast<uint16_t>(p.nGetAbility(4) / 5)) +
                           3 * (p.GetSkillLevel(11) + p.GetSkillLevel(13)) + 2 * (5 * hostile + 15);
    // Scales the base by the room left in the armoury: a base of 74 with 30000 crossbows held
    // gives 74 * 30000 / 60000 = 37. The floor of 1 also keeps the division below from being by
    // zero.
    const long long price = std::max<long long>(base * (ARMS_CAP - held) / ARMS_CAP, 1);
    // The buyer spends at most two thirds of his war funds. With 30000 in funds and a price of 37
    // that allows 20000 / 37 = 540, but a stock of 400 limits the sale to 400, for 14800.
    const long long quantity = std::min<long long>(2LL * castle.GetWarFunds() / 3 / price, p.GetJobFundsLeft());
    if (quantity <= 0) return;
    const long long paid = quantity * price;
    if (CMerchantHouse* house = GetWorkerHouse(p))
        AddBranchFunds(house, house->nFindBranchInRegionOf(GetJobClientHome(p)), paid);
    AddJobResultCapped(p, paid);
    p.nSubJobFunds(static_cast<int>(quantity));
    castle.AddCrossbows(static_cast<int>(quantity));
    castle.SubWarFunds(static_cast<int>(paid));
}

// The average rice price of the towns of the castle's commandery; a market
// without a price counts as 1, so that the unit price is never 0.
long long CommanderyRicePrice(int castle) {
    const int country = GetPlaceById(castle).GetCountryId();
    long long sum = 0, n = 0;
    // Relies on the town ids running without a gap up to the first mountain fort.
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) {
        CTown& town = GetTownById(t);
        if (town.GetCountryId() != country) continue;
        sum += town.GetRicePrice();
        ++n;
    }
    // Whole division rounds down, so prices of 4 and 7 average 5; a commandery without towns gives
    // 0 here and 1 after the floor.
    const long long average = n ? sum / n : 0;
    return std::max<long long>(average, 1);
}

// Buys provisions from the target castle for the seat of the client's faction. Quantities count in
// thousands of provisions, which is why both stores move by 1000 times the quantity while the
// result and the notice give the plain number.
void BuyUpRice(CPerson& p) {
    const int target = p.GetJobTarget();
    if (!bIsCastleId(target)) return;
    CCastle& castle = GetCastleById(target);
    const int holder = castle.GetHolderId();
    const bool held = bIsAnyPersonId(holder);
    const long long trait = held ? GetAnyPersonById(holder).GetTrait16() : 0;
    const long long greed = held ? GetAnyPersonById(holder).GetGreed() : 0;
    // The holder's trait limits how much he parts with and the worker's ability 4 raises it:
    // provisions of 600000, trait 1 and ability 60 give 200000 * 130 / 100000 = 260. A castle
    // without a holder counts as trait 0 and greed 0.
    const long long most = (castle.GetProvisions() / (trait + 2)) * (p.nGetAbility(4) / 2 + 100) / 100000;
    const long long unit = CommanderyRicePrice(target) * (13 - greed);
    // With an average price of 5 and greed 3 the unit costs 50, so funds of 10000 buy 200,
    // provided the castle parts with that many.
    const long long quantity = std::min<long long>(p.GetJobFundsLeft() / unit, most);
    p.SetJobResult(static_cast<int>(std::clamp<long long>(quantity, 0, JOB_RESULT_CAP)));
    castle.AddWarFunds(static_cast<int>(quantity * unit));
    castle.SubProvisions(static_cast<int>(1000 * quantity));
    if (CPlace* seat = JobCompletionEconomyPlaceOrNull(GetJobClientSeat(p)))
        seat->AddProvisions(static_cast<int>(1000 * quantity));
    // The slots must be filled before the report, which shows the notice and then clears the job
    // together with its result.
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(p.GetJobResult()), 0);
    ReportToHiringProtagonist(p, 10327);
}

// Lends to a few friendly lords picked at random. The amount is added both to the force's debt and
// to the war funds of its home place, and the job's result totals what was lent.
void LendToLords(CPerson& p) {
    const int own = p.GetFactionId();
    const int s13 = p.GetSkillLevel(13);
    // Skill 13 widens the draw: at level 2 between 1 and 4 lords are served, fewer when the list
    // is shorter.
    const int most = Rand(static_cast<uint16_t>(s13 + 2)) + 1;
    const long long base = p.GetJobFundsLeft() / 20;
    std::vector<int> list;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CFaction& force = GetFactionById(f);
        CPlace* seat = JobCompletionEconomyPlaceOrNull(force.GetHomePlaceId());
        if (!force.IsActive() || force.GetFriendship(own) <= 8 || force.GetFunds() >= 30000) continue;
        if (!seat || seat->GetWarFunds() >= 9939999 || seat->GetBattleFlag()) continue;
        list.push_back(f);
    }
    Shuffle(list);
    const int n = std::min<int>(most, static_cast<int>(list.size()));
    for (int i = 0; i < n; ++i) {
        CFaction& force = GetFactionById(list[i]);
        // With friendship 12, skill 2 and 4000 in job funds, the loan is 1200 + 3 * 200 = 1800
        // plus a draw of 0 to 99.
        const long long amount = 100LL * force.GetFriendship(own) + (s13 + 1) * base + Rand(100);
        force.SetFunds(static_cast<int>(std::min<long long>(force.GetFunds() + amount, DEBT_CAP)));
        GetPlaceById(force.GetHomePlaceId()).AddWarFunds(static_cast<int>(amount));
        AddJobResultCapped(p, amount);
    }
}

void CollectDebts(CPerson& p) {
    const int own = p.GetFactionId();
    const int s13 = p.GetSkillLevel(13);
    const int most = Rand(static_cast<uint16_t>(s13 + 2)) + 1;
    std::vector<int> list;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CFaction& force = GetFactionById(f);
        CPlace* seat = JobCompletionEconomyPlaceOrNull(force.GetHomePlaceId());
        const long long debt = force.GetFunds();
        if (!force.IsActive() || debt == 0 || !seat) continue;
        // A lord is asked only when his seat holds at least one and a half times the debt and is
        // not in battle: a debt of 5000 needs 7500 in war funds.
        if (seat->GetWarFunds() < debt * 3 / 2 || seat->GetBattleFlag()) continue;
        list.push_back(f);
    }
    if (list.empty()) return;
    Shuffle(list);
    const int n = std::min<int>(most, static_cast<int>(list.size()));
    for (int i = 0; i < n; ++i) {
        CFaction& force = GetFactionById(list[i]);
        // Friendship and skill 13 raise the part that is paid: 70 + 10 + 10 = 90 percent at skill
        // 2 and friendship 10, so a debt of 5000 brings 4500. The debt is then struck off whole,
        // whatever the share.
        const long long share = std::min<long long>(70 + 5 * s13 + force.GetFriendship(own), 100);
        const long long collected = force.GetFunds() * share / 100;
        force.SetFunds(0);
        GetPlaceById(force.GetHomePlaceId()).SubWarFunds(static_cast<int>(collected));
        AddJobResultCapped(p, collected);
    }
    if (CMerchantHouse* house = GetWorkerHouse(p))
        AddBranchFunds(house, house->nFindBranchOfManager(p.GetJobClient()), p.GetJobResult());
}

void SurveySpecialties(CPerson& p) {
    const int region = p.GetJobTarget();
    std::vector<int> towns;
    for (int t = FIRST_TOWN; t <= LAST_MARKET_TOWN; ++t)
        if (GetTownById(t).GetRegion() == region) towns.push_back(t);
    if (towns.empty()) return;
    const long long count = static_cast<long long>(towns.size());
    // The job's result comes in as a percentage and leaves as a number of towns. Of six towns, 50
    // percent surveys three and 15 percent none; above 100 percent all six are done. The towns are
    // taken in id order.
    const long long n = std::min<long long>(count, p.GetJobResult() * count / 100);
    for (long long i = 0; i < n; ++i) GetTownById(towns[static_cast<size_t>(i)]).SetSurveyCounter(6);
    p.SetJobResult(static_cast<int>(std::min<long long>(n, JOB_RESULT_CAP)));
}

// A stronghold grows: the part that fits is told, and a water band whose
// sea fort has grown large learns to build large ships.
void BuildUp(CPerson& p, int r) {
    if (r == 0 || r == JOB_FAILED) return;
    const int target = p.GetJobTarget();
    CPlace* place = JobCompletionEconomyPlaceOrNull(target);
    if (!place) return;
    const int fitted = Fitting(r, place->GetScale(), place->nGetMaxScale());
    place->RaiseScale(r);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(fitted), 0);
    // The report is written out here because ReportToHiringProtagonist would clear the job at
    // once, and the client's faction is still needed for the large ships below. The job is cleared
    // only at the end.
    const bool hired = bIsHiredByProtagonist(p);
    if (hired) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistId()), 1);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(p.GetId()), 2);
        WorldNotice(10329);
    }
    const int cf = p.GetJobClientFaction();
    if (bIsSeaFortId(target) && place->GetScale() >= 20 && bIsWaterBandFactionId(cf)) {
        CWaterBand& band = GetWaterBandTable().GetBand(FactionIdToWaterBandIndex(cf));
        if (!band.CanBuildLargeShips()) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(cf), 0);
            WorldText(10036);
            band.SetCanBuildLargeShips(1);
        }
    }
    if (hired) p.ClearJob();
}

}  // namespace

// Each known type answers true even when its place is missing or of the wrong kind, because false
// would make the caller try the covert and diplomacy rules. The result is read once at the top,
// before a report can clear the job.
bool CompleteEconomyJob(int person, int type) {
    CPerson& p = GetPerson(person);
    const int r = p.GetJobResult();
    const int target = p.GetJobTarget();
    CPlace* home = JobCompletionEconomyPlaceOrNull(GetJobClientHome(p));
    CPlace* seat = JobCompletionEconomyPlaceOrNull(GetJobClientSeat(p));
    CPlace* at = JobCompletionEconomyPlaceOrNull(target);
    switch (type) {
    case 1:
    case 2:
        if (home) home->AddWarFunds(r);
        return true;
    case 95:
        if (seat) seat->AddWarFunds(r);
        SayJobName(95, 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(r) * 10, 0);
        ReportToHiringProtagonist(p, 10332);
        return true;
    case 6:
    case 33:
    case 64:
        if (home) home->AddProvisions(1000 * r);
        return true;
    case 96:
        if (seat) seat->AddProvisions(1000 * r);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(r), 0);
        ReportToHiringProtagonist(p, 10333);
        return true;
    case 7:
        if (home && home->GetPlaceKind() == PLACE_KIND_CASTLE) home->AddWarHorses(r);
        return true;
    case 97:
        if (seat && seat->GetPlaceKind() == PLACE_KIND_CASTLE) {
            seat->AddWarHorses(r);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(r), 0);
            ReportToHiringProtagonist(p, 10334);
        }
        return true;
    case 8:
        if (home && (home->GetPlaceKind() == PLACE_KIND_CASTLE || home->GetPlaceKind() == PLACE_KIND_TOWN))
            home->AddCrossbows(r);
        return true;
    case 98: {
        // Work for the worker's own faction goes to the client's home; work for another faction
        // goes to that faction's seat. A castle stores the crossbows, while at a town they go to
        // the worker's house, in its branch for that region.
        CPlace* to = p.GetJobClientFaction() == p.GetFactionId() ? home : seat;
        if (to && to->GetPlaceKind() == PLACE_KIND_CASTLE) {
            to->AddCrossbows(r);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(r), 0);
            ReportToHiringProtagonist(p, 10335);
        } else if (to && to->GetPlaceKind() == PLACE_KIND_TOWN) {
            if (CMerchantHouse* house = GetWorkerHouse(p)) {
                const int branch = house->nFindBranchInRegionOf(to->GetPlaceId());
                if (branch >= 0 && branch < BRANCH_COUNT) house->AddBranchAmount2(branch, r);
            }
        }
        return true;
    }
    case 9:
        if (home && home->GetPlaceKind() == PLACE_KIND_CASTLE) home->AddSiegeEngines(r);
        return true;
    case 100:
        if (seat && seat->GetPlaceKind() == PLACE_KIND_CASTLE) {
            seat->AddSiegeEngines(r);
            SayJobName(100, 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(r), 0);
            ReportToHiringProtagonist(p, 10336);
        }
        return true;
    case 99: SellCrossbows(p); return true;
    case 101: BuyUpRice(p); return true;
    case 102:
        if (bIsValidFactionId(target)) GetFactionById(target).AddFriendship(p.GetFactionId(), r);
        return true;
    case 105:
        if (bIsTownId(target)) GetTownById(target).nAddInvestment(r);
        return true;
    case 115:
        if (CMerchantHouse* house = GetWorkerHouse(p))
            AddBranchFunds(house, house->nFindBranchOfManager(p.GetJobClient()), r);
        return true;
    case 3:
        if (bIsCastleId(target)) GetCastleById(target).nAddControl(r);
        return true;
    case 4:
        if (bIsCastleId(target)) GetCastleById(target).nAddFarming(r);
        return true;
    case 5:
        if (bIsCastleId(target)) GetCastleById(target).nAddMining(r);
        return true;
    case 10:
    case 44:
    case 75:
        if (at && r != 0) {
            at->AddTraining(r);
            at->AddMorale(r / 3);
        }
        return true;
    case 11:
        if (at) {
            at->AddSoldiers(r);
            if (bIsCastleId(target)) {
                CCastle& castle = GetCastleById(target);
                // Levying unsettles a castle: 1000 soldiers cost 10 control, 5 morale and 5
                // training. Morale stops at 1, the other two at 0.
                castle.SetControl(std::max(castle.GetControl() - r / 100, 0));
                castle.SetMorale(std::max(castle.GetMorale() - r / 200, 1));
                castle.SetTraining(std::max(castle.GetTraining() - r / 200, 0));
            }
        }
        return true;
    case 45:
        if (at) {
            at->AddSoldiers(r);
            // Here morale and training each lose one point per hundred recruits, twice the castle
            // rate of the rule above, and the place need not be a castle.
            at->SetMorale(std::max(at->GetMorale() - r / 100, 0));
            at->SetTraining(std::max(at->GetTraining() - r / 100, 0));
        }
        return true;
    case 12:
    case 46:
    case 79:
        if (at) at->AddDefence(r);
        return true;
    case 103:
        if (at) {
            // Must be taken before the defence rises: with 95 of 100 and a result of 8, the notice
            // tells 5.
            const int fitted = Fitting(r, at->GetDefence(), at->nGetMaxDefence());
            at->AddDefence(r);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(fitted), 0);
            ReportToHiringProtagonist(p, 10328);
        }
        return true;
    case 13:
    case 47:
    case 80:
    case 104: BuildUp(p, r); return true;
    case 76:
        if (bIsSeaFortId(target) && r != 0) GetSeaFortById(target).AddShips(r);
        return true;
    case 77:
        if (bIsSeaFortId(target) && r != 0) GetSeaFortById(target).AddLargeShips(r);
        return true;
    case 78:
        if (bIsSeaFortId(target) && r != 0) GetSeaFortById(target).nAddIronclads(r);
        return true;
    case 108: LendToLords(p); return true;
    case 109: CollectDebts(p); return true;
    case 110: SurveySpecialties(p); return true;
    case 114:
        if (CMerchantHouse* house = GetWorkerHouse(p)) {
            // The branch value is only ever raised, so a poorer result leaves an earlier, better
            // one standing.
            const int branch = house->nFindBranchInRegionOf(target);
            if (branch >= 0 && branch < BRANCH_COUNT && house->GetBranchByte(branch) < r)
                house->SetBranchByte(branch, r);
        }
        return true;
    default: return false;
    }
}
