/*
 * Handles two things that can happen on a visit: treating an ill person and carrying out a revenge
 * commission on its target. OfferNursing gathers the protagonist's medicines, lets him examine the
 * patient or pick a medicine, and touches patient and item only once the choice is settled.
 * TryRevengeOnVisit first checks that the commission under way is aimed at this very person, then
 * runs through refusal, fight and aftermath. Both speak through the shared talk window and fill
 * the shared message arguments just before the line that needs them.
 */
#include "persons/nursing.h"

#include "council/home/own_establishments.h"
#include "council/home/own_rules.h"

#include "engine/big5.h"
#include "melee/fight.h"
#include "persons/interaction_talk.h"
#include "info/item_list.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "ui/talk_sound.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

namespace {

constexpr int kMedicalArtFlag = 7;
constexpr int kMedicalSkill = 15;

CPerson& NursingPerson(int id) { return GetAnyPersonById(id); }

// The medicine chosen from the list; ITEM_NONE when he gives up.
int ChooseMedicine(int person, const uint32_t* list, int count) {
    ISay(13014, person);
    // Two answers end the loop: yes to the chosen medicine or yes to giving up. A no to either
    // question opens the list again.
    for (;;) {
        InteractionTalk().Close();
        CListSelection selection;
        const int item = nChooseItem(&selection, list, count, nullptr, 0, 22, nullptr, 1360, 1);
        // A result outside the item range means that he left the list without choosing.
        if (item >= 0 && item < ITEM_COUNT) {
            g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
            if (InteractionTalk().AskYesNo(Me(), 13016, person)) return item;
            continue;
        }
        if (InteractionTalk().AskYesNo(Me(), 13015, person)) {
            ISay(13012, Me());
            return ITEM_NONE;
        }
    }
}

}  // namespace

int MedicineTablePosition(int item) { return MedicineColumn(item); }

// An early return leaves patient and medicine as they were, except that the examination hands over
// to TreatPatient. The medicine is spent in the last lines only.
void OfferNursing(int person, int flag) {
    const int me = Me();
    uint32_t list[ITEM_COUNT];
    const int count = QueryItems(list, QUERY_MEDICINE_KINDS, 0, nullptr, me);
    if (count == 0) {
        ISay(13012, me);
        return;
    }
    // With the medical art he chooses between examining and giving medicine; without it he gets a
    // plain yes or no about the medicine.
    if (GetProtagonistTable().IsFlag54Set(kMedicalArtFlag)) {
        static const char* const labels[2] = {Big5C("看病"), Big5C("給藥")};
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 2, 0x5B, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        // A bare menu: no line of the window goes with it.
        const int chosen = InteractionTalk().RunMenu(&menu);
        if (chosen == 0) {
            ShowOwnedCatalogueCard(1071);
            ISay(13224, person);
            TreatPatient(1, person);
            return;
        }
        // Neither entry was chosen, so leaving the menu counts as declining.
        if (chosen != 1) {
            ISay(13012, me);
            return;
        }
    } else if (!InteractionTalk().AskYesNo(me, 13013, person)) {
        ISay(13012, me);
        return;
    }
    // A single medicine is used without showing the list or asking for confirmation.
    int item = static_cast<int>(list[0]);
    if (count >= 2) {
        item = ChooseMedicine(person, list, count);
        if (item == ITEM_NONE) return;
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(MedicineTablePosition(item)), 0);
    // Gives 0 to 12, the same for one person throughout a month: person 100, month 3 and year
    // index 5 make 108 % 13 = 4.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(person + GetMonth() + GetYearIndex()) % 13u, 1);
    Says(person, 13017);
    if (flag) ISay(13018, person);
    CPerson& p = NursingPerson(person);
    p.SetUnderTreatment(1);
    // Item 288 is worth a flat 2; another medicine gives twice its grade, so grade 3 adds 6.
    p.AddIntimacy(item == 288 ? 2 : 2 * GetItemById(item).GetGrade());
    TakeItemFromPerson(item, me, 1, 1);
    AddProtagonistSkillExperience(kMedicalSkill, 5, 1);
}

// Answers 0 with nothing changed unless the commission fits this person. Past that test the answer
// is 1, whether he refuses, wins or loses.
int TryRevengeOnVisit(int person) {
    CProtagonist& work = GetProtagonistTable();
    if (!work.bIsWorkUnderWay() || work.GetWorkKind() != kRevengeCommission || work.GetWorkTarget() != person) return 0;
    const int me = Me();
    CPerson& pr = NursingPerson(me);
    CPerson& p = NursingPerson(person);
    CInteractionTalk& talk = InteractionTalk();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
    Says(kRevengeClient, 13176);
    // Cleared before the branches, so it holds even when he refuses to act.
    p.SetConfined(0);
    // Sharing a faction counts as knowing the target only while the protagonist has a class.
    const int knows = p.IsAcquainted() || (!pr.HasNoClass() && p.GetFactionId() == pr.GetFactionId());
    if (knows || p.IsClassInUpperSet()) {
        if (knows) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
            ISay(13209, kRevengeClient);
        } else {
            ISay(13212, kRevengeClient);
            Says(kRevengeClient, 13213);
        }
        talk.Narrate(13190);
        talk.Close();
        // Refusing closes the work without a fight: no job result is added, and it costs 1 fame.
        work.SetWorkStatus(2);
        pr.nSubFame(1);
        return 1;
    }
    ISay(13177, kRevengeClient);
    Says(person, 13019);
    talk.Say(kRevengeClient, 13178, person);
    talk.Close();
    const int won = bRunSceneFight(21, person, nullptr);
    // A pending shell request ends the visit at once, leaving the work status and both persons'
    // standing as they are.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return 1;
    if (won) {
        Says(person, 13192);
        talk.Close();
        static const char* const labels[3] = {Big5C("致命一擊"), Big5C("讓委託人親自下手"), Big5C("斥責")};
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 3, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int chosen = talk.RunMenu(&menu);
        // Killing adds 1 notoriety and reprimanding 1 fame. Leaving the choice to the client, or
        // leaving the menu, adds neither.
        if (chosen == 0) {
            ISay(13193, person);
            Says(kRevengeClient, 13194);
            talk.Say(person, 13196, kRevengeClient);
            pr.nAddNotoriety(1);
        } else if (chosen == 1) {
            ISay(13197, person);
            talk.Say(kRevengeClient, 13198, person);
            talk.Close();
            PlayTalkEffect(87, 0);
            talk.Say(person, 13200, kRevengeClient);
            talk.Say(kRevengeClient, 13201, person);
            talk.Say(person, 13202, kRevengeClient);
        } else if (chosen == 2) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
            ISay(13203, kRevengeClient);
            Says(kRevengeClient, 13204);
            talk.Say(person, 13205, kRevengeClient);
            pr.nAddFame(1);
        }
        talk.Close();
        talk.Narrate(13206);
        Says(kRevengeClient, 13207);
        Says(person, 13208);
        talk.Close();
        work.nAddJobResult(1);
        // Comes on top of the choice above, so a reprimand earns 2 fame in total.
        pr.nAddFame(1);
        // Intimacy is set to 5 outright, whatever it was before.
        p.SetIntimacy(5);
    } else {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 2);
        talk.Say(kRevengeClient, 13181, person);
        // The first matching test picks the target's reply; a person with none of these values at
        // 0 gets the longer exchange.
        if (p.GetTemperament() == 0 || p.GetDuty() == 0 || p.GetSpirit() == 0) {
            talk.Say(person, 13182, kRevengeClient);
        } else if (p.GetTrait16() == 0 || p.GetPrinciple() == 0) {
            talk.Say(person, 13183, kRevengeClient);
        } else {
            talk.Say(person, 13186, kRevengeClient);
            talk.Say(kRevengeClient, 13187, person);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 2);
            talk.Say(person, 13188, kRevengeClient);
        }
        talk.Say(kRevengeClient, 13184, person);
        talk.Close();
        talk.Narrate(13190);
        Says(person, 13191);
        pr.nSubFame(1);
    }
    p.MeetProtagonist();
    // Victory and defeat both end here with the work closed; only the job result and the fame tell
    // them apart.
    work.SetWorkStatus(2);
    return 1;
}
