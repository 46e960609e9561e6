#include "engine/waits.h"
#include "persons/council_reports.h"
#include "persons/gates.h"
#include "persons/lord_diplomacy.h"
#include "persons/leaving_service.h"
#include "persons/recruitment.h"
#include "platform/headless/headless.h"
#include "tests/info/info_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "tests/ui/dissolve_watch.h"
#include "world/faction.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The talk of service on the sample screen: an officer of a lord's force
// before his superior, another lord, a gate and a man he would hire.
class ServiceScreens : public InfoTest {
protected:
    void Play(int person) {
        g_Shell.SetProtagonistId(person);
        GetAnyPersonById(person).InitProtagonistFaces();
    }
    // A vassal (not a sub-vassal) of a lord's force past the first class step.
    static int Vassal() {
        for (int p = 1; p < 840; ++p) {
            CPerson& c = GetAnyPersonById(p);
            if (c.bExists() && bIsForceFactionId(c.GetFactionId()) && c.GetVassalStatus() == 1 &&
                c.IsClassPastFirstStep() && !c.IsClassInUpperSet())
                return p;
        }
        return PERSON_NONE;
    }
};

TEST_F(ServiceScreens, AReportAsksTheAmountHandedOver) {
    const int me = Vassal();
    ASSERT_NE(me, PERSON_NONE);
    Play(me);
    const int superior = GetFactionById(GetAnyPersonById(me).GetFactionId()).GetHeadId();
    GiveProtagonistOrder(2, 0, 10);
    GetAnyPersonById(me).SetJobStatus(2);
    SetProtagonistGold(48000);
    Script(At(400) + "key 13\n" + At(1000) + "capture report-amount\n" + At(1200) + "key 27\n");
    EXPECT_EQ(ReportJob(1, superior, GetAnyPersonById(me).GetHomePlaceId()), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(GetProtagonistGold(), 48000);
}

TEST_F(ServiceScreens, TheDiplomacyMenuOffersTheCommandsOfTheTwoFactions) {
    const int me = Vassal();
    Play(me);
    const int mine = GetAnyPersonById(me).GetFactionId();
    int other = FACTION_NONE;
    for (int f = 0; f < FORCE_COUNT && other == FACTION_NONE; ++f)
        if (f != mine && GetFactionById(f).IsActive() && bIsPersonId(GetFactionById(f).GetHeadId())) other = f;
    ASSERT_NE(other, FACTION_NONE);
    Script(At(600) + "capture diplomacy-menu\n" + Click(800, 100, 100, "r"));
    EXPECT_EQ(RunDiplomacyMenu(other), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(ServiceScreens, TheGatekeeperStopsHimAndHeChoosesAPloy) {
    const int holder = GetPlaceById(0).GetHolderId();
    Play(534);
    SetProtagonistGold(0);
    // Past the gatekeeper's line, the menu; the bribe, too poor for it.
    Script(At(400) + "key 13\n" + At(1000) + "capture gate-ploys\n" + Click(1200, 400, 260) + At(1800) + "key 13\n" +
           At(2200) + "key 13\n" + At(2600) + "key 13\n");
    EXPECT_EQ(GatePloyMenu(holder), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(ServiceScreens, TheStipendTermsOfARecruitmentShowWhatIsLeftToHim) {
    const int me = Vassal();
    Play(me);
    int person = PERSON_NONE;
    for (int p = 1; p < 840 && person == PERSON_NONE; ++p) {
        CPerson& c = GetAnyPersonById(p);
        if (c.bExists() && p != me && c.GetFactionId() != GetAnyPersonById(me).GetFactionId() && !c.HasNoClass() &&
            !c.IsClassInUpperSet())
            person = p;
    }
    ASSERT_NE(person, PERSON_NONE);
    // A stipend that pays for the newcomer and leaves him something.
    GetAnyPersonById(me).SetStipendValue(200);
    ASSERT_EQ(GetAnyPersonById(me).nGetStipend(), 200);
    Script(At(400) + "key 13\n" + At(1000) + "capture recruit-stipend\n" + At(1200) + "key 13\n" + At(1800) +
           "key 13\n" + At(2200) + "key 13\n" + At(2600) + "key 13\n" + At(3000) + "key 13\n" + At(3400) + "key 13\n" +
           At(3800) + "key 13\n" + At(4200) + "key 13\n");
    EXPECT_EQ(ConfirmRecruitStipend(person), 1);
}

// A vassal who leaves a lord's service hears his best man take leave; then
// the screen dissolves to black, stays black for twenty frames and dissolves
// back, the scene never showing in the pause.
TEST_F(ServiceScreens, TheBestMansLeaveTakingEndsInAPauseInBlack) {
    ASSERT_NE(g_Shell.IsScreenEffectsOn(), 0);
    const int me = Vassal();
    ASSERT_NE(me, PERSON_NONE);
    Play(me);
    int man = PERSON_NONE;
    for (int q = 0; q < 840 && man == PERSON_NONE; ++q)
        if (q != me && GetAnyPersonById(q).GetFactionId() == GetAnyPersonById(me).GetFactionId() &&
            GetAnyPersonById(q).IsClassInLowerFive())
            man = q;
    ASSERT_NE(man, PERSON_NONE);
    GetAnyPersonById(man).SetStanding(2, me);
    CTalkRecorder talk;
    CPictureWindow scene;
    {
        CUpdateScope update;
        ASSERT_TRUE(ShowPlaceBehind(scene, GetAnyPersonById(me).GetHomePlaceId()));
    }
    dissolvetest::DissolveWatch watch;
    watch.Start();
    DismissSubordinatesOnLeaving();
    watch.Stop();
    ASSERT_NE(talk.IndexOf(10521), -1);
    watch.ExpectBlackThenScene(20 * kFrameMs);
}

}  // namespace
