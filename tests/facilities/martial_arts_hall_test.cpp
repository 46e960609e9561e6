#include "facilities/martial_arts_hall.h"

#include "melee/fight.h"
#include "melee/fight_party.h"
#include "persons/lessons.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/facilities/town_house_fixture.h"
#include "world/catalogue.h"
#include "world/house_tables.h"
#include "world/player.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using facilitytest::TownHouseTest;
// The hall of the martial master 704 (class 34, sect 8) in town 205.
constexpr int kMartialArtsHallTown = 205, kMaster = 704, kSect = 8;

class Hall : public TownHouseTest {
protected:
    void SetUp() override {
        TownHouseTest::SetUp();
        ASSERT_EQ(GetAnyPersonById(kMaster).GetClass(), 34);
        ASSERT_EQ(GetAnyPersonById(kMaster).GetSchool(), kSect);
        SetFixedPartyFightResult(0);
    }
    void TearDown() override {
        SetFixedPartyFightResult(-1);
        TownHouseTest::TearDown();
    }
    std::unique_ptr<CMartialArtsHallScene> Enter(int visited) {
        GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(visited);
        return Visit<CMartialArtsHallScene>(kMartialArtsHallTown, 19, kMaster);
    }
    // The protagonist, certified in sect 3, may challenge the hall of sect 8.
    static void CertifyIn(int sect) {
        GetProtagonist().SetSchool(sect);
        GetMartialSectTable().SetMasteryScroll(sect, 1);
    }
    static CMartialSect& Sect(int s) { return GetMartialSectTable().GetSect(s); }
};

TEST_F(Hall, AVisitedPersonOfAnotherClassGivesTheGenericMasterWithoutPersonRows) {
    for (int sect = 0; sect < SECT_COUNT; ++sect) GetMartialSectTable().SetMasteryScroll(sect, 0);
    auto scene = Enter(1);  // class 3
    EXPECT_EQ(scene->GetKeeper(), CMartialArtsHallScene::kMaster);
    EXPECT_EQ(scene->GetAssistant(0), PERSON_NONE);
    uint32_t shown[CMartialArtsHallScene::kRows] = {};
    scene->FillHallMenuFlags(shown);
    for (int row : {0, 2, 5, 6, 7, 8, 9, 10, 11}) EXPECT_FALSE(shown[row]) << row;
    // With a certificate earned somewhere he may instruct the pupils.
    CertifyIn(3);
    scene->FillHallMenuFlags(shown);
    EXPECT_TRUE(shown[6]);
}

TEST_F(Hall, AtMostTwoAssistantsInIdOrder) {
    for (int p : {3, 5, 9}) {
        COfficer& a = GetOfficerById(p);
        a.SetClassBits(33);
        a.SetSchool(kSect);
        a.SetHomePlace(kMartialArtsHallTown);
    }
    auto scene = Enter(kMaster);
    EXPECT_EQ(scene->GetKeeper(), kMaster);
    EXPECT_EQ(scene->GetAssistant(0), 3);
    EXPECT_EQ(scene->GetAssistant(1), 5);
    EXPECT_EQ(GetWorld().GetPresentPerson(2), 5);
    EXPECT_EQ(GetWorld().GetPresentPerson(3), PERSON_NONE);
}

TEST_F(Hall, AClosedSectSendsTheVisitorAway) {
    Sect(kSect).SetChallengeClosedMonths(3);
    auto scene = Enter(kMaster);
    EXPECT_EQ(scene->bCheckArrival(), 0);
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S7084"});
}

TEST_F(Hall, ChallengingHisOwnMastersSchoolCostsHimHisMasterAndTenNotoriety) {
    CertifyIn(3);
    const int master = 739;
    GetOfficerById(master).SetSchool(kSect);
    GetProtagonist().SetSwordMaster(master);
    Hero().SetNotoriety(0);
    auto scene = Enter(kMaster);
    uint32_t shown[CMartialArtsHallScene::kRows] = {};
    scene->FillHallMenuFlags(shown);
    EXPECT_TRUE(shown[5]);
    talk.answers = {1, 0, 0};  // yes, "報上名號", "帶走招牌"
    scene->ChallengeHall();
    EXPECT_EQ(Hero().GetSwordMaster(), PERSON_NONE);
    EXPECT_EQ(Hero().GetNotoriety(), 10);
    ASSERT_GE(talk.IndexOf(7317), 0);
    EXPECT_GE(talk.IndexOf(7320), 0);
    // The win closes the sect for six months.
    EXPECT_EQ(Sect(kSect).GetChallengeClosedMonths(), 6);
    EXPECT_TRUE(scene->GetLeaveFlag());
}

TEST_F(Hall, ACancelledSignboardMenuSmashesIt) {
    CertifyIn(3);
    Hero().SetNotoriety(0);
    auto scene = Enter(kMaster);
    talk.answers = {1, 0, -1};  // yes, "報上名號", cancel
    scene->ChallengeHall();
    EXPECT_GE(talk.IndexOf(7239), 0);
    EXPECT_GE(talk.IndexOf(7242), 0);
    EXPECT_EQ(Hero().GetNotoriety(), 2);
    EXPECT_LE(GetAnyPersonById(kMaster).GetIntimacy(), 5);
}

TEST_F(Hall, ALostChallengeReopensTheSect) {
    CertifyIn(3);
    SetFixedPartyFightResult(1);
    auto scene = Enter(kMaster);
    talk.answers = {1, 1};
    scene->ChallengeHall();
    EXPECT_GE(talk.IndexOf(7213), 0);
    EXPECT_EQ(Sect(kSect).GetChallengeClosedMonths(), 0);
}

TEST_F(Hall, InstructionIsRefusedWhileTheCouncilIsNear) {
    CertifyIn(kSect);
    Hero().SetIll(0);
    auto scene = Enter(kMaster);
    struct Case {
        int countdown;
        bool runs;
    } cases[] = {{0, false}, {15, false}, {16, true}, {255, true}};
    for (const Case& c : cases) {
        talk.lines.clear();
        GetWorld().CWorldHeader::Record().councilCountdown = static_cast<uint8_t>(c.countdown);
        talk.answers = {0};  // declines at the question
        scene->RunMartialInstruction();
        EXPECT_EQ(talk.IndexOf(7323) >= 0, !c.runs) << c.countdown;
        EXPECT_EQ(talk.IndexOf(7327) >= 0, c.runs) << c.countdown;
    }
}

// A won instruction brings disciples by his charm as it stands, with what his
// items add, times his martial-arts level, a tenth of it.
TEST_F(Hall, AWonInstructionBringsDisciplesByHisCharmWithWhatHisItemsAdd) {
    CertifyIn(kSect);
    Hero().SetIll(0);
    Hero().SetSkillLevel(5, 5);
    ASSERT_EQ(Hero().GetSkillLevel(5), 5);
    auto scene = Enter(kMaster);
    for (int bonus : {0, 9}) {
        SCOPED_TRACE(bonus);
        GetWorld().CWorldHeader::Record().councilCountdown = 255;
        Hero().SetBaseAbility(4, 40);
        GiveAbilityItem(4, bonus);
        ASSERT_EQ(Hero().nGetAbility(4), 40 + bonus);
        GetProtagonistTable().nSubDisciples(65535);
        talk.lines.clear();
        talk.answers = {1};  // yes to the instruction
        // The world's notices of the ten days that follow are clicked away.
        for (uint32_t t = 500; t < 120000; t += 500)
            for (const auto kind : {plat::EventKind::LButtonDown, plat::EventKind::LButtonUp}) {
                plat::Event e;
                e.kind = kind;
                e.x = 400;
                e.y = 300;
                plat::headless::PushEvent(e, plat::headless::Now() + t + (kind == plat::EventKind::LButtonUp ? 50 : 0));
            }
        scene->RunMartialInstruction();
        ASSERT_GE(talk.IndexOf(7270), 0) << "the instruction was won";
        EXPECT_EQ(GetProtagonistTable().nGetDisciples(), (40 + bonus) * 5 / 10);
    }
}

// A beaten hall brings disciples by his might as it stands, with what his
// items add, and by the beaten master's fame.
TEST_F(Hall, ABeatenHallBringsDisciplesByHisMightWithWhatHisItemsAdd) {
    CertifyIn(3);
    auto scene = Enter(kMaster);
    for (int bonus : {0, 9}) {
        SCOPED_TRACE(bonus);
        Sect(kSect).SetChallengeClosedMonths(0);
        Hero().SetBaseAbility(1, 40);
        GiveAbilityItem(1, bonus);
        ASSERT_EQ(Hero().nGetAbility(1), 40 + bonus);
        const int fame = GetAnyPersonById(kMaster).GetFame();
        GetProtagonistTable().nSubDisciples(65535);
        talk.lines.clear();
        talk.answers = {1, 0, 0};  // yes, "報上名號", "帶走招牌"
        scene->ChallengeHall();
        ASSERT_GE(talk.IndexOf(7246), 0) << "the hall was beaten";
        EXPECT_EQ(GetProtagonistTable().nGetDisciples(), 40 + bonus + fame);
    }
}

class SupportCommission : public Hall {
protected:
    void SetUp() override {
        Hall::SetUp();
        ProtagonistRecord& w = GetProtagonistTable().State();
        w.workKind = 8;
        w.workTarget = kMartialArtsHallTown;
        w.workDaysLeft = 10;
        w.workResult = 0;
        GetProtagonistTable().SetWorkStatus(1);
        nTakeFightCount();
    }
};

TEST_F(SupportCommission, TheRegularWayFightsUpToFiveBouts) {
    auto scene = Enter(kMaster);
    talk.answers = {0};
    EXPECT_EQ(scene->bRunSupportCommission(), 1);
    EXPECT_EQ(nTakeFightCount(), 5);
    EXPECT_EQ(GetProtagonistTable().State().workResult, 5);
    EXPECT_GE(talk.IndexOf(7305), 0);
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 2);
    // The commission is done with: no more bouts on a later visit.
    EXPECT_EQ(scene->bRunSupportCommission(), 0);
}

TEST_F(SupportCommission, ALostBoutEndsTheSeries) {
    SetFixedFightOutcome(0);
    auto scene = Enter(kMaster);
    talk.answers = {0};
    EXPECT_EQ(scene->bRunSupportCommission(), 1);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_GE(talk.IndexOf(7306), 0);
}

TEST_F(SupportCommission, TheBoastFightsOnceForProgressSix) {
    auto scene = Enter(kMaster);
    talk.answers = {1};
    EXPECT_EQ(scene->bRunSupportCommission(), 1);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetLastFightEncounter(), 36);
    EXPECT_EQ(GetProtagonistTable().State().workResult, 6);
    EXPECT_GE(talk.IndexOf(7314), 0);
}

TEST_F(Hall, TheRumourOfAllTechniquesComesOnlyWhenHeKnowsEveryTeachableOne) {
    std::vector<int> teachable;
    for (int t = 0; t < TECHNIQUE_COUNT; ++t)
        if (GetCatalogueEntrySubKind(TechniqueIndexToCatalogueId(t)) == 16) teachable.push_back(t);
    ASSERT_GE(teachable.size(), 2u);
    auto scene = Enter(kMaster);
    struct Case {
        bool knowsAll;
        bool praised;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        for (int t : teachable) Hero().SetKnowsTechnique(t, 1);
        if (!c.knowsAll) Hero().SetKnowsTechnique(teachable.back(), 0);
        talk.lines.clear();
        for (int n = 0; n < 200; ++n) scene->TellMartialRumour();
        EXPECT_EQ(talk.IndexOf(7177) >= 0, c.praised) << c.knowsAll;
    }
}

// A lesson in "武藝" from the hall's menu is a sparring bout fought on the
// screen: the master fights with the sword, so the bout is encounter 76 plus
// the protagonist's level (against 1090). The player steps toward his
// opponents round after round; the lesson scores a loss 30 and a win 70 and
// books it as experience; the bout itself books no health.
TEST_F(Hall, ALessonInArmsIsABoutFoughtOnTheScreen) {
    ClearFixedFightOutcome();
    SetFixedPartyFightResult(-1);
    g_Shell.SetMiniGamePlayed(14, 1);
    Hero().SetSkillLevel(5, 1);
    Hero().SetIll(0);
    SetProtagonistGold(1000);
    GetProtagonistTable().SetHealth(30);
    GetWorld().CWorldHeader::Record().councilCountdown = 255;  // no council near
    ASSERT_EQ(GetAnyPersonById(kMaster).GetWeapon(), 0);
    auto scene = Enter(kMaster);
    ASSERT_EQ(scene->GetKeeper(), kMaster);
    // The command of the menu's "學習武藝"; the fee is accepted.
    talk.answers = {1};
    auto click = [](int x, int y, uint32_t at) {
        for (const auto kind : {plat::EventKind::MouseMove, plat::EventKind::LButtonDown, plat::EventKind::LButtonUp}) {
            plat::Event e;
            e.kind = kind;
            e.x = x;
            e.y = y;
            plat::headless::PushEvent(e, plat::headless::Now() + at);
            at += 30;
        }
    };
    for (uint32_t t = 1000; t < 600000; t += 3000) {
        click(360, 340, t);
        click(200, 480, t + 1000);
    }
    const int progress = Hero().GetRawSkillLevel(5) * 100 + GetProtagonistSkillExperience(5);
    const int encounter = 76 + std::min(Hero().GetSkillLevel(5), 4);
    nTakeFightCount();
    const uint64_t start = plat::headless::Now();
    scene->LearnMartialSkill();
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetLastFightEncounter(), encounter);
    EXPECT_EQ(GetLastFightParameter(), facilitytest::kHero);
    EXPECT_EQ(GetLastFoughtParty().GetMember(0), 1090);
    EXPECT_GT(plat::headless::Now() - start, 10000u);
    const int code = GetLastFoughtParty().GetResultCode();
    ASSERT_TRUE(code == 0 || code == 1) << code;
    const int score = code == 0 ? 70 : 30;
    EXPECT_EQ(Hero().GetRawSkillLevel(5) * 100 + GetProtagonistSkillExperience(5) - progress,
              GetLessonExperience(1, score));
    // The bout books no health (the lesson's days then pass as they will).
    EXPECT_TRUE(GetLastFoughtParty().nFlags & 0x01);
    EXPECT_GE(talk.IndexOf(13333), 0);
}

// The shuffle draws from the top down: for i = 6 .. 2 the word at i - 1 is
// swapped with the word at Rand(i). Seed 11 draws 1, 1, 3, 2, 0, which gives
// this order (a draw from the bottom up would give 6, 2, 1, 5, 4, 3).
TEST_F(Hall, ShuffleWordsDrawsFromTheTopDown) {
    SetRandomSeed(11);
    std::vector<uint16_t> words{1, 2, 3, 4, 5, 6};
    ShuffleWords(words.data(), 6);
    EXPECT_EQ(words, (std::vector<uint16_t>{5, 1, 3, 4, 6, 2}));
}

// The hall's question turns on the keeper being the protagonist's pupil (his
// sword master is the protagonist), not on his being the protagonist's master.
TEST_F(Hall, TheMenuAsksAsAPupilOnlyWhenTheKeepersMasterIsTheProtagonist) {
    struct Case {
        bool keeperIsPupil;
        int question;
    };
    for (const Case& c : {Case{true, 7091}, Case{false, 7007}}) {
        GetOfficerById(kMaster).SetSwordMaster(c.keeperIsPupil ? GetProtagonistId() : PERSON_NONE);
        GetProtagonist().SetSwordMaster(c.keeperIsPupil ? PERSON_NONE : kMaster);
        auto scene = Enter(kMaster);
        ASSERT_EQ(scene->GetKeeper(), kMaster);
        talk.lines.clear();
        talk.answers = {-1};
        scene->RunHallMenu();
        EXPECT_EQ(talk.Ids(), std::vector<std::string>{"M" + std::to_string(c.question)}) << c.keeperIsPupil;
    }
}

}  // namespace
