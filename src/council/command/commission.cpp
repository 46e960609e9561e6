// Commissioning another organisation ("向他勢力委託"): a merchant house or a
// band of another kind is hired for one of the jobs its kind performs; the
// choosers of the job's target and the organisation's answer.
#include "council/command/commission.h"
#include "council/command/command_room.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "info/info_panel.h"
#include "info/item_list.h"
#include "persons/interaction_talk.h"
#include "sim/job_system.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/band_tables.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/trade_routes.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

// Hires a merchant house or a band for a job on the protagonist's behalf. CommissionOtherFaction
// drives it: it lists the organisations, then the jobs the chosen one can do, checks the means,
// has a chooser pick the target, asks for confirmation and lets IsCommissionAccepted decide. On
// acceptance the organisation's funds are credited and the job is started for its head and, for
// larger teams, for some of his subordinates. The target choosers share the relation and
// friendship helpers, and signal a cancelled or empty choice with a value that the command's
// checks refuse.
constexpr uint32_t kCommissionMenuFlags = 0x59;
constexpr int kJobTypeCount = 142;
// Ceiling for a stored job result: an output of 75000 would be recorded as 60000.
constexpr int kResultCap = 60000;
constexpr int kFirstTown = 180, kLastSpecialtyTown = 241, kLastChosenTown = 245;
// The value 210 lies outside the accepted 0 to 208, so the range test in the command reads it as
// no choice.
constexpr int kCommissionLastRoute = 208, kNoRoute = 210;
// The last route orders reach is one of the table's.
static_assert(kCommissionLastRoute < TRADE_ROUTE_COUNT);
// One past the last faction id that can be hired; the loop over candidates and the check on the
// chooser's answer both use it.
constexpr int kOrganisationCount = 120;
// Stands in both target fields when a job needs no target or only one.
constexpr int kCommissionNoTarget = 65535;

int Own() { return GetProtagonist().GetFactionId(); }

// Takes the id as it is, so ids that may be invalid are tested before they come here.
CFaction& F(int id) { return GetFactionById(id); }

// Own's relation status and friendship level towards the faction (none for
// an invalid id).
int RelationOf(int own, int other) {
    // An invalid faction gives the same 0 as an unrelated one. Callers that must tell the two
    // apart test the id themselves.
    return bIsValidFactionId(own) && bIsValidFactionId(other) ? F(own).GetRelationStatus(other) : 0;
}
// An invalid faction reads as level 0 and so passes tests for low friendship, such as the one on
// the trader's faction in ChooseCommissionTradeRoute.
int LevelOf(int own, int other) {
    return bIsValidFactionId(own) && bIsValidFactionId(other) ? F(own).GetFriendshipLevel(other) : 0;
}

// Exists, not ill, not absent, not in an army.
bool IsReachable(int person) {
    if (!bIsPersonId(person)) return false;
    CPerson& p = GetAnyPersonById(person);
    return p.bExists() && !p.bIsIll() && !p.IsAbsent() && !p.bIsInArmy();
}

// An invalid place counts as not in battle, so a person without a valid home is not ruled out by
// this test.
bool InBattle(int place) { return bIsValidPlaceId(place) && GetPlaceById(place).GetBattleFlag() != 0; }

// The places at the other end of the route slots of the protagonist's
// places.
std::set<int> RouteNeighbours() {
    // A set, because two of the protagonist's places may border on the same neighbour; it also
    // puts the ids in ascending order. His own places can appear in it, and the callers filter
    // them by owner.
    std::set<int> out;
    uint32_t mine[PLACE_COUNT];
    const int n = QueryPlacesOfLord(GetProtagonistId(), mine, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    for (int i = 0; i < n; ++i) {
        CPlace& p = GetPlaceById(static_cast<int>(mine[i]));
        for (int k = 0; k < 8; ++k) {
            const int next = p.GetRouteSlot(k);
            if (bIsValidPlaceId(next)) out.insert(next);
        }
    }
    return out;
}

// The ports of the waterway zones next to the zones of the protagonist's
// places.
std::set<int> NeighbouringPorts() {
    std::set<int> out;
    uint32_t mine[PLACE_COUNT];
    const int n = QueryPlacesOfLord(GetProtagonistId(), mine, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    CWaterwayTable& table = GetWaterwayTable();
    for (int i = 0; i < n; ++i) {
        const int zone = table.FindZoneByPort(static_cast<int>(mine[i]));
        // Places that are no port of a waterway zone have no neighbouring zones and are passed
        // over.
        if (!bIsValidWaterwayIndex(zone)) continue;
        for (int k = 0; k < 3; ++k) {
            const int next = table.GetZone(zone).GetNeighbour(k);
            if (bIsValidWaterwayIndex(next)) out.insert(table.GetZone(next).GetPort());
        }
    }
    return out;
}

// A stronghold held by another than own and fc, without relation to own,
// not in battle.
bool IsHostileStronghold(CPlace& place, int own, int fc) {
    // The holder must be a real person. An owner that is no valid faction has relation 0 and
    // passes as unrelated.
    const int owner = place.GetOwnerFactionId();
    return bIsPersonId(place.GetHolderId()) && owner != own && owner != fc && RelationOf(own, owner) == 0 &&
           !place.GetBattleFlag();
}

// Whether some place of the country belongs to own, fc, a related faction
// or one friendlier than level 4.
bool CountryHasFriendlyPlace(int country, int own, int fc) {
    for (int id = 0; id < PLACE_COUNT; ++id) {
        // Towns do not count here; only castles and forts can make a country friendly.
        if (bIsTownId(id)) continue;
        CPlace& p = GetPlaceById(id);
        if (p.GetCountryId() != country) continue;
        const int owner = p.GetOwnerFactionId();
        if (!bIsValidFactionId(owner)) continue;
        // One match is enough. Level 5 counts as friendly while level 4 does not.
        if (owner == own || owner == fc || RelationOf(own, owner) != 0 || LevelOf(own, owner) > 4) return true;
    }
    return false;
}

// Appends to out the places at which a job of the given type can be aimed, judged by own's
// relations and the state of each place. The hired faction fc is passed so that its own places are
// spared. Types without a case, and kinds of faction that a case does not serve, add nothing,
// which the caller reports as having no target.
void ListPlaceCandidates(int type, int fc, std::vector<uint32_t>& out) {
    const int own = Own();
    const int kind = GetFactionKind(own);
    const int me = GetProtagonistId();
    auto add = [&](int id) { out.push_back(static_cast<uint32_t>(id)); };
    switch (type) {
    case 103:
    case 104: {
        uint32_t mine[PLACE_COUNT];
        const int n = QueryPlacesOfLord(me, mine, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
        for (int i = 0; i < n; ++i) {
            CPlace& p = GetPlaceById(static_cast<int>(mine[i]));
            // Only places the protagonist holds in person count, not those of his domain held by
            // others.
            if (p.GetHolderId() != me || p.GetBattleFlag()) continue;
            // Type 103 looks at defence and type 104 at scale. A defence of 40 with a maximum of
            // 60 is listed; one already at its maximum has nothing to gain and is left out.
            if (type == 103 ? p.GetDefence() < p.nGetMaxDefence() : p.GetScale() < p.nGetMaxScale())
                add(p.GetPlaceId());
        }
        break;
    }
    case 49: {
        std::set<int> near;
        if (kind == FACTION_KIND_FORCE) near = RouteNeighbours();
        else if (kind == FACTION_KIND_WATER_BAND) near = NeighbouringPorts();
        for (int id : near) {
            // A force surveys the castles next door, not forts or towns.
            if (kind == FACTION_KIND_FORCE && !bIsCastleId(id)) continue;
            CPlace& p = GetPlaceById(id);
            const int owner = p.GetOwnerFactionId();
            if (!bIsValidFactionId(owner) || owner == own || owner == fc || p.GetBattleFlag()) continue;
            // Both details must still be 0; a place with either one set is not offered again.
            if (p.GetIntelDetail(1) != 0 || p.GetIntelDetail(2) != 0) continue;
            // Unrelated owners up to level 3 qualify; level 4 is too friendly.
            if (RelationOf(own, owner) == 0 && LevelOf(own, owner) < 4) add(id);
        }
        break;
    }
    case 50:
    case 51:
    case 52: {
        // A force may order all three types, a water band only 50 and 52, and other kinds none.
        if (kind != FACTION_KIND_FORCE && (type == 51 || kind != FACTION_KIND_WATER_BAND)) break;
        const bool castles = kind == FACTION_KIND_FORCE;
        // A force aims at castles, a water band at sea forts, which run from FIRST_SEA_FORT to the
        // end of the place table.
        const int first = castles ? 0 : FIRST_SEA_FORT, end = castles ? CASTLE_COUNT : PLACE_COUNT;
        for (int id = first; id < end; ++id) {
            CPlace& p = GetPlaceById(id);
            if (!IsHostileStronghold(p, own, fc)) continue;
            if (type == 50 && p.GetDefence() > 40) add(id);
            // GetCastleById is given only castle ids here: type 51 gets past the check above for a
            // force alone, and a force's range stops at CASTLE_COUNT.
            if (type == 51 && GetCastleById(id).GetControl() > 20) add(id);
            // Nine tenths of the stock must exceed a hundred times the scale plus ten. At scale 50
            // the limit is 6000: a stock of 6667 gives 6000 after the division and fails, 6668
            // gives 6001 and passes. The wide type keeps the product from overflowing.
            if (type == 52 && static_cast<long long>(p.GetProvisions()) * 9 / 10 > (p.GetScale() + 10) * 100LL) add(id);
        }
        break;
    }
    case 72:
        for (int id = kFirstTown; id <= kLastSpecialtyTown; ++id) {
            CPlace& t = GetPlaceById(id);
            // The foothold is tested first, which spares the walk over the whole place table for
            // towns that fail it.
            if (t.GetFoothold() == 0 && !CountryHasFriendlyPlace(t.GetCountryId(), own, fc)) add(id);
        }
        break;
    case 70:
        for (int id = kFirstTown; id <= kLastSpecialtyTown - 1; ++id) {
            CPlace& t = GetPlaceById(id);
            if (!bIsTownId(id) || t.GetFoothold() != 0) continue;
            const CountryRecord* row = GetCountryRecord(t.GetCountryId());
            // The town is judged by who owns the seat castle of its country. Without a record or a
            // valid seat there is nobody to judge by, so the town is skipped.
            if (!row || !bIsValidPlaceId(row->seatCastle)) continue;
            const int owner = GetPlaceById(row->seatCastle).GetOwnerFactionId();
            // Owners at level 0 to 2 qualify, and level 3 does not. The relation status plays no
            // part in this case.
            if (bIsValidFactionId(owner) && LevelOf(own, owner) < 3) add(id);
        }
        break;
    case 101:
        for (int id : RouteNeighbours()) {
            if (!bIsCastleId(id)) continue;
            CPlace& p = GetPlaceById(id);
            const int owner = p.GetOwnerFactionId();
            if (!bIsValidFactionId(owner) || owner == fc || owner == own || p.GetBattleFlag()) continue;
            // A stock of exactly 30000 is enough. The owner must be unrelated to own and below
            // level 3.
            if (p.GetProvisions() < 30000 || RelationOf(own, owner) != 0 || LevelOf(own, owner) >= 3) continue;
            const int holder = p.GetHolderId();
            // The holder's id is checked before his record is read. He must exist and not be away
            // with an army.
            if (bIsPersonId(holder) && GetAnyPersonById(holder).bExists() && !GetAnyPersonById(holder).bIsInArmy())
                add(id);
        }
        break;
    default: break;
    }
}

// Asks the room each time, so the free functions speak through whoever is advisor at that moment.
int SpeakerOf(CCommandRoomScene& room) { return room.GetAdvisor(); }

}  // namespace

// ---------------------------------------------------------------- targets

int ListCommissionTargetPlaces(CCommandRoomScene& room, int type, int fc) {
    // Returns the chooser's answer unchecked, or PLACE_NONE after message 7505 when nothing
    // qualifies. The command tests the range before using it.
    std::vector<uint32_t> places;
    ListPlaceCandidates(type, fc, places);
    if (places.empty()) {
        Says(SpeakerOf(room), 7505);
        return PLACE_NONE;
    }
    Says(SpeakerOf(room), 7504);
    InteractionTalk().Close();
    return InteractionTalk().ChoosePlaceOfKind(8, places.data(), static_cast<int>(places.size()));
}

// Offers the reachable factions that are neither related to own nor friendlier than level 3, have
// no hostility with it, and whose head can be met. FACTION_NONE comes back when none is left.
int ChooseCommissionTargetFaction(CCommandRoomScene& room) {
    const int own = Own();
    uint32_t reach[FACTION_COUNT];
    const int n = bIsValidFactionId(own) ? nListReachableFactions(reach, own, 8) : 0;
    // With nothing in reach it ends without a message; 7507 is kept for the case where factions
    // were in reach but the filters removed them.
    if (n == 0) return FACTION_NONE;
    std::vector<uint32_t> kept;
    for (int i = 0; i < n; ++i) {
        const int f = static_cast<int>(reach[i]);
        if (!bIsValidFactionId(f) || f == own || RelationOf(own, f) != 0 || LevelOf(own, f) > 3) continue;
        // Hostility is recorded on each side, so both directions are asked.
        if (F(own).HasHostility(f) || F(f).HasHostility(own)) continue;
        const int head = F(f).GetHeadId();
        if (!IsReachable(head) || !IsTopClass(GetAnyPersonById(head).GetClass())) continue;
        // The head's home must not be under attack, even if he himself is free.
        if (InBattle(GetAnyPersonById(head).GetHomePlaceId())) continue;
        kept.push_back(static_cast<uint32_t>(f));
    }
    if (kept.empty()) {
        Says(SpeakerOf(room), 7507);
        return FACTION_NONE;
    }
    Says(SpeakerOf(room), 7506);
    InteractionTalk().Close();
    return InteractionTalk().ChooseFaction(kept.data(), static_cast<int>(kept.size()));
}

// Picks a town in a region where the house has a branch, then a luxury good to introduce there. It
// returns 1 with town and goods both written, or 0 with neither touched, so the caller's
// placeholders survive a cancel. Only a protagonist with a valid merchant house gets past the
// first test.
int ChooseSpecialtyTownAndGoods(CCommandRoomScene& room, int& town, int& goods) {
    const int index = GetProtagonist().GetMerchantHouseIndex();
    if (!bIsValidMerchantHouseIndex(index)) return 0;
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(index);
    std::vector<uint32_t> towns;
    for (int id = kFirstTown; id <= kLastSpecialtyTown; ++id)
        if (house.HasBranchInRegionOf(id)) towns.push_back(static_cast<uint32_t>(id));
    if (towns.empty()) return 0;
    for (;;) {
        Says(SpeakerOf(room), 7508);
        const int t = InteractionTalk().ChoosePlaceOfKind(2, towns.data(), static_cast<int>(towns.size()));
        if (t < kFirstTown || t > kLastChosenTown) return 0;
        CTown& chosen = GetTownById(t);
        // A result of 3 or more is treated as a town with no free specialty slot; the advisor says
        // so and the town is asked for again.
        if (chosen.nFindFreeSpecialty() >= 3) {
            Says(SpeakerOf(room), 7509);
            continue;
        }
        std::vector<uint32_t> list;
        for (int g = 0; g < GOODS_COUNT; ++g) {
            // The good must have been seen by the protagonist and be new to the town, neither sold
            // there nor one of its specialties.
            if (!GetProtagonistTable().IsGoodsSeen(g) || chosen.IsSoldGoods(g) || chosen.IsSpecialty(g)) continue;
            if (HasGoodsGroup(g, GOODS_GROUP_LUXURY)) list.push_back(static_cast<uint32_t>(g));
        }
        if (list.empty()) return 0;
        Says(SpeakerOf(room), 7510);
        const int g = InteractionTalk().ChooseGoods(list.data(), static_cast<int>(list.size()));
        // Leaving the goods chooser goes back to the choice of town, whereas leaving the town
        // chooser ends the whole selection.
        if (g < 0 || g >= GOODS_COUNT) continue;
        town = t;
        goods = g;
        return 1;
    }
}

// Lists valued items in the hands of acquainted persons and returns both the owner and the item.
// The command passes its target as owner and its second field as item, so the job is aimed at the
// person. On 0 neither is written.
int ChooseCommissionTargetItem(CCommandRoomScene& room, int fc, int& owner, int& item) {
    const int own = Own();
    const int me = GetProtagonistId();
    std::vector<uint32_t> items;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& it = GetItemById(id);
        // Grade 5 is the lowest that qualifies.
        if (it.GetValue() == 65535 || it.GetGrade() <= 4) continue;
        const int o = it.GetOwner();
        if (!bIsPersonId(o) || o == me) continue;
        CPerson& p = GetAnyPersonById(o);
        if (!p.bExists() || p.bIsIll() || p.bIsInArmy() || !p.IsAcquainted() || p.IsAbsent()) continue;
        if (IsUpperClass(p.GetClass())) continue;
        const int f = p.GetFactionId();
        // Persons of own's or the hired faction are spared, as are those whose home is in battle.
        if (f == own || f == fc || InBattle(p.GetHomePlaceId())) continue;
        // Neither the client nor the hired organisation may have a relation with the owner's
        // faction. An owner without a valid faction has none to check and stays in.
        if (bIsValidFactionId(f) && (RelationOf(own, f) != 0 || RelationOf(fc, f) != 0)) continue;
        items.push_back(static_cast<uint32_t>(id));
    }
    if (items.empty()) {
        Says(SpeakerOf(room), 7513);
        return 0;
    }
    Says(SpeakerOf(room), 7512);
    InteractionTalk().Close();
    // The owner is what is chosen: his column is shown with the grade.
    const int chosen = InteractionTalk().ChooseItemShowing(items.data(), static_cast<int>(items.size()),
                                                           kItemColumnKind | kItemColumnGrade | kItemColumnOwner);
    if (chosen < 0 || chosen >= ITEM_COUNT) return 0;
    owner = GetItemById(chosen).GetOwner();
    item = chosen;
    return 1;
}

// Collects the routes a hired band can be set on and returns the chosen one, or kNoRoute. Held up
// routes and those with a running countdown are left out.
int ChooseCommissionTradeRoute(CCommandRoomScene& room, int fc) {
    const int own = Own();
    const int fcKind = GetFactionKind(fc);
    std::vector<uint32_t> routes;
    for (int r = 0; r <= kCommissionLastRoute; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        if (!route.LinksTwoTowns() || route.IsHeldUp() || route.GetCountdown() != 0) continue;
        const int trader = route.GetTraderFaction();
        // Own routes and those of traders at level 3 or above are spared.
        if (trader == own || LevelOf(own, trader) >= 3) continue;
        // A water band works sea routes only and a mountain band land routes only. For other kinds
        // of organisation the condition is true for each route, so nothing is listed.
        if (fcKind == FACTION_KIND_WATER_BAND ? !route.IsSeaRoute()
                                              : fcKind != FACTION_KIND_MOUNTAIN_BAND || route.IsSeaRoute())
            continue;
        // The toll the route pays goes to a faction other than the one hired.
        const int toll = route.GetTollFaction();
        // The toll faction must lie within 0 to 119, so a route that pays toll to nobody is
        // dropped. The trader must also exist, be well, present and not in an army.
        if (toll < 0 || toll >= 120 || toll == fc || !IsReachable(route.GetTrader())) continue;
        routes.push_back(static_cast<uint32_t>(r));
    }
    if (routes.empty()) {
        Says(SpeakerOf(room), 7515);
        return kNoRoute;
    }
    const int chosen = InteractionTalk().ChooseTradeRoute(routes.data(), static_cast<int>(routes.size()), 1360);
    return chosen < 0 || chosen > kCommissionLastRoute ? kNoRoute : chosen;
}

// Decides whether the organisation takes the job: first the conditions that rule it out, then a
// random draw weighted by friendship, then whether the head has enough people. It changes none of
// the parties, so the command can simply return to its list on 0.
int IsCommissionAccepted(int fc, int type) {
    const int own = Own();
    if (!bIsValidFactionId(fc) || !bIsValidFactionId(own)) return 0;
    const int head = F(fc).GetHeadId();
    if (!bIsPersonId(head)) return 0;
    CPerson& h = GetAnyPersonById(head);
    if (h.bIsIll() || h.IsAbsent() || h.bHasAttackExperience() || h.bIsInArmy() || h.GetFormerRelationFlag() != 0)
        return 0;
    // This reads the hired side's friendship towards own, the opposite direction to LevelOf(own,
    // fc) in the target filters. Level 0 is a flat refusal.
    if (InBattle(h.GetHomePlaceId()) || F(fc).GetFriendshipLevel(own) == 0) return 0;
    // Counts ties that speak against the client: for a merchant house, each active force it serves
    // with which own has level 0. A band has one master at most, and a master at level 0 weighs as
    // much as three such forces.
    int n = 0;
    if (GetFactionKind(fc) == FACTION_KIND_MERCHANT_HOUSE) {
        for (int force = 0; force < FIRST_MERCHANT_HOUSE_FACTION; ++force)
            if (F(force).IsActive() && F(fc).GetRelationStatus(force) == RELATION_SERVES && LevelOf(own, force) == 0)
                ++n;
    } else {
        const int master = F(fc).GetMasterForce();
        if (bIsValidFactionId(master) && LevelOf(own, master) == 0) n = 3;
    }
    // Each point of n takes 10 off the friendship before it is multiplied by 5. Friendship 12, n
    // of 1 and intimacy 20 give (12 - 10) * 5 + 20, a chance of 30. An existing relation adds 100.
    // The clamp keeps a chance of at least 1, even where the sum is negative.
    const int chance = std::clamp(
        (F(fc).GetRelationStatus(own) != 0 ? 100 : 0) + (F(fc).GetFriendship(own) - 10 * n) * 5 + h.GetIntimacy(), 1,
        100);
    if (!Chance(static_cast<uint32_t>(chance))) return 0;
    // The head is one of the team, so a team of 4 needs three subordinates of the lower five
    // classes at his home. The command later draws the members with the same query and the same
    // class test, so those counted here are those it can take.
    const int team = GetJobTypeTeamSize(GetJobTypeRecord(type));
    if (team > 1) {
        uint32_t ids[STATUS_PERSON_COUNT];
        const int m = QuerySubordinates(head, ids, 0x4000F000u, nullptr, h.GetHomePlaceId(), 7);
        int lower = 0;
        for (int i = 0; i < m; ++i)
            if (GetAnyPersonById(static_cast<int>(ids[i])).IsClassInLowerFive()) ++lower;
        if (lower < team - 1) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- command

namespace {

// The organisations that can be hired: in use, no lord's force, of another
// kind than the protagonist's (a mountain band hires no water band), whose
// head is not already working for him.
std::vector<uint32_t> ListCommissionCandidates() {
    // Starts at the first merchant house, which keeps the lords' forces out.
    const int own = Own();
    const int kind = GetFactionKind(own);
    std::vector<uint32_t> out;
    for (int f = FIRST_MERCHANT_HOUSE_FACTION; f < kOrganisationCount; ++f) {
        if (!F(f).IsActive() || GetFactionKind(f) == kind) continue;
        if (kind == FACTION_KIND_MOUNTAIN_BAND && GetFactionKind(f) == FACTION_KIND_WATER_BAND) continue;
        const int head = F(f).GetHeadId();
        // A valid head is needed before his job can be read; an organisation without one stays on
        // the list here and is turned down by IsCommissionAccepted.
        if (bIsPersonId(head) && GetAnyPersonById(head).bHasJobStatus() &&
            GetAnyPersonById(head).GetJobClient() == GetProtagonistId())
            continue;
        out.push_back(static_cast<uint32_t>(f));
    }
    return out;
}

// Selects the job types that the protagonist's kind may order and the hired organisation's kind
// performs.
std::vector<int> ListCommissionJobs(int fc) {
    const int kind = GetFactionKind(Own());
    std::vector<int> out;
    // The kind is used below as a bit offset, so kinds beyond the water band, which have no place
    // in that scheme, get an empty list.
    if (kind > FACTION_KIND_WATER_BAND) return out;
    for (int t = 0; t < kJobTypeCount; ++t) {
        const JobTypeRecord& row = GetJobTypeRecord(t);
        // The bit for the client's kind is 16 plus the kind, so kind 2 tests bit 18.
        if (!(row.flags & (1u << (16 + kind))) || !(row.flags & JOB_FLAG_REQUESTABLE)) continue;
        // The job's line must equal the kind of the organisation hired. Jobs with a base class
        // above 5 are left out.
        if (GetJobTypeBaseClass(row) > 5 || GetJobTypeLine(row) != GetFactionKind(fc)) continue;
        out.push_back(t);
    }
    return out;
}

// Opens the information panel of the place at (32, 160) for the question.
std::unique_ptr<CInfoPanel> OpenPlacePanel(int place) {
    // An invalid place gives no panel, so the caller tests the pointer before using it.
    if (!bIsValidPlaceId(place)) return nullptr;
    const CPoint at{32, 160};
    constexpr uint32_t kZ = 10;
    if (bIsCastleId(place)) {
        auto p = std::make_unique<CCastleInfoPanel>();
        p->Open(place, at, kZ, nullptr, 1);
        return p;
    }
    if (bIsMountainFortId(place)) {
        auto p = std::make_unique<CMountainFortInfoPanel>();
        p->Open(place, at, kZ, nullptr, 1);
        return p;
    }
    if (bIsSeaFortId(place)) {
        auto p = std::make_unique<CSeaFortInfoPanel>();
        p->Open(place, at, kZ, nullptr, 1);
        return p;
    }
    // With castles and both sorts of fort handled above, a town is what remains.
    auto p = std::make_unique<CTownInfoPanel>();
    p->Open(place, at, kZ, nullptr, 1);
    return p;
}

// The job is started before its output is computed: ComputeJobOutput gets only the person's id, so
// it has to find the new job on his record. The result is then capped and stored with it.
void StartCommissionedJob(CPerson& p, int type, int own, int target, int second, int leader) {
    p.StartJobWithTermOf(type, own, target, second, leader);
    p.SetJobResult(std::min(ComputeJobOutput(p.GetId()), kResultCap));
}

}  // namespace

// Two nested loops: the outer picks an organisation, the inner a job for it. Inside the inner
// loop, continue returns to the job menu after a failed check, a cancelled target or a no, while
// break returns to the list of organisations. An answered request ends with break either way.
// Leaving the first chooser ends the command.
void CCommandRoomScene::CommissionOtherFaction() {
    while (bIsActive()) {
        // Built anew each round, since the last round may have given a head a job.
        const std::vector<uint32_t> candidates = ListCommissionCandidates();
        if (candidates.empty()) {
            Says(m_advisor, 7499);
            return;
        }
        Says(m_advisor, 7497);
        InteractionTalk().Close();
        const int fc = InteractionTalk().ChooseFaction(candidates.data(), static_cast<int>(candidates.size()));
        if (fc < 0 || fc >= kOrganisationCount) return;
        const std::vector<int> jobs = ListCommissionJobs(fc);
        if (jobs.empty()) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(fc), 0);
            Says(m_advisor, 7501);
            continue;
        }
        // Runs parallel to jobs, so the menu's answer indexes both. It must stay alive and
        // unchanged as long as menu is used, because the menu is set up with its data pointer.
        std::vector<const char*> names;
        names.reserve(jobs.size());
        for (int t : jobs) names.push_back(GetJobTypeRecord(t).name);
        MenuDesc menu;
        InitMenuDesc(&menu, names.data(), static_cast<uint32_t>(names.size()), kCommissionMenuFlags, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        while (bIsActive()) {
            const int choice = InteractionTalk().AskMenu(&menu, m_advisor, 7498, GetProtagonistId());
            if (choice < 0 || choice >= static_cast<int>(jobs.size())) break;
            const int type = jobs[static_cast<size_t>(choice)];
            const JobTypeRecord& row = GetJobTypeRecord(type);
            const int cost = row.fee;
            // Checked before a target is asked for, so the player does not choose one in vain.
            if (cost > GetProtagonistBaseFunds()) {
                g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
                // Amounts are shown at ten times the stored fee: a fee of 30 appears as 300.
                g_MessageText.SetNumberArg(static_cast<uint32_t>(cost * 10), 0);
                Says(m_advisor, 7502);
                continue;
            }
            const int fundsKind = GetJobTypeFundsKind(row);
            int target = kCommissionNoTarget, second = kCommissionNoTarget;
            const int targetKind = GetJobTypeTargetKind(row);
            // Jobs of funds kind 2 depend on provisions in this room's place, counted in
            // thousands: funds of 5 call for 5000. They skip the target choosers, so both target
            // fields keep 65535.
            if (fundsKind == 2) {
                if (m_place->GetProvisions() < row.funds * 1000) {
                    g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
                    Says(m_advisor, 7503);
                    continue;
                }
            } else {
                InteractionTalk().Close();
                // Starts as true so that target kinds without a chooser go straight on to the
                // question.
                bool chosen = true;
                switch (targetKind) {
                case 2:
                    target = ListCommissionTargetPlaces(*this, type, fc);
                    chosen = target >= 0 && target < PLACE_COUNT;
                    break;
                case 3:
                    target = ChooseCommissionTargetFaction(*this);
                    chosen = bIsValidFactionId(target);
                    break;
                case 8:
                    target = ChooseCommissionTradeRoute(*this, fc);
                    chosen = target >= 0 && target <= kCommissionLastRoute;
                    break;
                case 10: chosen = ChooseSpecialtyTownAndGoods(*this, target, second) == 1; break;
                case 11: chosen = ChooseCommissionTargetItem(*this, fc, target, second) == 1; break;
                default: break;
                }
                // Inside the else branch but outside the switch, so this goes back to the job
                // menu.
                if (!chosen) continue;
            }
            std::unique_ptr<CInfoPanel> panel;
            if (targetKind == 2 && fundsKind != 2) panel = OpenPlacePanel(target);
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(fc), 0);
            g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
            int yes = 0;
            if (cost == 0) {
                yes = Asks(m_advisor, 7517);
            } else {
                g_MessageText.SetNumberArg(static_cast<uint32_t>(cost * 10), 0);
                yes = Asks(m_advisor, 7516);
            }
            // The panel is only there to illustrate the question, so it is taken down before the
            // answer is acted on, whether yes or no.
            if (panel) panel->Destroy();
            panel.reset();
            if (!yes) continue;
            InteractionTalk().Close();
            // The organisation takes its time to answer.
            if (GetUiManager() && GetScreenBuffer()) {
                TransIrisCloseToColour(0, 0);
                TransIrisOpenFromColour(0, 0);
            }
            if (!IsCommissionAccepted(fc, type)) {
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(fc), 0);
                g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
                Says(m_advisor, 7518);
                break;
            }
            Says(m_advisor, 7519);
            if (fundsKind != 2) {
                // The organisation keeps the fee less the job's funds: a fee of 50 with funds of
                // 20 credits 30. Funds above the fee credit 0 rather than a negative amount.
                const int pay = std::max(0, cost - static_cast<int>(row.funds));
                if (GetFactionKind(fc) == FACTION_KIND_MERCHANT_HOUSE) {
                    // House rows count from 0 while faction ids start at
                    // FIRST_MERCHANT_HOUSE_FACTION, hence the subtraction. The credit goes to the
                    // main branch.
                    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(fc - FIRST_MERCHANT_HOUSE_FACTION);
                    house.AddBranchFunds(house.GetMainBranch(), pay);
                } else {
                    // A band has no branches, so the credit goes to the war funds of its head's
                    // home, provided that is a valid place.
                    const int home = GetAnyPersonById(F(fc).GetHeadId()).GetHomePlaceId();
                    if (bIsValidPlaceId(home)) GetPlaceById(home).AddWarFunds(pay);
                }
            }
            const int own = Own();
            const int head = F(fc).GetHeadId();
            CPerson& h = GetAnyPersonById(head);
            // The head starts first and is named as leader, for himself as for the members below,
            // with the same target for all.
            StartCommissionedJob(h, type, own, target, second, head);
            const int team = GetJobTypeTeamSize(row);
            if (team > 1) {
                uint32_t ids[STATUS_PERSON_COUNT];
                const int m = QuerySubordinates(head, ids, 0x4000F000u, nullptr, h.GetHomePlaceId(), 7);
                int taken = 0;
                // The head fills one seat, so a team of 4 takes at most three members. Those of
                // other classes are passed over without using up a seat.
                for (int i = 0; i < m && taken < team - 1; ++i) {
                    CPerson& member = GetAnyPersonById(static_cast<int>(ids[i]));
                    if (!member.IsClassInLowerFive()) continue;
                    StartCommissionedJob(member, type, own, target, second, head);
                    ++taken;
                }
            }
            break;
        }
    }
}
