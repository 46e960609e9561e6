// How the world tells the player about a change: a sound effect and a text in
// the talk window. The world reaches the sound front and the talk window only
// through these, so that tests can follow what the player was told.
#pragma once

struct CPoint;

enum WorldNoticeKind : int {
    NOTICE_SOUND = 0,     // a: the sound effect
    NOTICE_TALK = 1,      // a: speaker, b: message, c: listener
    NOTICE_TEXT = 2,      // b: the message shown as text
    NOTICE_NOTICE = 3,    // b: the message shown as a notice to the player
    NOTICE_QUESTION = 4,  // b: the message put to the player as a yes/no question; c: the answer
    NOTICE_ITEM = 5,      // a: the item shown in its window
};

void WorldSound(int effect, int channel = 1);
void WorldTalk(int speaker, int message, int listener);
// The text stands at the point (-1: centred on that axis), or in the
// talk window's own place without one.
void WorldText(int message, const CPoint* point = nullptr);
void WorldNotice(int message);
// Closes the talk window and shows the item in its window until the player
// closes it (nothing to wait for without a screen).
void WorldShowItem(int item);
// Puts the text of the message to the player as a yes/no question; 1 yes.
int WorldAskYesNo(int message);

// Answers the world's yes/no questions in place of the player (tests and
// runs without a screen); null gives the question to the talk window.
using WorldAnswerSource = int (*)(int message);
void SetWorldAnswerSource(WorldAnswerSource source);

// Receives every notice, in order (for tests; none by default).
using WorldNoticeObserver = void (*)(int kind, int a, int b, int c);
void SetWorldNoticeObserver(WorldNoticeObserver observer);
