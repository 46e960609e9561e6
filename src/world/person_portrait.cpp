#include "world/person_portrait.h"

#include "engine/surface.h"
#include "ui/image_library.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"

int DrawPersonPortraitSurface(CSurface* surface, int person, const CPoint* point) {
    if (!surface || !surface->bIsCreated()) return 0;
    surface->SetColourKey16(0x8000);
    surface->Clear(nullptr);
    if (!bIsAnyPersonId(person)) return 0;
    CPoint at = point ? *point : CPoint{0, 0};
    // The person's figure: his portrait picture, or for a registered officer
    // the figure composed from his face parts.
    CSurface face;
    if (!DrawOfficerCompositeFace(&face, person, nullptr)) return 0;
    // The portraits stand on a transparent ground.
    KeyFigureGround(&face);
    CRect dest(at.x, at.y, face.width, face.height);
    surface->Blit(&face, &dest, nullptr, 255);
    return 1;
}

int DrawPersonPortrait(CSurface* surface, int person, int) {
    if (!surface) return 0;
    if (!bIsAnyPersonId(person)) {
        if (surface->bIsCreated()) surface->Clear(nullptr);
        return 0;
    }
    // A registered officer's face is composed from his face parts.
    if (bIsRegisteredOfficerId(person)) return DrawPersonPortrait(surface, person, static_cast<const CPoint*>(nullptr));
    return LoadArchiveImage(surface, static_cast<uint32_t>(GetAnyPersonById(person).GetLargeFaceImageId()), 0);
}
