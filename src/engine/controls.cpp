/*
 * Carries clicks and wheel steps down nested containers to the control under the pointer, and the
 * command id of the taker back up. A container shifts the event into its own frame, offers it to
 * its children from the topmost down, and passes it to OnEvent of a child container that took it.
 * The child list is kept sorted by z-order: input searches it backwards, refreshing walks it
 * forwards. Focus, hover and the mouse origin belong to the shared UI manager, which is told when
 * windows attach, detach, show or hide; without a manager those steps are skipped.
 */
#include "engine/controls.h"

#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"

namespace {

// Sets the mouse origin for the length of a scope and puts the old one back.
class OriginScope {
public:
    // Route nests and returns early on a miss, so restoring in the destructor gives the caller its
    // origin back on each way out.
    OriginScope() : ui_(GetUiManager()) {
        if (ui_) saved_ = ui_->mouse.mouseOrigin;
    }
    ~OriginScope() {
        if (ui_) ui_->mouse.mouseOrigin = saved_;
    }
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

private:
    CUiManager* ui_;
    CPoint saved_;
};

void BeginUpdate() {
    if (CScreenBuffer* sb = GetScreenBuffer()) sb->BeginUpdate();
}

void EndUpdate() {
    if (CScreenBuffer* sb = GetScreenBuffer()) sb->EndUpdate();
}

}  // namespace

// ------------------------------------------------------------------- CControl

CControl::CControl(uint32_t id, uint32_t z, const CRect& rect, CNode* parent) { Create(id, z, rect, parent); }

CControl::~CControl() {
    // A control destroyed while listed leaves its container's list, and the
    // UI manager forgets it as hover window or focus holder.
    if (auto* owner = dynamic_cast<CContainer*>(parent)) owner->Unlink(this);
    if (CUiManager* ui = GetUiManager()) ui->ForgetWindow(this);
}

// The links are cleared without mending the neighbours, so the control must not be in a
// container's list at this point.
void CControl::Create(uint32_t id, uint32_t z, const CRect& rect, CNode* newParent) {
    prevSibling = nextSibling = nullptr;
    commandId = id;
    Init(z, rect, newParent, 255);
}

int CControl::IsInputWindow() { return 1; }

int CControl::Attach() {
    int r = CWindow::Attach();
    // Comes after the base call, once the tree has changed, because the window under a resting
    // pointer may now be another.
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
    return r;
}

int CControl::Detach() {
    int r = CWindow::Detach();
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
    return r;
}

void CControl::SetOwner(CContainer* owner) { SetParent(owner); }

// Pixels count only for a kWinSolidHit window with a surface; otherwise the rect alone decides.
// With p.x = 105, origin.x = 100 and sourceRect.x = 32 the pixel tested is at x = 37. A key pixel,
// or a zero-alpha one where the surface has no key, is a miss, so Route goes on to the controls
// below.
int CControl::HitTestIn(const CRect& rect, const CPoint& p, const CPoint& origin) {
    if (!PointInRect(p, rect)) return 0;
    if (!(flags & kWinSolidHit) || !surface) return 1;
    CPoint px{p.x - origin.x + sourceRect.x, p.y - origin.y + sourceRect.y};
    if (surface->HasKey()) return surface->bIsKeyPixel(px) ? 0 : 1;
    return surface->bIsAlphaZeroAt(px) ? 0 : 1;
}

void CControl::CControlCreate(uint32_t id, uint32_t z, const CRect& rect, CNode* parent) {
    CWindow::Reset();
    Create(id, z, rect, parent);
}

// The point is in the parent's frame, hence the control's own x and y as origin; CContainer's
// version expects a point already in its own frame.
int CControl::HitTest(const CPoint& p) { return HitTestIn(GetRect(), p, CPoint{x, y}); }

int CControl::TakeIfHit(UiEventRecord& ev) {
    if (!bIsEnabled() || !HitTest(CPoint{ev.x, ev.y})) return 0;
    ev.result = static_cast<int32_t>(commandId);
    return 1;
}

int CControl::OnLeftClick(UiEventRecord& ev) { return TakeIfHit(ev); }

int CControl::OnRightClick(UiEventRecord& ev) { return TakeIfHit(ev); }

int CControl::OnKey(UiEventRecord&) { return 0; }

int CControl::OnWheel(UiEventRecord& ev) { return TakeIfHit(ev); }

// Makes no hit test: being enabled is enough to take the event.
int CControl::OnMouseEnter(UiEventRecord& ev) {
    if (!bIsEnabled()) return 0;
    ev.result = static_cast<int32_t>(commandId);
    return 1;
}

// The qualified call skips virtual dispatch, so a class that overrides only OnMouseEnter keeps
// this behaviour on leaving.
int CControl::OnMouseLeave(UiEventRecord& ev) { return CControl::OnMouseEnter(ev); }

void CControl::Refresh() {}

// ----------------------------------------------------------------- CContainer

CContainer::CContainer(uint32_t id, uint32_t z, const CRect& rect, CNode* parent, int modal) {
    Create(id, z, rect, parent, modal);
}

CContainer::~CContainer() {
    for (CControl* c = firstChild; c;) {
        // Read before the links are cleared, since the walk depends on them.
        CControl* next = c->nextSibling;
        c->prevSibling = c->nextSibling = nullptr;
        c = next;
    }
    firstChild = lastChild = nullptr;
}

void CContainer::Create(uint32_t id, uint32_t z, const CRect& rect, CNode* newParent, int modal) {
    commandId = id;
    if (modal) flags |= kWinModal;
    else flags &= ~kWinModal;
    Init(z, rect, newParent, 255);
}

int CContainer::IsContainer() { return 1; }

void CContainer::SetOpacity(uint8_t value) {
    CWindow::SetOpacity(value);
    for (CControl* c = firstChild; c; c = c->nextSibling) c->SetOpacity(value);
}

int CContainer::HitTest(const CPoint& p) { return HitTestIn(CRect(0, 0, w, h), p, CPoint{0, 0}); }

// Compares addresses without reading the child, so null gives false; Unlink relies on this.
bool CContainer::HasChild(const CControl* child) const {
    for (const CControl* c = firstChild; c; c = c->nextSibling)
        if (c == child) return true;
    return false;
}

// Among equal z-orders the newcomer goes last: into 10, 20, 20 a new 20 goes at the end and a 15
// between 10 and 20. Adding a child already listed here moves it to the place its present zOrder
// calls for.
void CContainer::AddChild(CControl* child) {
    if (!child) return;
    // A child listed elsewhere leaves that list first.
    if (auto* old = dynamic_cast<CContainer*>(child->parent)) old->Unlink(child);
    Unlink(child);
    child->SetOwner(this);
    child->prevSibling = child->nextSibling = nullptr;
    if (!firstChild) {
        firstChild = lastChild = child;
    } else if (child->zOrder < firstChild->zOrder) {
        child->nextSibling = firstChild;
        firstChild->prevSibling = child;
        firstChild = child;
    } else {
        // The walk back needs no null check: the branch above has ruled out a child below
        // firstChild, so it stops there at the latest.
        CControl* after = lastChild;
        while (after->zOrder > child->zOrder) after = after->prevSibling;
        child->prevSibling = after;
        child->nextSibling = after->nextSibling;
        if (after->nextSibling) after->nextSibling->prevSibling = child;
        else lastChild = child;
        after->nextSibling = child;
    }
}

// Mends the list only and leaves the child's parent as it is; RemoveChild clears the owner too.
void CContainer::Unlink(CControl* child) {
    if (!HasChild(child)) return;
    if (child->prevSibling) child->prevSibling->nextSibling = child->nextSibling;
    else firstChild = child->nextSibling;
    if (child->nextSibling) child->nextSibling->prevSibling = child->prevSibling;
    else lastChild = child->prevSibling;
    child->prevSibling = child->nextSibling = nullptr;
}

void CContainer::RemoveChild(CControl* child) {
    if (!firstChild || !HasChild(child)) return;
    Unlink(child);
    child->SetOwner(nullptr);
}

void CContainer::TakeFocusIfShown() {
    if (bIsAttached() && bIsVisible() && bIsEnabled())
        if (CUiManager* ui = GetUiManager()) ui->SetFocus(this);
}

void CContainer::DeliverEvent(UiEventRecord& ev) {
    if (!bIsInCurrentLayer() || !bIsEnabled()) return;
    OriginScope origin;
    SetAsMouseOrigin();
    OnEvent(ev);
}

void CContainer::Refresh() {
    OriginScope origin;
    SetAsMouseOrigin();
    BeginUpdate();
    // Ascending z-order, so a higher control is refreshed after the ones it may overlap.
    for (CControl* c = firstChild; c; c = c->nextSibling) c->Refresh();
    EndUpdate();
}

// A hit returns 1 even if no child takes the event; ev.result is then this container's own id. A
// click at (130, 80) on a container at (100, 50) becomes (30, 30), and a child container at (20,
// 10) makes that (10, 20). After a hit the coordinates stay shifted. This container's own OnEvent
// is left to the caller, as the parent's Route does for a taker.
int CContainer::Route(UiEventRecord& ev, Offer offer) {
    if (!bIsInCurrentLayer() || !bIsEnabled()) return 0;
    OriginScope origin;
    SetAsMouseOrigin();
    ev.x -= x;
    ev.y -= y;
    if (!HitTest(CPoint{ev.x, ev.y})) {
        // A miss must undo the shift, because the parent offers the same record to its next child.
        ev.x += x;
        ev.y += y;
        return 0;
    }
    TakeFocusIfShown();
    CControl* taker = nullptr;
    for (CControl* c = lastChild; c; c = c->prevSibling) {
        if (!c->bIsInCurrentLayer() || !c->bIsEnabled()) continue;
        // The call is virtual: a leaf tests itself, a container runs its own Route one level down.
        if ((c->*offer)(ev)) {
            taker = c;
            break;
        }
    }
    if (taker && taker->IsContainer()) static_cast<CContainer*>(taker)->DeliverEvent(ev);
    else if (!taker) ev.result = static_cast<int32_t>(commandId);
    return 1;
}

int CContainer::OnLeftClick(UiEventRecord& ev) { return Route(ev, &CControl::OnLeftClick); }

int CContainer::OnRightClick(UiEventRecord& ev) { return Route(ev, &CControl::OnRightClick); }

int CContainer::OnWheel(UiEventRecord& ev) { return Route(ev, &CControl::OnWheel); }

// Keys have no position, so there is no hit test or shift. The topmost child to take the key ends
// the search, and the answer is 1 even when none did.
int CContainer::OnKey(UiEventRecord& ev) {
    if (!bIsInCurrentLayer() || !bIsEnabled()) return 0;
    for (CControl* c = lastChild; c; c = c->prevSibling) {
        if (!c->bIsInCurrentLayer() || !c->bIsEnabled()) continue;
        if (c->OnKey(ev)) {
            if (c->IsContainer()) static_cast<CContainer*>(c)->DeliverEvent(ev);
            break;
        }
    }
    return 1;
}

void CContainer::Show() {
    CUiManager* ui = GetUiManager();
    if (bIsAttached() && bIsVisible()) {
        if (ui) ui->SetFocus(this);
        return;
    }
    SetVisible(1);
    // Read before the flag is set: hover is worked out again only if the container was disabled
    // until now.
    bool wasEnabled = bIsEnabled();
    flags |= kWinEnabled;
    if (!ui) return;
    if (!wasEnabled) ui->UpdateHover();
    ui->FocusOnShow(this);
}

void CContainer::Hide() {
    if (!bIsAttached() || !bIsVisible() || !bIsEnabled()) return;
    BeginUpdate();
    CUiManager* ui = GetUiManager();
    // Runs while the container is still visible and enabled; UpdateHover waits until it is
    // neither, so that hover follows the new state.
    if (ui) ui->FocusOnHide(this);
    SetVisible(0);
    flags &= ~kWinEnabled;
    if (ui) ui->UpdateHover();
    EndUpdate();
}

void CContainer::OnEvent(UiEventRecord&) {}

void CContainer::SuspendVisibleAll(int restore) {
    SuspendVisible(restore);
    // Calls SuspendVisible, not SuspendVisibleAll, so this loop itself goes one level deep.
    for (CControl* c = firstChild; c; c = c->nextSibling) c->SuspendVisible(restore);
}
