/*
 * Drives the player-facing world functions on a sample world and checks the person, force, band,
 * work and purse records they leave behind. The fixture makes person 1 the protagonist and
 * installs an observer that copies each world notice into g_told, so a test can check what the
 * player was told as well as what changed. Tests usually arrange the world through setters, call
 * one function, then read the tables back. The shell, the system file and the job type rows are
 * global, so whatever a test changes in them has to be reset for the next one.
 */
#include "engine/big5.h"
#include "shell/game_shell.h"
#include "shell/system_file.h"
#include "tests/world/sample_world.h"
#include "world/band_tables.h"
#include "world/careers.h"
#include "world/person_links.h"
#include "world/person_services.h"
#include "world/succession.h"
#include "world/faction.h"
#include "world/faction_tables.h"
#include "world/force.h"
#include "world/item_table.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Notices in order of arrival, as kind and three arguments. The observer lambda captures nothing,
// so the list has to live outside the fixture. It grows until cleared, so a test that checks two
// phases clears it in between.
std::vector<std::tuple<int, int, int, int>> g_told;

// The sample world with person 1 (a class-3 officer of force 0) as the player.
class PlayerFacade : public worldtest::SampleWorldTest {
protected:
    static constexpr int kMe = 1;
    // The base set-up comes first, since it builds the world that the protagonist id refers to.
    // The observer goes in last, after the list is emptied, so that notices raised by the set-up
    // are not recorded.
    void SetUp() override {
        SampleWorldTest::SetUp();
        g_Shell.SetProtagonistId(kMe);
        g_SystemFile.MakeDefaults();
        g_told.clear();
        SetWorldNoticeObserver([](int kind, int a, int b, int c) { g_told.emplace_back(kind, a, b, c); });
    }
    void TearDown() override {
        // The observer is removed before the world is torn down, so nothing raised during
        // tear-down reaches the list.
        SetWorldNoticeObserver(nullptr);
        g_SystemFile.MakeDefaults();
        SampleWorldTest::TearDown();
    }
    // Compares the message with the second argument only; a notice that carries its number in the
    // first argument is not found here.
    static bool Told(int kind, int message) {
        for (auto& [k, a, b, c] : g_told)
            if (k == kind && b == message) return true;
        return false;
    }
};

TEST_F(PlayerFacade, GoodsAreDroppedHeaviestFirstAndTheKeptOnesLast) {
    // Weights of the goods rows (the constants file is read anew by every test).
    auto setWeight = [](int goods, int w) {
        // The table hands out const rows, so the const is cast away to change the row in place.
        // The weight is stored in one byte, so w must stay within 0 to 255.
        const_cast<GoodsRecord*>(GetGoodsRecord(goods))->weight = static_cast<uint8_t>(w);
    };
    const int rice = 73, heavy = 10, light = 11;
    setWeight(rice, 5);
    setWeight(heavy, 10);
    setWeight(light, 4);
    CProtagonist& p = GetProtagonistTable();
    ASSERT_EQ(p.nGetMaxCarriedWeight(), 6000);
    EXPECT_EQ(DropGoodsToWeightLimit(), 0);
    p.SetGoodsCount(rice, 50);
    p.SetGoodsCount(light, 20);
    p.SetGoodsCount(heavy, 30);
    // Each unit weighs ten times its row's weight: rice 50 x 50, light goods 20 x 40, heavy goods
    // 30 x 100. The sum of 6300 is over the limit of 6000.
    EXPECT_EQ(p.nGetCarriedWeight(), 2500 + 800 + 3000);
    EXPECT_EQ(IsProtagonistBelowWeightLimit(), 0);
    EXPECT_EQ(DropGoodsToWeightLimit(), 1);
    // Four of the heaviest go (the weight at the limit is still too much).
    EXPECT_EQ(p.GetGoodsCount(heavy), 26);
    EXPECT_EQ(p.GetGoodsCount(light), 20);
    EXPECT_EQ(p.GetGoodsCount(rice), 50);
    EXPECT_EQ(p.nGetCarriedWeight(), 5900);
    // Rice goes only when nothing else is left.
    p.SetGoodsCount(heavy, 0);
    p.SetGoodsCount(light, 0);
    p.SetGoodsCount(rice, 130);
    // 130 units of rice weigh 6500. At 120 they weigh exactly 6000, which still counts as too
    // much, so eleven go and 119 remain at 5950.
    EXPECT_EQ(DropGoodsToWeightLimit(), 1);
    EXPECT_EQ(p.GetGoodsCount(rice), 119);
}

// The check lowers loyalty by 3 x (4 - duty) and then compares it with the man's liking for the
// protagonist. With a duty of 2 and a liking of 50, a loyalty of 61 falls to 55 and he only
// grumbles, while 55 falls to 49 and he leaves.
TEST_F(PlayerFacade, AnUnpaidManLeavesWhenHisLoyaltyFallsBelowHisLikingAndGrumblesNearIt) {
    int man = -1;
    // Takes the first man of force 0 who has debuted, is not in an army and has a liking above
    // zero. The search stops as soon as man is set.
    for (int p = 2; p < 840 && man < 0; ++p)
        if (GetPerson(p).bExists() && GetPerson(p).bHasDebuted() && GetPerson(p).GetForceIndex() == 0 &&
            !GetPerson(p).bIsInArmy() && GetCompatibility(p, kMe) > 0)
            man = p;
    ASSERT_GE(man, 0);
    CPerson& m = GetPerson(man);
    const int compatibility = GetCompatibility(man, kMe);
    const int drop = 3 * (4 - m.GetDuty());
    m.SetLoyalty(compatibility + drop + 5);
    GetProtagonistTable().CheckProtagonistVassalLoyalty({man});
    EXPECT_TRUE(Told(NOTICE_NOTICE, 10034));
    EXPECT_EQ(m.GetForceIndex(), 0);
    // Emptied so that the notices checked next can only come from the second call.
    g_told.clear();
    m.SetLoyalty(compatibility + drop - 1);
    GetProtagonistTable().CheckProtagonistVassalLoyalty({man});
    EXPECT_TRUE(Told(NOTICE_NOTICE, 10029));
    EXPECT_TRUE(Told(NOTICE_TEXT, 10033));
    // Leaving clears his faction and also marks him as a former vassal, so both sides of the
    // change are checked.
    EXPECT_EQ(m.GetFactionId(), FACTION_NONE);
    EXPECT_EQ(m.GetFormerVassalFlag(), 1);
    EXPECT_EQ(m.GetFormerRelationFlag(), 3);
}

TEST_F(PlayerFacade, TheLastBareHandTechniqueEndsTheGameAsItsMasterWhenNobodyElseKnowsOne) {
    COfficer& me = GetOfficerById(kMe);
    // Technique 0 is of weapon class 0; 15 of another weapon class.
    ASSERT_EQ(GetTechniqueWeaponClass(0), 0);
    ASSERT_NE(GetTechniqueWeaponClass(15), 0);
    // The protagonist's own techniques stay in place throughout; the ending turns on what the
    // others know, which the loops below wipe for everybody but him.
    for (int t : {1, 43, 15}) me.SetKnowsTechnique(t, 1);
    // Somebody else still knows technique 2: no ending yet.
    for (int p = 0; p < 840; ++p)
        for (int t = 0; t < 70; ++t)
            if (p != kMe) GetPerson(p).SetKnowsTechnique(t, 0);
    GetPerson(40).SetKnowsTechnique(2, 1);
    // Catalogue entries for techniques start at 933, so 933 + 0 grants technique 0. Person 40
    // still knows technique 2, which holds the ending back and leaves the request code at 0.
    GrantCatalogueEntry(933 + 0, 0);
    EXPECT_EQ(g_Shell.nGetRequestCode(), 0u);
    GetPerson(40).SetKnowsTechnique(2, 0);
    // A technique of another weapon than the bare hand ends nothing.
    me.SetKnowsTechnique(15, 0);
    GrantCatalogueEntry(933 + 15, 0);
    EXPECT_EQ(g_Shell.nGetRequestCode(), 0u);
    // The first grant already gave him technique 0. It is taken away again so that the next grant
    // is a new one, now with no other person knowing a technique.
    me.SetKnowsTechnique(0, 0);
    GrantCatalogueEntry(933 + 0, 0);
    EXPECT_EQ(g_Shell.nGetRequestCode(), 2u);
}

TEST_F(PlayerFacade, MountainBandModes) {
    CMountainBandTable& bands = GetMountainBandTable();
    // With each mode at 0 no band counts as active for these functions, although IsActive still
    // finds one below: that method depends on the band having a head, not on its mode. The picker
    // answers 16 for no band.
    for (int i = 0; i < BAND_COUNT; ++i) bands.GetBand(i).SetStateMode(0);
    EXPECT_EQ(AnyMountainBandActive(), 0);
    EXPECT_EQ(IsMountainBandActiveForProtagonist(), 0);
    EXPECT_EQ(PickRandomMountainBandInMode2(), 16);
    // A band with a head in mode 2, with no tie to the protagonist's force:
    // the one picked.
    int b = 0;
    while (b < BAND_COUNT && !bands.GetBand(b).IsActive()) ++b;
    // Guards the index, since the loop above ends at BAND_COUNT when no band has a head.
    ASSERT_LT(b, BAND_COUNT);
    const int force = GetProtagonistFactionId();
    ASSERT_TRUE(bIsForceFactionId(force));
    CMountainBand& band = bands.GetBand(b);
    band.SetRelationStatus(force, RELATION_NONE);
    band.SetStateMode(2);
    EXPECT_EQ(AnyMountainBandActive(), 1);
    EXPECT_EQ(IsMountainBandActiveForProtagonist(), 1);
    EXPECT_EQ(IsMountainBandInMode2(b), 1);
    // Asks about some band other than b, whose mode is still 0: 15, or 14 when b itself is 15.
    EXPECT_EQ(IsMountainBandInMode2(b == 15 ? 14 : 15), 0);
    EXPECT_EQ(PickRandomMountainBandInMode2(), b);
    // Not while his force serves it, nor once it has no head.
    band.SetRelationStatus(force, RELATION_MASTER_OF);
    ASSERT_EQ(band.GetRelationStatus(force), RELATION_MASTER_OF);
    EXPECT_EQ(PickRandomMountainBandInMode2(), 16);
    band.SetRelationStatus(force, RELATION_NONE);
    band.SetHeadId(PERSON_NONE);
    ASSERT_EQ(band.IsActive(), 0);
    EXPECT_EQ(PickRandomMountainBandInMode2(), 16);
}

TEST_F(PlayerFacade, AnAbsorbedForcesOfficersComeOverBelowItsLordWithTheirCastles) {
    CForce& taker = GetForceByIndex(0);
    const int lord = GetForceByIndex(2).GetHeadId();
    ASSERT_EQ(lord, 20);
    // Castles and officers are noted before the absorption, because afterwards force 2 can no
    // longer be used to find them. The lord is left out of the list, as his outcome differs and is
    // checked on its own.
    std::vector<std::pair<int, int>> castles;
    std::vector<int> officers;
    for (int c = 0; c < 180; ++c)
        if (GetPlaceById(c).GetOwnerFactionId() == 2) castles.push_back({c, GetPlaceById(c).GetHolderId()});
    for (int p = 0; p < 840; ++p)
        if (p != lord && GetPerson(p).bExists() && GetPerson(p).GetForceIndex() == 2) officers.push_back(p);
    ASSERT_GT(castles.size(), 1u);
    ASSERT_FALSE(officers.empty());
    taker.AbsorbForce(2);
    for (int p : officers) {
        EXPECT_EQ(GetPerson(p).GetForceIndex(), 0) << p;
        EXPECT_EQ(GetPerson(p).bIsQualified(), 0) << p;
        // The comparison turns class 5 into 1, so the line fails exactly when an officer comes
        // over with class 5.
        EXPECT_LE(GetPerson(p).GetClass() == 5 ? 1 : 0, 0) << p;
    }
    // The former lord becomes a vassal of class 7 with a merit of 10000, while his officers come
    // over unqualified.
    EXPECT_EQ(GetPerson(lord).GetForceIndex(), 0);
    EXPECT_EQ(GetPerson(lord).GetClass(), 7);
    EXPECT_EQ(GetPerson(lord).GetOwnMerit(), 10000);
    EXPECT_EQ(GetPerson(lord).GetVassalStatus(), 1);
    // The holders are compared with those noted earlier: an absorption changes whom the castles
    // serve, not who sits in them.
    for (auto [c, holder] : castles) EXPECT_EQ(GetPlaceById(c).GetHolderId(), holder) << c;
    EXPECT_EQ(GetClassMeritThreshold(6), 6000);
    EXPECT_EQ(GetClassMeritThreshold(24), 0);
}

// The same offer is taken in three ways, and each setter reads it differently. Work kind, place,
// target, status and result come out alike; client, budget, goal, reward and days depend on the
// way.
TEST_F(PlayerFacade, WorkStartsFromAnOfferAnOrderOrARequest) {
    CProtagonist& p = GetProtagonistTable();
    const JobOfferRecord offer{3, 12, 45, 7, 0x1E2D, 500};
    struct Case {
        int how;  // 0 market offer, 1 tavern order, 2 request
        int client, budget, goal, reward, days;
    };
    // The offer's 0x1E2D becomes the budget of a market offer, with 60 days to do it. A tavern
    // order has no budget and gets 0x2D, or 45, days. A request keeps the offer's client 12, sets
    // the goal to 1 and takes its reward from the argument 900.
    const Case cases[] = {{0, 71, 0x1E2D, 7, 500, 60}, {1, 71, 0, 7, 500, 0x2D}, {2, 12, 0, 1, 900, 60}};
    for (const Case& c : cases) {
        // Cleared each time, so a field that a setter leaves alone cannot keep the value of the
        // case before.
        p.ClearWork();
        if (c.how == 0) p.SetWorkFromRecord(offer, 190);
        else if (c.how == 1) p.SetWorkFromOrder(offer, 190);
        else p.SetWorkFromRequest(offer, 190, 900);
        const ProtagonistRecord& s = p.State();
        EXPECT_EQ(p.GetWorkStatus(), 1) << c.how;
        EXPECT_EQ(s.workKind, 3) << c.how;
        EXPECT_EQ(s.workPlace, 190) << c.how;
        EXPECT_EQ(s.workClient, c.client) << c.how;
        EXPECT_EQ(s.workBudget, c.budget) << c.how;
        EXPECT_EQ(s.workTarget, 45) << c.how;
        EXPECT_EQ(s.workGoal, c.goal) << c.how;
        EXPECT_EQ(s.workReward, c.reward) << c.how;
        EXPECT_EQ(s.workResult, 0) << c.how;
        EXPECT_EQ(s.workDaysLeft, c.days) << c.how;
    }
}

TEST_F(PlayerFacade, TheWorkTextNamesAJobAimedAtAPlaceGroupTarget) {
    CProtagonist& p = GetProtagonistTable();
    PersonJobRecord& job = GetPersonTable().JobRows()[kMe];
    job.jobType = JOB_NONE;
    p.UpdateJobText();
    EXPECT_EQ(p.GetWorkText()[0], 0);
    // A job type aimed at a faction (target group 3) named "調略", another
    // aimed at a place (group 2); the two rows are the process's own, put
    // back as they were when the test ends.
    constexpr int kAtFaction = 5, kAtPlace = 6;
    // Copies both rows when it is built and writes them back in its destructor, so they are
    // restored even when a failed ASSERT returns from the test early.
    struct KeptRows {
        JobTypeRecord atFaction = GetJobTypeRecord(kAtFaction), atPlace = GetJobTypeRecord(kAtPlace);
        ~KeptRows() {
            const_cast<JobTypeRecord&>(GetJobTypeRecord(kAtFaction)) = atFaction;
            const_cast<JobTypeRecord&>(GetJobTypeRecord(kAtPlace)) = atPlace;
        }
    } kept;
    // Puts the target group into the flag bits from bit 6 up and leaves the other flags as they
    // were. An ASSERT inside a lambda only leaves the lambda, which must return void for it to
    // compile.
    const auto make = [](int type, uint32_t group, const char* name) {
        auto& row = const_cast<JobTypeRecord&>(GetJobTypeRecord(type));
        row.flags = (row.flags & ~JOB_FLAG_TARGET_KIND_MASK) | group << 6;
        std::memset(row.name, 0, sizeof row.name);
        std::memcpy(row.name, name, std::strlen(name));
        ASSERT_EQ(GetJobTypeTargetKind(row), static_cast<int>(group));
    };
    make(kAtFaction, 3, Big5C("調略"));
    make(kAtPlace, 2, Big5C("調略"));
    const std::string faction = GetFactionById(0).GetNameText();
    ASSERT_FALSE(faction.empty());
    // The job name takes 4 bytes in Big5, so the faction's name may have up to 9 for the whole
    // text to fit uncut in 13.
    ASSERT_LE(faction.size() + 4, 13u);
    job.jobType = kAtFaction;
    job.target = 0;
    p.UpdateJobText();
    EXPECT_EQ(std::string(p.GetWorkText()), faction + Big5("調略"));
    job.jobType = kAtPlace;
    p.UpdateJobText();
    EXPECT_EQ(p.GetWorkText()[0], 0);
    // A long name is cut at 13 bytes, never inside a character.
    make(kAtFaction, 3, Big5C("調略調略調略"));
    job.jobType = kAtFaction;
    p.UpdateJobText();
    const std::string whole = faction + Big5("調略調略調略");
    ASSERT_GT(whole.size(), 13u);
    // The faction's name is of whole Big5 characters: the thirteenth byte
    // would begin one.
    ASSERT_EQ(faction.size() % 2, 0u);
    // The second byte of a Big5 character is never below 0x40, so a lower byte would be a
    // single-byte character and upset the pairing that the cut depends on.
    ASSERT_TRUE(std::all_of(faction.begin(), faction.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x40; }));
    // With a faction name of 4 bytes the whole is 16. A cut at 13 would leave the first half of a
    // character, so 12 are kept.
    EXPECT_EQ(std::string(p.GetWorkText()), whole.substr(0, 12));
    EXPECT_EQ(p.GetWorkText()[13], 0);
}

TEST_F(PlayerFacade, CardsAreHeardAndToldOnlyForOwnedEntries) {
    GetOfficerById(kMe).SetKnowsTechnique(7, 0);
    EXPECT_EQ(ShowOwnedCatalogueCard(933 + 7), 0);
    EXPECT_TRUE(g_told.empty());
    GetOfficerById(kMe).SetKnowsTechnique(7, 1);
    EXPECT_EQ(ShowOwnedCatalogueCard(933 + 7), 1);
    EXPECT_TRUE(Told(NOTICE_TEXT, 1321));
    const int list[2] = {933 + 8, 933 + 7};
    // With a count of 1 only the entry of technique 8 is looked at, which he does not know. A
    // count of 2 reaches technique 7, and one owned entry is enough.
    EXPECT_EQ(ShowOwnedCatalogueCards(list, 1, 777), 0);
    EXPECT_EQ(ShowOwnedCatalogueCards(list, 2, 777), 1);
    EXPECT_TRUE(Told(NOTICE_TEXT, 777));
}

TEST_F(PlayerFacade, EquipmentGradeAndWeaponKind) {
    CProtagonist& me = GetProtagonistTable();
    me.SetEquippedWeapon(ITEM_NONE);
    me.SetEquippedArmour(ITEM_NONE);
    EXPECT_EQ(GetProtagonistEquipmentGrade(), 0);
    // Kind 7 stands for no weapon, as an empty hand has no item row to take a kind from.
    EXPECT_EQ(GetProtagonistWeaponKind(), 7);
    int spear = -1, armour = -1;
    for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
        if (spear < 0 && GetItemById(id).GetKind() == 1) spear = id;
        if (armour < 0 && GetItemById(id).GetKind() == 6) armour = id;
    }
    ASSERT_GE(spear, 0);
    ASSERT_GE(armour, 0);
    me.SetEquippedWeapon(spear);
    me.SetEquippedArmour(armour);
    EXPECT_EQ(GetProtagonistWeaponKind(), 1);
    // The grade is the better of the two pieces, not their sum.
    EXPECT_EQ(GetProtagonistEquipmentGrade(), std::max(GetItemById(spear).GetGrade(), GetItemById(armour).GetGrade()));
}

// The castle does not change hands here; only the faction passed to the check does. The job moves
// from status 1 to 3, with result 1, once that faction is the castle's owner.
TEST_F(PlayerFacade, AStrongholdAttackJobIsDoneWhenItsCastleFallsToTheFaction) {
    CEventPerson& me = GetPerson(kMe);
    int castle = 100;
    me.AssignJob(28, 0, 30, 0, castle, PERSON_NONE, 0, 0);
    me.SetJobStatus(1);
    int owner = GetPlaceById(castle).GetOwnerFactionId();
    // Passes a faction that is surely not the owner: 1 if the owner is 0, otherwise 0.
    CheckProtagonistAttackJob(owner == 0 ? 1 : 0, 0);
    EXPECT_EQ(me.GetJobStatus(), 1);
    CheckProtagonistAttackJob(owner, 0);
    EXPECT_EQ(me.GetJobStatus(), 3);
    EXPECT_EQ(me.GetJobResult(), 1);
}

// IsRivalCandidate answers the compatibility distance for a man who qualifies and 0 for one who
// does not, so the result serves both as a test and as a measure.
TEST_F(PlayerFacade, ARivalIsOfHisClassOrTheNextAndNoKin) {
    CEventPerson& me = GetPerson(kMe);
    int cls = me.GetClass();
    int other = -1;
    for (int q = 2; q < OFFICER_COUNT && other < 0; ++q)
        if (GetPerson(q).GetFactionId() == me.GetFactionId() && GetPerson(q).GetClass() == cls &&
            !bIsRelatedThroughSuperior(kMe, q) && !bAreRelatives(kMe, q))
            other = q;
    ASSERT_GE(other, 0);
    // Kin of his lord is never his rival.
    int kin = 0;
    for (int q = 2; q < OFFICER_COUNT; ++q)
        if (bIsRelatedThroughSuperior(kMe, q)) {
            ++kin;
            EXPECT_EQ(IsRivalCandidate(q), 0) << q;
        }
    // Makes sure the loop above met at least one relation, since otherwise its checks would have
    // passed without running.
    EXPECT_GT(kin, 0);
    int distance = GetCompatibility(kMe, other);
    EXPECT_EQ(IsRivalCandidate(other), distance);
    GetPerson(other).SetClassBits(cls + 2);
    EXPECT_EQ(IsRivalCandidate(other), 0);
    GetPerson(other).SetClassBits(8);
    EXPECT_EQ(IsRivalCandidate(other), 0);
    EXPECT_EQ(IsRivalCandidate(kMe), 0);
    // A stored rival who moved away is no longer his rival.
    GetProtagonistTable().SetRivalPerson(other);
    // Picks whichever of the places 200 and 201 is not the protagonist's home, so the two surely
    // live apart.
    GetPerson(other).SetHomePlace(me.GetHomePlaceId() == 200 ? 201 : 200);
    EXPECT_NE(GetProtagonistRival(), other);
}

}  // namespace

namespace {

// Gold that passes while a money-book job is under way is booked in tens;
// other jobs book nothing. A house member's funds are his home branch's.
TEST_F(PlayerFacade, AMoneyBookJobBooksHisGoldAndAHouseMemberSpendsFromHisHomeBranch) {
    // Gains of 500 and payments of 200 are booked as 50 and 20, leaving 30 under job type 2. Type
    // 3 must end at 0, so the 30 of the first case may not carry over either.
    struct Case {
        int type, balance;
    } cases[] = {{2, 50 - 20}, {3, 0}};
    for (const Case& c : cases) {
        SetProtagonistGold(1000);
        GetPerson(kMe).AssignJob(c.type, kMe, 30, 0, 0, 0, GetPerson(kMe).GetFactionId(), PERSON_NONE);
        ReceiveGold(500);
        PayGold(200);
        EXPECT_EQ(GetProtagonistTable().State().jobBalance, c.balance) << c.type;
    }

    g_Shell.SetProtagonistId(633);  // manager of house 0's branch in his home town 184
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    const int branch = house.nFindBranchOfTown(184);
    EXPECT_EQ(GetProtagonistFunds(), 27000);
    // Spending is checked on the branch rather than on the person: 27000 less 7000 leaves 20000 in
    // the house's own record.
    SpendProtagonistFunds(7000);
    EXPECT_EQ(house.GetBranchFunds(branch), 20000);
    EXPECT_EQ(DoesProtagonistHouseHaveBranchInRegion(GetTownById(188).GetRegion()), 1);
    EXPECT_EQ(DoesProtagonistHouseHaveBranchInRegion(GetTownById(192).GetRegion()), 0);
    g_Shell.SetProtagonistId(kMe);
    // Person 1 manages no house branch, so the answer is 0 once he is the protagonist again.
    EXPECT_EQ(DoesProtagonistHouseHaveBranchInRegion(GetTownById(180).GetRegion()), 0);
}

}  // namespace
