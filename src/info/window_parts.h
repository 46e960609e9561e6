// What the information windows share in building and tearing down their
// parts: owned picture windows and the text buttons of a container.
#pragma once

#include "engine/controls.h"
#include "engine/geometry.h"
#include "engine/list.h"

#include <cstdint>

class CPictureWindow;
class CSurface;
class CTextButton;

// Detaches, resets and deletes an owned window; harmless on null.
template <typename T>
void DeleteOwnedWindow(T*& w) {
    if (!w) return;
    w->Detach();
    w->Reset();
    delete static_cast<CListElement*>(w);
    w = nullptr;
}

// A shown text button of the container (null when it cannot be made).
CTextButton* AddTextButton(CContainer& window, uint32_t command, uint32_t style, const char* label, const CRect& rect,
                           uint32_t z);
// Shows the button held down (a tab or page that is chosen) or let go.
void ShowButtonLatched(CTextButton* button, bool on);
// Unlinks and deletes the button; harmless on null.
void RemoveTextButton(CContainer& window, CTextButton*& button);

// Closes the modal sheet the event came to, with the interface's closing
// sound (its close button or a right click).
void CloseSheetWithSound(UiEventRecord& ev);
// A right click on the panel closes the modal loop with the closing sound and
// is swallowed; 0 when the click is not the panel's.
int ClosePanelOnRightClick(CContainer& panel, UiEventRecord& ev);
// Ends the modal loop with the event's command as its result, after `sound`.
void EndModalWithCommand(UiEventRecord& ev, int sound);

// A blank RGB555 child picture of the owner at `r` inside it, keyed with
// 0x8000 and cleared, attached but not yet shown; null when it cannot be made.
CPictureWindow* NewKeyedChildWindow(CContainer& owner, const CRect& r, uint32_t z);
// Hides, resets and deletes a child picture inside one drawing bracket;
// harmless on null.
void DeleteChildWindow(CPictureWindow*& window);
// The mouse relative to the window's corner; false without an interface.
bool MouseInWindow(CContainer& window, CPoint& at);
// Puts the highlight bar (barH high) in the middle of row `row` of the rows
// of rowH pixels from (x, top) and shows it; a negative row hides it.
void PlaceRowHighlight(CPictureWindow* bar, int row, int x, int top, int rowH, int barH);
// The row of rowH pixels under the point within the rows' rectangle, or -1.
int RowUnder(const CPoint& p, const CRect& rows, int rowH);
// Takes the container's own background off it, detaches the container and
// frees the surface; harmless on a null surface.
void ReleaseContainerSurface(CContainer& window, CSurface*& surface);
