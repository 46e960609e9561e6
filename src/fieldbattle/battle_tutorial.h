// The tutorial battle of the guided start: a fixed field battle (kind 14)
// whose every unit action is dictated by a script, while the teachers talk
// the player through the battle screen. The script is a constant array of
// words read by a small interpreter; the battle asks it at four points of
// the turn flow.
#pragma once

#include "engine/geometry.h"

#include <cstdint>
#include <memory>

class CSurface;
class CWindow;

// Where the battle asks the script.
enum TutorialEvent : int {
    TUTORIAL_NEXT_UNIT = 0,     // the main loop asks which unit acts next
    TUTORIAL_CHOOSE_ORDER = 1,  // a unit's order is being chosen
    TUTORIAL_CARRY_OUT = 2,     // the chosen order is about to be carried out
    TUTORIAL_TACTIC_LIST = 3,   // the tactic list is on screen as a demonstration
};

// The instructions of the script (opcode values as stored in the words).
enum TutorialOp : int32_t {
    TOP_SAY = 0,           // speaker, message, listener
    TOP_LINE = 1,          // message (the stored speaker and listener)
    TOP_ACT = 2,           // side, unit: wait for event 0
    TOP_ORDER = 3,         // order, x, y: wait for event 1
    TOP_MENU_ORDER = 4,    // order, x, y: wait for event 1, shown through the command menu
    TOP_LIST_CLOSES = 5,   // wait for event 3
    TOP_TACTIC = 6,        // tactic for a following order 12
    TOP_CARRY_OUT = 7,     // wait for event 2
    TOP_BLINK = 8,         // side, unit (5: the whole side)
    TOP_CENTRE_CELL = 9,   // x, y
    TOP_CENTRE_UNIT = 10,  // side, unit
    TOP_PANEL = 11,        // side, unit: the unit's panel, then a click
    TOP_PANEL_CLOSE = 12,
    TOP_POINTER_SHOW = 13,
    TOP_POINTER_HIDE = 14,
    TOP_POINT_CELL = 15,  // x, y
    TOP_POINT_UNIT = 16,  // side, unit
    TOP_CLICK = 17,       // the pointer clicks the cell under it
    TOP_END = 18,
};

// The operand words that follow an opcode (0 for an unknown one).
int TutorialOperandCount(int32_t op);
// The script and its length in words.
const int32_t* GetTutorialScript();
int GetTutorialScriptWords();
// The instructions of a script of `words` words.
int CountTutorialInstructions(const int32_t* script, int words);

class CBattleTutorialPlayer {
public:
    // The player runs the script from its first word; `words` bounds it.
    CBattleTutorialPlayer();
    CBattleTutorialPlayer(const int32_t* script, int words);
    ~CBattleTutorialPlayer();
    CBattleTutorialPlayer(const CBattleTutorialPlayer&) = delete;
    CBattleTutorialPlayer& operator=(const CBattleTutorialPlayer&) = delete;

    // Runs the script up to the next wait: the wait's opcode when it waits
    // for `event`, 18 at the end. A wait for another event stays where it is
    // (logged) and answers 0, so its operands are never run as opcodes.
    int nRunUntilWait(int event);
    // 1 when the word at the instruction pointer is the end.
    int IsAtEnd() const;

    int GetUnitSide() const { return m_unitSide; }
    int GetUnitIndex() const { return m_unitIndex; }
    int GetOrder() const { return m_order; }
    int GetTactic() const { return m_tactic; }
    int GetTargetX() const { return m_targetX; }
    int GetTargetY() const { return m_targetY; }
    int GetSpeaker() const { return m_speaker; }
    int GetListener() const { return m_listener; }
    CPoint GetPointerPosition() const { return m_pointerAt; }
    const CWindow* PointerWindow() const { return m_pointerWindow.get(); }
    // Words read so far (the instruction pointer).
    int GetPosition() const { return m_ip; }

private:
    int32_t Word(int at) const { return at >= 0 && at < m_words ? m_script[at] : TOP_END; }
    void ShowPointer();
    void HidePointer();
    void MovePointerTo(CPoint to);
    void PlacePointer(CPoint at);

    const int32_t* m_script = nullptr;
    int m_words = 0;
    int m_ip = 0;
    int m_speaker = 1101;
    int m_listener = 1101;
    int m_unitSide = 6;
    int m_unitIndex = 5;
    int m_order = 14;
    int m_tactic = 61;
    int m_targetX = -1, m_targetY = -1;
    std::unique_ptr<CSurface> m_pointerPicture;
    std::unique_ptr<CWindow> m_pointerWindow;
    CPoint m_pointerAt;
};

// The script player of the running tutorial battle; null otherwise.
CBattleTutorialPlayer* GetBattleTutorialPlayer();

// The five armies of the tutorial in records 5..24 (out: their indices, -1
// for none); 1 when all five were formed.
int CreateTutorialArmies(int armies[5]);
// The whole tutorial battle: scenario 3, the opening talk, the armies, the
// scripted battle and the armies disbanded again.
void RunTutorialBattle();

// The labels the tutorial gives persons 516 and 517 (Big5, at most 8 bytes).
const char* TutorialFamilyName();
const char* TutorialGivenName(int second);
