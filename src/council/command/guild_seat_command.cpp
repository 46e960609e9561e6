// The command room's bid for a region's merchant-guild seat: the contest of
// the protagonist's house against the other houses the ruling force deals
// with, its three projects in towns of the region and the four agents.
#include "council/command/command_room.h"
#include "council/command/guild_seat.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "info/commerce_map.h"
#include "info/person_list.h"
#include "persons/interaction_talk.h"
#include "shell/scene_navigator.h"
#include "sim/library.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/id_lists.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/region_table.h"
#include "world/world_data.h"

#include <vector>

namespace {

// Enters the protagonist's house in the contest for a region's guild seat. CanSeizeGuildSeat is
// the gate for funds, people and class, which SeizeGuildSeat does not test again. SeizeGuildSeat
// asks for a region until GuildSeatRefusal has no objection, writes the contenders and their
// project towns to the protagonist table, has three agents picked, and then pays and leaves for
// the world map. Index 0 stands for the protagonist's own side among the projects and the agents
// alike.
constexpr int kRegionCount = 15;
// As the bid costs 9000, a branch that just passes this gate keeps 3000.
constexpr int kGuildSeatCommandMinimumFunds = 12000;
constexpr int kBidCost = 9000;
constexpr uint32_t kFree = QP_DROP_IN_ARMY | QP_DROP_ABSENT;

GuildRegionChooser g_regionChooser = nullptr;
GuildAgentChooser g_agentChooser = nullptr;

int Hero() { return GetProtagonistId(); }
int MyFaction() { return GetProtagonist().GetFactionId(); }

int ChooseRegion() { return g_regionChooser ? g_regionChooser() : nChooseRegionOnMap(); }

int ChooseAgents(uint32_t* ids, int count, uint32_t* picked) {
    if (g_agentChooser) return g_agentChooser(ids, count, picked);
    CPersonListParams params(12, 0, 1, 2, PERSON_NONE);
    return nChoosePersonWithColumns(ids, count, picked, 3, &params, Big5C("人物一覽"), nullptr, nullptr, 0, 0, 0);
}

// The ruling force of the region when it is a force; null otherwise.
CForce* RulingForce(int region) {
    // A valid ruling faction need not be a force, so callers have to expect null even for a ruled
    // region.
    const int ruler = GetRegionByIndex(region).GetRulerFactionId();
    return bIsForceIdInRange(ruler) ? &GetForceByIndex(ruler) : nullptr;
}

// The refusal of the bid for the region; 0 when the bid may go on.
MessageId GuildSeatRefusal(int region, const CMerchantHouse& house, int houseIndex) {
    const CRegion& r = GetRegionByIndex(region);
    if (r.GetGuildFactionId() == MyFaction()) return 15293;
    if (!bIsValidFactionId(r.GetRulerFactionId())) return 15287;
    if (!house.HasBranchInRegion(region)) return 15286;
    CForce* force = RulingForce(region);
    if (!force || !force->bTradesWithHouse(houseIndex)) return 15288;
    const int mine = force->GetHouseStanding(houseIndex);
    for (int slot = 0; slot < 3; ++slot) {
        const int other = force->GetMerchantSlotHouse(slot);
        // An equal standing does not block the bid: with 50 on both sides it goes on, with 51 for
        // the other house it is refused.
        if (bIsValidMerchantHouseIndex(other) && other != houseIndex && force->GetSlotStanding(slot) > mine)
            return 15289;
    }
    const int lord = force->GetHeadId();
    const int seat = force->GetHomePlaceId();
    // The ids are checked before each lookup; a force without a valid home place or head passes
    // the tests that depend on it.
    if (bIsValidPlaceId(seat) && GetPlaceById(seat).GetBattleFlag()) return 15291;
    if (bIsAnyPersonId(lord) && (GetAnyPersonById(lord).IsAbsent() || GetAnyPersonById(lord).bIsInArmy())) return 15290;
    if (bIsValidPlaceId(seat) && IsPlaceTargetedByArmy(seat, FACTION_NONE)) return 15292;
    return 0;
}

}  // namespace

void SetGuildRegionChooser(GuildRegionChooser chooser) { g_regionChooser = chooser; }
void SetGuildAgentChooser(GuildAgentChooser chooser) { g_agentChooser = chooser; }

int CCommandRoomScene::CanSeizeGuildSeat() {
    if (!m_house) return 0;
    const int houseIndex = GetProtagonist().GetMerchantHouseIndex();
    bool region = false;
    // One suitable region is enough. Branch and standing are not looked at here, so
    // GuildSeatRefusal can still turn that region down later.
    for (int i = 0; i < kRegionCount && !region; ++i) {
        const CRegion& r = GetRegionByIndex(i);
        CForce* force = RulingForce(i);
        region = bIsValidFactionId(r.GetRulerFactionId()) && r.GetGuildFactionId() != MyFaction() && force &&
                 force->bTradesWithHouse(houseIndex);
    }
    if (!region) return 0;
    if (QuerySubordinates(Hero(), nullptr, kFree, nullptr, m_placeId, 7) < 3) return 0;
    if (m_house->GetBranchFunds(m_branchSlot) < kGuildSeatCommandMinimumFunds) return 0;
    return IsTopClass(GetProtagonist().GetClass()) ? 1 : 0;
}

int CCommandRoomScene::SeizeGuildSeat() {
    if (!m_house) return 0;
    const int hero = Hero();
    const int houseIndex = GetProtagonist().GetMerchantHouseIndex();
    CMessageText& text = g_MessageText;
    int region = -1;
    for (;;) {
        Says(m_advisor, 15285);
        region = ChooseRegion();
        if (region < 0 || region > 18) {
            InteractionTalk().Close();
            return 0;
        }
        // Filled in before the check, so that a refusal can speak of this region and its ruler.
        text.SetStringArg(GetRegionName(region).c_str(), 0);
        text.SetAffiliationArg(static_cast<uint32_t>(GetRegionByIndex(region).GetRulerFactionId()), 3);
        const MessageId refusal = GuildSeatRefusal(region, *m_house, houseIndex);
        if (refusal == 0) break;
        Says(m_advisor, refusal);
    }

    CProtagonist& state = GetProtagonistTable();
    // A refusal of 0 guarantees a force here, since a null one is refused with 15288.
    CForce& force = *RulingForce(region);
    state.ResetHouse();
    state.SetOwnFactionId(force.GetId());
    // The protagonist's faction comes first. If the force's slots hold house 4, this house and
    // house 7, the array becomes own faction, faction of 4, faction of 7; a slot without a valid
    // house leaves FACTION_NONE.
    int factions[3] = {MyFaction(), FACTION_NONE, FACTION_NONE};
    int next = 1;
    for (int slot = 0; slot < 3 && next < 3; ++slot) {
        const int h = force.GetMerchantSlotHouse(slot);
        if (h == houseIndex) continue;
        factions[next++] = bIsValidMerchantHouseIndex(h) ? force.GetMerchantSlotFaction(slot) : FACTION_NONE;
    }
    std::vector<uint32_t> towns;
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
        if (GetTownById(t).GetRegion() == region) towns.push_back(static_cast<uint32_t>(t));
    ShuffleU32Array(towns.data(), static_cast<int>(towns.size()));
    // Project 0 skips the room's own town; a region whose only town it is
    // wraps back to that town.
    size_t walk = !towns.empty() && static_cast<int>(towns[0]) == m_placeId ? 1 : 0;
    int inUse = 0;
    for (int i = 0; i < 3; ++i) {
        state.SetProjectFaction(i, factions[i]);
        state.SetProjectAmount(i, 0);
        if (!bIsValidFactionId(factions[i]) || towns.empty()) {
            state.SetProjectPlace(i, PLACE_NONE);
            continue;
        }
        // The modulo reuses towns when there are fewer towns than contenders: with two towns and
        // walk starting at 1, three projects get towns 1, 0 and 1. Contenders left out above do
        // not advance walk.
        state.SetProjectPlace(i, static_cast<int>(towns[walk % towns.size()]));
        ++walk;
        ++inUse;
    }
    // The free people at each rival's home place are marked absent. Index 0 is skipped, because
    // the protagonist's own agents are marked once they are picked.
    for (int i = 1; i < 3; ++i) {
        if (!bIsValidFactionId(factions[i])) continue;
        const int place = GetFactionById(factions[i]).GetHomePlaceId();
        uint32_t people[STATUS_PERSON_COUNT];
        const int n = QueryPersons(people, kFree, nullptr, factions[i], place);
        for (int k = 0; k < n; ++k) GetAnyPersonById(static_cast<int>(people[k])).SetAbsent(1);
    }

    text.SetStringArg(GetRegionName(region).c_str(), 0);
    // The count leaves out the protagonist's house. The test covers a region without towns, where
    // inUse is 0 and the subtraction would turn into a huge unsigned number.
    text.SetNumberArg(static_cast<uint32_t>(inUse > 0 ? inUse - 1 : 0), 0);
    for (int i = 0; i < 3; ++i) {
        text.SetAffiliationArg(static_cast<uint32_t>(factions[i]), i);
        text.SetPlaceArg(static_cast<uint32_t>(state.GetProjectPlace(i)), i);
    }
    text.SetAffiliationArg(static_cast<uint32_t>(force.GetId()), 3);
    Says(m_advisor, 15294);
    if (GetScreenBuffer()) {
        TransDissolveToColour(0, 0);
        TransDissolveFromColour(0, 0);
    }
    for (MessageId id = 15295; id <= 15298; ++id) Says(m_advisor, id);

    uint32_t picked[3] = {PERSON_NONE, PERSON_NONE, PERSON_NONE};
    for (;;) {
        // A pending request (game over, load) ends the bid unpaid.
        if (!CheckNoShellRequest()) {
            state.ResetHouse();
            return 0;
        }
        Says(m_advisor, 15299);
        InteractionTalk().Close();
        uint32_t ids[STATUS_PERSON_COUNT];
        const int n = QuerySubordinates(hero, ids, kFree, nullptr, m_placeId, 7);
        // Fewer than three picks bring the list up again, so the loop relies on at least three
        // free subordinates, which CanSeizeGuildSeat counts with the same filter.
        if (ChooseAgents(ids, n, picked) == 3) break;
    }
    state.SetAgentPerson(0, hero);
    for (int i = 0; i < 3; ++i) state.SetAgentPerson(i + 1, static_cast<int>(picked[i]));
    for (int i = 0; i < 4; ++i) GetAnyPersonById(state.GetAgentPerson(i)).SetAbsent(1);
    InteractionTalk().Say(hero, 15301, hero);
    InteractionTalk().Close();

    // Paid after the last point where the bid can still end early, so giving up costs nothing.
    m_house->SubBranchFunds(m_branchSlot, kBidCost);
    // Project 0 is the protagonist's own, so the journey leads to that town.
    g_Navigator.RequestWorldMapTo(state.GetProjectPlace(0), 1);
    g_ModalClose = 1;
    SetLeaveFlag();
    return 1;
}
