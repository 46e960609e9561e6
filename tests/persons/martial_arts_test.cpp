/*
 * Follows the protagonist's life in a martial sect, from disciple through lessons and bouts to
 * certified master who licenses, hires and dismisses others. The fixture wipes two officers clean,
 * makes one a certified teacher, and arms the protagonist, so that each test sets just the rank or
 * bond it needs. The Can... functions tell whether a step is open, and the ...Action functions
 * carry it out, with the recorder keeping what was said. Lessons include a bout, whose outcome
 * SetUp pins.
 */
#include "melee/fight.h"
#include "persons/martial_arts.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/catalogue.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The protagonist (officer 20) and a teacher (officer 21) of sect 3, both
// with swords; the sword techniques 0, 1 and 2 carry the teach mark.
class MartialArts : public worldtest::SampleWorldTest {
protected:
    static constexpr int kMe = 20, kTeacher = 21, kSect = 3, kOtherSect = 4;
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        SetFixedFightOutcome(1);
        // Scrolls from the sample would count as certificates already earned, so all sects start
        // without one.
        for (int s = 0; s < SECT_COUNT; ++s) GetMartialSectTable().SetMasteryScroll(s, 0);
        // Both officers are reset before the teacher's values are given below; in the other order
        // this loop would wipe his school and techniques.
        for (int id : {kMe, kTeacher}) {
            COfficer& o = GetOfficerById(id);
            o.SetSchool(SECT_NONE);
            o.SetSwordMaster(PERSON_NONE);
            o.SetClass(0, 0, 0);
            o.SetWeapon(0);
            o.SetIll(0);
            o.SetDead(0);
            for (int t = 0; t < TECHNIQUE_COUNT; ++t) o.SetKnowsTechnique(t, 0);
        }
        Teacher().SetCertified(1);
        Teacher().SetSchool(kSect);
        Teacher().SetIntimacy(60);
        for (int t : {0, 1, 2}) Teacher().SetKnowsTechnique(t, 1);
        // Guards the sample data: the lessons rest on these three techniques being of the sub-kind
        // that goes with the sword.
        for (int t : {0, 1, 2}) ASSERT_EQ(GetCatalogueEntrySubKind(TechniqueIndexToCatalogueId(t)), 16) << t;
        SetProtagonistCalling(0);
        GetProtagonistTable().SetStoryFlag(7, 0);
        GetProtagonistTable().SetHealth(100);
        EquipSword();
    }
    static COfficer& Teacher() { return GetOfficerById(kTeacher); }
    static COfficer& Me() { return GetOfficerById(kMe); }
    // Takes the first item of kind 0, makes it the protagonist's and equips it. FAIL is reached
    // when there is no such item; being a fatal assertion, it needs a function that returns void.
    static void EquipSword() {
        for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
            CItem& item = GetItemById(id);
            if (item.GetKind() == 0) {
                item.SetOwner(kMe);
                GetProtagonistTable().SetEquippedWeapon(id);
                return;
            }
        }
        FAIL() << "no sword";
    }
    CTalkRecorder talk;
};

TEST_F(MartialArts, TheFiveTestsOverTheCareer) {
    struct Case {
        const char* what;
        // These columns set the stage; the next row holds the answers expected from the five
        // tests, in the order in which the loop asks them.
        int mySchool, myMaster, teacherMaster, teacherCertified, teacherClass, calling, earnedTeacherSect;
        int disciple, grant, hire, dismiss, learn;
    } cases[] = {
        // No school: a certified teacher takes him; he teaches him only when licensed there.
        {"no school", SECT_NONE, PERSON_NONE, PERSON_NONE, 1, 0, 0, 0, 1, 0, 0, 0, 0},
        // His master with techniques left: a lesson.
        {"disciple", kSect, kTeacher, PERSON_NONE, 1, 0, 0, 0, 0, 0, 0, 0, 1},
        // A certified master: his own disciple can be licensed.
        {"own disciple", kSect, PERSON_NONE, kMe, 0, 0, 0, 1, 0, 1, 0, 0, 1},
        // Calling 1 hires a certified disciple of class 0.
        {"hire", kSect, PERSON_NONE, kMe, 1, 0, 1, 1, 0, 0, 1, 0, 1},
        // A class-33 artist at his home can be dismissed.
        {"dismiss", kSect, PERSON_NONE, kMe, 1, 33, 1, 1, 0, 0, 0, 1, 1},
    };
    // Each case writes all of its columns, so no row depends on the one before it. The techniques
    // stay as SetUp left them, which is why a lesson is open in each row where both share the
    // sect.
    for (const Case& c : cases) {
        Me().SetSchool(c.mySchool);
        Me().SetSwordMaster(c.myMaster);
        Teacher().SetSwordMaster(c.teacherMaster);
        Teacher().SetCertified(c.teacherCertified);
        Teacher().SetClass(c.teacherClass, 0, 0);
        // The home is shared in all rows, so what opens the dismissal in the last one is class 33.
        Teacher().SetHomePlace(Me().GetHomePlaceId());
        SetProtagonistCalling(c.calling);
        GetMartialSectTable().SetMasteryScroll(kSect, c.earnedTeacherSect);
        EXPECT_EQ(CanBecomeDisciple(kTeacher), c.disciple) << c.what;
        EXPECT_EQ(CanGrantLicence(kTeacher), c.grant) << c.what;
        EXPECT_EQ(CanHireMartialArtist(kTeacher), c.hire) << c.what;
        EXPECT_EQ(CanDismissMartialArtist(kTeacher), c.dismiss) << c.what;
        EXPECT_EQ(CanLearnMartialArt(kTeacher), c.learn) << c.what;
    }
    // Both answers must be 0 for ids that name no possible teacher, the negative one included.
    for (int id : {840, 1000, -1}) EXPECT_EQ(CanBecomeDisciple(id) + CanLearnMartialArt(id), 0);
    EXPECT_EQ(GetWeaponTechniqueMask(kTeacher), 64);
    EXPECT_EQ(GetWeaponTechniqueMask(1050), 1);
}

// The stages build on each other: school, master, techniques and flag carry over from one to the
// next, so their order matters.
TEST_F(MartialArts, ACareerFromDiscipleToCertificate) {
    // Intimacy 49 refuses the disciple.
    Teacher().SetIntimacy(49);
    BecomeDiscipleAction(kTeacher);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q16090", "S16096"}));
    EXPECT_EQ(Me().GetSchool(), SECT_NONE);
    // At 50 he becomes his disciple.
    Teacher().SetIntimacy(50);
    talk.lines.clear();
    BecomeDiscipleAction(kTeacher);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q16090", "S16110", "N16112"}));
    EXPECT_EQ(Me().GetSchool(), kSect);
    EXPECT_EQ(Me().GetSwordMaster(), kTeacher);
    // A won bout teaches the lowest graded technique 933 + t and sets story flag 7.
    talk.lines.clear();
    ASSERT_EQ(CanLearnMartialArt(kTeacher), 1);
    g_Shell.SetDestinationCode(1);  // in the officer's residence
    // The action returns 0 when the lesson takes place and 1 when it is refused.
    EXPECT_EQ(LearnMartialArtAction(kTeacher), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q16169", "S16181", "S16199", "S16212"}));
    EXPECT_TRUE(Me().KnowsTechnique(0));  // grade 1, the lowest
    EXPECT_TRUE(GetProtagonistTable().IsStoryFlagSet(7));
    EXPECT_EQ(GetLastFightEncounter(), 90);
    // The flag refuses the next lesson before anything else.
    talk.lines.clear();
    // Illness is added as a second obstacle. Hearing just 16249 shows that the flag is looked at
    // before the teacher's health.
    Teacher().SetIll(1);
    EXPECT_EQ(LearnMartialArtAction(kTeacher), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S16249"}));
    Teacher().SetIll(0);
    // With nothing left to teach: 16167, the bout, 16197 and the ceremony.
    GetProtagonistTable().SetStoryFlag(7, 0);
    // Technique 0 was learned in the bout above, so with 1 and 2 the pupil knows all three that
    // the teacher has.
    for (int t : {1, 2}) Me().SetKnowsTechnique(t, 1);
    ASSERT_EQ(CountTeachableTechniques(kTeacher), 0);
    talk.lines.clear();
    talk.answers = {1, 0};  // take the lesson, no repetition of the explanation
    EXPECT_EQ(LearnMartialArtAction(kTeacher), 0);
    ASSERT_GE(talk.IndexOf(16197), 0);
    EXPECT_EQ(talk.lines.front().id, 16167u);
    // IndexOf gives -1 for a line never spoken. As 16197 is known to be present, this comparison
    // also proves that 16222 was heard, and after it.
    EXPECT_GT(talk.IndexOf(16222), talk.IndexOf(16197));
    EXPECT_GE(talk.IndexOf(16227), 0);  // his first certificate: the long explanation
    EXPECT_EQ(talk.lines.back().id, 16247u);
    // The ceremony leaves two marks, the sect's scroll and the certified state. The tests on
    // hiring and licensing set the scroll by hand instead.
    EXPECT_TRUE(GetMartialSectTable().bHasMasteryScroll(kSect));
    EXPECT_TRUE(Me().IsCertified());
}

TEST_F(MartialArts, HiringStopsAtTenAndEachArtistCostsHallStanding) {
    Me().SetSchool(kSect);
    GetMartialSectTable().SetMasteryScroll(kSect, 1);
    SetProtagonistCalling(1);
    const int home = Me().GetHomePlaceId();
    GetProtagonistTable().SetDisciples(1000);
    // Read after the disciples are set, so that the difference below comes from the hiring alone.
    const int standing = GetProtagonistHallStanding();
    Teacher().SetSwordMaster(kMe);
    ASSERT_EQ(CanHireMartialArtist(kTeacher), 1);
    EXPECT_EQ(HireMartialArtistAction(kTeacher), 0);
    EXPECT_EQ(Teacher().GetClass(), 33);
    // Hiring moves the artist to the protagonist's home, and the limit of ten is counted there.
    EXPECT_EQ(Teacher().GetHomePlaceId(), home);
    EXPECT_EQ(GetProtagonistHallStanding(), standing - 100);
    // Ten artists at his home: the eleventh hears 16119.
    int artists = 1;
    // The teacher is the first artist, so nine more are needed. Dead, missing and not yet appeared
    // officers are passed over.
    for (int id = 100; id < OFFICER_COUNT && artists < 10; ++id) {
        COfficer& o = GetOfficerById(id);
        if (id == kMe || o.bIsDead() || !o.bHasDebuted() || o.bIsMissing()) continue;
        o.SetSwordMaster(kMe);
        o.SetClass(33, 0, 0);
        o.SetHomePlace(home);
        ++artists;
    }
    ASSERT_EQ(artists, 10);
    talk.lines.clear();
    // The teacher is simply asked again; with ten artists at the home, the limit answers and
    // nothing else is said.
    EXPECT_EQ(HireMartialArtistAction(kTeacher), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S16119"}));
    // A dismissed artist is a commoner again, intimacy 5.
    talk.lines.clear();
    ASSERT_EQ(CanDismissMartialArtist(kTeacher), 1);
    EXPECT_EQ(DismissMartialArtistAction(kTeacher), 0);
    EXPECT_EQ(Teacher().GetClass(), 0);
    EXPECT_EQ(Teacher().GetIntimacy(), 5);
}

TEST_F(MartialArts, ACertificateGivesADiscipleWithoutTechniquesTheMastersLowest) {
    Me().SetSchool(kSect);
    GetMartialSectTable().SetMasteryScroll(kSect, 1);
    // The protagonist lacks technique 0, so the lowest he can pass on is 1. Handing out 0 would
    // show that the master's own knowledge was not consulted.
    for (int t : {1, 2}) Me().SetKnowsTechnique(t, 1);
    Teacher().SetSwordMaster(kMe);
    Teacher().SetCertified(0);
    for (int t = 0; t < TECHNIQUE_COUNT; ++t) Teacher().SetKnowsTechnique(t, 0);
    ASSERT_EQ(CanGrantLicence(kTeacher), 1);
    GrantLicenceAction(kTeacher);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q16113", "S16117"}));
    EXPECT_EQ(Teacher().IsCertified(), 1);
    EXPECT_EQ(Teacher().GetSchool(), kSect);
    EXPECT_TRUE(Teacher().KnowsTechnique(1));  // grade 2, below technique 2's grade 3
    // A disciple who knows a graded technique of his weapon gets none.
    Teacher().SetCertified(0);
    // Leaves the disciple with technique 0 alone, which the protagonist does not know. A technique
    // wrongly added by the second licence would raise the count below to 2.
    for (int t = 0; t < TECHNIQUE_COUNT; ++t) Teacher().SetKnowsTechnique(t, t == 0 ? 1 : 0);
    GrantLicenceAction(kTeacher);
    int known = 0;
    for (int t = 0; t < TECHNIQUE_COUNT; ++t) known += Teacher().KnowsTechnique(t) ? 1 : 0;
    EXPECT_EQ(known, 1);
}

// Uses the sample's own data for the master of sect 0. The protagonist has no school after SetUp,
// so this master can take him.
TEST_F(MartialArts, TheSamplesSectMastersAreCertifiedTeachers) {
    const int master = GetMartialSectTable().GetMasterId(0);
    ASSERT_TRUE(bIsOfficerId(master));
    EXPECT_EQ(GetAnyPersonById(master).IsCertified(), 1);
    EXPECT_EQ(GetOfficerById(master).bIsSectMaster(), 1);
    EXPECT_EQ(CanBecomeDisciple(master), 1);
}

TEST_F(MartialArts, WithoutAWeaponEveryLessonIsRefused) {
    Me().SetSchool(kSect);
    Me().SetSwordMaster(kTeacher);
    // The sword from SetUp still belongs to him; what the lesson asks for is a weapon in hand. He
    // has a master with techniques left to teach, so nothing else here explains the refusal.
    GetProtagonistTable().State().weapon = ITEM_NONE;  // nothing equipped
    EXPECT_EQ(LearnMartialArtAction(kTeacher), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S16161"}));
}

}  // namespace
