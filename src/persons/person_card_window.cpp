/*
 * Builds a framed card showing a person's portrait, name and an offered class, and provides a wait
 * for a mouse click. The card is drawn once into its own surface and handed over hidden, so the
 * caller decides when it appears and owns it from then on. The wait gives way to a pending shell
 * request, so it cannot hold up a game that has to leave the scene.
 */
#include "persons/person_card_window.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "shell/game_shell.h"
#include "ui/decorations.h"
#include "ui/picture_window.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <cstring>
#include <string>

namespace {

constexpr uint16_t kLabelColour = 0x0D40;
constexpr uint16_t kValueColour = 0x1084;
constexpr uint16_t kKey = 0x8000;
constexpr CSize kGlyph{8, 16};
constexpr int kFace = 80;

// A framed, colour-keyed window surface of the size, attached and hidden.
CPictureWindow* NewFramedWindow(const CPoint& at, const CSize& size, uint32_t z) {
    auto* window = new CPictureWindow;
    if (!window->CreateSurface(at, z, kFormat555, size, nullptr, nullptr, nullptr, nullptr, 0, 0)) {
        // The window is not attached yet at this point, so deleting it is all the cleanup needed.
        delete static_cast<CListElement*>(window);
        return nullptr;
    }
    CSurface* s = window->OwnedSurface();
    s->SetColourKey16(kKey);
    s->Clear(nullptr);
    DrawDecoration(s, 2, nullptr, 0);
    window->SetVisible(0);
    window->Attach();
    return window;
}

std::string FullName(int person) {
    if (!bIsAnyPersonId(person)) return std::string();
    return GetAnyPersonById(person).GetFullName();
}

bool RequestPending() { return g_Shell.nGetRequestCode() != 0; }

}  // namespace

CPictureWindow* MakePersonCardWindow(int person, int offeredClass, uint32_t z) {
    // Null comes back for an invalid person as well as for a failed surface, so callers must test
    // the result.
    if (!bIsAnyPersonId(person)) return nullptr;
    CPictureWindow* window = NewFramedWindow(CPoint{0, 0}, CSize{PERSON_CARD_WIDTH, PERSON_CARD_HEIGHT}, z);
    if (!window) return nullptr;
    CSurface* s = window->OwnedSurface();
    const CPoint face{16, 16};
    DrawPersonPortrait(s, person, &face);
    // Both plates end at 108 + 180 = 288, leaving the same 16 pixel margin on the right as the
    // portrait has on the left. Text starts 4 pixels down, which centres 16 pixel glyphs in the 24
    // pixel height.
    const CRect plate(108, 20, 180, 24), plate2(108, 60, 180, 24);
    DrawDecoration(s, 15, &plate, 0);
    DrawDecoration(s, 15, &plate2, 0);
    CTextPrinter printer(s);
    printer.SetGlyphSize(kGlyph);
    printer.SetColour(kValueColour);
    printer.PrintAtXY(116, 24, FullName(person).c_str());
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(116, 64, GetClassTitle(offeredClass));
    return window;
}

void WaitForMouseClick() {
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    auto Down = [ui] { return ui->bIsLeftButtonDown() || ui->bIsRightButtonDown(); };
    // A tap let go before the look is the click all the same.
    while (!ui->bTakeLeftPress() && !ui->bTakeRightPress() && !RequestPending()) WaitTenths(2);
    while (Down() && !RequestPending()) WaitTenths(2);
}
