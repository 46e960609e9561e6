// Checks of a registered officer's face: the one composed from his parts (he
// has no portrait picture of his own) and where a screen shows it.
#pragma once

#include "engine/surface.h"
#include "ui/image_library.h"
#include "world/catalogue.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

// The officer's full figure as the catalogue composes it, after checking that
// he has parts and that each of their pictures is there (so that the figure
// is his own and not the stand-in face of person 0).
inline void ComposeOwnFigure(int officer, CSurface& figure) {
    uint8_t parts[FACE_PART_ENTRIES * FACE_PART_ENTRY_SIZE];
    GetPersonTable().GetRegisteredFaceParts(officer, parts);
    int used = 0;
    for (int i = 0; i < FACE_PART_ENTRIES; ++i) {
        const uint16_t part =
            static_cast<uint16_t>(parts[i * FACE_PART_ENTRY_SIZE] | parts[i * FACE_PART_ENTRY_SIZE + 1] << 8);
        if (part == 65535) continue;
        ++used;
        CSurface picture;
        ASSERT_EQ(LoadArchiveImage(&picture, COMPOSITE_FIGURE_PART_BASE + part, 0), 1) << part;
    }
    ASSERT_GT(used, 0);
    ASSERT_EQ(DrawOfficerCompositeFace(&figure, officer, nullptr), 1);
    ASSERT_TRUE(figure.HasAlpha());
}

// The figure (which has an alpha plane) as a picture shows it, the figure's
// point `from` at the picture's origin: every fully opaque pixel is the
// figure's, and every fully transparent one is the ground's (a key pixel when
// no ground is given). A tenth of the part shown at least is opaque, and a
// tenth transparent.
inline void ExpectFigureShown(const CSurface& figure, const CSurface& shown, const CSurface* ground = nullptr,
                              const CPoint& from = CPoint{0, 0}) {
    ASSERT_TRUE(figure.HasAlpha());
    const int w = std::min(shown.width, figure.width - from.x), h = std::min(shown.height, figure.height - from.y);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    int opaque = 0, clear = 0, faceShown = 0, groundShown = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const CPoint p{x, y}, f{from.x + x, from.y + y};
            const uint8_t alpha = figure.alphaPlane[static_cast<size_t>(f.y) * figure.width + f.x];
            if (alpha == 255 && !figure.bIsKeyPixel(f)) {
                ++opaque;
                faceShown += shown.GetPixel16(p) == figure.GetPixel16(f);
            } else if (alpha == 0) {
                ++clear;
                groundShown += ground ? shown.GetPixel16(p) == ground->GetPixel16(p) : shown.bIsKeyPixel(p) != 0;
            }
        }
    ASSERT_GT(opaque, w * h / 10);
    ASSERT_GT(clear, w * h / 10);
    EXPECT_EQ(faceShown, opaque);
    EXPECT_EQ(groundShown, clear);
}
