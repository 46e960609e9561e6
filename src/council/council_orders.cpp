// The last phase of the council: the lord gives his retainers their orders
// for the next two months. At most one special request comes first (from
// the force the faction serves, a friendly faction, or for the lord's own
// policy); then up to nine orders are on offer, the protagonist picks one
// unless he already has one, and the others go to the remaining attendees in
// a fixed order. Under the war policy a campaign takes the place of orders.
#include "council/council_hall.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/sort.h"
#include "info/order_menu.h"
#include "info/person_list.h"
#include "persons/contact_officers.h"
#include "persons/interaction_talk.h"
#include "sim/job_system.h"
#include "sim/random_alt.h"
#include "sim/target_choice.h"
#include "ui/message_text.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Returned by the choosing functions for no order; it lies above the 142 real types.
constexpr int kCouncilOrdersNoOrder = 144;
constexpr int kOrderTypes = 142;
constexpr uint32_t kTargetNone = 65535;

CInteractionTalk& CouncilOrdersTalk() { return InteractionTalk(); }

// These four numbers must agree with TrainingOrderOf and with the types FillOrderSlots skips, or a
// training order could turn up among the ordinary candidates.
bool IsTrainingOrder(int type) { return type == 0 || type == 32 || type == 63 || type == 94; }

int TrainingOrderOf(int factionKind) {
    switch (factionKind) {
    case FACTION_KIND_MERCHANT_HOUSE: return 94;
    case FACTION_KIND_MOUNTAIN_BAND: return 32;
    case FACTION_KIND_WATER_BAND: return 63;
    default: return 0;
    }
}

bool IsLordOfTopClass(int lord) { return GetAnyPersonById(lord).IsClassInTopSet() != 0; }

// An order type together with the targets already found for it, so that what is offered is also
// what is carried out.
struct Candidate {
    int type;
    uint32_t target, target2;
};

// The attendee of the highest base class, the first among equals.
int BestByBaseClass(const uint32_t* ids, int count) {
    // Starting at -1 lets base class 0 win too; an empty list gives PERSON_NONE.
    int best = PERSON_NONE, bestClass = -1;
    for (int i = 0; i < count; ++i) {
        const int cls = GetAnyPersonById(static_cast<int>(ids[i])).GetBaseClass();
        if (cls > bestClass) {
            bestClass = cls;
            best = static_cast<int>(ids[i]);
        }
    }
    return best;
}

// Category 4 goes with whatever policy is in force.
bool PolicyFits(int category, int policy) { return category == policy || category == 4; }

// The rows of the order dialog are the nine slots as they stand.
int ChooseCouncilOrder(const JobOrderSlot* slots, int count) {
    OrderEntry entries[CCouncilHallScene::kOrderSlots] = {};
    for (int i = 0; i < count && i < CCouncilHallScene::kOrderSlots; ++i)
        entries[i] = OrderEntry{slots[i].type, slots[i].target, slots[i].secondTarget, slots[i].count};
    return nChooseOrder(entries, count);
}

}  // namespace

// Shuffles from the back: after the step for n, entry n - 1 is final and later swaps stay below
// it. Since entries are only swapped, each type appears exactly once.
void DrawOrderTypePermutation(int* out) {
    for (int i = 0; i < kOrderTypes; ++i) out[i] = i;
    for (int n = kOrderTypes; n >= 2; --n) std::swap(out[n - 1], out[Rand(static_cast<uint16_t>(n))]);
}

int CCouncilHallScene::TrainingOrder() const { return TrainingOrderOf(m_factionKind); }

// ---------------------------------------------------------------- phase

void CCouncilHallScene::HandOutOrders() {
    // Policy 0 is war: the campaign or guild contest replaces the whole phase, so no slots are
    // filled and no special request is made.
    if (m_policy == 0) {
        if (m_factionKind == FACTION_KIND_MERCHANT_HOUSE) LaunchGuildContest();
        else LaunchCampaign();
        return;
    }
    // BestByBaseClass takes the first among equals, so sorting by class and merit beforehand
    // settles its ties.
    SortAttendees();
    InitOrderSlots();
    ProcessAssignedOfficers();
    // The chain stops at the first request that is placed, because a later one is tried only while
    // the earlier ones return 144. This is what limits the council to one special request.
    if (OfferPatronRequest() == kCouncilOrdersNoOrder && OfferFriendRequest() == kCouncilOrdersNoOrder)
        OfferStrategyOrder();
    const int me = Me();
    const int rival = GetProtagonistRival();
    // These three are read after the special request and before the general offer. They tell
    // AnnounceOrders whose order has already been spoken about, and a later reading would also
    // count the orders handed out below.
    const int heroHad = GetProtagonist().GetJobStatus() != 0 ? 1 : 0;
    const int rivalHad = m_rivalAttends && GetAnyPersonById(rival).GetJobStatus() != 0 ? 1 : 0;
    const int friendHad = m_friendAttends && GetAnyPersonById(m_friend).GetJobStatus() != 0 ? 1 : 0;
    // A mountain band does not go through the general offer; its council ends with whatever the
    // special request gave.
    if (m_factionKind != FACTION_KIND_MOUNTAIN_BAND && m_attendeeCount > 0) {
        FillOrderSlots();
        SortOrderSlots();
        if (heroHad) {
            if (m_attendeeCount > 1) CouncilOrdersTalk().Say(m_lord, 15262, me);
        } else {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(m_attendeeCount), 0);
            CouncilOrdersTalk().Say(m_lord, 15263, me);
            CouncilOrdersTalk().Close();
            const int chosen = ChooseCouncilOrder(m_slots, kOrderSlots);
            if (chosen >= 0 && chosen < kOrderSlots) {
                JobOrderSlot& slot = m_slots[chosen];
                // He leaves the list before AssignOrder runs, so that he cannot be picked as a
                // member of his own team.
                RemoveAttendee(me);
                ++m_ordersHandedOut;
                AssignOrder(static_cast<int>(slot.type), me, m_factionId, 1, slot.target, slot.secondTarget);
                // A count of 0 marks the slot as taken, and HandOutRemainingOrders passes it over.
                slot.count = 0;
            }
        }
        HandOutRemainingOrders();
    }
    AnnounceOrders(heroHad, rivalHad, friendHad);
    // By now those with orders have left the list, so this is the number of attendees who go
    // without.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(m_attendeeCount), 0);
    CouncilOrdersTalk().Say(m_lord, 15273, me);
    CouncilOrdersTalk().Say(m_lord, 15274, me);
    if (m_rivalAttends) {
        g_MessageText.SetJobArg(static_cast<uint32_t>(GetAnyPersonById(rival).GetJobType()), 0);
        g_MessageText.SetJobArg(static_cast<uint32_t>(GetProtagonist().GetJobType()), 1);
        CouncilOrdersTalk().Say(rival, 15276, me);
    }
    const int mine = GetProtagonist().GetJobType();
    if (mine == 70 || mine == 71 || mine == 72 || mine == 74) LaunchFleet();
}

// ------------------------------------------------------------ the offer

void CCouncilHallScene::InitOrderSlots() {
    // Fills the slots with training orders first, so slots that find no candidate later still hold
    // something that can be given out.
    for (JobOrderSlot& s : m_slots) s.Set(TrainingOrder(), kTargetNone, kTargetNone, 1);
}

void CCouncilHallScene::FillOrderSlots() {
    // The largest team that can still be formed. With one order handed out and five attendees left
    // it is min(8, 5) = 5, and orders for six or more are not offered.
    const int limit = std::min(kOrderSlots - m_ordersHandedOut, m_attendeeCount);
    const int best = BestByBaseClass(m_attendees, m_attendeeCount);
    const bool topLord = IsLordOfTopClass(m_lord);
    std::vector<Candidate> candidates;
    if (m_factionKind != FACTION_KIND_MOUNTAIN_BAND) {
        for (int type = 1; type < kOrderTypes; ++type) {
            // The loop starts at 1 and skips these three, which keeps out all four training
            // orders; the faction's own one gets slot 0 instead.
            if (type == 32 || type == 63 || type == 94) continue;
            const JobTypeRecord& row = GetJobTypeRecord(type);
            const int minClass = GetJobTypeClass(row);
            const int category = GetJobTypePolicy(row);
            if (minClass == 0) continue;
            // A merchant house takes every category except 0 regardless of its policy, while the
            // others need the current policy or category 4.
            if (m_factionKind == FACTION_KIND_MERCHANT_HOUSE ? category == 0 : !PolicyFits(category, m_policy))
                continue;
            // A lord below the top classes can give only the orders marked as delegable.
            if (!topLord && !(row.flags & JOB_FLAG_DELEGABLE)) continue;
            // Openness is judged for the attendee of the highest base class, so an order on offer
            // may still be closed to others. HandOutRemainingOrders therefore tests each person
            // again.
            if (!IsJobOpenToPerson(row, best, 1) || (row.flags & JOB_FLAG_REQUEST_ONLY) ||
                GetJobTypeTeamSize(row) > limit)
                continue;
            uint32_t target = 0, target2 = 0;
            // Targets are chosen here, and a type that finds none is left out, so the candidates
            // that remain are complete.
            if (!ChooseOrderTargets(type, m_lord, &target, &target2, m_policyTarget)) continue;
            candidates.push_back({type, target, target2});
        }
    }
    m_slots[0].Set(TrainingOrder(), kTargetNone, kTargetNone, 1);
    if (candidates.empty()) return;
    // Highest class first, so the back holds the least demanding order. Being stable, the sort
    // leaves the highest type number last among equals.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return GetJobTypeClass(GetJobTypeRecord(a.type)) > GetJobTypeClass(GetJobTypeRecord(b.type));
    });
    const Candidate lowest = candidates.back();
    // Removed from the candidates because it gets slot 1 for certain; left in, it could be drawn a
    // second time below.
    candidates.pop_back();
    m_slots[1].Set(lowest.type, static_cast<int>(lowest.target), static_cast<int>(lowest.target2), 1);
    int permutation[kOrderTypes];
    DrawOrderTypePermutation(permutation);
    int next = 2;
    // Walks the types in random order and takes those that are candidates, which gives distinct
    // types for slots 2 to 8. With three candidates in all, one sits in slot 1, two are drawn into
    // slots 2 and 3, and slots 4 to 8 keep their training orders.
    for (int i = 0; i < kOrderTypes && next < kOrderSlots; ++i) {
        for (const Candidate& c : candidates) {
            if (c.type != permutation[i]) continue;
            m_slots[next++].Set(c.type, static_cast<int>(c.target), static_cast<int>(c.target2), 1);
            break;
        }
    }
}

void CCouncilHallScene::SortOrderSlots() {
    uint32_t keys[kOrderSlots];
    uint32_t index[kOrderSlots];
    JobOrderSlot copy[kOrderSlots];
    for (int i = 0; i < kOrderSlots; ++i) {
        const int type = static_cast<int>(m_slots[i].type);
        // The + 2 puts even an order of class 0 above the training orders, which have key 1. An
        // order of class 4 gets key 6 and comes well before them; a slot without a real type gets
        // 0 and goes last.
        keys[i] = IsTrainingOrder(type)             ? 1u
                  : type >= 0 && type < kOrderTypes ? static_cast<uint32_t>(GetJobTypeClass(GetJobTypeRecord(type)) + 2)
                                                    : 0u;
        index[i] = static_cast<uint32_t>(i);
        copy[i] = m_slots[i];
    }
    CMergeSorter sorter;
    sorter.Sort(0, kOrderSlots, CompareUnsignedForSort, keys, index, nullptr);
    // Reads from the copy, because writing into m_slots directly would overwrite slots that are
    // still to be moved.
    for (int i = 0; i < kOrderSlots; ++i) m_slots[i] = copy[index[i]];
}

// ------------------------------------------------------ special requests

namespace {

// A house is measured by the funds of its main branch, other factions by the war funds of their
// home place. A faction without a valid home place does not qualify.
bool bHasWarFundsAtHome(CFaction& f) {
    if (f.IsMerchantHouse()) {
        const CMerchantHouse& h = static_cast<CMerchantHouse&>(f);
        return h.GetBranchFunds(h.GetMainBranch()) >= 5000;
    }
    const int home = f.GetHomePlaceId();
    return bIsValidPlaceId(home) && GetPlaceById(home).GetWarFunds() >= 5000;
}

int PickFaction(int last, bool patron) {
    const int mine = GetProtagonistFactionId();
    std::vector<int> kept;
    for (int id = 0; id < last; ++id) {
        if (id == mine) continue;
        CFaction& f = GetFactionById(id);
        if (!f.IsActive() || f.GetCalcType() != 0) continue;
        // A patron must be the master of the protagonist's faction; a friend needs a friendship
        // level of at least 4 towards it.
        if (patron ? f.GetRelationStatus(mine) != RELATION_MASTER_OF : f.GetFriendshipLevel(mine) < 4) continue;
        if (bHasWarFundsAtHome(f)) kept.push_back(id);
    }
    // Leaves before the draw, which needs at least one entry to choose from.
    if (kept.empty()) return FACTION_NONE;
    return kept[Rand(static_cast<uint16_t>(kept.size()))];
}

}  // namespace

int ChoosePatronForce() { return PickFaction(FORCE_COUNT, true); }

int ChooseFriendFaction() { return PickFaction(FACTION_COUNT, false); }

int ChooseRequestOrder(int faction, int person, int count, uint32_t* target, uint32_t* target2) {
    if (GetProtagonistFactionKind() == FACTION_KIND_FORCE) return kCouncilOrdersNoOrder;
    // Upper flag bits say which kinds of faction may request an order, one bit per kind: for kind
    // 2 the bit is 1 << 18.
    const uint32_t requestBit = 1u << (16 + GetFactionKind(faction));
    std::vector<Candidate> kept;
    for (int type = 0; type < kOrderTypes; ++type) {
        const JobTypeRecord& row = GetJobTypeRecord(type);
        if (!(row.flags & requestBit) || !IsJobOpenToPerson(row, person, 1) || GetJobTypeTeamSize(row) > count)
            continue;
        uint32_t t = 0, t2 = 0;
        if (ChooseCommissionTargets(type, faction, &t, &t2)) kept.push_back({type, t, t2});
    }
    if (kept.empty()) return kCouncilOrdersNoOrder;
    // The targets were found together with the type, so drawing one entry keeps the three values
    // matched. When nothing fits, the function has already returned and the caller's targets are
    // unchanged.
    const Candidate& c = kept[RandAlt(static_cast<int32_t>(kept.size()))];
    *target = c.target;
    *target2 = c.target2;
    return c.type;
}

int CCouncilHallScene::ChooseStrategyOrder(int person, int count, uint32_t* target, uint32_t* target2) {
    const bool topLord = IsLordOfTopClass(m_lord);
    std::vector<Candidate> kept;
    for (int type = 0; type < kOrderTypes; ++type) {
        const JobTypeRecord& row = GetJobTypeRecord(type);
        const int minClass = GetJobTypeClass(row);
        const int category = GetJobTypePolicy(row);
        // Which orders count as strategic depends on the faction: classes 4 and 5 for a force, 10
        // and 11 for a merchant house, 20 and 21 for a water band. A mountain band has no class
        // limit and goes by policy alone, and a kind not listed here gets nothing.
        bool fits = false;
        switch (m_factionKind) {
        case FACTION_KIND_FORCE: fits = (minClass == 4 || minClass == 5) && PolicyFits(category, m_policy); break;
        case FACTION_KIND_MERCHANT_HOUSE: fits = (minClass == 10 || minClass == 11) && category != 0; break;
        case FACTION_KIND_WATER_BAND:
            fits = (minClass == 20 || minClass == 21) && PolicyFits(category, m_policy);
            break;
        case FACTION_KIND_MOUNTAIN_BAND: fits = PolicyFits(category, m_policy); break;
        default: break;
        }
        if (!fits || (!topLord && !(row.flags & JOB_FLAG_DELEGABLE))) continue;
        if (!IsJobOpenToPerson(row, person, 1) || (row.flags & JOB_FLAG_REQUEST_ONLY) ||
            GetJobTypeTeamSize(row) > count)
            continue;
        uint32_t t = 0, t2 = 0;
        if (ChooseOrderTargets(type, m_lord, &t, &t2, m_policyTarget)) kept.push_back({type, t, t2});
    }
    if (kept.empty()) return kCouncilOrdersNoOrder;
    const Candidate& c = kept[RandAlt(static_cast<int32_t>(kept.size()))];
    *target = c.target;
    *target2 = c.target2;
    return c.type;
}

// Chooses the order for the attendee of the highest base class but lets ChooseOrderExecutor decide
// who carries it out. Each of the three early exits returns 144 before a word is spoken or the
// list is changed, so the caller can go on to the next kind of request.
int CCouncilHallScene::OfferRequestOf(int faction) {
    if (faction == FACTION_NONE) return kCouncilOrdersNoOrder;
    const int best = BestByBaseClass(m_attendees, m_attendeeCount);
    uint32_t target = 0, target2 = 0;
    const int order = ChooseRequestOrder(faction, best, m_attendeeCount, &target, &target2);
    if (order == kCouncilOrdersNoOrder) return kCouncilOrdersNoOrder;
    const int executor = ChooseOrderExecutor(order, 0);
    if (executor == PERSON_NONE) return kCouncilOrdersNoOrder;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), 1);
    g_MessageText.SetJobArg(static_cast<uint32_t>(order), 0);
    PutJobTargetArgument(order, static_cast<int>(target), static_cast<int>(target2));
    CouncilOrdersTalk().Say(m_lord, 15253, executor);
    CouncilOrdersTalk().Say(m_lord, 15254, executor);
    CouncilOrdersTalk().Say(executor, 15261, m_lord);
    RemoveAttendee(executor);
    ++m_ordersHandedOut;
    // The requesting faction is passed on with the order, where OfferStrategyOrder passes the
    // council's own.
    AssignOrder(order, executor, faction, 1, static_cast<int>(target), static_cast<int>(target2));
    return order;
}

int CCouncilHallScene::OfferPatronRequest() {
    // A roll that succeeds means no request, so the patron is tried in about 30 of 100 councils
    // that reach it. The roll stands last, so a force or a lord below the top classes makes none.
    if (m_factionKind == FACTION_KIND_FORCE || !IsLordOfTopClass(m_lord) || Chance(70)) return kCouncilOrdersNoOrder;
    return OfferRequestOf(ChoosePatronForce());
}

int CCouncilHallScene::OfferFriendRequest() {
    if (m_factionKind == FACTION_KIND_FORCE || !IsLordOfTopClass(m_lord)) return kCouncilOrdersNoOrder;
    // Here too success means giving up: a mountain band goes on less often than the others.
    if (Chance(m_factionKind == FACTION_KIND_MOUNTAIN_BAND ? 70 : 50)) return kCouncilOrdersNoOrder;
    return OfferRequestOf(ChooseFriendFaction());
}

int CCouncilHallScene::OfferStrategyOrder() {
    // A mountain band makes no roll, because this is its last chance of an order: HandOutOrders
    // skips the general offer for it.
    if (m_factionKind != FACTION_KIND_MOUNTAIN_BAND && Chance(70)) return kCouncilOrdersNoOrder;
    const int best = BestByBaseClass(m_attendees, m_attendeeCount);
    uint32_t target = 0, target2 = 0;
    const int order = ChooseStrategyOrder(best, m_attendeeCount, &target, &target2);
    if (order == kCouncilOrdersNoOrder) return kCouncilOrdersNoOrder;
    const int executor = ChooseOrderExecutor(order, 0);
    if (executor == PERSON_NONE) return kCouncilOrdersNoOrder;
    g_MessageText.SetJobArg(static_cast<uint32_t>(order), 0);
    PutJobTargetArgument(order, static_cast<int>(target), static_cast<int>(target2));
    CouncilOrdersTalk().Say(m_lord, 15258, executor);
    CouncilOrdersTalk().Say(executor, 15259, m_lord);
    CouncilOrdersTalk().Say(m_lord, 15260, executor);
    CouncilOrdersTalk().Say(executor, 15261, m_lord);
    // The spoken lines need the executor chosen but not yet removed from the list. After them he
    // leaves it, so that AssignOrder draws his team from the others.
    RemoveAttendee(executor);
    ++m_ordersHandedOut;
    AssignOrder(order, executor, m_factionId, 1, static_cast<int>(target), static_cast<int>(target2));
    return order;
}

// -------------------------------------------------------------- who does it

int CCouncilHallScene::ChooseOrderExecutor(int type, int anyone) {
    if (m_attendeeCount == 0) return PERSON_NONE;
    const JobTypeRecord& row = GetJobTypeRecord(type);
    // The two lowest bits of the lord's trait decide how he judges people: 0 by the skills the
    // order uses, 1 by merit, 2 by compatibility with himself, 3 by chance. The leader of a team
    // is picked by merit whatever the lord's trait.
    int trait = GetAnyPersonById(m_lord).GetTrait0() & 3;
    if (GetJobTypeTeamSize(row) >= 2 && !anyone) trait = 1;
    std::vector<uint32_t> ids, keys;
    for (int i = 0; i < m_attendeeCount; ++i) {
        const int id = static_cast<int>(m_attendees[i]);
        if (!anyone && !IsJobOpenToPerson(row, id, 1)) continue;
        const CPerson& p = GetAnyPersonById(id);
        uint32_t key = 0;
        switch (trait) {
        case 0:
            // Adds up the levels of the skills whose bits are set in the order: with bits 1 and 3
            // set and levels 2 and 3 in those skills, the key is 5.
            for (int s = 0; s < SKILL_COUNT; ++s)
                if (row.skills & (1u << s)) key += static_cast<uint32_t>(p.GetSkillLevel(s));
            break;
        case 1: key = static_cast<uint32_t>(p.GetOwnMerit()); break;
        case 2: key = static_cast<uint32_t>(GetCompatibility(m_lord, id)); break;
        default: key = Rand(100); break;
        }
        ids.push_back(static_cast<uint32_t>(id));
        keys.push_back(key);
    }
    if (ids.empty()) return PERSON_NONE;
    CMergeSorter sorter;
    sorter.Sort(0, static_cast<uint32_t>(ids.size()), CompareUnsignedForSort, keys.data(), ids.data(), nullptr);
    // The sorter puts the highest key first and carries the ids along, so the first id is the best
    // match.
    return static_cast<int>(ids[0]);
}

// Expects the leader to be out of the attendee list and counted already. The members are removed
// and counted here, so m_ordersHandedOut counts people, not orders: a team of three adds three.
void CCouncilHallScene::AssignOrder(int type, int leader, int faction, int announce, int target, int target2) {
    const JobTypeRecord& row = GetJobTypeRecord(type);
    const int me = Me();
    std::vector<int> members;
    if (GetJobTypeTeamSize(row) >= 2) {
        // The leader fills one place of the team, so k others are needed.
        const int k = GetJobTypeTeamSize(row) - 1;
        if (announce) {
            g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
            CouncilOrdersTalk().Say(m_lord, 15255, leader);
        }
        if (leader == me) {
            CouncilOrdersTalk().Close();
            std::vector<uint32_t> marks(static_cast<size_t>(k) + 1);
            int chosen = 0;
            // A shell request closes every dialog at once: the choice ends
            // then, and the members still missing are found as for anyone.
            while (CheckNoShellRequest()) {
                CPersonListParams params(12, 0, 1, 2, PERSON_NONE);
                std::vector<uint32_t> ids(m_attendees, m_attendees + m_attendeeCount);
                chosen =
                    nChoosePersonWithColumns(ids.data(), static_cast<int>(ids.size()), marks.data(),
                                             static_cast<uint32_t>(k), &params, nullptr, nullptr, nullptr, 0, 0, 0);
                // Only a full team ends the choice; with fewer marked, the lord asks again.
                if (chosen == k) break;
                CouncilOrdersTalk().Say(m_lord, 15255, leader);
            }
            // Marks are used only when the choice was complete. After an interruption they are
            // ignored, and the loop below finds the whole team.
            for (int i = 0; i < k && chosen == k; ++i)
                members.push_back(static_cast<int>(marks[static_cast<size_t>(i)]));
            for (int m : members) {
                RemoveAttendee(m);
                ++m_ordersHandedOut;
            }
        }
        // Fills the team of a leader other than the protagonist, or one whose choice was cut off.
        // If the attendees run out, the order starts with the members found so far.
        while (static_cast<int>(members.size()) < k) {
            const int m = ChooseOrderExecutor(type, 1);
            if (m == PERSON_NONE) break;
            members.push_back(m);
            RemoveAttendee(m);
            ++m_ordersHandedOut;
        }
        std::string names;
        for (size_t i = 0; i < members.size(); ++i) {
            if (i > 0) {
                names += Big5C("，");
                // Breaks the line before the third name, so a long team does not run on in one
                // line of the message.
                if (i == 2) names += "\n";
            }
            names += GetAnyPersonById(members[i]).GetFullName();
        }
        if (announce) {
            g_MessageText.SetStringArg(names.c_str(), 0);
            CouncilOrdersTalk().Say(leader, 15256, m_lord);
            CouncilOrdersTalk().Say(m_lord, 15257, leader);
        }
    }
    // The leader goes in front, and each member then starts the same job with the same targets and
    // leader.
    members.insert(members.begin(), leader);
    for (int id : members) StartCouncilJob(id, type, m_lord, target, target2, faction, leader);
}

void CCouncilHallScene::HandOutRemainingOrders() {
    // He is taken out even if he chose nothing, so that no order is handed to him unasked.
    RemoveAttendee(Me());
    SortPersonIds(1, m_attendees, m_attendeeCount, 11, 0, nullptr, PERSON_NONE);
    // The friend is moved first and the rival second, which leaves the rival at the very front and
    // the friend right behind him. Both thus choose before the better slots are gone.
    if (m_friendAttends) MoveIdToFront(m_attendees, m_attendeeCount, nullptr, static_cast<uint32_t>(m_friend));
    if (m_rivalAttends)
        MoveIdToFront(m_attendees, m_attendeeCount, nullptr, static_cast<uint32_t>(GetProtagonistRival()));
    // A copy, because AssignOrder removes team members from m_attendees while the turns are being
    // walked.
    const std::vector<uint32_t> turns(m_attendees, m_attendees + m_attendeeCount);
    for (uint32_t id : turns) {
        if (m_ordersHandedOut >= kOrderSlots) break;
        // Someone drawn into an earlier team has left the list and must not receive a second
        // order.
        if (std::find(m_attendees, m_attendees + m_attendeeCount, id) == m_attendees + m_attendeeCount) continue;
        const int person = static_cast<int>(id);
        // Worked out again at each turn, since people leave as orders go out. With seven handed
        // out and six attendees left it is min(2, 6) = 2, so a team of three no longer fits.
        const int limit = std::min(kOrderSlots - m_ordersHandedOut, m_attendeeCount);
        // The slots are sorted with the highest class first, so a person gets the most demanding
        // order that is still free, open to him and small enough. If none fits, he stays in the
        // list without an order.
        for (JobOrderSlot& slot : m_slots) {
            if (!slot.count) continue;
            const JobTypeRecord& row = GetJobTypeRecord(static_cast<int>(slot.type));
            if (!IsJobOpenToPerson(row, person, 1) || GetJobTypeTeamSize(row) > limit) continue;
            RemoveAttendee(person);
            ++m_ordersHandedOut;
            AssignOrder(static_cast<int>(slot.type), person, m_factionId, 0, slot.target, slot.secondTarget);
            SetJobTerm(person);
            slot.count = 0;
            break;
        }
    }
}

void CCouncilHallScene::AnnounceOrders(int protagonistHadOrder, int rivalHadOrder, int friendHadOrder) {
    const int me = Me();
    CPerson& hero = GetProtagonist();
    if (!protagonistHadOrder) {
        // His type and targets are read back from the person, so the message gives the order he
        // actually holds, whether he leads it or not.
        const int type = hero.GetJobType();
        g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
        PutJobTargetArgument(type, hero.GetJobTarget(), hero.GetJobSecondTarget());
        CouncilOrdersTalk().Say(m_lord, 15265, me);
        // An order of conduct 2 earns an extra line when his notoriety is 50 or more.
        if (GetJobTypeConduct(GetJobTypeRecord(type)) == 2 && hero.GetNotoriety() >= 50) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(hero.GetNotoriety()), 0);
            CouncilOrdersTalk().Say(m_lord, 15269, me);
        }
        CouncilOrdersTalk().Say(me, 15270, m_lord);
    }
    auto announce = [&](int person) {
        const CPerson& p = GetAnyPersonById(person);
        const int type = p.GetJobType();
        // Someone who received nothing has a type outside the 142 orders, and there is nothing to
        // announce for him.
        if (type >= kOrderTypes) return;
        // A team order of the protagonist's own type is not repeated here, because it has been
        // announced with his. A single order of the same type still is.
        if (GetJobTypeTeamSize(GetJobTypeRecord(type)) != 1 && type == hero.GetJobType()) return;
        g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
        PutJobTargetArgument(type, p.GetJobTarget(), p.GetJobSecondTarget());
        CouncilOrdersTalk().Say(m_lord, 15271, person);
        CouncilOrdersTalk().Say(person, 15272, m_lord);
    };
    // Those who got their order through the special request are left out, as the talk about it has
    // already taken place.
    if (m_rivalAttends && !rivalHadOrder) announce(GetProtagonistRival());
    if (m_friendAttends && !friendHadOrder) announce(m_friend);
}
