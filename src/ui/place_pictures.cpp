/*
 * Picks the pictures for facility kinds and paints them, with name plate and label, into a surface
 * the caller supplies. DrawFacilityPicture is the main path: it dims what the surface holds,
 * resolves the picture id, lays the picture down and hands the same id to DrawFacilityPlate, since
 * the picture can change which plate and label belong to the kind. The banner pair works on the
 * screen itself: ShowBannerOverlay pushes a UI layer and attaches a window with a dimmed page
 * copy, and HideBannerOverlay takes both away, with g_BannerLayers carrying the count between
 * them.
 */
#include "ui/place_pictures.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "ui/banner_overlay.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "world/faction_tables.h"
#include "world/ids.h"
#include "world/person_table.h"
#include "world/world_data.h"
#include "world/place.h"
#include "world/protagonist.h"

#include <cstring>
#include <string_view>

namespace {

// Kinds run from 0 to 38; a new kind needs an entry in both the picture table and the label table.
constexpr uint32_t kLabelCount = 39;
constexpr uint32_t kCouncilFirst = 0x1001501C, kCouncilLast = 0x10015023;

// The fixed pictures of kinds 2..30 (0 where the picture depends on more).
constexpr uint32_t kFixedPicture[kLabelCount] = {
    0,          0,          0x10015012, 0x10015000, 0x10015001, 0x10015002, 0x10015003, 0,
    0,          0x10015007, 0x10015008, 0x10015009, 0x1001500B, 0x10015018, 0x1001500E, 0x1001500F,
    0x10015010, 0x10015011, 0x10015017, 0x1001500A, 0x10015030, 0x10015036, 0x1001500C, 0x10015013,
    0x10015015, 0x10015029, 0x1001500D, 0x10015014, 0x10015016, 0x10015019, 0x1001501B, 0,
    0,          0,          0x10015005, 0x1001500A, 0x1001500B, 0x10015007, 0x10015008};

// Gives -1 for a person outside 0 to 1099, which equals no class the callers test with ==, so they
// take their default picture.
int PersonClass(int person) {
    if (person < 0 || person >= 1100) return -1;
    return GetPersonTable().GetAnyPerson(person).GetClass();
}

// Copies the picture at full opacity at the origin of the 800 x 600 area:
// whole (no key), or with an 8-bit picture's colour index 0 left clear, so
// that what the surface holds shows through there.
void CopyPictureAtOrigin(CSurface* surface, uint32_t picture, bool whole) {
    CSurface copy;
    if (!g_ImageLibrary.LoadImageCopy(&copy, picture)) return;
    if (whole) copy.ClearColourKey();
    else if (copy.Format() == kFormat8) copy.SetColourKey8(0);
    // Centres the 800 x 600 area, not the picture: a 1024 x 768 surface gives x 112 and y 84.
    const int x = (surface->width - 800) / 2, y = (surface->height - 600) / 2;
    const CRect dest{x, y, copy.width, copy.height};
    surface->Blit(&copy, &dest, nullptr, 255);
    copy.Free();
}

void Dim(CSurface* surface, uint8_t dim) {
    if (dim && surface->Format() != kFormat8) surface->BlendRect(nullptr, 0, dim);
}

}  // namespace

const char* GetFacilityLabel(uint32_t facility) {
    static constexpr std::string_view kLabels[kLabelCount] = {
        "城",       "武將宅", "城校兵場", "米鋪",     "馬廄",     "酒肆",   "客棧",   "民宅",
        "商鋪",     "醫師宅", "樂師宅",   "塾",       "鐵匠鋪",   "職人宅", "農渠",   "西域商館",
        "公家宅",   "皇宮",   "市",       "武館",     "長屋",     "交易所", "聚義堂", "寨校兵場",
        "寨練武場", "山賊宅", "海賊屋敷", "砦校兵場", "砦練武場", "造船場", "水軍宅", "評定間",
        "評定間",   "自宅",   "商鋪",     "武館",     "鐵匠鋪",   "診療所", "茶室"};
    return facility < kLabelCount ? Big5C(kLabels[facility]) : "";
}

uint32_t GetCastlePicture(int person) {
    const int c = PersonClass(person);
    return c == 7 ? 0x10015025 : c == 8 ? 0x10015026 : 0x10015024;
}

// Faction kind decides first, then class. A force member below class 6 gets 0x1001502A plus the
// base class; from class 6 up the castle rule applies, so class 7 gives 0x10015025.
uint32_t GetOwnHomePicture() {
    const int id = GetProtagonistId();
    if (id < 0 || id >= 1100) return 0x10015027;
    CPerson& p = GetPersonTable().GetAnyPerson(id);
    if (p.HasNoClass()) return 0x10015027;
    const int c = p.GetClass();
    switch (p.GetFactionKind()) {
    case FACTION_KIND_FORCE: return c < 6 ? 0x1001502A + static_cast<uint32_t>(p.GetBaseClass()) : GetCastlePicture(id);
    case FACTION_KIND_MERCHANT_HOUSE: return c < 12 ? 0x10015004 : 0x10015028;
    case FACTION_KIND_MOUNTAIN_BAND: return c < 17 ? 0x10015029 : 0x1001501A;
    default: return c < 22 ? 0x1001501B : 0x1001502A;
    }
}

// Each 0 in kFixedPicture belongs to a kind with its own case here (0, 1, 7, 8, 31, 32, 33), so
// the default branch never returns 0.
uint32_t GetFacilityPictureId(uint32_t kind, int place, int person) {
    if (kind >= kLabelCount) return FACILITY_PICTURE_BASE;
    switch (kind) {
    case 0: return GetCastlePicture(person);
    case 1: {
        if (person < 0 || person >= 840) return 0x10015030;
        const int c = PersonClass(person);
        return c <= 2 ? 0x10015030 : c <= 4 ? 0x10015031 : 0x10015032;
    }
    case 7: return PersonClass(person) == 12 ? 0x10015006 : 0x10015004;
    case 8: {
        if (GetPlaceKind(place) == PLACE_KIND_TOWN) return bIsShopTown(place) ? 0x10015005 : 0x10015006;
        const int c = PersonClass(person);
        return c == 8 || c == 13 || c == 18 || c == 23 ? 0x10015005 : 0x10015006;
    }
    case 31:
    case 32: {
        const int id = GetProtagonistId();
        // The protagonist decides here, not the person passed in. Faction kind 1 turns kind 31
        // into 0x1001501E; the fallback 4 lies outside 0 to 2 and so lands on base + 6.
        const int k = id >= 0 && id < 1100 ? GetPersonTable().GetAnyPerson(id).GetFactionKind() : 4;
        const uint32_t base = kind == 31 ? 0x1001501C : 0x1001501D;
        return k >= 0 && k <= 2 ? base + 2u * static_cast<uint32_t>(k) : base + 6;
    }
    case 33: return GetOwnHomePicture();
    default: return kFixedPicture[kind];
    }
}

uint32_t GetFacilityPlateId(uint32_t kind, uint32_t picture, uint32_t* labelKind) {
    if (labelKind) *labelKind = kind;
    // Kind 7 gets this picture when the person's class is 12; plate and label then switch to those
    // of kind 8 to match it.
    if (kind == 7 && picture == 0x10015006) {
        if (labelKind) *labelKind = 8;
        return 0x10011030;
    }
    if (kind <= 30) return FACILITY_PLATE_BASE + kind;
    switch (kind) {
    case 31:
    case 32: return 0;
    // Kinds 34 to 38 reuse the plates of kinds 8, 19, 12, 9 and 10 but keep their own labels, as
    // labelKind stays unchanged.
    case 34: return 0x10011030;
    case 35: return 0x1001103B;
    case 36: return 0x10011034;
    case 37: return 0x10011031;
    case 38: return 0x10011032;
    default: return FACILITY_PLATE_NONE_LABEL;
    }
}

void DrawPlaceImage(CSurface* surface, int place) {
    if (!surface || !bIsValidPlaceId(place)) return;
    g_ImageLibrary.ReadImageIntoSurface(surface, g_ImageLibrary.WorkBuffer(), GetPlaceById(place).GetImageId());
}

void DrawPlaceImageAlt(CSurface* surface, int place) { DrawPlaceImage(surface, place); }

void DrawCentredImage(CSurface* surface, uint32_t kind, uint32_t picture, uint8_t dim) {
    if (!surface) return;
    Dim(surface, dim);
    CopyPictureAtOrigin(surface, picture, true);
    if (picture < kCouncilFirst || picture > kCouncilLast) DrawFacilityPlate(surface, kind, picture);
}

void DrawFacilityPicture(CSurface* surface, uint32_t kind, int place, int person, uint8_t dim) {
    if (!surface) return;
    // Dimming must come before the picture is laid, or the picture would be darkened too.
    Dim(surface, dim);
    const uint32_t picture = GetFacilityPictureId(kind, place, person);
    CopyPictureAtOrigin(surface, picture, true);
    if (kind == 31 || kind == 32) return;
    DrawFacilityPlate(surface, kind, picture);
}

void DrawPlaceImageWithFacility(CSurface* surface, uint32_t kind, int place, int person) {
    DrawPlaceImage(surface, place);
    DrawFacilityPicture(surface, kind, place, person, 128);
}

void DrawFacilityPlate(CSurface* surface, uint32_t kind, uint32_t picture) {
    if (!surface) return;
    uint32_t labelKind = kind;
    const uint32_t plate = GetFacilityPlateId(kind, picture, &labelKind);
    if (!plate) return;
    CSurface plateSurface;
    // A plate that fails to load is left out, but the strip and the label are still drawn.
    if (g_ImageLibrary.LoadImageCopy(&plateSurface, plate)) {
        plateSurface.SetColourKey8(0);
        const CRect dest{10, 432, 64, 146};
        surface->Blit(&plateSurface, &dest, nullptr, 255);
        plateSurface.Free();
    }
    const char* label = GetFacilityLabel(labelKind);
    // A Big5 character takes two bytes, so a label of 8 bytes gives n = 4; the strip then covers 8
    // + 64 + 8 pixels, from y 432 to 512.
    const int n = static_cast<int>(std::strlen(label) / 2);
    auto piece = [&](uint32_t id, const CRect& dest) {
        CSurface s;
        if (!g_ImageLibrary.LoadImageCopy(&s, id)) return;
        surface->BlitWithAlpha(&s, &dest, nullptr, 255);
        s.Free();
    };
    // The strip's caps stand even round a label of no characters.
    piece(FACILITY_STRIP_BASE, CRect{49, 432, 24, 8});
    for (int i = 0; i < n; ++i) piece(FACILITY_STRIP_BASE + 1, CRect{49, 440 + 16 * i, 24, 16});
    piece(FACILITY_STRIP_BASE + 2, CRect{49, 440 + 16 * n, 24, 8});
    CTextPrinter printer(surface);
    DrawVerticalLabel(label, n, 10, 432, printer);
}

void DrawVerticalLabel(const char* text, int count, int x, int y, CTextPrinterBase& base) {
    if (!text || !*text || count <= 0) return;
    auto* printer = dynamic_cast<CTextPrinter*>(&base);
    if (!printer) return;
    printer->SetGlyphSize(CSize{8, 16});
    printer->SetRect(x, y, 64, 146);
    printer->SetColour(0x1084);
    const int length = static_cast<int>(std::strlen(text));
    // The second test keeps the read inside the text when count exceeds the label, and drops a
    // lone last byte.
    for (int i = 0; i < count && 2 * i + 1 < length; ++i) {
        const char glyph[3] = {text[static_cast<ptrdiff_t>(2) * i], text[static_cast<ptrdiff_t>(2) * i + 1], 0};
        printer->PrintAtXY(43, 8 + 16 * i, glyph);
    }
}

void CopyScreenPage(CSurface* surface, int page, uint8_t dim) {
    CScreenBuffer* sb = GetScreenBuffer();
    if (!surface || !sb) return;
    // A negative page means the current one; index 3 and above is refused before the array is
    // read.
    const uint32_t index = page < 0 ? sb->currentPage : static_cast<uint32_t>(page);
    if (index >= 3 || !sb->pages[index]) return;
    surface->Blit(sb->pages[index], nullptr, nullptr, 255);
    if (dim) surface->BlendRect(nullptr, 0, dim);
}

// The screen layers the banner's shows pushed and its hides have not yet
// popped: a second show replaces the first one's window but pushes a layer
// of its own, and each hide pops one.
namespace {
int g_BannerLayers = 0;
}  // namespace

void ShowBannerOverlay(uint32_t n) {
    CUiManager* ui = GetUiManager();
    CScreenBuffer* sb = GetScreenBuffer();
    if (!ui || !sb) return;
    g_BannerOverlay.Release();
    const int shownPage = static_cast<int>(sb->currentPage);
    CUpdateScope update;
    ui->PushLayer(nullptr);
    ++g_BannerLayers;
    // Nothing owns this window until Hold takes it at the end. CreateSurface has to come before
    // OwnedSurface, which is null on a new window.
    auto* window = new CPictureWindow;
    window->CreateSurface(CPoint{0, 0}, 1, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    window->Attach();
    CSurface* s = window->OwnedSurface();
    CopyScreenPage(s, shownPage, 128);
    // The banner keeps its clear part: the dimmed screen stays seen around it.
    CopyPictureAtOrigin(s, FACILITY_BANNER_BASE + n, false);
    s->SetDirty(1);
    g_BannerOverlay.Hold(window);
}

// Two shows followed by two hides take the count through 1, 2, 1, 0: the first hide removes the
// only window left and one layer, the second just pops the other layer.
void HideBannerOverlay() {
    CUiManager* ui = GetUiManager();
    CUpdateScope update;
    g_BannerOverlay.Release();
    // A hide with no show before it pops nothing: the layer on top is then
    // another screen's own.
    if (g_BannerLayers > 0) {
        --g_BannerLayers;
        if (ui) ui->PopLayer();
    }
}

// The argument serves as the place, the object as the person and the fill as the dimming strength.
void DrawStatusIcon(CSurface* surface, uint32_t kind, int argument, int object, uint8_t fill) {
    DrawFacilityPicture(surface, kind, argument, object, fill);
}
