/*
 * Handles the post of tactics instructor in a lord's house and the talks in which the lord is
 * advised. The post consists of two values in the protagonist's table, the instructed faction and
 * the term: both ways of taking it set them, and resigning clears them. GiveStrategyOpinion opens
 * the talk and hands over to ProposeGoal or ProposeStrategy, which change the faction only when
 * the lord accepts. Those two answer 0 when the player backs out, and the opinion menu then comes
 * up again.
 */
#include "persons/strategy_opinions.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "persons/entering_service.h"
#include "persons/interaction_talk.h"
#include "persons/lord_policy.h"
#include "persons/policy_window.h"
#include "sim/friendly_places.h"
#include "ui/message_text.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

CPerson& StrategyOpinionsPerson(int id) { return GetAnyPersonById(id); }
CInteractionTalk& StrategyOpinionsTalk() { return InteractionTalk(); }
CProtagonist& StrategyOpinionsState() { return GetProtagonistTable(); }
int FactionOf(int person) { return StrategyOpinionsPerson(person).GetFactionId(); }
bool IsMerchant() { return GetFactionKind(GetProtagonist().GetFactionId()) == FACTION_KIND_MERCHANT_HOUSE; }

// A merchant who becomes an instructor gives up his house's business.
void WindUpMerchantBusiness() {
    // Tests the faction he belongs to at this moment, so this must run before he is released or
    // joins another; afterwards the business could be left standing.
    if (!IsMerchant()) return;
    CProtagonist& s = StrategyOpinionsState();
    s.ClearGoods();
    for (int f = 0; f < FACTION_COUNT; ++f) GetFactionById(f).SetFunds(0);
    for (int i = 0; i < 15; ++i) {
        s.SetFactionSlot(i, FORCE_NONE);
        s.SetPersonListA(i, PERSON_NONE);
    }
}

void ClosePolicy(CPictureWindow*& window) {
    // A null window is accepted because an opinion talk on an accomplished policy opens none.
    if (!window) return;
    CUpdateScope update;
    window->Detach();
    DeleteWindow(window);
}

}  // namespace

// Leads from the lord's offer to one of two outcomes, with or without service. Failing the
// admission check or cancelling the last menu changes nothing about the post.
void BecomeTacticsInstructor(int k) {
    if (k < 0 || k >= OFFICER_COUNT) return;
    if (!CheckInstructorAdmission(k)) return;
    // A yes to question 3073 plays the offer once more; only a no goes on to the choice.
    do {
        ShowServiceOfferTalk(k);
    } while (StrategyOpinionsTalk().AskYesNo(k, 3073, Me()));
    const int kf = FactionOf(k);
    const std::string name = bIsValidFactionId(kf) ? GetFactionById(kf).GetNameText() : std::string();
    // The menu keeps pointers to these buffers, so they have to live until AskMenu returns. A lord
    // without a valid faction gives an empty name.
    char first[96], second[96];
    std::snprintf(first, sizeof first, Big5C("成為指南役但不侍奉%s"), name.c_str());
    std::snprintf(second, sizeof second, Big5C("成為指南役而侍奉%s"), name.c_str());
    const char* labels[2] = {first, second};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 2, 91, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int chosen = StrategyOpinionsTalk().AskMenu(&menu, k, 3077, Me());
    if (chosen == 0) BecomeInstructorFreely(k);
    else if (chosen == 1) BecomeInstructorInService(k);
}

// He leaves any service he is in and holds the post as a free man. The lines differ by whether the
// lord is his sword pupil and whether he has a faction to leave.
void BecomeInstructorFreely(int k) {
    Says(k, StrategyOpinionsPerson(k).GetSwordMaster() == Me() ? 3085 : 3089);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(FactionOf(k)), 0);
    StrategyOpinionsTalk().Narrate(3093);
    Says(k, bIsValidFactionId(GetProtagonist().GetFactionId()) ? 3099 : 3095);
    WindUpMerchantBusiness();
    ReleasePersonFromService(Me(), 1);
    StrategyOpinionsState().SetInstructedFaction(FactionOf(k));
    StrategyOpinionsState().SetInstructionTerm(6);
}

// Differs from the free form in that he joins the lord's faction instead of being released, and
// that a time step passes.
void BecomeInstructorInService(int k) {
    Says(k, StrategyOpinionsPerson(k).GetSwordMaster() == Me() ? 3085 : 3089);
    Says(k, 3099);
    Says(k, 10396);
    WindUpMerchantBusiness();
    // The lord has taken him on already: the joining itself, without the
    // questions and the roll of an application for service.
    JoinFaction(k, 1, 0);
    ChooseProtagonistRival();
    AdvanceTimeSteps(1);
    RedrawStatusPanel();
    // The post is written last, so it holds whatever the joining and the passing of time have done
    // to the table.
    StrategyOpinionsState().SetInstructedFaction(FactionOf(k));
    StrategyOpinionsState().SetInstructionTerm(6);
}

// A no to the first question leaves everything as it is. After a yes the farewells are played
// first and the post is cleared at the end, because the pupil's talk still names the instructed
// faction.
void ResignTacticsInstructor(int k) {
    const int f = FactionOf(k);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f), 0);
    if (!StrategyOpinionsTalk().AskYesNoText(3103)) return;
    // The lines alternate, the even ones his and the odd ones the lord's, so adding or dropping a
    // line gives all the later ones to the wrong speaker.
    const MessageId farewell[9] = {3104, 3108, 3116, 3124, 3132, 3144, 3153, 3161, 3173};
    for (int i = 0; i < 9; ++i) {
        if (i % 2 == 0) ISay(farewell[i], k);
        else Says(k, farewell[i]);
    }
    // The pupils at his home: the one who holds a certificate, else the
    // closest, says farewell.
    uint32_t ids[STATUS_PERSON_COUNT];
    int n = QueryPersons(ids, 0x40000000u, nullptr, FACTION_NONE, StrategyOpinionsPerson(k).GetHomePlaceId());
    std::vector<uint32_t> pupils;
    for (int i = 0; i < n; ++i)
        if (static_cast<int>(ids[i]) != k) pupils.push_back(ids[i]);
    // Closest first, equal intimacy in query order. The search for a certificate runs over this
    // order: with intimacy 40 uncertified and 30 certified, the second speaks; with no certificate
    // at all, the first.
    std::stable_sort(pupils.begin(), pupils.end(), [](uint32_t a, uint32_t b) {
        return StrategyOpinionsPerson(static_cast<int>(a)).GetIntimacy() >
               StrategyOpinionsPerson(static_cast<int>(b)).GetIntimacy();
    });
    int speaker = PERSON_NONE;
    for (uint32_t q : pupils)
        if (StrategyOpinionsPerson(static_cast<int>(q)).IsCertified()) {
            speaker = static_cast<int>(q);
            break;
        }
    if (speaker == PERSON_NONE && !pupils.empty()) speaker = static_cast<int>(pupils.front());
    if (speaker != PERSON_NONE) {
        Says(speaker, 3177);
        ISay(3179, speaker);
        Says(speaker, 3180);
        ISay(3181, speaker);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(StrategyOpinionsState().GetInstructedFaction()), 0);
        Says(speaker, 3182);
        ISay(3183, speaker);
    }
    CPerson& lord = StrategyOpinionsPerson(k);
    lord.SetIntimacy(1);
    // The bond of master and pupil is cut in either direction, but only where it joins these two;
    // another master is left alone. The range tests guard the officer table.
    if (k < OFFICER_COUNT && GetOfficerById(k).GetSwordMaster() == Me()) GetOfficerById(k).SetSwordMaster(PERSON_NONE);
    if (Me() < OFFICER_COUNT && GetOfficerById(Me()).GetSwordMaster() == k)
        GetOfficerById(Me()).SetSwordMaster(PERSON_NONE);
    if (bIsValidFactionId(f)) GetFactionById(f).SetStateTimer(5);
    StrategyOpinionsState().SetInstructedFaction(FACTION_NONE);
    StrategyOpinionsState().SetInstructionTerm(0);
}

// All five stocks must reach their limits, and the limits are inclusive: 10000 soldiers pass, 9999
// fail however full the stores are. An invalid place gives 0, so a faction without a home cannot
// be won for an attack.
int bCastleCanAttack(int place) {
    if (!bIsValidPlaceId(place)) return 0;
    CPlace& c = GetPlaceById(place);
    return c.GetSoldiers() >= 10000 && c.GetProvisions() >= 60000 && c.GetWarFunds() >= 30000 &&
                   c.GetWarHorses() >= 2000 && c.GetCrossbows() >= 1000
               ? 1
               : 0;
}

namespace {
// While null, the place lists are used; once set, it answers for both attack entries.
StrategyPlaceChooser g_chooser = nullptr;
int ChoosePlace(int entry, int k) {
    if (g_chooser) return g_chooser(entry, k);
    return entry == 0 ? ChooseTargetPlaceOfRivals(k) : ChooseReachablePlace(k);
}
}  // namespace

void SetStrategyPlaceChooser(StrategyPlaceChooser chooser) { g_chooser = chooser; }

// Answers 0 only when the menu is cancelled. A refusal by the lord still gives 1, since the
// opinion has been spent. A no to the question returns to the menu.
int ProposeGoal(int f, int k, int mode) {
    static const char* const labels[2] = {Big5C("鎖定統一天下"), Big5C("鎖定統一地方")};
    CFaction& faction = GetFactionById(f);
    for (;;) {
        // The second entry is hidden when its goal is already the faction's.
        const uint32_t shown[2] = {1u, faction.GetGrandPolicy() == 1 ? 0u : 1u};
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 2, 91, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int chosen = StrategyOpinionsTalk().RunMenu(&menu);
        if (chosen != 0 && chosen != 1) return 0;
        const int goal = chosen == 0 ? 2 : 1;
        g_MessageText.SetStringArg(GetFactionGoalName(goal, faction.GetKind()), 0);
        if (!StrategyOpinionsTalk().AskYesNo(Me(), 3214, k)) continue;
        ISay(mode == 0 ? 3215 : 3189, k);
        Says(k, 3216);
        const int home = faction.GetHomePlaceId();
        int possible = 0;
        if (bIsValidPlaceId(home)) {
            CPlace& h = GetPlaceById(home);
            // Goal 2 needs the whole home province friendly, goal 1 only the home country. Without
            // a valid home, possible stays 0 and the lord refuses without a roll.
            possible = goal == 2 ? bAllProvincePlacesFriendly(f, h.GetProvince(), 7)
                                 : bAllCountryPlacesFriendly(f, h.GetCountryId(), 7);
        }
        if (possible && ChanceOpinionAccepted(k)) {
            Says(k, IsMerchant() ? 3217 : 3190);
            ISay(3219, k);
            Says(k, 3220);
            ISay(3221, k);
            faction.SetGrandPolicy(goal);
        } else {
            Says(k, IsMerchant() ? 3222 : 3191);
            ISay(3224, k);
        }
        return 1;
    }
}

// Works like ProposeGoal, but six entries map to strategies through a parallel table, so labels
// and kStrategy must keep the same order: entry 0 is strategy 3, entry 5 is strategy 0.
int ProposeStrategy(int f, int k, int mode) {
    static const char* const labels[6] = {Big5C("攻略勢力"), Big5C("攻略據點"), Big5C("守備地方"),
                                          Big5C("守備國內"), Big5C("守備領土"), Big5C("發展領土")};
    static const int kStrategy[6] = {3, 2, 7, 5, 1, 0};
    CFaction& faction = GetFactionById(f);
    const int home = faction.GetHomePlaceId();
    for (;;) {
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 6, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int entry = StrategyOpinionsTalk().RunMenu(&menu);
        if (entry < 0 || entry > 5) return 0;
        const int strategy = kStrategy[entry];
        g_MessageText.SetStringArg(labels[entry], 0);
        // The target stays 275 for the last two entries, and for entries 2 and 3 when the faction
        // has no valid home.
        int place = PLACE_NONE, target = 275;
        if (entry <= 1) {
            ISay(3225, k);
            StrategyOpinionsTalk().Close();
            place = ChoosePlace(entry, k);
            if (!bIsValidPlaceId(place)) continue;
            const int owner = GetPlaceById(place).GetOwnerFactionId();
            // Set a second time because the place chooser ran in between and the message arguments
            // are shared.
            g_MessageText.SetStringArg(labels[entry], 0);
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(owner), 0);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
            // Strategy 3 stores a faction and strategy 2 a place, so the target must be read
            // together with the strategy.
            target = entry == 0 ? owner : place;
        } else if (bIsValidPlaceId(home)) {
            if (entry == 2) target = GetPlaceById(home).GetProvince();
            if (entry == 3) target = GetPlaceById(home).GetCountryId();
        }
        if (!StrategyOpinionsTalk().AskYesNo(Me(), entry == 0 ? 3226 : entry == 1 ? 3227 : 3228, k)) continue;
        // Entries 2 to 5 share one line: entry 4 speaks 3231 in mode 0 and 3194 in mode 1.
        const int row = std::min(entry, 2);
        ISay(static_cast<MessageId>((mode == 0 ? 3229 : 3192) + row), k);
        Says(k, 3216);
        // An attack needs the stocks of the head's castle before any roll.
        const int accepted =
            entry <= 1 ? bCastleCanAttack(home) && ChanceAttackOpinionAccepted(k, place) : ChanceOpinionAccepted(k);
        if (accepted) {
            Says(k, IsMerchant() ? 3233 : 3195);
            ISay(IsMerchant() ? 3235 : 3196, k);
            faction.SetStrategy(strategy);
            faction.SetStrategyTarget(target);
        } else {
            Says(k, IsMerchant() ? 3236 : 3197);
            ISay(3224, k);
        }
        return 1;
    }
}

// An accomplished policy ends the talk at once in mode 0, while mode 1 may still go on to advise.
// Otherwise the policy window opens and stays up during the advice, so each way out after that has
// to close it.
void GiveStrategyOpinion(int k, int mode) {
    // Every opinion talk keeps his term as instructor at five months or more.
    if (StrategyOpinionsState().GetInstructionTerm() < 5) StrategyOpinionsState().SetInstructionTerm(5);
    const int f = FactionOf(k);
    if (!bIsValidFactionId(f)) return;
    CFaction& faction = GetFactionById(f);
    CPictureWindow* window = nullptr;
    if (IsStrategyAccomplished(f, faction.GetPolicy(), faction.GetPolicyTarget())) {
        if (mode == 0) return Says(k, 3201);
        Says(k, 3185);
        if (!StrategyOpinionsTalk().AskYesNo(k, 3186, Me())) return Says(k, 3198);
    } else {
        TellLordPolicy(k, mode);
        window = new CPictureWindow;
        ShowPolicyWindow(window, k, faction.GetPolicy(), faction.GetPolicyTarget());
        if (!StrategyOpinionsTalk().AskYesNo(k, mode == 1 ? 3186 : 3210, Me())) {
            Says(k, 3198);
            ClosePolicy(window);
            return;
        }
    }
    if (mode == 0) {
        ISay(3211, k);
        Says(k, 3212);
    } else {
        ISay(3187, k);
        Says(k, 3188);
    }
    ISay(3213, k);
    static const char* const labels[3] = {Big5C("對大方針抒發己見"), Big5C("對戰略抒發己見"), Big5C("不發一語")};
    for (;;) {
        // Built anew each round; advice on the goal is hidden once the grand policy is 2.
        const uint32_t shown[3] = {faction.GetGrandPolicy() == 2 ? 0u : 1u, 1u, 1u};
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 3, 91, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int chosen = StrategyOpinionsTalk().RunMenu(&menu);
        if (chosen == 0 && ProposeGoal(f, k, mode)) break;
        if (chosen == 1 && ProposeStrategy(f, k, mode)) break;
        // Reached when a proposal was backed out of, so the menu returns. A cancel of this menu is
        // treated like the entry for saying nothing.
        if (chosen == 0 || chosen == 1) continue;
        Says(k, mode == 0 ? 3239 : 3198);
        break;
    }
    ClosePolicy(window);
}
