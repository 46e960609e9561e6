// The round controller: the states a round runs through with the player's
// clicks, the player's technique list, the end test and the round's end.
#include "engine/app.h"
#include "engine/base.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "engine/tick_count.h"
#include "melee/fight_operations.h"
#include "melee/fight_queries.h"
#include "melee/fighter_sprites.h"
#include "tests/melee/fight_test_fixture.h"
#include "ui/fading_caption.h"
#include "ui/message_text.h"
#include "world/player.h"

#include <cstring>
#include <string>

namespace {

// At most 64 states are copied out, and the vector holds just the n that the call reports, so a
// test can compare the whole path with one literal list.
std::vector<int> Trace() {
    int states[64];
    const int n = TakeControllerTrace(states, 64);
    return std::vector<int>(states, states + n);
}

// Steps until the controller is back in state 0 (at most 20 steps).
void StepRound(CFightController& c) {
    // The state is tested after the step, so a round may start in state 0. A step that returns
    // zero also ends the loop, and the cap keeps a controller that never comes back from hanging
    // the test.
    for (int i = 0; i < 20; ++i) {
        if (!c.Step()) return;
        if (c.nState == 0) return;
    }
}

// Both enemies are held to guarding, so only the two clicks shape the round. The first click is
// taken in state 0 and the second in state 1; then the path jumps to 8, because states 2 to 7
// belong to the menu and the techniques.
TEST_F(FightTest, AWalkingRoundRunsTheStatesInOrder) {
    Scene({1090, 1090}, 0x08);
    Place(0, 400, 350);
    Place(2, 600, 350, 180);
    Place(3, 600, 450, 180);
    SetFixedFighterAction(2, ACTION_GUARD);
    SetFixedFighterAction(3, ACTION_GUARD);
    C().nState = 0;
    // The comparison below is exact, so whatever was recorded before this point is taken out and
    // dropped first.
    Trace();
    ClickAt(450, 350, 200);  // where to walk
    ClickAt(550, 350, 600);  // the facing
    StepRound(C());
    EXPECT_EQ(Trace(), (std::vector<int>{0, 1, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(C().nState, 0u);
    EXPECT_EQ(C().nRound, 1u);
    // The fighter walked one step toward the click and faces the second one.
    EXPECT_EQ(R().GetPos(0), (CPoint{450, 350}));
    // The second click lies straight to the right of the point walked to, (550,350) against
    // (450,350), which is angle 0.
    EXPECT_EQ(R().GetFacing(0), 0);
}

TEST_F(FightTest, RightClicksOpenTheMenuFromTheWalkAndGoBackFromTheFacing) {
    Scene({1090}, 0x08);
    C().nState = 0;
    ClickAt(450, 350, 200, true);
    C().Step();
    EXPECT_EQ(C().nState, 2u);
    C().nState = 1;
    ClickAt(450, 350, 200, true);
    C().Step();
    EXPECT_EQ(C().nState, 0u);
}

// Techniques are numbered below FIGHT_TECHNIQUE_COUNT, so the count itself serves as the answer
// that chooses none. State 3 then falls back to the menu, state 2.
TEST_F(FightTest, AClosedTechniqueWindowReturnsToTheMenuWithItsPrompt) {
    Scene({1090}, 0x08);
    QueueTechniqueWindowAnswer(FIGHT_TECHNIQUE_COUNT);
    C().nState = 3;
    C().Step();
    EXPECT_EQ(C().nState, 2u);
    // The text is built with the fighter's person as its argument, so the argument has to be set
    // before the text is fetched. The check for an empty text keeps two empty strings from passing
    // as a match.
    g_MessageText.SetPersonArg(static_cast<uint32_t>(R().GetPerson(0)), 0);
    const std::string expected = g_MessageText.GetText(3372);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::string(scene->pPromptLine->pendingText), expected);
}

TEST_F(FightTest, StatusesTakeThePlayersInputAway) {
    struct Case {
        const char* what;
        int status, action;
    };
    // Status 0 and status 4 make the fighter guard, while status 2 makes him move. In all three
    // cases one step leads from state 0 straight to state 8, with no click queued.
    const Case cases[] = {{"stunned", 0, ACTION_GUARD}, {"recovering", 4, ACTION_GUARD}, {"lured", 2, ACTION_MOVE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bare({1090});
        // He starts facing 90, away from the lure point above him, so the 270 expected later can
        // only come from turning toward it.
        Place(0, 400, 350, 90);
        R().SetLure(0, 400, 100);
        R().SetStatus(0, c.status, 2);
        C().nState = 0;
        C().Step();
        EXPECT_EQ(C().nState, 8u);
        EXPECT_EQ(R().GetAction(0), c.action);
        if (c.status == 2) {
            // One step of its speed toward the lure point, facing it.
            const int v = R().nGetSpeed(0);
            // The lure lies at (400,100), straight above (400,350), so the whole step comes off y
            // and x stays. As y grows downward, up is angle 270.
            EXPECT_EQ(R().GetDest(0), (CPoint{400, 350 - v}));
            EXPECT_EQ(R().GetDestFacing(0), 270);
        }
        FreeFightRecord();
    }
}

TEST_F(FightTest, ThePlayersTechniqueListByPointsGoldAndFlight) {
    Bare({1090}, 0x08);
    const int flight = TechniqueOfKind(TECHNIQUE_ESCAPE);
    ASSERT_LT(flight, FIGHT_TECHNIQUE_COUNT);
    struct Case {
        const char* what;
        int technique, gold, pointsOverCost, flags, listed, status;
    };
    // Too little gold (status 3) or too few points (status 1) leaves a technique in the list,
    // marked as not usable; status 0 is usable. Flight is different: without flag 0x20 it is left
    // out altogether. The pairs 99/100 and 9/10 test both sides of each gold limit.
    const Case cases[] = {
        {"67 with 99 gold", 67, 99, 0, 0x08, 1, 3},
        {"67 with 100 gold", 67, 100, 0, 0x08, 1, 0},
        {"65 with 9 gold", 65, 9, 0, 0x08, 1, 3},
        {"65 with 10 gold", 65, 10, 0, 0x08, 1, 0},
        {"points one short", 65, 10, -1, 0x08, 1, 1},
        {"flight without leave to flee", flight, 0, 0, 0x08, 0, 0},
        {"flight with leave to flee", flight, 0, 0, 0x28, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        party.nFlags = static_cast<uint16_t>(c.flags);
        Teach(0, {c.technique});
        // Any weapon or none: the technique suits it.
        R().SetWeaponItem(0, FIGHT_NO_ITEM);
        ASSERT_EQ(GetTechniqueWeaponKind(c.technique), TECHNIQUE_ANY_WEAPON);
        SetProtagonistGold(c.gold);
        R().SetLevel(0, 5);
        R().SetPoints(0, GetTechniqueCost(c.technique) + c.pointsOverCost);
        // Makes sure the points stand at the wanted number, so that "one short" is exactly one
        // below the cost and the other cases just meet it.
        ASSERT_EQ(R().GetPoints(0), GetTechniqueCost(c.technique) + c.pointsOverCost);
        C().BuildPlayerTechniqueList();
        ASSERT_EQ(static_cast<int>(C().nTechniqueCount), c.listed);
        // With an empty list, entry 0 means nothing for this case, so it is read only when the
        // technique is listed.
        if (c.listed) {
            EXPECT_EQ(static_cast<int>(C().techniques[0]), c.technique);
            EXPECT_EQ(C().techniqueStatus[0], c.status);
        }
    }
}

TEST_F(FightTest, FanAndCrossTechniquesOfferTheNearestOfEachGroup) {
    for (int kind : {TECHNIQUE_THREE_WAY, TECHNIQUE_FOUR_WAY}) {
        SCOPED_TRACE(kind);
        Bare({1090, 1090, 1090, 1090, 1090});
        const int t = TechniqueOfKind(kind);
        ASSERT_LT(t, FIGHT_TECHNIQUE_COUNT);
        Place(0, 300, 300, 0);
        // Two ahead on the ray (the nearer kept), one on the ray 45 degrees
        // down, and two more on the line across or back.
        Place(2, 420, 300);
        // Slot 3 is 80 pixels ahead and slot 2 is 120, so the choice must go by distance: by slot
        // order, slot 2 would win.
        Place(3, 380, 300);
        Place(4, 357, 357);
        Place(5, 300, 400);
        Place(6, 200, 300);
        C().BuildTargetList(0, t);
        // A group offers at most one target, so even the four-way kind has no more than four. Five
        // enemies stand around the player, and at least one must drop out.
        EXPECT_LE(C().nCandidateCount, 4u);
        std::vector<int> got(C().candidates, C().candidates + C().nCandidateCount);
        // The nearer of the two ahead stands for group 0.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0], 3);
        EXPECT_EQ(std::count(got.begin(), got.end(), 2), 0);
        FreeFightRecord();
    }
}

TEST_F(FightTest, TheEndTestAndItsResultCodes) {
    // Two opponents: the leader (slot 2) and one more (slot 3).
    struct Case {
        const char* what;
        int flags;
        bool ally;
        std::vector<int> down;
        int converted, fled, resultBefore, over, result;
    };
    // A fallen leader ends the fight only with flag 0x40, and a fallen ally only with 0x02;
    // otherwise the fight goes on while an enemy stands. In the conversion case slot 3 is down and
    // slot 2 has changed sides, so no enemy is left and the earlier result 1 becomes 0. When the
    // last enemy has fled, the 3 set before stays.
    const Case cases[] = {
        {"the leader down with flag bit 6", 0x40, false, {2}, -1, -1, 0, 1, 0},
        {"the leader down without it", 0x00, false, {2}, -1, -1, 0, 0, 0},
        {"the ally down with flag bit 1", 0x02, true, {1}, -1, -1, 0, 1, 1},
        {"the ally down without it", 0x00, true, {1}, -1, -1, 0, 0, 0},
        // The ally was downed by an enemy (code 1), then the last enemy was
        // converted: the fight is won.
        {"the ally down, the last enemy converted", 0x00, true, {1, 3}, 2, -1, 1, 1, 0},
        {"the last enemy fled", 0x00, false, {3}, -1, 2, 3, 1, 3},
        {"the player down", 0x00, false, {0}, -1, -1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bare({1090, 1090}, c.flags, c.ally ? 13 : 1101);
        ASSERT_TRUE(IsFighterActive(2) && IsFighterActive(3));
        ASSERT_EQ(IsFighterActive(1), c.ally ? 1 : 0);
        // The result is set before the test runs because the end test may keep an earlier code or
        // replace it, and the cases cover both.
        C().SetResult(c.resultBefore);
        for (int s : c.down) R().SetHealth(s, 0);
        if (c.converted >= 0) R().SetSide(c.converted, 2);
        if (c.fled >= 0) R().SetRetired(c.fled, 1);
        EXPECT_EQ(C().IsFightOver(), c.over);
        EXPECT_EQ(C().GetResult(), c.result);
        FreeFightRecord();
    }
}

TEST_F(FightTest, PoisonTakes500ARoundButLeavesOne) {
    Bare({1090});
    Place(2, 600, 350);
    R().SetStatus(2, 1, 3);
    struct Case {
        int before, after;
    };
    // 2000 loses the full 500. 400 would fall to -100 and is held at 1, so poison alone does not
    // knock a fighter down.
    for (const Case c : {Case{2000, 1500}, Case{400, 1}}) {
        R().SetHealth(2, c.before);
        R().SetAction(0, ACTION_MOVE);
        C().PoisonPhase();
        EXPECT_EQ(R().GetHealth(2), c.after);
    }
}

TEST_F(FightTest, ARoundWhereEveryoneGuardedPausesTwoSeconds) {
    for (int guard = 0; guard < 2; ++guard) {
        SCOPED_TRACE(guard);
        Bare({1090});
        Place(2, 600, 350);
        for (int s : {0, 2}) R().SetAction(s, guard ? ACTION_GUARD : ACTION_MOVE);
        const uint32_t start = GetTickCount();
        // State 14 is entered directly, so the time measured is that of the round's end alone. The
        // pass in which both fighters move shows that the pause comes from the guarding.
        C().nState = 14;
        EXPECT_EQ(C().Step(), 1);
        const uint32_t took = GetTickCount() - start;
        if (guard) EXPECT_GE(took, 2000u);
        else EXPECT_LT(took, 2000u);
        EXPECT_EQ(C().nState, 0u);
        FreeFightRecord();
    }
}

TEST_F(FightTest, MeritGrowsOnlyForThePlayersOwnKnockDowns) {
    struct Case {
        const char* what;
        int attacker, side, merit, result;
    };
    // The merit for a fallen fighter is the cube of his level plus one: level 3 gives 27 + 1 = 28.
    // The result follows the attacker's side, so a knock-down by side 3 gives 1 even though slot 2
    // is the one who falls.
    const Case cases[] = {{"the player", 0, 1, 3 * 3 * 3 + 1, 0}, {"the ally", 1, 2, 0, 0}, {"an enemy", 3, 3, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bare({1090, 1090}, 0x08, 13);
        R().SetLevel(2, 3);
        R().SetSide(c.attacker, c.side);
        R().SetHealth(2, 0);
        C().AfterHit(c.attacker, 2);
        EXPECT_EQ(R().GetMerit(), c.merit);
        EXPECT_EQ(C().GetResult(), c.result);
        FreeFightRecord();
    }
}

TEST_F(FightTest, FlightNeedsNoEnemyNearAndSpeed) {
    struct Case {
        const char* what;
        int enemyX, speed, mod, flees;
    };
    // The first fighter has the highest speed, 100 * 200 / 100 = 200, yet stays because an enemy
    // is 80 pixels away. The other two have their nearest enemy 300 away, so speed decides: 40
    // fails and 140 gets away.
    const Case cases[] = {
        {"an enemy within 100", 480, 100, 100, 0},
        {"too slow", 700, 40, 0, 0},
        {"fast enough always", 700, 100, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bare({1090, 1090}, 0x28);
        Place(0, 400, 350);
        Place(2, c.enemyX, 350);
        Place(3, 700, 550);
        R().SetSpeed(0, c.speed);
        R().SetSpeedMod(0, c.mod);
        ASSERT_EQ(R().nGetSpeed(0), c.speed * (100 + c.mod) / 100);
        R().SetAction(0, ACTION_FLEE);
        // The fleeing fighter's words wait for a click.
        ClickAt(300, 300, 3000);
        C().nState = 9;
        C().Step();
        EXPECT_EQ(R().IsRetired(0), c.flees);
        // A successful flight skips the rest of the round and goes to its end, state 14. A failed
        // one goes on to state 10 like any other round.
        EXPECT_EQ(C().nState, c.flees ? 14u : 10u);
        if (c.flees) {
            EXPECT_EQ(C().GetResult(), 2);
        }
        FreeFightRecord();
    }
}


// The stampede runs across the ground at the chosen fighter's height: the
// marker shows his row (colour 3 from edge to edge), not a disc around him,
// and the rings lit are those of the fighters standing in that row.
class StampedeRow : public FightTest {
protected:
    void SetUpRow() {
        Scene({1090, 1090, 1090}, 0x08);
        scene->CreateMarkerOverlay();
        stampede = TechniqueOfKind(TECHNIQUE_STAMPEDE);
        ASSERT_LT(stampede, FIGHT_TECHNIQUE_COUNT);
        Place(0, 150, 200, 0);
        // The places tell a row from a disc. Slot 3 is 200 pixels to the side but only 12 lower,
        // so only a row reaches him; slot 4 is about 92 pixels away but 70 lower, so a disc of
        // that radius would catch him and the row must not.
        Place(2, 500, 300, 180);  // the chosen one
        Place(3, 300, 312, 0);    // in his row, 200 pixels away
        Place(4, 560, 370, 180);  // near him, but below his row
        g_FighterSprites.Refresh(13);
        R().SetTechnique(0, stampede);
    }
    static int MarkerAt(CFightScene& s, int x, int y) { return s.MarkerPicture()->Row8(y)[x]; }
    static int RingLit(int slot) { return g_FighterSprites.Ring(slot)->IsStopped() ? 0 : 1; }
    int stampede = FIGHT_TECHNIQUE_COUNT;
};

TEST_F(StampedeRow, HoveringAFighterShowsHisRowAndWhomItRunsOver) {
    SetUpRow();
    ASSERT_NE(scene->MarkerPicture(), nullptr);
    // All three enemies are candidates, so a dark ring on slot 4 later comes from the row and not
    // from his missing in the list.
    C().BuildTargetList(0, stampede);
    ASSERT_EQ(C().nCandidateCount, 3u);
    C().nState = 4;
    scene->ResetHover();
    Push(plat::EventKind::MouseMove, 500, 300, 0);
    for (int i = 0; i < 5; ++i) g_App.bPumpMessage();
    // The timer handler is called by hand below, so the mouse move must have been pumped through
    // before it.
    ASSERT_EQ(GetUiManager()->GetMousePos(), (CPoint{500, 300}));
    scene->OnTimer();
    // The row at his height, across the whole ground; nothing off it.
    EXPECT_EQ(MarkerAt(*scene, 20, 300), 3);
    EXPECT_EQ(MarkerAt(*scene, 780, 300), 3);
    EXPECT_EQ(MarkerAt(*scene, 500, 380), 0);
    EXPECT_EQ(MarkerAt(*scene, 450, 300 - 60), 0);
    EXPECT_EQ(RingLit(2), 1);
    EXPECT_EQ(RingLit(3), 1);
    EXPECT_EQ(RingLit(4), 0);
    C().nState = 15;
}

TEST_F(StampedeRow, TheConfirmationShowsTheChosenFightersRow) {
    SetUpRow();
    ASSERT_NE(scene->MarkerPicture(), nullptr);
    R().SetTechniqueTarget(0, 2);
    C().nState = 6;
    ClickAt(400, 450, 400, true);  // no
    C().Step();
    EXPECT_EQ(C().nState, 3u);
    EXPECT_EQ(MarkerAt(*scene, 20, 300), 3);
    // Height 200 is the player's own. An empty marker there shows that the row is laid at the
    // target's height and not at that of the fighter who uses the technique.
    EXPECT_EQ(MarkerAt(*scene, 20, 200), 0);
    EXPECT_EQ(MarkerAt(*scene, 500, 380), 0);
}

}  // namespace
