// Bands, waterway zones, martial sects and merchant houses on the sample
// world: their records, names, founding and their part of the days.
#include "engine/base.h"
#include "engine/big5.h"
#include "sample_world.h"
#include "ui/message_text.h"
#include "world/faction_tables.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/commandery.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/trade_routes.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using worldtest::SampleWorldTest;

// Adds nothing to the base fixture, but the tests lean on fixed rows of the sample world: house 0
// under 632 with branches at 180, 184 and 188, and bands 0 to 3 of both kinds active. A change to
// the sample data has to be followed by the numbers here.
class Organisations : public SampleWorldTest {};

// Gives the live record, so the tests move the date by writing to it. Its days count from 0: day
// 19 is the twentieth.
WorldHeaderRecord& Header() { return GetWorld().CWorldHeader::Record(); }

// A seed whose next draw passes (or fails) Chance(p).
uint32_t SeedFor(uint32_t p, bool pass) {
    // Finding the seed uses up its draw, so the caller must set the same seed again just before
    // the step under test. The loop has no limit, and p must leave the wanted outcome possible.
    for (uint32_t seed = 1;; ++seed) {
        SetRandomSeed(seed);
        if (Chance(p) == pass) return seed;
    }
}

TEST_F(Organisations, SampleBandsHeadTheirForts) {
    for (int b = 0; b < 4; ++b) {
        CMountainBand& m = GetMountainBandTable().GetBand(b);
        EXPECT_EQ(m.IsActive(), 1);
        // Class 18 marks the head of a mountain band and 23 that of a water band; the founding
        // tests below expect the same classes for new heads.
        EXPECT_EQ(GetPerson(m.GetHeadId()).GetClass(), 18);
        EXPECT_EQ(m.nGetIndex(), b);
        EXPECT_EQ(m.GetObjectKind(), OBJECT_MOUNTAIN_BAND);
        CWaterBand& w = GetWaterBandTable().GetBand(b);
        EXPECT_EQ(w.IsActive(), 1);
        EXPECT_EQ(GetPerson(w.GetHeadId()).GetClass(), 23);
        EXPECT_EQ(w.GetHomePlaceId(), w.GetLeaderPlaceId());
    }
    EXPECT_EQ(GetMountainBandTable().GetBand(0).nGetDominance(), 2);
    EXPECT_EQ(GetMountainBandTable().GetBand(2).nGetDominance(), 1);
    EXPECT_EQ(GetWaterBandTable().GetBand(3).nGetDominance(), 2);
    EXPECT_EQ(GetMountainBandTable().GetBand(4).IsActive(), 0);
    // Names: the row's name with the kind's word after it; the reading is the second text.
    EXPECT_EQ(GetMountainBandTable().GetBand(0).GetNameText(), Big5("翠屏寨"));
    EXPECT_EQ(GetWaterBandTable().GetBand(0).GetNameText(), Big5("舟山水軍"));
    EXPECT_EQ(GetMountainBandTable().GetBand(0).GetNameReading(), Big5("翠屏山"));
    EXPECT_EQ(GetFactionById(FIRST_MOUNTAIN_BAND_FACTION).GetHeadId(), 600);
    // A place names its owner by faction id, which is the first id of the kind plus the band's
    // slot: fort 265 belongs to water band 3.
    EXPECT_EQ(GetPlaceById(246).GetOwnerFactionId(), FIRST_MOUNTAIN_BAND_FACTION);
    EXPECT_EQ(GetPlaceById(265).GetOwnerFactionId(), FIRST_WATER_BAND_FACTION + 3);
}

TEST_F(Organisations, FreeSlotsAndNamesAreFoundFromTheTop) {
    EXPECT_EQ(GetMountainBandTable().FindFreeBand(0), 14);
    // The argument moves the answer down the free slots: 0 gives the last one, 14, and 1 the one
    // before it, 13.
    EXPECT_EQ(GetMountainBandTable().FindFreeBand(1), 13);
    EXPECT_EQ(GetWaterBandTable().nFindFreeBand(0), 14);
    EXPECT_EQ(GetWaterBandTable().nFindByNameIndex(14), 0);
    EXPECT_EQ(GetMerchantHouseTable().nFindFreeHouse(0), 19);
    EXPECT_EQ(GetMartialSectTable().nFindFreeSect(), 29);
    int names[BAND_NAME_COUNT];
    int n = GetWaterBandTable().nListFreeNames(names, BAND_NONE);
    EXPECT_EQ(n, 25);
    // Naming band 0 counts its own name among the free ones, so the list grows from 25 to 26.
    n = GetWaterBandTable().nListFreeNames(names, 0);
    EXPECT_EQ(n, 26);
}

TEST_F(Organisations, WaterBandFoundedFromSeaFort268IsNamedSeven) {
    int head = 284;
    // The home must be set before the founding, because the new band's name follows from the place
    // its head lives in.
    GetPerson(head).SetHomePlace(268);
    int slot = GetWaterBandTable().nFindFreeBand(0);
    CWaterBand& band = GetWaterBandTable().GetBand(slot);
    band.FoundUnderHead(head);
    EXPECT_EQ(band.GetNameIndex(), 7);
    EXPECT_EQ(band.GetHeadId(), head);
    EXPECT_EQ(GetPerson(head).GetFactionId(), FIRST_WATER_BAND_FACTION + slot);
    EXPECT_EQ(GetPerson(head).GetClass(), 23);
    EXPECT_EQ(GetPerson(head).GetVassalStatus(), 0);
    EXPECT_EQ(band.GetPolicy(), 1);
    EXPECT_EQ(band.CanBuildLargeShips(), 0);
    // With 7 taken, the next band from 268 takes 28 or 29.
    int other = 296;
    GetPerson(other).SetHomePlace(268);
    CWaterBand& second = GetWaterBandTable().GetBand(GetWaterBandTable().nFindFreeBand(0));
    second.FoundUnderHead(other);
    EXPECT_TRUE(second.GetNameIndex() == 28 || second.GetNameIndex() == 29) << second.GetNameIndex();
}

TEST_F(Organisations, MountainBandNamesPreferTwelveAndUpAndNeverLoop) {
    // Only 12 and 29 reach the preferred range, so 3 and 5 must not be picked. The twenty tries
    // allow for a pick that varies from call to call.
    const int high[] = {3, 12, 5, 29};
    for (int i = 0; i < 20; ++i) {
        int pick = PickNewMountainBandName(high, 4, 0);
        EXPECT_TRUE(pick == 12 || pick == 29) << pick;
    }
    // No name here reaches 12, so the whole list is open to the pick.
    const int low[] = {2, 7};
    for (int i = 0; i < 20; ++i) {
        int pick = PickNewMountainBandName(low, 2, 0);
        EXPECT_TRUE(pick == 2 || pick == 7) << pick;
    }
    // With no names to choose from, the third argument comes back as the answer.
    EXPECT_EQ(PickNewMountainBandName(nullptr, 0, 9), 9);
    // A founded band takes a free name of 12 or more.
    CMountainBand& band = GetMountainBandTable().GetBand(GetMountainBandTable().FindFreeBand(0));
    band.FoundUnderHead(383);
    EXPECT_GE(band.GetNameIndex(), 12);
    EXPECT_EQ(GetPerson(383).GetClass(), 18);
    EXPECT_EQ(band.GetAssassinCounter(), 0);
}

TEST_F(Organisations, WaterwayRiskDriftsOnTheFirstOfAMonth) {
    struct Case {
        int risk;
        uint32_t chance;
        bool pass;
        int expect;
    };
    // The chance is the distance of the risk from 50, and a passed draw moves the risk 5 towards
    // 50. For 75 the chance is 25 and the risk falls to 70; for 20 it is 30 and the risk rises to
    // 25. A failed draw leaves the risk alone.
    const Case cases[] = {
        {75, 25, true, 70}, {75, 25, false, 75}, {20, 30, true, 25}, {20, 30, false, 20}, {99, 49, true, 94},
    };
    CWaterwayZone& zone = GetWaterwayTable().GetZone(4);
    for (const Case& c : cases) {
        zone.SetRisk(c.risk);
        zone.SetCountdown(0);
        // Seeded right before MonthStep, so that the draw found by SeedFor is the first one the
        // step makes.
        SetRandomSeed(SeedFor(c.chance, c.pass));
        zone.MonthStep();
        EXPECT_EQ(zone.GetRisk(), c.expect) << c.risk << " " << c.pass;
    }
    // At 50 there is no side to drift to, so the test only holds the result within 5 either way.
    zone.SetRisk(50);
    zone.MonthStep();
    EXPECT_GE(zone.GetRisk(), 45);
    EXPECT_LE(zone.GetRisk(), 55);
    // The setter stops at 99, and taking 200 from that stops at 0.
    zone.SetRisk(250);
    EXPECT_EQ(zone.GetRisk(), 99);
    zone.ReduceRisk(200);
    EXPECT_EQ(zone.GetRisk(), 0);
}

TEST_F(Organisations, AZoneWhosePortTheProtagonistsFactionHoldsKeepsItsCountdown) {
    // Person 613 of water band 0 holds sea fort 258, the port of zone 0.
    g_Shell.SetProtagonistId(613);
    GetPlaceTable().SeaFortRows()[0].master = 613;
    CWaterwayZone& zone = GetWaterwayTable().GetZone(0);
    zone.SetRisk(75);
    zone.SetCountdown(0);
    GetPerson(613).SetBaseAbility(0, 30);
    GetPerson(613).SetHomePlace(258);
    // His ability as it counts: the base 30 raised by his best title or item.
    const int ability = GetPerson(613).nGetAbility(0);
    ASSERT_GE(ability, 30);
    zone.MonthStep();
    EXPECT_EQ(zone.GetCountdown(), 2);
    // The division drops the remainder. If his ability counted as 30, the risk would become 75 + 8
    // - 2 = 81, while a drift would have pulled it towards 50.
    EXPECT_EQ(zone.GetRisk(), 75 + 8 - ability / 15);  // no drift
    EXPECT_EQ(GetWaterwayTable().HasZoneOfFaction(FIRST_WATER_BAND_FACTION), 1);
}

std::vector<std::pair<int, int>> g_talks;  // message, waterway argument

TEST_F(Organisations, OnTheTwentiethEveryZoneAboutToCloseTellsThePlayerInTurn) {
    g_Shell.SetProtagonistId(613);
    ASSERT_FALSE(GetPerson(613).bIsInArmy());
    // Countdown 1 marks a zone about to close. Zones 3 and 9 lie apart, so the test also shows
    // that the search goes on after the first one found.
    for (int z = 0; z < WATERWAY_COUNT; ++z) GetWaterwayTable().GetZone(z).SetCountdown(z == 3 || z == 9 ? 1 : 5);
    g_talks.clear();
    // The waterway slot is read inside the callback, because both talks use the same slot and
    // after the update it could hold only the last zone.
    SetWorldNoticeObserver([](int kind, int, int message, int) {
        if (kind == NOTICE_TALK) g_talks.emplace_back(message, static_cast<int>(g_MessageText.GetArg(ARG_WATERWAY, 0)));
    });
    struct Case {
        int day, fastForward;
        // Of the three cases only day 19 without fast forward brings talks. The day before is
        // silent, and so is the twentieth itself while time runs fast.
        std::vector<std::pair<int, int>> talks;
    } cases[] = {{19, 0, {{10017, 3}, {10017, 9}}}, {18, 0, {}}, {19, 1, {}}};
    for (const Case& c : cases) {
        g_talks.clear();
        Header().day = static_cast<uint8_t>(c.day);
        Header().quarter = 0;
        Header().fastForward = static_cast<uint8_t>(c.fastForward);
        GetWaterwayTable().DailyUpdate();
        EXPECT_EQ(g_talks, c.talks) << c.day << "/" << c.fastForward;
    }
    Header().fastForward = 0;
    // The observer is global and this fixture has no TearDown of its own, so the test has to
    // remove it.
    SetWorldNoticeObserver(nullptr);
}

// A new life holds no ship pass: through its first year no zone's pass runs
// out, and the twentieth of each month passes without a warning.
TEST_F(Organisations, ANewLifeHoldsNoShipPassAndHearsNoWarningInItsFirstYear) {
    g_Shell.SetProtagonistId(0);
    ASSERT_FALSE(GetPerson(0).bIsInArmy());
    // Countdown 0 means that no pass is held, which must not be taken for the 1 of a pass about to
    // run out.
    for (int z = 0; z < WATERWAY_COUNT; ++z) EXPECT_EQ(GetWaterwayTable().GetZone(z).GetCountdown(), 0) << z;
    g_talks.clear();
    SetWorldNoticeObserver([](int kind, int, int message, int) {
        if (kind == NOTICE_TALK) g_talks.emplace_back(message, static_cast<int>(g_MessageText.GetArg(ARG_WATERWAY, 0)));
    });
    Header().fastForward = 0;
    Header().quarter = 0;
    for (int month = 0; month < 12; ++month) {
        // These two days stand for the whole month: the first, when the monthly steps fall due,
        // and the twentieth, when a warning would be given.
        for (const int day : {0, 19}) {
            Header().day = static_cast<uint8_t>(day);
            GetWaterwayTable().DailyUpdate();
        }
    }
    SetWorldNoticeObserver(nullptr);
    // The message is built only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(g_talks.empty()) << g_talks.size() << " warnings, the first of zone " << g_talks.front().second;
}

TEST_F(Organisations, ZonesKnowTheirPortsAndNeighbours) {
    // The first sixteen zones and the sea forts run in step, so zone and port can each be found
    // from the other. Zone 16, checked below, has no port owner.
    for (int z = 0; z < 16; ++z) {
        EXPECT_EQ(GetWaterwayTable().GetZone(z).GetPort(), FIRST_SEA_FORT + z);
        EXPECT_EQ(GetWaterwayTable().FindZoneByPort(FIRST_SEA_FORT + z), z);
    }
    CWaterwayZone& zone = GetWaterwayTable().GetZone(0);
    EXPECT_EQ(zone.GetNeighbour(0), 1);
    EXPECT_EQ(zone.GetNeighbour(3), WATERWAY_NONE);
    EXPECT_EQ(GetWaterwayTable().GetZone(1).GetNeighbour(2), WATERWAY_NONE);
    EXPECT_EQ(zone.GetPortOwner(), FIRST_WATER_BAND_FACTION);
    EXPECT_EQ(GetWaterwayTable().GetZone(16).GetPortOwner(), FACTION_NONE);
    EXPECT_EQ(GetWaterwayTable().FindZoneByPort(0), WATERWAY_NONE);
    // An index out of range gives zone 0, so a caller holding a bad index reads and changes that
    // zone. The searches answer WATERWAY_NONE instead.
    EXPECT_EQ(&GetWaterwayTable().GetZone(40), &GetWaterwayTable().GetZone(0));
    EXPECT_EQ(GetWaterwayTable().GetZoneIndex(&zone), 0);
    EXPECT_EQ(GetWaterwayTable().GetZoneIndex(nullptr), WATERWAY_NONE);
}

TEST_F(Organisations, SectTrainingCapsAndClosedMonths) {
    CMartialSect& sect = GetMartialSectTable().GetSect(3);
    sect.SetTrainingValue(65530);
    // 65530 + 10 would pass the end of a 16-bit number; the sum stops at 65534. The setter also
    // turns 65535 into 65534.
    EXPECT_EQ(sect.nAddTrainingValue(10), 65534);
    sect.SetTrainingValue(65535);
    EXPECT_EQ(sect.GetTrainingValue(), 65534);
    sect.SetChallengeClosedMonths(2);
    Header().day = 0;
    Header().quarter = 0;
    // Each call takes one month off: from 2 to 1 the sect stays closed, from 1 to 0 it opens.
    GetMartialSectTable().MonthlyUpdate();
    EXPECT_EQ(sect.IsOpenToChallenge(), 0);
    GetMartialSectTable().MonthlyUpdate();
    EXPECT_EQ(sect.IsOpenToChallenge(), 1);
    // Person 1100 is not accepted as a master and the old one, 627, stays. PERSON_NONE is accepted
    // and leaves the sect free.
    sect.SetMasterId(1100);
    EXPECT_EQ(sect.GetMasterId(), 627);
    sect.SetMasterId(PERSON_NONE);
    EXPECT_EQ(sect.IsFree(), 1);
}

TEST_F(Organisations, SectNameIndicesWithoutARowReadEmptyTexts) {
    CMartialSect& sect = GetMartialSectTable().GetSect(5);
    EXPECT_EQ(sect.GetName(), Big5("恆山派"));
    sect.SetStaticIndex(31);
    EXPECT_EQ(sect.GetNameIndex(), 31);
    EXPECT_EQ(sect.GetName(), "");
    EXPECT_EQ(sect.GetSecondNameText(), "");
    // Index 30 is the protagonist's own sect: his texts.
    std::memcpy(GetProtagonistTable().State().sectName, Big5("自得門").c_str(), Big5("自得門").size());
    sect.SetStaticIndex(30);
    EXPECT_EQ(sect.GetName(), Big5("自得門"));
    // Index 30 has no name row, so code that goes to the record directly must expect null. Only
    // the sect's own getters turn to the protagonist's text.
    EXPECT_EQ(GetSectNameRecord(30), nullptr);
    EXPECT_EQ(GetMartialSectTable().nFindSectByNameIndex(30), 5);
}

TEST_F(Organisations, BranchFundsAndGunsAreCapped) {
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    house.SetBranchFunds(1, 1999000);
    // 1,999,000 + 5,000 would be 2,004,000 and is cut to 2,000,000. The second amount has its own
    // limit of 1,000,000, and taking away more than there is leaves 0.
    house.AddBranchFunds(1, 5000);
    EXPECT_EQ(house.GetBranchFunds(1), 2000000);
    house.SetBranchAmount2(1, 1500000);
    EXPECT_EQ(house.GetBranchAmount2(1), 1000000);
    house.SubBranchFunds(1, 3000000);
    EXPECT_EQ(house.GetBranchFunds(1), 0);
    // Slot 15 lies outside the branches: the write is dropped and the read gives 0.
    house.SetBranchFunds(15, 7);
    EXPECT_EQ(house.GetBranchFunds(15), 0);
    EXPECT_EQ(house.nCountBranches(), 3);
    EXPECT_EQ(house.GetHeadId(), 632);
    EXPECT_EQ(house.GetHomePlaceId(), 180);
    EXPECT_EQ(house.HasBranchAt(184), 1);
    EXPECT_EQ(house.GetBranchManagerAt(188), 634);
    EXPECT_EQ(house.nFindBranchOfManager(633), 1);
    EXPECT_EQ(house.nFindFreeBranch(), 3);
    EXPECT_EQ(house.GetNameText(), Big5("萬利號"));
    uint32_t forces[FORCE_COUNT];
    // Fills the array from the front in order of force and returns how many entries count. The
    // array has room for every force.
    EXPECT_EQ(house.nListClientForces(forces), 1);
    EXPECT_EQ(forces[0], 0u);
    // House 2 deals with lords 0, 1 and 4 (4 also with houses 3 and 4).
    EXPECT_EQ(GetMerchantHouseTable().GetHouse(2).nListClientForces(forces), 3);
    EXPECT_EQ(forces[1], 1u);
    EXPECT_EQ(forces[2], 4u);
}

// A town's shop is a house's main branch; a mere branch makes one only for
// the protagonist's own house, and not while its shopkeeper runs it.
TEST_F(Organisations, TheShopStandsAtAMainBranchOrABranchOfTheProtagonistsHouse) {
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    ASSERT_EQ(house.GetMainBranchPlace(), 180);
    ASSERT_EQ(house.HasBranchAt(184), 1);
    ASSERT_NE(house.GetBranchManagerAt(184), 1094);
    // The slot and the manager are kept from before the loop, because the cases overwrite the
    // manager and the last line puts him back.
    const int branch184 = house.nFindBranchOfTown(184);
    const int manager = house.GetBranchManagerAt(184);
    struct Case {
        const char* name;
        int protagonist;  // 632 heads house 0
        int managerAt184;
        int town, shopTown, shop;
    } cases[] = {
        {"a house's main branch", PERSON_NONE, manager, 180, 1, 1},
        {"another house's branch", PERSON_NONE, manager, 184, 0, 0},
        {"no branch at all", PERSON_NONE, manager, 181, 0, 0},
        {"a branch of his own house", 632, manager, 184, 0, 1},
        {"his branch run by the shopkeeper", 632, 1094, 184, 0, 0},
        {"no branch of his house", 632, manager, 181, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Shell.SetProtagonistId(c.protagonist);
        ASSERT_EQ(GetProtagonistMerchantHouse(), c.protagonist == 632 ? 0 : MERCHANT_HOUSE_NONE);
        house.SetBranchManager(branch184, c.managerAt184);
        ASSERT_EQ(house.GetBranchManagerAt(184), c.managerAt184);
        // The two answers part only for a branch of the protagonist's own house: bIsShopTown still
        // says 0 there, while facility 8 is present.
        EXPECT_EQ(bIsShopTown(c.town), c.shopTown);
        EXPECT_EQ(GetTownById(c.town).HasFacility(8), c.shop);
    }
    house.SetBranchManager(branch184, manager);
}

TEST_F(Organisations, TheProtagonistsHouseVisitsABranchEveryFourDays) {
    int me = 632;
    g_Shell.SetProtagonistId(me);
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    // Every slot gets a town, so a missing visit in the cases cannot come from an empty branch.
    for (int b = 0; b < BRANCH_COUNT; ++b) house.SetBranchPlace(b, 180 + b);
    struct Case {
        int month, day, branch;
    };
    // The results fit a count of 30 days to the month, divided by 4 and wrapped at 15 branches.
    // Month 1 day 26 is 56 / 4 = 14; month 2 day 28 is 88 / 4 = 22, which wraps to 7. Day 3 does
    // not divide by 4, and day 0 falls on the main branch, which gets no visit.
    const Case cases[] = {{0, 28, 7}, {2, 28, 7}, {1, 26, 14}, {0, 0, BRANCH_NONE}, {0, 3, BRANCH_NONE}, {0, 4, 1}};
    for (const Case& c : cases) {
        Header().month = static_cast<uint8_t>(c.month);
        Header().day = static_cast<uint8_t>(c.day);
        EXPECT_EQ(house.nGetProtagonistVisitBranch(), c.branch) << c.month << "/" << c.day;
    }
    // The day that brought a visit to branch 7 above brings none once 7 is the main branch.
    house.SetMainBranch(7);
    Header().month = 0;
    Header().day = 28;
    EXPECT_EQ(house.nGetProtagonistVisitBranch(), BRANCH_NONE);
}

TEST_F(Organisations, FoundingAHouseStartsItsMainBranchAtTheHeadsHome) {
    int head = 739;
    // Set before the founding, since both the first branch's place and the region of the policy
    // target come from the head's home.
    GetPerson(head).SetHomePlace(200);
    int slot = GetMerchantHouseTable().nFindFreeHouse(0);
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(slot);
    house.FoundUnderHead(head);
    EXPECT_EQ(house.IsInUse(), 1);
    EXPECT_EQ(house.GetMainBranch(), 0);
    EXPECT_EQ(house.GetBranchPlace(0), 200);
    EXPECT_EQ(house.GetBranchPlace(1), PLACE_NONE);
    EXPECT_EQ(house.GetGrandPolicyTarget(), GetTownById(200).GetRegion());
    EXPECT_EQ(GetPerson(head).GetClass(), 13);
    EXPECT_EQ(GetPerson(head).GetFactionId(), FIRST_MERCHANT_HOUSE_FACTION + slot);
    EXPECT_EQ(house.GetFriendshipLevel(0), 3);
}

// A new head and the man standing under him gain notoriety by the kind of
// organisation he takes over and whether he keeps his standing: a house's
// head gains none, but his men do as a lord's would.
TEST_F(Organisations, ANewHeadAndHisMenGainNotorietyByKind) {
    CMerchantHouse& old = GetMerchantHouseTable().GetHouse(0);
    ASSERT_EQ(old.IsInUse(), 1);
    const int head = old.GetHeadId();
    // Any living member of the house other than its head will do; the loop stops at the first.
    int man = -1;
    for (int q = 0; q < STATUS_PERSON_COUNT && man < 0; ++q)
        if (q != head && GetPerson(q).bExists() && !GetPerson(q).bIsDead() &&
            GetPerson(q).GetFactionId() == old.GetId())
            man = q;
    ASSERT_GE(man, 0);
    enum Kind { Force, House, Band };
    struct Case {
        Kind kind;
        int keep, headGain, manGain;
    } cases[] = {{Force, 0, 25, 10}, {Force, 1, 0, 0},  {House, 0, 0, 10},
                 {House, 1, 0, 0},   {Band, 0, 25, 10}, {Band, 1, 25, 10}};
    const std::vector<uint8_t> start = worldtest::SaveWorld();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " keep " << c.keep);
        // The load undoes the previous founding, so each case starts with the head still in house
        // 0 and the same slots free.
        ASSERT_EQ(worldtest::LoadWorld(start), 1);
        // The man must stand under the head, or he would not be one of the men who come over with
        // him.
        GetPerson(man).SetStandingBits(1, head);
        GetPerson(head).SetNotoriety(20);
        GetPerson(man).SetNotoriety(20);
        CFaction* taken = nullptr;
        switch (c.kind) {
        case Force: taken = &GetForceByIndex(GetForceTable().FindFreeForce(0)); break;
        case House: taken = &GetMerchantHouseTable().GetHouse(GetMerchantHouseTable().nFindFreeHouse(0)); break;
        case Band: taken = &GetMountainBandTable().GetBand(GetMountainBandTable().FindFreeBand(0)); break;
        }
        taken->InstallHead(head, 1, 0, c.keep);
        ASSERT_EQ(taken->GetHeadId(), head);
        ASSERT_EQ(GetPerson(man).GetFactionId(), taken->GetId());
        EXPECT_EQ(GetPerson(head).GetNotoriety(), 20 + c.headGain);
        EXPECT_EQ(GetPerson(man).GetNotoriety(), 20 + c.manGain);
    }
}

TEST_F(Organisations, SavedRowsComeBackAfterALoad) {
    GetWaterwayTable().GetZone(7).SetRisk(42);
    GetMerchantHouseTable().GetHouse(2).SetBranchFunds(1, 12345);
    GetMartialSectTable().GetSect(2).SetChallengeClosedMonths(9);
    std::vector<uint8_t> body = worldtest::SaveWorld();
    // The rows are changed after the save, so the values checked below can only come from the
    // load.
    GetWaterwayTable().GetZone(7).SetRisk(1);
    GetMerchantHouseTable().GetHouse(2).SetBranchFunds(1, 0);
    GetMartialSectTable().GetSect(2).SetChallengeClosedMonths(0);
    ASSERT_EQ(worldtest::LoadWorld(body), 1);
    EXPECT_EQ(GetWaterwayTable().GetZone(7).GetRisk(), 42);
    EXPECT_EQ(GetMerchantHouseTable().GetHouse(2).GetBranchFunds(1), 12345);
    EXPECT_EQ(GetMartialSectTable().GetSect(2).GetChallengeClosedMonths(), 9);
    EXPECT_EQ(GetMountainBandTable().GetBand(0).GetNameText(), Big5("翠屏寨"));
    // Saving again must give the same bytes, which covers the rows that are not checked one by
    // one.
    EXPECT_EQ(worldtest::SaveWorld(), body);
}

}  // namespace

namespace {

using worldtest::SampleWorldTest;

// The protagonist, lord of force 0, holds one country wholly; its seat town
// has one running route, traded by a house whose only client is a force with
// no ties to his.
class RouteClosing : public SampleWorldTest {
protected:
    static constexpr int kHouse = 10, kClient = 5;
    void SetUp() override {
        SampleWorldTest::SetUp();
        me = GetForceByIndex(0).GetHeadId();
        g_Shell.SetProtagonistId(me);
        ASSERT_EQ(GetPerson(me).IsClassInUpperSet(), 1);
        country = GetCastleById(0).GetCountryId();
        // Person 1 gets the castles outside the country, so there is only one country that the
        // protagonist holds whole.
        for (int c = 0; c < CASTLE_COUNT; ++c)
            GetCastleById(c).SetHolderId(GetCastleById(c).GetCountryId() == country ? me : 1);
        // Every route loses its ends first, which leaves route 0 as the only one that can close.
        for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) GetTradeRouteTable().GetRoute(r).ClearEnds();
        town = CountryToTownId(country);
        // The far end is 200, or 201 when the seat town is 200 itself, because a route needs two
        // different towns.
        GetTradeRouteTable().GetRoute(0).SetEnds(town, town == 200 ? 201 : 200);
        // The route belongs to the house through its trader, so person 40 is made a member of
        // house 10.
        GetPersonTable().StatusRows()[trader].faction = static_cast<uint8_t>(MerchantHouseIndexToFactionId(kHouse));
        GetTradeRouteTable().GetRoute(0).SetTrader(trader);
        GetForceTable().Records()[kClient].lord = 30;
        GetFactionById(kClient).ResetRelations();
        GetForceByIndex(kClient).AddMerchantHouse(kHouse);
        ASSERT_EQ(GetForceByIndex(kClient).bTradesWithHouse(kHouse), 1);
        ASSERT_EQ(GetForceByIndex(0).bTradesWithHouse(kHouse), 0);
    }
    // Runs the closing once per seed with friendship f; the countdowns set.
    std::vector<int> Run(int f, int seeds) {
        std::vector<int> set;
        CForce& mine = GetForceByIndex(0);
        CTradeRoute& route = GetTradeRouteTable().GetRoute(0);
        for (int seed = 1; seed <= seeds; ++seed) {
            route.SetCountdown(0);
            // A closing lowers both friendships, so they are set again for every seed; otherwise
            // the chance would shift during the run.
            mine.SetFriendship(kClient, f);
            mine.SetFriendship(MerchantHouseIndexToFactionId(kHouse), f);
            SetRandomSeed(static_cast<uint32_t>(seed));
            GetMerchantHouseTable().MonthlyRouteClosing();
            if (route.GetCountdown() == 0) continue;
            set.push_back(route.GetCountdown());
            // A closing costs one point with the client and one with the house, and never goes
            // below 0: 20 becomes 19, and 0 stays 0.
            EXPECT_EQ(mine.GetFriendship(kClient), std::max(f - 1, 0));
            EXPECT_EQ(mine.GetFriendship(MerchantHouseIndexToFactionId(kHouse)), std::max(f - 1, 0));
        }
        return set;
    }
    int me = 0, country = 0, town = 0, trader = 40;
};

TEST_F(RouteClosing, AtFullFriendshipOneMonthInTwentyClosesForThreeMonths) {
    std::vector<int> set = Run(20, 2000);
    // 85 - 4 x 20 = 5 percent.
    EXPECT_GT(set.size(), 60u);
    // 5 percent of 2,000 seeds is about 100 closings, and the bounds leave room for 40 either way.
    EXPECT_LT(set.size(), 140u);
    for (int months : set) EXPECT_EQ(months, 3);
}

TEST_F(RouteClosing, AtNoFriendshipMostMonthsCloseForThreeToSevenMonths) {
    std::vector<int> set = Run(0, 400);
    // 85 percent of 400 seeds is 340. The lower and the upper end of the range of months must both
    // turn up.
    EXPECT_GT(set.size(), 300u);  // 85 percent
    EXPECT_LT(set.size(), 380u);
    EXPECT_EQ(*std::min_element(set.begin(), set.end()), 3);
    EXPECT_EQ(*std::max_element(set.begin(), set.end()), 7);
}

// Of two routes at the seat town the one that earned most last month closes
// (the earlier among equals); a result runs to 60,000 either way.
TEST_F(RouteClosing, TheRouteOfTheGreatestResultCloses) {
    CTradeRoute& first = GetTradeRouteTable().GetRoute(0);
    CTradeRoute& second = GetTradeRouteTable().GetRoute(1);
    // Shares the seat town with route 0 but ends in 202 or 203, so the two routes never link the
    // same pair of towns.
    second.SetEnds(town, town == 202 ? 203 : 202);
    second.SetTrader(trader);
    ASSERT_EQ(second.LinksTwoTowns(), 1);
    struct Case {
        int32_t first, second;
        int closes;
    } cases[] = {{1000, 40000, 1}, {32767, 32768, 1}, {60000, 32767, 0}, {60000, -1, 0},
                 {-1, 0, 1},       {0, 0, 0},         {-60000, -1, 1}};
    TradeRouteRecord* rows = GetTradeRouteTable().Records();
    CForce& mine = GetForceByIndex(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " / " << c.second);
        rows[0].result = c.first;
        rows[1].result = c.second;
        int closed[2] = {0, 0};
        // Friendship 0 gives a closing in 85 percent of the months, so twenty seeds practically
        // always contain one.
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            first.SetCountdown(0);
            second.SetCountdown(0);
            mine.SetFriendship(kClient, 0);
            mine.SetFriendship(MerchantHouseIndexToFactionId(kHouse), 0);
            SetRandomSeed(seed);
            GetMerchantHouseTable().MonthlyRouteClosing();
            closed[0] += first.GetCountdown() != 0 ? 1 : 0;
            closed[1] += second.GetCountdown() != 0 ? 1 : 0;
        }
        EXPECT_GT(closed[c.closes], 0);
        // The other route must not close under any seed; the result decides which route is taken,
        // and chance only whether it closes.
        EXPECT_EQ(closed[1 - c.closes], 0);
    }
}

TEST_F(RouteClosing, NothingClosesWhereTheClientIsTiedToTheProtagonistsForce) {
    GetFactionById(0).ChangeRelation(kClient, RELATION_ALLIED);
    EXPECT_TRUE(Run(0, 50).empty());
    // The tie is removed again, so that the second half rests on the castle alone.
    GetFactionById(0).ChangeRelation(kClient, RELATION_NONE);
    // Nor when a castle of the country is held by another.
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetCastleById(c).GetCountryId() == country) {
            // One castle in other hands is enough, since the country must be held whole.
            GetCastleById(c).SetHolderId(1);
            break;
        }
    EXPECT_TRUE(Run(0, 50).empty());
}

}  // namespace
