// Work on a base and the sick stranger in town: the gold a work needs, the
// sneak's odds, the menus a place offers, the stranger's trap and the
// medicines.
#include "persons/base_work.h"
#include "persons/sick_stranger.h"

#include "engine/base.h"
#include "melee/fight.h"
#include "shell/game_shell.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "ui/popup_menu.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Faction 0 holds castle 14 (his home) and castle 9; faction 2, with no
// relation to it, holds castle 6.
constexpr int kMe = 52, kOwnCastle = 9, kForeignCastle = 6;

// Each test runs as person 52, scripts the player's replies in talk.answers and checks the ids and
// speakers of the lines recorded in talk.
class BaseWork : public worldtest::SampleWorldTest {
protected:
    // A failed ASSERT in the base SetUp only leaves that function, so the check after it keeps the
    // rest from running on a world that was not set up.
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        worldtest::StripAbilityBonuses(kMe);
        SetFixedFightOutcome(1);
        // The result is dropped on purpose: taking the count here keeps fights of an earlier test
        // from satisfying the check in TheTrapComesByFame.
        nTakeFightCount();
    }
    void TearDown() override {
        SetFixedFightOutcome(1);
        g_Shell.SetProtagonistId(PERSON_NONE);
        SampleWorldTest::TearDown();
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    // A seed whose first draw is v modulo 100.
    static uint32_t SeedForPercent(int v) {
        // v must be 0 to 99, or the search never ends. The search itself uses up draws, so callers
        // must pass the returned seed to SetRandomSeed again before the code under test makes its
        // first draw.
        for (uint32_t seed = 1;; ++seed) {
            SetRandomSeed(seed);
            if (NextRandom() % 100 == static_cast<uint32_t>(v)) return seed;
        }
    }
    CTalkRecorder talk;
};

TEST_F(BaseWork, ThirtyThousandGoldStartsAWork) {
    ASSERT_EQ(GetPlaceById(kOwnCastle).GetOwnerFactionId(), P(kMe).GetFactionId());
    ASSERT_EQ(bCanImproveBase(kOwnCastle), 1);
    SetProtagonistGold(29999);
    WorkOnBase(kOwnCastle);
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"N15412"});
    talk.lines.clear();
    SetProtagonistGold(30000);
    talk.answers = {-1};
    WorkOnBase(kOwnCastle);
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"M0"});
    EXPECT_EQ(talk.menuEnabled.size(), 5u);
    EXPECT_EQ(GetProtagonistGold(), 30000);
}

TEST_F(BaseWork, TheSneakSucceedsByStratagemOrTheCatalogueEntry) {
    struct Case {
        // The draws stand on either side of each limit: level 0 gets in on 9 but not on 10, level
        // 1 on 39 but not on 40, and level 3 even on 99. That fits odds of 10 percent plus 30 for
        // each level.
        int level, draw, in;
    } cases[] = {{0, 9, 1}, {0, 10, 0}, {3, 99, 1}, {1, 39, 1}, {1, 40, 0}};
    for (const Case& c : cases) {
        P(kMe).SetSkillLevel(7, c.level);
        // The level read back must be the one set, or the draw would be judged against the odds of
        // another level.
        ASSERT_EQ(P(kMe).GetSkillLevel(7), c.level);
        SetRandomSeed(SeedForPercent(c.draw));
        talk.lines.clear();
        EXPECT_EQ(bSneakIntoBase(kForeignCastle), c.in) << c.level << " " << c.draw;
        EXPECT_EQ(talk.Ids()[0], c.in ? "S15458" : "S15460");
        EXPECT_EQ(talk.lines[0].speaker, 1060);
    }
    // At level 0 a draw of 99 fails by skill, so the success below can only come from catalogue
    // entry 1077.
    P(kMe).SetSkillLevel(7, 0);
    SetProtagonistCatalogueBit(5, 1077, 1);
    SetRandomSeed(SeedForPercent(99));
    EXPECT_EQ(bSneakIntoBase(258), 1);
    EXPECT_EQ(talk.lines.back().speaker, kMe);
    EXPECT_EQ(talk.lines[talk.lines.size() - 2].speaker, 1098);
}

TEST_F(BaseWork, AFortOffersOnlyRepairAndExtensionAndATownNoRumours) {
    // Five is the length of the longest list expected below, so the array has no room to spare.
    int types[5];
    const struct {
        int place;
        std::vector<int> types;
    } cases[] = {{kOwnCastle, {3, 4, 5, 12, 13}}, {246, {12, 13}}, {258, {12, 13}}, {180, {3, 4, 5, 12, 13}}};
    for (const auto& c : cases) {
        const int n = ListDomesticWorks(c.place, types);
        EXPECT_EQ(std::vector<int>(types, types + n), c.types) << c.place;
    }
    // The rumour item is shown at a castle and hidden at a town.
    int town = PLACE_NONE;
    // The town must have no valid owner or one with relation 0, because a related owner keeps the
    // menu from opening, as the end of this test shows.
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT && town == PLACE_NONE; ++t) {
        const int o = GetPlaceById(t).GetOwnerFactionId();
        if (!bIsValidFactionId(o) || GetFactionById(P(kMe).GetFactionId()).GetRelationStatus(o) == 0) town = t;
    }
    ASSERT_NE(town, PLACE_NONE);
    for (int place : {kForeignCastle, town}) {
        MenuDesc menu;
        const int open = bPrepareSabotageMenu(place, &menu);
        // The return value is checked for the castle only; for the town just the item flags count.
        if (place == kForeignCastle) {
            EXPECT_EQ(open, 1);
        }
        ASSERT_NE(menu.shown, nullptr);
        EXPECT_EQ(menu.shown[1], place == town ? 0u : 1u) << place;
    }
    // An allied owner is not sabotaged.
    GetFactionById(P(kMe).GetFactionId()).SetRelationStatus(2, 1);
    MenuDesc menu;
    talk.lines.clear();
    EXPECT_EQ(bPrepareSabotageMenu(kForeignCastle, &menu), 0);
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"N16036"});
}

class SickStranger : public BaseWork {
protected:
    // A mountain band's man, and no medicine in stock.
    void SetUp() override {
        BaseWork::SetUp();
        if (HasFatalFailure()) return;
        // Takes the first man with an id from 600 to 999 whose faction is 90 to 104.
        for (int id = 600; id < 1000 && m_stranger == PERSON_NONE; ++id)
            if (P(id).bExists() && P(id).GetFactionId() >= 90 && P(id).GetFactionId() < 105 && !P(id).bIsWoman())
                m_stranger = id;
        ASSERT_NE(m_stranger, PERSON_NONE);
        // With these counts at zero, a test that needs a medicine must put it in stock itself.
        for (int item : {288, 292, 293}) GetItemById(item).SetCount(0);
    }
    int m_stranger = PERSON_NONE;
};

TEST_F(SickStranger, TheTrapComesByFame) {
    struct Case {
        int fame, draw;
        // The trap line is 16399 and the harmless one 16398. At fame 100 the trap comes on a draw
        // of 59 but not 60, at fame 50 on 34 but not 35, which fits 10 plus half the fame.
        const char* line;
    } cases[] = {{100, 59, "S16399"}, {100, 60, "S16398"}, {50, 34, "S16399"}, {50, 35, "S16398"}};
    for (const Case& c : cases) {
        P(kMe).SetFame(c.fame);
        // Cleared for each case, so that the 30 read afterwards was set by this meeting.
        GetProtagonistTable().SetCounter(SICK_STRANGER_COUNTER, 0);
        talk.lines.clear();
        talk.answers = {0};  // water
        SetRandomSeed(SeedForPercent(c.draw));
        EXPECT_EQ(MeetSickStranger(m_stranger), 0);
        EXPECT_EQ(GetProtagonistTable().GetCounter(SICK_STRANGER_COUNTER), 30u);
        // IndexOf gives -1 for a line that was not said; adding 1 would then make the next check
        // look at the first line, so the test stops here instead.
        ASSERT_GE(talk.IndexOf(16397), 0);
        EXPECT_EQ(talk.Ids()[static_cast<size_t>(talk.IndexOf(16397)) + 1], c.line) << c.fame << " " << c.draw;
    }
    EXPECT_GT(nTakeFightCount(), 0);
}

TEST_F(SickStranger, CancellingTheMedicineListGivesWater) {
    P(kMe).SetFame(50);
    SetRandomSeed(SeedForPercent(99));  // no trap
    // Answer 2 asks for the medicine list and -1 cancels it. The talk must then end with 16397 and
    // 16398, the same pair that giving water without the trap produces.
    talk.answers = {2, -1};
    EXPECT_EQ(MeetSickStranger(m_stranger), 0);
    const std::vector<std::string> ids = talk.Ids();
    const std::vector<std::string> tail(ids.end() - 5, ids.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"N14697", "I0", "S16404", "S16397", "S16398"}));
}

TEST_F(SickStranger, AWrongMedicineWithoutTheTrapCostsItFameAndCounterEleven) {
    P(kMe).SetFame(50);
    GetItemById(288).SetCount(1);
    GetProtagonistTable().SetCounter(11, 10);
    uint32_t list[ITEM_COUNT];
    ASSERT_GE(ListMedicineItems(list), 1);
    SetRandomSeed(SeedForPercent(99));
    // The second answer is the item's own id, not its row in the list.
    talk.answers = {2, 288};
    EXPECT_EQ(MeetSickStranger(m_stranger), 0);
    EXPECT_EQ(GetItemById(288).GetCount(), 0);
    // The wrong medicine is used up, fame falls by 1 from 50 to 49 and counter 11 by 4 from 10 to
    // 6.
    EXPECT_EQ(P(kMe).GetFame(), 49);
    EXPECT_EQ(GetProtagonistTable().GetCounter(11), 6u);
    const std::vector<std::string> ids = talk.Ids();
    EXPECT_EQ(std::vector<std::string>(ids.end() - 3, ids.end()),
              (std::vector<std::string>{"S16405", "S16406", "S16407"}));
    EXPECT_EQ(bDoesMedicineHelpStranger(288), 0);
    EXPECT_EQ(bDoesMedicineHelpStranger(296), 1);
}

}  // namespace
