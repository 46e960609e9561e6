/*
 * Supplies the pieces that the title menu's extras screens have in common. The page background is
 * put together from five archive pictures, each placed by the measured size of the ones before it.
 * The button makers return new controls set up under the given parent, and the remaining helpers
 * count flags, test visibility and attach or detach groups of windows.
 */
#include "shell/title_extras.h"

#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/window.h"
#include "shell/system_file.h"
#include "ui/image_library.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"

int CountExtraFlags() {
    int n = 0;
    for (int i = 0; i < kExtraFlagCount; ++i)
        if (g_SystemFile.bGetExtraFlag(i)) ++n;
    return n;
}

// Left and right pieces alternate in the numbering, as do the strips, hence two ids per style.
// Style 1 gives 529768, 529755, 529751, 529756 and 529767. The style is not checked here;
// ComposePageBackground does that first.
void PageBackgroundPieces(int style, uint32_t ids[5]) {
    const uint32_t s = static_cast<uint32_t>(style) * 2;
    ids[0] = 529766 + s;
    ids[1] = 529753 + s;
    ids[2] = 529751;
    ids[3] = 529754 + s;
    ids[4] = 529765 + s;
}

void ComposePageBackground(CSurface* surface, int style) {
    if (!surface || style < 0 || style >= 6) return;
    uint32_t ids[5];
    PageBackgroundPieces(style, ids);
    CSurface scratch;
    // Every piece is loaded into the same scratch surface, which afterwards still has that piece's
    // size. The sizes below must therefore be read before the next call.
    auto put = [&](uint32_t id, int x, int y) {
        LoadArchiveImage(&scratch, id, 0);
        const CRect at(x, y, scratch.width, scratch.height);
        if (scratch.width > 0) surface->Blit(&scratch, &at, nullptr, 255);
    };
    put(ids[0], 0, 0);
    const int h1 = scratch.height;
    put(ids[1], 0, h1);
    const int w2 = scratch.width;
    put(ids[2], w2, h1);
    const int x3 = w2 + scratch.width;
    put(ids[3], x3, h1);
    // The bottom strip's position comes from the height of the right piece, the last one drawn in
    // the middle row.
    const int h4 = scratch.height;
    put(ids[4], 0, h1 + h4);
    if (scratch.palette && surface->Format() == kFormat8) surface->SetPalette(scratch.palette);
    if (surface->Format() == kFormat8) surface->SetColourKey8(0);
    scratch.Free();
}

int bIsWindowShown(const CWindow* window) { return window && window->bIsAttached() && window->bIsVisible() ? 1 : 0; }

CTextButton* CreateExtrasReturnButton(uint32_t command, uint32_t z, CNode* parent) {
    return CTextButton::CreateWithFaces(command, z, CRect(696, 552, 96, 40), kExtrasReturnFace,
                                        CaptionColours(0x1084, 0x5C80), Big5C("返回"), 0, 6, 96, 40, 1, parent);
}

CSpriteButton* CreateExtrasArrow(uint32_t command, uint32_t z, int x, uint32_t face, CNode* parent) {
    auto* b = new CSpriteButton;
    b->CreateSkinned(command, z, CRect(x, 551, 24, 40), face, 15, parent);
    if (b->faceSurface && b->faceSurface->Format() == kFormat8) b->SetFaceKey(0);
    b->SetAlphaHitTest();
    b->buttonFlags2 |= CSpriteButton::kAutoRepeat;
    return b;
}

void AttachEach(std::initializer_list<CWindow*> windows) {
    for (CWindow* w : windows)
        if (w) w->Attach();
}

void DetachEach(std::initializer_list<CWindow*> windows) {
    for (CWindow* w : windows)
        if (w) w->Detach();
}
