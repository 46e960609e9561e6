// Fights by encounter type: the party each of the 109 rows builds, the ally
// and the hall's opponent, skipped sparring, refused parties, the fixed
// outcome of the tests, and the aftermath a won or lost fight books.
#include "melee/fight.h"
#include "melee/fight_queries.h"
#include "shell/game_shell.h"
#include "tests/melee/fight_test_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace {

// The base set-up runs first and any fixed outcome or result is cleared after it, so bRunFight
// works its answer out unless a test fixes one itself.
class FightEntryTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        ClearFixedFightOutcome();
        SetFixedPartyFightResult(-1);
    }
    void TearDown() override {
        // Cleared before the base tear-down, so an outcome fixed by one test cannot decide a fight
        // in the next.
        ClearFixedFightOutcome();
        FightTest::TearDown();
    }
    static CProtagonist& State() { return GetProtagonistTable(); }
    // A click every 250 ms for the next `ms` (the windows a grant shows).
    static void Clicks(uint32_t ms) {
        // Callers book the clicks before the call that opens the window. Clicks(2000) gives eight,
        // at 100, 350 and so on up to 1850.
        for (uint32_t t = 100; t < ms; t += 250) ClickAt(400, 300, t);
    }
};

// The rows as written down: groups "who" or "n*who" or "a-b*who" joined by
// '+' (P the parameter person, M the protagonist), the ground, the flags and
// the ally (S, J, a number, or - for none).
const char* const kRows[FIGHT_ENCOUNTER_COUNT] = {
    "1093+2-3*1083 0 3c S",
    "1093+2-3*1098 2 3c S",
    "P 0 1c S",
    "P 2 1c S",
    "P 4 1c S",
    "P 3 1c S",
    "P 5 1c S",
    "P 7 1c S",
    "P 0 3c S",
    "P 2 3c S",
    "1059+3-4*1082 0 7c S",
    "1059+3-4*1082 2 7c S",
    "1092+2-3*1079 0 3c S",
    "1092+2-3*1079 2 3c S",
    "P 5 14 S",
    "P 7 14 S",
    "P 0 14 S",
    "2*M 0 05 -",
    "3-5*1074 0 3c S",
    "2-3*1073 0 3c S",
    "3-5*1098 8 3c S",
    "P 5 0e 1068",
    "P 7 0e 1068",
    "2*1074 0 0e 1081",
    "1093+2-3*1083 5 1c S",
    "3-5*1076 6 0c -",
    "1093+2-3*1083 0 0e 1069",
    "1093+2-3*1098 2 0e 1069",
    "1-2*1073 0 0e J",
    "1093+2-3*1098 2 0e J",
    "1093+2-3*1083 6 1c S",
    "1092+1-2*1073 0 0c 1069",
    "1093+2-3*1098 2 0c 1069",
    "1082+2-3*1076 6 1c S",
    "P 6 1c S",
    "1090 1 0c -",
    "5*1090 1 0c -",
    "1097 1 0c -",
    "5*1097 1 0c -",
    "P+3-4*1081 4 5c S",
    "P+3-4*1081 3 5c S",
    "2*1069+2-3*1073 0 1c S",
    "2*1069+2-3*1098 2 1c S",
    "2*1069+2-3*1098 0 1c S",
    "2*1069+2-3*1073 2 1c S",
    "P+2-3*1073 7 5c S",
    "P+3-4*1098 7 5c S",
    "P+2-3*1082 5 5c S",
    "5*1098 2 04 -",
    "4*1098 2 04 -",
    "3*1098 2 04 -",
    "4-5*1082 6 04 -",
    "P 0 14 S",
    "P 4 14 S",
    "P 3 1c S",
    "P 7 1c S",
    "P 5 1c S",
    "P 0 1c S",
    "P 2 1c S",
    "1092+1-2*1073 4 0c -",
    "3*1065+2*1082 0 1c S",
    "P 4 2c 1081",
    "P 4 2c 1079",
    "P 4 2c 1098",
    "P+2-3*1073 4 4c -",
    "4-5*1074 0 0c -",
    "P+3-4*1081 4 44 -",
    "P+2-3*1073 4 44 -",
    "P+3-4*1098 4 44 -",
    "P 0 0c -",
    "P 2 0c -",
    "P 1 0c -",
    "P 4 0c -",
    "P 3 0c -",
    "P 5 0c -",
    "P 7 0c -",
    "1090 1 01 -",
    "2*1090 1 01 -",
    "3*1090 1 01 -",
    "4*1090 1 01 -",
    "5*1090 1 01 -",
    "1097 1 01 -",
    "2*1097 1 01 -",
    "3*1097 1 01 -",
    "4*1097 1 01 -",
    "5*1097 1 01 -",
    "P 1 0c -",
    "P 1 0c -",
    "3-5*1067 1 0d -",
    "P 4 0d -",
    "P 3 0d -",
    "P 1 0d -",
    "P 5 0d -",
    "P 0 0d -",
    "P 7 0d -",
    "P 4 0c -",
    "P 3 0c -",
    "P 1 0c -",
    "P 5 0c -",
    "P 0 0c -",
    "P 7 0c -",
    "P 4 0d -",
    "P 3 0d -",
    "P 1 0d -",
    "P 5 0d -",
    "P 0 0d -",
    "P 7 0d -",
    "3*1071+2*1099 4 05 -",
    "D 1 20 -",
};

// Parses each row of kRows and compares it with what BuildEncounterParty fills in. The ids 41, 500
// and 777 are all different, so a failure shows whether a slot took the parameter person, the job
// person or the caller's ally.
TEST_F(FightEntryTest, EveryRowBuildsItsMembersGroundFlagsAndAlly) {
    constexpr int kParam = 41, kJob = 500, kCallerAlly = 777;
    State().SetJobPerson(kJob);
    g_Shell.SetCurrentPlace(FIRST_TOWN);
    GetTownById(FIRST_TOWN).SetDojoOwner(1099);  // the hall's opponent is then 1097
    for (int type = 0; type < FIGHT_ENCOUNTER_COUNT; ++type) {
        SCOPED_TRACE(type);
        std::istringstream in(kRows[type]);
        std::string who, flagsText, ally;
        int ground = 0;
        in >> who >> ground >> flagsText >> ally;
        CFightParty party;
        // A marker for "left alone": if the builder does not touch the ally, 777 survives, which
        // is different from 1101, the id for nobody.
        party.nAlly = kCallerAlly;
        party.nFlags = 0x180;  // bit 7 goes, bit 8 stays
        BuildEncounterParty(party, type, kParam);
        EXPECT_EQ(party.nEncounter, type);
        EXPECT_EQ(party.nGround, ground);
        // Row flags are hexadecimal and are added to the kept bit 8: "3c" must give 0x13c.
        EXPECT_EQ(party.nFlags, 0x100 | std::stoi(flagsText, nullptr, 16));
        // The members, group after group; the rest stay empty.
        int at = 0;
        std::istringstream groups(who);
        for (std::string g; std::getline(groups, g, '+');) {
            // A group without a star stands for exactly one person. "2-3*1083" splits into lo 2,
            // hi 3 and person 1083; "5*1098" has no dash, so lo and hi are both 5.
            int lo = 1, hi = 1;
            std::string person = g;
            if (const auto star = g.find('*'); star != std::string::npos) {
                person = g.substr(star + 1);
                const std::string count = g.substr(0, star);
                const auto dash = count.find('-');
                lo = std::stoi(count.substr(0, dash));
                hi = dash == std::string::npos ? lo : std::stoi(count.substr(dash + 1));
            }
            const int id = person == "P"   ? kParam
                           : person == "M" ? GetProtagonistId()
                           : person == "D" ? 1097
                                           : std::stoi(person);
            // Takes up to hi matching slots, starting where the previous group ended. For
            // "1093+2-3*1083" with two drawn, the first group leaves at on 1, the second on 3, and
            // slots 3 and 4 must then hold 1101. One member more than hi is caught too, because it
            // stays behind for the next group or the check for empty slots.
            int n = 0;
            while (at < 5 && party.GetMember(at) == id && n < hi) ++at, ++n;
            EXPECT_GE(n, lo) << g;
        }
        for (; at < 5; ++at) EXPECT_EQ(party.GetMember(at), 1101) << at;
        // The ally: the protagonist's state when bit 4 is set; the row's for
        // 21..63; the caller's otherwise.
        const int flags = std::stoi(flagsText, nullptr, 16);
        // The order of the tests matters. Bit 4 wins over the ally column, so rows marked S give
        // 500. Below that, "-" has two meanings: row 25 lies in 21..63 and must clear the ally to
        // 1101, while row 17 lies outside and must keep 777.
        int expected = kCallerAlly;
        if (flags & 0x10) expected = kJob;
        else if (type >= 21 && type <= 63) expected = ally == "J" ? kJob : ally == "-" ? 1101 : std::stoi(ally);
        EXPECT_EQ(party.nAlly, expected);
    }
}

TEST_F(FightEntryTest, DrawnCountsCoverTheirRange) {
    // Row 18 draws three to five; over many builds every count appears.
    bool seen[6] = {};
    // The count is random, so the test relies on repetition. If the three counts are equally
    // likely, the chance that 60 builds miss one of them is about one in ten billion.
    for (int i = 0; i < 60; ++i) {
        CFightParty party;
        BuildEncounterParty(party, 18, 1101);
        int n = 0;
        while (n < 5 && party.GetMember(n) == 1074) ++n;
        // An assertion and not an expectation: a wrong count ends the test at once. The loop above
        // stops at 5, so n always fits the six entries of seen.
        ASSERT_GE(n, 3);
        seen[n] = true;
    }
    EXPECT_TRUE(seen[3] && seen[4] && seen[5]);
}

TEST_F(FightEntryTest, TheAllyFromTheStateFallsBackOnTheCounter) {
    struct Case {
        // A job person from 0 to 1099 is the ally. With -1 or 1100 there is none and counter 3
        // decides: 0 and 7 give 1082, 255 gives nobody (1101).
        int job, counter3, ally;
    } cases[] = {{300, 0, 300}, {1100, 0, 1082}, {1100, 255, 1101}, {-1, 7, 1082}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        State().SetJobPerson(c.job);
        State().SetEncounterCounter(3, c.counter3);
        CFightParty party;
        BuildEncounterParty(party, 0, 1101);
        EXPECT_EQ(party.nAlly, c.ally);
        // A J row takes the job person only.
        BuildEncounterParty(party, 28, 1101);
        // Row 28 lacks bit 4, so it never turns to the counter: job 1100 with counter 0 gave 1082
        // for row 0 but gives 1101 here.
        EXPECT_EQ(party.nAlly, c.job >= 0 && c.job < 1100 ? c.job : 1101);
    }
}

// Row 108 fields a single opponent chosen from the owner of the current town's hall. An owner with
// weapon 1 brings 1097 and one with weapon 0 brings 1090; the owners 1097's counterpart 1099 and
// 1090 are tried with whatever weapon they already have.
TEST_F(FightEntryTest, TheHallsOpponentFollowsTheOwnersWeapon) {
    g_Shell.SetCurrentPlace(FIRST_TOWN);
    struct Case {
        int owner, weapon, opponent;
    } cases[] = {{41, 1, 1097}, {41, 0, 1090}, {1099, -1, 1097}, {1090, -1, 1090}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        GetTownById(FIRST_TOWN).SetDojoOwner(c.owner);
        // A weapon of -1 in the table means the owner's weapon is not changed by the test.
        if (c.weapon >= 0) GetPersonOrTownspersonById(c.owner).SetWeapon(c.weapon);
        CFightParty party;
        BuildEncounterParty(party, 108, 1101);
        EXPECT_EQ(party.GetMember(0), c.opponent);
        EXPECT_EQ(party.GetMember(1), 1101);
    }
}

// The sample's halls as they stand: 625 of town 187 fights with a spear,
// 1099 keeps the hall of town 208, and the starting town keeps none.
TEST_F(FightEntryTest, TheSampleHallsGiveTheirOpponents) {
    struct Case {
        int town, owner, opponent;
    } cases[] = {{187, 625, 1097}, {208, 1099, 1097}, {FIRST_TOWN, 1090, 1090}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.town);
        g_Shell.SetCurrentPlace(c.town);
        // The owner is checked apart from the opponent, so a failure shows whether the hall data
        // or the choice made from it has changed.
        EXPECT_EQ(GetCurrentDojoOwner(), c.owner);
        CFightParty party;
        BuildEncounterParty(party, 108, 1101);
        EXPECT_EQ(party.GetMember(0), c.opponent);
    }
    // This weapon is why town 187 gives 1097; if the sample data changed it, the first case above
    // would no longer hold.
    EXPECT_EQ(GetPersonOrTownspersonById(625).GetWeapon(), 1);
}

// The rows run from 0 to 108, so 109 is the first type without one. The members set beforehand
// must survive and the parameter person 50 must not appear, while 0x8c loses 0x80 and becomes
// 0x0c. Ground 9 is used by no row, which run from 0 to 8.
TEST_F(FightEntryTest, ATypeAboveTheTableOnlyClearsBitSeven) {
    CFightParty party;
    party.SetMembers(41, 1101, 1101, 1101, 1101);
    party.nFlags = 0x8c;
    BuildEncounterParty(party, 109, 50);
    EXPECT_EQ(party.nFlags, 0x0c);
    EXPECT_EQ(party.GetMember(0), 41);
    EXPECT_EQ(party.nGround, 9);
    EXPECT_EQ(party.nEncounter, 109);
    // Nothing to set a scene on: refused and lost.
    EXPECT_EQ(bRunFight(109, 50, &party), 0);
    EXPECT_EQ(party.GetResultCode(), 1);
}

// Row 2 consists of the parameter person alone, so passing 1101 leaves the party empty. The
// refusal reads like a defeat: the answer is 0 and the result code 1.
TEST_F(FightEntryTest, APartyOfNobodyIsRefused) {
    CFightParty party;
    BuildEncounterParty(party, 2, 1101);  // P = nobody
    ASSERT_EQ(party.GetMember(0), 1101);
    EXPECT_EQ(bRunFight(2, 1101, &party), 0);
    EXPECT_EQ(party.GetResultCode(), 1);
}

TEST_F(FightEntryTest, SkippedSparringIsResolvedByMightAndBooksNothing) {
    // Mini-game 14 is switched off, which makes bRunFight settle sparring by a draw instead of
    // playing it.
    g_Shell.SetMiniGamePlayed(14, 0);
    ASSERT_EQ(g_Shell.bIsMiniGamePlayed(14), 0);
    const int health = State().GetHealth();
    const uint32_t won = State().GetCounter(8), lost = State().GetCounter(9);
    int results[2] = {};
    for (int i = 0; i < 40; ++i) {
        Clicks(2000);
        CFightParty party;
        const int seed = 1000 + i;
        // The same seed is set twice: once so the test can make the draw itself, and again so
        // bRunFight meets the same number. This holds only while that draw is the first one
        // bRunFight makes; a new Rand call before it would break the comparison.
        SetRandomSeed(static_cast<uint32_t>(seed));
        const int might = GetProtagonist().nGetAbility(1);
        // The sum must exceed 90 to win. With a might of 60, a draw of 30 gives 90 and loses,
        // while 31 gives 91 and wins.
        const int expected = Rand(100) + might <= 90 ? 0 : 1;  // 0 lost, 1 won
        SetRandomSeed(static_cast<uint32_t>(seed));
        // i % 10 walks through the sparring rows 76 to 85, four times each over the 40 rounds.
        const int answer = bRunFight(76 + i % 10, 1101, &party);
        EXPECT_EQ(answer, expected);
        // The two scales run opposite ways: the answer is 1 for a win, while the result code is 0
        // for a win and 1 for a loss.
        EXPECT_EQ(party.GetResultCode(), expected ? 0 : 1);
        ++results[answer];
    }
    EXPECT_EQ(g_MessageWindow.GetLastText(), std::string(g_MessageText.GetText(1319)));
    // Both outcomes have to occur among the 40 seeds, or the comparison above would have tested
    // only one branch.
    EXPECT_GT(results[0], 0);
    EXPECT_GT(results[1], 0);
    EXPECT_EQ(State().GetHealth(), health);
    EXPECT_EQ(State().GetCounter(8), won);
    EXPECT_EQ(State().GetCounter(9), lost);
    // Sparring that is played, and the plain bout of row 35, are not skipped.
    g_Shell.SetMiniGamePlayed(14, 1);
    // Rows 76 and 35 field the same person, 1090, on the same ground. Only the first counts as
    // sparring, so it needs the mini-game switched on to be left alone, while row 35 is left alone
    // even with it off.
    CFightParty party;
    BuildEncounterParty(party, 76, 1101);
    EXPECT_EQ(bAutoResolveFight(party), 0);
    g_Shell.SetMiniGamePlayed(14, 0);
    BuildEncounterParty(party, 35, 1101);
    EXPECT_EQ(bAutoResolveFight(party), 0);
}

TEST_F(FightEntryTest, AFixedOutcomeAnswersAtOnceWithTheRowsParty) {
    SetFixedFightOutcome(0, 30);
    // The count is taken once and dropped, so fights counted earlier do not add to the 1 expected
    // below.
    nTakeFightCount();
    CFightParty party;
    EXPECT_EQ(bRunFight(23, 1101, &party), 0);
    // The fixed outcome skips the fight but not the building of the party: member 1074 and ally
    // 1081 come from row 23.
    EXPECT_EQ(party.GetMember(0), 1074);
    EXPECT_EQ(party.nAlly, 1081);
    EXPECT_EQ(party.GetResultCode(), 1);
    EXPECT_EQ(State().GetHealth(), 30);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetLastFightEncounter(), 23);
}

TEST_F(FightEntryTest, ASkillFollowsTheWeapon) {
    // Indexed by weapon kind: 0, 1, 6 and 7 train skill 5, 2 and 3 skill 7, 4 skill 2 and 5 skill
    // 4.
    const int skills[8] = {5, 5, 7, 7, 2, 4, 5, 5};
    for (int w = 0; w < 8; ++w) EXPECT_EQ(FightSkillForWeapon(w), skills[w]) << w;
}

// The aftermath on a protagonist in sect 3 without mastery titles.
class FightAftermathTest : public FightEntryTest {
protected:
    void SetUp() override {
        FightEntryTest::SetUp();
        // The protagonist is chosen before Fresh, because Me() looks the current one up on each
        // call.
        g_Shell.SetProtagonistId(kHero);
        Fresh();
    }
    // Also called before each table case, so wins, titles and health from one case do not leak
    // into the next. Skill experience and the sect's training value are not reset, which is why
    // the tests compare differences for them.
    static void Fresh() {
        Me().SetSchool(kSect);
        for (int t : {0, 1, 2, 3, 4, 5, 6, 7, 56}) Me().SetHoldsTitle(t, 0);
        for (int w = 0; w < 6; ++w) State().SetWeaponWins(w, 0);
        for (int c : {8, 9, 10}) State().SetCounter(c, 0);
        SetProtagonistHealth(50);
        Me().SetFame(0);
        for (int skill : {2, 4, 5, 7}) Me().SetSkillLevel(skill, 2);
    }
    static COfficer& Me() { return GetProtagonist(); }
    static constexpr int kSect = 3, kHero = 0;
    // The basic win that the cases alter. Flags 0x1c carry bit 2 for experience and bit 3 for
    // fame, and leave bit 0, which keeps the old health, unset. A health of 4201 is booked as 43,
    // since hundredths are rounded up.
    static FightAftermathFacts Won(int weapon = 0) {
        FightAftermathFacts a;
        a.result = 0;
        a.encounter = 2;
        a.flags = 0x1c;
        a.members[0] = 41;  // an officer
        a.merit = 200;
        a.level = 3;
        a.weaponKind = weapon;
        a.health = 4201;
        a.enemyLevel = 2;
        return a;
    }
};

// A win gives 20 experience, 1800 training and 20 fame from a merit of 200. Sparring loses only
// the experience; an ally or a first member who is no officer costs only the fame. Fleeing by
// either side counts as neither won nor lost, yet ends the streak.
TEST_F(FightAftermathTest, AWinBooksExperienceTrainingFameCountersAndHealth) {
    struct Case {
        const char* name;
        FightAftermathFacts a;
        int skill, experience, training, fame, won, lost, streak, health;
    };
    // The facts are passed by value, so each change touches a copy and the other cases keep the
    // plain win.
    auto with = [](FightAftermathFacts a, auto change) {
        change(a);
        return a;
    };
    const Case cases[] = {
        {"won", Won(), 5, 200 / 10, 200 * 9, 20, 1, 0, 2, 43},
        {"crossbow", Won(4), 2, 20, 1800, 20, 1, 0, 2, 43},
        {"great sword", Won(3), 7, 20, 1800, 20, 1, 0, 2, 43},
        {"bow", Won(5), 4, 20, 1800, 20, 1, 0, 2, 43},
        {"no weapon", Won(7), 5, 20, 1800, 20, 1, 0, 2, 43},
        {"no experience flag", with(Won(), [](auto& a) { a.flags = 0x18; }), 5, 0, 1800, 20, 1, 0, 2, 43},
        {"sparring", with(Won(), [](auto& a) { a.encounter = 80; }), 5, 0, 1800, 20, 1, 0, 2, 43},
        {"an ally", with(Won(), [](auto& a) { a.ally = 1068; }), 5, 20, 1800, 0, 1, 0, 2, 43},
        {"no officer", with(Won(), [](auto& a) { a.members[0] = 1090; }), 5, 20, 1800, 0, 1, 0, 2, 43},
        {"no fame flag", with(Won(), [](auto& a) { a.flags = 0x14; }), 5, 20, 1800, 0, 1, 0, 2, 43},
        {"health kept", with(Won(), [](auto& a) { a.flags = 0x1d; }), 5, 20, 1800, 20, 1, 0, 2, 50},
        {"lost", with(Won(), [](auto& a) { a.result = 1; }), 5, 0, 0, 0, 0, 1, 0, 43},
        {"fled", with(Won(), [](auto& a) { a.result = 2; }), 5, 0, 0, 0, 0, 0, 0, 43},
        {"enemy fled", with(Won(), [](auto& a) { a.result = 3; }), 5, 0, 0, 0, 0, 0, 0, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Starting the streak at 1 makes both directions visible: a win must raise it to 2,
        // anything else must drop it to 0.
        State().SetCounter(10, 1);
        // Experience past 100 raises the level.
        auto progress = [&] { return Me().GetRawSkillLevel(c.skill) * 100 + GetProtagonistSkillExperience(c.skill); };
        // Level and experience are joined into one number so that a level gained does not look
        // like a loss: level 2 with 90 plus 20 becomes level 3 with 10, or 290 to 310.
        const int experience = progress();
        const int training = GetMartialSectTable().GetSect(kSect).GetTrainingValue();
        const int fame = Me().GetFame();
        Clicks(3000);
        ApplyFightAftermath(c.a);
        EXPECT_EQ(progress() - experience, c.experience);
        EXPECT_EQ(GetMartialSectTable().GetSect(kSect).GetTrainingValue() - training, c.training);
        EXPECT_EQ(Me().GetFame() - fame, c.fame);
        EXPECT_EQ(State().GetCounter(8), static_cast<uint32_t>(c.won));
        EXPECT_EQ(State().GetCounter(9), static_cast<uint32_t>(c.lost));
        EXPECT_EQ(State().GetCounter(10), static_cast<uint32_t>(c.streak));
        EXPECT_EQ(State().GetHealth(), c.health);
        const int weapon = c.a.weaponKind;
        // Wins are kept for weapon kinds 0 to 5 only, so the case with kind 7 has no counter to
        // compare.
        if (weapon <= 5) {
            EXPECT_EQ(State().GetWeaponWins(weapon), c.won);
        }
    }
}

// For weapon 0 the titles come in the order 3, 2, 1, 0, at 10, 20, 50 and 100 wins. The fight
// itself adds one, so 9 stored wins make the tenth. Enemy level 0 is enough for title 3; at 20
// wins level 2 is too low and 4 is enough, and at 50 wins level 3 is still too low.
TEST_F(FightAftermathTest, MasteryTitlesNeedWinsAndStrongEnoughOpponents) {
    struct Case {
        int wins, enemyLevel;
        std::vector<int> held;
        int granted;  // -1 none
    } cases[] = {
        {8, 4, {}, -1},                              // the tenth win is not reached
        {9, 0, {}, 3},                               // the tenth: the first title
        {19, 4, {3}, 2},                             // the twentieth with a strong enough enemy
        {19, 2, {3}, -1},                            // ... too weak
        {49, 4, {3, 2}, 1},                          // the fiftieth
        {49, 3, {3, 2}, -1}, {99, 4, {3, 2, 1}, 0},  // the hundredth
        {99, 2, {}, 3},                              // a gap is filled first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wins * 10 + c.enemyLevel);
        Fresh();
        for (int t : c.held) Me().SetHoldsTitle(t, 1);
        State().SetWeaponWins(0, c.wins);
        FightAftermathFacts a = Won(0);
        a.enemyLevel = c.enemyLevel;
        Clicks(6000);
        ApplyFightAftermath(a);
        for (int t = 0; t < 4; ++t) {
            const bool before = std::find(c.held.begin(), c.held.end(), t) != c.held.end();
            // Held titles must stay and only the granted one may be new. With granted at -1 no t
            // matches, so the set must be unchanged.
            EXPECT_EQ(Me().HoldsTitle(t) != 0, before || t == c.granted) << t;
        }
    }
}

// Weapon 1 uses titles 7 down to 4 as weapon 0 uses 3 down to 0. With 7 and 6 held, the fiftieth
// win brings title 5, and its message must be the last one shown.
TEST_F(FightAftermathTest, AFirstTitleOneOrFiveIsTold) {
    Me().SetHoldsTitle(7, 1);
    Me().SetHoldsTitle(6, 1);
    State().SetWeaponWins(1, 49);
    FightAftermathFacts a = Won(1);
    a.enemyLevel = 4;
    Clicks(6000);
    ApplyFightAftermath(a);
    ASSERT_TRUE(Me().HoldsTitle(5));
    EXPECT_EQ(g_MessageWindow.GetLastText(), std::string(g_MessageText.GetText(3404)));
}

// The streak counter rises from 99 to 100 and brings title 56. Weapon kind 7 is used so that no
// mastery title can come with it.
TEST_F(FightAftermathTest, AHundredWinsInARowGrantTheStreakTitle) {
    State().SetCounter(10, 99);
    FightAftermathFacts a = Won(7);
    Clicks(6000);
    ApplyFightAftermath(a);
    EXPECT_EQ(State().GetCounter(10), 100u);
    EXPECT_TRUE(Me().HoldsTitle(56));
    // Without a weapon no weapon win and no mastery title.
    for (int w = 0; w < 6; ++w) EXPECT_EQ(State().GetWeaponWins(w), 0) << w;
    for (int t = 0; t < 8; ++t) EXPECT_FALSE(Me().HoldsTitle(t)) << t;
}

}  // namespace
