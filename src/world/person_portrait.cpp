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
    // A registered officer has no portrait picture of his own: his figure is
    // composed from his face parts.
    CSurface face;
    if (bIsRegisteredOfficerId(person)) {
        if (!DrawOfficerCompositeFace(&face, person, nullptr)) return 0;
    } else if (!LoadArchiveImage(&face, static_cast<uint32_t>(GetAnyPersonById(person).GetFaceImageId()), 0)) {
        return 0;
    }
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
