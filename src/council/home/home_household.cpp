// Moving house, talking with the wife, training at home, founding a school
// and opening the own martial-arts hall.
#include "council/home/home_scene.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "events/trigger.h"
#include "info/place_map.h"
#include "info/sect_lists.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/name_entry.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/organisation_records.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMovingPrice = 1000;
// Unlike the prices for moving and for the hall, which are measured against gold and deposit
// together, this one must be covered by the gold in hand.
constexpr int kTrainingPrice = 1000;
constexpr int kHallPrice = 10000;
// A person record borrowed for lessons; RunTrainingLesson gives it a temporary name for some
// subjects.
constexpr int kTeacher = 1071;

COfficer& Hero() { return GetProtagonist(); }
CPerson& HomeHouseholdP(int id) { return GetAnyPersonById(id); }
// What PayFromDepositFirst can draw on, hence the measure for the prices paid through it.
int Wealth() { return GetProtagonistGold() + GetProtagonistDeposit(); }

// Optional replacements for the on-screen dialogues, null until set. An installed chooser answers
// for the town and sect lists here and for the item list of the appraisal; callers check the range
// of its answer.
SectNameEntry g_nameEntry = nullptr;
HomeListChooser g_listChooser = nullptr;

int AskName(char* first, char* second) {
    if (g_nameEntry) return g_nameEntry(first, second);
    return AskSectName(first, second, 9);
}

}  // namespace

void SetSectNameEntry(SectNameEntry entry) { g_nameEntry = entry; }
void SetHomeListChooser(HomeListChooser chooser) { g_listChooser = chooser; }
HomeListChooser GetHomeListChooser() { return g_listChooser; }

// ----------------------------------------------------------- moving house

void CHomeScene::MoveHouse() {
    g_MessageText.SetNumberArg(kMovingPrice, 0);
    if (Wealth() < kMovingPrice) {
        Speak(14340);
        return;
    }
    g_MessageText.SetNumberArg(kMovingPrice, 0);
    if (!InteractionTalk().AskYesNo(m_speaker, 14347, Me())) {
        ISay(14095, m_speaker);
        return;
    }
    Speak(14092);
    InteractionTalk().Close();
    // The present home is left out, so he cannot pay to move to where he already lives.
    std::vector<int32_t> towns;
    for (int t = FIRST_TOWN; t <= 241; ++t)
        if (t != Hero().GetHomePlaceId()) towns.push_back(t);
    // The answer is a place id, not a position in the list. A value outside the range is treated
    // as a refusal.
    const int town = ChooseMoveDestination(towns);
    if (town < FIRST_TOWN || town > 245) {
        ISay(14095, m_speaker);
        return;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
    if (!InteractionTalk().AskYesNo(m_speaker, 14093, Me())) {
        ISay(14095, m_speaker);
        return;
    }
    Speak(14094);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
    InteractionTalk().Narrate(14354);
    Speak(14355);
    PayFromDepositFirst(kMovingPrice);
    Hero().SetHomePlace(town);
    LeaveToPlaceView();
}

int CHomeScene::ChooseMoveDestination(const std::vector<int32_t>& towns) {
    if (g_listChooser) {
        std::vector<uint32_t> ids(towns.begin(), towns.end());
        return g_listChooser(ids.data(), static_cast<int>(ids.size()));
    }
    return nChoosePlace(3, static_cast<uint32_t>(towns.size()), towns.data(), nullptr, 0, nullptr, 2);
}

// An event tied to talking with this person takes precedence; the stock line is spoken only when
// none fires.
void CHomeScene::ChatWithWife() {
    CTriggerContext context;
    context.InitPerson(TRIGGER_PERSON_TALK, m_speaker);
    if (!FireTrigger(context)) {
        Speak(14074);
        return;
    }
    // The event may have set another destination. The scene is then flagged to leave before the
    // navigator is sent there; otherwise he stays at home.
    const uint32_t code = g_Shell.nGetDestinationCode();
    if (code != static_cast<uint32_t>(kFacility)) {
        SetLeaveFlag();
        g_Navigator.GoTo(code);
    }
}

// ---------------------------------------------------------------- training

int HasAbilityToTrain(uint32_t flags[5]) {
    int none = 1;
    for (int i = 0; i < 5; ++i) {
        flags[i] = GetProtagonist().GetBaseAbility(i) < 100 ? 1u : 0u;
        if (flags[i]) none = 0;
    }
    return none;
}

// Illness, gold and trainable abilities are tested before the offer is made. Declining, or leaving
// the menu, costs neither gold nor days.
void CHomeScene::TrainAbility() {
    if (Hero().bIsIll()) {
        Says(m_person, 14096);
        return;
    }
    if (GetProtagonistGold() < kTrainingPrice) {
        g_MessageText.SetNumberArg(kTrainingPrice, 0);
        Says(m_person, 14097);
        return;
    }
    uint32_t shown[5];
    if (HasAbilityToTrain(shown)) {
        Says(m_person, 14098);
        return;
    }
    g_MessageText.SetNumberArg(kTrainingPrice, 0);
    g_MessageText.SetNumberArg(30, 1);
    if (!InteractionTalk().AskYesNo(m_person, 14099, Me())) return;
    Says(m_person, 14100);
    const char* labels[5];
    for (int i = 0; i < 5; ++i) labels[i] = GetAbilityName(i);
    MenuDesc menu;
    // The menu gets the five labels with the flags beside them, and its result is used directly as
    // the ability number, so label order must match ability order.
    InitMenuDesc(&menu, labels, 5, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    const int ability = InteractionTalk().RunMenu(&menu);
    if (ability < 0 || ability > 4) return;
    g_MessageText.SetStringArg(labels[ability], 0);
    if (!InteractionTalk().AskYesNo(m_person, 14101, Me())) return;
    InteractionTalk().Close();
    RunTrainingLesson(ability);
    // A request posted during the lesson, such as a game over, skips the fee and the thirty days.
    // Otherwise both are due whether the lesson succeeded or not.
    if (!CheckNoShellRequest()) return;
    PayGold(kTrainingPrice);
    PassDaysWithRequestCheck(30, 1);
    ReceiveJobReports();
}

// Each subject is tested by its own game or fight, and the outcome is brought to one scale on
// which 80 passes.
void CHomeScene::RunTrainingLesson(int ability) {
    Says(m_person, 14102);
    InteractionTalk().Close();
    // The teacher goes by the subject's name for the length of the lesson.
    auto asTeacherOf = [](const char* subject, int (*game)(int, int, int)) {
        CPerson& teacher = HomeHouseholdP(kTeacher);
        // The original names are saved before the change and restored right after the game, before
        // the score is returned, so the borrowed name never outlasts the lesson.
        teacher.SaveNamesToScratch();
        teacher.SetNames(Big5C(subject), Big5C("老師"));
        const int score = game(kTeacher, 1, PERSON_NONE);
        teacher.RestoreNamesFromScratch();
        return score;
    };
    int result = 0;
    switch (ability) {
    case 0: result = asTeacherOf("軍學的", PlayTilePairGame); break;
    case 1:
        // A fight is only won or lost, so it is mapped to 100 or 0 to fit the pass mark of 80.
        result = bRunSceneFight(107, kTeacher, nullptr) ? 100 : 0;
        if (!CheckNoShellRequest()) return;
        break;
    case 2: result = PlayFieldDevelopmentGame(1008, 1); break;
    case 3: result = asTeacherOf("醫術的", PlayMedicineGame); break;
    default: result = PlayMemoryGame(1000, 1, PERSON_NONE); break;
    }
    g_MessageWindow.Begin(kTalkZ);
    if (result >= 80) {
        const int base = Hero().GetBaseAbility(ability);
        // Lower abilities can gain more: from 60 up the gain is exactly 1, from 40 to 59 it is 1
        // plus Rand(2), below 40 it is 1 plus Rand(3).
        const int gain = base >= 60 ? 1 : base < 40 ? 1 + Rand(3) : 1 + Rand(2);
        ChangeProtagonistAbility(ability, gain, 0);
        Says(m_person, 14103);
    } else {
        InteractionTalk().Sound(141);
        Says(m_person, 14104);
    }
}

// ------------------------------------------------------------ the school

int IsSectNameFree(const char* name, int part) {
    CMartialSectTable& sects = GetMartialSectTable();
    for (int i = 0; i < SECT_COUNT; ++i) {
        CMartialSect& s = sects.GetSect(i);
        if (s.IsFree()) continue;
        if ((part == 0 ? s.GetName() : s.GetSecondNameText()) == name) return 0;
    }
    return 1;
}

// Offers the occupied slots of the sect table. SECT_NONE stands both for an empty list and for an
// invalid or cancelled choice, so callers need one test only.
int ChooseMasteredSect() {
    std::vector<uint32_t> ids;
    for (int i = 0; i < SECT_COUNT; ++i)
        if (!GetMartialSectTable().GetSect(i).IsFree()) ids.push_back(static_cast<uint32_t>(i));
    if (ids.empty()) return SECT_NONE;
    if (g_listChooser) {
        const int r = g_listChooser(ids.data(), static_cast<int>(ids.size()));
        return bIsValidSectIndex(r) ? r : SECT_NONE;
    }
    const int r = nChooseSect(ids.data(), static_cast<int>(ids.size()), 0, 1360, 0);
    return bIsValidSectIndex(r) ? r : SECT_NONE;
}

// Takes a free sect slot for the protagonist's own school. The table and his standing are changed
// only after the name has been found free and confirmed; the returns before that leave them
// untouched.
void CHomeScene::FoundSchool() {
    auto say = [this](int message) {
        Speak(message);
        InteractionTalk().Close();
    };
    CMartialSectTable& sects = GetMartialSectTable();
    // With all thirty sects mastered there is no slot for his own.
    if (!bIsValidSectIndex(sects.nFindFreeSect())) {
        say(14443);
        return;
    }
    Speak(14416);
    // Calling 1, the value OpenOwnHall sets, gets a different question here and is reset to 0 once
    // the school is founded.
    const int calling = GetProtagonistCalling();
    if (!InteractionTalk().AskYesNo(m_speaker, calling == 1 ? 14434 : 14425, Me())) {
        say(14443);
        return;
    }
    InteractionTalk().Close();
    ShowOwnedCatalogueCard(GetOwnedLicenceTitle());
    say(14452);
    char first[9] = {}, second[13] = {};
    // Copies at most eight bytes into a zeroed buffer of nine, so the proposed name is terminated
    // even when the family name fills it.
    std::strncpy(first, Hero().GetFamilyName().c_str(), 8);
    const PersonCoreRecord& core = GetPersonTable().CoreRows()[Me()];
    std::memcpy(second, &core, 12);
    second[12] = 0;
    for (;;) {
        // A posted request (game over, load) ends the entry without a sect.
        if (!CheckNoShellRequest()) return;
        AskName(first, second);
        if (!IsSectNameFree(first, 0) || !IsSectNameFree(second, 1)) {
            // True only if the first part is free, so when both parts clash the first is reported
            // and asked for again; the clash of the second ends the founding on the next round.
            const bool secondClashes = IsSectNameFree(first, 0) != 0;
            g_GameSound.PlaySE(122, 0, 1, 0);  // the refusal sound, on the interface channel
            InteractionTalk().Narrate(secondClashes ? 14464 : 14463);
            InteractionTalk().Close();
            // The entry edits the first part only: a clash of the second part
            // would come back for ever, so it ends the founding.
            if (secondClashes) return;
            continue;
        }
        g_MessageText.SetStringArg(first, 0);
        // A no returns to the name entry with the text entered so far still in the buffers.
        if (InteractionTalk().AskYesNo(m_speaker, 14461, Me())) break;
    }
    SectNameRecord& name = *reinterpret_cast<SectNameRecord*>(GetProtagonistTable().State().sectName);
    std::memcpy(name.name, first, sizeof name.name);
    std::memcpy(name.second, second, sizeof name.second);
    // The slot is looked up here, after the talk, rather than kept from the test at the start.
    const int slot = sects.nFindFreeSect();
    CMartialSect& sect = sects.GetSect(slot);
    sect.SetStaticIndex(30);
    g_MessageText.SetStringArg(sect.GetNameText().c_str(), 0);
    say(14472);
    const int shown = GetProtagonistDisplayClass();
    // Display classes 33 and 34 are given up for class 0 as he becomes master of his own sect.
    if (shown == 34 || shown == 33) Hero().SetClass(0, 1, 1);
    sect.SetMasterId(Me());
    sect.SetMasteryScroll(1);
    Hero().SetSchool(slot);
    GetProtagonistTable().nSubHallIncome(65535);
    if (calling == 1) SetProtagonistCalling(0);
    const int home = Hero().GetHomePlaceId();
    // His living followers of class 33 who share his home town go to class 0 as well; those living
    // elsewhere keep their class.
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        COfficer& o = GetOfficerById(id);
        if (id == Me() || !o.bExists() || o.bIsDead()) continue;
        if (o.GetSwordMaster() == Me() && o.GetHomePlaceId() == home && o.GetClass() == 33) o.SetClass(0, 0, 0);
    }
}

// Opens a hall under a sect already in the table, in contrast to FoundSchool, which adds one.
// Price, offer and sect are settled first, and the changes to his state follow together at the
// end.
void CHomeScene::OpenOwnHall() {
    if (Wealth() < kHallPrice) {
        g_MessageText.SetNumberArg(kHallPrice, 0);
        Speak(14548);
        return;
    }
    Speak(14483);
    if (!InteractionTalk().AskYesNo(m_speaker, 14490, Me())) {
        Speak(14498);
        return;
    }
    int sect = SECT_NONE;
    // Declining the chosen sect brings the list back; cancelling the list, or having no sect to
    // offer, ends the whole undertaking.
    for (;;) {
        InteractionTalk().Close();
        sect = ChooseMasteredSect();
        if (!bIsValidSectIndex(sect)) {
            Speak(14498);
            return;
        }
        CMartialSect& s = GetMartialSectTable().GetSect(sect);
        g_MessageText.SetStringArg(s.GetNameText().c_str(), 0);
        // The wording differs when the sect's master is the protagonist's own sword master.
        const int own = s.GetMasterId() == Hero().GetSwordMaster();
        if (InteractionTalk().AskYesNo(m_speaker, own ? 14519 : 14512, Me())) break;
    }
    CMartialSect& s = GetMartialSectTable().GetSect(sect);
    // Kept as a copy because two messages use the name, first as argument 1 and then as argument
    // 0.
    const std::string sectName = s.GetNameText();
    g_MessageText.SetStringArg(GetPlaceById(m_place).GetName().c_str(), 0);
    g_MessageText.SetStringArg(sectName.c_str(), 1);
    InteractionTalk().Narrate(14526);
    g_MessageText.SetStringArg(sectName.c_str(), 0);
    Speak(14527);
    CProtagonist& state = GetProtagonistTable();
    Hero().SetSchool(sect);
    SetProtagonistCalling(1);
    Hero().SetClass(0, 1, 1);
    state.nAddHallSize(1);
    state.nSubHallIncome(60000);
    // The price was measured against gold and deposit together, so it is taken from both, not from
    // the gold in hand alone.
    PayFromDepositFirst(kHallPrice);
    state.nSubDisciples(65535);
    RedrawStatusPanel();
}

// Stays silent while he belongs to no valid sect; otherwise a negative hall standing selects the
// first line and zero or more the second.
void CHomeScene::GreetBeforeHall() {
    if (!bIsValidSectIndex(Hero().GetSchool())) return;
    Speak(GetProtagonistHallStanding() < 0 ? 14534 : 14541);
}
