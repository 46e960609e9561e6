/*
 * Puts an officer before the head of another force and checks what his diplomacy commands answer,
 * cost and change. The fixture picks the two forces from the sample world and pins the outcome of
 * fights, while the talk recorder keeps the spoken lines and supplies menu answers. Tests about
 * chance set the random seed themselves, so that a draw can be foretold or counted. The army table
 * and the fixed outcome outlive a test, so TearDown puts them back.
 */
#include "persons/lord_diplomacy.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "melee/fight.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/field_army.h"
#include "tests/world/sample_world.h"
#include "world/army_table.h"
#include "world/land_map.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An officer of a lord's force speaks for it to the lord of another force.
class LordDiplomacy : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal assertion in the base SetUp leaves that function alone; without this check the
        // fixture would go on with a world that failed to load.
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        mine = P(kMe).GetFactionId();
        ASSERT_TRUE(bIsForceFactionId(mine));
        // Takes the first other active force with a valid head. Both sides must own a castle,
        // because the marching test places an army at one and aims it at the other.
        for (int f = 0; f < FORCE_COUNT && other == FACTION_NONE; ++f) {
            if (f == mine || !GetFactionById(f).IsActive() || !bIsPersonId(GetFactionById(f).GetHeadId())) continue;
            if (CastleOf(f) != PLACE_NONE && CastleOf(mine) != PLACE_NONE) other = f;
        }
        ASSERT_NE(other, FACTION_NONE);
        head = GetFactionById(other).GetHeadId();
        worldtest::StripAbilityBonuses(kMe);
        SetFixedFightOutcome(1);
        // The result is dropped: taking the count here starts it afresh, so that a test can expect
        // 0 for its own fights.
        nTakeFightCount();
    }
    void TearDown() override {
        g_World.CArmyTable::InitFromScenario(nullptr);
        SetFixedFightOutcome(1);
        SampleWorldTest::TearDown();
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    // Gives the lowest castle id the faction owns, castles being the ids below FIRST_TOWN, or
    // PLACE_NONE when it owns none.
    static int CastleOf(int faction) {
        for (int p = 0; p < FIRST_TOWN; ++p)
            if (GetPlaceById(p).GetOwnerFactionId() == faction) return p;
        return PLACE_NONE;
    }
    // Skills and friendship that no draw can fail.
    void Persuasive() {
        // These values bring the right side of the comparison to 5 / 2 + 5 * 2 + 20 / 4 = 17 even
        // without the flag, against a small draw and a tenth of the heads' compatibility.
        P(kMe).SetSkillLevel(12, 5);
        P(kMe).SetSkillLevel(13, 5);
        GetFactionById(mine).SetFriendship(other, 20);
        ASSERT_EQ(bPassesDiplomacyPersuasion(other), 1);
    }
    static constexpr int kMe = 12;
    int mine = FACTION_NONE, other = FACTION_NONE, head = PERSON_NONE;
    CTalkRecorder talk;
};

TEST_F(LordDiplomacy, ThePersuasionComparesADrawAndTheHeadsLikenessWithSkillsAndFriendship) {
    const int compatibility = GetCompatibility(GetFactionById(mine).GetHeadId(), head);
    // Each term is tried alone before the mixtures. With the values read back as set, the right
    // sides are 0, 2, 4, 5, 3, then 3 + 1 + 2 + 2 = 8 and 3 + 2 + 10 + 5 = 20.
    struct Case {
        int etiquette, eloquence, friendship, flag5;
    } cases[] = {{0, 0, 0, 0}, {5, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 20, 0}, {0, 0, 0, 1}, {2, 1, 8, 1}, {5, 5, 20, 1}};
    for (const Case& c : cases) {
        P(kMe).SetSkillLevel(12, c.etiquette);
        P(kMe).SetSkillLevel(13, c.eloquence);
        GetFactionById(mine).SetFriendship(other, c.friendship);
        GetProtagonistTable().SetFlag54(5, c.flag5);
        // The values are read back through the getters, so the expectation follows the levels in
        // force. Each division truncates by itself before the sum.
        const int rhs = (c.flag5 ? 3 : 0) + P(kMe).GetSkillLevel(12) / 2 + P(kMe).GetSkillLevel(13) * 2 +
                        GetFactionById(mine).GetFriendship(other) / 4;
        for (uint32_t seed : {1u, 77u, 4242u}) {
            // The first seeding foretells the draw and the second rewinds to it. The persuasion
            // must therefore use its Rand(7) before any other random number.
            SetRandomSeed(seed);
            const int draw = Rand(7);
            SetRandomSeed(seed);
            EXPECT_EQ(bPassesDiplomacyPersuasion(other), draw + compatibility / 10 < rhs ? 1 : 0)
                << c.etiquette << " " << c.eloquence << " " << c.friendship << " " << c.flag5 << " seed " << seed;
        }
    }
}

TEST_F(LordDiplomacy, WithArmiesMarchingEveryPersuasionFailsAfterItsQuestionAndTheGiftIsStillPaid) {
    Persuasive();
    // Direction 0 marches his own army on the other force's castle, direction 1 the reverse. The
    // table is emptied first, so the second pass does not rest on the first army.
    for (int direction = 0; direction < 2; ++direction) {
        g_World.CArmyTable::InitFromScenario(nullptr);
        const int owner = direction ? other : mine;
        const int target = CastleOf(direction ? mine : other);
        worldtest::FieldArmy(5, owner, CastleOf(owner), GetPlaceMapPoint(CastleOf(owner))).SetAttackTarget(target, 0);
        ASSERT_EQ(AreFactionsMarchingOnEachOther(other), 1);
        struct Case {
            int (*command)(int);
            uint32_t question, failure;
        } cases[] = {{ProposeAlliance, 6555, 6558},     {OfferSubmission, 3282, 3284}, {ClaimDomination, 6572, 6574},
                     {PersuadeToSurrender, 6587, 6590}, {ProposePeace, 6563, 6570},    {OfferFriendship, 6576, 6585}};
        for (const Case& c : cases) {
            talk.lines.clear();
            // Refilled for each command, since the gifts use up the purse.
            SetProtagonistGold(100000);
            EXPECT_EQ(c.command(other), 1);
            ASSERT_FALSE(talk.lines.empty());
            EXPECT_EQ(talk.lines[0].id, c.question);
            EXPECT_NE(talk.IndexOf(c.failure), -1) << c.question;
            // Peace and friendship are the two commands here that carry a gift. A gift of 10000
            // costs ten times as much in the purse, so 100000 falls to 0 although the persuasion
            // failed.
            if (c.question == 6563 || c.question == 6576) {
                EXPECT_EQ(GetProtagonistGold(), 100000 - 10000 * 10);
            }
        }
    }
}

TEST_F(LordDiplomacy, HighEloquenceNeverLeadsToTheMessengerFight) {
    GetFactionById(mine).ChangeRelation(other, RELATION_ALLIED);
    P(kMe).SetSkillLevel(13, 5);
    ASSERT_EQ(P(kMe).GetSkillLevel(13), 5);
    // Several seeds are tried because eloquence brings a random draw into the chance; at level 5
    // none of them may lift it above 0.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(nMessengerAttackChance(head), 0);
    }
    talk.lines.clear();
    EXPECT_EQ(BreakAlliance(other), 1);
    EXPECT_EQ(nTakeFightCount(), 0);
    EXPECT_EQ(talk.Ids().back(), "S6592");
    EXPECT_EQ(GetFactionById(mine).GetRelationStatus(other), RELATION_NONE);
}

TEST_F(LordDiplomacy, TheAttackChanceIsComputedSignedAndNeverBelowZero) {
    // A head of spirit 3 and temperament 3 gives a first term of -10.
    P(kMe).SetSkillLevel(13, 0);
    // The cases fit 50 - 10 * (spirit + temperament) held at 0: 1 and 1 give 30, 3 and 2 exactly
    // 0. Taken as unsigned, the -10 of 3 and 3 would become a huge chance.
    struct Case {
        int spirit, temperament, chance;
    } cases[] = {{0, 0, 50}, {3, 3, 0}, {3, 2, 0}, {1, 1, 30}};
    for (const Case& c : cases) {
        P(head).SetSpirit(c.spirit);
        P(head).SetTemperament(c.temperament);
        EXPECT_EQ(nMessengerAttackChance(head), c.chance) << c.spirit << " " << c.temperament;
    }
}

TEST_F(LordDiplomacy, AMessengerChanceOfZeroIsStillDrawn) {
    // No eloquence (no draw for it) and a head of spirit 3 and temperament 3.
    P(kMe).SetSkillLevel(13, 0);
    P(head).SetSpirit(3);
    P(head).SetTemperament(3);
    ASSERT_EQ(nMessengerAttackChance(head), 0);
    // Records where the generator stands after exactly one draw from seed 77, then rewinds for the
    // call under test.
    SetRandomSeed(77);
    NextRandom();
    const uint32_t afterOneDraw = GetRandomSeed();
    SetRandomSeed(77);
    talk.lines.clear();
    EXPECT_EQ(RiskMessengerAttack(other), 0);
    // Skipping the draw at chance 0 would leave the seed unmoved and shift the random results that
    // follow.
    EXPECT_EQ(GetRandomSeed(), afterOneDraw);
    EXPECT_TRUE(talk.lines.empty());
    EXPECT_EQ(nTakeFightCount(), 0);
}

TEST_F(LordDiplomacy, AMerchantHouseSeesOnlyWarFundsWhichRunsTheFriendshipCommand) {
    g_Shell.SetProtagonistId(41);
    ASSERT_EQ(GetProtagonistFactionKind(), FACTION_KIND_MERCHANT_HOUSE);
    // The 6 picks the seventh entry, the single one enabled in the list below. Its question 6576
    // is the one OfferFriendship asks in the marching test.
    talk.answers = {6, 0};
    EXPECT_EQ(RunDiplomacyMenu(other), 0);
    EXPECT_EQ(talk.menuEnabled, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 1}));
    ASSERT_GE(talk.lines.size(), 2u);
    EXPECT_EQ(talk.lines[0].id, 6551u);
    EXPECT_EQ(talk.lines[1].id, 6576u);
    EXPECT_EQ(talk.lines[2].id, 6586u);
}

TEST_F(LordDiplomacy, TheGiftIsAskedWithItsRangeUnderTheQuestion) {
    Persuasive();
    // The prompt counts in units of ten: a purse of 100000 covers 10000 exactly, while 400000
    // would cover 40000, so the 15000 for war funds is a limit of the command itself.
    struct Case {
        int (*command)(int);
        int gold;
        const char* prompt;
    } cases[] = {{ProposePeace, 100000, "要交出多少呢？\n(3000～10000)"},
                 {GiveWarFunds, 400000, "要交出多少呢？\n(3000～15000)"}};
    for (const Case& c : cases) {
        talk.lines.clear();
        SetProtagonistGold(c.gold);
        c.command(other);
        const auto asked =
            std::find_if(talk.lines.begin(), talk.lines.end(), [](const TalkLine& l) { return l.what == 'A'; });
        ASSERT_NE(asked, talk.lines.end()) << c.prompt;
        EXPECT_EQ(asked->number1, 3000u);
        EXPECT_EQ(asked->text, Big5(c.prompt));
    }
}

TEST_F(LordDiplomacy, WarFundsBelowThreeThousandAreRefusedAsWithNoMoney) {
    // In the units of the prompt this is 2999, one short of the least gift. The refusal comes
    // before any question and costs nothing.
    SetProtagonistGold(29990);
    EXPECT_EQ(GiveWarFunds(other), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15393"}));
    EXPECT_EQ(GetProtagonistGold(), 29990);
}

}  // namespace
