/*
 * Plays the loss of a person in the sample world and compares the lines told to the player with
 * the expected ones, in order. Each case reloads the same saved start, picks a protagonist, causes
 * the loss and then reads the list of told lines. The expected lines are built only after the
 * message's person slots are set. Which lines are told depends on what the protagonist is to the
 * lost person.
 */
#include "sample_world.h"
#include "shell/game_shell.h"
#include "tests/ui/told_talk_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/protagonist.h"
#include "world/succession.h"

#include <cstdint>
#include <vector>

namespace {

// The sample world on the headless screen: force 0's lord 0 has his
// qualified son 2 for heir; force 1 is led by person 10. Every line the
// succession tells the player must wait for his click.
class SuccessionTalk : public ToldTalkTest {
protected:
    static constexpr int kLord = 0, kHeir = 2, kVassal = 1, kOtherLord = 10;

    void SetUp() override {
        ToldTalkTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is asked for
        // here before the world is used.
        if (HasFatalFailure()) return;
        SetInvalidWorldWritesFatal(false);
        // The bytes of the fresh world; Restart loads them so that no case sees the deaths and
        // successions of the one before.
        start_ = worldtest::SaveWorld();
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(PERSON_NONE);
        SetInvalidWorldWritesFatal(true);
        ToldTalkTest::TearDown();
    }
    // Loads the start, sets the protagonist after the load and empties the told lines, so a case
    // sees only its own.
    void Restart(int protagonist) {
        ASSERT_EQ(worldtest::LoadWorld(start_), 1);
        g_Shell.SetProtagonistId(protagonist);
        told.clear();
    }
    std::vector<uint8_t> start_;
};

TEST_F(SuccessionTalk, TheLordsFallInBattleIsToldLineByLine) {
    struct Case {
        const char* what;
        // A function and not a finished list, because the lines are to be made when the case runs,
        // after the person slots have been filled.
        int protagonist;
        // The lines told, in order, with the protagonist as me.
        std::vector<Told> (*lines)(int me);
    };
    const Case cases[] = {
        {"he is the heir", kHeir,
         [](int me) {
             // Seven lines: the notice first, then the heir and person 1073 in turn. A vassal gets
             // only the first two of these and a different closing line, and a lord of another
             // force gets a single notice.
             return std::vector<Told>{
                 Line(kNoticeSpeaker, 10204, me), Line(me, 10205, 1073), Line(1073, 10206, me), Line(me, 10207, 1073),
                 Line(1073, 10208, me),           Line(me, 10209, 1073), Line(1073, 10210, me)};
         }},
        {"he serves the fallen lord", kVassal,
         [](int me) {
             return std::vector<Told>{Line(kNoticeSpeaker, 10204, me), Line(me, 10205, 1073), Line(1073, 10211, me)};
         }},
        {"another force's lord", kOtherLord, [](int me) { return std::vector<Told>{Line(kNoticeSpeaker, 10211, me)}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(c.protagonist);
        // The fallen lord must still serve force 0 here, which also shows that Restart undid the
        // succession of the case before.
        ASSERT_EQ(GetPerson(kLord).GetFactionId(), 0);
        SucceedLostLord(kLord, PERSON_NONE, PERSON_NONE);
        ASSERT_EQ(GetFactionById(0).GetHeadId(), kHeir);
        // The slots as the succession set them: the heir and the fallen lord.
        g_MessageText.SetPersonArg(kHeir, 2);
        // Slots 2 and 3 must be set before c.lines is called on the next line.
        g_MessageText.SetPersonArg(kLord, 3);
        EXPECT_EQ(told, c.lines(c.protagonist));
    }
}

TEST_F(SuccessionTalk, TheLossOfAPersonTiedToThePlayerIsToldUntilTheClick) {
    constexpr int kMe = 5, kTown = 181, kEventPerson = 900;
    struct Case {
        const char* what;
        int lost;
        // Ties the person to the protagonist in the way the case names; it runs after Restart,
        // since the load would wipe the tie out.
        void (*arrange)(int lost);
        int speaker;
        MessageId message;
    };
    const Case cases[] = {
        {"a trading contact", 30, [](int lost) { GetProtagonistTable().SetPersonListA(3, lost); }, 1094, 10050},
        {"his student", 30,
         [](int lost) {
             // The student needs several things together: the protagonist's calling, the class of
             // the lost person, one home town for both and the protagonist as his sword master.
             GetProtagonistTable().State().calling = 1;
             GetPerson(kMe).SetHomePlaceBits(kTown);
             GetPerson(lost).SetClassBits(33);
             GetPerson(lost).SetHomePlaceBits(kTown);
             GetOfficerById(lost).SetSwordMaster(kMe);
         },
         1097, 10337},
        {"a companion", 30, [](int lost) { GetProtagonistTable().SetCompanion(1, lost); }, kMe, 10039},
        {"a companion of the event persons", kEventPerson,
         [](int lost) { GetProtagonistTable().SetCompanion(0, lost); }, kMe, 10039},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(kMe);
        c.arrange(c.lost);
        RemoveLostPerson(c.lost);
        ASSERT_EQ(GetPerson(c.lost).bIsDead(), 1);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(c.lost), 2);
        // When the protagonist speaks himself, the lost person is the other party of the line;
        // when someone else brings the news, it is the protagonist.
        const Told expected = c.speaker == kMe ? Line(kMe, c.message, c.lost) : Line(c.speaker, c.message, kMe);
        EXPECT_EQ(told, std::vector<Told>{expected});
    }
}

}  // namespace
