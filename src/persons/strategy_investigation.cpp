/*
 * Plays out an order in which the protagonist hides in a castle to learn a faction's strategy.
 * InvestigateStrategy drives it: each stretch passes five days, then rolls for a meeting with
 * guards or for one of three castle scenes, and ReportStrategy closes the order by booking the
 * job's result and status. The scenes share the order backdrop, which they take down while persons
 * talk and put back afterwards. They also share the global message arguments, so an argument has
 * to be set before the line that shows it. A pending shell request ends the order without a
 * report.
 */
#include "persons/strategy_investigation.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "melee/fight.h"
#include "persons/interaction_talk.h"
#include "persons/orders_on_spot.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/region_table.h"

#include <algorithm>

namespace {

constexpr int kGuard = 1073;
constexpr int kCourtier = 1081;
constexpr uint32_t kEavesdropImage = 0x1802D;

CPerson& StrategyInvestigationPerson(int id) { return GetAnyPersonById(id); }
int ShellBusy() { return g_Shell.nGetRequestCode() != REQUEST_NONE; }
CInteractionTalk& Talk() { return InteractionTalk(); }
void To(int speaker, MessageId id, int listener) { Talk().Say(speaker, id, listener); }
void Alone(MessageId id) { Talk().Say(Me(), id, PERSON_NONE); }
void End() { Talk().Close(); }
// Looked up afresh on each call, so if the holder changes while days pass, the later scenes are
// played with the new one.
int Holder(int castle) { return GetPlaceById(castle).GetHolderId(); }
// Skill 7 counts twice in this order: in the roll to slip past the guards and in the answer to a
// lord who senses the spy.
int Stratagem() { return GetProtagonist().GetSkillLevel(7); }

// The order is fixed by LordSensesSpy, which picks the margin and the sound by the menu index. The
// array is static because the caller keeps the pointer after the return.
const char* const* VerminLabels() {
    static const char* const labels[3] = {Big5C("鼠"), Big5C("貓"), Big5C("蟑螂")};
    return labels;
}

// A stretch of five days hidden in the castle; 0 when a shell request came.
int HideFiveDays() {
    // The scene controls are off only while the days pass. They go on again before the request is
    // tested, so both results leave them enabled.
    g_Navigator.EnableSceneControls(0);
    PassDaysWithRequestCheck(5, 1);
    g_Navigator.EnableSceneControls(1);
    return ShellBusy() ? 0 : 1;
}

}  // namespace

// Of the ten rolls, 0 ends the hiding early, 1 to 4 bring the guards, and 5 to 9 lead to one of
// three scenes with equal chance. The court scene is seen more often than that split suggests,
// because EavesdropInCastle ends with it and LordSensesSpy falls back on it for a weak holder.
void InvestigateStrategy(int castle) {
    CreateOrderBackdrop();
    ShowOrderBackdrop();
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(castle), 0);
    To(Me(), 9486, PERSON_NONE);
    End();
    To(Me(), 9488, Holder(castle));
    End();
    for (int stretch = 0; stretch < 4; ++stretch) {
        // A request while hiding (game over, a load) ends everything unbooked.
        if (!HideFiveDays()) return DestroyOrderBackdrop();
        const int r = Rand(10);
        // Leaves the loop, not the method: the report still follows, only after fewer days.
        if (r == 0) break;
        if (r <= 4) {
            MeetCastleGuards(castle);
            // A lost fight against the guards asks for game over, and this test then keeps the
            // report from being played and booked.
            if (ShellBusy()) return DestroyOrderBackdrop();
            continue;
        }
        switch (Rand(3)) {
        case 0: EavesdropInCastle(castle); break;
        case 1: LordSensesSpy(castle); break;
        default: CastleCourtScene(castle); break;
        }
    }
    ReportStrategy();
    DestroyOrderBackdrop();
}

// Before the strategy is told it is checked against the present world, and a strategy whose target
// has lapsed is reset to 0 in the faction itself, not just in the talk.
void ReportStrategy() {
    CPerson& me = GetProtagonist();
    CFaction& f = GetFactionById(me.GetJobTarget());
    const int fid = f.nGetIndex();
    const int head = f.GetHeadId();
    const int t = f.GetStrategyTarget();
    const int k = f.GetStrategy();
    int stale = -1;
    // Strategy 2 aims at a place, so its owner is the faction to test; strategy 3 holds the
    // faction directly. The same number in the target field therefore means different things, and
    // the two must not be mixed.
    if (k == 2) stale = bIsValidPlaceId(t) ? GetPlaceById(t).GetOwnerFactionId() : FACTION_NONE;
    if (k == 3) stale = t;
    if (k == 2 || k == 3) {
        // The target has lapsed when the faction now owns it itself, when nobody valid owns it, or
        // when the faction aimed at is no longer active.
        if (stale == fid || !bIsValidFactionId(stale) || !GetFactionById(stale).IsActive()) f.SetStrategy(0);
    }
    To(head, 9489, Me());
    End();
    HideOrderBackdrop();
    // Read again after the possible reset, so that a dropped strategy is told as 0 and its old
    // target is not put into the message.
    const int now = f.GetStrategy();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(now), 0);
    if (now == 2) g_MessageText.SetPlaceArg(static_cast<uint32_t>(t), 0);
    if (now == 3) g_MessageText.SetAffiliationArg(static_cast<uint32_t>(t), 0);
    To(head, 9491, kCourtier);
    To(kCourtier, 9492, head);
    To(head, 9493, kCourtier);
    To(Me(), 9494, head);
    End();
    AddProtagonistSkillExperience(7, 7, 1);
    me.SetJobResult(1);
    me.SetJobStatus(3);
}

// The skill roll decides whether he stays hidden; if he fails, luck decides between a fight and
// talking his way out. With skill 2 and a castle of scale 12 the roll gives 2 to 4 and must exceed
// 3, so one try in three succeeds.
void MeetCastleGuards(int castle) {
    const int s = Stratagem();
    const int scale = GetPlaceById(castle).GetScale();
    Alone(9495);
    if (Rand(static_cast<uint16_t>(s + 1)) + s > scale / 4) {
        To(kGuard, 9506, PERSON_NONE);
        Talk().Narrate(9507);
        Talk().Narrate(9507);
        // Luck lowers the chance of a fight by ten points a step: luck 3 gives 50 percent, luck 8
        // gives none.
        Alone(9508);
    } else if (Chance(static_cast<uint32_t>((8 - GetProtagonist().GetLuck()) * 10))) {
        To(kGuard, 9496, Me());
        End();
        const int won = bRunSceneFight(59, kGuard, nullptr);
        // The talk was closed before the fight, so leaving here on a request leaves no window of
        // this scene open.
        if (ShellBusy()) return;
        if (won) {
            To(Me(), 9497, kGuard);
        } else {
            To(kGuard, 9498, Me());
            To(Me(), 9499, kGuard);
            g_Shell.RequestGameOver(0, kGuard, 2);
        }
    } else {
        To(kGuard, 9500, Me());
        To(Me(), 9501, kGuard);
        To(kGuard, 9502, Me());
        To(Me(), 9503, kGuard);
        Talk().Narrate(9504);
        Alone(9505);
    }
    End();
}

// Tests whether scene r fits the holder and picks who appears in it. Note that b comes before a in
// the parameters. Scenes 3 and 5 need only enough fame and leave both at none, and scene 6 hands
// an item id back through a, not a person.
int FindEavesdropScene(int castle, int r, int* b, int* a) {
    *a = PERSON_NONE;
    *b = PERSON_NONE;
    const int h = Holder(castle);
    if (!bIsAnyPersonId(h)) return 0;
    CPerson& holder = StrategyInvestigationPerson(h);
    switch (r) {
    case 0: {
        // The spouse is kept in the officer's record, so a holder outside the officer range must
        // be turned away before the lookup.
        if (holder.bIsWoman() || h >= OFFICER_COUNT) return 0;
        const int spouse = GetOfficerById(h).GetSpouseId();
        if (!bIsAnyPersonId(spouse)) return 0;
        *a = spouse;
        return 1;
    }
    case 1: {
        if (holder.bIsWoman() || holder.GetGreed() != 0 || holder.GetTrait16() != 0) return 0;
        // Never the protagonist's own wife, whoever the holder is.
        const int mySpouse = bIsOfficerId(Me()) ? GetOfficerById(Me()).GetSpouseId() : PERSON_NONE;
        // Draws from the ten ids 1047 to 1056. The redraw comes to an end because at most one of
        // the ten is excluded.
        int pick = 1047 + Rand(10);
        while (pick == mySpouse) pick = 1047 + Rand(10);
        *a = pick;
        return 1;
    }
    case 2: {
        int regions[15];
        int n = 0;
        for (int i = 0; i < 15; ++i)
            if (GetRegionByIndex(i).GetRulerFactionId() == holder.GetFactionId()) regions[n++] = i;
        // Without a region of the holder's faction there is nothing to draw from, and the draw
        // below needs at least one entry.
        if (n == 0) return 0;
        const int guild = GetRegionByIndex(regions[Rand(static_cast<uint16_t>(n))]).GetGuildFactionId();
        *a = bIsValidFactionId(guild) ? GetFactionById(guild).GetHeadId() : PERSON_NONE;
        return 1;
    }
    case 3: return GetProtagonist().GetFame() > 70 ? 1 : 0;
    case 4: {
        uint32_t ids[PERSON_COUNT];
        const int n = QueryOfficers(ids, 0x4000A000u, nullptr, holder.GetFactionId(), castle);
        if (n < 2) return 0;
        *a = static_cast<int>(ids[0]);
        *b = static_cast<int>(ids[1]);
        return 1;
    }
    case 5: return GetProtagonist().GetFame() > 20 ? 1 : 0;
    case 6: {
        uint32_t ids[ITEM_COUNT];
        const int n = QueryItems(ids, 0, 0x400000u, nullptr, h);
        if (n < 1) return 0;
        *a = static_cast<int>(ids[Rand(static_cast<uint16_t>(n))]);
        return 1;
    }
    default: return 0;
    }
}

namespace {

// The caller keeps the window between the two calls: showing stores a new one in the pointer,
// hiding needs the same pointer back to free it. Hiding with a null pointer does nothing.
void EavesdroppingPicture(int show, CPictureWindow*& window) {
    CUpdateScope update;
    if (show) {
        window = new CPictureWindow;
        window->LoadImage(CPoint{0, 0}, 1776, kEavesdropImage, nullptr, 0);
        window->Attach();
        TransIris(1, 1);
    } else if (window) {
        window->Detach();
        DeleteWindow(window);
        TransIris(0, 1);
    }
}

// Speaks the scene that FindEavesdropScene approved, with the same r, a and b. The default branch
// is scene 6, where a is the item named in the talk. Scene 4 closes its own talk because its
// picture has to go afterwards; the others leave that to the caller.
void PlayEavesdropScene(int r, int h, int a, int b) {
    switch (r) {
    case 0:
        To(a, 9509, h);
        To(h, 9510, a);
        To(Me(), 9490, h);
        break;
    case 1:
        To(a, 9511, h);
        To(h, 9512, a);
        To(Me(), 9513, h);
        break;
    case 2:
        To(a, 9514, h);
        To(h, 9515, a);
        To(Me(), 9490, h);
        break;
    case 3:
        To(kCourtier, 9516, h);
        To(h, 9517, kCourtier);
        To(kCourtier, 9518, h);
        To(h, 9519, kCourtier);
        To(kCourtier, 9520, h);
        Talk().Narrate(9521);
        To(h, 9522, kCourtier);
        To(Me(), 9523, h);
        break;
    case 4: {
        CPictureWindow* picture = nullptr;
        EavesdroppingPicture(1, picture);
        To(h, 9524, a);
        To(a, 9525, h);
        To(b, 9526, h);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(b), 2);
        To(h, 9527, a);
        To(Me(), 9490, h);
        End();
        EavesdroppingPicture(0, picture);
        break;
    }
    case 5:
        To(kCourtier, 9528, Me());
        To(h, 9529, Me());
        To(Me(), 9490, h);
        break;
    default:
        g_MessageText.SetItemArg(static_cast<uint32_t>(a), 0);
        To(h, 9532, Me());
        To(Me(), 9533, h);
        To(h, 9534, Me());
        To(Me(), 9535, h);
        break;
    }
}

}  // namespace

void EavesdropInCastle(int castle) {
    const int r = Rand(7);
    int a = PERSON_NONE, b = PERSON_NONE;
    if (FindEavesdropScene(castle, r, &b, &a)) {
        // Scene 4 brings its own picture and leaves the backdrop standing beneath it, so hiding
        // and showing are both skipped for it.
        if (r != 4) HideOrderBackdrop();
        PlayEavesdropScene(r, Holder(castle), a, b);
        if (r != 4) {
            End();
            ShowOrderBackdrop();
        }
    }
    CastleCourtScene(castle);
}

// Only a holder with more than 70 in ability 1 notices the spy; otherwise the visit becomes a
// court scene. The player picks an animal to imitate, and failing costs health but does not end
// the order.
void LordSensesSpy(int castle) {
    const int h = Holder(castle);
    const int might = StrategyInvestigationPerson(h).nGetAbility(1);
    if (might <= 70) return CastleCourtScene(castle);
    const char* const* labels = VerminLabels();
    HideOrderBackdrop();
    To(h, 9536, Me());
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 3, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int m = Talk().AskMenu(&menu, Me(), 9537, h);
    // With skill 3, c is 60. Against a might of 80 the first answer needs more than 85 and the
    // second more than 80, which their rolls cannot reach, while the third needs more than 70 and
    // succeeds on 11 to 14, four cases of fifteen. A cancelled menu matches no answer and fails.
    const int c = 15 * (Stratagem() + 1);
    bool passed = false;
    if (m == 0) passed = Rand(25) + c > might + 5;
    else if (m == 1) passed = Rand(20) + c > might;
    else if (m == 2) passed = Rand(15) + c > might - 10;
    if (passed) {
        if (m == 2) Talk().Narrate(9538);
        else Talk().Sound(m == 1 ? 13 : 12);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(m + 1), 0);
        To(h, 9539, Me());
        End();
        ShowOrderBackdrop();
        return;
    }
    To(h, 9540, Me());
    End();
    ShowOrderBackdrop();
    To(Me(), 9541, h);
    End();
    const int health = GetProtagonist().nGetHealth();
    // A might of 80 costs 16 to 25 health. The cap at health less one keeps him alive, so this
    // scene does not have to deal with a death.
    ReduceProtagonistHealth(std::min(might / 5 + Rand(10), health - 1));
}

// Seven scenes with equal chance. Five are talk alone, one yields gold, and in the last he only
// speaks to himself.
void CastleCourtScene(int castle) {
    const int h = Holder(castle);
    HideOrderBackdrop();
    switch (Rand(7)) {
    case 0:
        To(1071, 9542, h);
        To(h, 9543, 1071);
        Talk().Narrate(9544);
        To(1071, 9545, h);
        To(Me(), 9546, h);
        break;
    case 1:
        To(kCourtier, 9548, h);
        To(h, 9549, kCourtier);
        To(kCourtier, 9550, h);
        To(h, 9551, kCourtier);
        To(kCourtier, 9552, h);
        To(Me(), 9553, h);
        break;
    case 2:
        To(h, 9554, kCourtier);
        To(kCourtier, 9555, h);
        To(h, 9556, kCourtier);
        To(kCourtier, 9557, h);
        To(Me(), 9558, h);
        break;
    case 3:
        To(1059, 9559, h);
        To(h, 9560, 1059);
        To(1059, 9561, h);
        To(h, 9562, 1059);
        To(Me(), 9563, h);
        break;
    case 4:
        To(1089, 9564, h);
        To(h, 9565, 1089);
        To(1089, 9566, h);
        To(h, 9567, 1089);
        To(Me(), 9568, h);
        break;
    case 5: {
        const int scale = GetPlaceById(castle).GetScale();
        // With scale 20 and luck 2 this is 60 plus 0 to 19, so 60 to 79 gold; even luck 0 gives at
        // least the scale.
        const int g = Rand(static_cast<uint16_t>(scale)) + (GetProtagonist().GetLuck() + 1) * scale;
        Alone(9569);
        Alone(9570);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(g), 0);
        Talk().Narrate(9571);
        ReceiveGold(g);
        break;
    }
    default:
        Alone(9572);
        Alone(9573);
        Alone(9574);
        break;
    }
    End();
    ShowOrderBackdrop();
}
