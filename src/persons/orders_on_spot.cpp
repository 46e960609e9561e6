/*
 * Plays two orders that lead to a fight with a person: job 43 against a traitor and job 39 against
 * a person who is met. Job 43 has two stages. At the traitor's home a menu picks the approach; the
 * blast is settled there, while infiltration and storm only start the journey, and
 * HuntTraitorOnVisit later reads the kept choice and plays the scene. An approach may leave one
 * side ill before FightTraitor decides the outcome. The scenes share two windows, which are
 * created before use and destroyed afterwards, and a pending shell request cuts them short.
 */
#include "persons/orders_on_spot.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "melee/fight.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

namespace {

constexpr uint32_t kApproachImage = 0x10015033;
// HuntTraitorOnVisit tests only for 1 and 2, so this value plays no scene. HuntTraitorAtHome
// stores the menu's answer unfiltered, so test for the approaches themselves rather than for this
// constant.
constexpr int kNoApproach = 3;

CPictureWindow* g_OrderBackdrop = nullptr;
CPictureWindow* g_ApproachPicture = nullptr;
int g_TraitorApproach = kNoApproach;

CPerson& Person(int id) { return GetAnyPersonById(id); }
int ShellBusy() { return g_Shell.nGetRequestCode() != REQUEST_NONE; }
CInteractionTalk& Talk() { return InteractionTalk(); }
void To(int speaker, MessageId id, int listener) { Talk().Say(speaker, id, listener); }
// A one-shot line: the talk window opens for it and closes after it.
void Once(int speaker, MessageId id, int listener) {
    To(speaker, id, listener);
    Talk().Close();
}
void End() { Talk().Close(); }
int Stratagem(int person) { return Person(person).GetSkillLevel(7); }
// Measures how well a person withstands a blast or a storm. The added 1 keeps the ability in play
// at skill level 0: ability 60 gives 60 at level 0 and 120 at level 1.
int BlastStrength(int t) { return Person(t).nGetAbility(1) * (Stratagem(t) + 1); }

const char* const* ApproachLabels() {
    // The order fixes the approach numbers: these indices are the cases of HuntTraitorAtHome and
    // the values HuntTraitorOnVisit reads.
    static const char* const labels[3] = {Big5C("爆破"), Big5C("潛入"), Big5C("強襲")};
    return labels;
}

void DestroyPicture(CPictureWindow*& window) {
    if (!window) return;
    window->Detach();
    DeleteWindow(window);
}

// The iris argument follows the picture, 1 when it appears and 0 when it goes. The backdrop works
// the other way round, because showing it hides the scene.
void ShowApproachPicture(int visible) {
    CUpdateScope update;
    if (g_ApproachPicture) g_ApproachPicture->SetVisible(visible);
    if (visible) {
        RedrawStatusPanelStatusBox();
        TransIris(1, 1);
    } else {
        TransIris(0, 1);
    }
}

void WinOver(int t) {
    CPerson& me = GetProtagonist();
    To(t, 9618, Me());
    To(Me(), 9619, t);
    To(t, 9620, Me());
    g_MessageText.SetPersonArg(static_cast<uint32_t>(t), 1);
    Talk().Narrate(9622);
    To(Me(), 9623, t);
    // The loss is booked after the last line, because the lines above still use him as speaker or
    // listener.
    OnPersonLost(t);
    me.SetJobResult(1);
}

}  // namespace

void CreateOrderBackdrop() {
    // A second call keeps the existing window. If the surface cannot be made the pointer stays
    // null, and showing or hiding then skips the window but still runs the transition.
    if (g_OrderBackdrop) return;
    auto* window = new CPictureWindow;
    if (!window->CreateSurface(CPoint{0, 0}, 1, kFormat555, GetScreenSize(), nullptr, nullptr, nullptr, nullptr, 0,
                               0)) {
        delete static_cast<CListElement*>(window);
        return;
    }
    // The key is bit 15, which lies outside the 15 colour bits of the 555 format, so the fill with
    // 0 below is opaque black and not transparent.
    window->OwnedSurface()->SetColourKey16(0x8000);
    window->OwnedSurface()->Clear(nullptr);
    window->OwnedSurface()->FillRect(nullptr, 0);
    window->SetVisible(0);
    window->Attach();
    g_OrderBackdrop = window;
}

void DestroyOrderBackdrop() { DestroyPicture(g_OrderBackdrop); }

void ShowOrderBackdrop() {
    CUpdateScope update;
    if (g_OrderBackdrop) g_OrderBackdrop->SetVisible(1);
    RedrawStatusPanelStatusBox();
    TransIris(0, 1);
}

void HideOrderBackdrop() {
    CUpdateScope update;
    if (g_OrderBackdrop) g_OrderBackdrop->SetVisible(0);
    TransIris(1, 1);
}

CPictureWindow* GetOrderBackdrop() { return g_OrderBackdrop; }

void CreateApproachPicture() {
    if (g_ApproachPicture) return;
    auto* window = new CPictureWindow;
    window->LoadImage(CPoint{0, 0}, 1, kApproachImage, nullptr, 0);
    if (CSurface* s = window->OwnedSurface()) s->SetColourKey8(0);
    window->SetVisible(0);
    window->Attach();
    g_ApproachPicture = window;
}

void DestroyApproachPicture() { DestroyPicture(g_ApproachPicture); }
CPictureWindow* GetApproachPicture() { return g_ApproachPicture; }

int GetTraitorApproach() { return g_TraitorApproach; }
void SetTraitorApproach(int approach) { g_TraitorApproach = approach; }

// An absent traitor costs one line and leaves the job open, so the order can be tried again. The
// blast finishes the job here; the other two approaches leave its status alone for
// HuntTraitorOnVisit to set.
void HuntTraitorAtHome() {
    const char* const* labels = ApproachLabels();
    CPerson& me = GetProtagonist();
    const int t = me.GetJobTarget();
    const int s = Stratagem(Me());
    // The approach already chosen is kept while the traitor is away: it
    // stays until a new choice is made in the menu below.
    if (!bIsPersonId(t)) return;
    if (Person(t).IsAbsent()) return Once(Me(), 9575, t);
    Once(Me(), 9576, t);
    CreateApproachPicture();
    CreateOrderBackdrop();
    ShowApproachPicture(1);
    To(Me(), 9577, t);
    To(Me(), 9578, t);
    // The protagonist's skill 7 level opens the entries: level 0 offers the storm only, levels 1
    // and 2 add the infiltration, and level 3 adds the blast.
    const uint32_t shown[3] = {s >= 3 ? 1u : 0u, s >= 1 ? 1u : 0u, 1u};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 3, 0x58, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    g_TraitorApproach = Talk().AskMenu(&menu, Me(), 9579, t);
    switch (g_TraitorApproach) {
    case 0:
        TraitorBlast(t);
        // A lost fight leaves a game-over request pending, and then no experience is given. The
        // job is closed either way.
        if (!ShellBusy()) AddProtagonistSkillExperience(7, 7, 1);
        me.SetJobStatus(3);
        break;
    case 1: TraitorInfiltrateStart(t); break;
    case 2: TraitorStormStart(t); break;
    default: break;
    }
    ShowApproachPicture(0);
    DestroyOrderBackdrop();
    DestroyApproachPicture();
}

namespace {

void GoToResidence(int t, MessageId line) {
    To(Me(), line, t);
    End();
    const int kind = Person(t).GetFactionKind();
    // Only these two kinds have a residence to go to. For any other faction the line is spoken,
    // but no person is recorded and no move is asked for.
    if (kind != FACTION_KIND_MERCHANT_HOUSE && kind != FACTION_KIND_WATER_BAND) return;
    GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(t);
    g_Navigator.GoToFacility(kind == FACTION_KIND_MERCHANT_HOUSE ? 7 : 30);
}

}  // namespace

void TraitorInfiltrateStart(int t) { GoToResidence(t, 9591); }
void TraitorStormStart(int t) { GoToResidence(t, 9608); }

int HuntTraitorOnVisit(int person) {
    CPerson& me = GetProtagonist();
    // Returning 0 leaves the encounter to the caller; this holds for any person other than the
    // job's target.
    if (!me.HasJob(43) || me.GetJobTarget() != person) return 0;
    // The approach is remembered, not used up: it keeps its value for the
    // next order. Met with no stake-out or storm chosen, the order is done
    // without a scene and its result stays as it is.
    const int approach = g_TraitorApproach;
    CreateOrderBackdrop();
    if (approach == 1) TraitorInfiltrate(person);
    else if (approach == 2) TraitorStorm(person);
    if (!ShellBusy()) AddProtagonistSkillExperience(7, 7, 1);
    me.SetJobStatus(3);
    DestroyOrderBackdrop();
    g_Navigator.GoTo(DEST_PLACE_VIEW);
    return 1;
}

// The traitor's own strength decides. Up to 80 he is lost at once and the job succeeds without a
// fight; from 81 to 150 he fights ill; above 150 he fights unharmed. Ability 60 at level 1 gives
// 120, so he fights ill.
void TraitorBlast(int t) {
    End();
    ShowOrderBackdrop();
    Once(Me(), 9580, t);
    HideOrderBackdrop();
    To(Me(), 9581, t);
    Talk().Sound(69);
    Talk().Narrate(9582);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(t), 1);
    Talk().Narrate(9583);
    const int v = BlastStrength(t);
    if (v > 80) {
        To(Me(), 9584, t);
        To(t, 9585, Me());
        To(Me(), v > 150 ? 9586 : 9587, t);
        End();
        if (v <= 150) Person(t).SetIll(1);
        FightTraitor(t, 1);
        return;
    }
    To(Me(), 9588, t);
    Talk().Narrate(9589);
    To(Me(), 9590, t);
    End();
    OnPersonLost(t);
    GetProtagonist().SetJobResult(1);
}

// Waits up to four times five days, 20 in all, with the scene controls off during each wait. They
// are switched on again before the request check, so an early return does not leave them disabled.
void TraitorInfiltrate(int t) {
    Once(Me(), 9592, t);
    ShowOrderBackdrop();
    Once(Me(), 9593, t);
    for (int i = 0; i < 4; ++i) {
        g_Navigator.EnableSceneControls(0);
        PassDaysWithRequestCheck(5, 1);
        g_Navigator.EnableSceneControls(1);
        // A request while waiting (game over, a load) ends the stake-out.
        if (ShellBusy()) return;
        HideOrderBackdrop();
        Once(t, 9594, Me());
        ShowOrderBackdrop();
        Once(Me(), 9595, t);
    }
    Talk().Narrate(9596);
    End();
    HideOrderBackdrop();
    To(Me(), 9597, t);
    To(t, 9598, Me());
    const int sp = Stratagem(Me()), st = Stratagem(t);
    // Each side rolls 0 to its level and adds half the level, rounded down. Level 3 gives 1..4 and
    // level 1 gives 0..1, so 3 against 1 can tie at 1 but never lose. The loser enters the fight
    // ill; a tie harms nobody.
    const int a = Rand(static_cast<uint16_t>(sp + 1)) + sp / 2;
    const int b = Rand(static_cast<uint16_t>(st + 1)) + st / 2;
    if (a > b) {
        To(t, 9599, Me());
        To(Me(), 9600, t);
        To(t, 9601, Me());
        Person(t).SetIll(1);
    } else if (a < b) {
        To(Me(), 9602, t);
        To(t, 9603, Me());
        To(Me(), 9604, t);
        GetProtagonist().SetIll(1);
    } else {
        To(Me(), 9605, t);
        To(t, 9606, Me());
        To(Me(), 9607, t);
    }
    End();
    FightTraitor(t, 0);
}

void TraitorStorm(int t) {
    To(Me(), 9609, t);
    // A traitor of strength 90 or less is caught without a counterblow. Above that the protagonist
    // may be hurt.
    if (BlastStrength(t) <= 90) {
        To(t, 9615, Me());
    } else {
        To(t, 9610, Me());
        Talk().Narrate(9611);
        // The chance of injury is one in level + 1: certain at level 0, one in four at level 3.
        const int hurt = Rand(static_cast<uint16_t>(Stratagem(Me()) + 1)) == 0;
        To(Me(), 9612, t);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
        Talk().Narrate(hurt ? 9616 : 9613);
        To(t, hurt ? 9617 : 9614, Me());
        if (hurt) GetProtagonist().SetIll(1);
    }
    End();
    FightTraitor(t, 0);
}

// A direct fight, used after the blast, is encounter 16 whatever the faction. Otherwise the
// faction's residence picks the encounter, and a traitor of another kind is not fought at all.
void FightTraitor(int t, int direct) {
    End();
    int encounter = 16;
    if (!direct) {
        const int kind = Person(t).GetFactionKind();
        if (kind == FACTION_KIND_MERCHANT_HOUSE) encounter = 15;
        else if (kind == FACTION_KIND_WATER_BAND) encounter = 14;
        else return;
    }
    const int won = bRunSceneFight(encounter, t, nullptr);
    // A request raised during the fight takes precedence, so neither ending is played and no
    // result is booked.
    if (ShellBusy()) return;
    if (won) {
        WinOver(t);
    } else {
        To(t, 9624, Me());
        To(Me(), 9625, t);
        g_Shell.RequestGameOver(0, t, 2);
    }
    End();
}

int GetPersonAttackEncounter(int t) {
    CPerson& p = Person(t);
    // The class is tested before the faction, so a person of the upper set gets 39 even when he
    // belongs to a force.
    if (p.IsClassInUpperSet()) return 39;
    switch (p.GetFactionKind()) {
    case FACTION_KIND_FORCE: return 40;
    case FACTION_KIND_MOUNTAIN_BAND: return 45;
    case FACTION_KIND_WATER_BAND: return 46;
    default: return 47;
    }
}

int AttackPersonOnVisit(int person) {
    CPerson& me = GetProtagonist();
    if (!me.HasJob(39)) return 0;
    const int t = me.GetJobTarget();
    // A target that no longer exists closes the job with its own result. The 0 returned lets the
    // visit go on as an ordinary one.
    if (!bIsAnyPersonId(t) || !Person(t).bExists()) {
        me.SetJobResult(JOB_RESULT_TARGET_GONE);
        me.SetJobStatus(3);
        return 0;
    }
    if (t != person) return 0;
    CPerson& target = Person(t);
    target.MeetProtagonist();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(target.GetIntimacy()), 0);
    To(Me(), 9413, t);
    To(t, 9414, Me());
    To(Me(), 9415, t);
    End();
    const int won = bRunSceneFight(GetPersonAttackEncounter(t), t, nullptr);
    if (ShellBusy()) return 1;
    if (won) {
        To(Me(), 9416, t);
        To(t, 9417, Me());
        me.nAddFame(2);
        me.nAddNotoriety(3);
        me.SetJobResult(1);
        target.SetIll(1);
        target.SetAttackExperience(1);
        target.ReduceIntimacy(10);
    } else {
        To(t, 9418, Me());
        To(Me(), 9419, t);
        g_Shell.RequestGameOver(0, t, 2);
    }
    End();
    // The status is set after a win and after a loss; the result is set only by a win.
    me.SetJobStatus(3);
    return 1;
}
