#include "engine/base.h"
#include "persons/rebellion.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "shell/system_file.h"
#include "ui/game_sound.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Rebellion : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // A commander of a lord's force who gets on with his head, and a
        // protagonist of the same force he does not dislike.
        for (int k = 0; k < OFFICER_COUNT && keeper == PERSON_NONE; ++k) {
            CPerson& c = P(k);
            const int f = c.GetFactionId();
            if (!c.bExists() || GetFactionKind(f) != FACTION_KIND_FORCE) continue;
            const int head = GetFactionById(f).GetHeadId();
            if (head == k || GetInnateCompatibility(k, head) == 0) continue;
            for (int p = 0; p < OFFICER_COUNT; ++p) {
                if (p == k || p == head || !P(p).bExists() || P(p).GetFactionId() != f) continue;
                if (GetInnateCompatibility(k, p) >= 25) continue;
                keeper = k;
                me = p;
                faction = f;
                break;
            }
        }
        ASSERT_NE(keeper, PERSON_NONE);
        g_Shell.SetProtagonistId(me);
        P(me).SetClassBits(6);
        CPerson& k = P(keeper);
        k.SetClassBits(7);
        k.SetLoyalty(0);
        k.SetIntimacy(100);
        k.SetAmbition(100);
        k.SetSpirit(3);
        k.SetNotoriety(10);
        P(me).SetNotoriety(10);
        // He holds the force's castles.
        for (int c = 0; c < 180; ++c) {
            if (GetPlaceById(c).GetOwnerFactionId() != faction) continue;
            GetPlaceById(c).SetHolderId(keeper);
            castle = c;
        }
        ASSERT_NE(castle, PLACE_NONE);
        ASSERT_EQ(GetPlaceById(castle).GetHolderId(), keeper);
        g_SystemFile.SetExtraFlag(38, 0);
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    int keeper = PERSON_NONE, me = PERSON_NONE, faction = FACTION_NONE, castle = PLACE_NONE;
    CTalkRecorder talk;
};

TEST_F(Rebellion, ACommanderAgreesOnlyWithPlacesOfHisKind) {
    EXPECT_EQ(bCommanderMayRebel(keeper), 1);
    EXPECT_EQ(bLordMayRebel(keeper), 1);
    for (int cls : {2, 5, 8, 12}) {
        P(keeper).SetClassBits(cls);
        EXPECT_EQ(bCommanderMayRebel(keeper), 0) << cls;
    }
    // Loyalty at his intimacy: no.
    P(keeper).SetClassBits(7);
    P(keeper).SetLoyalty(100);
    EXPECT_EQ(bCommanderMayRebel(keeper), 0);
    EXPECT_EQ(bLordMayRebel(keeper), 0);
}

TEST_F(Rebellion, AMerchantHouseHasNoSlotForANewFaction) {
    EXPECT_EQ(FindFreeFactionOfKind(FACTION_KIND_MERCHANT_HOUSE, 0), FACTION_NONE);
    const int free = FindFreeFactionOfKind(FACTION_KIND_FORCE, 0);
    const int second = FindFreeFactionOfKind(FACTION_KIND_FORCE, 1);
    ASSERT_TRUE(bIsValidFactionId(free));
    EXPECT_NE(free, second);
}

// The first free slot is kept back, so a single free force slot is none.
TEST_F(Rebellion, NeverWithOneFreeForceSlot) {
    ASSERT_EQ(GetFactionKind(faction), FACTION_KIND_FORCE);
    std::vector<int> freeSlots;
    for (int i = FORCE_COUNT - 1; i >= 0; --i)
        if (!GetForceByIndex(i).IsActive()) freeSlots.push_back(i);
    ASSERT_GE(freeSlots.size(), 2u);
    // A lord who is no officer takes a slot without moving anybody.
    constexpr int kNotAnOfficer = 1000;
    // Two free slots: both tests agree.
    for (size_t i = 2; i < freeSlots.size(); ++i) GetForceByIndex(freeSlots[i]).SetLord(kNotAnOfficer);
    ASSERT_TRUE(bIsValidFactionId(FindFreeFactionOfKind(FACTION_KIND_FORCE, 1)));
    EXPECT_EQ(bCommanderMayRebel(keeper), 1);
    EXPECT_EQ(bLordMayRebel(keeper), 1);
    // One free slot: neither does, whatever else holds.
    GetForceByIndex(freeSlots[1]).SetLord(kNotAnOfficer);
    ASSERT_TRUE(bIsValidFactionId(FindFreeFactionOfKind(FACTION_KIND_FORCE, 0)));
    ASSERT_EQ(FindFreeFactionOfKind(FACTION_KIND_FORCE, 1), FACTION_NONE);
    EXPECT_EQ(bCommanderMayRebel(keeper), 0);
    EXPECT_EQ(bLordMayRebel(keeper), 0);
}

TEST_F(Rebellion, AnAgreedRebellionFoundsAFactionUnderTheCommander) {
    const int pf = faction;
    const int nf = FindFreeFactionOfKind(FACTION_KIND_FORCE, 1);
    ASSERT_TRUE(bIsValidFactionId(nf));
    const int hostility = GetFactionById(pf).GetHostilityMonths(nf);
    talk.answers = {1};
    EXPECT_EQ(nInciteRebellion(keeper, 1), 1);
    EXPECT_EQ(talk.sounds.front(), 18);
    EXPECT_EQ(talk.lines.front().id, 3242u);
    EXPECT_NE(talk.IndexOf(6507), -1);
    EXPECT_NE(talk.IndexOf(3342), -1);
    EXPECT_EQ(g_SystemFile.bGetExtraFlag(38), 1);
    EXPECT_EQ(GetFactionById(nf).GetHeadId(), keeper);
    EXPECT_EQ(GetFactionById(nf).GetGrandPolicy(), 2);
    EXPECT_EQ(GetFactionById(pf).GetHostilityMonths(nf), std::min(hostility + 48, 60));
    EXPECT_EQ(P(me).GetFactionId(), nf);
}

// The new faction is founded as any is: its head gains 25 notoriety by it and
// 25 more as a rebel, each of his own men who follows him 10; the protagonist
// gains his 25 as a rebel.
TEST_F(Rebellion, TheFoundingMakesTheCommanderAndHisMenNotorious) {
    int man = PERSON_NONE;
    for (int q = 0; q < OFFICER_COUNT && man == PERSON_NONE; ++q)
        if (q != keeper && q != me && P(q).bExists() && P(q).GetFactionId() == faction &&
            GetFactionById(faction).GetHeadId() != q)
            man = q;
    ASSERT_NE(man, PERSON_NONE);
    P(man).SetStanding(2, keeper);
    P(man).SetNotoriety(10);
    P(me).SetStanding(1, PERSON_NONE);
    ASSERT_EQ(P(man).GetStoredSuperior(), keeper);
    ASSERT_NE(P(me).GetStoredSuperior(), keeper);
    const int nf = FindFreeFactionOfKind(FACTION_KIND_FORCE, 1);
    talk.answers = {1};
    ASSERT_EQ(nInciteRebellion(keeper, 1), 1);
    ASSERT_EQ(GetFactionById(nf).GetHeadId(), keeper);
    EXPECT_EQ(P(keeper).GetNotoriety(), 60);
    EXPECT_EQ(P(man).GetNotoriety(), 20);
    EXPECT_EQ(P(man).GetFactionId(), nf);
    EXPECT_EQ(P(me).GetNotoriety(), 35);
}

// The court hears of it to music 26, which is already playing when the
// notifier first speaks.
TEST_F(Rebellion, TheCourtHearsOfItToItsOwnMusic) {
    struct MusicAtReport : CTalkRecorder {
        void Say(int speaker, MessageId id, int listener) override {
            if (id == 3316) music = g_GameSound.GetBGMNum();
            CTalkRecorder::Say(speaker, id, listener);
        }
        int music = -1;
    };
    plat::headless::Reset();
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    struct Stop {
        ~Stop() {
            g_GameSound.Terminate();
            plat::headless::Reset();
        }
    } stop;
    MusicAtReport court;
    court.answers = {1};
    ASSERT_EQ(nInciteRebellion(keeper, 1), 1);
    ASSERT_NE(court.IndexOf(3316), -1);
    EXPECT_EQ(court.music, 26);
}

// Both tests judge the ties by the innate tempers, not by what the years
// have made of them.
TEST_F(Rebellion, TheTestsReadTheInnateCompatibility) {
    const int head = GetFactionById(faction).GetHeadId();
    struct Case {
        int keeperBase, keeperNow, headBase, headNow, meBase, meNow;
        int lord, commander;
    } const cases[] = {
        // Innately at odds with the head, grown alike: b is not 0.
        {10, 50, 30, 50, 10, 10, 1, 1},
        // Innately alike with the head, grown apart: b is 0.
        {10, 10, 10, 40, 20, 10, 0, 0},
        // Innately far from the protagonist, grown close: a is 45.
        {10, 10, 30, 30, 55, 10, 0, 0},
        // Innately close to the protagonist, grown far: a is 0.
        {10, 10, 30, 30, 10, 50, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keeperBase << "/" << c.keeperNow << " " << c.headBase << "/" << c.headNow
                                        << " " << c.meBase << "/" << c.meNow);
        P(keeper).SetTemperBase(c.keeperBase);
        P(keeper).SetTemperValue(c.keeperNow);
        P(head).SetTemperBase(c.headBase);
        P(head).SetTemperValue(c.headNow);
        P(me).SetTemperBase(c.meBase);
        P(me).SetTemperValue(c.meNow);
        EXPECT_EQ(bLordMayRebel(keeper), c.lord);
        EXPECT_EQ(bCommanderMayRebel(keeper), c.commander);
    }
}

TEST_F(Rebellion, ARefusalCostsIntimacyAndNotoriety) {
    P(keeper).SetLoyalty(100);
    P(keeper).SetIntimacy(60);
    P(keeper).SetDuty(1);
    talk.answers = {1};
    EXPECT_EQ(nInciteRebellion(keeper, 1), 1);
    EXPECT_NE(talk.IndexOf(6496), -1);
    EXPECT_NE(talk.IndexOf(3246), -1);
    EXPECT_EQ(P(keeper).GetIntimacy(), 40);
    EXPECT_EQ(P(me).GetNotoriety(), 18);
    EXPECT_EQ(P(me).GetFactionId(), faction);
    // Mode 0's refusal talk.
    talk.lines.clear();
    talk.answers = {1};
    EXPECT_EQ(nInciteRebellion(keeper, 0), 1);
    EXPECT_EQ(talk.lines.front().id, 6455u);
    EXPECT_NE(talk.IndexOf(6505), -1);
    // Declining the question changes nothing.
    talk.lines.clear();
    talk.answers = {0};
    EXPECT_EQ(nInciteRebellion(keeper, 0), 0);
    EXPECT_EQ(P(me).GetNotoriety(), 26);
}

TEST_F(Rebellion, TheProtagonistsOwnRebellionMakesHimHead) {
    const int pf = faction;
    const int nf = FindFreeFactionOfKind(FACTION_KIND_FORCE, 0);
    ProtagonistRebels(keeper);
    EXPECT_EQ(GetFactionById(nf).GetHeadId(), me);
    EXPECT_EQ(P(me).GetFactionId(), nf);
    EXPECT_EQ(GetFactionById(nf).GetGrandPolicy(), 2);
    EXPECT_GE(GetFactionById(pf).GetHostilityMonths(nf), 48);
    EXPECT_EQ(P(keeper).GetNotoriety(), 35);
    EXPECT_EQ(g_SystemFile.bGetExtraFlag(38), 1);
    EXPECT_EQ(talk.lines.front().id, 3316u);
}

}  // namespace
