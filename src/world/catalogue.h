// The catalogue: the 1,118 entries the protagonist can come to own (persons
// met, titles, scenic sites, fighting techniques, battle tactics, secret
// arts), their constant descriptors and records, the conversions between
// catalogue ids and table indexes, entry names and the drawing of a card;
// and the portrait drawers shared by the card, the registry, the talk window
// and the save-slot list.
#pragma once

#include "engine/geometry.h"
#include "world/catalogue_records.h"

#include <cstdint>

class CSurface;

// Ids above 1117 read entry 0.
uint32_t GetCatalogueEntryWord(int id);
uint32_t GetCatalogueFrameImageId(int id);
int GetCatalogueEntrySubKind(int id);
int GetCatalogueEntryGrade(int id);
int GetCatalogueEntryFlag13(int id);
int bIsCatalogueEntryListed(int id);
int GetCatalogueEntryCategory(int id);
uint32_t GetCataloguePictureImageId(int id);

// An index past its table's last gives record 0.
const TitleRecord& GetTitleRecord(int index);
const ScenicSiteRecord& GetScenicSiteRecord(int index);
const char* GetSiteNameText(int index);
const TechniqueRecord& GetTechniqueRecord(int index);
TechniqueRecord GetTechniqueRecordCopy(int index);
const TacticRecord& GetTacticRecord(int index);
const TacticRecord& GetBattleTacticRecord(int index);
const SecretArtRecord& GetSecretArtRecord(int index);
int IsScenicSiteUnlisted(const ScenicSiteRecord& site);

// Persons 0..799 keep their id; registered officers 800..839 have no entry of
// their own (those numbers are titles), so they and everybody else give 1118.
int PersonIdToCatalogueId(int person);
int TechniqueIndexToCatalogueId(int n);
int CatalogueIdToPersonId(int id);
// The table index when the id is of that category, else the table's size.
int CatalogueIdToTitleIndex(int id);
int CatalogueIdToSiteIndex(int id);
int CatalogueIdToTechniqueIndex(int id);
int CatalogueIdToTacticIndex(int id);
int CatalogueIdToSecretArtIndex(int id);

// With `constant` set, a person's name of his constant record; otherwise his
// current family and given names. Empty for ids past the catalogue.
const char* GetPersonNameText(int person, int constant);
const char* GetCatalogueEntryName(int id, int constant);

// The card, 120 x 192 with colour key 0x8000: frame, entry picture or small
// portrait, and the name when asked. 1 when the picture or portrait was found.
int DrawCatalogueCard(int id, CSurface* target, int showName, int constant);
// The 80 x 80 small face; a registered officer is composed from his face parts.
int DrawPersonPortrait(CSurface* surface, int person, const CPoint* point);
// The 304 x 400 full figure.
int DrawOfficerCompositeFace(CSurface* surface, int person, const CPoint* point);
// Readies a figure drawn without a point for a blend onto a keyed surface
// that has no alpha plane: a composed figure's fully transparent pixels
// become its colour key (such a blend would give a key pixel of the target
// the source colour whatever its alpha), and an RGB555 picture without a key
// gets key 0x8000, the ground the portraits stand on.
void KeyFigureGround(CSurface* figure);
// 18 entries of 8 bytes: full-figure part, small-face part, layer key, spare.
int DrawCompositeFaceParts(CSurface* surface, const uint8_t* parts, const CPoint& point);
int DrawSlotFace(CSurface* surface, int person, int faceNumber, const uint8_t* parts, const CPoint* point);

constexpr uint32_t CARD_WIDTH = 120;
constexpr uint32_t CARD_HEIGHT = 192;
constexpr uint32_t SMALL_FACE_IMAGE_BASE = 0x60000;
constexpr uint32_t FULL_FIGURE_IMAGE_BASE = 0x50000;
constexpr uint32_t COMPOSITE_FACE_BASE_IMAGE = 0x12001F9;
constexpr uint32_t COMPOSITE_FACE_PART_BASE = 0x1200000;
constexpr uint32_t COMPOSITE_FIGURE_PART_BASE = 0x1100000;
