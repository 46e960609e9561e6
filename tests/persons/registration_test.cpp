/*
 * Runs the registration of persons against the sample world and checks three things: the returned
 * value, the seen flag in the system file, and the ids of the lines spoken. The return value is 0
 * for success and for most refusals, so the flag and the talk tell the outcomes apart. The seen
 * flags and the fixed fight outcome are global and outlive a call, so cases that share a person
 * depend on their order or clear his flag first. The last tests check the helpers that choose a
 * fight, a title and a gift verdict.
 */
#include "melee/fight.h"
#include "persons/gifts.h"
#include "persons/registration.h"
#include "shell/system_file.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A classless wanderer wins (or not) the registration of persons he knows.
class Registration : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        for (int id : {10, 12, 13, 16}) g_SystemFile.SetPersonSeen(id, 0);
        SetFixedFightOutcome(1);
        // The count is read here and dropped, so that the duel test counts its own bout alone.
        nTakeFightCount();
    }
    // The duel test leaves the fixed outcome at 0. It is global, so a new fixture object would not
    // reset it.
    void TearDown() override {
        SetFixedFightOutcome(1);
        SampleWorldTest::TearDown();
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    static constexpr int kMe = 534;
    CTalkRecorder talk;
};

TEST_F(Registration, TheTopClassesNeedIntimacyHundred) {
    struct Case {
        int person, intimacy, registered;
    } cases[] = {{10, 99, 0}, {10, 100, 1}, {12, 59, 0}, {12, 60, 1}};
    ASSERT_TRUE(P(10).IsClassInTopSet());
    ASSERT_FALSE(P(12).IsClassInTopSet());
    // For each person the refused case comes first, because nothing clears the seen flag between
    // cases: 10 fails at 99 and then passes at 100.
    for (const Case& c : cases) {
        P(c.person).SetMeetingCondition(0);
        P(c.person).SetIntimacy(c.intimacy);
        talk.lines.clear();
        EXPECT_EQ(TryRegisterPerson(c.person, 6), 0);
        EXPECT_EQ(g_SystemFile.bIsPersonSeen(c.person), c.registered) << c.person << " " << c.intimacy;
        EXPECT_EQ(talk.Ids(),
                  c.registered ? (std::vector<std::string>{"S10652", "S10656"}) : std::vector<std::string>{});
    }
    // Once registered, never again; and not after a break with him.
    talk.lines.clear();
    EXPECT_EQ(TryRegisterPerson(10, 6), 0);
    EXPECT_TRUE(talk.lines.empty());
    // Intimacy 100 and condition 0 would otherwise be enough, which leaves the former relation
    // flag as the reason for the refusal.
    P(13).SetIntimacy(100);
    P(13).SetMeetingCondition(0);
    P(13).SetFormerRelationFlag(1);
    EXPECT_EQ(TryRegisterPerson(13, 6), 0);
    EXPECT_FALSE(g_SystemFile.bIsPersonSeen(13));
    EXPECT_EQ(TryRegisterPerson(800, 6), 0);
}

TEST_F(Registration, AcrossFactionKindsOnlyTheOtherScenesRegister) {
    P(12).SetMeetingCondition(0);
    P(12).SetIntimacy(80);
    struct Case {
        int situation;
        std::vector<std::string> said;
        int registered;
    } cases[] = {{0, {"S16535", "S16536"}, 0}, {1, {"S16535", "S16536"}, 0}, {6, {"S10652", "S10656"}, 1}};
    // Situations 0 and 1 leave him unregistered, so 6 can follow without a reset; it must stay
    // last.
    for (const Case& c : cases) {
        talk.lines.clear();
        EXPECT_EQ(TryRegisterPerson(12, c.situation), 0);
        EXPECT_EQ(talk.Ids(), c.said) << c.situation;
        EXPECT_EQ(g_SystemFile.bIsPersonSeen(12), c.registered) << c.situation;
    }
    // In his own faction's kind, the situation picks the words.
    g_SystemFile.SetPersonSeen(12, 0);
    P(kMe).SetFaction(1);
    P(kMe).SetClass(1, 1, 1);
    talk.lines.clear();
    EXPECT_EQ(TryRegisterPerson(12, 3), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S8326"}));
    EXPECT_TRUE(g_SystemFile.bIsPersonSeen(12));
    // Condition 2 refuses, 3 says nothing.
    g_SystemFile.SetPersonSeen(12, 0);
    // His seen flag has to be clear here, since a person already seen is silent too and condition
    // 3 would then prove nothing.
    for (int k : {2, 3}) {
        P(12).SetMeetingCondition(k);
        talk.lines.clear();
        EXPECT_EQ(TryRegisterPerson(12, 6), 0);
        EXPECT_EQ(talk.Ids(), k == 2 ? std::vector<std::string>{"S10651"} : std::vector<std::string>{});
    }
}

TEST_F(Registration, AStrongFighterDuels) {
    CPerson& p = P(16);
    p.SetMeetingCondition(1);
    p.SetIntimacy(100);
    p.SetIll(0);
    GetProtagonistTable().SetHealth(60);
    P(kMe).SetIll(0);
    // Picks the skill that goes with his weapon, so that level 4 counts in the bout: weapon 5
    // gives skill 4, weapon 0 or 1 gives skill 5.
    const int skill = p.GetWeapon() == 5 ? 4 : p.GetWeapon() == 4 ? 2 : p.GetWeapon() <= 1 ? 5 : 7;
    p.SetSkillLevel(skill, 4);
    ASSERT_GE(p.nGetAbility(1), 60);
    // He wins the bout: registered, result 0.
    EXPECT_EQ(TryRegisterPerson(16, 6), 0);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10652", "Q10668", "S10671"}));
    EXPECT_TRUE(g_SystemFile.bIsPersonSeen(16));
    // He loses: result 1, no registration.
    g_SystemFile.SetPersonSeen(16, 0);
    SetFixedFightOutcome(0);
    talk.lines.clear();
    // The lost bout is the one case here that returns 1.
    EXPECT_EQ(TryRegisterPerson(16, 6), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10652", "Q10668", "S10673", "S16348"}));
    EXPECT_FALSE(g_SystemFile.bIsPersonSeen(16));
    // He declines the bout.
    talk.lines.clear();
    // With no answer queued the earlier calls went on to the bout; a queued 0 turns it down. The
    // outcome is still fixed at a loss, so a result of 0 shows that no bout was fought.
    talk.answers = {0};
    EXPECT_EQ(TryRegisterPerson(16, 6), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10652", "Q10668", "S16308"}));
}

TEST_F(Registration, TheFightOnTheSpotFollowsTheFacility) {
    struct Case {
        int facility, water, type;
    } cases[] = {{0, 0, 72},  {22, 0, 72}, {26, 0, 72}, {1, 0, 73},  {19, 0, 71}, {25, 0, 75},
                 {30, 0, 75}, {39, 0, 69}, {40, 1, 70}, {40, 0, 69}, {7, 0, 74}};
    // Water matters for facility 40, which gives 70 with it and 69 without.
    for (const Case& c : cases) EXPECT_EQ(GetPlaceFightEncounter(c.facility, c.water), c.type) << c.facility;
}

TEST_F(Registration, ALowerLevelIsImpressedByMoreTitles) {
    CPerson& p = P(12);
    for (int s = 0; s < 16; ++s) p.SetSkillLevel(s, 0);
    p.SetSkillLevel(0, 5);
    // He holds title 26 (further at level 3) only.
    for (int t = 0; t < 63; ++t) SetProtagonistCatalogueBit(GetCatalogueCategory(800 + t), 800 + t, 0);
    GrantCatalogueEntry(800 + 26, 0);
    // Titles run from 0 to 62, stored as catalogue entries from 800 up, so 63 means that none was
    // found. Title 26 is enough against level 3 but not 4, where title 24 is needed.
    EXPECT_EQ(FindImpressiveTitle(12, 3), 26);
    EXPECT_EQ(FindImpressiveTitle(12, 4), 63);
    EXPECT_EQ(FindImpressiveTitle(12, 5), 63);
    GrantCatalogueEntry(800 + 24, 0);
    EXPECT_EQ(FindImpressiveTitle(12, 4), 24);
    EXPECT_EQ(SecretArtIndexToCatalogueId(53), 1117);
    EXPECT_EQ(SecretArtIndexToCatalogueId(54), 1118);
}

TEST_F(Registration, TheGiftIsJudgedByTaste) {
    CPerson& p = P(12);
    // A wine (category 6) to a drinker of kind 0: 1 + 2 + the grade.
    int wine = ITEM_NONE;
    for (int id = 0; id < 300 && wine == ITEM_NONE; ++id)
        if (GetItemById(id).GetCategory() == 6) wine = id;
    ASSERT_NE(wine, ITEM_NONE);
    const int grade = GetItemById(wine).GetGrade();
    // These three stay fixed so that drinking alone changes the sum. With a grade of 2, drinking 2
    // gives 5 and passes, 0 gives 1 and fails, and 1 or 3 gives exactly 3 and passes.
    p.SetKind(0);
    p.SetPreference(0);
    p.SetGreed(0);
    struct Case {
        int drinking, pass;
    } cases[] = {{2, 1 + 2 + grade >= 3}, {0, 1 - 2 + grade >= 3}, {1, 1 + grade >= 3}, {3, 1 + grade >= 3}};
    for (const Case& c : cases) {
        p.SetDrinking(c.drinking);
        EXPECT_EQ(bJudgeGift(12, wine), c.pass ? 1 : 0) << c.drinking;
    }
    // The least grade by class.
    struct Grade {
        int person, grade;
    } grades[] = {{12, 3}, {10, 5}, {1, 2}, {279, 1}, {1012, 4}};
    for (const Grade& g : grades) EXPECT_EQ(GetGiftMinimumGrade(g.person), g.grade) << g.person;
}

}  // namespace
