// The large portraits of persons (304 x 400) as the talk window and the
// person screens show them (the full figures; the small faces are the
// catalogue's, catalogue.h).
#pragma once

#include "engine/geometry.h"

class CSurface;

// Draws the person's portrait into the surface (at the point, or at the
// origin): the person's full-figure image, or for a registered officer the
// figure composed from his face parts; the surface keeps its size.
// 1 when the picture was found.
int DrawPersonPortraitSurface(CSurface* surface, int person, const CPoint* point);
// Gives the surface the person's small face image (80 x 80, at the origin;
// the surface takes the image's size and format), for a registered officer
// the face composed from his face parts. 1 when it was found; a
// person id outside the persons leaves the surface cleared.
int DrawPersonPortrait(CSurface* surface, int person, int flags);
