// How the world tells the player about a change: a sound effect and a text in
// the talk window. The world reaches the sound front and the talk window only
// through these, so that tests can follow what the player was told.
#pragma once

enum WorldNoticeKind : int {
    NOTICE_SOUND = 0,   // a: the sound effect
    NOTICE_TALK = 1,    // a: speaker, b: message, c: listener
    NOTICE_TEXT = 2,    // b: the message shown as text
    NOTICE_NOTICE = 3,  // b: the message shown as a notice to the player
};

void WorldSound(int effect);
void WorldTalk(int speaker, int message, int listener);
void WorldText(int message);
void WorldNotice(int message);

// Receives every notice, in order (for tests; none by default).
using WorldNoticeObserver = void (*)(int kind, int a, int b, int c);
void SetWorldNoticeObserver(WorldNoticeObserver observer);
