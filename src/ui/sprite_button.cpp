/*
 * Draws and runs a button whose faces are cut from one picture sheet. BuildFaces divides the sheet
 * into face rectangles, shows one through the window's own surface, and copies the normal face
 * into a child overlay that OnTimer fades in and out over the hover face. A click enters at
 * OnLeftClick, which picks a press loop by the style bits; the loops hold control until the mouse
 * button is up or kStopTracking is set, flipping kPressed as the cursor moves on and off. The
 * commands go out either straight to the parent container through Deliver or back to the caller in
 * the event.
 */
#include "ui/sprite_button.h"

#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "platform/platform.h"
#include "ui/cursor_set.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"

namespace {}  // namespace

// The caller owns the surface it gets. The id 0xFFFFFFFF stands for no picture; it and a failed
// load both give null, which BuildFaces accepts as a button without faces.
CSurface* LoadFaceImage(uint32_t id) {
    if (id == 0xFFFFFFFFu) return nullptr;
    auto* s = new CSurface;
    if (!LoadArchiveImage(s, id, 0)) {
        delete s;
        return nullptr;
    }
    return s;
}

// One pulse lasts 32 counts: 0 to 8 transparent, 9 to 16 rising, 17 to 24 falling, 25 to 31
// transparent again. Count 12 gives 128, count 20 gives 256 - 128 = 128. Count 16 is set apart
// because 8 * 32 = 256 would wrap to 0 in a byte and blink the overlay off at its peak.
uint8_t HoverPulseOpacity(uint32_t counter) {
    const uint32_t c = counter % 32;
    if (c <= 8) return 0;
    if (c <= 16) return c == 16 ? 255 : static_cast<uint8_t>((c - 8) * 32);
    if (c <= 24) return static_cast<uint8_t>(256 - (c - 16) * 32);
    return 0;
}

CSpriteButton::CSpriteButton() = default;

CSpriteButton::~CSpriteButton() {
    if (faceSurface) {
        faceSurface->Free();
        delete faceSurface;
        faceSurface = nullptr;
    }
    DeleteOverlay();
    // Off the screen before the faces it shows are gone.
    CWindow::Reset();
}

// Takes the overlay off its parent before freeing it. The pointer is nulled because the hover code
// tests it, and BuildFaces may leave the button without a new one.
void CSpriteButton::DeleteOverlay() {
    if (!hoverOverlay) return;
    hoverOverlay->Detach();
    hoverOverlay->Reset();
    delete hoverOverlay;
    hoverOverlay = nullptr;
}

// ------------------------------------------------------------- creating

void CSpriteButton::Create(uint32_t id, uint32_t z, const CRect& rect, uint32_t faceImageId, uint8_t layout,
                           CNode* parent) {
    // The base goes first: it sets the button's size, which LayoutFaceRects uses as the size of
    // one face. Only the press flags are cleared here; the style bits in buttonFlags2 stay as they
    // were, so they may be set before this call.
    CControl::Create(id, z, rect, parent);
    buttonFlags = 0;
    if (faceSurface) {
        faceSurface->Free();
        delete faceSurface;
    }
    faceSurface = LoadFaceImage(faceImageId);
    BuildFaces(layout);
}

void CSpriteButton::CreateSkinned(uint32_t id, uint32_t z, const CRect& rect, uint32_t faceImageId, uint8_t layout,
                                  CNode* parent) {
    CControlCreate(id, z, rect, parent);
    if (faceSurface) {
        faceSurface->Free();
        delete faceSurface;
    }
    DeleteOverlay();
    buttonFlags = 0;
    // This drops the press style too, so a caller that wants one sets it after CreateSkinned.
    buttonFlags2 = 0;
    pulseCounter = 0;
    for (CRect& r : faceRects) r = CRect{};
    faceSurface = LoadFaceImage(faceImageId);
    BuildFaces(layout);
    // The face shown now is the disabled one when the sheet has it; the
    // next Refresh shows the right one.
    buttonFlags2 |= kEnabled | kInteractive;
}

// Changes the picture and keeps the press flags, the style bits and the pulse count, so a button
// held down or disabled comes back with the matching face of the new sheet.
void CSpriteButton::RebuildSkin(uint32_t faceImageId, uint8_t layout) {
    if (faceSurface) {
        faceSurface->Free();
        delete faceSurface;
    }
    faceSurface = LoadFaceImage(faceImageId);
    BuildFaces(layout);
}

// Copies the pixels, so the source stays the caller's. Without an existing sheet it does nothing.
// The sheet is recreated in the source's format and size only when the source's format value is
// the lower one; otherwise the picture is drawn onto the sheet as it stands.
void CSpriteButton::SetFaceImage(const CSurface* source, uint8_t layout) {
    if (!faceSurface || !source) return;
    if (source->Format() < faceSurface->Format()) {
        faceSurface->bCreate(source->Format(), CSize{source->width, source->height}, nullptr, nullptr, 0, nullptr, 0);
        if (source->Format() == kFormat8) faceSurface->SetColourKey8(static_cast<uint8_t>(source->colourKey));
        else faceSurface->SetColourKey16(static_cast<uint16_t>(source->colourKey));
        faceSurface->Clear(nullptr);
    }
    faceSurface->BlitWithAlpha(source, nullptr, nullptr, 255);
    BuildFaces(layout);
}

// An 8-bit sheet takes the low byte of the value, other formats the low 16 bits: 0x12345 becomes
// 0x45 or 0x2345. The overlay keeps the key it was given when the faces were last built.
void CSpriteButton::SetFaceKey(uint32_t value) {
    if (!faceSurface) return;
    flags |= kWinSolidHit;
    if (faceSurface->Format() == kFormat8) faceSurface->SetColourKey8(static_cast<uint8_t>(value));
    else faceSurface->SetColourKey16(static_cast<uint16_t>(value));
}

void CSpriteButton::SetAlphaHitTest() {
    if (faceSurface) flags |= kWinSolidHit;
}

void CSpriteButton::SetEnabled(int flag) {
    const uint8_t before = buttonFlags2;
    if (flag) buttonFlags2 |= kEnabled;
    else buttonFlags2 &= ~kEnabled;
    // Passing 0 leaves the kPressed bit alone but draws the button as not pressed; Refresh would
    // draw it from the bit.
    if (before != buttonFlags2) UpdateFace(0);
}

// ------------------------------------------------------------------ faces

void CSpriteButton::LayoutFaceRects(uint8_t layout) {
    // Cells are counted over the faces present, so the sheet has no gaps for absent ones. For a 40
    // by 20 button, layout 0x05 (normal and hover) puts hover at x 40, and 0x85 puts it at y 20.
    // The rectangle of an absent face is left untouched, which is why CreateSkinned empties them
    // all beforehand.
    int cell = 0;
    for (int face = 0; face < 4; ++face) {
        if (!(layout & (1 << face))) continue;
        faceRects[face] = (layout & kLayoutStacked) ? CRect{0, cell * h, w, h} : CRect{cell * w, 0, w, h};
        ++cell;
    }
}

// Unlike UpdateFace, it reads kPressed itself and replaces a hover face in every case, as new
// rectangles make the old one meaningless.
void CSpriteButton::ShowStateFace() {
    int face = kFaceNormal;
    if (bIsEnabled()) {
        if ((buttonFlags & kPressed) && HasFace(kFacePressed)) face = kFacePressed;
    } else if (HasFace(kFaceDisabled)) {
        face = kFaceDisabled;
    }
    SetSurface(faceSurface, &faceRects[face]);
}

// The rectangles come first, since both the shown face and the overlay are cut by them. The old
// overlay holds a copy of the previous normal face and so has to go even when no new one follows.
void CSpriteButton::BuildFaces(uint8_t layout) {
    CUpdateScope batch;
    LayoutFaceRects(layout);
    DeleteOverlay();
    if (!faceSurface) {
        // A missing face picture: empty faces and no overlay.
        surface = nullptr;
        InvalidateArea();
        return;
    }
    ShowStateFace();
    const CRect& normal = faceRects[kFaceNormal];
    auto* overlay = new CPictureWindow;
    const bool alpha = faceSurface->HasAlpha();
    if (!overlay->CreateSurface(CPoint{0, 0}, zOrder + 1, faceSurface->Format(), CSize{normal.w, normal.h}, this,
                                nullptr, faceSurface->palette, nullptr, alpha ? 1 : 0, 0)) {
        // The button still works without an overlay: hoverOverlay stays null and the hover code
        // checks for that.
        delete overlay;
        return;
    }
    hoverOverlay = overlay;
    // Hidden before it is attached, so that it does not show until OnMouseEnter asks for it.
    overlay->SetVisible(0);
    overlay->Attach();
    CopyFaceInto(overlay->OwnedSurface(), normal);
}

void CSpriteButton::CopyFaceInto(CSurface* s, const CRect& face) const {
    // The key is the low byte of the face sheet's (0x8000 becomes 0).
    if (s->Format() == kFormat8) s->SetColourKey8(static_cast<uint8_t>(faceSurface->colourKey));
    else s->SetColourKey16(static_cast<uint16_t>(faceSurface->colourKey & 0xFF));
    s->Clear(nullptr);
    if (faceSurface->HasAlpha()) s->FillAlpha(nullptr, 0);
    if (s->Format() == kFormat8) s->Blit(faceSurface, nullptr, &face, 255);
    else s->BlitWithAlpha(faceSurface, nullptr, &face, 255);
}

// The pressed state comes from the argument, not from the flag. A disabled button ignores it, and
// a face the sheet lacks falls back to the normal one. An enabled but non-interactive button that
// shows its hover face keeps it, so a highlight chosen through SelectFaceRect survives later
// updates.
void CSpriteButton::UpdateFace(int pressed) {
    if (!faceSurface) return;
    CUpdateScope batch;
    if (bIsEnabled() && !bIsInteractive() && HasFace(kFaceHover) && RectsEqual(sourceRect, faceRects[kFaceHover]))
        return;
    int face = kFaceNormal;
    if (bIsEnabled()) {
        if (pressed && HasFace(kFacePressed)) face = kFacePressed;
    } else if (HasFace(kFaceDisabled)) {
        face = kFaceDisabled;
    }
    SetSurface(faceSurface, &faceRects[face]);
}

void CSpriteButton::Refresh() { UpdateFace(buttonFlags & kPressed); }

// An empty face within range still answers 1 though nothing changes. No flag is touched, so a
// later UpdateFace may replace the choice.
int CSpriteButton::SelectFaceRect(int state) {
    if (state < 0 || state > 3) return 0;
    if (faceSurface && HasFace(state)) SetSurface(faceSurface, &faceRects[state]);
    return 1;
}

// The window is made under the button's own parent at the button's position, so it lies over the
// button as a sibling and not as a child like the overlay.
int CSpriteButton::CopyFaceToWindow(CPictureWindow* window, int state) {
    if (!window || state < 0 || state > 3 || !faceSurface || !HasFace(state)) return 0;
    const CRect& face = faceRects[state];
    const bool alpha = faceSurface->HasAlpha();
    if (!window->CreateSurface(CPoint{x, y}, zOrder + 1, faceSurface->Format(), CSize{face.w, face.h}, parent, nullptr,
                               faceSurface->palette, nullptr, alpha ? 1 : 0, 0))
        return 0;
    CopyFaceInto(window->OwnedSurface(), face);
    return 1;
}

// PressRepeat waits this long after the first command, and again after the cursor has left the
// button and come back; between further commands it waits GetRepeatInterval.
uint32_t CSpriteButton::GetRepeatDelay() { return 500; }

uint32_t CSpriteButton::GetRepeatInterval() { return 100; }

// ------------------------------------------------------------------ hover

int CSpriteButton::OnMouseEnter(UiEventRecord& ev) {
    if (bIsEnabled() && bIsInteractive() && CWindow::bIsEnabled()) {
        if (faceSurface && HasFace(kFaceHover)) {
            CUpdateScope batch;
            SetSourceRect(faceRects[kFaceHover]);
            pulseCounter = 0;
        }
        if (bIsVisible()) {
            g_CursorSet.PushCursor(2);
            if (!(buttonFlags2 & kNoOverlay) && hoverOverlay) {
                // Starts transparent with the count at 0, so the plain hover face is seen for the
                // first counts before the normal face fades in over it.
                hoverOverlay->SetOpacity(0);
                hoverOverlay->SetVisible(1);
            }
        }
    }
    return CControl::OnMouseEnter(ev);
}

// Checks the hover state anew at each tick, so the overlay also goes away when the button is
// disabled, hidden or covered without the mouse moving off it. Hiding is one-way here: only
// OnMouseEnter shows the overlay again.
void CSpriteButton::OnTimer() {
    if (buttonFlags2 & kNoOverlay) return;
    // The cursor is read without pumping: a timer pass over a screen of many
    // buttons would otherwise take in a press and its release before the
    // poll that follows looks for clicks, and the click would be lost.
    const bool hovered = bIsVisible() && bIsEnabled() && bIsInteractive() && CWindow::bIsEnabled() && bIsAttached() &&
                         bIsInCurrentLayer() && MouseOver();
    if (!hovered) {
        if (hoverOverlay && hoverOverlay->bIsVisible()) hoverOverlay->SetVisible(0);
        return;
    }
    if (!HasFace(kFaceNormal) || !HasFace(kFaceHover) || !hoverOverlay) return;
    hoverOverlay->SetOpacity(HoverPulseOpacity(pulseCounter));
    ++pulseCounter;
}

int CSpriteButton::OnMouseLeave(UiEventRecord& ev) {
    if (!HasFace(kFaceHover)) {
        g_CursorSet.PopCursor();
        return CControl::OnMouseLeave(ev);
    }
    // Emptying the rectangle defeats the early return in UpdateFace, which would otherwise keep
    // the hover face on a button that stopped being interactive while hovered.
    if (!bIsInteractive() && RectsEqual(sourceRect, faceRects[kFaceHover])) sourceRect = CRect{};
    UpdateFace(buttonFlags & kPressed);
    if (bIsVisible() && hoverOverlay && hoverOverlay->bIsVisible()) hoverOverlay->SetVisible(0);
    g_CursorSet.PopCursor();
    return CControl::OnMouseLeave(ev);
}

// ------------------------------------------------------------------ clicks

// Reads the cursor without pumping: the press loops pump in their button
// queries, so a repeat fires exactly when its delay is over.
bool CSpriteButton::MouseOver() {
    CUiManager* ui = GetUiManager();
    if (!ui) return false;
    CPoint mouse;
    ReadCursor(ui->mouse, ui->screenSize.w, ui->screenSize.h, mouse.x, mouse.y);
    return bHitTestAbsolute(mouse) && !bIsCoveredAt(mouse);
}

// Does nothing when the state is unchanged, so the press loops can call it on every pass without
// redrawing.
void CSpriteButton::SetPressed(bool pressed) {
    if (((buttonFlags & kPressed) != 0) == pressed) return;
    buttonFlags ^= kPressed;
    UpdateFace(pressed ? 1 : 0);
}

// The code and result are written again for each delivery, as PressRepeat sends the same record
// many times. Without a container as parent the command goes nowhere.
void CSpriteButton::Deliver(UiEventRecord& ev) {
    ev.code = kEventLeftClick;
    ev.result = static_cast<int32_t>(commandId);
    if (auto* owner = dynamic_cast<CContainer*>(parent)) owner->DeliverEvent(ev);
}

void CSpriteButton::TickParent(uint32_t& nextTick) {
    if (!(buttonFlags & kParentTimer)) return;
    auto* owner = dynamic_cast<CWindow*>(parent);
    const uint32_t now = plat::GetTicks();
    // The signed difference keeps working when the tick counter wraps: with nextTick 0xFFFFFFF0
    // and now 0x10 it is 32, so the tick is due. The next one is set from now, so a late tick is
    // not made up for by a burst.
    if (owner && static_cast<int32_t>(now - nextTick) >= 0) {
        nextTick = now + 50;
        owner->OnTimer();
    }
}

// True means the press goes on, either because the time is over or because the cursor left;
// PressRepeat then tests the cursor itself and shows the button released.
bool CSpriteButton::HoldFor(uint32_t start, uint32_t ms, uint32_t& nextTick) {
    CUiManager* ui = GetUiManager();
    while (plat::GetTicks() - start < ms) {
        TickParent(nextTick);
        if ((buttonFlags & kStopTracking) || !ui->bIsLeftButtonDown()) return false;
        // Off the button the wait ends at once, so it shows released then.
        if (!MouseOver()) return true;
    }
    return true;
}

// Holding for 750 ms with the default times sends commands at about 0, 500, 600 and 700 ms. It
// answers 0 because they have already been delivered. The manager is not checked for null here or
// in the other press styles: OnLeftClick has done so.
int CSpriteButton::PressRepeat(UiEventRecord& ev) {
    CUiManager* ui = GetUiManager();
    uint32_t nextTick = ui->nextTickTime;
    uint32_t delay = GetRepeatDelay();
    bool held = ui->bIsLeftButtonDown();
    // A press already released when the click is handled (a tap: a touchpad,
    // or a press and release that come together) delivers once.
    bool tapped = !held && ui->mouse.leftPressPending;
    while ((held || tapped) && !(buttonFlags & kStopTracking)) {
        tapped = false;
        TickParent(nextTick);
        if (MouseOver()) {
            SetPressed(true);
            // Taken before the delivery, so the time the parent spends on the command counts
            // towards the wait.
            const uint32_t delivered = plat::GetTicks();
            Deliver(ev);
            held = HoldFor(delivered, delay, nextTick);
            delay = GetRepeatInterval();
        } else {
            SetPressed(false);
            delay = GetRepeatDelay();
            held = ui->bIsLeftButtonDown();
        }
    }
    SetPressed(false);
    ui->nextTickTime = nextTick;
    return 0;
}

// Fires on the press without waiting for the release, so dragging off the button cannot cancel it.
int CSpriteButton::PressInstant(UiEventRecord& ev) {
    if (MouseOver()) SetPressed(true);
    if (!(buttonFlags & kPressed)) return 0;
    Deliver(ev);
    SetPressed(false);
    return 1;
}

// A button already down ignores further clicks, so one command is sent until something clears
// kPressed, as SetButtonPressed does. The flag is set before the delivery, so the handler may
// clear it at once and it stays cleared.
int CSpriteButton::PressSticky(UiEventRecord& ev) {
    if (buttonFlags & kPressed) return 0;
    CUiManager* ui = GetUiManager();
    SetPressed(true);
    Deliver(ev);
    while (ui->bIsLeftButtonDown()) {}
    // It stays down until the screen releases it.
    return 0;
}

int CSpriteButton::PressToggle(UiEventRecord& ev) {
    CUiManager* ui = GetUiManager();
    uint32_t nextTick = ui->nextTickTime;
    // Over the button the opposite of this state is shown, and off it this state returns. Dragging
    // off before the release therefore leaves the toggle as it was and answers 0. A change is
    // reported through the event, not through Deliver.
    const bool startDown = (buttonFlags & kPressed) != 0;
    // A press already released when the click is handled (a tap) toggles as
    // a press and release over the button do.
    if (!ui->bIsLeftButtonDown() && ui->mouse.leftPressPending && !(buttonFlags & kStopTracking))
        SetPressed(MouseOver() ? !startDown : startDown);
    while (ui->bIsLeftButtonDown() && !(buttonFlags & kStopTracking)) {
        TickParent(nextTick);
        SetPressed(MouseOver() ? !startDown : startDown);
    }
    ui->nextTickTime = nextTick;
    if (((buttonFlags & kPressed) != 0) == startDown) return 0;
    ev.result = static_cast<int32_t>(commandId);
    return 1;
}

int CSpriteButton::OnLeftClick(UiEventRecord& ev) {
    CUiManager* ui = GetUiManager();
    // CWindow::bIsEnabled is the window's own switch, apart from the button's kEnabled bit. With
    // the window switched off the click is declined with 0; with only the bit cleared it is
    // swallowed below.
    if (!ui || !bIsInCurrentLayer() || !CWindow::bIsEnabled() || !bIsAttached() || !bIsVisible()) return 0;
    if (!HitTest(CPoint{ev.x, ev.y})) return 0;
    if (!bIsEnabled() || !bIsInteractive()) {
        // Swallowed: nothing is commanded, but nothing below gets the click.
        const CPoint mouse = ui->GetMousePos();
        ev.x = mouse.x;
        ev.y = mouse.y;
        ev.code = kEventNone;
        ev.result = static_cast<int32_t>(commandId);
        return 1;
    }
    if (hoverOverlay && hoverOverlay->bIsVisible()) hoverOverlay->SetVisible(0);
    // The event is relative to the parent, while the cover test wants screen coordinates: (10, 5)
    // in a parent at (100, 50) is tested at (110, 55).
    const CPoint at = CPoint{ev.x, ev.y} + ui->mouse.mouseOrigin;
    if (bIsCoveredAt(at)) return 0;
    int taken = 0;
    // The first style bit found wins, so kAutoRepeat together with kTogglePress repeats. With none
    // set the push style answers directly, and kReportDeclined has no effect on it.
    if (buttonFlags2 & kAutoRepeat) taken = PressRepeat(ev);
    else if (buttonFlags2 & kInstantPress) taken = PressInstant(ev);
    else if (buttonFlags2 & kStickyPress) taken = PressSticky(ev);
    else if (buttonFlags2 & kTogglePress) taken = PressToggle(ev);
    else return TrackButtonPress(this, ev);
    if (taken) return 1;
    if (buttonFlags2 & kReportDeclined) {
        ev.result = static_cast<int32_t>(commandId);
        return 1;
    }
    return 0;
}

// Makes the same checks as OnLeftClick, so it can also be called on its own.
int TrackButtonPress(CSpriteButton* button, UiEventRecord& ev) {
    CUiManager* ui = GetUiManager();
    if (!ui || !button) return 0;
    if (!button->bIsInCurrentLayer() || !button->CWindow::bIsEnabled() || !button->bIsAttached() ||
        !button->bIsVisible())
        return 0;
    const CPoint origin = ui->mouse.mouseOrigin;  // the parent container's position
    CPoint at{ev.x, ev.y};
    if (!button->HitTest(at) || button->bIsCoveredAt(at + origin)) return 0;
    auto* owner = dynamic_cast<CWindow*>(button->parent);
    // Pressed and already released on the button: a whole click.
    if (!ui->bIsLeftButtonDown() && ui->mouse.leftPressPending &&
        !(button->buttonFlags & CSpriteButton::kStopTracking)) {
        // The loop below is skipped as the mouse button is already up, and the flag alone carries
        // the tap to the release code at the end.
        button->buttonFlags |= CSpriteButton::kPressed;
    }
    while (ui->bIsLeftButtonDown() && !(button->buttonFlags & CSpriteButton::kStopTracking)) {
        if ((button->buttonFlags & CSpriteButton::kParentTimer) && owner) {
            uint32_t now = plat::GetTicks();
            if (static_cast<int32_t>(now - ui->nextTickTime) >= 0) {
                ui->nextTickTime = now + 50;
                owner->OnTimer();
            }
        }
        // Put back on each pass, because the parent's OnTimer may have moved the origin and the
        // cursor position is read relative to it.
        ui->mouse.mouseOrigin = origin;
        CPoint p = ui->GetMouseInWindow();
        bool inside = button->HitTest(p) && !button->bIsCoveredAt(p + origin);
        bool pressed = (button->buttonFlags & CSpriteButton::kPressed) != 0;
        if (inside != pressed) {
            button->buttonFlags ^= CSpriteButton::kPressed;
            button->UpdateFace(inside ? 1 : 0);
        }
    }
    ui->mouse.mouseOrigin = origin;
    // The flag holds what the last pass saw, so a release off the button ends here without a
    // command.
    if (!(button->buttonFlags & CSpriteButton::kPressed)) return 0;
    button->buttonFlags &= ~CSpriteButton::kPressed;
    button->UpdateFace(0);
    ev.result = static_cast<int32_t>(button->commandId);
    return 1;
}

// Changes only the look and the flag; no command is sent. Refresh runs even when the flag was
// already right, so a face chosen by other means is replaced too.
int SetButtonPressed(CSpriteButton* button, int flag) {
    if (!button) return 0;
    if (flag) button->buttonFlags |= CSpriteButton::kPressed;
    else button->buttonFlags &= static_cast<uint8_t>(~CSpriteButton::kPressed);
    button->Refresh();
    return 0;
}
