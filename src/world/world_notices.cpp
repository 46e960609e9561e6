/*
 * Tells the player of changes in the world and, ahead of the sound or window, hands the same data
 * to an observer when one is set. A question is the exception: the observer hears of it after the
 * answer, because the answer is part of the report. Both hooks are globals that start as null and
 * stay in force until they are set again.
 */
#include "world/world_notices.h"

#include "engine/ui_manager.h"
#include "info/item_window.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/ids.h"

namespace {
WorldNoticeObserver g_observer = nullptr;
WorldAnswerSource g_answers = nullptr;

void Tell(int kind, int a, int b, int c) {
    if (g_observer) g_observer(kind, a, b, c);
}
}  // namespace

void SetWorldNoticeObserver(WorldNoticeObserver observer) { g_observer = observer; }
void SetWorldAnswerSource(WorldAnswerSource source) { g_answers = source; }

void WorldSound(int effect, int channel) {
    Tell(NOTICE_SOUND, effect, 0, 0);
    g_GameSound.PlaySE(effect, 0, channel, 0);
}

void WorldTalk(int speaker, int message, int listener) {
    Tell(NOTICE_TALK, speaker, message, listener);
    g_MessageWindow.ShowMessage(speaker, message, listener, 1);
}

void WorldText(int message, const CPoint* point) {
    Tell(NOTICE_TEXT, 0, message, 0);
    g_MessageWindow.ShowTextById(static_cast<MessageId>(message), point, 1);
}

void WorldNotice(int message) {
    Tell(NOTICE_NOTICE, 0, message, 0);
    g_MessageWindow.ShowNoticeToPlayer(static_cast<MessageId>(message));
}

void WorldShowItem(int item) {
    Tell(NOTICE_ITEM, item, 0, 0);
    g_MessageWindow.End();
    // Without a UI manager no item window opens, but the observer has been told and the talk
    // window ended.
    if (GetUiManager()) ShowItemWindow(item, 0, 1280);
}

int WorldAskYesNo(int message) {
    const int yes =
        g_answers ? (g_answers(message) != 0 ? 1 : 0)
                  : (TalkAskYesNoText(g_MessageText.GetText(static_cast<MessageId>(message)), nullptr) != 0 ? 1 : 0);
    Tell(NOTICE_QUESTION, 0, message, yes);
    return yes;
}
