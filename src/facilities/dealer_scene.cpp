/*
 * Carries the dealings that two kinds of dealer have in common, leaving RunMenu and ThrowOut to
 * the derived scene. TalkTo opens the message window around the menu, and the shared steps close
 * it while a table or the haggling game is on screen. A haggle that fails either returns to the
 * caller or ends the visit through LeaveNow.
 */
#include "facilities/dealer_scene.h"

#include "facilities/place_services.h"
#include "info/price_tables.h"
#include "minigames/haggle_rules.h"
#include "minigames/mini_games.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"

CDealerScene::CDealerScene(CPlace& place, int keeper) : m_place(place.GetPlaceId()), m_keeper(keeper) {}

// The cast is unchecked, so the scene must be built on a place that is a town.
CTown& CDealerScene::Town() const { return static_cast<CTown&>(GetPlaceById(m_place)); }

void CDealerScene::Say(int message, int wait) { g_MessageWindow.ShowMessageToPlayer(m_keeper, message, wait); }

void CDealerScene::TalkTo(CPerson& person) {
    if (person.nGetIndex() != m_keeper) return;
    g_MessageWindow.Begin(1792);
    RunMenu();
    g_MessageWindow.End();
}

// The four messages must have consecutive ids from first on. Ids up to lastTown must all be towns
// because of the cast below.
void CDealerScene::SurveyProvince(int first, int lastTown, bool rice) {
    g_MessageText.SetNumberArg(1000, 0);
    Say(first);
    if (g_MessageWindow.AskYesNoToPlayer(m_keeper, first + 1)) {
        Say(first + 2);
        const int province = GetPlaceById(m_place).GetProvince();
        for (int t = FIRST_TOWN; t <= lastTown; ++t) {
            if (GetPlaceById(t).GetProvince() != province) continue;
            auto& town = static_cast<CTown&>(GetPlaceById(t));
            if (rice) town.ResetRicePriceCounter();
            else town.ResetHorsePriceCounter();
        }
        g_MessageWindow.End();
        PayGold(1000);
        if (rice) ShowRicePriceTable(2048, 1, 0);
        else ShowHorsePriceTable(2048, 1, 0);
    } else {
        Say(first + 3);
    }
    g_MessageWindow.Begin(1792);
}

void CDealerScene::LeaveNow() {
    g_ModalClose = 1;
    m_leave = 1;
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

// A result of 1 means u is the agreed price; when accepted at once it is unchanged. After a haggle
// u is already overwritten when the offer is declined, so callers must not use it on 0.
int CDealerScene::bHaggleAtCounter(int n, int& u, int buying, const CounterWords& words) {
    const int answer = AskNegotiateOrAccept(HaggleEntry::GreyedWithoutReckoning);
    if (answer == 1) return 1;
    if (answer != 0) {
        Say(words.cancelled);
        return 0;
    }
    g_MessageWindow.End();
    const int score = PlayTradeHaggle(!buying, m_keeper);
    g_MessageWindow.Begin(1792);
    if (!CheckNoShellRequest()) return 0;
    if (score == 0) {
        ThrowOut(buying);
        return 0;
    }
    u = nHaggledPrice(u, score, !buying);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u * n), 0);
    Say(words.offer, 0);
    if (AskAcceptOrCancel() != 0) {
        Say(words.declined);
        PassDays(1);
        LeaveNow();
        return 0;
    }
    // The skill gain needs both a score of 70 and an accepted deal.
    if (score >= 70) {
        AddProtagonistSkillExperience(13, 1, 1);
        AddProtagonistSkillExperience(11, 1, 1);
    }
    return 1;
}
