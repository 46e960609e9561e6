/*
 * Builds clickable portraits by drawing a frame picture and a person's portrait into one surface,
 * with either one face or four side by side, and handing it to the sprite button through
 * BuildFaces. The order is fixed: the surface is made, the frame drawn, the portrait laid over it,
 * and the faces built. The person button also owns two windows below its rectangle, a decorated
 * plate and the name text above it, which have to be attached, detached and shown together with
 * the button.
 */
#include "ui/person_button.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_portrait.h"
#include "world/person_table.h"
#include "world/player.h"

#include <algorithm>

namespace {

// Replaces any surface s already holds, so s must be null or own its surface. This lets a button
// be created again without leaking the old faces.
void MakeFaceSurface(CSurface*& s, const CSize& size) {
    if (s) {
        s->Free();
        delete s;
    }
    s = new CSurface;
    s->bCreate(kFormat555, size, nullptr, nullptr, 0, nullptr, 0);
    s->SetColourKey16(0x8000);
    s->Clear(nullptr);
}

// The frame picture copied over the face surface.
void DrawFrame(CSurface* faces, uint32_t frameId) {
    CSurface frame;
    // If the picture cannot be loaded the surface is left as it was, and the callers go on to draw
    // the portrait without a frame.
    if (!LoadArchiveImage(&frame, frameId, 0)) return;
    if (frame.Format() == kFormat8) frame.SetColourKey8(0);
    const CRect whole(0, 0, faces->width, faces->height);
    faces->Blit(&frame, &whole, nullptr, 255);
}

}  // namespace

std::string GetPersonNameOrUnknown(int person, int hideStrangers) {
    // The id is tested before the lookup, so an id that names nobody gives an empty string.
    if (!bIsAnyPersonId(person)) return std::string();
    CPerson& p = GetAnyPersonById(person);
    if (hideStrangers && !p.bIsAcquainted()) return Big5("？？？");
    return p.GetFullName();
}

int32_t CalcLabelWidth(const char* text) {
    const int32_t bytes = static_cast<int32_t>(StrLen(text));
    // Four bytes or fewer get the smallest plate, 56 wide: 32 pixels of text and 12 on either
    // side, matching the x of 12 in DrawNamePart. Six bytes give 2 * 8 + 56 = 72. Clearing the
    // lowest bit makes an odd length count as the even one below it, so 5 bytes also give 56.
    return (std::max(bytes - 4, 0) & ~1) * 8 + 56;
}

void CopyPortraitIntoFaces(CSurface* faces, const CSurface& portrait, bool fourFaces) {
    if (!faces) return;
    const CRect from(0, 0, kPortraitSize, kPortraitSize);
    if (!fourFaces) {
        const CRect to(5, 5, kPortraitSize, kPortraitSize);
        faces->BlitWithAlpha(&portrait, &to, &from, 255);
        return;
    }
    // The x of 104 for the pressed face is 96 + 6 + 2 written out; it does not follow a change of
    // kFrameWidth and has to be altered with it.
    for (int k = 0; k < 4; ++k) {
        // The pressed face shows the portrait pushed in, 2 pixels right and down.
        const CPoint at = k == 1 ? CPoint{104, 7} : CPoint{kFrameWidth * k + 6, 5};
        const CRect to(at.x, at.y, kPortraitSize, kPortraitSize);
        faces->BlitWithAlpha(&portrait, &to, &from, 255);
    }
}

bool DrawPortraitIntoFaces(CSurface* faces, int person, bool fourFaces) {
    if (!faces || !bIsAnyPersonId(person)) return false;
    CSurface portrait;
    // On failure nothing has been copied yet, so the faces keep only their frame.
    if (!DrawPersonPortrait(&portrait, person, 0)) return false;
    CopyPortraitIntoFaces(faces, portrait, fourFaces);
    return true;
}

// ---------------------------------------------------------- portrait button

void CPortraitButton::Create(int who, uint32_t id, uint32_t z, const CPoint& point, CNode* newParent, uint32_t style) {
    // Stored before DrawFace runs, which reads it to choose the frame picture and the number of
    // faces. Style 0 means four faces, and any other style one.
    frameStyle = style;
    CControl::Create(id, z, CRect(point.x, point.y, kFrameWidth, kFrameHeight), newParent);
    buttonFlags = 0;
    MakeFaceSurface(faceSurface, CSize{style == 0 ? kFrameWidth * 4 : kFrameWidth, kFrameHeight});
    DrawFace(who);
    BuildFaces(style == 0 ? 15 : 1);
    buttonFlags2 |= kNoOverlay;
}

void CPortraitButton::DrawFace(int who) {
    if (!faceSurface) return;
    // Can be called again to show another person: redrawing the frame covers the old one before
    // the new portrait goes in.
    DrawFrame(faceSurface, frameStyle == 0 ? kFourFaceFrame : kOneFaceFrame);
    person = static_cast<uint32_t>(who);
    DrawPortraitIntoFaces(faceSurface, who, frameStyle == 0);
    InvalidateIfShown();
}

void CPortraitButton::DestroyParts() {
    if (faceSurface) {
        faceSurface->Free();
        delete faceSurface;
        faceSurface = nullptr;
    }
    CWindow::Reset();
}

// ------------------------------------------------------------ person button

CPersonButton::~CPersonButton() {
    DeleteWindow(namePlate);
    DeleteWindow(nameText);
}

void CPersonButton::Create(int who, uint32_t id, uint32_t z, const CRect& rect, CNode* newParent, int single, int hide,
                           int centreName) {
    singleFace = single ? 1 : 0;
    hideStrangers = hide ? 1 : 0;
    person = static_cast<uint32_t>(who);
    CControl::Create(id, z, rect, newParent);
    buttonFlags = 0;
    // The surface takes its size from rect, but CopyPortraitIntoFaces steps by kFrameWidth. A
    // four-face button therefore needs a rect.w of 96 for the portraits to line up with their
    // frames.
    MakeFaceSurface(faceSurface, CSize{(singleFace ? 1 : 4) * rect.w, rect.h});
    DrawFrame(faceSurface, singleFace ? kOneFaceFrame : kFourFaceFrame);
    DrawPortraitIntoFaces(faceSurface, who, !singleFace);
    BuildFaces(singleFace ? 1 : 15);
    buttonFlags2 |= kNoOverlay;
    const std::string name = GetPersonNameOrUnknown(who, static_cast<int>(hideStrangers));
    const int32_t plateW = CalcLabelWidth(name.c_str());
    // With a button 96 wide and a plate of 72, centring gives x 12 and right alignment x 24. A
    // plate wider than the button gets a negative x and sticks out on the left.
    int32_t plateX = centreName ? (rect.w - plateW) / 2 : rect.w - plateW;
    // A button near the left edge keeps its plate on the screen.
    if (rect.x + plateX < 0) plateX = -rect.x;
    DeleteWindow(nameText);
    DeleteWindow(namePlate);
    nameText = new CCanvasWindow;
    // The text sits directly under the portrait, outside the button's own rectangle, and one z
    // above the plate so that the decoration does not cover it.
    nameText->CreateCanvas(CPoint{plateX, faceSurface->height}, z + 1, CSize{plateW, 32}, this);
    nameColour = kPersonNameColour;
    namePlate = new CPictureWindow;
    namePlate->CreateSurface(CPoint{plateX, faceSurface->height}, z, kFormat8, CSize{plateW, 32}, this, nullptr,
                             nullptr, nullptr, 0, 0);
    if (CSurface* plate = namePlate->OwnedSurface()) {
        plate->SetColourKey8(0);
        plate->Clear(nullptr);
        DrawDecoration(plate, IsProtagonistId(who) ? 9 : 10, nullptr, 0);
    }
    DrawNamePart();
}

// Looks the name up again from person and hideStrangers, so both must be set first. Nothing is
// cleared beforehand: a repeat call suits a new nameColour, while a different name needs an empty
// canvas.
void CPersonButton::DrawNamePart() {
    if (!nameText || !nameText->OwnedSurface()) return;
    CTextPrinter printer(nameText->OwnedSurface());
    printer.wrap = 0;
    printer.SetColour(nameColour);
    printer.PrintAtXY(12, 8, GetPersonNameOrUnknown(static_cast<int>(person), static_cast<int>(hideStrangers)).c_str());
    nameText->InvalidateIfShown();
}

void CPersonButton::SetShown(int flag) {
    CUpdateScope batch;
    // The enabled flag follows visibility, and the plate and text are switched separately in the
    // same update scope, so the parts change together.
    if (flag) flags |= kWinEnabled;
    else flags &= ~kWinEnabled;
    SetVisible(flag);
    if (namePlate) namePlate->SetVisible(flag);
    if (nameText) nameText->SetVisible(flag);
}

int CPersonButton::Attach() {
    const int r = CSpriteButton::Attach();
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
    if (namePlate) namePlate->Attach();
    if (nameText) nameText->Attach();
    return r;
}

int CPersonButton::Detach() {
    // Reverses Attach: the plate and text go before the button, and the hover state is updated
    // once all three are off.
    if (namePlate) namePlate->Detach();
    if (nameText) nameText->Detach();
    const int r = CSpriteButton::Detach();
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
    return r;
}

void CPersonButton::DestroyParts() {
    DeleteWindow(namePlate);
    DeleteWindow(nameText);
    CWindow::Reset();
}

int CPersonButton::HitTestParts(const CPoint& point) {
    CUiManager* ui = GetUiManager();
    const CPoint origin = ui ? ui->mouse.mouseOrigin : CPoint{};
    // HitTest takes the point as given, while the cover test and the plate's rectangle need it
    // with the mouse origin added. The plate is tested separately because it lies below the
    // button's rectangle.
    if (HitTest(point) && !bIsCoveredAt(point + origin)) return 1;
    if (!namePlate) return 0;
    const CPoint abs = point + origin;
    if (PointInRectInterior(abs, namePlate->GetAbsoluteRect()) && !namePlate->bIsCoveredAt(abs)) return 1;
    return 0;
}

int CPersonButton::OnLeftClick(UiEventRecord& ev) {
    // Unlike a plain sprite button, a disabled person button lets the click pass.
    if (!bIsEnabled() || !bIsInCurrentLayer() || !CWindow::bIsEnabled() || !bIsAttached() || !bIsVisible() ||
        !HitTest(CPoint{ev.x, ev.y}))
        return 0;
    const int taken = (buttonFlags2 & kAutoRepeat) ? PressRepeat(ev) : TrackButtonPress(this, ev);
    if (taken) return taken;
    // With kReportDeclined set, a press that the tracking did not take still reports the button's
    // command, provided no other window covers the spot.
    if ((buttonFlags2 & kReportDeclined) && HitTestParts(CPoint{ev.x, ev.y})) {
        ev.result = static_cast<int32_t>(commandId);
        return 1;
    }
    return 0;
}
