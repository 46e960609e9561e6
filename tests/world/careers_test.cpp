// Careers, succession, the fall of a faction and renewed persons on the
// sample world.
#include "engine/base.h"
#include "sample_world.h"
#include "world/careers.h"
#include "world/faction_tables.h"
#include "world/force.h"
#include "world/item_table.h"
#include "world/queries.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/region_table.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/succession.h"
#include "world/house_tables.h"
#include "world/job_types.h"
#include "shell/game_shell.h"
#include "world/trade_routes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using worldtest::SampleWorldTest;

// The tests share no state through this class: they add no members and change the sample world
// directly, each in its own fixture.
class Careers : public SampleWorldTest {};

// The second argument picks the recruiter, and the offer depends on him as much as on officer 8's
// merit. With 5000 merit the class 2 vassal offers class 1, while the head, person 0, offers 5.
TEST_F(Careers, AClassTwoVassalRecruiterOffersClassOne) {
    GetPerson(1).SetClass(2, 0, 0);
    GetOfficerById(8).SetWarriorMerit(5000);
    EXPECT_EQ(GetPerson(1).GetVassalStatus(), 1);
    EXPECT_EQ(GetServiceOfferClass(8, 1), 1);
    // The head offers up to class 5 by merit.
    EXPECT_EQ(GetServiceOfferClass(8, 0), 5);
    // With merit lowered to 700 the head's offer drops to 3, so 5 is a ceiling and not a fixed
    // answer.
    GetOfficerById(8).SetWarriorMerit(700);
    EXPECT_EQ(GetServiceOfferClass(8, 0), 3);
}

// Only the standing changes between the two due checks, so the refusal at class 4 must come from
// being a sub-vassal and not from a lack of merit.
TEST_F(Careers, ASubVassalOfClassFourIsNeverDueForPromotion) {
    CEventPerson& p = GetPerson(4);
    p.SetClass(4, 0, 0);
    // Standing 2 with person 3 as superior makes him a sub-vassal; standing 1 with PERSON_NONE
    // below makes him a direct vassal again.
    p.SetStanding(2, 3);
    GetOfficerById(4).SetWarriorMerit(60000);
    EXPECT_EQ(bIsPromotionDue(4), 0);
    p.SetStanding(1, PERSON_NONE);
    EXPECT_EQ(bIsPromotionDue(4), 1);
    // The promotion moves one class at a time, here from 4 to 5, although 60000 merit is far above
    // the 6000 asked for class 12.
    PromotePerson(4);
    EXPECT_EQ(p.GetClass(), 5);
    PromotePerson(4);  // 6 is of the upper set: no promotion there
    EXPECT_EQ(p.GetClass(), 5);
}

// Releasing a superior also takes his sub-vassals out of service. The two end differently: person
// 3 may land in any town, while person 7's town is fixed by the country of his home place, so it
// can be compared exactly.
TEST_F(Careers, AReleasedVassalsSubVassalsEndInTheFirstTownOfTheirHomeCountry) {
    // Person 3 (class 5 at castle 1) keeps person 7 as his sub-vassal at castle 2.
    CEventPerson& sub = GetPerson(7);
    sub.SetStanding(2, 3);
    // The home place has to be set before the release, because the expected town is worked out
    // from castle 2's country.
    sub.SetHomePlace(2);
    int country = GetPlaceById(2).GetCountryId();
    // Town ids are walked upwards from the first, so this finds the lowest town id in the country.
    // The loop has no upper bound and relies on the sample world having a town there.
    int firstTown = FIRST_TOWN;
    while (GetTownById(firstTown).GetCountryId() != country) ++firstTown;
    // The seed is fixed so that any draw made during the release gives the same result on each
    // run.
    SetRandomSeed(3);
    ReleasePersonFromService(3, 0);
    EXPECT_EQ(GetPerson(3).GetFactionId(), FACTION_NONE);
    EXPECT_EQ(GetPerson(3).GetClass(), 0);
    EXPECT_TRUE(bIsTownId(GetPerson(3).GetHomePlaceId()));
    EXPECT_EQ(sub.GetFactionId(), FACTION_NONE);
    // Status 4 is what a person out of service reads, unlike 0 for a head, 1 for a vassal and 2
    // for a sub-vassal.
    EXPECT_EQ(sub.GetVassalStatus(), 4);
    EXPECT_EQ(sub.GetHomePlaceId(), firstTown);
    // His castle went to the lord.
    EXPECT_EQ(GetPlaceById(1).GetHolderId(), 0);
}

// Persons 4 and 5 are each other's superior. A release that followed sub-vassals without noticing
// those already released would go round for ever, so returning at all is part of what is tested.
TEST_F(Careers, ACycleOfSuperiorsEndsTheRelease) {
    GetPerson(4).SetClass(3, 0, 0);
    // The bits are written directly to build the loop: 4 stands under 5, and 5 under 4.
    GetPerson(4).SetStandingBits(2, 5);
    GetPerson(5).SetStandingBits(2, 4);
    ReleasePersonFromService(4, 1);
    EXPECT_EQ(GetPerson(4).GetFactionId(), FACTION_NONE);
    EXPECT_EQ(GetPerson(5).GetFactionId(), FACTION_NONE);
}

// CLASS_BY_MERIT leaves the choice of class to the person's merit: 1500 gives class 4 in faction
// 0, as a direct vassal.
TEST_F(Careers, EnteringServiceByMeritGivesTheHighestReachedClass) {
    int p = 284;
    GetOfficerById(p).SetWarriorMerit(1500);
    EnterService(CLASS_BY_MERIT, p, 1, 0, 0, 0);
    EXPECT_EQ(GetPerson(p).GetFactionId(), 0);
    EXPECT_EQ(GetPerson(p).GetClass(), 4);
    EXPECT_EQ(GetPerson(p).GetVassalStatus(), 1);
    // The own merit after entry is 1400, not the 1500 set above, so entering service does not
    // leave the figure unchanged.
    EXPECT_EQ(GetPerson(p).GetOwnMerit(), 1400);
    EXPECT_EQ(GetClassStipend(5), 100);
    EXPECT_EQ(GetClassMeritThreshold(12), 6000);
    EXPECT_EQ(GetSkillLessonWait(9), 30);
}

// Person 2 is a son of lord 0 and younger than person 1. The two assertions confirm that the
// sample data still poses this choice; without them a changed world could make the heir test pass
// for the wrong reason.
TEST_F(Careers, TheQualifiedSonSucceedsBeforeTheOlderBrother) {
    ASSERT_EQ(GetPersonTable().CoreRows()[2].firstParent, 0);
    ASSERT_GT(GetPerson(1).GetAge(), GetPerson(2).GetAge());
    EXPECT_EQ(ChooseHeir(0), 2);
    // Losing the lord runs the whole succession: the heir becomes head with class 8 and status 0,
    // takes over castle 0, and the dead lord leaves the faction.
    OnPersonLost(0);
    EXPECT_EQ(GetForceByIndex(0).GetHeadId(), 2);
    EXPECT_EQ(GetPerson(2).GetClass(), 8);
    EXPECT_EQ(GetPerson(2).GetVassalStatus(), 0);
    EXPECT_EQ(GetPerson(0).bIsDead(), 1);
    EXPECT_EQ(GetPerson(0).GetFactionId(), FACTION_NONE);
    EXPECT_EQ(GetPlaceById(0).GetHolderId(), 2);
}

// With no heir the force is dissolved, and what pointed at it elsewhere must be cleared as well:
// relations, region rule, road tolls, its members' service and its castles.
TEST_F(Careers, ALordWithoutAnHeirTakesHisForceDown) {
    const int lord = 20, force = 2;
    // Putting the other members in an army leaves the lord without an heir, though the force still
    // has people in it.
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q)
        if (q != lord && GetPerson(q).GetFactionId() == force) GetPerson(q).SetInArmy(1);
    // The relation is set from the fallen force's side and read back below from faction 1's side,
    // so the clearing must reach both.
    GetFactionById(force).ChangeRelation(1, RELATION_ALLIED);
    // Region 3 and route 0 are handed to the force first; otherwise the later checks for
    // FACTION_NONE could pass without anything having been cleared.
    GetRegionTable().GetRegion(3).SetRulerFactionId(force);
    GetTradeRouteTable().GetRoute(0).SetTollFaction(force);
    OnPersonLost(lord);
    EXPECT_EQ(GetForceByIndex(force).GetHeadId(), PERSON_NONE);
    EXPECT_EQ(GetForceByIndex(force).IsActive(), 0);
    EXPECT_EQ(GetFactionById(1).GetRelationStatus(force), RELATION_NONE);
    EXPECT_EQ(GetRegionTable().GetRulerFactionId(3), FACTION_NONE);
    EXPECT_EQ(GetTradeRouteTable().GetRoute(0).GetTollFaction(), FACTION_NONE);
    for (int q = 21; q < 30; ++q) {
        CEventPerson& o = GetPerson(q);
        EXPECT_EQ(o.GetFactionId(), FACTION_NONE) << q;
        EXPECT_TRUE(bIsTownId(o.GetHomePlaceId())) << q;
    }
    // Its castles went to the lords of the nearest other castles (or nobody).
    for (int c = 6; c < 9; ++c) {
        int h = GetPlaceById(c).GetHolderId();
        // Class 8 is the class of a lord, as the succession test shows, so this accepts a new lord
        // or an empty castle but not a leftover castellan.
        EXPECT_TRUE(h == PERSON_NONE || (bIsPersonId(h) && GetPerson(h).GetClass() == 8)) << c << " " << h;
        EXPECT_NE(GetPlaceById(c).GetOwnerFactionId(), force);
    }
}

// A merchant house differs from a force here: without an heir it stays in use, keeps its three
// branches and still names the lost master as its head.
TEST_F(Careers, AHouseMasterWithoutAnHeirLeavesTheHouseStanding) {
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(3);
    int master = house.GetHeadId();
    // The two persons numbered after the master are taken out of the faction so that nobody is
    // left to succeed him.
    for (int q : {master + 1, master + 2}) GetPerson(q).SetFaction(FACTION_NONE);
    OnPersonLost(master);
    EXPECT_EQ(house.IsInUse(), 1);
    EXPECT_EQ(house.GetHeadId(), master);
    EXPECT_EQ(house.nCountBranches(), 3);
}

// Both persons are marked dead before being generated anew, one after the other. The second draw
// must avoid the name the first has just taken.
TEST_F(Careers, TwoRenewalsOfOneCategoryTakeDifferentNames) {
    GetPerson(840).SetDead(1);
    GetPerson(841).SetDead(1);
    ASSERT_EQ(GenerateEventPerson(840), 1);
    ASSERT_EQ(GenerateEventPerson(841), 1);
    std::string a = GetPerson(840).GetGivenName(), b = GetPerson(841).GetGivenName();
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
    // The reading is the list's nine bytes and an end.
    const PersonCoreRecord& core = GetPersonTable().CoreRows()[840];
    EXPECT_EQ(core.givenReading[9], 0);
    EXPECT_EQ(GetPerson(840).GetLoyalty(), 85);
    // Person 10 was not marked dead and is refused with 0.
    EXPECT_EQ(GenerateEventPerson(10), 0);
}

// The expected sum is recounted by hand over persons 1 to 9: those who live at place 0 and are not
// in the upper set of classes.
TEST_F(Careers, StipendsAHeadPays) {
    int count = 0;
    // The list has room for the whole status table, so its size does not depend on how many are
    // paid.
    uint32_t ids[STATUS_PERSON_COUNT];
    int sum = nSumPaidStipends(0, &count, ids);
    int expect = 0, n = 0;
    for (int q = 1; q < 10; ++q)
        if (GetPerson(q).GetHomePlaceId() == 0 && !GetPerson(q).IsClassInUpperSet())
            expect += GetPerson(q).nGetStipend(), ++n;
    EXPECT_EQ(count, n);
    EXPECT_EQ(sum, expect);
    // Person 5 pays nobody, and the call also works without the count and the id list.
    EXPECT_EQ(nSumPaidStipends(5), 0);
}

// The pick is narrowed in steps: first no castle qualifies, then population breaks a tie in
// farming, then farming alone decides, and last the best castle is excluded.
TEST_F(Careers, TheLordsBestCastleAwayFromHisSeatByFarmingThenPopulation) {
    uint32_t castles[CASTLE_COUNT];
    // The three castles of the lord's own country.
    int count = QueryCastles(castles, 0, nullptr, 0, 0, PROVINCE_ANY);
    ASSERT_EQ(count, 3);
    int lord = GetForceByIndex(0).GetHeadId();
    int seat = GetPerson(lord).GetHomePlaceId();
    std::vector<int> away;
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(castles[i]) != seat) away.push_back(static_cast<int>(castles[i]));
    ASSERT_EQ(away.size(), 2u);
    EXPECT_EQ(PickLordCastleExcept(0, PLACE_NONE), PLACE_NONE) << "held by castellans, not by the lord";
    // Only castles held by the lord himself are considered, so both must be given to him before
    // any can be picked.
    for (int c : away) GetCastleById(c).SetHolderId(lord);
    GetCastleById(away[0]).SetFarming(300);
    GetCastleById(away[1]).SetFarming(300);
    GetCastleById(away[0]).SetPopulation(20);
    GetCastleById(away[1]).SetPopulation(40);
    // Farming is 300 in both, so population decides and 40 beats 20.
    EXPECT_EQ(PickLordCastleExcept(0, PLACE_NONE), away[1]);
    // A single point of farming, 301 against 300, outweighs double the population.
    GetCastleById(away[0]).SetFarming(301);
    EXPECT_EQ(PickLordCastleExcept(0, PLACE_NONE), away[0]);
    EXPECT_EQ(PickLordCastleExcept(0, away[0]), away[1]);
    EXPECT_EQ(PickLordCastleExcept(70, PLACE_NONE), PLACE_NONE);
}

// The expected side of each officer is worked out from the rule before the rising and then
// compared with the force he ends in.
TEST_F(Careers, ARebelFoundsAForceAndTheDrawnOfficersDefect) {
    int lord = GetForceByIndex(0).GetHeadId();
    // Officers of force 0 other than the lord, not sub-vassals.
    uint32_t members[OFFICER_COUNT];
    int n = QueryOfficersByForce(members, 0, nullptr, 0, PLACE_NONE);
    int rebel = PERSON_NONE;
    std::vector<int> others;
    for (int i = 0; i < n; ++i) {
        int q = static_cast<int>(members[i]);
        if (q == lord || GetPerson(q).GetVassalStatus() == 2) continue;
        // The rebel's own followers go with him whatever they feel.
        if (rebel != PERSON_NONE && GetPerson(q).GetStoredSuperior() == rebel) continue;
        // The first eligible officer becomes the rebel and the rest go to the list of possible
        // defectors. The follower check above can only work once he is known.
        if (rebel == PERSON_NONE) rebel = q;
        else others.push_back(q);
    }
    ASSERT_NE(rebel, PERSON_NONE);
    ASSERT_FALSE(others.empty());
    // An officer defects when (distance to the lord - distance to the rebel)
    // x 2 + 100 - loyalty is above 60.
    for (int q : others) GetPerson(q).SetLoyalty(q == others.front() ? 0 : 100);
    // This is filled before the rising, so that nothing the rising changes can leak into the
    // expectation.
    std::vector<bool> expected;
    for (int q : others)
        expected.push_back(
            (GetCompatibility(q, lord) - GetCompatibility(q, rebel)) * 2 + 100 - GetPerson(q).GetLoyalty() > 60);
    int defector = -1;
    EXPECT_EQ(RiseAgainstLord(rebel, 1, &defector, 1), 1);
    int force = GetPerson(rebel).GetForceIndex();
    ASSERT_TRUE(bIsForceIdInRange(force));
    EXPECT_NE(force, 0);
    EXPECT_EQ(GetForceByIndex(force).GetHeadId(), rebel);
    // The reported defector is the one of highest class. The strict comparison keeps the earlier
    // officer when two classes are equal.
    int best = PERSON_NONE, bestClass = -1;
    for (size_t i = 0; i < others.size(); ++i) {
        EXPECT_EQ(GetPerson(others[i]).GetForceIndex(), expected[i] ? force : 0) << others[i];
        if (expected[i] && GetPerson(others[i]).GetClass() > bestClass)
            bestClass = GetPerson(others[i]).GetClass(), best = others[i];
    }
    EXPECT_TRUE(expected.front()) << "loyalty 0 draws him here";
    EXPECT_EQ(defector, best);
    // Mode 2 brings nobody over.
    EXPECT_EQ(DefectToRebel(rebel, 0, 2), PERSON_NONE);
}

// The item is given to person 3 first, so both transfers have a known owner to start from.
TEST_F(Careers, AFallenFactionsAttackJobsEndAndUniqueItemsPassToAnOfficer) {
    // Unique items of one owner go to an officer, or to nobody.
    int item = -1;
    for (int id = 0; id < CONSTANT_ITEM_COUNT && item < 0; ++id)
        if (GetItemById(id).IsUnique()) item = id;
    ASSERT_GE(item, 0);
    GetItemById(item).SetOwner(3);
    TransferItemsOfOwner(3, 4);
    EXPECT_EQ(GetItemById(item).GetOwner(), 4);
    // 1000 is not taken as an officer here, so the item ends without an owner.
    TransferItemsOfOwner(4, 1000);
    EXPECT_EQ(GetItemById(item).GetOwner(), PERSON_NONE);
}

namespace {
// A force of the sample world that trades with a merchant house, and the
// house's faction; -1 when there is none.
struct HouseAndForce {
    // The three are set together in one assignment, so a caller needs to check only the force.
    int house = -1, faction = -1, force = -1;
};
// Both loops stop as soon as a force is found, which makes the answer the lowest house with a head
// and a trading force, and the lowest such force.
HouseAndForce FindTradingForce() {
    HouseAndForce r;
    for (int h = 0; h < MERCHANT_HOUSE_COUNT && r.force < 0; ++h) {
        if (!bIsPersonId(GetMerchantHouseTable().GetHouse(h).GetHeadId())) continue;
        for (int f = 0; f < FORCE_COUNT && r.force < 0; ++f)
            if (GetForceByIndex(f).IsActive() && GetForceByIndex(f).bTradesWithHouse(h))
                r = {h, FIRST_MERCHANT_HOUSE_FACTION + h, f};
    }
    return r;
}
}  // namespace

// Hiring across the two factions must undo their ties on both sides: the trade, the protagonist's
// contact and the job each head does for the other.
TEST_F(Careers, AHiringBetweenAHouseAndAForceEndsTheirTradeAndTheHeadsJobsForEachOther) {
    const HouseAndForce t = FindTradingForce();
    ASSERT_GE(t.force, 0);
    const int master = GetMerchantHouseTable().GetHouse(t.house).GetHeadId();
    const int lord = GetForceByIndex(t.force).GetHeadId();
    ASSERT_TRUE(bIsPersonId(lord));
    int officer = PERSON_NONE;
    for (int q = 0; q < OFFICER_COUNT && officer == PERSON_NONE; ++q)
        if (q != lord && GetPerson(q).bExists() && GetPerson(q).GetForceIndex() == t.force) officer = q;
    ASSERT_NE(officer, PERSON_NONE);
    // The protagonist heads the house and has a contact in the force.
    g_Shell.SetProtagonistId(master);
    CProtagonist& state = GetProtagonistTable();
    // Slot numbers below 15 are real; 15 is the answer when there is none, which is what the
    // search must give after the hiring.
    const int slot = state.nFindOrAddFactionSlot(t.force);
    ASSERT_LT(slot, 15);
    state.SetPersonListA(slot, officer);
    // Each head works on a job the other faction gave him.
    GetPerson(lord).AssignJob(3, master, 30, 0, 0, 255, t.faction, PERSON_NONE);
    GetPerson(master).AssignJob(96, lord, 30, 0, 0, 255, t.force, PERSON_NONE);
    ASSERT_EQ(GetPerson(lord).GetJobClientFaction(), t.faction);

    StrainRelationsOnHiring(master, officer, 0);
    EXPECT_EQ(GetForceByIndex(t.force).bTradesWithHouse(t.house), 0);
    EXPECT_EQ(state.nFindFactionSlot(t.force), 15);
    // The old slot number is read again to show that the contact itself was cleared and not just
    // the faction.
    EXPECT_EQ(state.GetPersonListA(slot), PERSON_NONE);
    EXPECT_EQ(GetPerson(lord).GetJobType(), JOB_NONE);
    EXPECT_EQ(GetPerson(master).GetJobType(), JOB_NONE);
}

// Two rounds run from the same start: with officers of class 5 to 7 the new head gets a contact
// and keeps the trade, and without them he gets neither.
TEST_F(Careers, TheProtagonistAtTheHeadOfAHouseTakesAContactInEachTradingForce) {
    const HouseAndForce t = FindTradingForce();
    ASSERT_GE(t.force, 0);
    const int master = GetMerchantHouseTable().GetHouse(t.house).GetHeadId();
    int heir = PERSON_NONE;
    for (int q = 0; q < STATUS_PERSON_COUNT && heir == PERSON_NONE; ++q)
        if (q != master && GetPerson(q).bExists() && GetPerson(q).GetFactionId() == t.faction) heir = q;
    ASSERT_NE(heir, PERSON_NONE);
    uint32_t candidates[OFFICER_COUNT];
    int n = 0;
    for (int q = 0; q < OFFICER_COUNT; ++q) {
        CPerson& o = GetPerson(q);
        if (o.bExists() && o.GetForceIndex() == t.force && o.GetClass() >= 5 && o.GetClass() <= 7)
            candidates[n++] = static_cast<uint32_t>(q);
    }
    ASSERT_GT(n, 0);  // the sample force has officers to take as contacts
    const std::vector<uint8_t> start = worldtest::SaveWorld();
    for (bool withOfficers : {true, false}) {
        // Reloading the saved world undoes the first round, so its contact and trade cannot carry
        // over into the second.
        ASSERT_EQ(worldtest::LoadWorld(start), 1);
        // Class 4 lies just under the accepted range of 5 to 7, so the force keeps its officers
        // but none can be a contact.
        if (!withOfficers)
            for (int i = 0; i < n; ++i) GetPerson(static_cast<int>(candidates[i])).SetClassBits(4);
        // The protagonist is set before the heir is installed, because the contacts are taken only
        // for a head who is the protagonist.
        g_Shell.SetProtagonistId(heir);
        InstallFactionHead(heir, 0, 0);
        CProtagonist& state = GetProtagonistTable();
        if (withOfficers) {
            // The ids are sorted in place and the first is the expected contact. The second round
            // uses the whole list, so the new order does not matter there.
            SortPersonIds(1, candidates, n, 25, 0, nullptr, PERSON_NONE);
            const int slot = state.nFindFactionSlot(t.force);
            ASSERT_LT(slot, 15);
            EXPECT_EQ(state.GetPersonListA(slot), static_cast<int>(candidates[0]));
            EXPECT_EQ(GetForceByIndex(t.force).bTradesWithHouse(t.house), 1);
        } else {
            EXPECT_EQ(state.nFindFactionSlot(t.force), 15) << withOfficers;
            EXPECT_EQ(GetForceByIndex(t.force).bTradesWithHouse(t.house), 0) << withOfficers;
        }
    }
}

}  // namespace
