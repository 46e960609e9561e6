/*
 * Runs a guessing game over eight hiding places during a visit to the order's target. The order
 * and the item's ownership are checked first, then luck decides whether he gets in unnoticed, and
 * skill strikes out wrong places before the menu loop starts. A find hands over the item and
 * completes the order; being caught or interrupted leaves it at status 2, so a later visit starts
 * over with a newly drawn place.
 */
#include "persons/valuable_search.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "worldmap/status_panel.h"

namespace {

constexpr int kPlaces = 8;
constexpr int kCourtNoble = 1014;

const char* const* HidingPlaceLabels() {
    static const char* const labels[kPlaces] = {Big5C("地板下面"), Big5C("屋頂下面"),   Big5C("室內外頭"),
                                                Big5C("室內裡頭"), Big5C("室內最裡頭"), Big5C("夾隙裡"),
                                                Big5C("櫥櫃裡"),   Big5C("壼裡")};
    return labels;
}

// Caught after a wrong guess: the visit ends and a day passes.
void SpendCaughtDay() {
    g_Navigator.EnableSceneControls(0);
    PassDaysWithRequestCheck(1, 1);
    g_Navigator.EnableSceneControls(1);
}

}  // namespace

int SearchValuableOnVisit(int x) {
    const char* const* labels = HidingPlaceLabels();
    CPerson& me = GetProtagonist();
    const int p = Me();
    if ((!me.HasJob(37) && !me.HasJob(66)) || me.bIsJobDone()) return 0;
    const int item = me.GetJobSecondTarget();
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(x), 2);
    if (x != me.GetJobTarget()) return 0;
    CInteractionTalk& talk = InteractionTalk();
    // The item may have changed hands since the order was given. The order then closes as failed,
    // and 0 lets the visit go on.
    if (!bIsValidItemId(item) || GetItemById(item).GetOwner() != x || x == kCourtNoble) {
        talk.Narrate(9394);
        me.SetJobResult(JOB_RESULT_TARGET_GONE);
        me.SetJobStatus(3);
        return 0;
    }
    talk.Say(p, 9383, x);
    const int luck = me.GetLuck();
    // The added 2 keeps entry uncertain even at luck 0: luck 3 draws from five values, and only 0
    // gets him caught.
    if (Rand(static_cast<uint16_t>(luck + 2)) == 0) {
        ISay(9384, x);
        talk.Close();
        return 1;
    }
    ISay(9385, x);
    me.SetJobStatus(2);
    const int h = Rand(kPlaces);
    uint32_t shown[kPlaces];
    for (uint32_t& s : shown) s = 1;
    const int s = me.GetSkillLevel(7);
    // Each skill level removes one wrong place, at most seven, and the true one is never struck
    // out. Skill 3 leaves five choices.
    for (int removed = 0; removed < s && removed < kPlaces - 1;) {
        const int r = Rand(kPlaces);
        if (r != h && shown[r]) {
            shown[r] = 0;
            ++removed;
        }
    }
    talk.Say(p, 9386, x);
    talk.Say(p, 9387, x);
    for (;;) {
        MenuDesc menu;
        InitMenuDesc(&menu, labels, kPlaces, 0x58, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int m = talk.RunMenu(&menu);
        talk.Say(p, 9388, x);
        if (m == h) {
            talk.Sound(121);
            ISay(9389, x);
            talk.Close();
            GiveItemToPerson(item, p, 1);
            talk.ShowItem(item);
            me.SetJobResult(1);
            me.SetJobStatus(3);
            return 1;
        }
        talk.Sound(122);
        talk.Say(p, 9390, x);
        talk.Say(p, 9391, x);
        // The bound is one lower than at entry, so with luck 0 the first wrong guess always ends
        // the search.
        if (Rand(static_cast<uint16_t>(luck + 1)) == 0) {
            ISay(9392, x);
            talk.Close();
            SpendCaughtDay();
            return 1;
        }
        talk.Say(p, 9393, x);
        // An answer outside the menu's range also counts as a wrong guess, but has no entry to
        // remove.
        if (m >= 0 && m < kPlaces) shown[m] = 0;
        AdvanceTimeSteps(1);
        RedrawStatusPanel();
        // A game over, load or quit asked for meanwhile ends the search; the
        // order stays under way.
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) {
            talk.Close();
            return 1;
        }
    }
}
