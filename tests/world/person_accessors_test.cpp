/*
 * Checks that person accessors keep values within their limits, work out derived values and store
 * them in the expected rows and bits. The tests write through an accessor or straight into the
 * person table's rows, then read from the other side. They share the global world and the shell's
 * protagonist id, which changes how skills, health, certificates and faces are answered, so the
 * fixture resets both. The last test patches the bytes of a saved world and loads them back to
 * place a journey and a visit.
 */
#include "engine/base.h"
#include "engine/big5.h"
#include "shell/game_shell.h"
#include "world/calendar.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Starts a test from zeroed person rows, a reset world, date 0 and no protagonist. Expectations
// such as "reads 0" rest on this blank state.
class PersonAccessors : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> zeros(PERSON_TABLE_SAVED_SIZE, 0);
        // Loading a zero-filled buffer of the saved size blanks the person rows at once, so values
        // left by an earlier test cannot show through.
        g_World.CPersonTable::CopyRowsFrom(zeros.data());
        g_World.Reset();
        g_World.CWorldHeader::SetDate(0, 0, 0);
        g_Shell.SetProtagonistId(PERSON_NONE);
    }
    // The shell is global and outlives the fixture, so an id left here would give some later test
    // a protagonist it did not ask for.
    void TearDown() override { g_Shell.SetProtagonistId(PERSON_NONE); }
    static CPersonTable& T() { return GetPersonTable(); }
    // Writes the class bits of the base row directly, so a test can choose a class without any
    // promotion rule taking part.
    static void SetClass(int id, int cls) {
        SetBits16(T().BaseRows()[id].classWord, static_cast<uint32_t>(cls), BASE_CLASS_MASK);
    }
};

// One row of the cap table: act changes the person, read fetches the one value to compare. Both
// work on person 12, which is why some actions name row 12 themselves.
struct CapCase {
    const char* what;
    std::function<void(CPerson&)> act;
    std::function<int(const CPerson&)> read;
    int expected;
};

TEST_F(PersonAccessors, WritersKeepTheirFieldsWithinTheirCaps) {
    const CapCase cases[] = {
        {"skill 7 stores 5", [](CPerson& p) { p.SetSkillLevel(4, 7); },
         [](const CPerson& p) { return p.GetRawSkillLevel(4); }, 5},
        {"raise stops at 4",
         [](CPerson& p) {
             p.SetSkillLevel(9, 3);
             p.RaiseSkillLevel(9, 3);
         },
         [](const CPerson& p) { return p.GetRawSkillLevel(9); }, 4},
        {"the protagonist's raise stops at 5",
         [](CPerson& p) {
             // The id must be the person under test, 12, for the higher limit of 5 to apply; the
             // next case's SetUp takes it away again.
             g_Shell.SetProtagonistId(12);
             p.SetSkillLevel(9, 4);
             p.RaiseSkillLevel(9, 3);
         },
         [](const CPerson& p) { return p.GetRawSkillLevel(9); }, 5},
        {"raise never lowers a level of 5",
         [](CPerson& p) {
             // SetSkillLevel may store 5 even for someone who is not the protagonist. Simply
             // clamping a raise to 4 would then take a level away, which this case rules out.
             p.SetSkillLevel(9, 5);
             p.RaiseSkillLevel(9, 1);
         },
         [](const CPerson& p) { return p.GetRawSkillLevel(9); }, 5},
        {"ill level 3 reads 2",
         [](CPerson& p) {
             // Illness takes one level off what GetSkillLevel reports, 3 - 1 = 2. The case after
             // it shows that level 0 does not go below zero.
             p.SetSkillLevel(2, 3);
             p.SetIll(1);
         },
         [](const CPerson& p) { return p.GetSkillLevel(2); }, 2},
        {"ill level 0 reads 0", [](CPerson& p) { p.SetIll(1); }, [](const CPerson& p) { return p.GetSkillLevel(2); },
         0},
        {"intimacy 0 stays 0", [](CPerson& p) { p.ReduceIntimacy(3); },
         [](const CPerson& p) { return p.GetIntimacy(); }, 0},
        {"intimacy 5 less 10 is 1",
         [](CPerson& p) {
             // A reduction stops at 1, not 0: 5 - 10 gives 1. Zero is a state of its own, which
             // the case above shows is left alone.
             p.SetIntimacy(5);
             p.ReduceIntimacy(10);
         },
         [](const CPerson& p) { return p.GetIntimacy(); }, 1},
        {"intimacy capped at 100",
         [](CPerson& p) {
             p.SetIntimacy(90);
             p.AddIntimacy(30);
         },
         [](const CPerson& p) { return p.GetIntimacy(); }, 100},
        {"ability never below 1",
         [](CPerson& p) {
             p.SetBaseAbility(1, 5);
             p.SubBaseAbility(1, 9);
         },
         [](const CPerson& p) { return p.GetBaseAbility(1); }, 1},
        {"ability 101 changes nothing",
         [](CPerson& p) {
             // An out-of-range set is refused and the old 40 stays; it is not clamped to 100.
             // Adding behaves differently: in the next case 95 + 9 ends at 100.
             p.SetBaseAbility(1, 40);
             p.SetBaseAbility(1, 101);
         },
         [](const CPerson& p) { return p.GetBaseAbility(1); }, 40},
        {"ability add capped",
         [](CPerson& p) {
             p.SetBaseAbility(0, 95);
             p.AddBaseAbility(0, 9);
         },
         [](const CPerson& p) { return p.GetBaseAbility(0); }, 100},
        {"temper 100 ignored",
         [](CPerson& p) {
             p.SetTemperValue(30);
             p.SetTemperValue(100);
         },
         [](const CPerson& p) { return p.GetTemperValue(); }, 30},
        {"fame add capped",
         [](CPerson& p) {
             p.SetFame(97);
             p.nAddFame(5);
         },
         [](const CPerson& p) { return p.GetFame(); }, 100},
        {"notoriety take floored",
         [](CPerson& p) {
             p.SetNotoriety(3);
             p.nSubNotoriety(5);
         },
         [](const CPerson& p) { return p.GetNotoriety(); }, 0},
        {"loyalty 150 stores 100", [](CPerson& p) { p.SetLoyalty(150); },
         [](const CPerson& p) { return p.GetLoyalty(); }, 100},
        {"ambition 120 stores 100", [](CPerson& p) { p.SetAmbition(120); },
         [](const CPerson& p) { return p.GetAmbition(); }, 100},
        {"stipend capped", [](CPerson& p) { p.SetStipendValue(70000); },
         [](const CPerson& p) { return p.GetStipendValue(); }, 60000},
        {"merchant merit capped",
         [](CPerson& p) {
             p.SetMerchantMerit(59990);
             p.nAddMerchantMerit(50);
         },
         [](const CPerson& p) { return p.GetMerchantMerit(); }, 60000},
        {"band merit take floored",
         [](CPerson& p) {
             p.SetBandMerit(4);
             p.SubBanditMerit(9);
         },
         [](const CPerson& p) { return p.GetBandMerit(); }, 0},
        {"navy merit of kind 3",
         [](CPerson& p) {
             p.AddMeritOfKind(3, 70);
             p.SubMeritOfKind(3, 20);
         },
         [](const CPerson& p) { return p.GetMeritOfKind(3); }, 50},
        {"warrior merit of kind 0", [](CPerson& p) { p.SetMeritOfKind(0, 61000); },
         [](const CPerson& p) { return p.GetWarriorMerit(); }, 60000},
        {"merit of kind 4 reads 0", [](CPerson& p) { p.SetMeritOfKind(4, 5); },
         [](const CPerson& p) { return p.GetMeritOfKind(4); }, 0},
        {"job result capped",
         [](CPerson& p) {
             p.SetJobResult(59000);
             p.nAddJobResult(5000);
         },
         [](const CPerson& p) { return p.GetJobResult(); }, 60000},
        {"job days at most 254",
         [](CPerson& p) {
             // 255 in daysLeft means a job without a term, so a long term has to stop one short of
             // it: 300 becomes 254. The row is first given an ordinary term of 3.
             T().JobRows()[12].daysLeft = 3;
             p.SetJobDaysLeft(300, 0);
         },
         [](const CPerson& p) { return p.GetJobDaysLeft(); }, 254},
        {"no term stays",
         [](CPerson& p) {
             // A job with no term keeps 255; asking for 9 days does not turn it into one that runs
             // out.
             T().JobRows()[12].daysLeft = 255;
             p.SetJobDaysLeft(9, 1);
         },
         [](const CPerson& p) { return p.GetJobDaysLeft(); }, 255},
        {"class 0 gets no job status", [](CPerson& p) { p.SetJobStatus(2); },
         [](const CPerson& p) { return p.GetJobStatus(); }, 0},
        {"weapon", [](CPerson& p) { p.SetWeapon(5); }, [](const CPerson& p) { return p.GetWeapon(); }, 5},
    };
    for (const CapCase& c : cases) {
        // All cases use person 12, so without a fresh start the fields, illness and protagonist id
        // of one case would decide the next.
        SetUp();
        CPerson& p = GetPerson(12);
        c.act(p);
        EXPECT_EQ(c.read(p), c.expected) << c.what;
    }
}

TEST_F(PersonAccessors, SetsOfTechniquesTitlesAndTacticsAndTheCatalogue) {
    CPerson& p = GetPerson(7);
    // 69 is the highest technique and 60 the highest tactic. The numbers just past them, 70 and
    // 61, must be dropped without setting a bit.
    p.SetKnowsTechnique(69, 1);
    p.SetKnowsTechnique(70, 1);
    p.SetHoldsTitle(62, 1);
    p.SetTactic(60, 1);
    p.SetTactic(61, 1);
    // Sets are stored eight to a byte, lowest bit first. Technique 69 = 8 * 8 + 5 is bit 5 of byte
    // 8, title 62 = 7 * 8 + 6 is bit 6 of byte 7, and tactic 60 = 7 * 8 + 4 is bit 4 of byte 7.
    EXPECT_EQ(T().ExtraRows()[7].techniques[8], 0x20);
    EXPECT_EQ(T().ExtraRows()[7].titles[7], 0x40);
    EXPECT_EQ(T().TacticRows()[7].bits[7], 0x10);
    // Catalogue numbers cover the three sets: 862 answers for technique 69, 1002 for title 62 and
    // 1063 for tactic 60. 863 and 1064 fall where the refused technique 70 and tactic 61 would be.
    EXPECT_EQ(p.HasCatalogueEntry(862), 1);
    EXPECT_EQ(p.HasCatalogueEntry(1002), 1);
    EXPECT_EQ(p.HasCatalogueEntry(1063), 1);
    EXPECT_EQ(p.HasCatalogueEntry(863), 0);
    EXPECT_EQ(p.HasCatalogueEntry(1064), 0);
    EXPECT_EQ(p.KnowsTechnique(70), 0);
    EXPECT_EQ(p.HasTactic(61), 0);
}

TEST_F(PersonAccessors, ASubVassalsSuperiorTakesTwoTenthsOfEveryMerit) {
    for (int id : {30, 31}) {
        T().StatusRows()[id].faction = 75;
        T().CoreRows()[id].flags |= CORE_DEBUTED;
    }
    // Standing 2 makes person 30 the sub-vassal; together with the shared faction and the superior
    // field it sets up the sharing of merit.
    SetBits32(T().StatusRows()[30].status, 2, STATUS_STANDING_MASK);
    T().StatusRows()[30].superior = 31;
    // Two tenths of 9 is 1.8, cut to 1 for the superior, and the other 8 stay with person 30. The
    // call returns his new total, not the amount added.
    EXPECT_EQ(GetPerson(30).nAddMerchantMerit(9), 8);
    EXPECT_EQ(GetPerson(31).GetMerchantMerit(), 1);
    // Two tenths of 4 is cut to 0, so the whole 4 goes onto the 8 he had and the superior stays at
    // 1.
    EXPECT_EQ(GetPerson(30).nAddOwnMerit(4), 12);
    EXPECT_EQ(GetPerson(31).GetMerchantMerit(), 1);
    // A dead superior takes no share.
    T().CoreRows()[31].flags |= CORE_DEAD;
    // With no share taken the full 10 is added: 12 + 10 = 22.
    EXPECT_EQ(GetPerson(30).nAddMerchantMerit(10), 22);
    EXPECT_EQ(GetPerson(31).GetMerchantMerit(), 1);
}

TEST_F(PersonAccessors, JobsPreferencesBirthAndHealth) {
    CPerson& p = GetPerson(40);
    // The class has to come first, because a person of class 0 is given no job status.
    SetClass(40, 3);
    p.SetJobStatus(2);
    T().JobRows()[40].jobType = 17;
    EXPECT_EQ(p.HasJob(17), 1);
    EXPECT_EQ(p.HasJob(18), 0);
    // The job type is still 17, but with status 3 it no longer counts as a job he has.
    p.SetJobStatus(3);
    EXPECT_EQ(p.HasJob(17), 0);

    const char* names[] = {"武具", "藝術品", "書物", "西域物"};
    for (uint32_t pref = 0; pref < 4; ++pref) {
        SetBits32(T().StatusRows()[40].traits, pref, TRAIT_PREFERENCE_MASK);
        // The game's names are Big5 bytes, so the literals are converted before they are compared.
        EXPECT_EQ(p.GetPreferenceName(), Big5(names[pref]));
    }

    g_World.CWorldHeader::SetDate(10, 0, 0);  // the year shown is 145
    p.SetBirthCodeFromValue(20);
    // The code counts years from 85: 126 - 85 = 41. Age counts the year of birth as one, so 145 -
    // 126 + 1 = 20, the value that was passed in.
    EXPECT_EQ(p.GetBirthYearCode(), 145 - 85 - 20 + 1);  // born in the year 126 as shown
    EXPECT_EQ(p.GetAge(), 20);

    EXPECT_EQ(p.nGetHealth(), 100);
    p.SetIll(1);
    EXPECT_EQ(p.nGetHealth(), 80);
    g_Shell.SetProtagonistId(40);
    // For the protagonist the health byte of his own record is returned as it stands. He is still
    // ill here, yet the answer is 57 and not 80.
    g_World.CProtagonist::Record()[CProtagonist::HEALTH_OFFSET] = 57;
    EXPECT_EQ(p.nGetHealth(), 57);
}

TEST_F(PersonAccessors, TheProtagonistsCertificateIsHisSectsScroll) {
    T().OfficerRows()[50].school = 4;
    T().OfficerRows()[51].school = 4;
    // For anyone but the protagonist the certificate is a mark on the person, and the sect's
    // scroll stays unset.
    GetPerson(51).SetCertified(1);
    EXPECT_EQ(GetPerson(51).IsCertified(), 1);
    EXPECT_EQ(GetMartialSectTable().bHasMasteryScroll(4), 0);
    g_Shell.SetProtagonistId(50);
    GetPerson(50).SetCertified(1);
    EXPECT_EQ(GetMartialSectTable().bHasMasteryScroll(4), 1);
    EXPECT_EQ(GetPerson(50).HasCertificateFlag(), 1);
    // Taking the scroll away through the sect table is enough to end the protagonist's
    // certificate, as IsCertified looks at the scroll for him.
    GetMartialSectTable().SetMasteryScroll(4, 0);
    EXPECT_EQ(GetPerson(50).IsCertified(), 0);

    // Sect rows are 8 bytes long and begin with the master's id, low byte first, so bytes 51 and 0
    // name person 51.
    GetMartialSectTable().Rows()[8 * 4] = 51;  // the master word of sect 4
    GetMartialSectTable().Rows()[8 * 4 + 1] = 0;
    EXPECT_EQ(GetOfficerById(51).bIsSectMaster(), 1);
    EXPECT_EQ(GetOfficerById(50).bIsSectMaster(), 0);
}

TEST_F(PersonAccessors, FaceImagesLeaveOutTheNumbersWithoutPictures) {
    // The cases sit on the edges of the numbers with pictures. 1069 is 0x42D and gives 0x5042D,
    // 4096 is 0x1000 and gives 0x51000, while 1070, 4095 and 4132 fall back to the bare 0x50000.
    // The large image lies 0x10000 higher in every case.
    const int cases[][2] = {{1069, 0x5042D}, {1070, 0x50000}, {4095, 0x50000}, {4096, 0x51000}, {4132, 0x50000}};
    for (const auto& c : cases) {
        T().BaseRows()[60].faceNumber = static_cast<uint16_t>(c[0]);
        T().BaseRows()[60].secondFaceNumber = static_cast<uint16_t>(c[0]);
        EXPECT_EQ(GetPerson(60).GetFaceImageId(), c[1]) << c[0];
        EXPECT_EQ(GetPerson(60).GetLargeFaceImageId(), c[1] + 0x10000) << c[0];
    }
}

TEST_F(PersonAccessors, TheFaceFollowsTheClass) {
    struct Case {
        // Faces 100 and 200 are set far apart, so the result shows which number was used and how
        // far it moved on. Officer 517 goes from 100 to 200, 201 and 202 as his class rises; 516
        // has already left 100 at class 2, where 517 has not.
        int id, cls, expected;
    } cases[] = {
        {60, 3, 100},  {60, 5, 200},  {60, 8, 200},  {60, 0, 100},   // two variants: g + 0 from class 5
        {517, 4, 200}, {517, 6, 201}, {517, 8, 202}, {517, 2, 100},  // four variants
        {516, 8, 202}, {516, 6, 201}, {516, 2, 200}, {516, 0, 100},
    };
    for (const Case& c : cases) {
        T().BaseRows()[c.id].faceNumber = 100;
        T().BaseRows()[c.id].secondFaceNumber = 200;
        SetClass(c.id, c.cls);
        EXPECT_EQ(GetPerson(c.id).GetFaceNumber(), c.expected) << c.id << " class " << c.cls;
    }
    // Townspeople 1017 and 1018 follow officer 517's rise.
    CPerson& t = GetPersonOrTownspersonById(1017);
    // Only the townsperson's face numbers are set, not his class. His change from 100 to 200 comes
    // from officer 517's class going from 3 to 6.
    T().BaseRows()[1017].faceNumber = 100;
    T().BaseRows()[1017].secondFaceNumber = 200;
    T().CoreRows()[517].flags |= CORE_DEBUTED;
    SetClass(517, 3);
    EXPECT_EQ(t.GetFaceNumber(), 100);
    SetClass(517, 6);
    EXPECT_EQ(t.GetFaceNumber(), 200);

    // The protagonist's faces come from his state.
    g_Shell.SetProtagonistId(517);
    SetClass(517, 8);
    // Fills four slots with the first face, the second face and its two further variants. The
    // protagonist id must be set beforehand; class 8 then picks the last slot, 202.
    GetPerson(517).InitProtagonistFaces();
    const int slots[4] = {100, 200, 201, 202};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_World.CProtagonist::GetFaceSlot(i), slots[i]);
    EXPECT_EQ(GetPerson(517).GetFaceNumber(), 202);
    g_Shell.SetProtagonistId(60);
    GetPerson(60).InitProtagonistFaces();
    // Officer 60 has no further variants, so his last slot repeats the second face, 200, and does
    // not move on to 202.
    EXPECT_EQ(g_World.CProtagonist::GetFaceSlot(3), 200);
    // The slot is chosen when the face is read, so a change of class shows without filling the
    // slots again.
    SetClass(60, 3);
    EXPECT_EQ(GetPerson(60).GetFaceNumber(), 100);
}

TEST_F(PersonAccessors, ClassSets) {
    struct Case {
        // Expected answers for one class number. Numbers from 9 on are brought back to a base
        // class between 1 and 8, for example 11 to 5 and 23 to 8. Classes 0 and 24 lie outside the
        // sets and answer 0 throughout.
        int cls, pastFirst, lowerFour, lowerFive, upper, top, grade, base;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},  {1, 0, 1, 1, 0, 0, 1, 1},  {5, 1, 0, 1, 0, 0, 2, 5},  {8, 1, 0, 0, 1, 1, 4, 8},
        {9, 0, 1, 1, 0, 0, 1, 2},  {11, 1, 0, 1, 0, 0, 2, 5}, {12, 1, 0, 0, 1, 0, 3, 6}, {15, 1, 1, 1, 0, 0, 2, 4},
        {19, 0, 1, 1, 0, 0, 1, 2}, {23, 1, 0, 0, 1, 1, 4, 8}, {24, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetClass(70, c.cls);
        CPerson& p = GetPerson(70);
        EXPECT_EQ(p.IsClassPastFirstStep(), c.pastFirst) << c.cls;
        EXPECT_EQ(p.IsClassInLowerFour(), c.lowerFour) << c.cls;
        EXPECT_EQ(p.IsClassInLowerFive(), c.lowerFive) << c.cls;
        EXPECT_EQ(p.IsClassInUpperSet(), c.upper) << c.cls;
        EXPECT_EQ(p.IsClassInTopSet(), c.top) << c.cls;
        EXPECT_EQ(p.GetClassGrade(), c.grade) << c.cls;
        EXPECT_EQ(p.GetBaseClass(), c.base) << c.cls;
    }
}

}  // namespace

namespace {

TEST_F(PersonAccessors, AnEditorRecordFillsTheRowsOfARegisteredOfficer) {
    std::vector<uint8_t> rec(REGISTERED_OFFICER_EDITOR_SIZE, 0);
    // A running pattern instead of zeros, so that a copy shifted by a byte or cut short would
    // differ from the source.
    for (size_t i = 0; i < 412; ++i) rec[i] = static_cast<uint8_t>(i * 7);
    rec[144] = 'H';
    rec[145] = 'i';
    // The profile text starts at 144, right after 18 face parts of 8 bytes. The zero ends it;
    // without it the pattern bytes that follow would be read as text.
    rec[146] = 0;
    std::memcpy(&rec[412], "\xB1\x69", 2);      // family name
    rec[412 + 18] = 4;                          // class 4
    rec[436 + 38] = 33;                         // intimacy
    // The preference sits in bits 2 and 3: 0x0C shifted right by 2 is 3.
    const uint8_t traits[4] = {0x0C, 0, 0, 0};  // preference 3
    std::memcpy(&rec[480], traits, 4);
    const uint8_t abilities[5] = {11, 22, 33, 44, 55};
    std::memcpy(&rec[484], abilities, 5);
    rec[489] = 90;
    rec[490] = 66;
    rec[491] = 0x20;  // origin 2
    // One byte fills two fields: the low part, 3, is the weapon, and the 0x40 bit becomes the
    // death cause flag in the status word.
    rec[492] = 0x43;  // weapon 3, death cause
    rec[493] = 77;
    int id = 805;
    GetPersonTable().SetRegisteredOfficer(id, rec.data());
    COfficer& p = GetOfficerById(id);
    // Id 805 lands in registered row 5, so these rows start at id 800. The first 412 bytes, face
    // parts and text together, must arrive unchanged.
    EXPECT_EQ(std::memcmp(T().RegisteredRows()[5].faceParts, rec.data(), 412), 0);
    EXPECT_EQ(p.GetFamilyName(), "\xB1\x69");
    EXPECT_EQ(p.GetClass(), 4);
    EXPECT_EQ(p.GetIntimacy(), 33);
    EXPECT_EQ(p.GetPreference(), 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.GetBaseAbility(i), abilities[i]);
    EXPECT_EQ(p.GetDeathYear(), 90);
    EXPECT_EQ(p.GetAmbition(), 66);
    EXPECT_EQ(p.GetOrigin(), 2);
    EXPECT_EQ(p.GetWeapon(), 3);
    EXPECT_NE(T().StatusRows()[id].status & STATUS_DEATH_CAUSE, 0u);
    EXPECT_EQ(p.GetTemperValue(), 77);
    EXPECT_EQ(GetPersonTable().GetRegisteredProfileText(id), "Hi");
    EXPECT_EQ(GetPersonTable().GetRegisteredProfileText(799), "");

    // Other ids change nothing.
    std::vector<uint8_t> before(PERSON_TABLE_SAVED_SIZE), after(PERSON_TABLE_SAVED_SIZE);
    // The whole saved table is compared before and after, so a stray write to any row would be
    // seen. 799 and 840 lie just outside the registered ids 800 to 839.
    T().CopyRowsTo(before.data());
    GetPersonTable().SetRegisteredOfficer(799, rec.data());
    GetPersonTable().SetRegisteredOfficer(840, rec.data());
    T().CopyRowsTo(after.data());
    EXPECT_EQ(after, before);
}

TEST_F(PersonAccessors, FacePartsAreSortedStablyByTheirLayerKey) {
    uint8_t parts[144] = {};
    // Keys 0, 1, 2, 3, 5 and 6 occur more than once, which is what puts the order of equal keys to
    // the test.
    const int keys[18] = {5, 1, 5, 0, 9, 1, 2, 2, 2, 7, 3, 3, 8, 0, 4, 6, 6, 5};
    for (int i = 0; i < 18; ++i) {
        parts[i * 8] = static_cast<uint8_t>(i);  // part number: the entry's first place
        parts[i * 8 + 4] = static_cast<uint8_t>(keys[i]);
    }
    GetPersonTable().SetRegisteredFaceParts(839, parts);
    uint8_t out[144];
    GetPersonTable().GetRegisteredFaceParts(839, out);
    // Both start below any stored byte, so the first entry passes without a special case.
    int lastKey = -1, lastPart = -1;
    for (int i = 0; i < 18; ++i) {
        int key = out[i * 8 + 4], part = out[i * 8];
        EXPECT_GE(key, lastKey);
        if (key == lastKey) {  // equal keys keep their order
            EXPECT_GT(part, lastPart);
        }
        lastKey = key;
        lastPart = part;
    }
    EXPECT_EQ(GetPersonTable().bHasFacePartKind4To7(839), 1);  // parts 4..7 are among them
    std::memset(parts, 0, sizeof parts);
    // Leaves part 8 and seventeen entries numbered 0, none of them between 4 and 7. Person 5 is
    // not a registered officer and answers 0 as well.
    parts[0] = 8;
    GetPersonTable().SetRegisteredFaceParts(839, parts);
    EXPECT_EQ(GetPersonTable().bHasFacePartKind4To7(839), 0);
    EXPECT_EQ(GetPersonTable().bHasFacePartKind4To7(5), 0);
}

}  // namespace

namespace {

// Builds file bytes from 16-bit codes, low byte first: 65535 becomes FF FF and 60 becomes 3C 00.
std::vector<uint8_t> Codes(std::initializer_list<uint16_t> codes) {
    std::vector<uint8_t> bytes;
    for (uint16_t c : codes) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

TEST_F(PersonAccessors, StartDataGivesCodesAndAShortFileGivesNoMore) {
    // Person 0's row of each file, and nothing after it.
    std::vector<uint8_t> tactics = Codes({60, 61, 65535, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // A row here is fourteen techniques followed by three titles. 65535 marks an empty place, not
    // the end, as technique 1 after it is still learned. 70 and 63 lie past the last technique and
    // title.
    std::vector<uint8_t> arts = Codes({69, 70, 65535, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 62, 63, 65535});
    // Person 1's rows say something, but the files end inside them.
    tactics.push_back(9);
    // One byte is half a code, so person 1's rows are incomplete and must be left out, not filled
    // from beyond the buffer.
    arts.push_back(9);
    GetPersonTable().ApplyStartData(tactics.data(), static_cast<uint32_t>(tactics.size()), arts.data(),
                                    static_cast<uint32_t>(arts.size()));
    CPerson& p = GetPerson(0);
    EXPECT_EQ(p.HasTactic(60), 1);
    EXPECT_EQ(p.HasTactic(2), 1);
    EXPECT_EQ(p.HasTactic(0), 1);
    EXPECT_EQ(p.KnowsTechnique(69), 1);
    EXPECT_EQ(p.KnowsTechnique(1), 1);
    EXPECT_EQ(p.HoldsTitle(62), 1);
    // The two people after the last full row and one far beyond it must still have every bit
    // clear.
    for (int id : {1, 2, 999}) {
        for (int b = 0; b < 8; ++b) EXPECT_EQ(T().TacticRows()[id].bits[b], 0) << id;
        for (int b = 0; b < 9; ++b) EXPECT_EQ(T().ExtraRows()[id].techniques[b], 0) << id;
    }
    EXPECT_EQ(GetPersonOrTownspersonById(1059).KnowsTechnique(9), 0);
}

}  // namespace

#include "shell/save_file.h"

namespace {

TEST_F(PersonAccessors, ConfiningAPersonEndsHisJourneyAndHisVisit) {
    // Byte positions in the saved world: 30 journeys of 638 bytes, then the visitors, 16 bytes
    // each. A change to the save layout before or inside these tables means these numbers must
    // change too.
    const size_t travellers = 298556, visitors = travellers + 30 * 638;
    CSaveMemoryStream out;
    out.OpenForWrite();
    // Saving first gives a complete body of the right shape, in which only a few fields are
    // changed before it is loaded back.
    ASSERT_EQ(g_World.bSave(&out), 1);
    std::vector<uint8_t> body = out.Bytes();
    auto put = [&](size_t at, int v) {
        body[at] = static_cast<uint8_t>(v);
        body[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    // The journeys and visits are emptied first, so person 45 can be found only where the next
    // lines put him: journey 3, with his id at 630 and the place at 632, and visit 2.
    for (int i = 0; i < 30; ++i) put(travellers + i * 638 + 630, PERSON_NONE);
    put(travellers + 3 * 638 + 630, 45);
    put(travellers + 3 * 638 + 632, 200);
    for (int i = 0; i < 4; ++i) put(visitors + i * 16, PERSON_NONE);
    put(visitors + 2 * 16, 45);
    body[visitors + 2 * 16 + 2] = 12;
    CSaveMemoryStream in;
    in.OpenForRead(body);
    ASSERT_EQ(g_World.bLoad(&in), 1);
    // Set after the load, which replaces the world's state. Confinement must clear this mark as
    // well.
    GetPerson(45).SetAbsent(1);

    EXPECT_EQ(GetTravellerTable().FindTravellerOfPerson(45), 3);
    EXPECT_EQ(GetTravellerTable().FindVisitorIndex(45), 2);
    GetPerson(45).SetConfined(0);
    EXPECT_EQ(GetTravellerTable().FindTravellerOfPerson(45), 3);  // clearing leaves the journey
    GetPerson(45).SetConfined(1);
    EXPECT_EQ(GetPerson(45).bIsConfined(), 1);
    EXPECT_EQ(GetPerson(45).IsAbsent(), 0);
    EXPECT_EQ(GetTravellerTable().FindTravellerOfPerson(45), -1);
    // The two lookups report a miss differently: -1 for a journey, but 4, one past the last
    // visitor index, for a visit.
    EXPECT_EQ(GetTravellerTable().FindVisitorIndex(45), 4);

    CSaveMemoryStream again;
    again.OpenForWrite();
    g_World.bSave(&again);
    const std::vector<uint8_t>& after = again.Bytes();
    // The freed records are checked in a new save: the journey's place, 200 before, is now
    // PLACE_NONE, and the visitor's place byte has gone from 12 to 47.
    EXPECT_EQ(after[travellers + 3 * 638 + 632] | (after[travellers + 3 * 638 + 633] << 8), PLACE_NONE);
    EXPECT_EQ(after[visitors + 2 * 16 + 2], 47);
}

}  // namespace
