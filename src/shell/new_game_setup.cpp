/*
 * Turns a loaded scenario into a playable start for the chosen protagonist. SetUpNewGameWorld runs
 * the steps in order: money and equipment, class gifts, titles and skills, then persons, towns,
 * items, factions and trade routes. The steps share no parameters beyond hero, class and faction;
 * they read and write the global tables, and the filters given to the queries find their faction
 * in g_setUpFaction. Steps that depend on his class or faction run before the late release from
 * service, which resets classes above 23 to 0.
 */
#include "shell/new_game_setup.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "shell/game_shell.h"
#include "shell/persons_start.h"
#include "shell/system_file.h"
#include "world/careers.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/place_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/region_table.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

// Gold in tens, indexed by class 0..23; GetStartingGold multiplies by ten and uses entry 0 for
// classes outside the table.
constexpr int kStartingGold[24] = {20,  20,  40, 60, 80,  100, 120, 140, 160, 20,  80,  100,
                                   120, 160, 20, 80, 100, 120, 160, 20,  80,  100, 120, 160};

// The preset values of the recommended persons in scenario 1.
struct PresetPerson {
    // The position in each array is the index handed to SetBaseAbility and SetSkillLevel, so the
    // order of the numbers matters.
    int id;
    uint8_t abilities[5];
    uint8_t skills[16];
};
constexpr PresetPerson kPresets[] = {
    {279, {83, 71, 31, 62, 77}, {2, 1, 3, 4, 2, 2, 2, 2, 2, 0, 0, 1, 0, 1, 1, 0}},
    {740, {41, 96, 20, 67, 82}, {2, 1, 1, 0, 2, 4, 3, 3, 0, 2, 1, 0, 3, 0, 0, 1}},
    {517, {80, 56, 88, 96, 93}, {3, 2, 3, 1, 0, 1, 3, 1, 3, 4, 3, 3, 2, 4, 2, 0}},
    {549, {34, 62, 64, 71, 83}, {0, 0, 0, 3, 0, 2, 0, 2, 2, 0, 3, 4, 2, 4, 2, 2}},
    {587, {57, 90, 10, 75, 58}, {4, 1, 2, 0, 3, 3, 2, 4, 0, 0, 1, 2, 2, 0, 0, 3}},
};

// Looks the protagonist up afresh on each call and does not check the id. SetUpNewGameWorld tests
// bIsOfficerId first; other callers need a protagonist who is an officer.
COfficer& Hero() { return GetPersonTable().GetOfficer(g_Shell.nGetProtagonistId()); }

uint32_t OnlyGradeOne(CItem& item) { return item.GetGrade() == 1 ? 1 : 0; }

// The lowest-grade free item of the kinds, else a random free item of grade
// 1 (whose count becomes 1); ITEM_NONE when there is neither.
int PickStartingItem(uint32_t low, uint32_t high) {
    // One slot per item, so the list has room for the whole item table. Only the first n entries
    // mean anything after a query.
    std::vector<uint32_t> ids(ITEM_COUNT);
    int n = QueryItems(ids, low, high | 0x80000000u, nullptr, PERSON_NONE);
    if (n > 0) {
        // The sort is stable, so among items of equal grade the first in query order is taken.
        // This path leaves the item's count as it was, unlike the fallback below.
        std::stable_sort(ids.begin(), ids.begin() + n, [](uint32_t a, uint32_t b) {
            return GetItemById(static_cast<int>(a)).GetGrade() < GetItemById(static_cast<int>(b)).GetGrade();
        });
        return static_cast<int>(ids[0]);
    }
    n = QueryItems(ids, low, high, OnlyGradeOne, PERSON_NONE);
    if (n <= 0) return ITEM_NONE;
    // Mixes the list with n swaps of two random positions, after which the first entry serves as
    // the random pick.
    for (int i = 0; i < n; ++i) std::swap(ids[Rand(static_cast<uint16_t>(n))], ids[Rand(static_cast<uint16_t>(n))]);
    GetItemById(static_cast<int>(ids[0])).SetCount(1);
    return static_cast<int>(ids[0]);
}

void EquipStartingWeapon(COfficer& hero) {
    // Weapon kinds 0..5 pick one bit each, counting down: kind 0 gives 0x8000, kind 2 gives
    // 0x2000, kind 5 gives 0x400. Any other value leaves him without a starting weapon. Armour
    // uses the next bit down, 0x200.
    const int w = hero.GetWeapon();
    if (w < 0 || w > 5) return;
    const int item = PickStartingItem(0, 0x8000u >> w);
    if (item != ITEM_NONE) GetProtagonistTable().SetEquippedWeapon(item);
}

void EquipStartingArmour() {
    const int item = PickStartingItem(0, 0x200);
    if (item != ITEM_NONE) GetProtagonistTable().SetEquippedArmour(item);
}

// The two 9-byte name copies of the protagonist state: at most 8 bytes,
// never half of a double-byte character.
void CopyName(char (&to)[9], const std::string& from) {
    // Walks whole characters: a byte from 0x81 up starts a two-byte one. After seven single bytes
    // a double-byte character would need nine, so the copy stops at seven. A lead byte with
    // nothing after it is dropped too.
    size_t n = 0;
    while (n < from.size() && n < 8) {
        const size_t step = static_cast<uint8_t>(from[n]) >= 0x81 ? 2 : 1;
        if (n + step > 8 || n + step > from.size()) break;
        n += step;
    }
    // Clearing all nine bytes first guarantees the terminator, since at most eight are copied over
    // them.
    std::fill(std::begin(to), std::end(to), '\0');
    std::copy_n(from.data(), n, to);
}

// The kind of workshop next to the protagonist's home that his class brings.
void SetHomeWorkshopByClass(int cls) {
    // Pairs of class and workshop kind. A class that is not listed leaves byte23 unchanged.
    static constexpr int kKinds[][2] = {{34, 1}, {40, 2}, {39, 3}, {31, 4}, {27, 5}};
    for (const auto& k : kKinds)
        if (k[0] == cls) GetProtagonistTable().State().byte23 = static_cast<uint8_t>(k[1]);
}

// A merchant master whose house holds a region's guild seat starts knowing
// the guild's ways.
void NoteGuildSeat(int faction) {
    for (int region = 0; region < REGION_COUNT; ++region)
        if (GetRegionTable().GetGuildFactionId(region) == faction) {
            // The flag does not depend on the region, so the first seat found settles it and the
            // search ends.
            GetProtagonistTable().SetFlag54(42, 1);
            return;
        }
}

// Handles the classes that start with more than gold and equipment. It has to see the class he was
// chosen with, so the caller passes the value read before any release from service.
void ApplyClassStart(COfficer& hero, int cls) {
    CProtagonist& state = GetProtagonistTable();
    if (cls == 34) {
        state.nAddHallSize(1);
        state.nAddDisciples(1000 + Rand(100));
    }
    SetHomeWorkshopByClass(cls);
    if (cls == 39) {
        state.State().values[1] = 30;
        static constexpr int kItems[4][2] = {{295, 8}, {294, 5}, {292, 3}, {297, 2}};
        // AddCount raises whatever the item already has, while the SetGoodsCount calls for class
        // 40 replace the amount.
        for (const auto& it : kItems) GetItemById(it[0]).AddCount(it[1]);
    } else if (cls == 40) {
        state.SetGunpowderExperience(100);
        state.SetIronworkExperience(100);
        state.SetBladeCraftExperience(300);
        state.SetCrossbowCraftExperience(300);
        state.State().values[0] = 30;
        state.SetGoodsCount(69, 5);
        state.SetGoodsCount(66, 5);
        state.SetGoodsCount(73, 10);
        state.SetGoodsCount(64, 10);
    } else if (cls == 13) {
        NoteGuildSeat(hero.GetFactionId());
    }
}

void ApplyPresets() {
    const int me = g_Shell.nGetProtagonistId();
    for (const PresetPerson& p : kPresets) {
        // If the protagonist is himself one of the five, his abilities and skills stay as they
        // are; only the other four receive preset values.
        if (p.id == me) continue;
        CPerson& person = GetPersonTable().GetAnyPerson(p.id);
        for (int a = 0; a < 5; ++a) person.SetBaseAbility(a, p.abilities[a]);
        for (int k = 0; k < 16; ++k) person.SetSkillLevel(k, p.skills[k]);
    }
}

// Only the towns shown on the map (the first 62) are refilled.
void RefillTownSupplies() {
    for (int id = FIRST_TOWN; id < FIRST_TOWN + 62; ++id) {
        CTown& town = GetPlaceTable().GetTown(id);
        for (int g = 0; g < 100; ++g) town.SetGoodsSupply(g, town.SellsGoods(g) ? 200 : 100);
    }
}

// Brings each unique item the protagonist owns to a count of one. A merchant master (class 13)
// also gives up the ownership, so such items remain in the item table with a count of one but no
// owner.
void FixUniqueItemCounts(int me, int merchantHead) {
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.GetOwner() != me || !item.IsUnique()) continue;
        item.SetCount(1);
        if (merchantHead) item.ClearOwner();
    }
    if (!merchantHead) return;
    // Added after the loop, so that the reset to one cannot wipe out these five pieces.
    for (int id : {26, 75, 157, 158, 202, 246}) GetItemById(id).AddCount(5);
}

// The facility that a class's work keeps in the protagonist's home town goes
// to the townsperson who runs it for him.
void ReassignOwnFacility(COfficer& hero, int cls) {
    const int me = hero.GetId();
    const int home = hero.GetHomePlaceId();
    if (!bIsTownId(home)) return;
    CTown& town = GetTownById(home);
    // Hands a facility over only if the protagonist owns it; one that belongs to somebody else is
    // left alone.
    auto pass = [&](int facility, int to) {
        if (town.GetFacilityOwner(facility) == me) town.SetFacilityOwner(facility, to);
    };
    switch (cls) {
    case 31: pass(10, 1000); break;
    case 32: pass(11, 1070); break;
    case 34: {
        // Class 34 has two facilities, and both go to the same person, chosen by the weapon: 1099
        // for weapon 1, 1071 for the others.
        const int master = hero.GetWeapon() == 1 ? 1099 : 1071;
        pass(19, master);
        pass(8, master);
        break;
    }
    case 39: pass(9, 1096); break;
    case 40: pass(12, 1095); break;
    default: break;
    }
}

// The query filters receive only a place or a person, so the faction they compare with is passed
// here. Set it before each query that uses HeldByFriend or InBranchRegion.
int g_setUpFaction = FACTION_NONE;

// Held by the protagonist's faction or by one it has dealings with.
uint32_t HeldByFriend(CPlace& place) {
    const int owner = place.GetOwnerFactionId();
    if (owner == g_setUpFaction) return 1;
    // The validity test must come first, because a place without an owner has no faction to look
    // up. The relation is read from the owner's side towards the protagonist's faction.
    return bIsValidFactionId(owner) && GetFactionById(owner).GetRelationStatus(g_setUpFaction) != RELATION_NONE ? 1 : 0;
}

// In a region where the protagonist's house keeps a branch.
uint32_t InBranchRegion(CPlace& place) {
    // Looks through the towns for a branch in the same region, so a town without a branch
    // qualifies as soon as a neighbour in its region has one. g_setUpFaction must be a merchant
    // house here, as it is turned into a house index.
    const int region = GetTownById(place.GetPlaceId()).GetRegion();
    const CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(g_setUpFaction));
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
        if (GetTownById(t).GetRegion() == region && house.HasBranchAt(t)) return 1;
    return 0;
}

uint32_t IsHouseContactClass(CPerson& person) {
    const int cls = person.GetClass();
    return cls >= 5 && cls <= 7 ? 1 : 0;
}

// A lord, bandit or pirate knows everything about the castles and forts of
// his own side and of those it deals with.
void RevealFriendlyPlaces(int faction) {
    g_setUpFaction = faction;
    std::vector<uint32_t> ids(PLACE_COUNT);
    const int n = QueryPlaces(ids, 0, HeldByFriend, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY);
    for (int i = 0; i < n; ++i) GetPlaceById(static_cast<int>(ids[i])).SetIntelLevel(3);
}

// A merchant starts with fresh prices in every region where his house trades.
void ResetBranchRegionCounters(int faction) {
    g_setUpFaction = faction;
    std::vector<uint32_t> ids(PLACE_COUNT);
    const int n = QueryTowns(ids, 0, InBranchRegion, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY, REGION_NONE);
    for (int i = 0; i < n; ++i) {
        CTown& town = GetTownById(static_cast<int>(ids[i]));
        town.ResetRicePriceCounter();
        town.ResetHorsePriceCounter();
        town.SetSurveyCounter(3);
    }
}

int LordType(const CForce& force) {
    // A force without a record counts as type 0.
    return force.Record() ? static_cast<int>(force.Record()->word0 & FORCE_LORD_TYPE_MASK) : 0;
}

void SetForcePolicyTargets() {
    for (int i = 0; i < FORCE_COUNT; ++i) {
        CForce& force = GetForceByIndex(i);
        // The country is read from the lord's castle, so a force whose lord is not in a castle
        // keeps its old target.
        if (!force.IsActive() || !bIsCastleId(force.GetLordPlaceId())) continue;
        const int country = GetCastleById(force.GetLordPlaceId()).GetCountryId();
        // Policy 0 aims at the lord's own country and policy 1 at the province containing it.
        // Other policies keep the target they have.
        const int policy = force.GetGrandPolicy();
        if (policy == 0) force.SetGrandPolicyTarget(country);
        else if (policy == 1) force.SetGrandPolicyTarget(GetCountryProvinceById(country));
    }
}

// The lords a band serves take it as their own kind of lord.
void SettleServedLords(int band) {
    for (int i = 0; i < FORCE_COUNT; ++i) {
        CForce& force = GetForceByIndex(i);
        // The relation is read from the band's side. Only lords of type 1 are changed, to type 0;
        // other types stay.
        if (force.IsActive() && GetFactionById(band).GetRelationStatus(ForceIndexToFactionId(i)) == RELATION_SERVES &&
            LordType(force) == 1)
            force.SetLordType(0);
    }
}

// Each lord the protagonist's house serves gets a trading slot and, as its
// contact, the official of class 5..7 whose temper is nearest his.
void AssignHouseContacts(COfficer& hero, int faction) {
    const int house = FactionIdToMerchantHouseIndex(faction);
    CProtagonist& state = GetProtagonistTable();
    std::vector<uint32_t> ids(STATUS_PERSON_COUNT);
    for (int i = 0; i < FORCE_COUNT; ++i) {
        CForce& force = GetForceByIndex(i);
        if (!force.IsActive() || GetFactionById(faction).GetRelationStatus(ForceIndexToFactionId(i)) != RELATION_SERVES)
            continue;
        // Finds the lord's slot or takes a new one. Slots 0..14 are usable; a higher answer means
        // there is no room, and that lord is passed over while the loop goes on, as a later one
        // may already have a slot.
        const int slot = state.nFindOrAddFactionSlot(i);
        if (slot >= 15) continue;
        const int n = QueryPersons(ids, QP_DROP_CLASS0, IsHouseContactClass, ForceIndexToFactionId(i), PLACE_NONE);
        if (n <= 0) {
            // The slot was taken before it was known whether anyone could be the contact, so it is
            // emptied again and the force drops the house as well.
            state.SetFactionSlot(slot, FORCE_NONE);
            force.DropMerchantHouse(house);
            continue;
        }
        const int temper = hero.GetTemperValue();
        // Sorts by distance in temper: with a hero at 50, an official at 47 (distance 3) comes
        // before one at 60 (distance 10). Equal distances keep the query order.
        std::stable_sort(ids.begin(), ids.begin() + n, [temper](uint32_t a, uint32_t b) {
            return std::abs(GetPerson(static_cast<int>(a)).GetTemperValue() - temper) <
                   std::abs(GetPerson(static_cast<int>(b)).GetTemperValue() - temper);
        });
        const int contact = static_cast<int>(ids[0]);
        state.SetPersonListA(slot, contact);
        CPerson& person = GetPerson(contact);
        person.MeetProtagonist();
        // Raises intimacy to at least 50 without lowering it: 30 becomes 50, 70 stays 70.
        person.SetIntimacy(std::max(person.GetIntimacy(), 50));
    }
}

// Sets only the seen marks in the system file; unlike GrantStartingEntry it does not touch the
// protagonist's own catalogue bits.
void MarkOwnedEntriesSeen(int me) {
    std::vector<uint32_t> entries(1200);
    const int n = QueryCatalogueEntries(me, entries, 0x7A000000u, nullptr);
    for (int i = 0; i < n; ++i) g_SystemFile.SetPersonSeen(static_cast<int>(entries[i]), 1);
}

}  // namespace

// Class 8 gives 10 * 160 = 1600. A class such as 34 lies outside the table and gets entry 0, 10 *
// 20 = 200.
int GetStartingGold(int cls) { return 10 * kStartingGold[cls >= 0 && cls < 24 ? cls : 0]; }

// The pairing works both ways, so either of the two may be the protagonist. Everyone else gets
// PERSON_NONE.
int GetProtagonistPartner(int person) {
    if (person == 517) return 659;
    if (person == 659) return 517;
    return PERSON_NONE;
}

// Records an entry in two places: the seen mark in the system file and, if its category is above
// 0, the protagonist's catalogue. Entries out of range are ignored.
void GrantStartingEntry(int entry) {
    if (entry < 0 || entry >= CATALOGUE_COUNT) return;
    g_SystemFile.SetPersonSeen(entry, 1);
    const int category = GetCatalogueCategory(entry);
    if (category > 0) SetProtagonistCatalogueBit(category, entry, 1);
}

// Titles form twelve ladders of four, numbered 4 * ladder + step, with step 0 bringing the largest
// values. Holding title 30 means ladder 7, step 2: counter 16 is set to 100, and entry 831 for the
// step below is granted.
void ApplyTitleLadderBonuses() {
    COfficer& hero = Hero();
    CProtagonist& state = GetProtagonistTable();
    static constexpr uint32_t kWins[4] = {100, 50, 20, 10};
    static constexpr uint32_t kCounterValues[4][4] = {
        {50, 25, 10, 5}, {500, 250, 100, 50}, {200, 100, 50, 25}, {200, 100, 50, 25}};
    static constexpr int kCounters[4] = {6, 16, 1, 0};
    for (int ladder = 0; ladder < 12; ++ladder) {
        int held = -1;
        // Stops at the first title held, so only the best one on each ladder counts.
        for (int step = 0; step < 4 && held < 0; ++step)
            if (hero.HoldsTitle(4 * ladder + step)) held = step;
        if (held < 0) continue;
        // Ladders 0..5 set weapon wins, 6..9 one counter each, and 11 three counters. Ladder 10
        // sets none and brings only entries and goods.
        if (ladder < 6) state.SetWeaponWins(ladder, static_cast<int>(kWins[held]));
        else if (ladder < 10) state.SetCounter(kCounters[ladder - 6], kCounterValues[ladder - 6][held]);
        else if (ladder == 11) {
            static constexpr uint32_t k11[4] = {1000, 500, 200, 100};
            state.SetCounter(11, k11[held]);
            state.SetCounter(12, kWins[held]);
            state.SetCounter(13, kWins[held]);
        }
        for (int step = held + 1; step < 4; ++step) GrantStartingEntry(800 + 4 * ladder + step);
        if (ladder == 11) {
            for (int e : {1071, 1072, 1073, 1074}) GrantStartingEntry(e);
            state.SetGoodsSeen(93, 1);
        } else if (ladder == 10) {
            for (int e : {1093, 1094, 1095, 1096, 1101, 1102}) GrantStartingEntry(e);
            for (int g : {95, 69, 66, 73, 64, 72}) state.SetGoodsSeen(g, 1);
        }
    }
}

void GrantSkillCatalogueEntries() {
    COfficer& hero = Hero();
    // Entries at levels 2, 3 and 4 (0: none).
    struct Row {
        int skill, at2, at3, at4;
    };
    static constexpr Row kRows[] = {{3, 1064, 1065, 1067}, {7, 1077, 0, 1112},    {9, 0, 1087, 1111},
                                    {10, 0, 1108, 0},      {11, 1089, 0, 0},      {12, 1110, 1084, 1085},
                                    {13, 0, 0, 1055},      {14, 1116, 1068, 1069}};
    for (const Row& r : kRows) {
        // Levels add up: skill 12 at level 4 grants 1110, 1084 and 1085, at level 2 only 1110.
        const int level = hero.GetSkillLevel(r.skill);
        if (level >= 2 && r.at2) GrantStartingEntry(r.at2);
        if (level >= 3 && r.at3) GrantStartingEntry(r.at3);
        if (level >= 4 && r.at4) GrantStartingEntry(r.at4);
    }
    // A second entry for skill 13 at level 4; it stands apart because a row holds one entry per
    // level.
    if (hero.GetSkillLevel(13) >= 4) GrantStartingEntry(1107);
    if (hero.GetSkillLevel(7) >= 4) {
        const int faction = hero.GetFactionId();
        const int head = bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
        // The last entry for skill 7 depends on where the faction's head lives: a head at home in
        // place 246 brings entry 1080. Without a valid faction or a head numbered 0..999 nothing
        // is granted.
        if (head >= 0 && head < 1000) {
            static constexpr int kForts[5][2] = {{246, 1080}, {247, 1078}, {252, 1081}, {253, 1082}, {254, 1083}};
            const int place = GetPersonTable().GetAnyPerson(head).GetHomePlaceId();
            for (const auto& f : kForts)
                if (f[0] == place) GrantStartingEntry(f[1]);
        }
    }
}

// Needs the protagonist already chosen in the shell and the scenario's world in the tables. If the
// protagonist is not an officer it returns before changing anything.
void SetUpNewGameWorld() {
    const int me = g_Shell.nGetProtagonistId();
    if (!bIsOfficerId(me)) return;
    COfficer& hero = Hero();
    CProtagonist& state = GetProtagonistTable();
    // Kept in a local because the hero's class may be set to 0 further down, while the steps in
    // between go by the class he started with.
    const int cls = hero.GetClass();

    hero.SetDebuted(1);
    state.SetGold(GetStartingGold(cls));
    state.SetDeposit(0);
    switch (cls) {
    case 31: state.SetStoryFlag(13, 1); break;
    case 34: state.SetStoryFlag(12, 1); break;
    case 39: state.SetStoryFlag(11, 1); break;
    case 40: state.SetStoryFlag(10, 1); break;
    default: break;
    }
    EquipStartingWeapon(hero);
    EquipStartingArmour();
    state.SetHealth(100);
    CopyName(state.State().familyName, hero.GetFamilyName());
    CopyName(state.State().givenName, hero.GetGivenName());
    ApplyClassStart(hero, cls);

    SetUpPersonsForNewGame();
    GrantSkillTechniquesToAll();
    ApplyTitleLadderBonuses();

    state.SetCounter(17, 10 + Rand(30));
    g_World.SetWarBanEndDay(10 + Rand(30));
    // The saltpetre stocks of towns 215 and 235.
    for (int i = 0; i < 2; ++i) state.nAddMonthlyValue(i, 10 + Rand(5));
    state.SetYearState(0);
    GrantSkillCatalogueEntries();

    // The partner of a paired protagonist has known him closely from the
    // start: the partner's intimacy towards him is at least 100.
    const int partner = GetProtagonistPartner(me);
    if (partner != PERSON_NONE) {
        CPerson& p = GetPersonTable().GetAnyPerson(partner);
        p.MeetProtagonist();
        p.SetIntimacy(100);
    }
    if (g_Shell.nGetScenario() == 1) ApplyPresets();
    RefillTownSupplies();
    FixUniqueItemCounts(me, cls == 13);
    if (hero.HasCertificateFlag() && hero.GetSchool() >= 0 && hero.GetSchool() < 30) hero.SetCertified(1);
    ReassignOwnFacility(hero, cls);
    const int faction = hero.GetFactionId();
    // The faction's kind decides which of the following steps apply. They need his original
    // faction, so they come before the release from service.
    const int kind = GetFactionKind(faction);
    if (kind == FACTION_KIND_FORCE || kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND)
        RevealFriendlyPlaces(faction);
    if (kind == FACTION_KIND_MERCHANT_HOUSE) ResetBranchRegionCounters(faction);
    SetForcePolicyTargets();
    if (kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND) SettleServedLords(faction);
    if (kind == FACTION_KIND_MERCHANT_HOUSE) AssignHouseContacts(hero, faction);

    // Classes above 23 leave service and become class 0 once their gifts and faction steps are
    // done. Moving this up would make steps that ask the hero for his class or faction see the
    // changed state.
    if (cls > 23) {
        ReleasePersonFromService(me, 1);
        hero.SetClass(0, 1, 1);
    }
    hero.SetAcquainted(1);
    MarkOwnedEntriesSeen(me);
    CTradeRouteTable& routes = GetTradeRouteTable();
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = routes.GetRoute(r);
        // Routes with an end that is not a town are left without a new cost.
        if (bIsTownId(route.GetTownA()) && bIsTownId(route.GetTownB())) route.ComputeCost(1);
    }
    // Tests the class as it stands now, so a hero who came in with a class above 23 is judged as
    // class 0.
    if (hero.IsClassInLowerFive()) g_World.nRestartCouncilCountdown();
    else g_World.SetCouncilCountdown(255);
}
