/*
 * Frees the child window before the frame and clears its pointer, so a repeated call skips it.
 */
#include "worldmap/army_info_panel.h"

#include "engine/window.h"

void CArmyInfoPanel::Destroy() {
    if (child) {
        child->Detach();
        child->Reset();
        delete static_cast<CListElement*>(child);
        child = nullptr;
    }
    CPanelFrame::Destroy();
}
