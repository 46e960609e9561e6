/*
 * Decodes packed descriptor words, fetches constant rows and draws cards and portraits from
 * archive images. A catalogue id leads to its descriptor, whose category picks a table, and
 * IndexIn turns the id into a row number there. DrawCatalogueCard builds on those lookups and on
 * DrawPersonPortrait, which layers a registered officer's face from parts and copies one ready
 * picture for other persons. The tables are globals that start zeroed, so a lookup made before
 * they are filled gives empty names and zero words. In the portrait drawers a null point means the
 * surface itself is remade or loaded; otherwise the picture goes into the existing surface.
 */
#include "world/catalogue.h"

#include "engine/surface.h"
#include "engine/text_printer.h"
#include "ui/format_ring.h"
#include "ui/image_library.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstring>

// The constant rows; "TW\WorldCon.qzr" fills them (world_constants.cpp).
uint32_t g_catalogueWords[CATALOGUE_COUNT];
TitleRecord g_titles[TITLE_COUNT];
ScenicSiteRecord g_scenicSites[SCENIC_SITE_COUNT];
TechniqueRecord g_techniques[TECHNIQUE_COUNT];
TacticRecord g_tactics[TACTIC_COUNT];
SecretArtRecord g_secretArts[SECRET_ART_COUNT];

namespace {

// N is deduced from the array, so the bound follows the table's declared size. Row 0 stands in for
// a bad index, including the table size that the CatalogueIdTo...Index functions return for a
// foreign id.
template <class Row, int N>
const Row& RowOf(const Row (&rows)[N], int index) {
    return rows[index >= 0 && index < N ? index : 0];
}

// The table index of an id in [first, first + size), else size.
int IndexIn(int id, int first, int size) { return id >= first && id < first + size ? id - first : size; }

constexpr uint16_t kWhite = 0x7FFF;
// Bit 15 carries no colour in RGB555, so the key differs from every colour stored with that bit
// clear, white 0x7FFF included.
constexpr uint16_t kKey = 0x8000;
constexpr CSize kSmallFace{80, 80};
constexpr CSize kFullFigure{304, 400};

// Remakes the surface as an empty RGB555 picture of the size, with or without
// an alpha plane.
bool Remake(CSurface* surface, const CSize& size, int alpha) {
    // The old picture is dropped first, so a failed creation leaves the surface without its former
    // contents.
    surface->Free();
    if (!surface->bCreate(kFormat555, size, nullptr, nullptr, alpha, nullptr, alpha)) return false;
    surface->SetColourKey16(kKey);
    surface->Clear(nullptr);
    return true;
}

const uint8_t* FaceEntry(const uint8_t* parts, int i) { return parts + static_cast<size_t>(i) * FACE_PART_ENTRY_SIZE; }
// Words are stored low byte first and are put together bytewise, which needs no alignment: bytes
// 34 12 give 0x1234. Word w starts at byte 2 * w of the entry.
uint16_t EntryWord(const uint8_t* entry, int w) {
    const size_t at = 2 * static_cast<size_t>(w);
    return static_cast<uint16_t>(entry[at] | entry[at + 1] << 8);
}

// Loads an image straight into the surface (no point) or copies it at the
// point; the copy is opaque over its rectangle.
int LoadOrCopyAt(CSurface* surface, uint32_t image, const CPoint* point) {
    if (!point) {
        int ok = LoadArchiveImage(surface, image, 0);
        // Without its key no pixel of the picture is skipped in a later blit; the copying branch
        // drops the key for the same reason.
        if (ok) surface->ClearColourKey();
        return ok;
    }
    CSurface picture;
    if (!LoadArchiveImage(&picture, image, 0)) return 0;
    picture.ClearColourKey();
    CRect dest(point->x, point->y, picture.width, picture.height);
    surface->Blit(&picture, &dest, nullptr, 255);
    // The copied rectangle is made fully opaque in the alpha plane too, so that alpha left from an
    // earlier drawing cannot hide the new face.
    if (surface->HasAlpha()) surface->FillAlpha(&dest, 255);
    return 1;
}

int DrawPlainSmallFace(CSurface* surface, int person, const CPoint* point) {
    // The small face comes from GetLargeFaceImageId; GetFaceImageId supplies the full figure in
    // DrawOfficerCompositeFace.
    uint32_t image = static_cast<uint32_t>(GetAnyPersonById(person).GetLargeFaceImageId());
    return LoadOrCopyAt(surface, image, point);
}

}  // namespace

// ------------------------------------------------------------- descriptors

uint32_t GetCatalogueEntryWord(int id) { return g_catalogueWords[id >= 0 && id < CATALOGUE_COUNT ? id : 0]; }
uint32_t GetCatalogueFrameImageId(int id) {
    // Frame numbers 0..11 stay below the picture images, which begin at 90125; the five bits could
    // hold up to 31.
    return CATALOGUE_FRAME_IMAGE_BASE + (GetCatalogueEntryWord(id) & CATALOGUE_FRAME);
}
int GetCatalogueEntrySubKind(int id) { return static_cast<int>((GetCatalogueEntryWord(id) & CATALOGUE_SUB_KIND) >> 5); }
int GetCatalogueEntryGrade(int id) { return static_cast<int>((GetCatalogueEntryWord(id) & CATALOGUE_GRADE) >> 10); }
int GetCatalogueEntryFlag13(int id) { return (GetCatalogueEntryWord(id) & CATALOGUE_FLAG13) ? 1 : 0; }
int bIsCatalogueEntryListed(int id) { return (GetCatalogueEntryWord(id) & CATALOGUE_LISTED) ? 1 : 0; }
// The three bits can hold 0..7, but GetCatalogueEntryName knows only 0..5. A word of 0x03100000
// has category 1 and picture number 3, image 90128.
int GetCatalogueEntryCategory(int id) {
    return static_cast<int>((GetCatalogueEntryWord(id) & CATALOGUE_CATEGORY) >> 20);
}
// The picture number fills the top byte, so the unsigned shift alone isolates it and no mask is
// needed.
uint32_t GetCataloguePictureImageId(int id) { return CATALOGUE_PICTURE_IMAGE_BASE + (GetCatalogueEntryWord(id) >> 24); }

// ------------------------------------------------------------------ records

const TitleRecord& GetTitleRecord(int index) { return RowOf(g_titles, index); }
const ScenicSiteRecord& GetScenicSiteRecord(int index) { return RowOf(g_scenicSites, index); }
const char* GetSiteNameText(int index) { return GetScenicSiteRecord(index).name; }
const TechniqueRecord& GetTechniqueRecord(int index) { return RowOf(g_techniques, index); }
TechniqueRecord GetTechniqueRecordCopy(int index) { return GetTechniqueRecord(index); }
const TacticRecord& GetTacticRecord(int index) { return RowOf(g_tactics, index); }
const TacticRecord& GetBattleTacticRecord(int index) { return GetTacticRecord(index); }
const SecretArtRecord& GetSecretArtRecord(int index) { return RowOf(g_secretArts, index); }
int IsScenicSiteUnlisted(const ScenicSiteRecord& site) { return (site.flags & SCENIC_SITE_UNLISTED) ? 1 : 0; }

// -------------------------------------------------------------- conversions

int PersonIdToCatalogueId(int person) {
    return person >= 0 && person < HISTORICAL_PERSON_COUNT ? person : CATALOGUE_NONE;
}
int TechniqueIndexToCatalogueId(int n) {
    return n >= 0 && n < TECHNIQUE_COUNT ? CATALOGUE_FIRST_TECHNIQUE + n : CATALOGUE_NONE;
}
int CatalogueIdToPersonId(int id) { return id >= 0 && id < HISTORICAL_PERSON_COUNT ? id : PERSON_NONE; }
int CatalogueIdToTitleIndex(int id) { return IndexIn(id, CATALOGUE_FIRST_TITLE, TITLE_COUNT); }
int CatalogueIdToSiteIndex(int id) { return IndexIn(id, CATALOGUE_FIRST_SITE, SCENIC_SITE_COUNT); }
int CatalogueIdToTechniqueIndex(int id) { return IndexIn(id, CATALOGUE_FIRST_TECHNIQUE, TECHNIQUE_COUNT); }
int CatalogueIdToTacticIndex(int id) { return IndexIn(id, CATALOGUE_FIRST_TACTIC, TACTIC_COUNT); }
int CatalogueIdToSecretArtIndex(int id) { return IndexIn(id, CATALOGUE_FIRST_SECRET_ART, SECRET_ART_COUNT); }

// -------------------------------------------------------------------- names

const char* GetPersonNameText(int person, int constant) {
    if (person < 0 || person >= OFFICER_COUNT) return "";
    if (constant) return GetStaticPersonRecord(person).name;  // 800..839 read person 0's record
    // The current name is copied into a ring buffer so that the pointer outlives this call. The
    // caller must use or copy it before the ring comes round to that buffer again, whereas a
    // constant name points into its record.
    char* out = g_FormatRing.NextBuffer();
    CPerson& p = GetAnyPersonById(person);
    StrCopy(out, CFormatRing::kBufferBytes, p.GetFullName().c_str());
    return out;
}

const char* GetCatalogueEntryName(int id, int constant) {
    if (id < 0 || id >= CATALOGUE_COUNT) return "";
    // The descriptor, not the id range, decides the table. If the two disagree, the index
    // conversion returns the table's size and the getter falls back to row 0.
    switch (GetCatalogueEntryCategory(id)) {
    // The id check keeps a number from 800 up, which is a title here, from being read as a
    // registered officer's person id.
    case 0: return id < HISTORICAL_PERSON_COUNT ? GetPersonNameText(id, constant) : "";
    case 1: return GetTitleRecord(CatalogueIdToTitleIndex(id)).name;
    case 2: return GetScenicSiteRecord(CatalogueIdToSiteIndex(id)).name;
    case 3: return GetTechniqueRecord(CatalogueIdToTechniqueIndex(id)).name;
    case 4: return GetTacticRecord(CatalogueIdToTacticIndex(id)).name;
    case 5: return GetSecretArtRecord(CatalogueIdToSecretArtIndex(id)).name;
    default: return "";
    }
}

// --------------------------------------------------------------------- card

int DrawCatalogueCard(int id, CSurface* target, int showName, int constant) {
    if (!target) return 0;
    if (!Remake(target, CSize{static_cast<int>(CARD_WIDTH), static_cast<int>(CARD_HEIGHT)}, 0)) return 0;
    CSurface frame;
    // A missing frame does not stop the card: the rest is drawn without it, and the return value
    // tells only of the picture or portrait.
    if (LoadArchiveImage(&frame, GetCatalogueFrameImageId(id), 0)) {
        CRect at(0, 0, frame.width, frame.height);
        target->Blit(&frame, &at, nullptr, 255);
    }
    bool person = id >= 0 && id < HISTORICAL_PERSON_COUNT;
    int found = 0;
    if (!person) {
        CSurface picture;
        found = LoadArchiveImage(&picture, GetCataloguePictureImageId(id), 0);
        if (found) {
            CRect at(8, 8, 104, 146);
            // The picture is clipped, not scaled, to 104 x 146, and a smaller one keeps its size
            // at the upper left. At x 8 the full width leaves 8 pixels on either side of the
            // 120-pixel card.
            CRect from(0, 0, picture.width < 104 ? picture.width : 104, picture.height < 146 ? picture.height : 146);
            at.w = from.w;
            at.h = from.h;
            target->Blit(&picture, &at, &from, 255);
        }
    } else {
        // An 80-pixel face at x 20 is centred in 120. The point must be passed, since a null one
        // would load the portrait over the whole card and lose the frame.
        CPoint at{20, 36};
        found = DrawPersonPortrait(target, id, &at);
    }
    if (showName) {
        const char* name = GetCatalogueEntryName(id, constant);
        int length = static_cast<int>(std::strlen(name));
        // One pixel goes between characters, so n characters need n - 1; the clamp covers an empty
        // name. Three Big5 characters are 6 bytes: gap 2, width 48 + 2 = 50, x = (120 - 50) / 2 =
        // 35.
        int gap = length / 2 - 1 < 0 ? 0 : length / 2 - 1;
        int x = (static_cast<int>(CARD_WIDTH) - 8 * length - gap) / 2;
        CTextPrinter printer(target);  // 8 x 16 cells: a Big5 character is two
        printer.spacingX = 1;          // one pixel between characters
        printer.wrap = 0;
        printer.SetColour(kWhite);
        printer.FitToSurface();
        printer.PrintAtXY(x, person ? 158 : 162, name);
    }
    return found;
}

// ---------------------------------------------------------------- portraits

int DrawCompositeFaceParts(CSurface* surface, const uint8_t* parts, const CPoint& point) {
    // Every layer is blended at the same point in table order, so later entries cover earlier
    // ones. A part that fails to load makes the result 0 but does not stop the drawing, which
    // leaves the caller to paint a substitute. The base image is not counted in that result.
    if (!surface || !parts) return 0;
    int complete = 1;
    CSurface piece;
    if (LoadArchiveImage(&piece, COMPOSITE_FACE_BASE_IMAGE, 0)) {
        CRect at(point.x, point.y, piece.width, piece.height);
        surface->BlitWithAlpha(&piece, &at, nullptr, 255);
    }
    for (int i = 0; i < FACE_PART_ENTRIES; ++i) {
        uint16_t part = EntryWord(FaceEntry(parts, i), 1);
        // 65535 marks an entry that has no small-face layer; it does not make the face incomplete.
        if (part == 65535) continue;
        CSurface layer;
        if (!LoadArchiveImage(&layer, COMPOSITE_FACE_PART_BASE + part, 0)) {
            complete = 0;
            continue;
        }
        CRect at(point.x, point.y, layer.width, layer.height);
        surface->BlitWithAlpha(&layer, &at, nullptr, 255);
    }
    return complete;
}

// With a point the layers blend over what the surface already shows, but a plain face replaces its
// whole rectangle.
int DrawPersonPortrait(CSurface* surface, int person, const CPoint* point) {
    if (!surface) return 0;
    if (bIsRegisteredOfficerId(person)) {
        if (!point) Remake(surface, kSmallFace, 1);
        uint8_t parts[FACE_PART_ENTRIES * FACE_PART_ENTRY_SIZE];
        GetPersonTable().GetRegisteredFaceParts(person, parts);
        if (DrawCompositeFaceParts(surface, parts, point ? *point : CPoint{0, 0})) return 1;
        person = 0;  // a part missing: the face of person 0 instead
    }
    return DrawPlainSmallFace(surface, person, point);
}

int DrawOfficerCompositeFace(CSurface* surface, int person, const CPoint* point) {
    if (!surface) return 0;
    CPoint at = point ? *point : CPoint{0, 0};
    if (bIsRegisteredOfficerId(person)) {
        if (!point) Remake(surface, kFullFigure, 1);
        uint8_t parts[FACE_PART_ENTRIES * FACE_PART_ENTRY_SIZE];
        GetPersonTable().GetRegisteredFaceParts(person, parts);
        // The whole 304 x 400 area is emptied before the layers go on, even on a caller's surface,
        // so the earlier background there is lost. Setting the key affects that entire surface.
        // The ready-made figure below is instead blended over what is there.
        CRect area(at.x, at.y, kFullFigure.w, kFullFigure.h);
        if (surface->HasAlpha()) surface->FillAlpha(&area, 0);
        surface->SetColourKey16(kKey);
        surface->Clear(&area);
        bool complete = true;
        for (int i = 0; i < FACE_PART_ENTRIES; ++i) {
            // Word 0 of an entry is the full-figure part; DrawCompositeFaceParts reads word 1 of
            // the same entry for the small face.
            uint16_t part = EntryWord(FaceEntry(parts, i), 0);
            if (part == 65535) continue;
            CSurface layer;
            if (!LoadArchiveImage(&layer, COMPOSITE_FIGURE_PART_BASE + part, 0)) {
                complete = false;
                continue;
            }
            CRect dest(at.x, at.y, layer.width, layer.height);
            surface->BlitWithAlpha(&layer, &dest, nullptr, 255);
        }
        if (complete) return 1;
        person = 0;
    }
    uint32_t image = static_cast<uint32_t>(GetAnyPersonById(person).GetFaceImageId());
    // The archive picture keeps its own key and alpha here, unlike the small faces, whose key
    // LoadOrCopyAt removes. KeyFigureGround can then prepare it for blending.
    if (!point) return LoadArchiveImage(surface, image, 0);
    CSurface figure;
    if (!LoadArchiveImage(&figure, image, 0)) return 0;
    CRect dest(at.x, at.y, figure.width, figure.height);
    surface->BlitWithAlpha(&figure, &dest, nullptr, 255);
    return 1;
}

void KeyFigureGround(CSurface* figure) {
    if (!figure || !figure->bIsCreated() || figure->Format() != kFormat555) return;
    // An existing key is kept. Without an alpha plane there are no transparent pixels to convert,
    // so setting the key is all that is done.
    if (!figure->HasKey()) figure->SetColourKey16(kKey);
    if (!figure->HasAlpha()) return;
    for (int y = 0; y < figure->height; ++y)
        for (int x = 0; x < figure->width; ++x)
            if (figure->alphaPlane[static_cast<size_t>(y) * figure->width + x] == 0) figure->SetPixel(x, y, kKey);
}

// The parts and face number come from the caller, so the person table is not consulted for them
// and a face can be drawn that differs from the one in the current world. Null parts or a missing
// layer fall back to the given face number, not to person 0.
int DrawSlotFace(CSurface* surface, int person, int faceNumber, const uint8_t* parts, const CPoint* point) {
    if (!surface) return 0;
    if (bIsRegisteredOfficerId(person) && parts) {
        if (!point) Remake(surface, kSmallFace, 1);
        if (DrawCompositeFaceParts(surface, parts, point ? *point : CPoint{0, 0})) return 1;
    }
    return LoadOrCopyAt(surface, SMALL_FACE_IMAGE_BASE + static_cast<uint32_t>(faceNumber), point);
}
