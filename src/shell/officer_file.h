// Officer files "*.qzn" (one registered officer traded between players),
// the face-part packs "M_FC??.qzr" that the face editor offers, and the lock
// groups of face parts that the system file unlocks.
#pragma once

#include "shell/system_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t OFFICER_FILE_HEAD_SIZE = 20;
constexpr size_t OFFICER_FILE_SIZE = OFFICER_FILE_HEAD_SIZE + REGISTERED_SLOT_SIZE;
constexpr char OFFICER_FILE_SIGNATURE[15] = "KESTRALWIN_NB ";

#pragma pack(push, 1)
struct OfficerFileHead {
    char signature[14];
    uint16_t zero;
    uint32_t recordSize;
};
struct FacePartEntry {
    uint32_t image;       // 0x1100000 + part number
    uint16_t secondPart;  // goes to the face entry's word at +2
    uint16_t spare0;
    uint16_t category;  // 0 base face, 1..8 part rows 0..7
    uint8_t groups;     // bit g: offered in face group g
    uint8_t spare1;
    uint8_t key;    // drawing order
    uint8_t piece;  // 2: a second piece follows; 1: this is one
    uint16_t spare2;
};
#pragma pack(pop)
static_assert(sizeof(OfficerFileHead) == OFFICER_FILE_HEAD_SIZE, "an officer file's head is 20 bytes");
static_assert(sizeof(FacePartEntry) == 16, "a face-part entry is 16 bytes");

constexpr int FACE_GROUP_COUNT = 8;
constexpr int FACE_CATEGORY_COUNT = 9;
constexpr int FACE_LOCK_GROUP_NONE = 21;
constexpr uint32_t FACE_PART_IMAGE_BASE = 0x1100000;
constexpr int FACE_PART_ALWAYS_AVAILABLE = 983;

// Messages of the officer files.
constexpr uint32_t MSG_OFFICER_EXPORTED = 21113;
constexpr uint32_t MSG_OFFICER_EXPORT_FAILED = 21114;
constexpr uint32_t MSG_OFFICER_LOADED = 21115;
constexpr uint32_t MSG_OFFICER_INVALID = 21116;
constexpr uint32_t MSG_OFFICER_PART_MISSING = 21117;
constexpr uint32_t MSG_OFFICER_READ_FAILED = 21118;
constexpr uint32_t MSG_OFFICER_NOT_A_FILE = 21119;

// Field access on a slot's bytes (offsets of the 496-byte record).
namespace officer_fields {
constexpr size_t FAMILY = 412, GIVEN = 421, CLASS_SEX = 430;
constexpr size_t READING1 = 436, READING2 = 446, FLAGS = 456, SKILLS1 = 460, SKILLS2 = 464;
constexpr size_t FATHER = 468, MOTHER = 470, BIRTH = 472, BIRTH_LOW = 473;
constexpr size_t TRAITS = 480, ABILITIES = 484, DEATH = 489, AMBITION = 490, ORIGIN_TYPE = 491;
constexpr size_t WEAPON = 492, TEMPER = 493;
}  // namespace officer_fields

uint16_t GetSlotWord(const RegisteredOfficerSlot& slot, size_t offset);
void SetSlotWord(RegisteredOfficerSlot& slot, size_t offset, uint16_t value);
uint32_t GetSlotDword(const RegisteredOfficerSlot& slot, size_t offset);
void SetSlotDword(RegisteredOfficerSlot& slot, size_t offset, uint32_t value);
uint8_t GetSlotByte(const RegisteredOfficerSlot& slot, size_t offset);
void SetSlotByte(RegisteredOfficerSlot& slot, size_t offset, uint8_t value);
// Skill 0..15's 3-bit level.
int GetSlotSkill(const RegisteredOfficerSlot& slot, int skill);
void SetSlotSkill(RegisteredOfficerSlot& slot, int skill, int level);
int GetSlotHomePlace(const RegisteredOfficerSlot& slot);
void SetSlotHomePlace(RegisteredOfficerSlot& slot, int place);

// Byte 473 that goes with a birth byte: birth byte - 26, 0 up to 26. The
// editor writes it so and a loaded file must carry the same, so every file
// this editor writes loads again.
uint8_t BirthLowByteFor(int birthByte);
// The birth years the editor takes (birth byte + 85 for bytes 25..129): the
// year typed is the year shown, on the scale the whole game shows birth
// years with.
constexpr int OFFICER_BIRTH_YEAR_MIN = 110, OFFICER_BIRTH_YEAR_MAX = 214;
constexpr int OFFICER_BIRTH_YEAR_OFFSET = 85;

// Every rule a traded record must keep: abilities, skills, ambition, weapon,
// origin and type, temper, birth and its byte 473, lifespan, parents, and
// terminated names, readings and profile, class and home place in range.
int bIsValidOfficerRecord(const RegisteredOfficerSlot& slot);

// The part number's image and the availability and lock rules.
int FindFaceLockGroup(uint32_t image);
int bIsFacePartAvailable(uint32_t image);
int bIsFacePartUnlocked(uint32_t image);

// Checks a whole officer file's bytes and restores its record into `out`:
// 0 when the record may be stored, else the failure's message (21116..21119).
// `out` is written only on success; the record comes back marked in use.
uint32_t DecodeOfficerFile(const uint8_t* bytes, size_t length, RegisteredOfficerSlot* out);
// The 516 bytes of an officer file for the record.
void EncodeOfficerFile(const RegisteredOfficerSlot& slot, uint8_t* out);
// Writes the file through a temporary file that replaces `path` only when
// every byte reached the disc: 1 on success.
int bWriteOfficerFile(const RegisteredOfficerSlot& slot, const std::string& path);

// "<documents>/VOLN/Orvane Tessaly/EDIT"; empty without a documents folder.
std::string GetEditFolderPath();
// The name and extension after the last folder separator.
std::string GetFileNameOfPath(const std::string& path);
// The proposed export name: family and given name joined, with ".qzn" (Big5).
std::string ProposedOfficerFileName(const RegisteredOfficerSlot& slot);

// Asks for a file in the EDIT folder and reads it into the slot: 1 when a
// file was stored (sound 14, message 21115), else 0 (sound 122 and the
// failure's message, or nothing when the player cancelled or the file could
// not be opened). The slot changes only on success.
int bLoadOfficerFile(int slot);
// Asks for a name in the EDIT folder and writes the slot there (sound 14 and
// 21113, or 122 and 21114).
void SaveOfficerFile(int slot);

// Face-part packs of the program folder and then the PARTS folder.
int CountFacePartEntries();
// The name of the first parts pack that cannot be read whole (its tag is
// wrong, or it holds fewer entries than it counts); empty when all can.
std::string FindDamagedFacePartPack();
// Fills up to `count` entries in reading order and the 8 x 9 table (group-
// major) of usable entries per group and category; 1.
int LoadFacePartPacks(FacePartEntry* entries, int count, uint32_t* counts);
// Parses one pack's bytes: the entry count the head promises, or -1 when the
// tag is not "ta". Entries beyond the bytes present are not counted by
// ReadFacePartPack, which copies up to `room` whole entries and returns them.
int FacePartPackCount(const uint8_t* bytes, size_t length);
int ReadFacePartPack(const uint8_t* bytes, size_t length, FacePartEntry* out, int room);
// Whether the face editor offers the entry: category below 9, not a second
// piece, available and unlocked.
int bIsFacePartEntryUsable(const FacePartEntry& entry);
