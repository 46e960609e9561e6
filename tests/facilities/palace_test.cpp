/*
 * Checks the palace's weapon contest and its court posts by calling the scene's methods directly
 * after a visit has set it up. The contest depends on the hero's equipped weapon and on a stored
 * stage, which decides whether he may take part and is moved on by the result. Fights are not
 * played out: a counter tells how many bouts were held, and their outcome can be fixed. Rewards
 * are read back from the catalogue, the items, the gold and the recorded talk.
 */
#include "facilities/palace.h"

#include "melee/fight.h"
#include "sim/posts.h"
#include "tests/facilities/town_house_fixture.h"
#include "world/force.h"
#include "world/item_records.h"
#include "world/item_table.h"
#include "world/post_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

namespace {

using facilitytest::TownHouseTest;
constexpr int kTown = 211;

class Palace : public TownHouseTest {
protected:
    void SetUp() override {
        TownHouseTest::SetUp();
        GetProtagonistTable().SetPalaceContestStage(0);
        GetGiveWeapon(0);  // a sword
        // The count is read and dropped, so that bouts left over from an earlier test do not enter
        // the totals checked later.
        nTakeFightCount();
    }
    // Returns nothing despite its name: it puts one of the item in the hero's hands and then
    // equips it.
    static void GetGiveWeapon(int item) {
        GiveItemToPerson(item, facilitytest::kHero, 1);
        GetProtagonistTable().SetEquippedWeapon(item);
    }
    std::unique_ptr<CPalaceScene> Enter() { return Visit<CPalaceScene>(kTown, 17, PERSON_NONE); }
};

// The first two cases have stage 0, so the weapon alone turns him away; the others carry item 0 or
// 1 and are stopped by the stage. None of them may start a fight.
TEST_F(Palace, OnlyASwordOrASpearEntersAndTheContestIsHeldOnce) {
    auto scene = Enter();
    struct Case {
        int weapon, stage;
        std::string says;
    } cases[] = {{ITEM_NONE, 0, "S9652"}, {3, 0, "S9652"}, {0, 2, "S9655"}, {0, 3, "S9656"}, {1, 4, "S9657"}};
    for (const Case& c : cases) {
        talk.lines.clear();
        // Written straight into the record, so a case can show him with an item he was never
        // given, or with none.
        GetProtagonistTable().State().weapon = static_cast<uint16_t>(c.weapon);
        // Kinds 0 and 1 are admitted, so the unsuitable weapon must be of a higher kind or its
        // case would prove nothing.
        ASSERT_TRUE(c.weapon == ITEM_NONE || c.weapon == 0 || c.weapon == 1 || GetItemById(c.weapon).GetKind() > 1);
        GetProtagonistTable().SetPalaceContestStage(c.stage);
        scene->RunContest();
        EXPECT_EQ(talk.Ids(), std::vector<std::string>{c.says}) << c.weapon << " " << c.stage;
    }
    EXPECT_EQ(nTakeFightCount(), 0);
}

TEST_F(Palace, TheChampionOfEightBoutsGetsTheSwordTitlesAPrizeDisciplesAndFame) {
    // The official holds two of the four prizes. The sample's are stock
    // goods, which nobody owns: these two become unique pieces for the test.
    facilitytest::ScopedItemTypeWords rows;
    for (int item : {13, 41}) {
        const uint16_t word = GetItemStaticRecord(item).typeWord;
        // Only the grade bits are replaced; the rest of the type word is kept, so the item stays
        // what it was apart from becoming unique.
        rows.Set(item, static_cast<uint16_t>((word & ~ITEM_TYPE_GRADE) | ITEM_FIRST_UNIQUE_GRADE));
        GetItemById(item).SetOwner(CPalaceScene::kPrizeGiver);
        ASSERT_EQ(GetItemById(item).GetOwner(), CPalaceScene::kPrizeGiver) << item;
    }
    // The other two prizes must lie outside his hands, which leaves 13 and 41 as the possible
    // choices.
    for (int item : {12, 14}) ASSERT_NE(GetItemById(item).GetOwner(), CPalaceScene::kPrizeGiver) << item;
    auto scene = Enter();
    const int disciples = GetProtagonistTable().nGetDisciples();
    const int fame = Hero().GetFame();
    const int gold = GetProtagonistGold();
    AnswerEverything();
    scene->RunContest();
    EXPECT_EQ(nTakeFightCount(), 8);
    EXPECT_EQ(GetLastFightEncounter(), 96);
    for (int entry = 800; entry <= 803; ++entry) EXPECT_TRUE(ProtagonistOwnsCatalogueEntry(entry)) << entry;
    EXPECT_FALSE(ProtagonistOwnsCatalogueEntry(804));
    EXPECT_EQ(GetProtagonistTable().GetPalaceContestStage(), 3);
    const int gained = GetProtagonistTable().nGetDisciples() - disciples;
    // The gain lies between 2000 and 2499, cut short by the maximum. With room for 1500 more
    // disciples, the lower bound drops to 1500.
    EXPECT_GE(gained, std::min(2000, GetProtagonistTable().GetMaxDisciples() - disciples));
    EXPECT_LE(gained, 2499);
    // Fame stops at 100, so a hero who began at 70 is expected to have 100 and not 120.
    EXPECT_GE(Hero().GetFame(), std::min(fame + 50, 100));  // the titles may add their own
    // The prize: one of the items the official holds, handed over instead
    // of the gold.
    const TalkLine* prize = talk.Find(9675);
    ASSERT_NE(prize, nullptr);
    const int item = static_cast<int>(prize->item0);
    // Either prize is accepted, since the choice between the two is not fixed here.
    EXPECT_TRUE(item == 13 || item == 41) << item;
    EXPECT_EQ(GetItemById(item).GetOwner(), facilitytest::kHero);
    EXPECT_EQ(talk.Find(9676), nullptr);
    EXPECT_EQ(GetProtagonistGold(), gold);
}

TEST_F(Palace, TheSpearChampionGetsTheSpearTitlesAndGoldWhenTheOfficialHoldsNoPrize) {
    int spear = ITEM_NONE;
    for (int id = 0; id < CONSTANT_ITEM_COUNT && spear == ITEM_NONE; ++id)
        if (GetItemById(id).GetKind() == 1) spear = id;
    ASSERT_NE(spear, ITEM_NONE);
    GetGiveWeapon(spear);
    // Prizes he may hold pass to person 1, so the gold branch is reached whatever the sample world
    // says.
    for (int item : {12, 13, 14, 41})
        if (GetItemById(item).GetOwner() == CPalaceScene::kPrizeGiver) GetItemById(item).SetOwner(1);
    auto scene = Enter();
    const int gold = GetProtagonistGold();
    AnswerEverything();
    scene->RunContest();
    EXPECT_EQ(nTakeFightCount(), 8);
    EXPECT_NE(talk.Find(9672), nullptr);
    EXPECT_EQ(talk.Find(9671), nullptr);
    for (int entry = 804; entry <= 807; ++entry) EXPECT_TRUE(ProtagonistOwnsCatalogueEntry(entry)) << entry;
    EXPECT_FALSE(ProtagonistOwnsCatalogueEntry(800));
    EXPECT_EQ(talk.Find(9675), nullptr);
    EXPECT_NE(talk.Find(9676), nullptr);
    EXPECT_EQ(GetProtagonistGold(), gold + 50000);
}

// The first bout is lost, so one fight is counted and the stage becomes 2. That is the stage at
// which the entry test above hears S9655.
TEST_F(Palace, ALostBoutEndsTheContestForGood) {
    auto scene = Enter();
    SetFixedFightOutcome(0);
    AnswerEverything();
    scene->RunContest();
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_NE(talk.Find(9670), nullptr);
    EXPECT_EQ(talk.Find(9670)->number0, 1u);
    EXPECT_EQ(GetProtagonistTable().GetPalaceContestStage(), 2);
}

TEST_F(Palace, TheStrongestFourFightTheLastBouts) {
    const std::array<int, 8> slots = ChooseContestants();
    int bouts = 0;
    // Slots 4 to 7 are compared pair by pair, 4 with 5, 5 with 6 and 6 with 7. Skill 5 may stay
    // level or rise, but not fall.
    for (int i = 5; i < 8; ++i) {
        if (slots[i] == CPalaceScene::kAnnouncer || slots[i - 1] == CPalaceScene::kAnnouncer) continue;
        ++bouts;
        EXPECT_LE(GetAnyPersonById(slots[i - 1]).GetSkillLevel(5), GetAnyPersonById(slots[i]).GetSkillLevel(5)) << i;
    }
    // No pair may have been skipped for holding the announcer, or the order would be only partly
    // checked.
    EXPECT_EQ(bouts, 3);
    int contestants = 0;
    for (int p : slots) {
        if (p == CPalaceScene::kAnnouncer) continue;
        ++contestants;
        EXPECT_LE(GetAnyPersonById(p).GetWeapon(), 1) << p;
        EXPECT_FALSE(GetAnyPersonById(p).IsClassInTopSet()) << p;
    }
    EXPECT_EQ(contestants, 8);
}

TEST_F(Palace, APostGivesFameTwiceItsGradeAndTakesItsSquare) {
    Hero().SetFaction(0);
    GetForceByIndex(0).SetCourtContribution(200);
    // The post is picked beforehand to learn its grade; the sums below hold if the scene grants
    // one of that same grade.
    const int post = PickNextPostFor(facilitytest::kHero);
    ASSERT_TRUE(bIsValidPostId(post));
    auto scene = Enter();
    CForce& force = GetForceByIndex(0);
    const int fame = Hero().GetFame();
    const int g = GetPostRecord(post).rank;
    scene->GrantCourtPost();
    EXPECT_EQ(talk.Ids().front(), "S9356");
    EXPECT_EQ(Hero().GetFame(), fame + 2 * g);
    // A grade of 5 would add 10 fame and leave 200 - 25 = 175. A square above 200 leaves 0, not a
    // negative contribution.
    EXPECT_EQ(force.GetCourtContribution(), std::max(200 - g * g, 0));
}

TEST_F(Palace, OnlyALordReceivesAPost) {
    auto scene = Enter();
    Hero().SetClassBits(3);
    scene->GrantCourtPost();
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S9362"});
}

}  // namespace
