// The saved rows of a person, byte for byte as the save body and the scenario
// chunks hold them (little-endian; the structures are packed).
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// Persons 0..1099.
struct PersonBaseRecord {
    char familyName[9];  // Big5, NUL-terminated within 9 bytes
    char givenName[9];
    uint16_t classWord;  // bits 0..5 class, bit 6 woman, bits 7..8 a woman's disposition
    uint16_t faceNumber;
    uint16_t secondFaceNumber;
};
static_assert(sizeof(PersonBaseRecord) == 24);

// Persons 0..1059.
struct PersonCoreRecord {
    char familyReading[10];
    char givenReading[10];
    uint32_t flags;       // the core flag word (CoreFlag)
    uint32_t skillsLow;   // skills 0..7, three bits each
    uint32_t skillsHigh;  // skills 8..15
    uint16_t firstParent;
    uint16_t secondParent;
    uint8_t birthCode;  // birth year (as shown) - 85
    uint8_t debutYear;  // year index from which he is present
    uint8_t intimacy;   // with the protagonist, 0..100
    uint8_t spare[5];   // 205
};
static_assert(sizeof(PersonCoreRecord) == 44);

// Persons 0..1059: the fighting techniques (70 bits) and the titles (63 bits).
struct PersonExtraRecord {
    uint8_t techniques[9];
    uint8_t titles[8];
};
static_assert(sizeof(PersonExtraRecord) == 17);

// Persons 0..999.
struct PersonStatusRecord {
    uint32_t traits;
    uint8_t temperBase;
    uint8_t temperValue;
    uint8_t fame;
    uint8_t notoriety;
    uint16_t merchantMerit;
    uint16_t bandMerit;
    uint16_t navyMerit;
    uint8_t abilities[5];
    uint8_t faction;
    uint32_t status;    // the status word (StatusBit)
    uint16_t superior;  // 1100 and above: none
    uint16_t stipend;
    uint8_t ambition;
    uint8_t loyalty;
    uint8_t unused30;
    uint8_t jobClientFaction;
    uint8_t spare[4];  // 205
};
static_assert(sizeof(PersonStatusRecord) == 36);

// Persons 0..999.
struct PersonJobRecord {
    uint16_t fundsLeft;
    uint16_t fundsAtStart;
    uint16_t result;
    uint16_t client;
    uint16_t target;
    uint16_t secondTarget;
    uint8_t jobType;
    uint8_t daysLeft;  // 255: no term
    uint8_t term;
    uint8_t leaderBits;  // bit 0: leader of this team job
};
static_assert(sizeof(PersonJobRecord) == 16);

// Persons 0..999: battle tactics 0..60 as a 64-bit set.
struct PersonTacticRecord {
    uint8_t bits[8];
};
static_assert(sizeof(PersonTacticRecord) == 8);

// Persons 0..839.
struct OfficerRecord {
    uint8_t deathYear;
    uint8_t post;    // 0..149, 151 none
    uint8_t school;  // martial sect 0..29
    uint8_t unused3;
    uint16_t swordMaster;
    uint16_t warriorMerit;
    uint16_t spouse;
    uint8_t spare[2];  // 205
};
static_assert(sizeof(OfficerRecord) == 12);

// Persons 800..839: 18 face-part entries of 8 bytes, then the profile text;
// the rest belongs to the officer editor and is kept as stored.
struct RegisteredOfficerRecord {
    uint8_t faceParts[144];
    uint8_t rest[268];
};
static_assert(sizeof(RegisteredOfficerRecord) == 412);

#pragma pack(pop)

// Bits of the core flag word.
enum CoreFlag : uint32_t {
    CORE_ILL = 0x1,
    CORE_DEAD = 0x2,
    CORE_ABSENT = 0x4,
    CORE_INVINCIBLE = 0x8,
    CORE_PREFERENCE_KNOWN = 0x10,
    CORE_MONTHLY_INTERACTION = 0x20,
    CORE_ACQUAINTED = 0x40,
    CORE_DEBUTED = 0x80,
    CORE_HOME_PLACE_MASK = 0x3FF00,
    CORE_TEA_PARTY = 0x400000,
    CORE_ATTACK_EXPERIENCE = 0x800000,
    CORE_CONFINED = 0x1000000,
    CORE_MISSING = 0x2000000,
    CORE_APPEARED = 0x4000000,
    CORE_MONTHLY_27 = 0x8000000,
    CORE_UNDER_TREATMENT = 0x10000000,
};

// Fields of the status word.
enum StatusBit : uint32_t {
    STATUS_MEETING_CONDITION_MASK = 0x3,
    STATUS_FORMER_RELATION_MASK = 0xC,
    STATUS_ORIGIN_MASK = 0xC0,
    STATUS_STANDING_MASK = 0x700,
    STATUS_QUALIFIED = 0x800,
    STATUS_LUCK_MASK = 0x3000,
    STATUS_IN_ARMY = 0x4000,
    STATUS_JOB_STATUS_MASK = 0x18000,
    STATUS_DEATH_SENTENCE = 0x40000,
    STATUS_RELEASED = 0x80000,
    STATUS_BATTLE_MARK = 0x200000,  // held after a battle; settled after the released mark
    STATUS_FORMER_VASSAL_MASK = 0xC00000,
    STATUS_DEATH_CAUSE = 0x2000000,
    STATUS_FLAG_26 = 0x4000000,
    STATUS_WEAPON_MASK = 0x38000000,
    STATUS_CERTIFIED = 0x40000000,
    STATUS_MONTHLY_MARK = 0x80000000,
};

// Fields of the trait word.
enum TraitBit : uint32_t {
    TRAIT_0_MASK = 0x3,
    TRAIT_PREFERENCE_MASK = 0xC,
    TRAIT_GREED_MASK = 0x30,
    TRAIT_DRINKING_MASK = 0xC0,
    TRAIT_TEMPERAMENT_MASK = 0x300,
    TRAIT_DUTY_MASK = 0xC00,
    TRAIT_SPIRIT_MASK = 0x3000,
    TRAIT_PRINCIPLE_MASK = 0xC000,
    TRAIT_PRUDENCE_MASK = 0x30000,
    TRAIT_SERVICE_MASK = 0xC0000,
    TRAIT_KIND_MASK = 0x700000,
};

constexpr uint16_t BASE_CLASS_MASK = 0x3F;
constexpr uint16_t BASE_WOMAN = 0x40;
constexpr uint16_t BASE_DISPOSITION_MASK = 0x180;

constexpr uint8_t SPARE_BYTE = 205;
