// The modal loop: every screen, dialog, menu and question waits for its
// answer in RunModal. Loops nest; each level keeps its own result and close
// request, and the outer level's pair comes back when the inner one returns.
#pragma once

#include <cstdint>
#include <span>

class CControl;
class CWindow;
struct UiEventRecord;

// The innermost level's result; -1 while none has been chosen.
extern int32_t g_ModalResult;
// The innermost level's close request.
extern uint32_t g_ModalClose;
// While set as a level ends, it waits for the input to be released first.
extern uint32_t g_ModalWaitRelease;
// Outer levels saved.
extern uint32_t g_ModalDepth;

// Runs one level over the current screen layer until a result other than -1
// is written or the close flag is raised; returns the result (-1 when closed
// without one).
int32_t RunModal();
// One pass of a screen's own input loop: two message pumps and one poll of
// the input; true when any of them found something to do.
bool bPumpAndPoll();
// The idle part of such a loop when a pass found nothing to do: waits for
// input or the next frame without looking at the buttons, so that a press
// released before the next poll is still that poll's click.
void IdleUntilInputOrFrame();
// Passes until `flag` is set; an idle pass waits for input or the next
// frame, so that waiting for the player holds no core.
void PumpUntilSet(const int& flag);
// Raises the close flag; the right-click operation of cancellable dialogs.
int RequestModalClose(UiEventRecord& ev);
// Moves the window with the mouse while the left button is held, kept on the
// screen, and presents each step. The followers move with it and keep their
// places beside it; the step is held so that all of them stay on the screen.
// Returns the last left-button state (0).
int DragWindowWithMouse(CWindow* window, std::span<CWindow* const> followers = {});
// Drags the window when the event is a left click on its own background
// (the event's result is the window's own command id).
void DragIfOwnCommand(CControl* window, UiEventRecord& ev);
