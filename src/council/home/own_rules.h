// The arithmetic of the protagonist's own establishments (the martial-arts
// hall with its challengers, the smithy and its forge, the clinic and its
// patients, the tea room and its utensils): limits, tables and outcomes that
// the four scenes apply, kept free of the screens.
#pragma once

#include <cstdint>

// ------------------------------------------------------------------- hall

constexpr int kHallFundCap = 60000;
constexpr int kHallEnlargeMinimum = 1000;

// The most he may pay into the enlargement fund (in 貫): a tenth of his
// purse, and no more than the fund still takes.
int GetHallEnlargementMax(int gold, int fund);
// "增築武館" is offered: room in the fund for a step, the hall below size 30
// and a purse of 10000.
int IsHallEnlargementShown(int gold, int fund, int hallSize);
// A lesson is refused when the council countdown (255 off) is at most 15.
int IsHallLessonRefused(int countdown);
// Disciples won by a lesson that went well.
int HallLessonGain(int charm, int martialSkill);
// A challenger may come at all (fame or notoriety above 50); the range of
// the roll that must come out 1.
int IsChallengeLikely(int fame, int notoriety);
int ChallengeRollRange(int fame, int notoriety);
// Disciples lost by avoiding a challenger or losing to him.
int ChallengeLossOwn(int fame, int notoriety);
// Disciples lost when the deputy loses.
int ChallengeLossDeputy(int fame, int notoriety);
// Disciples won when the deputy wins / when he wins himself.
int ChallengeGainDeputy(int fame, int might);
int ChallengeGainOwn(int fame, int might);
// A fighter's strength in the deputy's match.
int DeputyStrength(int martialSkill, int might);

// ----------------------------------------------------------------- smithy

// The most days of smelting: a day takes 10 iron sand and 10 charcoal and
// gives 10 iron, at most 600 iron and 60 days; the weight term counts only
// while iron is heavier than charcoal.
int MostSmeltDays(int iron, int ironSand, int charcoal, int freeWeight, int ironWeight, int charcoalWeight);
// The most days of mixing gunpowder: 10 each of charcoal, saltpetre and
// sulphur give 30 gunpowder, at most 600 and 60 days.
int MostGunpowderDays(int gunpowder, int charcoal, int saltpetre, int sulphur);
// The smith title a weapon of the grade brings given what he owns (0 none).
int SmithTitleToGrant(int grade, int (*owns)(int entry));

struct ForgeOutcome {
    int grade, bonusBase, bonusRoll, bonusTop, valueBase, valueRoll, valueTop;
};
// The outcome row of a score index (score / 100).
ForgeOutcome GetForgeOutcome(int index);
// Scores of the forge: a weapon by its counted cards and roll, a crossbow by
// the iron and crossbow experience, the roll and the card.
int ForgeWeaponScore(int cards, int roll);
int ForgeCrossbowScore(int iron, int crossbow, int roll, int cards);

// The six weapon kinds of the forge: label, counter word, the picture of
// the piece and its item kind.
struct ForgeKind {
    const char* label;
    const char* counter;
    int picture;
    int itemKind;
};
const ForgeKind& GetForgeKind(int kind);
// The picture of a forged piece (a spear of grade 7 has its own).
int ForgedItemPicture(int kind, int grade);

// ----------------------------------------------------------------- clinic

constexpr int kSpoiledMedicine = 288;

// The most days of raw medicine: 10 herbs a day give one unit.
int MostRawMedicineDays(int raw, int herbs, int freeWeight, int unitWeight);
// Units of medicine one day of preparation yields by the item's grade.
int MedicineYield(int grade);
// The most days of preparing a medicine of which he holds `count` (at most
// 99); one day at least, even when its yield does not fit below 99.
int MostPrepareDays(int count, int yield, int raw);
// The medicine column of an item (0 for any other item).
int MedicineColumn(int item);
// How well a medicine works on a symptom: 0 none .. 3 excellent.
int TreatmentGrade(int symptom, int item);
// The reputation change of a fee (0 drug money, 1 a big haul, 2 free) by
// the cure's grade.
int FeeReputationChange(int fee, int grade);
// The four fixed generic patients and the fifth by faction kind (0..4).
void GetGenericPatients(int day, int factionKind, int out[5]);
// The doctor title to grant now (catalogue 844..847), 0 none; `holds` asks
// whether a title number is held.
int ClinicTitleToGrant(int reputation, int freeCures, int preparedDays, int (*holds)(int title));

// --------------------------------------------------------------- tea room

// The utensil grade a chief guest of the base class expects.
int RequiredUtensilGrade(int baseClass);
// The utensil kinds of the making: label, item kind, first style and count.
struct UtensilKind {
    const char* label;
    int itemKind;
    int firstStyle;
    int styles;
    int prompt;
};
const UtensilKind& GetUtensilKind(int kind);
const char* GetUtensilStyleLabel(int style);
int GetUtensilPicture(int style);
int UtensilBaseGrade(int style, int maker);
// The four makers offered on a day of the month.
void GetMakersOfDay(int day, int out[4]);
// The made grade: base, the making reputation (counter 18) and luck.
int UtensilGrade(int style, int maker, uint32_t reputation, int lucky);
