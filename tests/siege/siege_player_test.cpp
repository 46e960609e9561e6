// The player's siege away from the screen: the order checks, the relief and
// withdrawal requests' day flags, the advisor's topics, the council request,
// the computer's tactic choice and the pure parts of the cut-ins.
#include "siege/siege_cutins.h"
#include "siege/siege_player.h"
#include "siege/siege_tactics.h"

#include "engine/big5.h"
#include "siege_fixture.h"
#include "tests/test_paths.h"
#include "ui/message_text.h"
#include "world/person.h"
#include "world/world_data.h"

#include <algorithm>
#include <string>

namespace {

using siegetest::SiegeTest;

// Fixture for siege rules that need no screen: a test builds a war record through Siege(), changes
// a few flags or units and compares the returned codes. Side 0 defends with army 30 and side 1
// attacks with army 5; a side's units fill five slots, so side 1 begins at slot 5. The weather and
// the advice topic index live outside the record and are set to known values before a test.
class SiegePlayerTest : public SiegeTest {
protected:
    void SetUp() override {
        SiegeTest::SetUp();
        g_World.CWorldHeader::SetWeather(0);
        SetAdviceTopicIndex(65535);
    }
    void TearDown() override {
        SetAdviceTopicIndex(65535);
        SiegeTest::TearDown();
    }
    // Cases that call this in a loop count on a record free of the last case's flags: after a sent
    // relief request the next row again expects 5 for relief, not 3.
    CWarRecord& Siege() {
        CWarRecord& r = Record(6);
        Side(r, 0, 30, 2, 3000);
        Side(r, 1, 5, 0, 3000);
        SetSiegeWorks(r.Header(), 3, 100);
        return r;
    }
};

TEST_F(SiegePlayerTest, InANavalSiegeNoOrderIsAvailable) {
    CWarRecord& r = Siege();
    r.Header().placeWord |= WAR_NAVAL_ATTACK;
    for (int side : {0, 1}) {
        // The checks return 0 when the order is open and otherwise a code for the refusal. Code 1
        // wins over the 5 that the attackers' relief check gives in the same siege on land.
        EXPECT_EQ(nCanNegotiate(r, side), 1) << side;
        EXPECT_EQ(nCanRequestRelief(r, side), 1) << side;
        EXPECT_EQ(nCanWithdraw(r, side), 1) << side;
    }
}

TEST_F(SiegePlayerTest, TheChecksFollowTheDaysFlags) {
    struct Case {
        const char* what;
        void (*setup)(CWarRecord&);
        int negotiate, relief, withdraw;
    };
    // The sample gives the player's army no relief place here (5).
    const Case cases[] = {
        {"nothing asked today", [](CWarRecord&) {}, 0, 5, 0},
        {"talks held by the attackers today", [](CWarRecord& r) { r.Header().SetTalksHeldToday(1, 1); }, 3, 5, 0},
        {"the commander was asked for talks", [](CWarRecord& r) { r.Header().dailyFlags = 1; }, 4, 5, 0},
        {"a refused relief request", [](CWarRecord& r) { r.Header().dailyFlags = 2; }, 0, 4, 0},
        {"a sent relief request", [](CWarRecord& r) { r.Header().SetReliefRequested(1, 1); }, 0, 3, 0},
        {"the commander was asked to withdraw", [](CWarRecord& r) { r.Header().dailyFlags = 4; }, 0, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWarRecord& r = Siege();
        c.setup(r);
        EXPECT_EQ(nCanNegotiate(r, 1), c.negotiate);
        EXPECT_EQ(nCanRequestRelief(r, 1), c.relief);
        EXPECT_EQ(nCanWithdraw(r, 1), c.withdraw);
    }
    EXPECT_EQ(nCanNegotiate(Siege(), 5), 2);
    EXPECT_EQ(nCanRequestRelief(Siege(), 5), 2);
}

TEST_F(SiegePlayerTest, AnAdvisorOfEightyGivesTopicsFourToSixInTurn) {
    CWarRecord& r = Siege();
    CPerson& p = GetPerson(100);
    for (int a = 0; a < 5; ++a) p.SetBaseAbility(a, 20);
    for (int s = 0; s < 16; ++s) p.SetSkillLevel(s, 0);
    p.SetSkillLevel(6, 1);
    Unit(r, 5, 5, 1000, 0, 100, AREA_RING);
    Unit(r, 6, 5, 1000, 0, 100, AREA_RING, 100);
    ASSERT_EQ(PickSiegeAdvisor(r, 1), 6);
    // 1 × 60 + 20.
    const int value = 80;
    EXPECT_EQ(GetFirstAdviceTopic(value), 4);
    int topics[3];
    for (int& t : topics) t = nNextAdviceTopic(value);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(topics[i], 4);
        EXPECT_LE(topics[i], 6);
        // A topic is checked against the one before it, so the start is free: 4, 5, 6 and 5, 6, 4
        // both pass, while 4 followed by 6 fails.
        if (i > 0) {
            EXPECT_EQ(topics[i], topics[i - 1] == 6 ? 4 : topics[i - 1] + 1);
        }
    }
    struct Band {
        int value, first;
    };
    // Both edges of the bands: above 200 starts at topic 0, 141 to 200 at 2, 81 to 140 at 3 and 80
    // or less at 4. None of these values starts at topic 1.
    for (const Band& b : {Band{201, 0}, Band{200, 2}, Band{141, 2}, Band{140, 3}, Band{81, 3}, Band{80, 4}, Band{0, 4}})
        EXPECT_EQ(GetFirstAdviceTopic(b.value), b.first) << b.value;
    // Without a named officer on units 1..4 there is no advisor.
    r.Unit(6).person = 1084;
    // Unit 5 is still filled, but as unit 0 of its side it is not a candidate.
    EXPECT_EQ(PickSiegeAdvisor(r, 1), WAR_SLOT_NONE);
}

TEST_F(SiegePlayerTest, AdviceMessagesStayInTheirTopicsBlocks) {
    CWarRecord& r = Siege();
    Unit(r, 0, 30, 3000, 0, 100, 0);
    Unit(r, 5, 5, 1000, 0, 10, AREA_RING);
    struct Block {
        int topic, first, last;
    };
    // One block of message ids per topic, without overlap; 11886 lies between topics 2 and 3 and
    // belongs to neither. The text inside a block depends on the siege, so the loop checks just
    // the range.
    const Block blocks[] = {{0, 11440, 11458}, {1, 11459, 11470}, {2, 11471, 11885}, {3, 11887, 11914},
                            {4, 11915, 11922}, {5, 11923, 11941}, {6, 11942, 11946}};
    for (int side : {0, 1})
        for (const Block& b : blocks) {
            const int m = nGetAdviceMessage(r, side, b.topic);
            EXPECT_GE(m, b.first) << b.topic << " side " << side;
            EXPECT_LE(m, b.last) << b.topic << " side " << side;
        }
    // Side 1's only unit is below 20 morale in the ring: a generic officer.
    EXPECT_EQ(nGetAdviceMessage(r, 1, 5), 11927 + 2);
}

// Each camp's advisor tells his own camp's standing in the same siege: the
// camp that is winning hears of its advantage, the other of its plight
// (both on a siege's first day, so the first text of each band).
TEST_F(SiegePlayerTest, EachAdvisorTellsHisOwnCampsStanding) {
    struct Case {
        const char* what;
        bool attackersWin;
        int attackers, defenders;
    };
    const Case cases[] = {
        {"the attackers far ahead", true, 11887, 11913},
        {"the defenders far ahead", false, 11901, 11903},
    };
    for (const Case& c : cases) {
        CWarRecord& r = Siege();
        SetSiegeWorks(r.Header(), 2, 60);
        // The winning camp fields three fresh units, the other one spent unit.
        Unit(r, 0, 30, 3000, 0, c.attackersWin ? 5 : 200, AREA_MAIN_KEEP);
        Unit(r, 5, 5, 3000, 0, c.attackersWin ? 200 : 5, AREA_RING);
        for (int unit = 1; unit < 3; ++unit) {
            if (c.attackersWin) Unit(r, 5 + unit, 5, 3000, 0, 200, AREA_RING);
            else Unit(r, unit, 30, 3000, 0, 200, AREA_MAIN_KEEP);
        }
        // Every outer work down when the attackers win, all standing else.
        if (c.attackersWin) {
            // The presence flag is written back as it was and the strength alone goes to 0, so a
            // place without some work doesn't gain one.
            for (int w = 0; w < 5; ++w) r.Header().SetWork(w, r.Header().IsWorkPresent(w), 0);
            r.Header().SetWork(5, 1, 100);
        }
        // The score is taken from side 1's view, so it is positive when the attackers lead.
        // Asserting the outer bands, 801 and up or below -800, keeps a changed score from being
        // mistaken for a wrong text.
        const int score = nGetSiegeScore(r, 1);
        if (c.attackersWin) {
            ASSERT_GE(score, 801) << c.what;
        } else {
            ASSERT_LT(score, -800) << c.what;
        }
        ASSERT_EQ(r.Header().GetDays(), 0) << c.what;
        EXPECT_EQ(nGetAdviceMessage(r, 1, 3), c.attackers) << c.what;
        EXPECT_EQ(nGetAdviceMessage(r, 0, 3), c.defenders) << c.what;
    }
}

// The counsel on the forces tells the works, the place's strength and an
// order the advisor's own side may give, and speaks for either camp: read
// from the sample's texts.
TEST_F(SiegePlayerTest, TheForcesCounselTellsTheRealWorksStrengthAndAnOpenOrder) {
    g_MessageText.FreeMessageFiles();
    ASSERT_EQ(g_MessageText.LoadMessageFilesFrom(TESSALY_BIN_DIR + "/TW"), 1);
    struct Case {
        const char* what;
        int side, defenders, attackers, defence;
        bool outerDown;
        int keep;
        uint8_t dailyFlags;
        const char* says[3];
        const char* never[2];
    };
    const Case cases[] = {
        // Relief is out of reach (no place can send any); withdrawal is open.
        {"defenders, outnumbered, every work standing, defence 120",
         0,
         3000,
         7000,
         120,
         false,
         0,
         0,
         {"尚未全部陷落", "防禦堅固", "撤退"},
         {"請求援軍", "守方來看"}},
        {"attackers, the same siege",
         1,
         3000,
         7000,
         120,
         false,
         0,
         0,
         {"防禦堅固", "撤退", ""},
         {"請求援軍", "守方來看"}},
        // Asked today for talks and withdrawal: nothing is left but to fight.
        // The strongest band with the works standing shares the text of the
        // band below it in a class of 31 texts.
        {"attackers, far ahead, every work standing, defence 200",
         1,
         3000,
         7000,
         200,
         false,
         0,
         1 | 4,
         {"兩倍以上", "防禦堅固", "全力作戰"},
         {"撤退", "已全部陷落"}},
        {"attackers, outnumbered, the outer works down, the keep at 5000",
         1,
         3000,
         2000,
         40,
         true,
         5000,
         1 | 4,
         {"已全部陷落", "本丸仍然堅固", "全力作戰"},
         {"撤退", "交涉"}},
        {"defenders, slightly outnumbered, the outer works down, defence 40",
         0,
         3000,
         4000,
         40,
         true,
         4000,
         1 | 4,
         {"已全部陷落", "全力作戰", ""},
         {"撤退", "交涉"}},
    };
    for (const Case& c : cases) {
        CWarRecord& r = Siege();
        SetSiegeWorks(r.Header(), 3, c.defence);
        if (c.outerDown) {
            for (int w = 0; w < 5; ++w) r.Header().SetWork(w, r.Header().IsWorkPresent(w), 0);
            r.Header().SetWork(AREA_MAIN_KEEP, 1, c.keep);
        }
        r.Header().dailyFlags = c.dailyFlags;
        Unit(r, 0, 30, c.defenders, 0, 100, AREA_MAIN_KEEP);
        // A unit holds at most 4095 troops: the rest go to a second one.
        Unit(r, 5, 5, std::min(c.attackers, 4000), 0, 100, AREA_RING);
        // 7000 attackers become 4000 in slot 5 and 3000 in slot 6; the asserts below make sure
        // that the intended balance of troops was really reached.
        if (c.attackers > 4000) Unit(r, 6, 5, c.attackers - 4000, 0, 100, AREA_RING);
        ASSERT_EQ(r.nGetCampTroops(0), c.defenders) << c.what;
        ASSERT_EQ(r.nGetCampTroops(1), c.attackers) << c.what;
        ASSERT_NE(nCanRequestRelief(r, c.side), 0) << c.what;
        ASSERT_EQ(nCanWithdraw(r, c.side) == 0, c.dailyFlags == 0) << c.what;
        const std::string text = g_MessageText.GetText(nGetAdviceMessage(r, c.side, 2));
        for (const char* phrase : c.says) {
            // An empty phrase only fills the array. find would report it at 0 in any text, so
            // checking it would prove nothing.
            if (*phrase) {
                EXPECT_NE(text.find(Big5(phrase)), std::string::npos) << c.what << ": " << phrase;
            }
        }
        // Here both places must hold a real phrase: an empty one would be found in any text and
        // fail the row.
        for (const char* phrase : c.never)
            EXPECT_EQ(text.find(Big5(phrase)), std::string::npos) << c.what << ": " << phrase;
    }
    g_MessageText.FreeMessageFiles();
}

TEST_F(SiegePlayerTest, TheCouncilRequestTogglesItsBits) {
    CWarRecord& r = Siege();
    // The request is one flag with a kind of 3 written beside it, and a toggle must set or clear
    // them together. The mask leaves the other flags out of the comparison.
    const uint32_t bits = WAR_COUNCIL_REQUESTED | (3u << WAR_COUNCIL_KIND_SHIFT);
    ToggleCouncilRequest(r);
    EXPECT_EQ(r.Header().flags & bits, bits);
    ToggleCouncilRequest(r);
    EXPECT_EQ(r.Header().flags & bits, 0u);
}

TEST_F(SiegePlayerTest, TheComputerRaisesLowMoraleFirst) {
    CWarRecord& r = Siege();
    CPerson& p = GetPerson(100);
    for (int t = 0; t < 61; ++t) p.SetTactic(t, 0);
    for (int t : {TACTIC_ENCOURAGE, TACTIC_CHEER, TACTIC_GHOST_PLOT}) p.SetTactic(t, 1);
    WarUnitRecord& u = Unit(r, 5, 5, 1000, 0, 100, 0, 100);
    u.tacticPoints = 0x33;
    Unit(r, 6, 5, 1000, 0, 20, 0);
    Unit(r, 0, 30, 1000, 0, 100, 0);
    // ChooseSiegeTactic is given a slot alone and works on the siege set here.
    SetCurrentSiege(&r);
    ASSERT_EQ(ChooseSiegeTactic(5), 1);
    EXPECT_EQ(u.GetTactic(), TACTIC_ENCOURAGE);
    EXPECT_EQ(u.GetTacticTarget(), 0);
    // Without tactic points nothing is chosen.
    u.SetTactic(WAR_TACTIC_NONE);
    // From 0x33 to 0x03 just the upper four bits are lost, and that already counts as having no
    // points. The tactic was reset above so that the first choice can't pass for a second one.
    u.tacticPoints = 0x03;
    EXPECT_EQ(ChooseSiegeTactic(5), 0);
    EXPECT_EQ(u.GetTactic(), WAR_TACTIC_NONE);
}

TEST_F(SiegePlayerTest, FlightsTakeTwentyToSixtyStepsAndLeaveTheViewForAnotherArea) {
    struct Steps {
        int dy, n;
    };
    // The values fit a tenth of the distance, whatever its sign, held between 20 and 60: 350 gives
    // 35, 100 would give 10 and is raised to 20, -900 would give 90 and is cut to 60.
    for (const Steps& s : {Steps{100, 20}, Steps{-900, 60}, Steps{0, 20}, Steps{350, 35}})
        EXPECT_EQ(nGetSiegeFlightSteps(s.dy), s.n) << s.dy;
    struct Case {
        const char* what;
        int direction;
        CPoint start, end;
    };
    // Map-top coordinates; the target lies one map height below or above.
    const Case cases[] = {
        {"a defender's volley leaves by the lower edge", 1, {300, 200}, {300, 150 + 404}},
        {"an attacker's volley leaves by the upper edge", -1, {300, 200}, {300, 150 - 404}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SiegeFlightStep> plan = PlanSiegeFlight(&c.start, &c.end, 1, c.direction);
        const int n = nGetSiegeFlightSteps(c.start.y - c.end.y);
        int switches = 0;
        for (size_t i = 0; i < plan.size(); ++i) {
            if (!plan[i].switchedHere) continue;
            ++switches;
            const SiegeFlightStep& s = plan[i];
            // Where the flight stands on the straight line at step t. For the defender's volley,
            // 200 to 554 in 35 steps, step 20 gives 402 and step 21 gives 412, the first beyond
            // 404, so the view can't switch before step 21.
            const int y = ((n - s.t) * c.start.y + s.t * c.end.y) / n;
            EXPECT_TRUE(c.direction > 0 ? y > 404 : y < -88) << y;
            ASSERT_LT(i + 1, plan.size());
            // After the switch the flight goes back ten steps, but not below 0, and is shifted by
            // one map height against its direction: switched at step 21, the defender's volley
            // resumes at 11 with a shift of -404.
            EXPECT_EQ(plan[i + 1].t, std::max(s.t - 10, 0));
            EXPECT_EQ(plan[i + 1].shift, -c.direction * 404);
        }
        EXPECT_EQ(switches, 1);
        EXPECT_EQ(plan.back().t, n);
    }
    const CPoint a{300, 200}, b{300, 300};
    const std::vector<SiegeFlightStep> same = PlanSiegeFlight(&a, &b, 1, 0);
    // A distance of 100 gives 20 steps, and the plan holds both ends, steps 0 to 20. With
    // direction 0 there is no jump back to lengthen it.
    EXPECT_EQ(same.size(), 21u);
}

TEST_F(SiegePlayerTest, TheQuickMenuNeedsAFitProtagonistUnitOutsideTheTutorial) {
    CWarRecord& r = Siege();
    g_Shell.SetProtagonistId(100);
    Unit(r, 5, 5, 1000, 0, 100, AREA_RING, 100);
    EXPECT_EQ(bIsSiegeQuickMenuAllowed(r), 1);
    r.Header().placeWord |= WAR_TUTORIAL;
    EXPECT_EQ(bIsSiegeQuickMenuAllowed(r), 0);
    r.Header().placeWord &= static_cast<uint16_t>(~WAR_TUTORIAL);
    r.Unit(5).morale = 0;
    EXPECT_EQ(bIsSiegeQuickMenuAllowed(r), 0);
    g_Shell.SetProtagonistId(PERSON_NONE);
}

TEST_F(SiegePlayerTest, TheStanceFlagPicksTheHeavierProjectile) {
    CWarRecord& r = Siege();
    struct Case {
        int stance, type, flag;
    };
    // The flag depends on stance and troop type together: type 0 has it for stances 2 and 3, type
    // 7 for stance 4 and not for 3.
    const Case cases[] = {{0, 0, 0}, {2, 0, 1}, {3, 0, 1}, {3, 7, 0}, {4, 7, 1}, {4, 0, 0}, {1, 2, 0}};
    for (const Case& c : cases) {
        WarUnitRecord& u = Unit(r, 5, 5, 1000, c.type, 100, 0);
        // The stance sits in the low three bits and its remaining rounds above them; here it has 3
        // rounds left.
        u.stanceByte = static_cast<uint8_t>(c.stance | (3 << 3));
        EXPECT_EQ(GetSiegeStanceFlag(r, 5), c.flag) << c.stance << ' ' << c.type;
    }
}

}  // namespace
