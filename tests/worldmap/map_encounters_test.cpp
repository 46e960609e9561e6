// The dangers of the road and the sea: the robbery rolls, scaring robbers and
// toll collectors off, the toll's offer, the blockade's bribe, the encounter
// rest, and pirates and storms with and without a companion at sea.
#include "worldmap/map_encounters.h"

#include "fieldbattle/field_battle.h"
#include "melee/fight_party.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/persons/talk_recorder.h"
#include "tests/worldmap/map_questions_recorder.h"
#include "tests/worldmap/map_scene_fixture.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Person id 0 is the protagonist, and the same number picks his row in JobRows().
constexpr int kMapEncountersMe = 0;

// Each test starts from a bare protagonist without goods, companions, titles, fame or notoriety,
// so that whatever decides an encounter is set in the test itself. Fights and battles are settled
// by fixed results instead of being played out, and the recorders catch the lines spoken and the
// questions asked.
class MapEncounters : public MapSceneTest {
protected:
    void SetUp() override {
        MapSceneTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function; without this check the
        // lines below would go on with a world that may not be there.
        if (HasFatalFailure()) return;
        // Armies 0 and 99 are the two that the sea battle test expects to be gone after the fight,
        // so neither may be left standing from before.
        for (int i : {0, 99}) GetArmyByIndex(i).Deactivate();
        Hero().ClearGoods();
        Hero().ClearCompanions();
        CPerson& me = GetPerson(kMapEncountersMe);
        // A single title from 48 to 53 gets him past the toll each time, so the refusals expected
        // in the toll test need all of them cleared.
        for (int t = 0; t < TITLE_COUNT; ++t) me.SetHoldsTitle(t, 0);
        me.SetNotoriety(0);
        me.SetFame(0);
        me.SetIll(0);
        // Result 0 is a fight won and 1 a fight lost, as the rows of the walk test show.
        SetFixedPartyFightResult(0);
    }
    void TearDown() override {
        // The fixed results are not part of the fixture object, so they are put back to -1 here or
        // they would decide the fights of later tests.
        SetFixedPartyFightResult(-1);
        CFieldBattle::SetFixedOutcome(-1);
        // Army 5 is the besieger that the bribe test forms; it is switched off here along with the
        // two that SetUp handles.
        for (int i : {0, 5, 99}) GetArmyByIndex(i).Deactivate();
        MapSceneTest::TearDown();
    }
    static CProtagonist& Hero() { return GetProtagonistTable(); }
    // Army 0 of 3000 soldiers led by the person; true when it stands.
    static bool FormArmyZero(int leader) {
        ArmyRecord block;
        // The clearing has to come before the fields are filled in, as it would wipe them
        // afterwards.
        ArmyTroopRecord::ClearWithOrder(block);
        block.troops.officers[0] = static_cast<uint16_t>(leader);
        block.troops.soldiers = 3000;
        return GetArmyByIndex(0).Restore(reinterpret_cast<const uint8_t*>(&block)) == 1;
    }
    // A sea fort of the sample, made the person's home with `ships` large ships.
    static int GiveSeaFortHome(int person, int ships) {
        const int fort = FIRST_SEA_FORT;
        GetPerson(person).SetHomePlaceBits(fort);
        GetSeaFortById(fort).SetLargeShips(ships);
        // The ships are set through the sea fort but read back through the general place, which is
        // how the tests count the losses later.
        EXPECT_EQ(GetPlaceById(fort).GetLargeShips(), ships);
        return fort;
    }
};

TEST_F(MapEncounters, RobberiesHappenOnlyOnFourTerrainsAndOnlyForAHeavyLoadOrAJob) {
    // The bonus is added to a terrain's own percentage, 2 + 1 = 3 on terrain 0, but cannot make a
    // terrain with 0 dangerous. The stored terrain counts too: effective 5 gives 1 percent when 5
    // is stored and 0 when 9 is.
    const struct {
        int effective, stored, bonus, percent;
    } cases[] = {{0, 0, 0, 2}, {1, 1, 0, 10}, {3, 3, 0, 5}, {5, 5, 0, 1}, {0, 0, 1, 3}, {1, 7, 1, 11},
                 {5, 9, 0, 0}, {2, 2, 1, 0},  {4, 4, 1, 0}, {6, 6, 1, 0}, {7, 7, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RobberyPercent(c.effective, c.stored, c.bonus), c.percent) << c.effective << "/" << c.stored;
    // The load: goods 0 weigh some tens each.
    Hero().SetGoodsCount(0, 1);
    const int unit = Hero().nGetCarriedWeight();
    ASSERT_GT(unit, 0);
    // Rounds up to the smallest count that reaches the weight: with a unit of 30, 3400 gives 114
    // pieces weighing 3420. The limits 3500 and 5000 are therefore really met, and the asserts
    // after each load check that rounding has not carried it past the next limit.
    auto load = [&](int weight) { Hero().SetGoodsCount(0, (weight + unit - 1) / unit); };
    load(3400);
    ASSERT_LT(Hero().nGetCarriedWeight(), 3500);
    EXPECT_EQ(RobberyBonus(), -1);
    load(3500);
    ASSERT_LT(Hero().nGetCarriedWeight(), 5000);
    EXPECT_EQ(RobberyBonus(), 0);
    load(5000);
    EXPECT_EQ(RobberyBonus(), 1);
    // A merchant-house member gets the bonus from 3500.
    load(3500);
    // The load is the one that gave 0 above, so the step to 1 comes from the faction alone.
    GetPerson(kMapEncountersMe).SetFaction(FIRST_MERCHANT_HOUSE_FACTION);
    ASSERT_EQ(GetProtagonistFactionKind(), FACTION_KIND_MERCHANT_HOUSE);
    EXPECT_EQ(RobberyBonus(), 1);
    // A killer job draws robbers even with nothing to carry.
    Hero().ClearGoods();
    GetPersonTable().JobRows()[kMapEncountersMe].jobType = 34;
    GetPerson(kMapEncountersMe).SetJobStatus(1);
    EXPECT_EQ(RobberyBonus(), 0);
    // Once done, or reported (its type kept with status 0), it draws none.
    for (int status : {3, 0}) {
        GetPerson(kMapEncountersMe).SetJobStatus(status);
        // Confirms that setting the status left the job type in place, so the -1 is due to the
        // status and not to a missing job.
        ASSERT_EQ(GetPersonTable().JobRows()[kMapEncountersMe].jobType, 34);
        EXPECT_EQ(RobberyBonus(), -1) << "status " << status;
    }
}

TEST_F(MapEncounters, TheEncounterRestIsTwoToFourDaysByLuckAndTheDaysParity) {
    // The rows fit 2 + (luck + day % 2) / 2 in whole numbers: luck 3 gives 2 + 3 / 2 = 3 on day 0
    // and 2 + 4 / 2 = 4 on day 1.
    const struct { int luck, day, rest; } cases[] = {{0, 0, 2}, {0, 1, 2}, {1, 1, 3}, {2, 0, 3}, {3, 0, 3}, {3, 1, 4}};
    for (const auto& c : cases) {
        GetPerson(kMapEncountersMe).SetLuck(c.luck);
        ASSERT_EQ(GetPerson(kMapEncountersMe).GetLuck(), c.luck);
        GetWorld().CWorldHeader::Record().day = static_cast<uint8_t>(c.day);
        Hero().SetEncounterRest();
        EXPECT_EQ(Hero().GetEncounterCounter(9), c.rest) << c.luck << "/" << c.day;
    }
    // While it runs no robbery starts, however heavy the load.
    Hero().SetGoodsCount(0, 600);
    // The rest is still 4 from the last row above. A robbery is a matter of chance, so one quiet
    // call would prove little; hence the 200 tries.
    for (int i = 0; i < 200; ++i) CheckRoadRobbery();
    EXPECT_EQ(Hero().GetEncounterCounter(9), 4);
}

TEST_F(MapEncounters, TollPassTitlesAlwaysGetThroughAndOthersOnlyByChance) {
    for (int t = 48; t <= 53; ++t) {
        CTalkRecorder talk;
        GetPerson(kMapEncountersMe).SetHoldsTitle(t, 1);
        // Twenty successes in a row tell a certain pass from a lucky roll.
        for (int k = 0; k < 20; ++k) EXPECT_EQ(ScareOffToll(), 1) << t;
        EXPECT_EQ(talk.lines.front().id, 4173u);
        // Taken away again so that each title is tried alone, and so that he holds none for the
        // refusals after the loop.
        GetPerson(kMapEncountersMe).SetHoldsTitle(t, 0);
    }
    CTalkRecorder talk;
    for (int k = 0; k < 20; ++k) EXPECT_EQ(ScareOffToll(), 0);
    EXPECT_TRUE(talk.lines.empty());
}

TEST_F(MapEncounters, HalfTheWarFundsIsOfferedOnlyFromTwoThousand) {
    CArmy& army = GetArmyByIndex(0);
    ASSERT_TRUE(FormArmyZero(kMapEncountersMe));
    CFieldBattle::SetFixedOutcome(1);
    // 1999 and 2000 sit on either side of the limit. The first is fought out, the other two are
    // paid.
    for (int funds : {1999, 2000, 5000}) {
        army.SetWarFunds(funds);
        CTalkRecorder talk;
        CMapQuestionsRecorder questions;
        questions.answers = {0};  // pay half when asked
        MeetTollFleet();
        const bool offered = !questions.asked.empty();
        EXPECT_EQ(offered, funds >= 2000) << funds;
        if (offered) {
            // The half paid is rounded down, so an odd coin would stay with the army: 5000 leaves
            // 2500.
            EXPECT_EQ(army.GetWarFunds(), funds - funds / 2);
            EXPECT_NE(talk.Find(4153), nullptr);
        } else {
            // Fought back and won (army 0 is the winning side 1): the booty.
            EXPECT_NE(talk.Find(4156), nullptr);
            // The booty is a hundredth of the funds, rounded down: 1999 + 19 = 2018.
            EXPECT_EQ(army.GetWarFunds(), funds + funds / 100);
        }
        EXPECT_EQ(Hero().GetEncounterCounter(9) >= 2, true);
        // Cleared so that the next round has to set the rest anew; a value left over would satisfy
        // the check above.
        Hero().SetEncounterCounter(9, 0);
    }
}

// The person he protects names the killers to the protagonist; the toll
// collector lets an army led by another officer pass with words to the
// protagonist too.
TEST_F(MapEncounters, TheProtectedPersonAndTheTollCollectorSpeakToTheProtagonist) {
    constexpr int kProtected = 7;
    PersonJobRecord& job = GetPersonTable().JobRows()[kMapEncountersMe];
    job.jobType = 34;
    job.secondTarget = kProtected;
    GetPerson(kMapEncountersMe).SetJobStatus(1);
    ASSERT_EQ(GetPerson(kMapEncountersMe).GetJobSecondTarget(), kProtected);
    {
        CTalkRecorder talk;
        KillersAmbush();
        // Either of two lines may name the killers, so the test takes whichever was spoken.
        const TalkLine* named = talk.Find(4189) ? talk.Find(4189) : talk.Find(4190);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->speaker, kProtected);
        EXPECT_EQ(named->listener, kMapEncountersMe);
        ASSERT_NE(talk.Find(4191), nullptr);
        EXPECT_EQ(talk.Find(4191)->listener, kProtected);
    }
    // Ends the job so that it plays no part in the toll meeting below.
    GetPerson(kMapEncountersMe).SetJobStatus(0);

    constexpr int kLeader = 5;
    CArmy& army = GetArmyByIndex(0);
    // With person 5 in the first officer slot the army is not led by the protagonist, which is
    // what sends the toll down the other path.
    ASSERT_TRUE(FormArmyZero(kLeader));
    army.SetWarFunds(5000);
    CTalkRecorder talk;
    MeetTollFleet();
    ASSERT_NE(talk.Find(4151), nullptr);
    EXPECT_EQ(talk.Find(4151)->speaker, kLeader);
    const TalkLine* pass = talk.Find(4152);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->speaker, 1098);
    EXPECT_EQ(pass->listener, kMapEncountersMe);
    // Passing this way costs 500 of the 5000, a tenth, not the half paid in the toll test before.
    EXPECT_EQ(army.GetWarFunds(), 4500);
}

// A fight on the map ends the automatic walk only when it finishes the escort,
// the killer job or the caravan job itself: one already over before it (on
// the way back to report) leaves the walk going after a robbery.
TEST_F(MapEncounters, AFightEndsTheWalkOnlyWhenItFinishesTheJobOrTheEscort) {
    CPerson& me = GetPerson(kMapEncountersMe);
    CProtagonist& state = Hero();
    // Mode 2 is the automatic walk still going and 4 the walk ended. Job status 3 means the job is
    // over, done or failed alike, and escort status 2 means the escort is done.
    const struct {
        const char* what;
        int jobType, jobStatus, escortStatus, opponent, result;
        uint32_t modeAfter;
    } cases[] = {
        {"killer job done before, robbery won", 34, 3, 0, 1083, 0, 2},
        {"caravan job failed before, robbery won", 40, 3, 0, 1083, 0, 2},
        {"escort done before, robbery won", JOB_NONE, 0, 2, 1083, 0, 2},
        {"killer job lost in this fight", 34, 1, 0, 1073, 1, 4},
        {"caravan job lost in this fight", 40, 2, 0, 1073, 1, 4},
        {"escort lost in this fight", JOB_NONE, 0, 1, 1083, 1, 4},
    };
    for (const auto& c : cases) {
        GetPersonTable().JobRows()[kMapEncountersMe].jobType = static_cast<uint8_t>(c.jobType);
        me.SetJobStatus(c.jobStatus);
        // Work kind 10 is the escort. It is set in the job rows too, where escort status 0 keeps
        // it from counting as over.
        state.State().workKind = 10;
        state.SetWorkStatus(c.escortStatus);
        auto over = [&] { return state.IsWorkDone(10) || (c.jobType != JOB_NONE && me.GetJobStatus() == 3); };
        // Has to be read before the fight, since FightOnMap itself may finish the job or the
        // escort.
        const bool overBefore = over();
        SetFixedPartyFightResult(c.result);
        g_Navigator.targetMode = 2;
        g_Navigator.SetMarkedCell(MapPoint{10, 10}.Packed());
        std::string keys;
        // Fifty presses of key 13, from 300 to 15000, so that screens waiting for a key during the
        // fight do not hold up the test.
        for (int k = 1; k <= 50; ++k) keys += At(300 * k) + "key 13\n";
        Script(keys);
        CTalkRecorder talk;
        FightOnMap(c.opponent, -1, 0, 275);
        // Every row ends with the job or the escort over; the rows differ in
        // whether it was over already.
        ASSERT_TRUE(over()) << c.what;
        // Checks the table against itself: the walk may go on only in rows where the job or the
        // escort was over beforehand.
        ASSERT_EQ(overBefore, c.modeAfter == 2) << c.what;
        EXPECT_EQ(g_Navigator.targetMode, c.modeAfter) << c.what;
        // The marked cell is dropped together with the walk and kept when the walk goes on.
        EXPECT_EQ(g_Navigator.markedCell == MAP_POINT_NONE, c.modeAfter == 4) << c.what;
    }
    state.SetWorkStatus(0);
}

TEST_F(MapEncounters, ABribeEqualToTheBesiegersAverageAbilityGetsThrough) {
    const int castle = 3;
    // With no besieging army set up yet, the bribe needed is 1 and the soldier is 1074.
    EXPECT_EQ(BlockadeBribeNeeded(castle), 1);
    EXPECT_EQ(BlockadeSoldier(castle), 1074);
    // Army 5 besieges the castle with two officers of ability 40 and 60.
    CArmy& siege = GetArmyByIndex(5);
    ArmyRecord block;
    ArmyTroopRecord::ClearWithOrder(block);
    const int a = 10, b = 11;
    block.troops.officers[0] = a;
    block.troops.officers[1] = b;
    // A third officer who must not count: the average expected below is taken over the first two
    // alone.
    block.troops.officers[2] = 1073;
    block.state.owner = 5;
    ASSERT_EQ(siege.Restore(reinterpret_cast<const uint8_t*>(&block)), 1);
    siege.ResetAt(GetPlaceMapPoint(castle), 0);
    // Clears bits 0x40, 0x80 and 0x200 and then sets 0x80 and the attacking flag, leaving the
    // other bits of the word as they were.
    siege.Record().state.word = static_cast<uint16_t>((siege.Record().state.word & ~0x2C0) | 0x80 | ARMY_ATTACKING);
    for (int p : {a, b}) {
        for (int k = 0; k < TITLE_COUNT; ++k) GetPerson(p).SetHoldsTitle(k, 0);
        GetPerson(p).SetIll(0);
    }
    GetPerson(a).SetBaseAbility(0, 40);
    GetPerson(b).SetBaseAbility(0, 60);
    const int needed = BlockadeBribeNeeded(castle);
    // Compared with the abilities in effect, not a bare (40 + 60) / 2 = 50, so anything else that
    // counts towards them cannot upset the test.
    ASSERT_EQ(needed, (GetPerson(a).nGetAbility(0) + GetPerson(b).nGetAbility(0)) / 2);
    for (int offer : {needed - 1, needed}) {
        SetProtagonistGold(5000);
        CTalkRecorder talk;
        CMapQuestionsRecorder questions;
        // Answer 2 picks the bribe in the menu, and the second answer is the amount offered.
        questions.answers = {2, offer};
        const int through = BlockadeAtPlace(castle);
        EXPECT_EQ(through, offer >= needed ? 1 : 0) << offer;
        EXPECT_NE(talk.Find(through ? 15456 : 15455), nullptr);
        // An offer is counted in tens of gold and is lost even when refused: offering 49 against a
        // needed 50 still leaves only 4510.
        EXPECT_EQ(GetProtagonistGold(), 5000 - 10 * offer);
        // The highest offer is what his gold allows, 5000 / 10 = 500.
        EXPECT_EQ(questions.numberRanges.back().second, 500);
    }
    // "不進入" keeps him out; a bribe needs more than 9 gold.
    SetProtagonistGold(9);
    CMapQuestionsRecorder questions;
    questions.answers = {0};
    EXPECT_EQ(BlockadeAtPlace(castle), 0);
    // With 9 gold he cannot pay even one unit of ten, so the third row, the bribe, is greyed.
    EXPECT_EQ(questions.menuEnabled, (std::vector<uint32_t>{1, 1, 0}));
}

TEST_F(MapEncounters, PiratesAndStormsWithAndWithoutACompanionAtSea) {
    const int companion = 7;
    // Pirates appear here only against a merchant; anyone else fights them, which the next test
    // covers. A storm sinks one of the protagonist's ships unless he is a merchant, while pirates
    // sink one of a weak companion's.
    const struct {
        const char* what;
        bool merchant, storm, withCompanion, companionStrong;
        int voiceLine;  // the line the companion (or the protagonist) speaks
        bool voiceIsMe;
        int meShipsLost, companionShipsLost;
    } cases[] = {
        {"merchant pirates, no companion", true, false, false, false, 4165, true, 0, 0},
        {"merchant pirates, weak companion", true, false, true, false, 4165, false, 0, 1},
        {"merchant pirates, strong companion", true, false, true, true, 4165, false, 0, 0},
        {"storm, no companion", false, true, false, false, 4142, true, 1, 0},
        {"storm, with companion", false, true, true, false, 4142, false, 1, 0},
        {"merchant storm, no companion", true, true, false, false, 4143, true, 0, 0},
        {"merchant storm, with companion", true, true, true, false, 4143, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPerson& me = GetPerson(kMapEncountersMe);
        me.SetFaction(c.merchant ? FIRST_MERCHANT_HOUSE_FACTION : FACTION_NONE);
        // His own skill is held at 0, so between the pirate rows only the companion's strength
        // makes the difference.
        me.SetSkillLevel(3, 0);
        SetProtagonistGold(100);
        const int myFort = GiveSeaFortHome(kMapEncountersMe, 5);
        Hero().SetCompanion(0, c.withCompanion ? companion : PERSON_NONE);
        ASSERT_EQ(Hero().GetSeaCompanion() == companion, c.withCompanion);
        int companionFort = PLACE_NONE;
        if (c.withCompanion) {
            // A different fort from the protagonist's, so that the test can tell whose ship was
            // lost.
            companionFort = FIRST_SEA_FORT + 1;
            GetPerson(companion).SetHomePlaceBits(companionFort);
            GetSeaFortById(companionFort).SetLargeShips(5);
            GetPerson(companion).SetIll(0);
            GetPerson(companion).SetSkillLevel(3, c.companionStrong ? 5 : 0);
            GetPerson(companion).SetBaseAbility(0, c.companionStrong ? 100 : 0);
        }
        Hero().SetGoodsCount(1, 100);
        CTalkRecorder talk;
        if (c.storm) WeatherStormAtSea();
        else MeetPiratesAtSea();
        const TalkLine* line = talk.Find(static_cast<uint32_t>(c.voiceLine));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->speaker, c.voiceIsMe ? kMapEncountersMe : companion);
        // Goods are lost in each row but the one with the strong companion, who is only tried
        // against pirates. The loss is a tenth, 10 of 100.
        const bool lost = !c.companionStrong;
        EXPECT_EQ(Hero().GetGoodsCount(1), lost ? 90 : 100);
        EXPECT_EQ(GetPlaceById(myFort).GetLargeShips(), 5 - c.meShipsLost);
        if (c.withCompanion) {
            EXPECT_EQ(GetPlaceById(companionFort).GetLargeShips(), 5 - c.companionShipsLost);
        }
        Hero().ClearCompanions();
    }
}

TEST_F(MapEncounters, PiratesFightAnyoneButAMerchantAndAHomeThatIsNoSeaFortLosesNoShips) {
    GetPerson(kMapEncountersMe).SetFaction(FACTION_NONE);
    CFieldBattle::SetFixedOutcome(1);  // army 0 (side 1) wins
    {
        const int fort = GiveSeaFortHome(kMapEncountersMe, 3);
        CTalkRecorder talk;
        MeetPiratesAtSea();
        EXPECT_NE(talk.Find(4165), nullptr);
        EXPECT_EQ(talk.Find(4170), nullptr);
        EXPECT_EQ(GetPlaceById(fort).GetLargeShips(), 3);
        // Both armies of the sea battle must be gone once it is over, or they would be left
        // standing on the map.
        EXPECT_FALSE(GetArmyByIndex(0).IsActive());
        EXPECT_FALSE(GetArmyByIndex(99).IsActive());
    }
    {
        GetPerson(kMapEncountersMe).SetHomePlaceBits(0);
        ASSERT_EQ(HomeSeaFortLargeShips(kMapEncountersMe), 0);
        CTalkRecorder talk;
        MeetPiratesAtSea();
        EXPECT_NE(talk.Find(4170), nullptr);
    }
}

}  // namespace
