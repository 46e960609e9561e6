// The protagonist's merchant accounts: his monthly report on the trade
// routes he runs himself, his house's branch accounts and the dues it pays
// the forces it deals with at the new year.
#include "world/protagonist.h"

#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "ui/message_text.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/person_links.h"
#include "world/queries.h"
#include "world/succession.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
// This person speaks nearly all the messages here and also stands in as manager of a given-up
// branch. ManagerBranchAccounts puts this id in the manager slot, and HeadBranchAccounts skips
// branches that carry it.
constexpr int REPORTER = 1094;
// Merit starts above this total at one point per 20, so a total of 5000 gives 100 and the cap of
// 300 is reached at 9000.
constexpr int MERIT_FROM = 3000;
constexpr int MERIT_MOST = 300;
}  // namespace

// Adds up the results of the linked routes whose trader is the protagonist. Only classes 12 and 13
// get a report, and with no such route nothing is said at all.
void CProtagonist::ReportTradeRoutes() {
    int me = GetProtagonistId();
    if (!bIsPersonId(me)) return;
    int cls = GetPerson(me).GetClass();
    if (cls != 12 && cls != 13) return;
    CTradeRouteTable& routes = GetTradeRouteTable();
    int total = 0;
    int count = 0;
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) {
        CTradeRoute& r = routes.GetRoute(i);
        if (!r.LinksTwoTowns() || r.GetTrader() != me) continue;
        total += r.GetResult();
        ++count;
    }
    if (count == 0) return;
    // The number shown is the size of the total times ten. The sign is carried by the choice of
    // message, where a total of zero counts as a gain.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::abs(total) * 10), 0);
    int message;
    if (cls == 13) message = total >= 0 ? 10219 : 10220;
    else message = total < 0 ? 10218 : 10217;
    WorldTalk(REPORTER, message, me);
    // Only class 12 earns merit from the report. The threshold test also keeps the difference from
    // going negative, so a poor month never costs merit.
    if (cls == 12 && total >= MERIT_FROM) ChangeProtagonistMerit(std::min((total - MERIT_FROM) / 20, MERIT_MOST), 0);
}

// ------------------------------------------------- the house's new year

namespace {

constexpr int HEAD_TAKES_MOST = 50000;
constexpr int HEAD_TAKES_MOST_GUNS = 500;
// Amounts below this count as small, so exactly 20000 is still small and 20001 is not.
constexpr int SMALL_GIFT = 20001;
// Equal to the least gift on purpose of arithmetic: a branch that reaches this sum can always
// cover the clamped amount, even if that empties it.
constexpr int MANAGER_KEEPS = 5000;
constexpr int MANAGER_GIVES_LEAST = 5000;
constexpr int MANAGER_GIVES_MOST = 20000;
constexpr int FORCE_DUE = 5000;

// Gives null when the protagonist has no valid house index, so callers must test the pointer
// before using it.
CMerchantHouse* ProtagonistHouse() {
    int house = GetProtagonistMerchantHouse();
    return bIsValidMerchantHouseIndex(house) ? &GetMerchantHouseTable().GetHouse(house) : nullptr;
}

// The head gathers half of every branch's funds and guns at the main branch.
void HeadBranchAccounts(CMerchantHouse& house, int me) {
    int main = house.GetMainBranch();
    int total = 0, totalGuns = 0, count = 0, lastSmall = -1;
    bool allSmall = true;
    // Skipped branches keep a zero here, which would read as a small gift, so the second loop has
    // to repeat the same skip tests.
    int taken[BRANCH_COUNT] = {};
    for (int b = 0; b < BRANCH_COUNT; ++b) {
        int manager = house.GetBranchManager(b);
        if (b == main || !house.HasBranch(b) || manager == me || manager == REPORTER) continue;
        // Funds of 60000 yield 30000, while 120000 would yield 60000 and is cut to 50000. Halving
        // first means the branch always keeps at least as much as it gives.
        int amount = std::min(house.GetBranchFunds(b) / 2, HEAD_TAKES_MOST);
        int guns = std::min(house.GetBranchAmount2(b) / 2, HEAD_TAKES_MOST_GUNS);
        house.SubBranchFunds(b, amount);
        house.AddBranchFunds(main, amount);
        house.SubBranchAmount2(b, guns);
        house.AddBranchAmount2(main, guns);
        taken[b] = amount;
        total += amount, totalGuns += guns, ++count;
        if (amount < SMALL_GIFT) lastSmall = b;
        else allSmall = false;
    }
    if (count == 0) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(total) * 10, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(totalGuns), 1);
    // With at least one branch counted and all of them small, lastSmall was set in the loop and is
    // a real branch index.
    if (allSmall) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(house.GetBranchPlace(lastSmall)), 0);
        WorldTalk(REPORTER, 10099, me);
        return;
    }
    WorldTalk(REPORTER, count == 1 ? 10100 : 10101, me);
    // A lone branch that gets this far gave a large sum, so there is no small giver left to name.
    if (count == 1) return;
    for (int b = 0; b < BRANCH_COUNT; ++b) {
        if (b == main || !house.HasBranch(b) || taken[b] >= SMALL_GIFT) continue;
        int manager = house.GetBranchManager(b);
        if (manager == me || manager == REPORTER) continue;
        g_MessageText.SetPersonArg(static_cast<uint32_t>(manager), 2);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(house.GetBranchPlace(b)), 0);
        WorldTalk(REPORTER, 10102, me);
    }
}

// A branch manager sends a fifth of his funds to the main branch, or gives
// the branch up when it has too little to send.
void ManagerBranchAccounts(CMerchantHouse& house, int me) {
    int branch = house.nFindBranchOfManager(me);
    int main = house.GetMainBranch();
    // An index at or past BRANCH_COUNT means no branch to account for, and the main branch has
    // nobody to send to.
    if (branch >= BRANCH_COUNT || branch == main) return;
    int funds = house.GetBranchFunds(branch);
    int town = house.GetBranchPlace(branch), mainTown = house.GetBranchPlace(main);
    if (funds >= MANAGER_KEEPS) {
        // A fifth, held between 5000 and 20000: funds of 40000 send 8000, 10000 send 5000 and
        // 150000 send 20000.
        int amount = std::clamp(funds / 5, MANAGER_GIVES_LEAST, MANAGER_GIVES_MOST);
        house.SubBranchFunds(branch, amount);
        house.AddBranchFunds(main, amount);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(amount) * 10, 0);
        WorldTalk(REPORTER, 10103, me);
        int merit = GetPerson(me).nAddOwnMerit(amount / 10);
        // Number slot 0 held the funds for the talk above and is refilled with the merit for the
        // next text, so the order of these calls matters.
        g_MessageText.SetNumberArg(static_cast<uint32_t>(amount / 10), 0);
        (void)merit;
        WorldText(10104);
        return;
    }
    g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(mainTown), 1);
    WorldTalk(REPORTER, 10105, me);
    WorldTalk(me, 10106, REPORTER);
    WorldText(10107);
    uint32_t subordinates[STATUS_PERSON_COUNT];
    // Mask 0 leaves out the dead, the missing and those not yet debuted. The bits 0x0F accept
    // vassal statuses 1 to 4, and the town limits it to people living at the branch.
    int n = QuerySubordinates(me, subordinates, 0, nullptr, town, 0x0F);
    for (int i = 0; i < n; ++i) {
        CEventPerson& q = GetPerson(static_cast<int>(subordinates[i]));
        q.SetHomePlace(mainTown);
        q.ClearJobUnlessSpecial();
    }
    house.SetBranchManager(branch, REPORTER);
    MoveTradeRoutesToTrader(me, house.GetHeadId());
    SetPersonClass(me, 11);
    GetPerson(me).SetHomePlace(mainTown);
}

}  // namespace

void CProtagonist::YearlyBranchAccounts() {
    int me = GetProtagonistId();
    CMerchantHouse* house = ProtagonistHouse();
    if (!bIsPersonId(me) || !house) return;
    int cls = GetPerson(me).GetClass();
    if (cls == 13) HeadBranchAccounts(*house, me);
    else if (cls == 12) ManagerBranchAccounts(*house, me);
}

// Each force the query returns is owed a fixed due from the main branch. Forces that cannot be
// paid drop the house, and the two groups are reported separately afterwards.
void CProtagonist::PayForceDues() {
    int me = GetProtagonistId();
    CMerchantHouse* house = ProtagonistHouse();
    if (!bIsPersonId(me) || !house || !GetPerson(me).IsClassInTopSet()) return;
    uint32_t forces[FORCE_COUNT], dominance[FORCE_COUNT];
    // The query fills at most one entry per force.
    const int n = std::clamp(QueryForces(FORCE_NONE, forces, 1u << 23, nullptr), 0, FORCE_COUNT);
    for (int i = 0; i < n; ++i)
        dominance[i] = static_cast<uint32_t>(GetForceByIndex(static_cast<int>(forces[i])).GetCachedDominance());
    // Dominance is the sort key and forces goes along as its companion array. The order matters
    // because the funds may run out partway through the loop below.
    CMergeSorter().Sort(0, static_cast<uint32_t>(n), CompareUnsignedForSort, dominance, forces, nullptr);
    int houseIndex = GetProtagonistMerchantHouse();
    int main = house->GetMainBranch();
    std::vector<int> paid, dropped;
    {
        // The inner block closes this scope before any talk starts.
        CUpdateScope update;
        for (int i = 0; i < n; ++i) {
            int force = static_cast<int>(forces[i]);
            // The funds must exceed the due, so exactly 5000 does not pay. With 12000 and three
            // forces, two are paid, 2000 is left and the third drops the house.
            if (house->GetBranchFunds(main) > FORCE_DUE) {
                house->SubBranchFunds(main, FORCE_DUE);
                paid.push_back(force);
            } else {
                GetForceByIndex(force).DropMerchantHouse(houseIndex);
                dropped.push_back(force);
            }
        }
    }
    if (!paid.empty()) {
        int count = static_cast<int>(paid.size());
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(paid.front()), 0);
        if (count == 1) {
            // Slot 0 changes meaning with the message: the due itself for one force, the number of
            // forces for several, with the sum then in slot 1.
            g_MessageText.SetNumberArg(FORCE_DUE, 0);
        } else {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(count), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(count * FORCE_DUE), 1);
        }
        WorldTalk(REPORTER, count == 1 ? 10213 : 10214, me);
    }
    if (!dropped.empty()) {
        int count = static_cast<int>(dropped.size());
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(dropped.front()), 0);
        if (count > 1) g_MessageText.SetNumberArg(static_cast<uint32_t>(count), 0);
        WorldTalk(REPORTER, count == 1 ? 10215 : 10216, me);
    }
}
