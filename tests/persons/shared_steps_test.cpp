/*
 * Tests the steps of dealing with another person: introducing a colleague, asking for money,
 * inviting to the tea room, expelling, drilling and picking a treasure to ask for. The fixture
 * picks K and a colleague from the sample world and removes ties that would change the outcome.
 * The tests then set the values their case turns on, call the step and check its return value, the
 * world and the transcript. The recorder takes answers from the front of its queue and says 1 once
 * it is empty, so refusals must be queued before the call.
 */
#include "persons/shared_steps.h"
#include "fieldbattle/field_battle.h"
#include "ui/game_sound.h"
#include "world/army_table.h"
#include "shell/game_shell.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The protagonist (officer 20) without a faction deals with K, a lord's man.
class SharedSteps : public worldtest::SampleWorldTest {
protected:
    static constexpr int kMe = 20;
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // code below would run on a world that was not set up.
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        k = PERSON_NONE;
        // The loop stops once k is set, so the lowest id that fits is taken.
        for (int id = 0; id < 800 && k == PERSON_NONE; ++id) {
            CPerson& p = GetAnyPersonById(id);
            if (id != kMe && p.GetFactionKind() == FACTION_KIND_FORCE && !p.bIsDead() && p.bHasDebuted() &&
                p.GetFactionId() != GetAnyPersonById(kMe).GetFactionId())
                k = id;
        }
        ASSERT_NE(k, PERSON_NONE);
        // The bond is cleared in both directions, because a master is forthcoming at whatever
        // intimacy and would upset the tests of the limit.
        GetOfficerById(k).SetSwordMaster(PERSON_NONE);
        GetProtagonist().SetSwordMaster(PERSON_NONE);
        GetProtagonistTable().SetInstructedFaction(FACTION_NONE);
        for (int i = 0; i < 15; ++i) GetProtagonistTable().SetFactionSlot(i, FORCE_NONE);
        // Somebody of K's faction is still to be introduced.
        for (int id = 0; id < 800; ++id) {
            CPerson& p = GetAnyPersonById(id);
            if (id != k && p.GetFactionId() == K().GetFactionId() && !p.bIsDead() && p.bHasDebuted()) {
                // The break below leaves the other members of the faction as they are. This makes
                // sure of one candidate but does not decide who gets introduced.
                p.SetAcquainted(0);
                p.SetStatusFlag26(0);
                colleague = id;
                break;
            }
        }
        ASSERT_NE(colleague, PERSON_NONE);
    }
    CPerson& K() { return GetAnyPersonById(k); }
    int k = PERSON_NONE;
    int colleague = PERSON_NONE;
    // It registers itself as the talk channel when constructed and leaves it when destroyed. As a
    // member of the fixture it is in place before SetUp runs and until after TearDown.
    CTalkRecorder talk;
};

TEST_F(SharedSteps, KIsForthcomingFromIntimacyFifty) {
    // 49 and 50 are the values on either side of the limit.
    K().SetIntimacy(49);
    EXPECT_EQ(bWillIntroduceColleague(k), 0);
    K().SetIntimacy(50);
    EXPECT_EQ(bWillIntroduceColleague(k), 1);
    // Not for the faction he instructs, even at 100.
    K().SetIntimacy(100);
    GetProtagonistTable().SetInstructedFaction(K().GetFactionId());
    EXPECT_EQ(bWillIntroduceColleague(k), 0);
    // Taken back so that the checks further down cannot fail because of the instructed faction.
    GetProtagonistTable().SetInstructedFaction(FACTION_NONE);
    // Nor for a merchant's man.
    int merchant = PERSON_NONE;
    for (int id = 0; id < 800 && merchant == PERSON_NONE; ++id)
        if (GetAnyPersonById(id).GetFactionKind() == FACTION_KIND_MERCHANT_HOUSE) merchant = id;
    ASSERT_NE(merchant, PERSON_NONE);
    GetAnyPersonById(merchant).SetIntimacy(100);
    EXPECT_EQ(bWillIntroduceColleague(merchant), 0);
    // His master is forthcoming whatever the intimacy.
    K().SetIntimacy(0);
    // The intimacy is 0 here, so only the bond with his master can turn the result into 1.
    GetProtagonist().SetSwordMaster(k);
    EXPECT_EQ(bWillIntroduceColleague(k), 1);
}

TEST_F(SharedSteps, TwoRefusalsOfTheMoneyRequestTakeNothing) {
    SetProtagonistGold(6000);
    // The first 0 answers T13264 and leads to S13265 and the same question again. The second 0
    // ends it with S13273.
    talk.answers = {0, 0};
    EXPECT_EQ(bAskMoneyFavour(k), 0);
    EXPECT_EQ(GetProtagonistGold(), 6000);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13262", "T13264", "S13265", "T13264", "S13273"}));
    // Number slot 0 of the first line already holds the sum, 1000. Giving way at the second
    // question therefore takes 6000 - 1000 and leaves 5000.
    EXPECT_EQ(talk.lines[0].number0, 1000u);
    talk.lines.clear();
    talk.answers = {0, 1};
    EXPECT_EQ(bAskMoneyFavour(k), 1);
    EXPECT_EQ(GetProtagonistGold(), 5000);
}

TEST_F(SharedSteps, TheIntroductionMarksTheColleague) {
    K().SetIntimacy(0);  // no item: Chance(0) never succeeds
    IntroduceColleague(k, 1);
    // An assertion, since the code below reads lines[0], which would not exist in an empty
    // transcript.
    ASSERT_EQ(talk.Ids().size(), 3u);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13247", "N13250", "S13251"}));
    // Person slot 2 tells who was named. It is read from the transcript because it need not be the
    // colleague the fixture prepared.
    const int named = static_cast<int>(talk.lines[0].person2);
    EXPECT_TRUE(GetAnyPersonById(named).IsStatusFlag26Set());
    EXPECT_EQ(GetAnyPersonById(named).GetFactionId(), K().GetFactionId());
}

TEST_F(SharedSteps, AnInvitedGuestTakesTheFirstCompanionSlot) {
    CProtagonist& me = GetProtagonistTable();
    me.ClearCompanions();
    me.SetEncounterCounter(7, 0);
    GetProtagonist().ClearJobStatus();
    GetProtagonist().SetTeaParty(0);
    GetProtagonist().ClearCoreFlagBit5();
    // The test uses one value on either side: K accepts at 30 here and refuses at 10 further down.
    K().SetIntimacy(30);
    EXPECT_EQ(InviteToTeaRoom(k), 1);
    EXPECT_EQ(me.GetCompanion(0), k);
    EXPECT_EQ(me.GetEncounterCounter(7), 60);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13227", "S13231"}));
    // With a companion and the counter at 0 he loses them before K refuses.
    me.SetEncounterCounter(7, 0);
    K().SetIntimacy(10);
    talk.lines.clear();
    EXPECT_EQ(InviteToTeaRoom(k), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13226", "S13227", "S13230"}));
    EXPECT_EQ(me.GetCompanion(0), PERSON_NONE);
}

TEST_F(SharedSteps, AnExpelledSubordinateBecomesARonin) {
    const int notoriety = GetProtagonist().GetNotoriety();
    // One 0 is queued. The first call uses it up and stops after the question, while the second
    // finds the queue empty, gets 1 and goes through with it.
    talk.answers = {0};
    EXPECT_EQ(ExpelSubordinate(k), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q7477"}));
    talk.lines.clear();
    EXPECT_EQ(ExpelSubordinate(k), 1);
    EXPECT_EQ(talk.Ids().size(), 7u);
    EXPECT_EQ(K().GetIntimacy(), 1);
    EXPECT_EQ(K().GetFactionKind(), FACTION_KIND_NONE);
    EXPECT_EQ(K().GetFormerRelationFlag(), 1);
    // The gain of 3 is capped: 50 becomes 53, but 99 becomes 100.
    EXPECT_EQ(GetProtagonist().GetNotoriety(), std::min(notoriety + 3, 100));
}

TEST_F(SharedSteps, TheDrill) {
    for (int kind : {4, 5, 9}) EXPECT_EQ(nRunDrillBattle(kind, k, PLACE_NONE), 0);
    EXPECT_TRUE(talk.lines.empty());
    // Skipped, a land drill is worked out from his leadership and skills.
    g_Shell.SetMiniGamePlayed(15, 0);
    // The score runs from half of ability 0 up to 89. An ability of 80 allows 40 to 89. The half +
    // 1 in the upper bound keeps the range from being empty for a half of 90 or more: with 95 the
    // score must be 95.
    const int half = GetProtagonist().nGetAbility(0) / 2;
    const int score = nRunDrillBattle(2, k, PLACE_NONE);
    EXPECT_GE(score, half);
    EXPECT_LT(score, std::max(90, half + 1));
    // The setting lives in the global shell, so it is switched on again for whatever runs next.
    g_Shell.SetMiniGamePlayed(15, 1);
}

// A played land drill forms the two drill armies, fights, and afterwards
// leaves slots 0 and 99 inactive and the music that played before.
TEST_F(SharedSteps, APlayedDrillClearsItsArmiesAndRestoresTheMusic) {
    g_Shell.SetMiniGamePlayed(15, 1);
    // Both slots start out inactive, so that armies seen during the battle must come from the
    // drill.
    for (int slot : {0, 99}) {
        GetArmyByIndex(slot).Deactivate();
        ASSERT_EQ(GetArmyByIndex(slot).IsActive(), 0);
    }
    g_GameSound.SwitchBGM(5, 1, 0);
    const int music = g_GameSound.GetBGMNum();
    int commanderDuringBattle = PERSON_NONE, activeDuringBattle = 0;
    // The first unit to act ends the battle; it notes the armies it fights with.
    CFieldBattle::SetUnitActionForTests([&](CFieldBattle&, int, int, int) {
        commanderDuringBattle = GetArmyByIndex(99).GetCommander();
        activeDuringBattle = GetArmyByIndex(0).IsActive() + GetArmyByIndex(99).IsActive();
        return 1;
    });
    // The hook is static and refers to local variables of this test, so it must be gone before
    // they are. The destructor sees to that on every way out, and as reset is declared after them
    // it is destroyed first.
    struct Reset {
        ~Reset() { CFieldBattle::SetUnitActionForTests(nullptr); }
    } reset;
    const int score = nRunDrillBattle(2, k, PLACE_NONE);
    EXPECT_EQ(activeDuringBattle, 2);
    EXPECT_EQ(commanderDuringBattle, k);
    // Ended at the first action with the other side whole: the least score
    // of a lost drill.
    EXPECT_EQ(score, 4);
    EXPECT_EQ(GetArmyByIndex(0).IsActive(), 0);
    EXPECT_EQ(GetArmyByIndex(99).IsActive(), 0);
    EXPECT_EQ(g_GameSound.GetBGMNum(), music);
}

// He is asked for the first item in id order that qualifies: items 292 and
// 293 qualify whatever their grade, yet a treasure of grade 3 or 4 with a
// lower id comes before them.
TEST_F(SharedSteps, TheRequestedTreasureIsTheFirstThatQualifiesInIdOrder) {
    // A unique item is his through its owner, another through its count, so both are cleared
    // before the cases begin.
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.GetOwner() == kMe) item.ClearOwner();
        item.SetCount(0);
    }
    auto give = [](int id, int on) {
        CItem& item = GetItemById(id);
        item.SetInPlay(1);
        if (item.IsUnique()) {
            if (on) item.SetOwner(kMe);
            else item.ClearOwner();
        } else {
            item.SetCount(on);
        }
    };
    // Finds the lowest id in [from, to) with grade 3 or 4 that is neither of category 7 nor of
    // kind 25. The cast gives both returns the type int, as a lambda without a stated return type
    // needs.
    auto treasure = [](int from, int to) {
        for (int id = from; id < to; ++id) {
            CItem& item = GetItemById(id);
            const int grade = item.GetGrade();
            if ((grade == 3 || grade == 4) && item.GetCategory() != 7 && item.GetKind() != 25) return id;
        }
        return static_cast<int>(ITEM_NONE);
    };
    const int early = treasure(0, 292);
    ASSERT_NE(early, ITEM_NONE);
    struct Case {
        // Rows with the same id twice stand for a single item, because giving it again changes
        // nothing. In the first row both qualify, and early wins as its id is below 292.
        int first, second, expected;
    } const cases[] = {{early, 292, early}, {early, 293, early}, {292, 293, 292}, {292, 292, 292}, {293, 293, 293}};
    for (const Case& c : cases) {
        give(c.first, 1);
        give(c.second, 1);
        EXPECT_EQ(PickRequestedTreasure(), c.expected) << c.first << " and " << c.second;
        // Both are taken back so that the next case, and the final check for ITEM_NONE, start with
        // empty hands.
        give(c.first, 0);
        give(c.second, 0);
    }
    EXPECT_EQ(PickRequestedTreasure(), ITEM_NONE);
}

TEST_F(SharedSteps, TheRequestedTreasureIsNeverHisEquipment) {
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.GetOwner() == kMe) item.ClearOwner();
        item.SetCount(0);
    }
    EXPECT_EQ(PickRequestedTreasure(), ITEM_NONE);
    // A treasure of grade 3 of his own, made for the case.
    const int treasure = GetItemTable().FindFreeCustomItem();
    ASSERT_TRUE(bIsValidItemId(treasure));
    CItem& made = GetItemById(treasure);
    made.SetKind(10);
    made.SetGrade(3);
    made.SetValue(500);
    made.SetInPlay(1);
    if (made.IsUnique()) made.SetOwner(kMe);
    else made.SetCount(1);
    // These assertions confirm that the setters took effect and that no exclusion applies, so a
    // wrong pick below can only come from the picking itself.
    ASSERT_EQ(made.GetGrade(), 3);
    ASSERT_TRUE(made.GetOwner() == kMe || made.GetCount() == 1);
    ASSERT_NE(made.GetCategory(), 7);
    ASSERT_NE(made.GetKind(), 25);
    EXPECT_EQ(PickRequestedTreasure(), treasure);
    // The one treasure goes into both slots, so the result does not depend on which of them is
    // looked at.
    GetProtagonistTable().SetEquippedWeapon(treasure);
    GetProtagonistTable().SetEquippedArmour(treasure);
    EXPECT_EQ(PickRequestedTreasure(), ITEM_NONE);
}

}  // namespace
