// The merchant house head's commands of the command room: opening a branch
// with its manager, and taking the town's smithy into the house or giving it
// up again. All pay from the house's branch at the room's town.
#include "council/command/command_room.h"
#include "council/command/court_posts.h"

#include "facilities/smithy.h"
#include "persons/interaction_talk.h"
#include "ui/message_text.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "world/sorted_lists.h"

#include <algorithm>

namespace {

constexpr int kBranchCommandsGenericManager = 1094;
constexpr int kSmithyFacility = 12;
constexpr int kLastBranchTown = 241;
// Equals the opening cost of a town of scale 0 without extras: (0 + 50) x 1000.
constexpr int kMinimumFundsToOpen = 50000;
constexpr int kBranchStartFunds = 10000;
constexpr int kManagerClass = 12;
// The major towns whose branches cost more.
constexpr int kMajorTowns[] = {187, 188, 191, 197, 212, 215, 232, 233, 235, 241};

int BranchCommandsHero() { return GetProtagonistId(); }

}  // namespace

// The extras add up. A town of scale 30 costs 80000, with a house smithy 90000, and 100000 if it
// is also a major town; being a seat as well adds nothing more.
int BranchOpeningCost(int town) {
    CTown& t = GetTownById(town);
    int cost = (t.GetScale() + 50) * 1000;
    if (t.bIsHouseSmithy()) cost += 10000;
    const int own = GetProtagonist().GetMerchantHouseIndex();
    const bool seat = GetMerchantHouseTable().bHasMainBranchInTown(town, own) != 0;
    // Another house's seat or a major town: the extra is paid once.
    if (seat || std::find(std::begin(kMajorTowns), std::end(kMajorTowns), town) != std::end(kMajorTowns)) cost += 10000;
    return cost;
}

// Each round lists the towns and checks the funds afresh, and a declined or unaffordable choice
// starts the next round. Nothing is paid or written until town and manager are both settled, so
// leaving earlier costs nothing.
void CCommandRoomScene::OpenBranch() {
    if (!m_house) return;
    CMerchantHouse& house = *m_house;
    while (bIsActive()) {
        uint32_t towns[PLACE_COUNT];
        int n = 0;
        // One branch per region is the rule: a branch anywhere in a region removes all of that
        // region's towns from the choice.
        for (int t = FIRST_TOWN; t <= kLastBranchTown; ++t)
            if (!house.HasBranchInRegionOf(t)) towns[n++] = static_cast<uint32_t>(t);
        if (n == 0) {
            Says(m_advisor, 7542);
            return;
        }
        // Checked before the map opens, so that a branch too poor for the minimum is turned away
        // at once. The exact cost is compared again after the pick.
        if (house.GetBranchFunds(m_branchSlot) < kMinimumFundsToOpen) {
            // Messages show amounts at ten times the stored unit: 50000 in the branch's funds
            // reads as 500000.
            g_MessageText.SetNumberArg(kMinimumFundsToOpen * 10, 0);
            Says(m_advisor, 7543);
            return;
        }
        Says(m_advisor, 7447);
        InteractionTalk().Close();
        const int town = InteractionTalk().ChoosePlaceOnMap(towns, n);
        // A pick outside the list is a cancel, which the advisor has confirmed before the command
        // ends.
        if (std::find(towns, towns + n, static_cast<uint32_t>(town)) == towns + n) {
            if (Asks(m_advisor, 7448)) return;
            continue;
        }
        const int cost = BranchOpeningCost(town);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(cost) * 10, 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
        if (house.GetBranchFunds(m_branchSlot) < cost) {
            Says(m_advisor, 7544);
            continue;
        }
        if (!Asks(m_advisor, 7545)) continue;

        uint32_t persons[PERSON_COUNT];
        const uint32_t drop = QP_DROP_WITH_JOB | QP_DROP_IN_ARMY | QP_DROP_ILL | QP_DROP_ABSENT;
        int count = QueryPersons(persons, drop, nullptr, GetProtagonist().GetFactionId(), PLACE_NONE);
        // Keeps the protagonist whatever his class, and others only if their class may manage a
        // branch. The result of remove_if minus the start of the array is the new count.
        count = static_cast<int>(std::remove_if(persons, persons + count,
                                                [](uint32_t p) {
                                                    CPerson& who = GetAnyPersonById(static_cast<int>(p));
                                                    return static_cast<int>(p) != BranchCommandsHero() &&
                                                           !IsBranchManagerClass(who, 0);
                                                }) -
                                 persons);
        // The protagonist may run the branch himself, so he is added when the query did not return
        // him, provided he passes the same drop conditions. The search first prevents a duplicate
        // entry.
        if (std::find(persons, persons + count, static_cast<uint32_t>(BranchCommandsHero())) == persons + count &&
            PassesPersonFilter(GetProtagonist(), drop))
            persons[count++] = static_cast<uint32_t>(BranchCommandsHero());
        // Stands when there are no candidates: the branch still opens, and is then handed to the
        // generic manager below.
        int manager = BranchCommandsHero();
        if (count == 0) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
            Says(m_advisor, 7451);
        } else {
            SortPersonIds(0, persons, count, 11, 0, nullptr, PERSON_NONE);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
            Says(m_advisor, 7452);
            InteractionTalk().Close();
            manager = InteractionTalk().ChoosePerson(persons, count, nullptr);
            // Cancelling the choice of person goes back to the choice of town, with nothing paid
            // yet.
            if (std::find(persons, persons + count, static_cast<uint32_t>(manager)) == persons + count) continue;
            g_MessageText.SetPersonArg(static_cast<uint32_t>(manager), 2);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
            Says(m_advisor, 7453);
        }
        const int slot = house.nFindFreeBranch();
        // The payment lies inside this test, so no money is taken when the house has no free slot.
        if (slot >= 0 && slot < kBranchNone) {
            house.SubBranchFunds(m_branchSlot, cost);
            house.SetBranchPlace(slot, town);
            // The starting funds do not depend on the price: a branch bought for 80000 also begins
            // with 10000.
            house.SetBranchFunds(slot, kBranchStartFunds);
            house.SetBranchAmount2(slot, 0);
            // The protagonist is not moved or given a new class. Choosing him enters the generic
            // manager in the slot instead.
            if (manager == BranchCommandsHero()) {
                house.SetBranchManager(slot, kBranchCommandsGenericManager);
            } else {
                house.SetBranchManager(slot, manager);
                CPerson& m = GetAnyPersonById(manager);
                if (m.GetClass() != kManagerClass) m.SetClass(kManagerClass, 0, 0);
                m.SetHomePlace(town);
                // The new manager now lives in the other town and may have been the advisor, so
                // the speaker is chosen again.
                ChooseAdvisor();
            }
        }
        return;
    }
}

// Checks owner, funds and consent in that order, and pays only after all three.
void CCommandRoomScene::HireSmithy() {
    if (!m_town || !m_house) return;
    CTown& town = *m_town;
    const int owner = town.GetFacilityOwner(kSmithyFacility);
    // An owner from 0 to 1099 means the smithy is taken. The message tells the house's own smithy
    // from someone else's. UpdateCommandAvailability uses the same range, so the two must change
    // together.
    if (owner >= 0 && owner < 1100) {
        Says(m_advisor, town.bIsHouseSmithy() ? 7533 : 7534);
        return;
    }
    // A town of scale 30 costs 40000 from the branch's funds, which the message shows as 400000.
    const int cost = (town.GetScale() + 10) * 1000;
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_placeId), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(town.GetScale() + 10) * 10000, 0);
    if (m_house->GetBranchFunds(m_branchSlot) < cost) {
        Says(m_advisor, 7535);
        return;
    }
    if (!Asks(m_advisor, 7536)) return;
    // The global function called next needs its leading colons: inside the class the plain name
    // finds this method, which takes no argument.
    m_house->SubBranchFunds(m_branchSlot, cost);
    ::HireSmithy(m_placeId);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_placeId), 0);
    InteractionTalk().Narrate(7537);
}

void CCommandRoomScene::CloseSmithy() {
    if (!m_town) return;
    // Any forge counter other than 255 blocks the closing.
    if (m_town->GetForgeCounter() != 255) {
        Says(m_advisor, 7538);
        return;
    }
    const CProtagonist& state = GetProtagonistTable();
    // The protagonist's own smithy job blocks the closing only when it is in this town; one
    // elsewhere does not matter.
    if (state.bHasJob() && IsSmithyWorkKind(state.GetWorkKind()) && state.GetWorkPlace() == m_placeId) {
        Says(m_advisor, 7539);
        return;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_placeId), 0);
    if (!Asks(m_advisor, 7540)) return;
    InteractionTalk().Narrate(7541);
    ::CloseSmithy(m_placeId);
}
