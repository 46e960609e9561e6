#include "world/world_notices.h"

#include "ui/message_window.h"
#include "world/ids.h"

namespace {
WorldNoticeObserver g_observer = nullptr;

void Tell(int kind, int a, int b, int c) {
    if (g_observer) g_observer(kind, a, b, c);
}
}  // namespace

void SetWorldNoticeObserver(WorldNoticeObserver observer) { g_observer = observer; }

// The sound front has no effect channels yet: the effect is only reported.
void WorldSound(int effect) { Tell(NOTICE_SOUND, effect, 0, 0); }

void WorldTalk(int speaker, int message, int listener) {
    Tell(NOTICE_TALK, speaker, message, listener);
    g_MessageWindow.ShowMessage(speaker, message, listener, 1);
}

void WorldText(int message) {
    Tell(NOTICE_TEXT, 0, message, 0);
    g_MessageWindow.ShowTextById(static_cast<MessageId>(message), nullptr, 1);
}

void WorldNotice(int message) {
    Tell(NOTICE_NOTICE, 0, message, 0);
    g_MessageWindow.ShowNoticeToPlayer(static_cast<MessageId>(message));
}
