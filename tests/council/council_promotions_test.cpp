#include "council/council_hall.h"
#include "tests/council/council_fixture.h"
#include "world/careers.h"
#include "world/house_tables.h"
#include "world/queries.h"
#include "world/route_search.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using counciltest::CouncilTest;
using counciltest::kCastle;
using counciltest::kHero;
using counciltest::kLord;
using counciltest::kMembers;

class CouncilPromotions : public CouncilTest {
protected:
    // Castles 1.. given to the lord, until `reachable` of them can be reached
    // from his seat; the number actually reachable.
    static int GiveCastles(int reachable) {
        CRouteSearch search(0, 7, 0, 0);
        search.ResetNodes();
        search.SetStart(kCastle, 0);
        int n = 0;
        for (int c = 1; c < 180 && n < reachable; ++c) {
            if (search.nGetCostTo(c) == ROUTE_COST_UNREACHED || GetPlaceById(c).GetBattleFlag()) continue;
            GetPlaceById(c).SetHolderId(kLord);
            ++n;
        }
        uint32_t castles[275];
        const int held = QueryCastlesOfLord(kLord, castles, 0x4000000, nullptr, COUNTRY_NONE, PROVINCE_ANY);
        int counted = 0;
        CRouteSearch again(0, 7, 0, 0);
        again.ResetNodes();
        again.SetStart(kCastle, 0);
        for (int i = 0; i < held; ++i)
            if (again.nGetCostTo(static_cast<int>(castles[i])) != ROUTE_COST_UNREACHED) ++counted;
        return counted;
    }
};

// A castellan whose merit reaches the class-7 threshold rises at the opening;
// below it the lord only greets the attendees.
TEST_F(CouncilPromotions, TheCastellanAtTheThresholdRisesAtTheOpening) {
    const int castle = 18, castellan = 54;
    ASSERT_EQ(GetPlaceById(castle).GetHolderId(), castellan);
    ASSERT_EQ(P(castellan).GetClass(), 6);
    // The sample's castellan stands exactly at the threshold.
    ASSERT_EQ(P(castellan).GetOwnMerit(), GetClassMeritThreshold(7));
    Hero().SetHomePlace(castle);
    StandIn(castle);
    for (int merit : {GetClassMeritThreshold(7) - 1, GetClassMeritThreshold(7)}) {
        SCOPED_TRACE(merit);
        talk.lines.clear();
        P(castellan).SetWarriorMerit(merit);
        auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(castle));
        scene->Show();
        ASSERT_EQ(scene->GetLord(), castellan);
        scene->ShowOpening();
        const bool rises = merit >= GetClassMeritThreshold(7);
        EXPECT_EQ(talk.Ids(), rises ? (std::vector<std::string>{"S15121", "S15122", "S15123", "S15124"})
                                    : (std::vector<std::string>{"S15117"}));
        EXPECT_EQ(P(castellan).GetClass(), rises ? 7 : 6);
    }
}

// Five reachable castles grant nothing; with six and seven candidates at the
// seat the class-5 vassal of most merit (4500 at least) is the grantee.
TEST_F(CouncilPromotions, SixReachableCastlesAndSevenCandidatesMakeAGrantee) {
    P(9).SetWarriorMerit(4500);
    P(3).SetWarriorMerit(4400);
    P(6).SetWarriorMerit(4600);
    ASSERT_EQ(GiveCastles(5), 5);
    EXPECT_EQ(FindCastleGrantee(kLord, 0), PERSON_NONE);
    ASSERT_GE(GiveCastles(6), 6);
    EXPECT_EQ(FindCastleGrantee(kLord, 0), 6);
    P(6).SetWarriorMerit(100);
    EXPECT_EQ(FindCastleGrantee(kLord, 0), 9);
    // The protagonist is left out when asked.
    Hero().SetClassBits(5);
    Hero().SetWarriorMerit(9000);
    EXPECT_EQ(FindCastleGrantee(kLord, 0), kHero);
    EXPECT_EQ(FindCastleGrantee(kLord, 1), 9);
}

// A grant to another vassal: the lord's vassal at the council's place of
// least compatibility distance becomes the grantee's attached retainer; both
// move to the holding and leave the attendees.
TEST_F(CouncilPromotions, AGrantTakesTheRetainerOfLeastCompatibility) {
    AnswerYesToEverything();
    const int grantee = 9, place = 10;
    const int rival = GetProtagonistRival();
    ASSERT_NE(std::find(kMembers.begin(), kMembers.end(), rival), kMembers.end());
    const int chosen = rival == 7 ? 8 : 7;
    for (int id : kMembers) P(id).SetTemperValue(40);
    P(grantee).SetTemperValue(10);
    P(chosen).SetTemperValue(12);
    // The rival is never the retainer, however close.
    P(rival).SetTemperValue(10);
    auto scene = Entered();
    scene->GrantHolding(grantee, place);
    EXPECT_EQ(GetPlaceById(place).GetHolderId(), grantee);
    EXPECT_EQ(P(grantee).GetClass(), 6);
    EXPECT_EQ(P(grantee).GetHomePlaceId(), place);
    EXPECT_EQ(P(chosen).GetVassalStatus(), 3);
    EXPECT_EQ(P(chosen).GetSuperiorId(), grantee);
    EXPECT_EQ(P(chosen).GetHomePlaceId(), place);
    const std::vector<int> left = Attendees(*scene);
    EXPECT_EQ(std::find(left.begin(), left.end(), grantee), left.end());
    EXPECT_EQ(std::find(left.begin(), left.end(), chosen), left.end());
    ASSERT_GE(talk.IndexOf(15146), 0);
    EXPECT_EQ(talk.lines[static_cast<size_t>(talk.IndexOf(15146))].listener, chosen);
    EXPECT_FALSE(scene->bHasEnded());
}

// Accepting a holding: the protagonist holds the castle as class 6, the
// retainer he chose follows him, and he goes to the world map.
TEST_F(CouncilPromotions, AcceptingSendsHimToTheWorldMap) {
    AnswerYesToEverything();
    const int place = 10;
    auto scene = Entered();
    talk.answers = {0, 1};  // accept; yes to the retainer
    talk.chosen = {4};
    scene->RunHoldingAcceptance(place);
    EXPECT_EQ(GetPlaceById(place).GetHolderId(), kHero);
    EXPECT_EQ(Hero().GetClass(), 6);
    EXPECT_EQ(Hero().GetHomePlaceId(), place);
    EXPECT_EQ(P(4).GetVassalStatus(), 3);
    EXPECT_EQ(P(4).GetSuperiorId(), kHero);
    EXPECT_EQ(g_Navigator.nextKind, SCENE_WORLD_MAP);
    EXPECT_TRUE(scene->bHasEnded());
    EXPECT_GE(talk.IndexOf(15160), 0);
    EXPECT_GE(talk.IndexOf(15153), 0);
}

// A merchant house offers a branch only to the protagonist (class 11, merit
// 4500); when he declines nobody else is found and the lord says 15173.
TEST_F(CouncilPromotions, ABranchIsOfferedOnlyToTheProtagonist) {
    AnswerYesToEverything();
    const int hero = 40, town = 180, lord = 632;
    g_Shell.SetProtagonistId(hero);
    StandIn(town);
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    ASSERT_EQ(house.GetBranchManager(house.nFindBranchOfTown(town)), lord);
    house.SetBranchManager(house.nFindBranchOfTown(184), 1094);
    for (int id : {41, 633, 634}) {
        P(id).SetHomePlace(town);
        P(id).SetClassBits(9);
        P(id).SetAbsent(0);
    }
    P(hero).SetClassBits(11);
    P(hero).SetMerchantMerit(4499);
    EXPECT_EQ(FindBranchGrantee(lord, 0), PERSON_NONE);
    P(hero).SetMerchantMerit(4500);
    EXPECT_EQ(FindBranchGrantee(lord, 0), hero);
    EXPECT_EQ(FindBranchGrantee(lord, 1), PERSON_NONE);
    P(41).SetClassBits(11);
    P(41).SetMerchantMerit(9000);
    EXPECT_EQ(FindBranchGrantee(lord, 0), hero);
    auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(town));
    scene->Show();
    ASSERT_EQ(scene->GetLord(), lord);
    talk.answers = {1};  // decline
    scene->RunHoldingAcceptance(184);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M15162", "S15163", "S15164", "S15172", "S15173"}));
    EXPECT_FALSE(bIsPersonId(house.GetBranchManager(house.nFindBranchOfTown(184))));
}

// A band head grants a fort only while three of the forts he holds (and does
// not live in) have 5000 soldiers or more.
TEST_F(CouncilPromotions, FortsNeedThreeOfFiveThousandSoldiers) {
    const int head = 600, seat = 246;
    for (int id : {604, 605}) {
        P(id).SetMountainBandByIndex(0);
        P(id).SetHomePlace(seat);
        P(id).SetAbsent(0);
    }
    ASSERT_EQ(P(601).GetClass(), 16);
    P(601).SetBandMerit(4500);
    P(604).SetClassBits(16);
    P(604).SetBandMerit(4400);
    for (int fort : {247, 249, 252}) {
        GetPlaceById(fort).SetHolderId(head);
        GetPlaceById(fort).SetSoldiers(5000);
    }
    GetPlaceById(252).SetSoldiers(4999);
    EXPECT_EQ(FindMountainFortGrantee(head, 0), PERSON_NONE);
    GetPlaceById(252).SetSoldiers(5000);
    EXPECT_EQ(FindMountainFortGrantee(head, 0), 601);
    P(604).SetBandMerit(4600);
    EXPECT_EQ(FindMountainFortGrantee(head, 0), 604);
}

// Promotions: the protagonist first, then the others by merit; one due
// hears his new title.
TEST_F(CouncilPromotions, TheDueArePromotedTheProtagonistFirst) {
    auto scene = Built();
    uint32_t due[1000];
    Hero().SetWarriorMerit(GetClassMeritThreshold(Hero().GetClass() + 1));
    P(4).SetWarriorMerit(GetClassMeritThreshold(P(4).GetClass() + 1) + 50);
    P(5).SetWarriorMerit(GetClassMeritThreshold(P(5).GetClass() + 1) + 10);
    ASSERT_TRUE(bIsPromotionDue(kHero));
    ASSERT_TRUE(bIsPromotionDue(4));
    ASSERT_TRUE(bIsPromotionDue(5));
    const int n = scene->CollectPromotions(due);
    ASSERT_GE(n, 3);
    EXPECT_EQ(due[0], static_cast<uint32_t>(kHero));
    for (int i = 2; i < n; ++i)
        EXPECT_GE(P(static_cast<int>(due[i - 1])).GetOwnMerit(), P(static_cast<int>(due[i])).GetOwnMerit()) << i;
    const auto at = [&](int id) { return std::find(due, due + n, static_cast<uint32_t>(id)) - due; };
    EXPECT_LT(at(5), n);
    EXPECT_LT(at(4), at(5));
}

}  // namespace
