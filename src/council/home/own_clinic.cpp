// The own clinic: raw medicine from herbs, the three finished medicines,
// days open for patients and closing; the treatment of one patient (also
// given to a person outside the clinic) and the doctor titles.
#include "council/home/own_establishments.h"

#include "council/home/own_rules.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "info/item_list.h"
#include "persons/interaction_talk.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kRawMedicine = 93;
constexpr int kMedicalSkill = 15;
// Stands for holding none of the four doctor titles; TreatPatient compares against it to choose
// the patient's greeting.
constexpr int kNoTitleEntry = 1118;
constexpr uint32_t kHeldByHim = 1u << 31;

COfficer& OwnClinicHero() { return GetProtagonist(); }
CProtagonist& OwnClinicState() { return GetProtagonistTable(); }
CPerson& OwnClinicP(int id) { return GetAnyPersonById(id); }
void Text(int message) { InteractionTalk().Narrate(static_cast<MessageId>(message)); }
int Holds(int title) { return OwnClinicHero().HoldsTitle(title); }
int SkillLevel() { return OwnClinicHero().GetSkillLevel(kMedicalSkill); }

// Counter 11 (the doctor's reputation) moves by the change, not below 0.
void ChangeReputation(int change) {
    // The counter calls take unsigned amounts, so the sign decides between adding and reducing,
    // and a change of 0 calls neither.
    if (change > 0) AddProtagonistCounter(11, static_cast<uint32_t>(change));
    else if (change < 0) ReduceProtagonistCounter(11, static_cast<uint32_t>(-change));
}

void ChangeIntimacy(CPerson& p, int change) {
    if (change > 0) p.AddIntimacy(change);
    else if (change < 0) p.ReduceIntimacy(-change);
}

// The labels are converted once, on the first call, and kept; labels[0] doubles as the mark that
// this is done. A number outside 0 to 12 falls back to the first label instead of reading past the
// table.
const char* SymptomLabel(int s) {
    static const char* labels[13] = {};
    if (!labels[0]) {
        static const char* const text[13] = {"鼻水", "咳嗽", "發燒", "頭痛", "四肢無力", "發冷",  "倦怠感",
                                             "疲勞", "腹痛", "下痢", "發麻", "衰弱",     "突起物"};
        for (int i = 0; i < 13; ++i) labels[i] = Big5C(text[i]);
    }
    return labels[s >= 0 && s < 13 ? s : 0];
}

// Indexed by the same symptom number as SymptomLabel, so both tables must keep one order. The
// messages do not run on evenly: symptom 8 has 14693 while 14692 belongs to symptom 11, so the
// number cannot be computed as 14684 plus the symptom.
constexpr int kSymptomMessages[13] = {14684, 14685, 14686, 14687, 14688, 14689, 14690,
                                      14691, 14693, 14694, 14695, 14692, 14696};

// Classes between the ranges, such as 6 to 8, 12, 13, 17 and 18, do not count, nor does anything
// below 1 or above 21.
bool IsLowerClass(int cls) {
    return (cls >= 1 && cls <= 5) || (cls >= 9 && cls <= 11) || (cls >= 14 && cls <= 16) || (cls >= 19 && cls <= 21);
}

OwnWorkLoop ClinicLoop(int patients, int item) {
    OwnWorkLoop how;
    how.picture = patients ? 102409 : 102408;
    how.illMessage = 14643;
    how.sound = patients ? -1 : 23;
    how.patients = patients;
    how.item = item;
    return how;
}

}  // namespace

// ------------------------------------------------------------------ lists

int nListMedicines(std::vector<uint32_t>& out) {
    // Emptied first, because callers pass the same vector again on each round of their loops.
    out.clear();
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.IsUsed() && item.GetCategory() == 7 && item.GetCount() != 0) out.push_back(static_cast<uint32_t>(id));
    }
    // An empty vector may have no storage behind data(), so sorting is skipped then.
    if (!out.empty()) SortItemIds(0, out.data(), static_cast<int>(out.size()), 3);
    return static_cast<int>(out.size());
}

// Titles are tested from 44 upward and the first one held wins. Holding 45 and 47, for example,
// gives entry 845.
int GetClinicTitleEntry() {
    for (const int t : {44, 45, 46, 47})
        if (Holds(t)) return 800 + t;
    return kNoTitleEntry;
}

// Reads the counters as they stand, so callers must raise them first: 11 is reputation, 12 counts
// free treatments that worked well, 13 the days spent preparing medicine. An entry of 0 means
// nothing is granted.
void GrantClinicTitle() {
    CProtagonist& s = OwnClinicState();
    const int entry = ClinicTitleToGrant(static_cast<int>(s.GetCounter(11)), static_cast<int>(s.GetCounter(12)),
                                         static_cast<int>(s.GetCounter(13)), Holds);
    if (entry) GrantCatalogueEntry(entry, 1);
}

// Draws one patient from generic ones and, at times, one known person. Numbers below 1000 are
// persons from the table, and TreatPatient relies on that limit to tell the two apart.
int PickClinicPatient() {
    COfficer& me = OwnClinicHero();
    const int rival = OwnClinicState().GetRivalPerson();
    const int province = GetPlaceProvince(me.GetHomePlaceId());
    const int mine = me.GetFactionId();
    std::vector<int> named;
    for (int id = 0; id < 1000; ++id) {
        CPerson& p = OwnClinicP(id);
        if (id == Me() || id == rival || !p.bExists() || p.bIsDead() || !IsLowerClass(p.GetClass())) continue;
        if (p.bHasAttackExperience() || p.GetFormerRelationFlag() != 0 || p.bIsInArmy() || p.bIsConfined()) continue;
        // Needs an acquaintance with intimacy of at least 30; a person entered as his own superior
        // is passed over.
        if (!p.IsAcquainted() || p.GetIntimacy() < 30 || p.GetSuperiorId() == id) continue;
        if (GetPlaceProvince(p.GetHomePlaceId()) != province) continue;
        const int f = p.GetFactionId();
        // Friendship counts only when both sides belong to a valid faction; if either has none,
        // the test is skipped and the person stays eligible.
        if (bIsValidFactionId(mine) && bIsValidFactionId(f) && GetFactionById(mine).GetFriendshipLevel(f) < 3) continue;
        named.push_back(id);
    }
    // The last slot is kept for a known person. It is read only when choices becomes 6, which
    // happens just after it has been filled.
    int patients[6];
    GetGenericPatients(GetWorld().CWorldHeader::Record().day, GetProtagonistFactionKind(), patients);
    int choices = 5;
    // A known person can come only while counter 17 is 0 and title 47 is held. He then takes one
    // slot of six, so generic patients remain the usual case.
    if (!named.empty() && OwnClinicState().GetCounter(17) == 0 && Holds(47)) {
        patients[5] = named[RandAlt(static_cast<int>(named.size()))];
        choices = 6;
    }
    const int patient = patients[Rand(static_cast<uint16_t>(choices))];
    // Raises the counter that the test above wants at 0, so no further known person is drawn while
    // it stays up.
    if (patient < 1000) AddProtagonistCounter(17, 10);
    return patient;
}

// -------------------------------------------------------------- treatment

int TreatPatient(int byScript, int person) {
    // With byScript set, the given person is treated and his intimacy changes; otherwise a clinic
    // patient is drawn and thanks or gifts may follow. The result is 0 if no medicine was given
    // and 1 after a full treatment.
    CProtagonist& s = OwnClinicState();
    CInteractionTalk& talk = InteractionTalk();
    int patient = person;
    if (!byScript) {
        patient = PickClinicPatient();
        g_MessageText.SetNumberArg(s.GetCounter(11), 0);
        g_MessageText.SetNumberArg(s.GetCounter(12), 1);
        if (patient < 1000) {
            Says(patient, 14664);
        } else if (GetClinicTitleEntry() != kNoTitleEntry) {
            g_MessageText.SetFaceArg(static_cast<uint32_t>(GetClinicTitleEntry()), 0);
            Says(patient, 14673);
        } else {
            Says(patient, 14675);
        }
    }
    const bool named = patient < 1000;
    // For a scripted treatment the symptom follows from person and date, so asking again in the
    // same month gives the same one. Year index 3, person 40 and month 5 make 48, and 48 % 13 is
    // symptom 9.
    const int symptom = byScript ? (GetYearIndex() + patient + GetMonth()) % 13 : Rand(13);
    Says(patient, static_cast<MessageId>(kSymptomMessages[symptom]));
    g_MessageText.SetStringArg(SymptomLabel(symptom), 0);
    Text(14697);
    std::vector<uint32_t> medicines;
    int medicine = ITEM_NONE;
    // Declining the confirmation leaves medicine at ITEM_NONE, so the list is built and offered
    // again. The loop ends with a confirmed medicine or by the return below.
    while (medicine == ITEM_NONE) {
        nListMedicines(medicines);
        // The medicines are listed with their worth beside their names.
        const int chosen =
            medicines.empty() || !CheckNoShellRequest()
                ? ITEM_NONE
                : talk.ChooseItemShowing(medicines.data(), static_cast<int>(medicines.size()), kItemColumnPrice);
        // Reached when nothing is in stock, the choice is cancelled or the shell check fails. It
        // comes before any medicine is used or gold and reputation change, so the patient simply
        // goes away untreated.
        if (!bIsValidItemId(chosen)) {
            ISay(14698, patient);
            Says(patient, 14739);
            ISay(14731, patient);
            ISay(14740, patient);
            if (byScript) ISay(13012, patient);
            return 0;
        }
        g_MessageText.SetStringArg(SymptomLabel(symptom), 0);
        g_MessageText.SetItemArg(static_cast<uint32_t>(chosen), 0);
        if (talk.AskYesNo(Me(), 14699, patient)) medicine = chosen;
    }
    CItem& m = GetItemById(medicine);
    const int grade = m.GetGrade();
    // The result u runs from 0, the worst, to 3, the best. It indexes every table of four below,
    // so it must stay within that range.
    const int u = TreatmentGrade(symptom, medicine);
    CPerson& p = OwnClinicP(patient);
    g_MessageText.SetItemArg(static_cast<uint32_t>(medicine), 0);
    ISay(14700, patient);
    static const int kReaction[4] = {14704, 14703, 14702, 14701};
    Says(patient, static_cast<MessageId>(kReaction[u]));
    // The mark is set only for persons from the table, and only if the medicine helped at all.
    if (u > 0 && named) p.SetUnderTreatment(1);
    m.ReduceCount(1);
    static const int kScriptReputation[4] = {-5, 5, 10, 30};
    // With a medicine of grade 2, u from 0 to 3 gives -2, 4, 8 and 12. Only the scripted treatment
    // uses this value, here and again after the fee.
    const int v = u == 0 ? -grade : 2 * u * grade;
    // First part of the scripted effects, due to the medicine alone; the fee brings a second
    // change of intimacy further down.
    if (byScript) {
        ChangeReputation(kScriptReputation[u]);
        ChangeIntimacy(p, v);
        if (u == 3 && p.GetDuty() == 2) p.AddIntimacy(grade);
    }
    static const char* fees[3] = {};
    if (!fees[0]) {
        fees[0] = Big5C("只收藥錢");
        fees[1] = Big5C("大撈一筆");
        fees[2] = Big5C("不收費用");
    }
    MenuDesc menu;
    InitMenuDesc(&menu, fees, 3, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    int fee = talk.AskMenu(&menu, Me(), 14706, patient);
    // Leaving the menu without an answer counts as the first choice, charging the price of the
    // medicine.
    if (fee < 0 || fee > 2) fee = 0;
    // A medicine worth 200 brings 200 at cost, 600 when overcharging and nothing when free.
    const int money = fee == 0 ? m.GetValue() : fee == 1 ? 3 * m.GetValue() : 0;
    static const int kSays[3] = {14707, 14712, 14717};
    // Rows follow the fee and columns the result u, from worst to best. The last row skips 14719,
    // so the numbers have to stay listed.
    static const int kAnswers[3][4] = {
        {14711, 14710, 14709, 14708}, {14716, 14715, 14714, 14713}, {14722, 14721, 14720, 14718}};
    g_MessageText.SetNumberArg(static_cast<uint32_t>(money), 0);
    if (fee == 1) g_MessageText.SetItemArg(static_cast<uint32_t>(medicine), 0);
    ISay(static_cast<MessageId>(kSays[fee]), patient);
    Says(patient, static_cast<MessageId>(kAnswers[fee][u]));
    if (money > 0) ReceiveGold(money);
    int change = FeeReputationChange(fee, u);
    if (byScript && change == 0) change = kScriptReputation[u];
    ChangeReputation(change);
    bool grateful = false;
    // Overcharging always costs some good name: 4 points of notoriety for a useless medicine, down
    // to 1 for the best.
    if (fee == 1) OwnClinicHero().nAddNotoriety(4 - u);
    if (fee == 2 && u >= 2) AddProtagonistCounter(12, 1);
    if (fee == 2 && u == 3) grateful = true;
    // Has to follow the changes to reputation and counter 12, or a title earned by this treatment
    // would not be granted now.
    GrantClinicTitle();
    ISay(14731, patient);
    if (!byScript) {
        if (Chance(20)) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(money), 0);
            static const int kThanks[3] = {14732, 14734, 14736};
            ISay(static_cast<MessageId>(kThanks[fee]), patient);
        }
        const int reward = Rand(2) ? 160 : 122;
        COfficer& me = OwnClinicHero();
        // These numbers all lie above 999, while the gold gift further down needs a person below
        // 1000, so one treatment can bring at most one of the two rewards.
        static const int kCallers[6] = {1067, 1065, 1069, 1061, 1085, 1062};
        const bool caller = std::find(std::begin(kCallers), std::end(kCallers), patient) != std::end(kCallers);
        // Needs a free treatment with the best result, notoriety below 80 and room for one more of
        // the item. The chance is a quarter of fame, so fame 80 gives 20. Counter 17 is raised
        // inside, which blocks a repeat while it is above 0.
        if (grateful && me.GetNotoriety() < 80 && s.GetCounter(17) == 0 &&
            Chance(static_cast<uint32_t>(me.GetFame() / 4)) && GetItemById(reward).GetCount() < 99 && caller) {
            ISay(14743, 1080);
            Says(1080, 14744);
            Says(1080, 14745);
            GiveItemToPerson(reward, Me(), 1);
            g_MessageText.SetItemArg(static_cast<uint32_t>(reward), 0);
            Text(14746);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(me.GetFame()), 0);
            Says(1080, 14747);
            ISay(14748, 1080);
            AddProtagonistCounter(17, 1);
        }
        const int f = p.GetFactionId();
        // Both divisions drop the remainder before multiplying: intimacy 57 and fame 64 give 5 * 6
        // = 30. Either value below 10 makes the chance 0.
        if (named && grateful && bIsMerchantHouseFactionId(f) && f != me.GetFactionId() && p.IsClassPastFirstStep() &&
            Chance(static_cast<uint32_t>((p.GetIntimacy() / 10) * (me.GetFame() / 10)))) {
            ISay(14743, 1069);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(patient), 2);
            Says(1069, 14750);
            const int gift = p.IsClassInLowerFour() ? 500 : 1000;
            g_MessageText.SetNumberArg(static_cast<uint32_t>(gift), 0);
            Text(14751);
            ReceiveGold(gift);
            Says(1069, 14752);
            ISay(14753, patient);
        }
    } else {
        // Intimacy change by fee and result. The middle row and the first column are only
        // placeholders, as the lines below replace them with amounts that depend on the grade.
        static const int kAfter[3][4] = {{0, 1, 1, 2}, {0, 0, 0, 0}, {-5, 2, 2, 5}};
        int after = kAfter[fee][u];
        if (fee == 0 && u == 0) after = v - 2 * grade;
        // For grade 2, u from 0 to 3 gives -12, -4, 4 and 10, so overcharging turns even a weak
        // success into a loss at this step.
        if (fee == 1) after = v - (u == 0 ? 5 : u == 1 ? 4 : u == 2 ? 2 : 1) * grade;
        if (fee == 2 && u == 0) after = v - 5;
        ChangeIntimacy(p, after);
        if (u == 3 && p.GetDuty() == 2) p.AddIntimacy(grade);
    }
    return 1;
}

// ------------------------------------------------------------------- menu

void COwnClinicScene::UpdateMenuShown(uint32_t shown[6]) {
    // The order of the flags must match the labels in RunOwnMenu. Each task needs its catalogue
    // entry, treating patients also needs a medicine in stock, and closing is always offered.
    std::vector<uint32_t> medicines;
    shown[0] = ProtagonistOwnsCatalogueEntry(1073);
    shown[1] = ProtagonistOwnsCatalogueEntry(1074);
    shown[2] = ProtagonistOwnsCatalogueEntry(1075);
    shown[3] = ProtagonistOwnsCatalogueEntry(1076);
    shown[4] = ProtagonistOwnsCatalogueEntry(1071) && nListMedicines(medicines) > 0 ? 1 : 0;
    shown[5] = 1;
}

// The flags are worked out anew on each round, since the work just done may have used up
// medicines. Entries 1 to 3 are passed on unchanged as the kind of medicine, so their places in
// the menu matter.
void COwnClinicScene::RunOwnMenu() {
    static const char* const text[6] = {"製造生藥", "調製感冒藥", "調製強壯劑", "調製萬能藥", "診療", "關閉診療所"};
    static const char* labels[6] = {};
    while (bIsActive()) {
        uint32_t shown[6];
        UpdateMenuShown(shown);
        const int entry = AskOwnMenu(text, labels, 6, shown, 0);
        if (entry == 0) MakeRawMedicine();
        else if (entry >= 1 && entry <= 3) PrepareMedicine(entry);
        else if (entry == 4) OpenForPatients();
        else if (entry == 5) CloseClinic();
        else return;
    }
}

// Only the first reason that applies is spoken by the keeper, and 1 tells the caller to stop.
// Opening for patients asks for medicine in hand as well; the two kinds of production do not.
int COwnClinicScene::bRefuseWork(int needsMedicine) {
    const int countdown = GetWorld().CWorldHeader::Record().councilCountdown;
    int message = 0;
    // NOLINTNEXTLINE(misc-redundant-expression) 255 marks no council; the test names it
    if (countdown != COUNTDOWN_OFF && countdown < 6) message = 14632;
    else if (OwnClinicState().GetHealth() < 30 || OwnClinicHero().bIsIll()) message = 14657;
    else if (needsMedicine && QueryItems(nullptr, QUERY_MEDICINE_KINDS, kHeldByHim, nullptr, PERSON_NONE) == 0)
        message = 14658;
    if (message) InteractionTalk().Say(m_keeper, static_cast<MessageId>(message), Me());
    return message ? 1 : 0;
}

void COwnClinicScene::MakeRawMedicine() {
    if (bRefuseWork(0)) return;
    CProtagonist& s = OwnClinicState();
    const GoodsRecord* row = GetGoodsRecord(kRawMedicine);
    // Without a goods record the unit weighs 0, and the weight test below then refuses only
    // someone already over his limit.
    const int unit = row ? row->weight * 10 : 0;
    const int free = s.nGetMaxCarriedWeight() - s.nGetCarriedWeight();
    if (s.GetHerbs() < 10) {
        Text(14640);
        return;
    }
    if (s.GetGoodsCount(kRawMedicine) >= 600) {
        Text(14574);
        return;
    }
    if (free < unit) {
        Text(14575);
        return;
    }
    g_MessageText.SetNumberArg(10, 0);
    g_MessageText.SetNumberArg(1, 1);
    g_MessageText.SetGoodsArg(kRawMedicine, 0);
    Text(14641);
    // The stock, the herbs, the free weight and the unit weight together bound the days offered,
    // so the later bookkeeping needs no further checks.
    const int most = MostRawMedicineDays(s.GetGoodsCount(kRawMedicine), s.GetHerbs(), free, unit);
    if (most < 1) return;
    const int days = InteractionTalk().AskAmount(1, most, Big5C("日"), Big5C("要製造多少天呢？\n（1～%d）"));
    if (days < 1) return;
    ShowOwnedCatalogueCard(1073);
    // The work can end early, and nWorkDays may also return values far above the days asked for,
    // as OpenForPatients shows. The smaller number is what gets paid for and produced.
    const int d = std::min(days, nWorkDays(days, 14642, ClinicLoop(0, ITEM_NONE)));
    if (d <= 0) return;
    // Ten herbs make one unit of raw medicine a day: 7 days use 70 herbs and yield 7 units.
    s.SetValueWord(1, s.GetHerbs() - 10 * d);
    s.AddGoodsCount(kRawMedicine, d);
    // Higher skill slows learning, and the lower bound of 1 avoids dividing by zero at level 0.
    // Five days at level 2 give 2 points, a single day gives none.
    AddProtagonistSkillExperience(kMedicalSkill, d / std::max(1, SkillLevel()), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(d), 0);
    g_MessageText.SetGoodsArg(kRawMedicine, 0);
    Text(d != days ? 14644 : 14582);
}

void COwnClinicScene::PrepareMedicine(int kind) {
    if (bRefuseWork(0)) return;
    CProtagonist& s = OwnClinicState();
    if (s.GetGoodsCount(kRawMedicine) == 0) {
        g_MessageText.SetGoodsArg(kRawMedicine, 0);
        Text(14571);
        return;
    }
    // Each row holds the two items offered for one kind, in step with kCards. The range check on
    // kind must stay ahead of the indexing.
    static const int kItems[3][2] = {{295, 294}, {293, 292}, {297, 296}};
    static const int kCards[3] = {1074, 1075, 1076};
    if (kind < 1 || kind > 3) return;
    const int* pair = kItems[kind - 1];
    const char* labels[2] = {GetItemById(pair[0]).GetName(), GetItemById(pair[1]).GetName()};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 2, 0x5B, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int choice = InteractionTalk().AskMenu(&menu, Me(), 14646, m_keeper);
    if (choice < 0 || choice > 1) return;
    const int x = pair[choice];
    CItem& item = GetItemById(x);
    // A stock of 98 still passes, so at least one more can be added before the limit of 99.
    if (item.GetCount() > 98) {
        Text(14574);
        return;
    }
    const int y = MedicineYield(item.GetGrade());
    // One day may be spent even when its yield overruns 99: the count stops
    // at 99 (AddCount caps it) and only that day's raw medicine is used.
    const int most = MostPrepareDays(item.GetCount(), y, s.GetGoodsCount(kRawMedicine));
    g_MessageText.SetNumberArg(1, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(y), 1);
    g_MessageText.SetItemArg(static_cast<uint32_t>(x), 0);
    Text(14645);
    InteractionTalk().Close();
    const int days = InteractionTalk().AskAmount(1, most, Big5C("日"), Big5C("要調製多少天呢？\n（1～%d）"));
    if (days < 1) return;
    ShowOwnedCatalogueCard(kCards[kind - 1]);
    const int d = std::min(days, nWorkDays(days, 14647, ClinicLoop(0, x)));
    if (d <= 0) return;
    // Spoiled days use up raw medicine too, so the full number of days worked is taken.
    s.SubGoodsCount(kRawMedicine, d);
    // The divisor is at least 2, so at most half of the days spoil and a single day never does.
    // Seven days with a divisor of 3 spoil 2; the other 5 days at a yield of 4 give 20 medicines.
    const int spoiled = d / (static_cast<int>(RandAlt(5 - GetItemById(kSpoiledMedicine).GetGrade())) + 2);
    GiveItemToPerson(kSpoiledMedicine, Me(), spoiled);
    GiveItemToPerson(x, Me(), (d - spoiled) * y);
    AddProtagonistSkillExperience(kMedicalSkill, d / (SkillLevel() + 1), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>((d - spoiled) * y), 0);
    g_MessageText.SetItemArg(static_cast<uint32_t>(x), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(spoiled), 1);
    g_MessageText.SetItemArg(kSpoiledMedicine, 1);
    g_MessageText.SetFaceArg(static_cast<uint32_t>(kCards[kind - 1]), 0);
    // The message depends on two things: whether all the days were worked and whether anything
    // spoiled.
    Text(d == days ? (spoiled ? 14649 : 14648) : (spoiled ? 14651 : 14650));
    // Counts every day worked, spoiled ones included, and must come before the title check that
    // reads it.
    AddProtagonistCounter(13, static_cast<uint32_t>(d));
    GrantClinicTitle();
}

void COwnClinicScene::OpenForPatients() {
    if (bRefuseWork(1)) return;
    Text(14659);
    InteractionTalk().Close();
    int days = InteractionTalk().AskAmount(1, 100, Big5C("日"), Big5C("要開幾天的診療所呢？\n（1～%d）"));
    if (days < 1) return;
    ShowOwnedCatalogueCard(1071);
    int r = 0;
    std::vector<uint32_t> medicines;
    // Each round works until a patient comes or the stretch ends, then goes on with the days left
    // over.
    while (days > 0 && bIsActive()) {
        r = nWorkDays(days, 14661, ClinicLoop(1, ITEM_NONE));
        // A result of 1000 or more means a patient has come, with the days passed added to 1000.
        // From 30 days, a result of 1012 means 12 have passed and 18 remain; a smaller result ends
        // the opening.
        if (r < 1000) break;
        TreatPatient(0, PERSON_NONE);
        r = std::max(0, r - 1000);
        // Each treatment can use up the last medicine, so the stock is checked again before more
        // patients are let in.
        if (nListMedicines(medicines) == 0) {
            ISay(14738, m_keeper);
            break;
        }
        days = std::max(0, days - r);
    }
    AddProtagonistSkillExperience(kMedicalSkill, r / std::max(1, SkillLevel()), 1);
}

void COwnClinicScene::CloseClinic() {
    // Closing needs a clear yes; otherwise the keeper answers and nothing changes.
    if (!InteractionTalk().AskYesNo(Me(), 14652, m_keeper)) {
        ISay(14653, m_keeper);
        return;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    Text(14654);
    ISay(14655, m_keeper);
    const int rival = GetProtagonistRival();
    // The rival comments only if there is one within the person table.
    if (rival >= 0 && rival < 1000) InteractionTalk().Say(rival, 14656, Me());
    // The calling is cleared before the panel is redrawn so that it shows the new state; leaving
    // the house comes last.
    SetProtagonistCalling(0);
    RedrawStatusPanel();
    LeaveHome();
}
