// Screen transitions: full-screen effects between the picture on screen and
// the next one, on the screen buffer's pages.
//
// Each is called inside an open update of the screen buffer (BeginUpdate ...
// EndUpdate) with the new picture's windows in place; it composes the new
// picture itself and leaves the current page holding the new picture (or the
// colour, for the fades out and the transitions to a colour) with the whole
// page dirty, so that the closing EndUpdate presents the same picture.
//
// Unless `force` is non-zero, every transition but the two fades does nothing
// while the game shell's effects option is off. Colours are RGB555.
#pragma once

#include <cstdint>

class CHeapBuffer;

// Whether the screen effects are switched on: the game shell registers its
// option when it is made; until then they are on.
void RegisterScreenEffectsQuery(bool (*effectsOn)());
// The buffer the transitions copy the old page into when it has room for a
// page (the image library hands over its work buffer when it starts); null,
// or too small: a buffer of their own.
void SetTransitionWorkBuffer(const CHeapBuffer* buffer);

// The block order of the dissolves; it carries on from one dissolve to the next.
extern uint32_t g_DissolveSeed;

void FadeBetweenColour(uint16_t colour, uint32_t direction);  // 0 out to the colour, 1 in from it
void FadeOutToColour(uint16_t colour);
void FadeInFromColour(uint16_t colour);

void TransDissolveToColour(uint16_t colour, uint32_t force);
void TransDissolveFromColour(uint16_t colour, uint32_t force);
void TransDissolve(uint32_t force);
// Returns the colour of the last, one-block picture.
uint16_t TransMosaicOut(uint32_t force);
void TransMosaicIn(uint32_t force);
void TransBandsCloseVert(uint16_t colour, uint32_t force);
void TransBandsOpenVert(uint16_t colour, uint32_t force);
void TransCurtainVert(uint32_t open, uint32_t force);
void TransIrisCloseToColour(uint16_t colour, uint32_t force);
void TransIrisOpenFromColour(uint16_t colour, uint32_t force);
void TransIris(uint32_t open, uint32_t force);
void TransSlantSweep(uint32_t direction, uint32_t force);
void TransSlantWipe(uint32_t direction, uint32_t force);
void TransBlinds(uint32_t order, uint32_t force);
void TransDiagonalWipe(uint32_t direction, uint32_t force);
void TransSplitVert(uint32_t open, uint32_t force);
void TransSplitHoriz(uint32_t open, uint32_t force);
void TransInterlace(uint32_t direction, uint32_t force);
void TransZoom(uint32_t grow, uint32_t force);
