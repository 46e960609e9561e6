// Departures decided at the council: under the war policy a lord's force or
// a band raises an army at the council's place against the policy target
// (or to reinforce an army), a merchant house sends its agents to contest a
// region's guild; and a protagonist who was given a sea-fort raid leaves
// with his fleet at the end of the orders.
#include "council/council_hall.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "events/trigger.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/region_table.h"
#include "world/world_data.h"
#include "worldmap/army_raising.h"
#include "worldmap/army_window.h"
#include "worldmap/relief_requests.h"

#include <algorithm>
#include <vector>

namespace {

// Written to an order's link when no other army belongs to it. It lies outside the 0 to 99 range
// that LaunchCampaign accepts as an index for the reinforced army.
constexpr int kArmyNone = 101;
constexpr int kCountdownOff = 255;

CInteractionTalk& Talk() { return InteractionTalk(); }

// Searches all officer slots, the commander's slot 0 included. The id is narrowed to the width of
// the slots so that both sides compare as the same type.
bool HasOfficer(const ArmyTroopRecord& troops, int person) {
    return std::find(std::begin(troops.officers), std::end(troops.officers), static_cast<uint16_t>(person)) !=
           std::end(troops.officers);
}

}  // namespace

// Works from the policy and target the debate left in the members. m_ended is set on two ways out:
// when the trigger fires, and when the protagonist marches with the army. If raising fails, or
// another officer leads and the protagonist stays, m_ended keeps its value.
void CCouncilHallScene::LaunchCampaign() {
    const int me = Me();
    const int place = m_placeId;
    const int target = m_policyTarget;
    if (!m_reinforce && m_factionKind == FACTION_KIND_MOUNTAIN_BAND) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(Faction().GetPolicyTarget()), 0);
        Talk().Say(m_lord, 15247, me);
    }
    Talk().Say(m_lord, 15248, me);
    CTriggerContext context;
    const int owner = bIsValidPlaceId(target) ? GetPlaceById(target).GetOwnerFactionId() : FACTION_NONE;
    context.InitBattleDecided(TRIGGER_BATTLE_DECIDED, m_lord, place, GetFactionById(owner).GetHeadId(), 1, target);
    // The trigger is tried before an army is raised, so an event that fires takes the place of the
    // campaign: no order is built and no army record is created.
    if (FireTrigger(context)) {
        if (g_Shell.nGetDestinationCode() != 31) g_Navigator.GoToWorldMap();
        Talk().Close();
        m_ended = 1;
        return;
    }
    ArmyOrder order{};
    // A reinforcement is ordered against the hostile army and carries the helped army's index in
    // its link. A campaign of its own is ordered against the policy target and has no linked army.
    if (m_reinforce) {
        order.kind = ORDER_ATTACK_ARMY;
        order.target = static_cast<uint16_t>(m_reinforceTarget);
        order.link = static_cast<uint8_t>(m_reinforceArmy);
    } else {
        order.kind = ORDER_ATTACK_PLACE;
        order.target = static_cast<uint16_t>(target);
        order.link = kArmyNone;
    }
    ArmyTroopRecord troops{};
    if (!bRaiseArmyAtPlace(place, troops, order, 0)) return;
    // Slot 0 is for the army the protagonist rides with, the same slot LaunchFleet uses; slot 1 is
    // for an army that leaves without him. This can be decided only after the raising has filled
    // in the officers.
    const int index = HasOfficer(troops, me) ? 0 : 1;
    CArmy& army = GetArmyTable().GetArmy(index);
    // The link runs both ways: the new army's order names the army it helps, and here that army
    // gets a target entry with the council's place and the new army's index. Or-ing 3 into the
    // word sets its two low bits and keeps the others.
    if (m_reinforce && m_reinforceArmy >= 0 && m_reinforceArmy < 100) {
        CArmy& reinforced = GetArmyTable().GetArmy(m_reinforceArmy);
        const int entry = reinforced.FindFreeTargetEntry(place);
        // Without a free entry the army still leaves; no link is written.
        if (entry >= 0 && entry < 3) {
            reinforced.Record().state.entries[entry].word0 |= 3;
            reinforced.SetTargetEntryPlace(entry, place);
            reinforced.SetTargetEntryState(entry, 0);
            reinforced.SetTargetEntryArmy(entry, index);
        }
    }
    army.Create(0, place, troops, order, PLACE_NONE);
    // The new army is shown while the place's holder speaks; a campaign of
    // its own then asks other places for help on the march, and the lord
    // names the places that agreed.
    ShowFormedArmyWindow(place, index, troops, order);
    if (!m_reinforce) RequestHelpFromCouncil(m_lord, army);
    ReportAcceptedHelp(m_lord, army);
    // The commander sits in slot 0 of the officers and speaks the farewell; he may be the
    // protagonist himself.
    const int commander = troops.officers[0];
    // The protagonist is leaving with the army, so the council countdown is switched off and the
    // scene is ended along with the talk.
    if (index == 0) {
        GetWorld().CWorldHeader::SetCouncilCountdown(kCountdownOff);
        g_Navigator.GoToWorldMap();
        Talk().Say(commander, 15249, me);
        Talk().Close();
        m_ended = 1;
        return;
    }
    Talk().Say(commander, 15249, me);
    if (m_factionKind == FACTION_KIND_MOUNTAIN_BAND) Talk().Say(m_lord, 15252, me);
    else Talk().Say(me, 15251, me);
    Talk().Close();
}

// Writes the set-up of the contest into the protagonist table: the rival projects, their towns and
// up to four agents. An invalid house index returns before anything is changed. The projects must
// be filled before the towns, because the towns are dealt out by looking at which projects are
// taken.
void CCouncilHallScene::LaunchGuildContest() {
    if (!bIsValidMerchantHouseIndex(m_houseIndex)) return;
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(m_houseIndex);
    const int houseFaction = house.GetId();
    CProtagonist& hero = GetProtagonistTable();
    const int region = house.GetStrategyTarget();
    // The reset comes before the setters below, which fill the same table afresh.
    hero.ResetHouse();
    const int own = GetRegionTable().GetRulerFactionId(region);
    // The faction stored here is the ruler of the contested region, not the protagonist's merchant
    // house.
    hero.SetOwnFactionId(own);
    CFaction& ruler = GetFactionById(own);
    // Counts the projects taken so far; the house itself has project 0. With merchant slots of
    // house, empty and rival, the rival lands in project 1 and project 2 stays as the reset left
    // it. With three rivals, the first two are taken and the loop stops at three projects.
    int projects = 0;
    hero.SetProjectFaction(projects++, houseFaction);
    // The cast to CForce is valid only behind this check. A region ruled by another kind of
    // faction gives a contest without rivals.
    if (ruler.IsForce()) {
        const CForce& force = static_cast<CForce&>(ruler);
        for (int slot = 0; slot < 3 && projects < 3; ++slot) {
            // The rivals fill the projects from 1 up, an empty slot taking
            // none: the contest counts its projects from 0 up, so an empty
            // project before a rival would hide that rival from the contest
            // while the lord still names him.
            const int f = force.GetMerchantSlotFaction(slot);
            if (f != houseFaction && bIsMerchantHouseFactionId(f)) hero.SetProjectFaction(projects++, f);
        }
    }
    std::vector<int> towns;
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
        if (GetTownById(t).GetRegion() == region) towns.push_back(t);
    // Shuffles the towns from the back. With three towns, the last is swapped with a draw from all
    // three, then the second with a draw from the first two. Rand(n) has to stay below n, or the
    // index would leave the vector. Lists of one or no town are left alone.
    for (int n = static_cast<int>(towns.size()); n >= 2; --n)
        std::swap(towns[n - 1], towns[Rand(static_cast<uint16_t>(n))]);
    size_t next = 0;
    // Project 0 takes the first town other than the council's own; when the
    // council's town is the region's only one, it takes that.
    if (towns.size() > 1 && towns[0] == m_placeId) next = 1;
    // Deals the shuffled towns round in a circle. With towns B and A in that order and three
    // projects taken, the places are B, A, B if the council is not in B; if it is, they are A, B,
    // A.
    for (int i = 0; i < 3; ++i) {
        const int f = hero.GetProjectFaction(i);
        int placeId = PLACE_NONE;
        // Project 0 gets a town without its faction being tested, since the journey at the end
        // goes there. An empty project gets PLACE_NONE and does not use up a town. The test for an
        // empty list also keeps the remainder from dividing by zero.
        if ((i == 0 || (f != FACTION_NONE && bIsValidFactionId(f))) && !towns.empty()) {
            placeId = towns[next % towns.size()];
            next = (next + 1) % towns.size();
        }
        hero.SetProjectPlace(i, placeId);
        hero.SetProjectAmount(i, 0);
    }
    const int me = Me();
    // Agent 0 is the protagonist and agent 1 the lord, unless they are the same person, in which
    // case slot 1 goes to the sorted attendees.
    hero.SetAgentPerson(0, me);
    int agent = 1;
    if (m_lord != me) hero.SetAgentPerson(agent++, m_lord);
    // The two lists grow in step, so a person and the sum of his two abilities share an index. The
    // sorter needs that pairing to order the ids by their keys.
    std::vector<uint32_t> others, keys;
    for (int i = 0; i < m_attendeeCount; ++i) {
        const int id = static_cast<int>(m_attendees[i]);
        if (id == me) continue;
        const CPerson& p = GetAnyPersonById(id);
        others.push_back(static_cast<uint32_t>(id));
        keys.push_back(static_cast<uint32_t>(p.nGetAbility(3) + p.nGetAbility(2)));
    }
    CMergeSorter sorter;
    sorter.Sort(0, static_cast<uint32_t>(others.size()), CompareUnsignedForSort, keys.data(), others.data(), nullptr);
    for (size_t i = 0; i < others.size() && agent < 4; ++i) hero.SetAgentPerson(agent++, static_cast<int>(others[i]));
    // From here on, the people caught up in the contest are marked absent. The id checks pass over
    // agent slots left empty when too few attended.
    if (bIsPersonId(ruler.GetHeadId())) GetPerson(ruler.GetHeadId()).SetAbsent(1);
    for (int a = 0; a < 4; ++a)
        if (bIsPersonId(hero.GetAgentPerson(a))) GetPerson(hero.GetAgentPerson(a)).SetAbsent(1);
    for (int i = 0; i < 3; ++i) {
        const int f = hero.GetProjectFaction(i);
        if (f == houseFaction || !bIsValidFactionId(f)) continue;
        // The buffer has room for 1000 ids and the query is not told that size, so a wider query
        // would need a larger buffer.
        uint32_t ids[1000];
        const int n = QueryPersons(ids, 0xa000, nullptr, f, GetFactionById(f).GetHomePlaceId());
        for (int k = 0; k < n; ++k) GetAnyPersonById(static_cast<int>(ids[k])).SetAbsent(1);
    }
    // The message arguments are shared global state, so they are all filled before the run of
    // messages starts. Affiliation slots 0 to 2 hold the projects and slot 3 the region's ruler.
    g_MessageText.SetPersonArg(static_cast<uint32_t>(hero.GetAgentPerson(2)), 2);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(hero.GetAgentPerson(3)), 3);
    const std::string regionName = GetRegionByIndex(region).GetName();
    g_MessageText.SetStringArg(regionName.c_str(), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(hero.nCountProjects()), 0);
    for (int i = 0; i < 3; ++i) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(hero.GetProjectFaction(i)), i);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(hero.GetProjectPlace(i)), i);
    }
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(own), 3);
    // Speaks seven messages with consecutive ids, which therefore have to stay together and in
    // this order.
    for (MessageId id = 15278; id <= 15284; ++id) Talk().Say(m_lord, id, me);
    house.SubBranchFunds(m_branch, 12000);
    g_Navigator.RequestWorldMapTo(hero.GetProjectPlace(0), 1);
    g_ModalClose = 1;
    m_leave = 1;
    m_ended = 1;
}

// Takes the whole mission from the protagonist's job: its type, its target as the destination and
// its second target as the commander.
void CCouncilHallScene::LaunchFleet() {
    CPerson& hero = GetProtagonist();
    const int type = hero.GetJobType();
    const int commander = hero.GetJobSecondTarget();
    std::vector<int> crew;
    for (int id = 0; id < STATUS_PERSON_COUNT && crew.size() < 5; ++id) {
        // The commander is seated separately, so he is skipped here to keep him from appearing
        // twice.
        if (id == commander) continue;
        CPerson& p = GetPerson(id);
        if (p.bExists() && p.GetHomePlaceId() == m_placeId && p.IsClassInLowerFive() &&
            p.GetFactionId() == m_factionId && p.GetJobType() == type)
            crew.push_back(id);
    }
    // For job type 71 the target is a waterway zone, which is turned into that zone's port. For
    // other types the target is already the destination place.
    const int destination =
        type == 71 ? GetWaterwayTable().GetZone(hero.GetJobTarget()).GetPort() : hero.GetJobTarget();
    ArmyOrder order{};
    order.kind = ORDER_MOVE_TO_PLACE;
    order.target = static_cast<uint16_t>(destination);
    order.link = kArmyNone;
    ArmyTroopRecord troops{};
    // Zero is a real person id, as the search above shows by starting from it, so the zeroed slots
    // must be overwritten to count as empty.
    for (uint16_t& o : troops.officers) o = PERSON_NONE;
    troops.officers[0] = static_cast<uint16_t>(commander);
    // The commander holds slot 0, so the crew moves up by one: the lowest id found goes to slot 1,
    // and at most four are seated.
    for (size_t i = 0; i < crew.size() && i < 4; ++i) troops.officers[i + 1] = static_cast<uint16_t>(crew[i]);
    // The fleet's strength is fixed and does not depend on the place's stocks; the place lends it
    // just its morale and training.
    troops.smallShips = 500;
    troops.soldiers = 5000;
    troops.provisions = 10000;
    troops.warFunds = 5000;
    const CPlace& here = GetPlaceById(m_placeId);
    troops.morale = static_cast<uint8_t>(here.GetMorale());
    troops.training = static_cast<uint8_t>(here.GetTraining());
    CArmy& army = GetArmyTable().GetArmy(0);
    army.Create(0, m_placeId, troops, order, PLACE_NONE);
    // Sets bit 0x08 and clears bit 0x80, keeping the rest: 0x81 becomes 0x09. It works on the
    // flags the new army has after Create.
    army.Record().state.flags = static_cast<uint8_t>((army.Record().state.flags | 0x08) & ~0x80);
    g_Navigator.GoToWorldMap();
}
