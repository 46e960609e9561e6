/*
 * Turns plain numbers into limits, scores and table rows for the four establishments. The
 * functions read no game state: what they need arrives as arguments, and ownership is asked
 * through a callback. Forging chains several of them, from a score function through the index
 * (score / 100) to GetForgeOutcome. Three lookups keep label tables in statics that are converted
 * to Big5 on the first call. Most table lookups answer an index outside the table with a fixed row
 * or 0.
 */
#include "council/home/own_rules.h"

#include "engine/big5.h"

#include <algorithm>

// ------------------------------------------------------------------- hall

// No more is taken than the fund can still hold below its cap: money paid
// beyond it would be spent and lost. The enlargement is offered only while
// that room allows the smallest payment.
int GetHallEnlargementMax(int gold, int fund) { return std::max(0, std::min(gold / 10, kHallFundCap - fund)); }

// With 10000 gold a tenth already reaches the minimum of 1000, so the last test bites through the
// room left: a fund of 59500 takes only 500 more and hides the offer.
int IsHallEnlargementShown(int gold, int fund, int hallSize) {
    return fund < kHallFundCap && hallSize < 30 && gold >= 10000 &&
                   GetHallEnlargementMax(gold, fund) >= kHallEnlargeMinimum
               ? 1
               : 0;
}

int IsHallLessonRefused(int countdown) {
    // NOLINTNEXTLINE(misc-redundant-expression) 255 marks no council; the test names it
    return countdown < 255 && countdown <= 15 ? 1 : 0;
}

// Multiplying before dividing keeps the fraction to the end: charm 80 with skill 3 gives 720 / 20
// = 36.
int HallLessonGain(int charm, int martialSkill) { return charm * martialSkill * 3 / 20; }

int IsChallengeLikely(int fame, int notoriety) { return fame > 50 || notoriety > 50 ? 1 : 0; }

// The better known he is, the smaller the range and the likelier the 1: fame 60 and notoriety 40
// give 15 - 5 = 10.
int ChallengeRollRange(int fame, int notoriety) { return 15 - (fame + notoriety) / 20; }

int ChallengeLossOwn(int fame, int notoriety) { return (notoriety + fame) / 10 + 10; }

// Exactly twice ChallengeLossOwn: fame 55 and notoriety 10 cost 6 + 10 = 16 there and 12 + 20 = 32
// here.
int ChallengeLossDeputy(int fame, int notoriety) { return (notoriety + fame) / 10 * 2 + 20; }

int ChallengeGainDeputy(int fame, int might) { return (fame + might) / 2 + 1; }

int ChallengeGainOwn(int fame, int might) { return fame + might + 1; }

int DeputyStrength(int martialSkill, int might) { return martialSkill * 2 + might / 10 + 2; }

// ----------------------------------------------------------------- smithy

int MostSmeltDays(int iron, int ironSand, int charcoal, int freeWeight, int ironWeight, int charcoalWeight) {
    // The scarcest item decides: 450 iron, 200 sand and 90 charcoal allow 15, 20 and 9 days, so 9.
    int most = std::min({(600 - iron) / 10, ironSand / 10, charcoal / 10, 60});
    // Charcoal burnt makes room for iron gained, so only the difference in weight counts. Testing
    // for a positive gain also keeps the division below away from zero.
    const int gain = (ironWeight - charcoalWeight) * 100;
    if (gain > 0) most = std::min(most, freeWeight / gain);
    // Iron above 600 or an overloaded purse makes a term negative; callers get 0 and start no
    // work.
    return std::max(0, most);
}

int MostGunpowderDays(int gunpowder, int charcoal, int saltpetre, int sulphur) {
    // Division rounds down, so the last day cannot pass 600: at 505 gunpowder 95 / 30 gives 3
    // days, ending at 595.
    return std::max(0, std::min({(600 - gunpowder) / 30, charcoal / 10, saltpetre / 10, sulphur / 10, 60}));
}

// Grants one title per call, lowest first. A grade 7 weapon brings 843 to a man without titles,
// and 842 only with the next weapon; grade 4 never gets past 842.
int SmithTitleToGrant(int grade, int (*owns)(int entry)) {
    if (grade <= 0) return 0;
    if (!owns(843)) return 843;
    if (grade >= 3 && !owns(842)) return 842;
    if (grade >= 5 && !owns(841)) return 841;
    if (grade >= 7 && !owns(840)) return 840;
    return 0;
}

// Rows are tested from the top down, so each test needs only its lower bound. Where a roll is not
// 0 its top is one less, and the forge passes top + 1 when it rolls again. A bonusRoll of 0 means
// the grade carries no bonus.
ForgeOutcome GetForgeOutcome(int index) {
    if (index > 40) return {7, 16, 5, 4, 1000, 1000, 999};
    if (index >= 36) return {7, 11, 5, 4, 500, 500, 499};
    if (index >= 31) return {6, 6, 5, 4, 250, 250, 249};
    if (index >= 26) return {5, 3, 3, 2, 100, 100, 99};
    if (index >= 21) return {4, 0, 0, 0, 50, 50, 49};
    if (index >= 16) return {3, 0, 0, 0, 25, 25, 24};
    if (index >= 11) return {2, 0, 0, 0, 10, 10, 9};
    if (index >= 6) return {1, 0, 0, 0, 5, 5, 4};
    return {0, 0, 0, 0, 2, 2, 1};
}

// Each card is worth five index steps: four cards and a roll of 1149 make 3149, index 31, grade 6.
int ForgeWeaponScore(int cards, int roll) { return cards * 500 + roll; }

int ForgeCrossbowScore(int iron, int crossbow, int roll, int cards) {
    return iron + crossbow + roll * 2 / 3 + cards * 500;
}

const ForgeKind& GetForgeKind(int kind) {
    static ForgeKind kinds[6] = {};
    // The first label doubles as the mark that the table is filled, so entry 0 must have one.
    if (!kinds[0].label) {
        static const char* const labels[6] = {"刀", "槍", "大刀", "暗器", "弓", "弩兵"};
        static const char* const counters[6] = {"把", "支", "柄", "個", "張", "副"};
        static const int pictures[6] = {18, 19, 24, 22, 23, 20};
        // Item kinds do not follow the menu order: entries 2 and 3 are swapped, and so are 4 and
        // 5.
        static const int itemKinds[6] = {0, 1, 3, 2, 5, 4};
        for (int i = 0; i < 6; ++i) kinds[i] = {Big5C(labels[i]), Big5C(counters[i]), pictures[i], itemKinds[i]};
    }
    return kinds[kind >= 0 && kind < 6 ? kind : 0];
}

int ForgedItemPicture(int kind, int grade) { return kind == 1 && grade == 7 ? 21 : GetForgeKind(kind).picture; }

// ----------------------------------------------------------------- clinic

int MostRawMedicineDays(int raw, int herbs, int freeWeight, int unitWeight) {
    int most = std::min({(600 - raw) / 10, herbs / 10, 60});
    // A unit weight of 0 sets no weight limit and must not reach the division.
    if (unitWeight > 0) most = std::min(most, freeWeight / unitWeight);
    return std::max(0, most);
}

int MedicineYield(int grade) {
    static const int kYield[5] = {20, 20, 10, 5, 3};
    return grade >= 0 && grade < 5 ? kYield[grade] : 1;
}

int MostPrepareDays(int count, int yield, int raw) {
    // Holding 70 with a yield of 10 leaves room for 29 / 10 = 2 days. The max guards against a
    // yield of 0.
    const int room = (99 - count) / std::max(1, yield);
    // The floor of 1 also holds when raw is 0, so the stock has to be checked before asking.
    return std::max(1, std::min({room, raw, 60}));
}

int MedicineColumn(int item) {
    // The position in this list is the column of the treatment tables, and it is not in id order:
    // 294 is column 2.
    static const int kColumns[7] = {288, 295, 294, 293, 292, 297, 296};
    for (int i = 0; i < 7; ++i)
        if (kColumns[i] == item) return i;
    return 0;
}

int TreatmentGrade(int symptom, int item) {
    static const int kRows[7][7] = {{0, 3, 2, 1, 1, 1, 1}, {0, 2, 3, 1, 1, 1, 1}, {0, 0, 0, 3, 2, 2, 2},
                                    {0, 0, 0, 2, 3, 2, 2}, {0, 0, 0, 0, 0, 3, 2}, {0, 0, 0, 0, 0, 2, 3},
                                    {3, 0, 0, 0, 0, 1, 1}};
    // Symptoms share rows in pairs up to 9. Symptom 5 is row 2, and with item 293 (column 3) gives
    // 3. The -1 of symptom 11 must not be used as an index; it is answered from its own list
    // below.
    static const int kRowOf[13] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, -1, 6};
    if (symptom < 0 || symptom >= 13) return 0;
    const int column = MedicineColumn(item);
    if (symptom == 11) {
        static const int kWeak[7] = {0, 0, 0, 2, 2, 2, 3};
        return kWeak[column];
    }
    return kRows[kRowOf[symptom]][column];
}

// Grade 0 costs reputation whatever the fee, least when the cure was free (-3) and most for the
// big haul (-30).
int FeeReputationChange(int fee, int grade) {
    static const int kChange[3][4] = {{-12, 0, 3, 9}, {-30, -15, 0, 3}, {-3, 3, 9, 27}};
    if (fee < 0 || fee > 2 || grade < 0 || grade > 3) return 0;
    return kChange[fee][grade];
}

void GetGenericPatients(int day, int factionKind, int out[5]) {
    static const int kFixed[3][4] = {{1065, 1066, 1069, 1078}, {1067, 1068, 1075, 1082}, {1061, 1062, 1064, 1063}};
    static const int kFifth[3][5] = {
        {1074, 1094, 1073, 1098, 1099}, {1060, 1094, 1073, 1098, 1071}, {1085, 1085, 1085, 1085, 1085}};
    // Adding 3 before the second remainder keeps the row in 0..2 for a negative day too: -1 gives
    // row 2.
    const int row = ((day % 3) + 3) % 3;
    for (int i = 0; i < 4; ++i) out[i] = kFixed[row][i];
    out[4] = kFifth[row][factionKind >= 0 && factionKind < 5 ? factionKind : 4];
}

// The thresholds rise from row to row and all three must be met. Reputation 600, 50 free cures and
// 60 days with title 47 held give 846. The callback gets the short number, the result has 800
// added.
int ClinicTitleToGrant(int reputation, int freeCures, int preparedDays, int (*holds)(int title)) {
    static const int kRows[4][4] = {{47, 100, 10, 10}, {46, 200, 20, 20}, {45, 500, 50, 50}, {44, 1000, 100, 100}};
    for (const auto& row : kRows) {
        if (!holds(row[0]) && reputation >= row[1] && freeCures >= row[2] && preparedDays >= row[3])
            return 800 + row[0];
    }
    return 0;
}

// --------------------------------------------------------------- tea room

int RequiredUtensilGrade(int baseClass) {
    if (baseClass <= 2) return 1;
    if (baseClass <= 4) return 2;
    if (baseClass == 5) return 3;
    if (baseClass <= 7) return 4;
    return 5;
}

// The style ranges follow on one another (0-2, 3-6, 7-9, 10-12) and together cover the 13 styles
// of the label, picture and grade tables; a change here must keep them in step.
const UtensilKind& GetUtensilKind(int kind) {
    static UtensilKind kinds[4] = {};
    if (!kinds[0].label) {
        kinds[0] = {Big5C("茶入"), 10, 0, 3, 14759};
        kinds[1] = {Big5C("革樂"), 12, 3, 4, 14760};
        kinds[2] = {Big5C("花入"), 15, 7, 3, 14761};
        kinds[3] = {Big5C("茶杓"), 14, 10, 3, 14762};
    }
    return kinds[kind >= 0 && kind < 4 ? kind : 0];
}

// Styles 9 and 12 share the same text, so a style is told by its index and not by its label.
const char* GetUtensilStyleLabel(int style) {
    static const char* labels[13] = {};
    if (!labels[0]) {
        static const char* const text[13] = {"茄子", "文林",   "肩衝", "赤色", "黑色", "白色", "青色",
                                             "唐銅", "陶磁器", "竹",   "象牙", "木",   "竹"};
        for (int i = 0; i < 13; ++i) labels[i] = Big5C(text[i]);
    }
    return labels[style >= 0 && style < 13 ? style : 0];
}

int GetUtensilPicture(int style) {
    static const int kPictures[13] = {35, 35, 36, 41, 42, 43, 44, 45, 45, 45, 47, 47, 47};
    return kPictures[style >= 0 && style < 13 ? style : 0];
}

int UtensilBaseGrade(int style, int maker) {
    static const int kGrades[13][12] = {{0, 1, 2, 3, 2, 1, 2, 1, 2, 0, 1, 0}, {2, 1, 2, 3, 3, 2, 1, 0, 3, 1, 2, 0},
                                        {1, 0, 1, 2, 3, 1, 1, 2, 3, 2, 0, 1}, {3, 2, 2, 0, 0, 1, 2, 1, 0, 1, 1, 3},
                                        {3, 1, 3, 2, 1, 0, 0, 2, 1, 1, 0, 2}, {2, 1, 3, 1, 2, 1, 0, 3, 1, 0, 2, 3},
                                        {1, 0, 1, 1, 1, 0, 1, 3, 0, 0, 1, 1}, {2, 0, 2, 1, 0, 3, 3, 2, 2, 1, 1, 0},
                                        {2, 1, 0, 0, 1, 2, 3, 0, 0, 1, 1, 2}, {1, 2, 1, 1, 0, 3, 2, 1, 1, 0, 0, 1},
                                        {0, 3, 0, 1, 0, 2, 1, 2, 1, 2, 2, 1}, {1, 3, 0, 0, 1, 1, 1, 1, 1, 3, 3, 2},
                                        {0, 2, 1, 1, 2, 0, 0, 0, 0, 3, 3, 1}};
    if (style < 0 || style >= 13 || maker < 0 || maker >= 12) return 0;
    return kGrades[style][maker];
}

// The offer repeats every ten days, and rows 5 and 6 equal rows 0 and 1.
void GetMakersOfDay(int day, int out[4]) {
    static const int kMakers[10][4] = {{0, 5, 11, 9}, {4, 1, 8, 7}, {2, 6, 11, 10}, {1, 3, 7, 2}, {4, 9, 10, 3},
                                       {0, 5, 11, 9}, {4, 1, 8, 7}, {2, 9, 11, 6},  {2, 6, 3, 7}, {4, 6, 10, 7}};
    const int row = ((day % 10) + 10) % 10;
    for (int i = 0; i < 4; ++i) out[i] = kMakers[row][i];
}

int UtensilGrade(int style, int maker, uint32_t reputation, int lucky) {
    // The cap is applied while the number is still unsigned, so a huge reputation cannot turn
    // negative. A base of 3, reputation 450 and luck make 3 + 2 + 1 = 6.
    const int bonus = static_cast<int>(std::min<uint32_t>(3, reputation / 200));
    return std::min(7, UtensilBaseGrade(style, maker) + bonus + (lucky ? 1 : 0));
}
