// Two council events that end the meeting: a lord whose next target lies
// beyond a country seat of his faction moves the castle's residents to that
// forward base, and a branch manager who was offered independence founds his
// own merchant house (or declines it) instead of attending the council.
#include "council/council_hall.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "sim/castle_think.h"
#include "sim/force_think.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/organisation_records.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <cstring>

namespace {

// The person who is made manager of the old branch when the protagonist leaves it.
constexpr int kBranchSuccessor = 1094;
constexpr int kStoryFlagIndependence = 14;
constexpr int kHomeFacility = 33;

CInteractionTalk& CouncilForwardTalk() { return InteractionTalk(); }

uint32_t CouncilForwardU(int v) { return static_cast<uint32_t>(v); }

// The name equals the name of one of the twenty houses.
bool IsHouseNameTaken(const char* name) {
    // All house slots are compared, without asking whether a house is in use, so a name left in an
    // unused slot also counts as taken. The comparison is bounded by the size of the record's name
    // field.
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h) {
        const HouseNameRecord& r = GetMerchantHouseTable().GetHouse(h).GetNameRecord();
        if (std::strncmp(r.name, name, sizeof r.name) == 0) return true;
    }
    return false;
}

// Another town of the region of the town, drawn by the computer players'
// generator; the town itself when it has no other.
int OtherTownOfRegion(int town) {
    const int region = GetTownById(town).GetRegion();
    // Sized for the whole range of towns, so the list fits even if all of them lie in one region.
    uint32_t towns[FIRST_MOUNTAIN_FORT - FIRST_TOWN];
    int n = 0;
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
        if (t != town && GetTownById(t).GetRegion() == region) towns[n++] = CouncilForwardU(t);
    return n > 0 ? static_cast<int>(towns[RandAlt(n)]) : town;
}

}  // namespace

// ---------------------------------------------------------- forward base

void CCouncilHallScene::MoveToForwardBase() {
    // The early returns down to the choice of the base come before the first spoken line. In those
    // cases m_ended stays unset and nothing has been said.
    if (m_factionKind != FACTION_KIND_FORCE) return;
    CPerson& lord = GetAnyPersonById(m_lord);
    // The lord's class decides where the target comes from: class 8 uses the faction's own choice
    // of relocation, others the target of their attack order.
    const bool head = lord.GetClass() == 8;
    const int target = head ? ChooseRelocationTarget(m_factionId) : GetAttackJobTargetPlace(m_lord);
    if (!bIsCastleId(target)) return;
    const int base = ChooseSeatCastleNear(m_factionId, target);
    if (!bIsCastleId(base)) return;
    const int me = Me();
    if (head) {
        g_MessageText.SetStringArg(GetFactionGoalName(Faction().GetGrandPolicy(), m_factionKind), 0);
        CouncilForwardTalk().Say(m_lord, 15194, me);
        g_MessageText.SetPlaceArg(CouncilForwardU(m_placeId), 0);
        CouncilForwardTalk().Say(m_lord, 10180, me);
        g_MessageText.SetPlaceArg(CouncilForwardU(base), 0);
        CouncilForwardTalk().Say(m_lord, 10181, me);
    } else {
        const int type = lord.GetJobStatus() != 0 ? lord.GetJobType() : JOB_NONE;
        // The order is spoken of just for types 29 and 30, whose targets are a country and a
        // faction; other orders go straight to the move.
        if (type == 29 || type == 30) {
            if (type == 29) g_MessageText.SetCountryArg(CouncilForwardU(lord.GetJobTarget()), 0);
            else g_MessageText.SetAffiliationArg(CouncilForwardU(lord.GetJobTarget()), 0);
            g_MessageText.SetJobArg(CouncilForwardU(type), 0);
            CouncilForwardTalk().Say(m_lord, 15303, me);
        }
        g_MessageText.SetPlaceArg(CouncilForwardU(base), 0);
        CouncilForwardTalk().Say(m_lord, 10192, me);
    }
    CouncilForwardTalk().Say(m_lord, 10182, me);
    CouncilForwardTalk().Say(m_lord, 15274, me);
    GetWorld().CWorldHeader::nRestartCouncilCountdown();
    {
        // The scope gathers closing the talk, hiding the markers and controls and drawing the home
        // backdrop into one update. It ends before the iris transition starts.
        CUpdateScope batch;
        CouncilForwardTalk().Close();
        ShowMarkers(0);
        ShowControls(0);
        // The cached place is dropped before the backdrop is drawn.
        g_Navigator.cachedPlace = PLACE_NONE;
        g_Navigator.DrawFacilityBackdrop(kHomeFacility, m_placeId, me);
    }
    TransIris(1, 0);
    const int spouse = GetProtagonist().GetSpouseId();
    // An id outside the valid range means there is no spouse to talk to, and the protagonist then
    // speaks to himself.
    if (spouse >= 0 && spouse < PERSON_BOUND) {
        CouncilForwardTalk().Say(me, 10183, spouse);
        CouncilForwardTalk().Say(spouse, 10184, me);
        CouncilForwardTalk().Say(me, 10185, spouse);
    } else {
        CouncilForwardTalk().Say(me, 10186, me);
    }
    // The residents move after the scene at home, which is still drawn for the old castle.
    MoveCastleResidents(m_placeId, base);
    g_Navigator.GoToWorldMap();
    m_ended = 1;
}

// ----------------------------------------------------------- independence

void CCouncilHallScene::RunMerchantIndependence() {
    const int me = Me();
    const int master = Faction().GetHeadId();
    CMerchantHouseTable& houses = GetMerchantHouseTable();
    if (!bIsValidMerchantHouseIndex(m_houseIndex)) return;
    CMerchantHouse& house = houses.GetHouse(m_houseIndex);
    // A result of BRANCH_COUNT or more means that he manages no branch; this is tested below,
    // before the index is used.
    const int branch = house.nFindBranchOfManager(me);
    CProtagonist& state = GetProtagonistTable();
    g_MessageWindow.Begin(kTalkZ);
    CouncilForwardTalk().Say(me, 10082, master);
    CouncilForwardTalk().Say(master, 10083, me);
    CouncilForwardTalk().Say(me, 10084, master);
    // Cleared before the outcome is known, so the flag is gone whether he accepts, declines, finds
    // no free slot or is interrupted while naming the house.
    state.SetStoryFlag(kStoryFlagIndependence, 0);
    // With no free house slot there is nothing to found: the talk ends here.
    const int fresh = houses.nFindFreeHouse(0);
    if (!bIsValidMerchantHouseIndex(fresh) || branch >= BRANCH_COUNT) {
        CouncilForwardTalk().Close();
        return;
    }
    // Declining changes neither house's funds nor its branches; it bars the merit notice in the
    // old house.
    if (!CouncilForwardTalk().AskYesNo(master, 10085, me)) {
        g_MessageText.SetAffiliationArg(CouncilForwardU(m_factionId), 0);
        CouncilForwardTalk().Say(me, 10086, master);
        CouncilForwardTalk().Say(master, 10087, me);
        CouncilForwardTalk().Say(me, 10088, master);
        CouncilForwardTalk().Close();
        house.BarTopMeritNotice();
        return;
    }
    CouncilForwardTalk().Say(me, 10089, master);
    CouncilForwardTalk().Say(master, 10090, me);
    CouncilForwardTalk().Say(me, 10091, master);
    CouncilForwardTalk().Say(master, 10092, me);
    char name[41] = {}, reading[41] = {};
    bool named = false;
    // Asks again after a cancelled entry, a taken name or a refused confirmation. A shell request
    // is the other way out, so the player can't be held in the loop.
    while (!named && CheckNoShellRequest()) {
        if (!CouncilForwardTalk().AskHouseName(name, reading, sizeof name)) continue;
        if (IsHouseNameTaken(name)) {
            CouncilForwardTalk().Narrate(14613);
            continue;
        }
        g_MessageText.SetStringArg(name, 0);
        named = CouncilForwardTalk().AskYesNo(master, 10093, me) != 0;
    }
    // Reached when a shell request broke off the naming. No house has been changed yet, so leaving
    // here needs no undoing.
    if (!named) {
        CouncilForwardTalk().Close();
        return;
    }
    HouseNameRecord& own = *reinterpret_cast<HouseNameRecord*>(state.State().houseName);
    // The lengths come from the record's fields, so the local buffers must not be made shorter
    // than those.
    std::memcpy(own.name, name, sizeof own.name);
    std::memcpy(own.reading, reading, sizeof own.reading);
    const int home = GetProtagonist().GetHomePlaceId();
    g_MessageText.SetStringArg(name, 0);
    g_MessageText.SetPlaceArg(CouncilForwardU(home), 0);
    // A home that is not a town has no region to look up here, and region 0 is passed instead.
    g_MessageText.SetRegionArg(CouncilForwardU(bIsTownId(home) ? GetTownById(home).GetRegion() : 0), 0);
    CouncilForwardTalk().Say(master, 10094, me);

    CMerchantHouse& mine = houses.GetHouse(fresh);
    // The head is installed before the branch amounts are set. They go to branch 0 of the new
    // house, whatever number the branch had in the old one.
    mine.InstallHead(me, 0, 0, 0);
    mine.SetBranchFunds(0, house.GetBranchFunds(branch));
    mine.SetBranchAmount2(0, house.GetBranchAmount2(branch));
    // Emptied after the copy above; the other way round, the new house would start with nothing.
    house.SetBranchFunds(branch, 0);
    house.SetBranchAmount2(branch, 0);
    const int town = house.GetBranchPlace(branch);
    // The old house gives up this town and moves its branch to another one in the region. If the
    // region has no other town, the branch stays where it is.
    if (bIsTownId(town)) house.SetBranchPlace(branch, OtherTownOfRegion(town));
    house.SetBranchManager(branch, kBranchSuccessor);
    // Routes he traded on pass to his former master and do not follow him into the new house.
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        if (route.GetTrader() == me) route.SetTrader(master);
    }
    house.SetStateMode(1);
    const int freshId = MerchantHouseIndexToFactionId(fresh);
    CFaction& newHouse = GetFactionById(freshId);
    for (int f = 0; f < FACTION_COUNT; ++f) {
        GetFactionById(f).SetFunds(0);
        if (f == freshId) continue;
        // The new house takes over the old one's friendships, except towards the old house itself,
        // where it starts at 17. Its own entry was skipped above.
        newHouse.SetFriendship(f, f == m_factionId ? 17 : house.GetFriendship(f));
    }
    GetAnyPersonById(master).SetFormerVassalFlag(2);
    // Empties the first 15 entries of both lists with their own markers, since factions and
    // persons have different values for none.
    for (int i = 0; i < 15; ++i) {
        state.SetFactionSlot(i, FORCE_NONE);
        state.SetPersonListA(i, PERSON_NONE);
    }
    CouncilForwardTalk().Say(me, 10095, master);
    CouncilForwardTalk().Say(me, 10096, master);
    CouncilForwardTalk().Close();
}
