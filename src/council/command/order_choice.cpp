/*
 * Runs the assignment of orders to subordinates: which orders a person may take, which targets and
 * amounts fit them, how a policy fills the free rows, and how finished rows become jobs. The rows,
 * a copy of the home place's resources and a snapshot of item counts live in an OrderBoard, which
 * Open must fill first. An OrderChoiceContext is a short-lived copy of one row, used for a single
 * listing, target choice or amount entry. A chosen order passes through ApplyChosenOrder, which
 * changes the row, asks for a target and then takes default funds. Money, rice and crossbows are
 * drawn from the board's copy, while peddled goods are reserved in the item table itself and put
 * back before booking.
 */
#include "council/command/order_choice.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "ui/format_ring.h"
#include "world/calendar.h"
#include "info/faction_tables.h"
#include "info/item_list.h"
#include "info/person_list.h"
#include "info/place_map.h"
#include "persons/interaction_talk.h"
#include "sim/candidate_lists.h"
#include "sim/job_system.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kPeddling = 115;
constexpr uint32_t kCrossbowSale = 99;
constexpr uint32_t kCourtDiplomacy = 26;
constexpr int kCourtPlace = 212;
constexpr int kFullCourtContribution = 255;
constexpr uint32_t kPeddlingItemMask = 0x84300000u;
// The item lists: goods to peddle show their price and count; a treasure
// sought from someone else its grade and its owner.
constexpr uint32_t kGoodsColumns = kItemColumnKind | kItemColumnPrice | kItemColumnCount;
constexpr uint32_t kTreasureColumns = kItemColumnKind | kItemColumnGrade | kItemColumnOwner;
// The most money one order can take, and the sum the policies hand out per order. They ask for
// 20000 in hand before giving it, so at least 10000 stays behind.
constexpr int kBudget = 10000;

CPerson& OrderChoiceHero() { return GetProtagonist(); }
int OrderChoiceMyFaction() { return OrderChoiceHero().GetFactionId(); }
int HomePlace() { return OrderChoiceHero().GetHomePlaceId(); }

const JobTypeRecord& Job(uint32_t type) { return GetJobTypeRecord(static_cast<int>(type)); }
// The comparison is unsigned, so a job type of -1 cast to uint32_t becomes a huge number and
// fails, just as a row without an order does. The lookups below depend on this test before they
// index the job table.
bool IsOrderType(uint32_t type) { return type < static_cast<uint32_t>(kOrderTypeCount); }
// A result of 0 doubles as "takes no funds" in ChangeRowOrder, TakeDefaultFunds and
// GetRowFundsText. Peddling is handled beside it in those places because its amount is a count of
// items.
int MinimumFunds(uint32_t type) { return IsOrderType(type) ? Job(type).funds : 0; }
int FundsKind(uint32_t type) { return IsOrderType(type) ? GetJobTypeFundsKind(Job(type)) : -1; }
int TargetKind(uint32_t type) { return IsOrderType(type) ? GetJobTypeTargetKind(Job(type)) : 0; }

void AppendList(std::vector<uint32_t>& out, const uint32_t* ids, int n) { out.insert(out.end(), ids, ids + n); }

// A popup menu of the names; the row chosen, or -1.
int AskNameMenu(const std::vector<std::string>& names) {
    // The menu gets bare pointers into the strings of names, so that vector must stay alive and
    // unchanged until RunMenu returns.
    std::vector<const char*> texts;
    texts.reserve(names.size());
    for (const std::string& name : names) texts.push_back(name.c_str());
    MenuDesc menu;
    InitMenuDesc(&menu, texts.data(), static_cast<uint32_t>(texts.size()), 0x5B, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, 13);
    return InteractionTalk().RunMenu(&menu);
}

bool IsDiplomacy(uint32_t t) { return (t >= 19 && t <= 26) || (t >= 53 && t <= 58) || (t >= 85 && t <= 90); }

// The conflict class of an order: 4 place, 8 faction, 2 person.
int ConflictClass(uint32_t type) {
    int c = 0;
    switch (TargetKind(type)) {
    case 2: c = 4; break;
    case 3: c = 8; break;
    case 4:
    case 10:
    case 11: c = 2; break;
    default: break;
    }
    // This changes an order only if it is diplomacy with a place target: its class goes from 4 to
    // 12. Diplomacy aimed at a faction already has 8, and class 0 stays 0.
    if (IsDiplomacy(type) && (c & 12)) c |= 8;
    return c;
}

// The place an order's target concerns: a faction's base place, else the
// target itself.
int ConcernedPlace(uint32_t type, uint32_t target) {
    const int c = ConflictClass(type);
    // An order of class 12 has a place id as its target although the faction bit is set. The test
    // on bit 4 keeps that id from being looked up as a faction.
    if ((c & 8) && !(c & 4) && bIsValidFactionId(static_cast<int>(target)) && target < 120)
        return GetFactionById(static_cast<int>(target)).GetHomePlaceId();
    return static_cast<int>(target);
}

// Compares the holder with the protagonist himself. A place of his own faction that another person
// holds does not count.
bool Owned(int place) {
    const int holder = GetPlaceById(place).GetHolderId();
    return holder == GetProtagonistId();
}

bool IsOwnStronghold(int p) { return (bIsCastleId(p) || bIsMountainFortId(p) || bIsSeaFortId(p)) && Owned(p); }

// The range and own-faction tests come first, so an ownerless place or an owner outside 0 to 119
// is turned down before the relation lookup.
bool IsUnrelatedOther(int owner) {
    const int f = OrderChoiceMyFaction();
    return owner >= 0 && owner < 120 && owner != f && GetFactionById(f).GetRelationStatus(owner) == 0;
}

// A faction's head exists, is neither absent nor in an army, and his home is
// not in battle.
bool HeadReachable(int faction) { return IsPersonAvailable(GetFactionById(faction).GetHeadId(), 0) != 0; }

// Appends the places an order may aim at. A few orders have ready-made lists and return early; the
// others scan all places with one test per order type. An order type without a case leaves take
// false and so gets an empty list. IsOrderChoosable also calls this to learn whether any sea fort
// can still take ships.
void PlaceTargets(uint32_t t, std::vector<uint32_t>& out) {
    if (t == kCourtDiplomacy) {
        out.push_back(kCourtPlace);
        return;
    }
    uint32_t ids[PLACE_COUNT];
    if (t == 15 || t == 49 || t == 82) {
        AppendList(out, ids, nListSurveyablePlaces(ids));
        return;
    }
    if (t == 114) {
        AppendList(out, ids, nListPromotableBranches(ids));
        return;
    }
    if (t == 105) {
        // The candidates are the towns in the same region as his home, so a home that is not a
        // town gives no list. A town drops out once its scale or its investment has reached the
        // limit.
        const int home = HomePlace();
        if (!bIsTownId(home)) return;
        const int region = GetTownById(home).GetRegion();
        for (int p = FIRST_TOWN; p < FIRST_MOUNTAIN_FORT; ++p) {
            CPlace& town = GetPlaceById(p);
            if (GetTownById(p).GetRegion() == region && town.GetScale() < town.nGetMaxScale() &&
                town.GetInvestment() < 9999999)
                out.push_back(static_cast<uint32_t>(p));
        }
        return;
    }
    for (int p = 0; p < PLACE_COUNT; ++p) {
        CPlace& place = GetPlaceById(p);
        const bool stronghold = !bIsTownId(p);
        const int owner = place.GetOwnerFactionId();
        bool take = false;
        switch (t) {
        // The id test stands first in each of these conditions because GetCastleById and
        // GetSeaFortById expect a place of their own kind. Reordering the terms would pass them
        // ids of other places.
        case 3: take = bIsCastleId(p) && Owned(p) && GetCastleById(p).GetControl() < 100; break;
        case 4:
            take = bIsCastleId(p) && Owned(p) && GetCastleById(p).GetFarming() < GetCastleById(p).GetBaseYield();
            break;
        case 5:
            take = bIsCastleId(p) && Owned(p) && GetCastleById(p).GetMineMaximum() != 0 &&
                   GetCastleById(p).GetMining() < GetCastleById(p).GetMineMaximum();
            break;
        case 10:
        case 44:
        case 75: take = IsOwnStronghold(p) && place.GetSoldiers() >= 1000 && place.GetTraining() < 100; break;
        case 11:
        case 45: take = IsOwnStronghold(p) && place.GetSoldiers() < 50000; break;
        case 12:
        case 46:
        case 79:
        // The ceiling for repairs grows with the scale: at scale 5 it is 5 * 8 + 10 = 50, so a
        // defence of 49 is listed and 50 is not.
        case 103: take = IsOwnStronghold(p) && place.GetDefence() < place.GetScale() * 8 + 10; break;
        case 13:
        case 47:
        case 80: take = IsOwnStronghold(p) && place.GetScale() < place.nGetMaxScale(); break;
        case 16:
        case 50:
        // The counterpart against others has a floor instead: at scale 5 it is 5 * 2 + 5 = 15, so
        // a defence of 15 is already too low to be a target.
        case 83: take = stronghold && IsUnrelatedOther(owner) && place.GetDefence() > place.GetScale() * 2 + 5; break;
        case 17:
        case 51: take = bIsCastleId(p) && IsUnrelatedOther(owner) && GetCastleById(p).GetControl() > 1; break;
        case 18:
        case 52:
        case 84: take = stronghold && IsUnrelatedOther(owner) && place.GetProvisions() > 0; break;
        case 69: take = bIsSeaFortId(p) && IsUnrelatedOther(owner) && place.GetShips() != 0; break;
        case 72: take = bIsTownId(p) && place.GetFoothold() == 0; break;
        case 76:
        case 77:
        case 78:
            if (bIsSeaFortId(p) && Owned(p)) {
                CSeaFort& fort = GetSeaFortById(p);
                // Each of the three orders checks its own stored count, so a fort full of one kind
                // of ship can still be listed for another.
                const int stored = t == 76   ? fort.GetShipsRaw()
                                   : t == 77 ? fort.GetLargeShipsRaw()
                                             : fort.GetIroncladsRaw();
                take = stored < 50000;
            }
            break;
        default: break;
        }
        if (take) out.push_back(static_cast<uint32_t>(p));
    }
}

// A master force that is not a valid faction id stands for having no master.
bool ServesNoMaster(int faction) { return !bIsValidFactionId(GetFactionById(faction).GetMasterForce()); }

// Appends the factions an order may aim at. Each case decides from the relation, the kind and the
// friendship of both sides, and the shared test at the end of the loop then drops factions whose
// head cannot be reached. The early return on an invalid own faction protects the lookups that
// follow.
void FactionTargets(uint32_t t, std::vector<uint32_t>& out) {
    const int f = OrderChoiceMyFaction();
    if (!bIsValidFactionId(f)) return;
    CFaction& self = GetFactionById(f);
    const bool top = OrderChoiceHero().IsClassInTopSet() != 0;
    if (t == 107) {
        // The lords his house serves as purveyor.
        if (!top) return;
        uint32_t forces[FORCE_COUNT];
        const int n = QueryForces(71, forces, 0x800000u, nullptr);
        for (int i = 0; i < n; ++i) {
            // The query yields force indexes, while targets are faction ids, so each one is
            // converted before it is tested and stored.
            const int x = ForceIndexToFactionId(static_cast<int>(forces[i]));
            if (HeadReachable(x)) out.push_back(static_cast<uint32_t>(x));
        }
        return;
    }
    for (int x = 0; x < 120; ++x) {
        if (x == f) continue;
        CFaction& other = GetFactionById(x);
        if (!other.IsActive()) continue;
        const int relation = self.GetRelationStatus(x);
        const int kind = GetFactionKind(x);
        bool take = false;
        switch (t) {
        case 19:
        case 53:
        case 85: {
            const int want = t == 19   ? FACTION_KIND_FORCE
                             : t == 53 ? FACTION_KIND_MOUNTAIN_BAND
                                       : FACTION_KIND_WATER_BAND;
            take = relation == 0 && kind == want && kind == GetFactionKind(f) && ServesNoMaster(f);
            // Bands face one more condition than forces: both factions must have the same master
            // value.
            if (take && kind != FACTION_KIND_FORCE) take = other.GetMasterForce() == self.GetMasterForce();
            break;
        }
        case 20:
        case 54:
        case 86: {
            const int want = t == 20   ? FACTION_KIND_FORCE
                             : t == 54 ? FACTION_KIND_MOUNTAIN_BAND
                                       : FACTION_KIND_WATER_BAND;
            take = kind == want && relation != 0;
            break;
        }
        case 21:
            take = ServesNoMaster(f) && kind != FACTION_KIND_MERCHANT_HOUSE && relation != 2 && relation != 3 &&
                   self.HasNoOtherVassal(x);
            break;
        case 22:
        case 55:
        case 87: take = top && ServesNoMaster(f) && kind == FACTION_KIND_FORCE && relation != 2 && relation != 3; break;
        case 23:
            // Friendship must exist in both directions and no alliance term may be running. If one
            // side has level 0 the faction is left out, however friendly the other side is.
            take = ServesNoMaster(f) && kind == FACTION_KIND_FORCE && relation == 0 && self.GetAllianceTerm(x) == 0 &&
                   self.GetFriendshipLevel(x) != 0 && other.GetFriendshipLevel(f) != 0;
            break;
        case 56:
        case 88:
            take = kind == (t == 56 ? FACTION_KIND_MOUNTAIN_BAND : FACTION_KIND_WATER_BAND) && relation == 0 &&
                   self.GetAllianceTerm(x) == 0 && self.GetFriendshipLevel(x) != 0 && other.GetFriendshipLevel(f) != 0;
            break;
        case 24:
            take = ServesNoMaster(f) && kind != FACTION_KIND_MERCHANT_HOUSE && self.GetFriendshipLevel(x) == 0;
            break;
        case 57:
        case 89:
            take = (kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND) &&
                   self.GetFriendshipLevel(x) == 0;
            break;
        case 25:
            take = kind != FACTION_KIND_MERCHANT_HOUSE && self.GetFriendshipLevel(x) != 0 && self.GetFriendship(x) < 20;
            break;
        case 58:
        case 90:
            // The level test applies to bands alone. A force with friendship 5 and level 0 is
            // listed, while a mountain band with the same values is not.
            take = self.GetFriendship(x) < 20 &&
                   !((kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND) &&
                     self.GetFriendshipLevel(x) == 0);
            break;
        case 102: {
            // The head of the owner of its base place must be there to take it.
            take = kind != FACTION_KIND_MERCHANT_HOUSE && kind != FACTION_KIND_FORCE && self.GetFriendship(x) < 20;
            const int base = other.GetHomePlaceId();
            if (take) {
                const int head = bIsValidPlaceId(base) ? GetPlaceById(base).GetOwnerHeadId() : PERSON_NONE;
                take = IsPersonFree(head) != 0;
            }
            if (take) out.push_back(static_cast<uint32_t>(x));
            // Goes around the shared HeadReachable test after the switch, because for this order
            // the person who has to be there is the head owning the base place, and he has just
            // been tested.
            continue;
        }
        default: break;
        }
        if (take && HeadReachable(x)) out.push_back(static_cast<uint32_t>(x));
    }
}

void PersonTargets(uint32_t t, std::vector<uint32_t>& out) {
    if (t == 106) {
        // The contacts of his trade slots who can be reached at a held home.
        if (!OrderChoiceHero().IsClassInTopSet()) return;
        const CProtagonist& me = GetProtagonistTable();
        for (int i = 0; i < 15; ++i) {
            const int p = me.GetPersonListA(i);
            if (!IsPersonAvailable(p, 0)) continue;
            const int home = GetPerson(p).GetHomePlaceId();
            // The home is checked before its holder is read, so a contact without a valid home is
            // passed over and GetPlaceById gets no bad id.
            if (bIsValidPlaceId(home) && bIsPersonId(GetPlaceById(home).GetHolderId()))
                out.push_back(static_cast<uint32_t>(p));
        }
        return;
    }
    if (t != 27 && t != 59 && t != 91 && t != 113) return;
    uint32_t ids[OFFICER_COUNT];
    const int n = QueryOfficers(ids, 0x4080F400u, nullptr, FACTION_NONE, PLACE_NONE);
    // This replaces the contents where the other list builders append. The result is the same
    // because ListOrderTargets empties the vector first.
    out.assign(ids, ids + n);
}

// The owner can be reached: he exists, is neither absent nor in an army, and
// his home is a place not in battle.
bool OwnerReachable(CPerson& owner) {
    if (owner.IsAbsent() || owner.bIsInArmy()) return false;
    const int home = owner.GetHomePlaceId();
    return bIsValidPlaceId(home) && !GetPlaceById(home).GetBattleFlag();
}

// What goes into out depends on the order. For peddling and 117 it is item ids; for 37 and 66 it
// is the owners, with the item ids at the same positions in second. An owner appears once per
// fitting item, so for those orders only the item tells two entries apart.
void ItemTargets(OrderChoiceContext& context, uint32_t t, std::vector<uint32_t>& out, std::vector<uint32_t>* second) {
    static uint32_t ids[ITEM_COUNT];
    const int f = OrderChoiceMyFaction();
    if (t == kPeddling) {
        const int n = QueryItems(ids, 0, kPeddlingItemMask, nullptr, PERSON_NONE);
        // The item this row already peddles is left out, so a change of target offers other goods.
        for (int i = 0; i < n; ++i)
            if (!(context.row.jobType == kPeddling && ids[i] == context.row.target)) out.push_back(ids[i]);
    } else if (t == 117) {
        for (int i = 0; i < ITEM_COUNT; ++i) {
            CItem& item = GetItemById(i);
            const int owner = item.GetOwner();
            if (!item.IsUsed() || item.GetValue() < 20000 || !bIsPersonId(owner) || owner >= 1000) continue;
            CPerson& p = GetPerson(owner);
            if (p.GetClass() == 13 && p.GetFactionId() != f) out.push_back(static_cast<uint32_t>(i));
        }
    } else if (t == 37 || t == 66) {
        for (int i = 0; i < ITEM_COUNT; ++i) {
            CItem& item = GetItemById(i);
            const int owner = item.GetOwner();
            if (!item.IsUsed() || owner < 0 || owner >= 1060 || item.GetKind() == 7) continue;
            CPerson& p = GetAnyPersonById(owner);
            // The faction test is limited to ids below 1000. Owners from 1000 to 1059 are kept
            // whatever their faction, unless their class is 24.
            if (p.GetClass() == 24 || (owner < 1000 && p.GetFactionId() == f)) continue;
            if (!p.bIsAcquainted() || !OwnerReachable(p)) continue;
            // OwnerReachable has already shown that the home is a valid place, which is why it can
            // be looked up here without another check.
            const int placeOwner = GetPlaceById(p.GetHomePlaceId()).GetOwnerFactionId();
            const int g = p.GetFactionId();
            // The owner is passed over when his faction has a relation other than 0 with the
            // faction owning the place he lives in. If either faction id is invalid there is
            // nothing to compare and he stays in.
            if (bIsValidFactionId(g) && bIsValidFactionId(placeOwner) &&
                GetFactionById(g).GetRelationStatus(placeOwner) != 0)
                continue;
            out.push_back(static_cast<uint32_t>(owner));
            if (second) second->push_back(static_cast<uint32_t>(i));
        }
    }
}

// Routes of the faction another house trades on, for negotiation: the
// trader's faction the target, the route the second.
void RouteTargets(std::vector<uint32_t>& out, std::vector<uint32_t>* second) {
    // Fills both vectors in step, one entry per route. A trader with several routes appears
    // several times, and the route in second tells them apart.
    uint32_t routes[TRADE_ROUTE_COUNT];
    const int n = nListNegotiableRoutes(OrderChoiceMyFaction(), routes, 0);
    for (int i = 0; i < n; ++i) {
        out.push_back(
            static_cast<uint32_t>(GetTradeRouteTable().GetRoute(static_cast<int>(routes[i])).GetTraderFaction()));
        if (second) second->push_back(routes[i]);
    }
}

// A place that is not a sea fort counts as having 0 ships, so the minimum of 1000 in
// IsOrderChoosable fails there without a separate test.
int OwnSeaFortShips(int place) { return bIsSeaFortId(place) ? GetSeaFortById(place).GetShips() : 0; }

int OwnWaterBand() {
    const int f = OrderChoiceMyFaction();
    return bIsWaterBandFactionId(f) ? FactionIdToWaterBandIndex(f) : -1;
}

// Some lord's force whose outstanding loan passes the test can be dealt
// with: its base is a place not in battle and its head can be reached.
template <typename LoanTest>
bool AnyLordWithLoan(LoanTest test) {
    // Stops at the first force that passes. The base is validated before its battle flag is read,
    // and the head's id must lie in 0 to 999 before HeadReachable is asked.
    for (int x = 0; x < FORCE_COUNT; ++x) {
        CFaction& force = GetFactionById(x);
        if (!force.IsActive() || !test(force.GetFunds())) continue;
        const int base = force.GetHomePlaceId();
        if (!bIsValidPlaceId(base) || GetPlaceById(base).GetBattleFlag()) continue;
        const int head = force.GetHeadId();
        if (head >= 0 && head < 1000 && HeadReachable(x)) return true;
    }
    return false;
}

// Band members (classes 19..22) free in the window or in the row's team,
// the leader's own row counted with them: it is the row that takes the
// order, so a team of n needs only n - 1 others.
int FreeBandMembers(const OrderBoard& board, uint32_t leader) {
    int n = 0;
    for (const OrderAssignmentRecord& r : board.rows) {
        const int cls = GetAnyPersonById(static_cast<int>(r.person)).GetClass();
        if (cls < 19 || cls > 22) continue;
        // A row counts when it is the leader's own, has no order yet, or already belongs to his
        // team. With a leader and two idle band members the result is 3.
        if (r.person == leader || !IsOrderType(r.jobType) || r.secondTarget == leader) ++n;
    }
    return n;
}

}  // namespace

// ------------------------------------------------------------- resources

OrderResources ReadOrderResources() {
    // Reads a copy of what the home place has; the orders then draw on the copy. Entries that the
    // kind of place does not fill keep their default, and an invalid home returns the defaults
    // altogether.
    OrderResources r;
    const int home = HomePlace();
    if (!bIsValidPlaceId(home)) return r;
    CPlace& p = GetPlaceById(home);
    if (bIsCastleId(home)) {
        r.baseKind = 0;
        r[RES_WAR_FUNDS] = p.GetWarFunds();
        r[RES_RICE] = p.GetProvisions();
        r[RES_SOLDIERS] = p.GetSoldiers();
        r[RES_HORSES] = p.GetWarHorses();
        r[RES_CROSSBOWS] = p.GetCrossbows();
        r[RES_ENGINES] = p.GetSiegeEngines();
    } else if (bIsTownId(home)) {
        r.baseKind = 1;
        const int house = OrderChoiceHero().GetMerchantHouseIndex();
        if (bIsValidMerchantHouseIndex(house)) {
            CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
            // In a town the stock is that of the branch the protagonist manages, not of the place.
            // If he manages none, the branch index falls outside 0 to 14 and the defaults remain.
            const int branch = h.nFindBranchOfManager(GetProtagonistId());
            if (branch >= 0 && branch < 15) {
                r[RES_WAR_FUNDS] = h.GetBranchFunds(branch);
                r[RES_CROSSBOWS] = h.GetBranchAmount2(branch);
            }
        }
    } else if (bIsMountainFortId(home)) {
        r.baseKind = 2;
        r[RES_WAR_FUNDS] = p.GetWarFunds();
        r[RES_RICE] = p.GetProvisions();
        r[RES_SOLDIERS] = p.GetSoldiers();
    } else {
        r.baseKind = 3;
        r[RES_WAR_FUNDS] = p.GetWarFunds();
        r[RES_RICE] = p.GetProvisions();
        r[RES_SMALL_SHIPS] = p.GetShips();
        r[RES_LARGE_SHIPS] = p.GetLargeShips();
        r[RES_IRONCLADS] = GetSeaFortById(home).GetIronclads();
    }
    return r;
}

// Saves absolute counts, and must run before any row reserves goods. For a faction that is not a
// merchant house the list stays empty, which turns Restore into a no-op.
void OrderItemSnapshot::Take() {
    items.clear();
    const int f = OrderChoiceMyFaction();
    if (!bIsValidFactionId(f) || !GetFactionById(f).IsMerchantHouse()) return;
    static uint32_t ids[ITEM_COUNT];
    const int n = QueryItems(ids, 0, kPeddlingItemMask, nullptr, PERSON_NONE);
    for (int i = 0; i < n; ++i)
        items.push_back({static_cast<int>(ids[i]), GetItemById(static_cast<int>(ids[i])).GetCount()});
}

void OrderItemSnapshot::Restore() {
    // Setting the saved count undoes any number of reservations at once: an item saved at 12 and
    // reduced to 7 and then to 4 is 12 again. Clearing the list afterwards means a second call
    // cannot overwrite later changes.
    for (const auto& [item, count] : items) GetItemById(item).SetCount(count);
    items.clear();
}

// Builds one empty row per person, then reads the resources and takes the item snapshot while
// nothing is reserved. The sort is stable, so persons of equal class keep the caller's order. The
// row order matters later: ApplyOrderPolicy serves the rows from the top, so higher classes draw
// on the funds first.
void OrderBoard::Open(const uint32_t* persons, int count) {
    rows.clear();
    for (int i = 0; i < count; ++i) {
        OrderAssignmentRecord r;
        r.person = persons[i];
        rows.push_back(r);
    }
    // Highest class first.
    std::stable_sort(rows.begin(), rows.end(), [](const OrderAssignmentRecord& a, const OrderAssignmentRecord& b) {
        return GetAnyPersonById(static_cast<int>(a.person)).GetClass() >
               GetAnyPersonById(static_cast<int>(b.person)).GetClass();
    });
    resources = ReadOrderResources();
    items.Take();
}

int OrderBoard::FindRow(int person) const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (static_cast<int>(rows[i].person) == person) return static_cast<int>(i);
    return -1;
}

bool OrderBoard::AnyOrder() const {
    for (const OrderAssignmentRecord& r : rows)
        if (IsOrderType(r.jobType)) return true;
    return false;
}

// ----------------------------------------------------------------- groups

bool IsTrainingOrder(uint32_t t) { return t == 0 || t == 32 || t == 63 || t == 94; }
// Rows with these orders hold their amount in units of 1000. Whatever moves rice between a row and
// the resources has to convert: 10 on the row is 10000 in RES_RICE.
bool IsRiceSaleOrder(uint32_t t) { return t == 1 || t == 95; }

uint32_t GetTrainingOrderOfKind(int kind) {
    switch (kind) {
    case FACTION_KIND_MERCHANT_HOUSE: return 94;
    case FACTION_KIND_MOUNTAIN_BAND: return 32;
    case FACTION_KIND_WATER_BAND: return 63;
    default: return 0;
    }
}

// ---------------------------------------------------------------- context

OrderChoiceContext::OrderChoiceContext(OrderBoard& b, int person, int m) : mode(m), board(b) {
    // The row is copied, so whatever a choice writes into the context stays off the board until
    // the caller copies it back. A person without a row gets an otherwise empty one.
    const int index = board.FindRow(person);
    if (index >= 0) {
        row = board.rows[static_cast<size_t>(index)];
    } else {
        row.person = static_cast<uint32_t>(person);
    }
    row.secondTarget = kNoTarget;
    // Goods this row has reserved go back to the item for as long as the context lives, so the
    // count shows all he could peddle. With 3 left and 6 reserved the item reads 9 until the
    // destructor takes the 6 away again. A listing does not need this and skips it.
    if (mode != kListing && row.jobType == kPeddling && bIsValidItemId(static_cast<int>(row.target))) {
        heldItem = static_cast<int>(row.target);
        heldCount = static_cast<int>(row.funds);
        GetItemById(heldItem).AddCount(heldCount);
    }
    uint32_t ids[1000];
    const int n = QuerySubordinates(GetProtagonistId(), ids, 0, nullptr, HomePlace(), 7);
    subordinates.assign(ids, ids + n);
    // Comes last because the listing reads the row and the subordinates set up above.
    if (mode == kListing) BuildOrderList(*this);
}

OrderChoiceContext::~OrderChoiceContext() {
    // Takes heldCount out of the item again. Callers steer the reservation through that field:
    // EnterRowFunds sets it to the new amount, and a change of item sets it to 0 so that the old
    // goods stay with their owner.
    if (bIsValidItemId(heldItem) && heldCount > 0) GetItemById(heldItem).ReduceCount(heldCount);
}

// ---------------------------------------------------------------- listing

int GetOrderListingState(OrderChoiceContext& context, uint32_t t) {
    // Returns 0 for an order that is not shown, 1 for one shown but not selectable and 2 for one
    // that can be chosen. The tests on the order and the person decide whether it appears; those
    // on funds, targets and circumstances decide whether it can be picked.
    const JobTypeRecord& job = Job(t);
    if ((job.flags & JOB_FLAG_REQUEST_ONLY) || !(job.flags & JOB_FLAG_ORDERABLE) || !(job.flags & JOB_FLAG_POLICY_MASK))
        return 0;
    const int person = static_cast<int>(context.row.person);
    if (bIsPersonId(person) && person < 1000 && !IsJobOpenToPerson(job, person, 0)) return 0;
    if (t != context.row.jobType && job.funds != 0 && GetOrderFundsSpec(context, t).maximum < job.funds) return 1;
    if (!ChooseOrderTarget(context, t, 0)) return 1;
    return IsOrderChoosable(context, t) ? 2 : 1;
}

// The orders and selectable vectors run in step, starting with "no order", which can always be
// picked. The row's present order is added without tests, since its own funds and target might
// otherwise make it look unavailable.
void BuildOrderList(OrderChoiceContext& context) {
    context.orders = {kNoOrder};
    context.selectable = {1};
    context.current = 0;
    for (uint32_t t = 0; t < static_cast<uint32_t>(kOrderTypeCount); ++t) {
        if (t == context.row.jobType) {
            context.current = static_cast<int>(context.orders.size());
            context.orders.push_back(t);
            context.selectable.push_back(1);
            continue;
        }
        const int state = GetOrderListingState(context, t);
        if (state == 0) continue;
        context.orders.push_back(t);
        context.selectable.push_back(state == 2 ? 1 : 0);
    }
}

// ---------------------------------------------------------------- targets

int ListOrderTargets(OrderChoiceContext& context, uint32_t t, std::vector<uint32_t>& targets,
                     std::vector<uint32_t>* second) {
    // Collects the raw candidates for the order's target kind and then removes those in conflict
    // with other orders. On return, second is either empty or as long as targets, with matching
    // positions. A target kind or order without a branch here gives 0.
    targets.clear();
    if (second) second->clear();
    std::vector<uint32_t> seconds;
    switch (TargetKind(t)) {
    case 2: PlaceTargets(t, targets); break;
    case 3: FactionTargets(t, targets); break;
    case 4: PersonTargets(t, targets); break;
    case 6: ItemTargets(context, t, targets, nullptr); break;
    case 9:
        if (t == 71) {
            uint32_t zones[WATERWAY_COUNT];
            AppendList(targets, zones, nListPirateZones(OrderChoiceMyFaction(), zones, 0));
        }
        break;
    case 13:
        if (t == 110) {
            uint32_t regions[REGION_COUNT];
            AppendList(targets, regions, nListSurveyRegions(GetProtagonistId(), regions));
        }
        break;
    case 11:
        if (t == 37 || t == 66) ItemTargets(context, t, targets, &seconds);
        break;
    case 14:
        if (t == 42 || t == 73) RouteTargets(targets, &seconds);
        break;
    default: break;
    }
    // The conflict rule, keeping the second ids beside their targets.
    size_t kept = 0;
    // Compacts both vectors in place. If the middle one of three targets is taken, the third moves
    // to position 1 and kept ends at 2. Its second id moves with it, or the item or route would
    // belong to the wrong target.
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!IsOrderTargetFree(context, t, targets[i])) continue;
        targets[kept] = targets[i];
        if (i < seconds.size()) seconds[kept] = seconds[i];
        ++kept;
    }
    targets.resize(kept);
    if (seconds.size() > kept) seconds.resize(kept);
    if (second) *second = seconds;
    return static_cast<int>(targets.size());
}

int IsOrderTargetFree(OrderChoiceContext& context, uint32_t t, uint32_t target) {
    if (t == kCourtDiplomacy) return 1;
    const int cls = ConflictClass(t);
    // The team test runs in listing mode alone. While a target is being chosen, the other members
    // of the same team hold the same order and must not block it.
    const bool teamTest = context.mode == OrderChoiceContext::kListing && IsTeamJobType(static_cast<int>(t));
    const int concerned = ConcernedPlace(t, target);
    const bool placeTest = (cls & 12) && bIsValidPlaceId(concerned);
    const bool personTest = (cls & 2) && target != kNoTarget;
    if (!teamTest && !placeTest && !personTest) return 1;
    auto conflicts = [&](uint32_t otherType, uint32_t otherTarget) {
        if (!IsOrderType(otherType)) return false;
        if (teamTest && otherType == t) return true;
        const int otherClass = ConflictClass(otherType);
        if (personTest && (otherClass & 2) && otherTarget == target) return true;
        // A place clash needs a faction-class order on at least one side. Two plain place orders,
        // both of class 4, may share a place, but an order of class 4 at a faction's base place
        // clashes with one of class 8 aimed at that faction.
        if (placeTest && (otherClass & 12) && ((cls | otherClass) & 8) &&
            ConcernedPlace(otherType, otherTarget) == concerned)
            return true;
        return false;
    };
    for (uint32_t s : context.subordinates) {
        CPerson& p = GetAnyPersonById(static_cast<int>(s));
        if (static_cast<int>(s) == static_cast<int>(context.row.person)) continue;
        // These are jobs already under way, as opposed to the rows below, which are still being
        // planned. The person of this row is skipped, since his own order is the one being
        // replaced.
        if (p.GetJobStatus() != 1 && p.GetJobStatus() != 2) continue;
        if (conflicts(static_cast<uint32_t>(p.GetJobType()), static_cast<uint32_t>(p.GetJobTarget()))) return 0;
    }
    for (const OrderAssignmentRecord& r : context.board.rows) {
        if (r.person == context.row.person || !IsOrderType(r.jobType)) continue;
        if (teamTest && r.jobType == t) {
            // Another row with the same team order blocks this one, unless this row has that order
            // too: then both belong to the team and the row passes.
            if (context.row.jobType != t) return 0;
            continue;
        }
        const int otherClass = ConflictClass(r.jobType);
        if (personTest && (otherClass & 2) && r.target == target) return 0;
        if (placeTest && (otherClass & 12) && ((cls | otherClass) & 8) &&
            ConcernedPlace(r.jobType, r.target) == concerned)
            return 0;
    }
    return 1;
}

// Holds the conditions that depend on circumstances and not on one target. It passes kNoTarget to
// the conflict test, so there the person test drops out and the team test is the one that matters
// in a listing.
int IsOrderChoosable(OrderChoiceContext& context, uint32_t t) {
    if (!IsOrderTargetFree(context, t, kNoTarget)) return 0;
    CPerson& person = GetAnyPersonById(static_cast<int>(context.row.person));
    const OrderResources& res = context.board.resources;
    const int home = HomePlace();
    switch (t) {
    case 0:
    case 32:
    case 63:
    case 94:
        for (int s = 0; s < SKILL_COUNT; ++s)
            if (person.GetRawSkillLevel(s) < 4) return 1;
        return 0;
    case 14:
    case 48:
    case 81:
    // Without a buffer the query serves for its count alone.
    case 112: return QueryOfficers(nullptr, 0x40F400u, nullptr, FACTION_NONE, PLACE_NONE) > 0;
    case 22:
    case 55:
    case 87: return ServesNoMaster(person.GetFactionId());
    case kCourtDiplomacy: {
        // Worth sending only while the lord's force has not yet given the
        // court all it can, the same gate its own court diplomacy has; no
        // lord's force, no court to turn to.
        const int force = GetProtagonistLordForce();
        return bIsForceIdInRange(force) && GetForceByIndex(force).GetCourtContribution() < kFullCourtContribution;
    }
    case 69:
        // This order also needs room for more ships in the home fort, and then falls through to
        // the requirements it shares with 71 and 72.
        if (!bIsSeaFortId(home) || GetSeaFortById(home).GetShipsRaw() >= 50000) return 0;
        [[fallthrough]];
    case 71:
    case 72:
        // The counts include the leader. The 3 and 5 here correspond to the 2 and 4 others that
        // ChooseTeamMembers looks for, so the two pairs must be changed together.
        return OwnSeaFortShips(home) >= 1000 && res[RES_WAR_FUNDS] >= 10000 && res[RES_RICE] >= 10000 &&
               FreeBandMembers(context.board, context.row.person) >= (t == 69 ? 3 : 5);
    case 76:
    case 77:
    case 78: {
        std::vector<uint32_t> forts;
        PlaceTargets(t, forts);
        if (forts.empty()) return 0;
        const int band = OwnWaterBand();
        if (t == 77) return band >= 0 && GetWaterBandTable().GetBand(band).CanBuildLargeShips();
        if (t == 78) return band >= 0 && GetWaterBandTable().GetBand(band).CanBuildIronclads();
        return 1;
    }
    case 108:
        return bIsValidFactionId(OrderChoiceMyFaction()) && GetFactionById(OrderChoiceMyFaction()).IsMerchantHouse() &&
               AnyLordWithLoan([](int loan) { return loan < 60000; });
    case 109: return AnyLordWithLoan([](int loan) { return loan != 0; });
    case kPeddling: {
        std::vector<uint32_t> items;
        ItemTargets(context, t, items, nullptr);
        return !items.empty();
    }
    default: return 1;
    }
}

// With ask at 0 it reports whether there is something to choose and leaves the row alone;
// otherwise it opens the dialogue and writes the result into the context's row. An order without a
// target succeeds in both cases.
int ChooseOrderTarget(OrderChoiceContext& context, uint32_t t, int ask) {
    const int kind = TargetKind(t);
    if (kind == 0) return 1;
    if (!ask) {
        std::vector<uint32_t> targets;
        const int n = ListOrderTargets(context, t, targets);
        // A button for changing the target is of use if there are at least two to pick from, while
        // for listing an order one target is enough.
        return context.mode == OrderChoiceContext::kButtons ? (n >= 2) : (n >= 1);
    }
    context.row.target = kNoTarget;
    context.row.secondTarget = kNoTarget;
    if (t == kCourtDiplomacy) {
        context.row.target = kCourtPlace;
        return 1;
    }
    std::vector<uint32_t> targets, seconds;
    const int n = ListOrderTargets(context, t, targets, &seconds);
    if (n == 0) return 0;
    int chosen = -1;
    switch (kind) {
    case 2: {
        std::vector<int32_t> ids(targets.begin(), targets.end());
        const int first = static_cast<int>(targets[0]);
        // The first target alone decides which kind of dialogue opens, so the list is taken to be
        // either all own places or all foreign ones.
        const int dialogKind = GetPlaceById(first).GetOwnerFactionId() == OrderChoiceMyFaction() ? 9 : 8;
        const int place = nChoosePlace(dialogKind, static_cast<uint32_t>(n), ids.data(), nullptr, 0, nullptr, 0);
        if (bIsValidPlaceId(place)) chosen = place;
        break;
    }
    case 3: {
        const int f = nChooseFactionFromList(targets.data(), n, 1360, 0, 0);
        // The answer counts if it is one of the offered ids. Any other value, such as the one for
        // a cancelled list, leaves chosen at -1 and ends in a return of 0.
        if (std::find(targets.begin(), targets.end(), static_cast<uint32_t>(f)) != targets.end()) chosen = f;
        break;
    }
    case 4: {
        const int p = InteractionTalk().ChoosePerson(targets.data(), n, nullptr);
        if (std::find(targets.begin(), targets.end(), static_cast<uint32_t>(p)) != targets.end()) chosen = p;
        break;
    }
    case 6: {
        const int item =
            InteractionTalk().ChooseItemShowing(targets.data(), n, t == kPeddling ? kGoodsColumns : kTreasureColumns);
        if (std::find(targets.begin(), targets.end(), static_cast<uint32_t>(item)) != targets.end()) chosen = item;
        break;
    }
    case 9:
    case 13: {
        std::vector<std::string> names;
        names.reserve(targets.size());
        for (uint32_t id : targets)
            names.push_back(kind == 9 ? GetWaterwayTable().GetZone(static_cast<int>(id)).GetName()
                                      : GetRegionName(static_cast<int>(id)));
        const int k = AskNameMenu(names);
        if (k >= 0 && k < n) chosen = static_cast<int>(targets[static_cast<size_t>(k)]);
        break;
    }
    case 11: {
        // The items are chosen; the target is the chosen item's owner.
        const int item = InteractionTalk().ChooseItemShowing(seconds.data(), n, kTreasureColumns);
        // The position in seconds leads to the owner. With targets {40, 40, 52} and seconds {7, 9,
        // 3}, choosing item 9 finds position 1 and gives target 40 with second target 9. Searching
        // by owner could not tell items 7 and 9 apart.
        const auto at = std::find(seconds.begin(), seconds.end(), static_cast<uint32_t>(item));
        if (at != seconds.end()) {
            chosen = static_cast<int>(targets[static_cast<size_t>(at - seconds.begin())]);
            context.row.secondTarget = static_cast<uint32_t>(item);
        }
        break;
    }
    case 14: {
        const int route = InteractionTalk().ChooseTradeRoute(seconds.data(), n, 1360);
        const auto at = std::find(seconds.begin(), seconds.end(), static_cast<uint32_t>(route));
        if (at != seconds.end()) {
            chosen = static_cast<int>(targets[static_cast<size_t>(at - seconds.begin())]);
            context.row.secondTarget = static_cast<uint32_t>(route);
        }
        break;
    }
    default: break;
    }
    if (chosen < 0) return 0;
    context.row.target = static_cast<uint32_t>(chosen);
    return 1;
}

// ------------------------------------------------------------------ funds

OrderFundsSpec GetOrderFundsSpec(OrderChoiceContext& context, uint32_t t) {
    // Works out what an amount may be drawn from and its limits. What the row already holds is
    // added to what is left if it came from the same stock, since a new amount replaces the old
    // one.
    OrderFundsSpec spec;
    const OrderResources& res = context.board.resources;
    const uint32_t c = context.row.jobType;
    const int f = static_cast<int>(context.row.funds);
    spec.minimum = MinimumFunds(t);
    switch (FundsKind(t)) {
    case 2:
        spec.resource = RES_RICE;
        spec.available = res[RES_RICE] + (IsRiceSaleOrder(c) ? f * 1000 : 0);
        // Limits the sale to whole thousands and to 10 of them. With 4400 left and 3 on the row,
        // 7400 are available and the maximum is 7; with 23500 it is 10.
        spec.maximum = std::min(spec.available / 1000, 10);
        spec.caption = Big5C("賣出糧草數\n(%d～%d)");
        spec.unit = Big5C("千斛");
        break;
    case 4:
        spec.resource = RES_CROSSBOWS;
        spec.available = res[RES_CROSSBOWS] + (c == kCrossbowSale ? f : 0);
        spec.maximum = std::min(spec.available, 100);
        spec.caption = Big5C("賣出強弩數\n(%d～%d)");
        spec.unit = Big5C("副");
        break;
    case 3: {
        const int item = static_cast<int>(context.row.target);
        if (bIsValidItemId(item)) {
            const CProtagonist& hero = GetProtagonistTable();
            // One piece is held back if the protagonist wears the item: of 3 pieces 2 can be sold,
            // and of a single one none. The spec names no resource in this branch, because goods
            // are reserved in the item table.
            const bool worn = hero.GetEquippedWeapon() == item || hero.GetEquippedArmour() == item;
            spec.available = std::max(GetItemById(item).GetCount() - (worn ? 1 : 0), 0);
        }
        spec.maximum = spec.available;
        spec.minimum = 1;
        spec.caption = Big5C("賣出數\n(%d～%d)");
        spec.unit = Big5C("個");
        break;
    }
    default:
        spec.resource = RES_WAR_FUNDS;
        spec.available = res[RES_WAR_FUNDS] + (!IsRiceSaleOrder(c) && c != kCrossbowSale ? f : 0);
        spec.maximum = std::min(spec.available, kBudget);
        spec.caption = Big5C("主命預算\n(%d～%d)");
        spec.unit = Big5C("貫");
        break;
    }
    return spec;
}

// Gives a row without funds the order's minimum, or whatever is left if that is less: a minimum of
// 1000 with 600 in hand gives 600 and leaves 0. Funds that ChangeRowOrder kept are not touched.
// The inner clamp makes a negative stock count as empty. Peddling is left out because its count is
// asked for together with the item.
void TakeDefaultFunds(OrderBoard& board, OrderAssignmentRecord& row) {
    const int m = MinimumFunds(row.jobType);
    if (row.funds != 0 || m == 0 || row.jobType == kPeddling) return;
    OrderResources& res = board.resources;
    if (IsRiceSaleOrder(row.jobType)) {
        const int take = std::min(m * 1000, std::max(res[RES_RICE], 0));
        res[RES_RICE] = std::max(res[RES_RICE] - take, 0);
        row.funds = static_cast<uint32_t>(take / 1000);
    } else if (row.jobType == kCrossbowSale) {
        const int take = std::min(m, std::max(res[RES_CROSSBOWS], 0));
        res[RES_CROSSBOWS] -= take;
        row.funds = static_cast<uint32_t>(take);
    } else {
        const int take = std::min(m, std::max(res[RES_WAR_FUNDS], 0));
        res[RES_WAR_FUNDS] -= take;
        row.funds = static_cast<uint32_t>(take);
    }
}

namespace {

// The row's funds back into the resources (or its items to their owner).
void RefundRow(OrderBoard& board, OrderAssignmentRecord& row) {
    OrderResources& res = board.resources;
    if (row.jobType == kPeddling) {
        if (bIsValidItemId(static_cast<int>(row.target)))
            GetItemById(static_cast<int>(row.target)).AddCount(static_cast<int>(row.funds));
        row.target = kNoTarget;
    } else if (IsRiceSaleOrder(row.jobType)) {
        res[RES_RICE] += static_cast<int>(row.funds) * 1000;
    } else if (row.jobType == kCrossbowSale) {
        res[RES_CROSSBOWS] += static_cast<int>(row.funds);
    } else {
        res[RES_WAR_FUNDS] += static_cast<int>(row.funds);
    }
    // With the amount set to 0, a second refund adds nothing, and ApplyChosenOrder can tell that
    // the old funds were given back.
    row.funds = 0;
}

// The funds taken again after a cancelled change (the reverse of RefundRow).
void RetakeRow(OrderBoard& board, const OrderAssignmentRecord& row) {
    // Works from the saved copy of the row, since the row on the board has already lost its amount
    // by then.
    OrderResources& res = board.resources;
    if (row.jobType == kPeddling) {
        if (bIsValidItemId(static_cast<int>(row.target)))
            GetItemById(static_cast<int>(row.target)).ReduceCount(static_cast<int>(row.funds));
    } else if (IsRiceSaleOrder(row.jobType)) {
        res[RES_RICE] -= static_cast<int>(row.funds) * 1000;
    } else if (row.jobType == kCrossbowSale) {
        res[RES_CROSSBOWS] -= static_cast<int>(row.funds);
    } else {
        res[RES_WAR_FUNDS] -= static_cast<int>(row.funds);
    }
}

}  // namespace

void ChangeRowOrder(OrderBoard& board, int index, uint32_t n) {
    OrderAssignmentRecord& row = board.rows[static_cast<size_t>(index)];
    const uint32_t old = row.jobType;
    if (IsOrderType(old) && (MinimumFunds(old) != 0 || old == kPeddling)) {
        // Funds stay on the row if both orders need some and draw on the same kind: 5000 in money
        // carries over to another order paid in money. Otherwise they go back to the stock,
        // because the number would mean something else under the new order. Peddling is refunded
        // in every case, since its count belongs to one item.
        const bool keep = old != kPeddling && IsOrderType(n) && MinimumFunds(n) != 0 && FundsKind(n) == FundsKind(old);
        if (!keep) RefundRow(board, row);
    }
    if (IsTeamJobType(static_cast<int>(old))) {
        // A team order cannot go on without this row, so every other row with that order is
        // emptied along with it.
        for (OrderAssignmentRecord& r : board.rows)
            if (&r != &row && r.jobType == old) {
                r.jobType = kNoOrder;
                r.funds = 0;
                r.target = kNoTarget;
                r.secondTarget = kNoTarget;
            }
    }
    row.jobType = n;
    // The constructor of OrderChoiceContext reads a peddling row's target as an item id. The
    // target of the previous order must therefore not survive, or it would be taken for goods.
    if (n == kPeddling) row.target = kNoTarget;
}

namespace {

// The team of a team order whose target was just chosen for the row.
int ChooseTeamMembers(OrderBoard& board, int index, const OrderAssignmentRecord& before) {
    OrderAssignmentRecord& row = board.rows[static_cast<size_t>(index)];
    const uint32_t t = row.jobType;
    if (before.jobType == t ||
        (IsOrderType(before.jobType) && GetJobTypeTeamSize(Job(before.jobType)) == GetJobTypeTeamSize(Job(t)))) {
        // A new target for the same order leaves the team as it is. The members are the rows whose
        // secondTarget names this leader, and they get the new target too.
        for (OrderAssignmentRecord& r : board.rows)
            if (r.secondTarget == row.person && &r != &row) {
                r.jobType = t;
                r.target = row.target;
            }
        row.secondTarget = row.person;
        return 1;
    }
    // The number of others beside the leader.
    const size_t needed = t == 69 ? 2 : 4;
    std::vector<uint32_t> candidates;
    for (const OrderAssignmentRecord& r : board.rows) {
        if (r.person == row.person) continue;
        const int cls = GetAnyPersonById(static_cast<int>(r.person)).GetClass();
        if (cls >= 19 && cls <= 22 && (!IsOrderType(r.jobType) || r.secondTarget == row.person))
            candidates.push_back(r.person);
    }
    std::vector<uint32_t> chosen = candidates;
    // If there are no more candidates than places, all of them join without a question.
    if (candidates.size() > needed) {
        chosen.clear();
        // Asks again until exactly the needed number is marked, so closing the list early brings
        // it up once more. Nothing on the board has been written at this point, which lets the
        // caller undo a 0 by restoring one row.
        while (chosen.size() != needed) {
            // A shell request ends the choice as a cancel would.
            if (!CheckNoShellRequest()) return 0;
            g_MessageText.SetNumberArg(static_cast<uint32_t>(needed), 0);
            Says(board.advisor, 15013);
            InteractionTalk().Close();
            // The dialogue reports its choice through marks. The clamp keeps a negative or
            // oversized result from reaching past the vector when the ids are copied out.
            std::vector<uint32_t> marks(candidates.size() + 1, 0);
            std::vector<uint32_t> ids = candidates;
            CPersonListParams params;
            const int n = nChoosePersonWithColumns(ids.data(), static_cast<int>(ids.size()), marks.data(),
                                                   static_cast<uint32_t>(needed), &params, Big5C("人物一覽"), nullptr,
                                                   nullptr, 0, 0, 0);
            chosen.assign(marks.begin(), marks.begin() + std::clamp(n, 0, static_cast<int>(marks.size())));
        }
    }
    const uint32_t old = before.jobType;
    for (OrderAssignmentRecord& r : board.rows)
        if (&r != &row && IsOrderType(old) && r.jobType == old) {
            r.jobType = kNoOrder;
            r.funds = 0;
            r.target = kNoTarget;
            r.secondTarget = kNoTarget;
        }
    // The leader names himself as second target and his members name him as well. Comparing
    // secondTarget with person is how GetRowButtonStates tells the leader's row from the others.
    row.secondTarget = row.person;
    for (OrderAssignmentRecord& r : board.rows)
        if (std::find(chosen.begin(), chosen.end(), r.person) != chosen.end()) {
            r.jobType = t;
            r.target = row.target;
            r.secondTarget = row.person;
        }
    return 1;
}

}  // namespace

namespace {

// The target choice of the row whose order was `before` until now.
int ChooseRowTargetAfter(OrderBoard& board, int index, const OrderAssignmentRecord& before) {
    OrderAssignmentRecord& row = board.rows[static_cast<size_t>(index)];
    const uint32_t t = row.jobType;
    if (!IsOrderType(t) || IsTrainingOrder(t)) return 0;
    const OrderAssignmentRecord current = row;
    int chosen;
    uint32_t target, second;
    {
        // The inner block ends the context before the row is written and before EnterRowFunds
        // builds one of its own. The destructor settles the reserved goods, so two contexts for
        // one peddling row must not overlap.
        OrderChoiceContext context(board, static_cast<int>(row.person), OrderChoiceContext::kTarget);
        chosen = ChooseOrderTarget(context, t, 1);
        target = context.row.target;
        second = context.row.secondTarget;
        if (chosen && t == kPeddling) {
            // The old item's count stays with its owner; the new one is
            // reserved by the funds entry.
            context.heldCount = 0;
        }
    }
    if (!chosen) return 0;
    // The old count belonged to the previous item, so it must not be carried over to the new one.
    if (t == kPeddling) row.funds = 0;
    row.target = target;
    row.secondTarget = second;
    if (IsTeamJobType(static_cast<int>(t)) && !ChooseTeamMembers(board, index, before)) {
        row = current;
        return 0;
    }
    // Comes after the target is stored, because GetOrderFundsSpec takes the item whose count
    // limits the amount from the row's target.
    if (t == kPeddling) EnterRowFunds(board, index);
    return 1;
}

}  // namespace

int ChooseRowTarget(OrderBoard& board, int index) {
    // The order itself does not change here, so the copy has the same job type as the row. That
    // makes ChooseTeamMembers keep an existing team.
    const OrderAssignmentRecord before = board.rows[static_cast<size_t>(index)];
    return ChooseRowTargetAfter(board, index, before);
}

// Applies the order chosen from the order list; 0 when its target choice
// was cancelled and the row is as before.
int ApplyChosenOrder(OrderBoard& board, int index, uint32_t n) {
    const OrderAssignmentRecord saved = board.rows[static_cast<size_t>(index)];
    if (n == saved.jobType) return 1;
    // The new order is put on the row first, since the target choice reads it from there. The
    // saved row goes along so that the order before the change is still known.
    ChangeRowOrder(board, index, n);
    OrderAssignmentRecord& row = board.rows[static_cast<size_t>(index)];
    if (n == kNoOrder || IsTrainingOrder(n)) {
        row.target = kNoTarget;
    } else if (!ChooseRowTargetAfter(board, index, saved)) {
        board.rows[static_cast<size_t>(index)].jobType = saved.jobType;
        // Funds are taken again only if ChangeRowOrder gave them back, which shows as 0 on the
        // row. If they stayed there, they are still missing from the stock, and a second deduction
        // would charge them twice.
        if (saved.funds != 0 && board.rows[static_cast<size_t>(index)].funds == 0) RetakeRow(board, saved);
        board.rows[static_cast<size_t>(index)] = saved;
        return 0;
    }
    // Default funds come after the target has been accepted, so a cancelled choice has none to
    // give back.
    TakeDefaultFunds(board, board.rows[static_cast<size_t>(index)]);
    return 1;
}

int EnterRowFunds(OrderBoard& board, int index) {
    OrderAssignmentRecord& row = board.rows[static_cast<size_t>(index)];
    OrderChoiceContext context(board, static_cast<int>(row.person), OrderChoiceContext::kFunds);
    const OrderFundsSpec spec = GetOrderFundsSpec(context, row.jobType);
    if (!spec.CanChoose()) {
        row.funds = static_cast<uint32_t>(spec.minimum);
        // The destructor reserves heldCount, so it has to match the amount just put on the row.
        // With a single piece left, minimum and maximum are both 1 and that piece is taken without
        // a question.
        if (row.jobType == kPeddling) context.heldCount = spec.minimum;
        return 0;
    }
    const std::string caption = g_FormatRing.Format(spec.caption, spec.minimum, spec.maximum);
    const int result = InteractionTalk().AskAmount(spec.minimum, spec.maximum, spec.unit, caption.c_str());
    // Leaving without an amount keeps the row's funds, and heldCount is unchanged, so the
    // destructor reserves the same goods as before.
    if (result == -1 || result == 0) return 0;
    if (spec.resource != RES_NONE) {
        const int used = spec.resource == RES_RICE ? result * 1000 : result;
        // The available amount already includes what the row held, so this replaces the old
        // deduction. With 6000 left and 4000 on the row 10000 are available; entering 7000 leaves
        // 3000.
        board.resources[spec.resource] = std::max(spec.available - used, 0);
    }
    row.funds = static_cast<uint32_t>(result);
    if (row.jobType == kPeddling) context.heldCount = result;
    return 1;
}

void GetRowButtonStates(OrderBoard& board, int index, bool& order, bool& target, bool& funds) {
    const OrderAssignmentRecord& row = board.rows[static_cast<size_t>(index)];
    const uint32_t t = row.jobType;
    // In a team the leader's row alone can be changed. A member's row gets all three buttons
    // switched off, because the order, target and team are set from the leader's.
    order = !IsTeamJobType(static_cast<int>(t)) || row.secondTarget == row.person;
    target = false;
    funds = false;
    if (!IsOrderType(t) || !order) return;
    if (IsTrainingOrder(t)) {
        target = true;
    } else if (TargetKind(t) != 0) {
        OrderChoiceContext context(board, static_cast<int>(row.person), OrderChoiceContext::kButtons);
        target = ChooseOrderTarget(context, t, 0) != 0;
    }
    OrderChoiceContext context(board, static_cast<int>(row.person), OrderChoiceContext::kButtons);
    context.row = row;
    funds = GetOrderFundsSpec(context, t).CanChoose();
}

std::string GetRowOrderText(const OrderAssignmentRecord& row) {
    if (!IsOrderType(row.jobType)) return Big5("無");
    const JobTypeRecord& job = Job(row.jobType);
    // The length is bounded by the field size, so a name that fills the array without a terminator
    // is not read past its end.
    return std::string(job.name, strnlen(job.name, sizeof job.name));
}

std::string GetRowTargetText(const OrderAssignmentRecord& row) {
    if (!IsOrderType(row.jobType)) return std::string();
    // A training row keeps a skill index in target instead of a place or person, so it is dealt
    // with before the general lookup. No valid index means free training.
    if (IsTrainingOrder(row.jobType))
        return bIsValidSkillIndex(static_cast<int>(row.target))
                   ? std::string(GetSkillLabel(static_cast<int>(row.target)))
                   : Big5("自由");
    if (TargetKind(row.jobType) == 0 || row.target == kNoTarget) return std::string();
    return GetJobTargetName(static_cast<int>(row.jobType), static_cast<int>(row.target),
                            static_cast<int>(row.secondTarget));
}

std::string GetRowFundsText(const OrderAssignmentRecord& row) {
    const uint32_t t = row.jobType;
    // Stands before the minimum test, so the number of goods is shown whatever minimum the job
    // table gives for peddling.
    if (t == kPeddling) return g_FormatRing.Format(Big5C("%d個"), row.funds);
    if (!IsOrderType(t) || MinimumFunds(t) == 0) return std::string();
    if (IsRiceSaleOrder(t)) return g_FormatRing.Format(Big5C("%3d千斛"), row.funds);
    if (t == kCrossbowSale) return g_FormatRing.Format(Big5C("%4d挺"), row.funds);
    return g_FormatRing.Format(Big5C("%5d貫"), row.funds);
}

// ----------------------------------------------------------------- policy

std::vector<int> GetOfferedPolicies(int kind) {
    // The numbers are the policy codes ApplyOrderPolicy branches on: 0 is training, 1 trade and 2
    // armament. A pair not offered here has no branch there that would assign an order.
    switch (kind) {
    case FACTION_KIND_FORCE: return {0, 1, 2};
    case FACTION_KIND_MERCHANT_HOUSE: return {0, 1};
    case FACTION_KIND_MOUNTAIN_BAND:
    case FACTION_KIND_WATER_BAND: return {0, 2};
    default: return {0};
    }
}

// Fills the rows that have no order yet, from the top down, and leaves existing orders alone. It
// works on local copies of funds, rice and crossbows that each assignment reduces, and writes them
// back at the end. The other totals are forecasts that steer the choice and are not stored.
void ApplyOrderPolicy(OrderBoard& board, int policy) {
    const int kind = GetFactionKind(OrderChoiceMyFaction());
    OrderResources& res = board.resources;
    int F = res[RES_WAR_FUNDS], R = res[RES_RICE], C = res[RES_CROSSBOWS];
    const int S = res[RES_SOLDIERS], H = res[RES_HORSES];
    const int home = HomePlace();
    const int homeTraining = bIsValidPlaceId(home) ? GetPlaceById(home).GetTraining() : 0;
    auto held = [&](uint32_t type) {
        int n = 0;
        for (const OrderAssignmentRecord& r : board.rows) n += r.jobType == type;
        return n;
    };
    // Running totals of the armament policy.
    int rice = 0, crossbows = C, horses = H, recruits = 0, training = 0, small = 0, large = 0, iron = 0;
    if (kind == FACTION_KIND_FORCE) {
        // Orders already on the board count with their expected yield, so the policy does not
        // order the same supply twice. Two rows with order 6 add 16000 to the rice on hand.
        rice = R + 8000 * held(6);
        crossbows = C + 60 * held(8);
        horses = H + 120 * held(7);
        recruits = 500 * held(11);
        training = 10 * held(10);
    } else if (kind == FACTION_KIND_MOUNTAIN_BAND) {
        rice = R + 26000 * held(33) + 10000 * held(38);
        recruits = 500 * held(45);
        training = 10 * held(44);
    } else if (kind == FACTION_KIND_WATER_BAND) {
        rice = R + 26000 * held(64);
        small = 330 * held(76);
        large = 2 * held(77);
        iron = held(78);
        training = 10 * held(75);
    }
    const int band = OwnWaterBand();
    // ReadOrderResources does not fill RES_SOLDIERS for a sea fort, so the water band branches
    // read the soldiers from the place itself.
    const int fortSoldiers = bIsValidPlaceId(home) ? GetPlaceById(home).GetSoldiers() : 0;
    for (OrderAssignmentRecord& row : board.rows) {
        if (IsOrderType(row.jobType) || row.jobType == 142) continue;
        row.target = kNoTarget;
        row.secondTarget = kNoTarget;
        row.funds = 0;
        // Writes the order to the row without touching the stock. Each call that costs something
        // must therefore be paired with its own deduction from F, R or C.
        auto give = [&](uint32_t type, int funds, int target = kNoTarget) {
            row.jobType = type;
            row.funds = static_cast<uint32_t>(funds);
            row.target = static_cast<uint32_t>(target);
        };
        if (policy == 0) {
            give(GetTrainingOrderOfKind(kind), 0);
            continue;
        }
        if (!bIsPersonId(static_cast<int>(row.person)) || row.person >= 1000) continue;
        CPerson& p = GetPerson(static_cast<int>(row.person));
        const int base = p.GetBaseClass();
        if (policy == 1) {
            if (kind == FACTION_KIND_FORCE) {
                // With 35000 in hand the first row leaves 25000 and the second 15000; the third
                // then finds too little and moves on to the rice test.
                if (base > 1 && F >= 20000) {
                    give(2, kBudget);
                    F -= kBudget;
                } else if (R < (S + 10000) * 3) {
                    give(0, 0);
                } else {
                    give(1, 10);
                    R -= 10000;
                }
            } else if (kind == FACTION_KIND_MERCHANT_HOUSE) {
                // A row sells 100 crossbows if there are that many, otherwise buys with order 98
                // if money allows, otherwise trains. Starting from 250, two rows sell and the
                // third finds 50.
                if (C < 100) {
                    if (F >= 20000) {
                        give(98, kBudget);
                        F -= kBudget;
                    } else {
                        give(94, 0);
                    }
                } else {
                    give(99, 100);
                    C -= 100;
                }
            }
            continue;
        }
        if (kind == FACTION_KIND_FORCE) {
            // The order of the branches is the order of need, and the raised forecasts move the
            // next row along. With 3000 soldiers and 4000 rice the first row gets order 6, which
            // lifts the forecast to 12000 against a need of 6000, so the next row looks at
            // crossbows.
            if (rice < 2 * S && F >= 20000) {
                give(6, kBudget), F -= kBudget, rice += 8000;
            } else if (crossbows < S && F >= 20000) {
                give(8, kBudget), F -= kBudget, crossbows += 60;
            } else if (horses < S && F >= 20000) {
                give(7, kBudget), F -= kBudget, horses += 120;
            } else if (S + recruits < 40000 && F >= 20000 && base > 2) {
                give(11, kBudget, home), F -= kBudget, recruits += 500;
            } else if (homeTraining + training < 90 && base > 1) {
                give(10, 0, home), training += 10;
            } else {
                give(0, 0);
            }
        } else if (kind == FACTION_KIND_MOUNTAIN_BAND) {
            // Persons of base class 4 and up cover a lack of rice with an order that costs
            // nothing. The paid order comes second, for the others.
            if (rice < 2 * S && base > 3) {
                give(38, 0), rice += 10000;
            } else if (rice < 2 * S && F >= 20000) {
                give(33, kBudget), F -= kBudget, rice += 26000;
            } else if (S + recruits < 40000 && F >= 20000 && base > 3) {
                give(45, kBudget, home), F -= kBudget, recruits += 500;
            } else if (homeTraining + training < 90) {
                give(44, 0, home), training += 10;
            } else {
                give(32, 0);
            }
        } else if (kind == FACTION_KIND_WATER_BAND) {
            if (rice < 2 * fortSoldiers && F >= 20000) {
                give(64, kBudget), F -= kBudget, rice += 26000;
            } else if ((large + iron) * 100 + small + fortSoldiers < 40000 && F >= 20000) {
                const bool ironclads = band >= 0 && GetWaterBandTable().GetBand(band).CanBuildIronclads();
                const bool larges = band >= 0 && GetWaterBandTable().GetBand(band).CanBuildLargeShips();
                // Tries the strongest ship first. It takes both a base class high enough and a
                // band able to build it; without a valid band both flags are false and small ships
                // remain.
                if (base >= 5 && ironclads) give(78, kBudget, home), iron += 1;
                else if (base >= 4 && larges) give(77, kBudget, home), large += 2;
                else give(76, kBudget, home), small += 330;
                F -= kBudget;
            } else if (homeTraining + training < 90) {
                give(75, 0, home), training += 10;
            } else {
                give(63, 0);
            }
        }
    }
    res[RES_WAR_FUNDS] = F;
    res[RES_RICE] = R;
    res[RES_CROSSBOWS] = C;
}

// ---------------------------------------------------------------- booking

int BookOrders(OrderBoard& board) {
    if (!Asks(board.advisor, board.AnyOrder() ? 15058 : 15059)) return 0;
    // Reservations are undone before any job starts. From here on the count to peddle is carried
    // by the row's funds, which are passed to the job.
    board.items.Restore();
    const int faction = OrderChoiceMyFaction();
    for (const OrderAssignmentRecord& row : board.rows) {
        if (!IsOrderType(row.jobType)) continue;
        const int person = static_cast<int>(row.person);
        if (!bIsPersonId(person)) continue;
        // A training row has its skill in target, so that value is what goes along as the second
        // target too. For other orders it is the item, the route or the team leader.
        const uint32_t second = IsTrainingOrder(row.jobType) ? row.target : row.secondTarget;
        const int leader = IsTeamJobType(static_cast<int>(row.jobType)) && row.secondTarget != kNoTarget
                               ? static_cast<int>(row.secondTarget)
                               : PERSON_NONE;
        CPerson& p = GetPerson(person);
        p.StartJobFromProtagonist(static_cast<int>(row.jobType), static_cast<int>(row.target), static_cast<int>(second),
                                  faction, leader, static_cast<int>(row.funds));
        // The output is computed from the person id alone, so the job has to be started first. The
        // result is capped at 60000 before it is stored.
        p.SetJobResult(std::min(ComputeJobOutput(person), 60000));
        SetJobTerm(person);
    }
    InteractionTalk().Close();
    return 1;
}

// ----------------------------------------------------------------- notes

void ShowConveyOrdersNotes(int advisor, const uint32_t* persons, int count) {
    CPerson& hero = OrderChoiceHero();
    const int status = hero.GetJobStatus();
    const int type = hero.GetJobType();
    if ((status == 1 || status == 2) && IsAttackJobType(type)) {
        int superior = hero.GetSuperiorId();
        // Without a usable superior the head of the force his faction serves is named instead, and
        // PERSON_NONE if there is no such force.
        if (!bIsPersonId(superior) || superior >= 1000) {
            const int master = GetFactionById(OrderChoiceMyFaction()).GetMasterForce();
            superior = bIsValidFactionId(master) ? GetFactionById(master).GetHeadId() : PERSON_NONE;
        }
        g_MessageText.SetPersonArg(static_cast<uint32_t>(superior), 2);
        const uint32_t target = static_cast<uint32_t>(hero.GetJobTarget());
        // The attack orders differ in what their target is, a place, a country or an affiliation,
        // so each group sets its own text argument and message.
        switch (type) {
        case 28:
        case 61:
        case 92:
            g_MessageText.SetPlaceArg(target, 0);
            Says(advisor, 15051);
            break;
        case 29:
            g_MessageText.SetCountryArg(target, 0);
            Says(advisor, 15052);
            break;
        case 30:
        case 62:
        case 93:
            g_MessageText.SetAffiliationArg(target, 0);
            Says(advisor, 15053);
            break;
        default: break;
        }
    }
    for (int i = 0; i < count; ++i)
        if (GetAnyPersonById(static_cast<int>(persons[i])).bIsIll()) {
            // One remark covers any number of sick persons, so the loop ends at the first.
            Says(advisor, 15054);
            break;
        }
}

int ListFreeSubordinates(int place, std::span<uint32_t> out) {
    return QuerySubordinates(GetProtagonistId(), out, (1u << 12) | (1u << 13) | (1u << 15), nullptr, place, 7);
}

int RunOrderPolicy(OrderBoard& board, int policy) {
    // With no free row left, the policy offers to start over; otherwise it fills the gaps and
    // existing orders stay. The bound of 142 counts rows with that type as set, in line with
    // ApplyOrderPolicy, which skips them. An empty board is not treated as full and asks nothing.
    bool allSet = !board.rows.empty();
    for (const OrderAssignmentRecord& r : board.rows) allSet = allSet && r.jobType <= 142;
    if (allSet) {
        if (!Asks(board.advisor, 15057)) return 0;
        board.resources = ReadOrderResources();
        // Restore has to come before Take. Take drops the old snapshot and saves the present
        // counts, so the other way round the reserved goods would be lost for good.
        board.items.Restore();
        board.items.Take();
        // Keeps the person and resets everything else, which is what makes the row count as free
        // in ApplyOrderPolicy.
        for (OrderAssignmentRecord& r : board.rows) r = OrderAssignmentRecord{r.person};
    }
    ApplyOrderPolicy(board, policy);
    return 1;
}
