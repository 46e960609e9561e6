// What the title menu's extras screens share: the extra-flag count that
// enables the event pictures, the page background composed from five
// pictures, the return button and the page arrows, and the teardown of a
// screen's free windows.
#pragma once

#include "engine/geometry.h"

#include <cstdint>
#include <initializer_list>

class CNode;
class CSpriteButton;
class CSurface;
class CTextButton;
class CWindow;

constexpr uint32_t kExtrasBackdrop = 529673;
constexpr uint32_t kExtrasReturnFace = 529674;
constexpr uint32_t kExtrasPreviousFace = 529675;
constexpr uint32_t kExtrasNextFace = 529676;
constexpr int kExtrasClickSound = 120;
constexpr int kExtrasLeaveSound = 119;
constexpr int kExtraFlagCount = 70;

// How many of the system file's 70 extra flags are set.
int CountExtraFlags();

// Paints the page background of style 0..5 onto the surface: a top strip, a
// left piece, the common middle piece, a right piece and a bottom strip.
// Another style or a null surface paints nothing.
void ComposePageBackground(CSurface* surface, int style);

// The picture ids the page background of a style is made of, in drawing
// order (top, left, middle, right, bottom).
void PageBackgroundPieces(int style, uint32_t ids[5]);

// 1 when the window is on a window list and its visible flag is set.
int bIsWindowShown(const CWindow* window);

// Attaches or detaches the screen's own windows that live beside its
// container (null ones are passed over).
void AttachEach(std::initializer_list<CWindow*> windows);
void DetachEach(std::initializer_list<CWindow*> windows);

// The "返回" button at {696, 552, 96, 40}.
CTextButton* CreateExtrasReturnButton(uint32_t command, uint32_t z, CNode* parent);
// A page arrow, 24 x 40 at (x, 551): auto-repeating, hit on opaque pixels.
CSpriteButton* CreateExtrasArrow(uint32_t command, uint32_t z, int x, uint32_t face, CNode* parent);

// Takes a child button off its container and frees it; the holder is nulled.
template <class C, class B>
void DropChild(C* container, B*& button) {
    if (!button) return;
    container->RemoveChild(button);
    button->Detach();
    button->Reset();
    delete button;
    button = nullptr;
}
