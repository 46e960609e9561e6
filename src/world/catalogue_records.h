// The constant rows behind the catalogue: the descriptor of every entry and
// the records of titles, scenic sites, fighting techniques, battle tactics
// and secret arts, each with its Big5 name first.
#pragma once

#include <cstdint>

constexpr int SCENIC_SITE_COUNT = 70;
constexpr int SECRET_ART_COUNT = 54;
constexpr int CATALOGUE_FIRST_TITLE = 800;
constexpr int CATALOGUE_FIRST_SITE = 863;
constexpr int CATALOGUE_FIRST_TECHNIQUE = 933;
constexpr int CATALOGUE_FIRST_TACTIC = 1003;
constexpr int CATALOGUE_FIRST_SECRET_ART = 1064;

// Descriptor bits.
constexpr uint32_t CATALOGUE_FRAME = 0x0000001F;     // card frame: image 90113 + frame
constexpr uint32_t CATALOGUE_SUB_KIND = 0x000003E0;  // read by the catalogue query's kind filter
constexpr uint32_t CATALOGUE_GRADE = 0x00001C00;
constexpr uint32_t CATALOGUE_FLAG13 = 0x00002000;
constexpr uint32_t CATALOGUE_LISTED = 0x00080000;  // takes part in the per-category lists
constexpr uint32_t CATALOGUE_CATEGORY = 0x00700000;
constexpr uint32_t CATALOGUE_PICTURE = 0xFF000000;  // entry picture: image 90125 + number
constexpr uint32_t CATALOGUE_FRAME_IMAGE_BASE = 90113;
constexpr uint32_t CATALOGUE_PICTURE_IMAGE_BASE = 90125;
// Bit 3 of a scenic site's flag word: its entry is not listed.
constexpr uint16_t SCENIC_SITE_UNLISTED = 0x0008;
constexpr uint16_t SCENIC_SITE_KIND = 0x0007;
// A site that shows only to the job of visiting it.
constexpr uint16_t SCENIC_SITE_HIDDEN = 0x0100;

#pragma pack(push, 1)
struct TitleRecord {
    char name[15];
    uint8_t effect;  // bits 0..4 ability bonus, bits 5..7 the ability
};

struct ScenicSiteRecord {
    uint16_t x;
    uint16_t y;
    char name[15];
    uint8_t unused;
    uint16_t place;  // PlaceId of the site's place
    uint16_t flags;  // bits 0..2 kind, bit 3 unlisted
    uint8_t country;
    uint8_t spare[3];
};

struct TechniqueRecord {
    char name[15];
    uint8_t unused[13];
    uint8_t power;  // byte 28
    uint8_t spare[3];
    // Bits 0..4 kind, 8..11 cost in points, 12..15 status time, 16..19 weapon
    // kind (6 any), 20..23 backdrop (0 none, else 1 + its index).
    uint32_t word;
    uint32_t extra;  // the sect mask: bit k for the sect of name index k
};

struct TacticRecord {
    char name[15];
    uint8_t unused[15];
    uint16_t requirements;  // bit 0 field battle, bit 1 siege attack, bit 2 siege defence
    uint16_t troopTypes;    // bit t: troop type t may use it

    int bHasRequirementBit(int n) const { return n >= 0 && n < 16 && (requirements >> n) & 1; }
    int bAllowsTroopType(int n) const { return n >= 0 && n < 16 && (troopTypes >> n) & 1; }
};

struct SecretArtRecord {
    char name[15];
    uint8_t unused;
};
#pragma pack(pop)
static_assert(sizeof(TitleRecord) == 16);
static_assert(sizeof(ScenicSiteRecord) == 28);
static_assert(sizeof(TechniqueRecord) == 40);
static_assert(sizeof(TacticRecord) == 34);
static_assert(sizeof(SecretArtRecord) == 16);
