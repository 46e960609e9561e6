/*
 * Checks the arithmetic of the hall, smithy, clinic and tea room rules against literal numbers,
 * mostly at the values where a result changes. Nearly all the rules are plain functions of their
 * arguments, so their cases stand alone. The two title rules also ask a callback which titles are
 * already held, and namespace-level sets supply the answer. Those sets outlive a test, so each
 * title test clears its own set first and then adds every grant before asking for the next.
 */
#include "council/home/own_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<int> g_owned;
int Owns(int entry) { return g_owned.count(entry) ? 1 : 0; }

TEST(OwnHallRules, EnlargementStopsAtTheFundCap) {
    // The payment never passes what the fund still takes.
    EXPECT_EQ(GetHallEnlargementMax(1000000, 59500), 500);
    // The results fit the smaller of a tenth of the first argument and 60000 less the second: a
    // tenth of 1000000 would be 100000, so 60000 wins, while 20000 gives 2000.
    EXPECT_EQ(GetHallEnlargementMax(1000000, 0), 60000);
    EXPECT_EQ(GetHallEnlargementMax(20000, 0), 2000);
    // 500 of room hides the choice and 1000 shows it. With 9999 a tenth is only 999, so it is
    // hidden again, and a third argument of 30 hides it despite full room.
    EXPECT_EQ(IsHallEnlargementShown(1000000, 59500, 5), 0);
    EXPECT_EQ(IsHallEnlargementShown(1000000, 59000, 5), 1);
    EXPECT_EQ(IsHallEnlargementShown(1000000, 0, 30), 0);
    EXPECT_EQ(IsHallEnlargementShown(9999, 0, 5), 0);
}

TEST(OwnHallRules, LessonAndChallengeArithmetic) {
    EXPECT_EQ(IsHallLessonRefused(16), 0);  // 11 days before the council
    EXPECT_EQ(IsHallLessonRefused(15), 1);  // 10 days
    EXPECT_EQ(IsHallLessonRefused(255), 0);
    EXPECT_EQ(HallLessonGain(80, 4), 48);
    EXPECT_EQ(IsChallengeLikely(50, 50), 0);
    EXPECT_EQ(IsChallengeLikely(51, 49), 1);
    EXPECT_EQ(ChallengeRollRange(51, 49), 10);
    // For the same inputs the deputy loses 34 against 17 and gains 66 against 131, so mixing up
    // the two variants fails here.
    EXPECT_EQ(ChallengeLossOwn(30, 40), 17);
    EXPECT_EQ(ChallengeGainOwn(60, 70), 131);
    EXPECT_EQ(ChallengeLossDeputy(30, 40), 34);
    EXPECT_EQ(ChallengeGainDeputy(60, 70), 66);
    EXPECT_EQ(DeputyStrength(4, 75), 17);
}

TEST(OwnSmithyRules, SmeltingDaysAndTheWeightTerm) {
    struct Case {
        // The field most is the expected result. In the first row 55 sand at ten a day gives 5; in
        // the third, 590 iron leaves room for one day's ten below 600.
        int iron, sand, charcoal, free, w64, w73, most;
    } cases[] = {
        {0, 55, 200, 100000, 3, 1, 5},                                   // the iron sand limits
        {0, 600, 600, 100000, 3, 1, 60},                                 // the 60 days
        {590, 600, 600, 100000, 3, 1, 1}, {0, 600, 600, 1000, 3, 1, 5},  // 1000 / 200
        {0, 600, 600, 0, 2, 2, 60},                                      // equal weights: no weight term
        {0, 600, 600, 0, 1, 3, 60},                                      // lighter iron: no weight term
    };
    for (const Case& c : cases)
        EXPECT_EQ(MostSmeltDays(c.iron, c.sand, c.charcoal, c.free, c.w64, c.w73), c.most) << c.iron << " " << c.w64;
    EXPECT_EQ(MostGunpowderDays(0, 600, 600, 600), 20);
    EXPECT_EQ(MostGunpowderDays(0, 600, 55, 600), 5);
}

TEST(OwnSmithyRules, SmithTitlesOneStepPerWeapon) {
    g_owned.clear();
    EXPECT_EQ(SmithTitleToGrant(0, Owns), 0);
    // A value of 7 would satisfy every step, yet one call grants a single title, from 843 down to
    // 840. The caller must record it before the next call moves on.
    EXPECT_EQ(SmithTitleToGrant(7, Owns), 843);
    g_owned.insert(843);
    EXPECT_EQ(SmithTitleToGrant(2, Owns), 0);
    EXPECT_EQ(SmithTitleToGrant(7, Owns), 842);
    g_owned.insert(842);
    EXPECT_EQ(SmithTitleToGrant(4, Owns), 0);
    EXPECT_EQ(SmithTitleToGrant(7, Owns), 841);
    g_owned.insert(841);
    EXPECT_EQ(SmithTitleToGrant(7, Owns), 840);
    g_owned.insert(840);
    EXPECT_EQ(SmithTitleToGrant(7, Owns), 0);
}

TEST(OwnSmithyRules, ForgeScoresAndGrades) {
    // Scores are kept in hundredths, and the division drops the remainder before the grade is
    // looked up.
    EXPECT_EQ(GetForgeOutcome(ForgeWeaponScore(0, 1999) / 100).grade, 3);
    EXPECT_EQ(GetForgeOutcome(ForgeWeaponScore(5, 0) / 100).grade, 4);
    EXPECT_EQ(ForgeCrossbowScore(1000, 1000, 0, 0) / 100, 20);
    EXPECT_EQ(GetForgeOutcome(20).grade, 3);
    // The top grade of a crossbow needs the card besides a high roll.
    EXPECT_EQ(GetForgeOutcome(ForgeCrossbowScore(1000, 1000, 1650, 1) / 100).grade, 7);
    EXPECT_EQ(GetForgeOutcome(ForgeCrossbowScore(1000, 1000, 1650, 0) / 100).grade, 6);
    const ForgeOutcome top = GetForgeOutcome(41);
    EXPECT_EQ(top.bonusBase, 16);
    EXPECT_EQ(top.valueTop, 999);
    EXPECT_EQ(GetForgeOutcome(5).grade, 0);
    EXPECT_EQ(GetForgeOutcome(6).grade, 1);
    EXPECT_EQ(ForgedItemPicture(1, 7), 21);
    EXPECT_EQ(ForgedItemPicture(1, 6), 19);
    EXPECT_EQ(ForgedItemPicture(5, 7), 20);
    EXPECT_EQ(GetForgeKind(5).itemKind, 4);  // the crossbow
    EXPECT_EQ(GetForgeKind(2).itemKind, 3);  // the great blade
}

TEST(OwnClinicRules, DaysYieldsAndTheCap) {
    EXPECT_EQ(MostRawMedicineDays(0, 95, 100 * 10, 10), 9);
    EXPECT_EQ(MostRawMedicineDays(0, 600, 50, 10), 5);
    EXPECT_EQ(MedicineYield(2), 10);
    EXPECT_EQ(MedicineYield(0), 20);
    EXPECT_EQ(MedicineYield(6), 1);
    // Nine days of ten make 90, and a tenth day would reach 100, which is too much. In the next
    // case the 60-day limit decides.
    EXPECT_EQ(MostPrepareDays(0, 10, 15), 9);
    EXPECT_EQ(MostPrepareDays(0, 1, 100), 60);
    // 98 of a grade-0 medicine: not one day's yield fits, yet one day may
    // be spent.
    EXPECT_EQ(MostPrepareDays(98, MedicineYield(0), 50), 1);
}

TEST(OwnClinicRules, TreatmentTable) {
    // Item 288 works for row 12 alone; the loop shows it does nothing for rows 0 to 11.
    EXPECT_EQ(TreatmentGrade(12, 288), 3);
    for (int s = 0; s < 12; ++s) EXPECT_EQ(TreatmentGrade(s, 288), 0) << s;
    EXPECT_EQ(TreatmentGrade(0, 295), 3);
    EXPECT_EQ(TreatmentGrade(3, 294), 3);
    EXPECT_EQ(TreatmentGrade(10, 296), 3);
    EXPECT_EQ(TreatmentGrade(11, 296), 3);
    EXPECT_EQ(TreatmentGrade(11, 293), 2);
    EXPECT_EQ(TreatmentGrade(8, 1), 0);  // any other item counts as column 0
    EXPECT_EQ(FeeReputationChange(1, 3), 3);
    EXPECT_EQ(FeeReputationChange(2, 3), 27);
    EXPECT_EQ(FeeReputationChange(0, 0), -12);
    int patients[5];
    GetGenericPatients(4, 4, patients);
    EXPECT_EQ(patients[0], 1067);
    EXPECT_EQ(patients[4], 1071);
    GetGenericPatients(2, 1, patients);
    EXPECT_EQ(patients[4], 1085);
}

std::set<int> g_titles;
int Holds(int t) { return g_titles.count(t) ? 1 : 0; }

TEST(OwnClinicRules, DoctorTitlesInOrder) {
    g_titles.clear();
    const struct { int reputation, expected; } steps[] = {{100, 847}, {200, 846}, {500, 845}, {1000, 844}};
    for (const auto& s : steps) {
        const int entry = ClinicTitleToGrant(s.reputation, 100, 100, Holds);
        EXPECT_EQ(entry, s.expected);
        // The rule returns the title number plus 800, but asks Holds for the bare number. Storing
        // 847 instead of 47 would make the next step grant 847 again.
        g_titles.insert(entry - 800);
    }
    EXPECT_EQ(ClinicTitleToGrant(5000, 500, 500, Holds), 0);
    // With the top thresholds met but no title yet only 47 comes.
    g_titles.clear();
    EXPECT_EQ(ClinicTitleToGrant(1000, 100, 100, Holds), 847);
}

TEST(OwnTeaRoomRules, GradesAndMakers) {
    // The four values fit half the argument, rounded down, plus one: 3 gives 1 + 1 = 2 and 8 gives
    // 4 + 1 = 5.
    EXPECT_EQ(RequiredUtensilGrade(8), 5);
    EXPECT_EQ(RequiredUtensilGrade(3), 2);
    EXPECT_EQ(RequiredUtensilGrade(6), 4);
    EXPECT_EQ(RequiredUtensilGrade(0), 1);
    // The cases fit 3 + 600 / 200 = 6, plus one for the last argument, with 7 as the ceiling. 199
    // is one short of a step and adds nothing.
    EXPECT_EQ(UtensilGrade(0, 3, 600, 1), 7);
    EXPECT_EQ(UtensilGrade(0, 3, 60000, 1), 7);
    EXPECT_EQ(UtensilGrade(0, 3, 199, 0), 3);
    EXPECT_EQ(UtensilGrade(0, 3, 600, 0), 6);
    EXPECT_EQ(UtensilGrade(1, 3, 600, 1), 7);  // capped
    int makers[4];
    GetMakersOfDay(17, makers);
    EXPECT_EQ(makers[0], 2);
    EXPECT_EQ(makers[3], 6);
    EXPECT_EQ(GetUtensilKind(1).itemKind, 12);
    EXPECT_EQ(GetUtensilPicture(12), 47);
}

}  // namespace
