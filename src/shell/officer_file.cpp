/*
 * Turns registered officer records into tradable files and back, and reads the packs that list the
 * parts a face can be built from. Importing runs from the file dialog through DecodeOfficerFile,
 * which checks head, length, record and face parts in that order before the slot is touched;
 * exporting runs the other way through EncodeOfficerFile. Record fields are reached by byte offset
 * through the slot accessors, which the validator uses too. The part checks rest on two global
 * objects, the image library for availability and the system file for locks, and serve both
 * officer files and packs. Pack functions keep no state: each call searches the folders and reads
 * the packs anew.
 */
#include "shell/officer_file.h"

#include "app/settings.h"
#include "engine/big5.h"
#include "engine/codec_tables.h"
#include "engine/descrambler.h"
#include "engine/file.h"
#include "platform/platform.h"
#include "shell/edit_file_dialog.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace officer_fields;

namespace {

const uint8_t* Bytes(const RegisteredOfficerSlot& s) { return reinterpret_cast<const uint8_t*>(&s); }
uint8_t* Bytes(RegisteredOfficerSlot& s) { return reinterpret_cast<uint8_t*>(&s); }

// The search stops at the field's size, so a text without a zero is reported instead of being
// followed into the next field.
bool Terminated(const uint8_t* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// The lock groups' part numbers, in the order FindFaceLockGroup tries them.
const std::vector<uint16_t> kLockGroups[FACE_LOCK_GROUP_NONE] = {
    {306, 305, 308, 307, 310, 309, 312, 311},
    {143, 144, 145, 146, 147, 204, 205, 206, 207},
    {390, 392, 391, 393, 394, 396, 395, 398, 397, 400, 399, 402, 401},
    {202, 203},
    {689, 691, 690, 692, 693},
    {694, 696, 695, 697, 698},
    {730, 731, 732},
    {714, 713, 716, 715, 718, 717, 720, 719},
    {721, 722, 723},
    {637, 639, 638, 640},
    {790, 791, 792, 793, 794},
    {807, 808, 809, 810, 811},
    {812, 813, 814, 815, 816},
    {852, 853, 854, 855, 856},
    {857, 858, 859, 860, 861},
    {867, 868, 869, 870, 871},
    {872, 873, 874, 875, 876},
    {881, 882, 883, 884},
    {906, 907},
    {913, 914, 915, 916, 917},
    {800, 801, 802, 803, 804},
};

// Both bounds are exclusive: classes 0..46 and home places 0..273 pass.
constexpr int kClassBound = 47;
constexpr int kHomePlaceBound = 274;

}  // namespace

// Builds the value from single bytes, low byte first, so neither the offset's alignment nor the
// machine's byte order matters.
uint16_t GetSlotWord(const RegisteredOfficerSlot& s, size_t o) {
    return static_cast<uint16_t>(Bytes(s)[o] | (Bytes(s)[o + 1] << 8));
}
void SetSlotWord(RegisteredOfficerSlot& s, size_t o, uint16_t v) {
    Bytes(s)[o] = static_cast<uint8_t>(v);
    Bytes(s)[o + 1] = static_cast<uint8_t>(v >> 8);
}
uint32_t GetSlotDword(const RegisteredOfficerSlot& s, size_t o) {
    return GetSlotWord(s, o) | (static_cast<uint32_t>(GetSlotWord(s, o + 2)) << 16);
}
void SetSlotDword(RegisteredOfficerSlot& s, size_t o, uint32_t v) {
    SetSlotWord(s, o, static_cast<uint16_t>(v));
    SetSlotWord(s, o + 2, static_cast<uint16_t>(v >> 16));
}
uint8_t GetSlotByte(const RegisteredOfficerSlot& s, size_t o) { return Bytes(s)[o]; }
void SetSlotByte(RegisteredOfficerSlot& s, size_t o, uint8_t v) { Bytes(s)[o] = v; }

// Eight skills share a dword, three bits each. Skill 10 is read from SKILLS2 at shift 3 * (10 % 8)
// = 6, that is bits 6..8. A skill outside 0..15 reads as 0.
int GetSlotSkill(const RegisteredOfficerSlot& s, int skill) {
    if (skill < 0 || skill >= 16) return 0;
    const uint32_t word = GetSlotDword(s, skill < 8 ? SKILLS1 : SKILLS2);
    return static_cast<int>((word >> (3 * (skill % 8))) & 7);
}

// Clears the skill's three bits before setting them, leaving the other skills and the dword's top
// eight bits alone. The level is masked, not clamped: 9 would be stored as 1, and 6 or 7 would fit
// but make bIsValidOfficerRecord refuse the record.
void SetSlotSkill(RegisteredOfficerSlot& s, int skill, int level) {
    if (skill < 0 || skill >= 16) return;
    const size_t at = skill < 8 ? SKILLS1 : SKILLS2;
    const int shift = 3 * (skill % 8);
    uint32_t word = GetSlotDword(s, at) & ~(7u << shift);
    word |= (static_cast<uint32_t>(level) & 7u) << shift;
    SetSlotDword(s, at, word);
}

// The home place is the ten bits 8..17 of the FLAGS dword; the setter must keep the bits around
// them.
int GetSlotHomePlace(const RegisteredOfficerSlot& s) { return static_cast<int>((GetSlotDword(s, FLAGS) >> 8) & 0x3FF); }
void SetSlotHomePlace(RegisteredOfficerSlot& s, int place) {
    uint32_t word = GetSlotDword(s, FLAGS) & ~(0x3FFu << 8);
    SetSlotDword(s, FLAGS, word | ((static_cast<uint32_t>(place) & 0x3FF) << 8));
}

// Without the clamp a birth byte of 17, which the validator accepts, would wrap to 247.
uint8_t BirthLowByteFor(int birthByte) { return static_cast<uint8_t>(birthByte > 26 ? birthByte - 26 : 0); }

int bIsValidOfficerRecord(const RegisteredOfficerSlot& s) {
    for (int a = 0; a < 5; ++a)
        if (GetSlotByte(s, ABILITIES + a) > 100) return 0;
    // Three bits can hold 0..7, but only levels 0..5 are valid.
    for (int k = 0; k < 16; ++k)
        if (GetSlotSkill(s, k) > 5) return 0;
    if (GetSlotByte(s, AMBITION) > 100) return 0;
    // Only the low six bits, 0..5, are judged; the top two bits may have any value.
    if ((GetSlotByte(s, WEAPON) & 0x3F) >= 6) return 0;
    // Two values share the byte: origin 0..3 in the high half and type 0..10 in the low half. 0x3A
    // passes, 0x3B does not.
    const uint8_t originType = GetSlotByte(s, ORIGIN_TYPE);
    if ((originType >> 4) >= 4 || (originType & 15) >= 11) return 0;
    // Unlike ambition and the abilities, temper may not be 100 itself.
    if (GetSlotByte(s, TEMPER) >= 100) return 0;
    // Wider than the editor's own range of bytes 25..129: on the same scale these are the years
    // 102..224.
    const int birth = GetSlotByte(s, BIRTH);
    if (birth < 17 || birth > 139) return 0;
    const int lifespan = GetRegisteredLifespan(s);
    if (lifespan < 1 || lifespan > 99) return 0;
    if (GetSlotByte(s, BIRTH_LOW) != BirthLowByteFor(birth)) return 0;
    // Ids 800..1099 are refused as parents, among them person 800, which carries the face being
    // edited. 1101 stands for no parent.
    for (size_t parent : {FATHER, MOTHER}) {
        const int id = GetSlotWord(s, parent);
        if (!(id == 1101 || id < 800 || (id >= 1100 && id <= 1241))) return 0;
    }
    // A file comes from outside: its texts must end inside their fields and
    // its class and home place must be ones the world has.
    if (!Terminated(Bytes(s) + FAMILY, 9) || !Terminated(Bytes(s) + GIVEN, 9)) return 0;
    if (!Terminated(Bytes(s) + READING1, 10) || !Terminated(Bytes(s) + READING2, 10)) return 0;
    if (!Terminated(reinterpret_cast<const uint8_t*>(s.profile), sizeof s.profile)) return 0;
    // The class is the low six bits of this word; its other bits are not checked here.
    if ((GetSlotWord(s, CLASS_SEX) & 0x3F) >= kClassBound) return 0;
    // Ten bits could hold up to 1023, so the bound is needed. It also refuses 275, the value
    // ChooseHomePlace gives when cancelled.
    if (GetSlotHomePlace(s) >= kHomePlaceBound) return 0;
    return 1;
}

// Cutting to 16 bits removes FACE_PART_IMAGE_BASE, so a bare part number and a full image number
// both work: 0x1100132 becomes 306, found in group 0. The result also indexes the system file's
// face states, so the order of kLockGroups must not change.
int FindFaceLockGroup(uint32_t image) {
    const uint16_t part = static_cast<uint16_t>(image);
    for (int g = 0; g < FACE_LOCK_GROUP_NONE; ++g)
        if (std::find(kLockGroups[g].begin(), kLockGroups[g].end(), part) != kLockGroups[g].end()) return g;
    return FACE_LOCK_GROUP_NONE;
}

// Part numbers up to 983 pass without a lookup; higher ones need their image in the library.
int bIsFacePartAvailable(uint32_t image) {
    if ((image & 0xFFFF) <= FACE_PART_ALWAYS_AVAILABLE) return 1;
    return g_ImageLibrary.HasImage(FACE_PART_IMAGE_BASE + (image & 0xFFFF)) ? 1 : 0;
}

// A part in no group is free; otherwise one nonzero state opens the whole group.
int bIsFacePartUnlocked(uint32_t image) {
    const int group = FindFaceLockGroup(image);
    return group == FACE_LOCK_GROUP_NONE || g_SystemFile.GetFaceState(group) != 0 ? 1 : 0;
}

// Works on a local copy, so a refusal at any step leaves `out` as it was. Bytes beyond
// OFFICER_FILE_SIZE are ignored.
uint32_t DecodeOfficerFile(const uint8_t* bytes, size_t length, RegisteredOfficerSlot* out) {
    if (!bytes || length < OFFICER_FILE_HEAD_SIZE) return MSG_OFFICER_NOT_A_FILE;
    OfficerFileHead head;
    std::memcpy(&head, bytes, sizeof head);
    // Compares the 14 signature characters without the constant's closing zero. The record size
    // must match too, since the offsets hold for one layout only.
    if (std::memcmp(head.signature, OFFICER_FILE_SIGNATURE, sizeof head.signature) != 0 ||
        head.recordSize != REGISTERED_SLOT_SIZE)
        return MSG_OFFICER_NOT_A_FILE;
    // The head is already recognised here, so a short file is reported as a failed read and not as
    // a foreign file.
    if (length < OFFICER_FILE_SIZE) return MSG_OFFICER_READ_FAILED;
    RegisteredOfficerSlot record;
    std::memcpy(&record, bytes + OFFICER_FILE_HEAD_SIZE, REGISTERED_SLOT_SIZE);
    // EncodeOfficerFile makes the same call with the same seed; applying it again restores the
    // record. The head is stored plain, which is why it can be checked first.
    XorScramble(codec::kOfficerFileSeed, Bytes(record), REGISTERED_SLOT_SIZE);
    if (!bIsValidOfficerRecord(record)) return MSG_OFFICER_INVALID;
    // Each of the 18 face entries takes 8 bytes and starts with its part number, low byte first;
    // 65535 marks an entry without a part. One unavailable or locked part refuses the whole file.
    for (size_t i = 0; i < 18; ++i) {
        const uint16_t part = static_cast<uint16_t>(record.faceParts[8 * i] | (record.faceParts[8 * i + 1] << 8));
        if (part == 65535) continue;
        if (!bIsFacePartAvailable(part) || !bIsFacePartUnlocked(part)) return MSG_OFFICER_PART_MISSING;
    }
    record.weaponBits |= 0x80;
    if (out) *out = record;
    return 0;
}

// `out` must have room for OFFICER_FILE_SIZE bytes. Scrambling is done on the copy there, so the
// slot itself stays readable.
void EncodeOfficerFile(const RegisteredOfficerSlot& slot, uint8_t* out) {
    OfficerFileHead head{};
    std::memcpy(head.signature, OFFICER_FILE_SIGNATURE, sizeof head.signature);
    head.recordSize = REGISTERED_SLOT_SIZE;
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + OFFICER_FILE_HEAD_SIZE, &slot, REGISTERED_SLOT_SIZE);
    XorScramble(codec::kOfficerFileSeed, out + OFFICER_FILE_HEAD_SIZE, REGISTERED_SLOT_SIZE);
}

int bWriteOfficerFile(const RegisteredOfficerSlot& slot, const std::string& path) {
    uint8_t bytes[OFFICER_FILE_SIZE];
    EncodeOfficerFile(slot, bytes);
    CFile file;
    // The file is written aside and takes the name only when whole, so a
    // failed write leaves the file that stood there rather than half a one.
    if (!file.bCreateReplacing(path.c_str(), FOLDER_AS_GIVEN)) return 0;
    if (!file.bWriteAll(bytes, sizeof bytes) || !file.bCommitReplace()) {
        file.Close();
        return 0;
    }
    return 1;
}

std::string GetEditFolderPath() { return GetUserFolderPath("EDIT"); }

// A path without a separator comes back whole, and one ending in a separator gives an empty name.
std::string GetFileNameOfPath(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// strnlen keeps each name inside its 9-byte field even when no zero ends it.
std::string ProposedOfficerFileName(const RegisteredOfficerSlot& slot) {
    const char* b = reinterpret_cast<const char*>(&slot);
    std::string name(b + FAMILY, strnlen(b + FAMILY, 9));
    name.append(b + GIVEN, strnlen(b + GIVEN, 9));
    return name + ".qzn";
}

namespace {

void Say(uint32_t message) { TalkText(g_MessageText.GetText(message), nullptr); }

// Drops the four characters of ".qzn"; the two functions must change together if the ending does.
std::string NameOf(const RegisteredOfficerSlot& slot) {
    std::string name = ProposedOfficerFileName(slot);
    return name.substr(0, name.size() - 4);
}

}  // namespace

// Replaces the slot in memory; saving the system file is left to the caller.
int bLoadOfficerFile(int slot) {
    RegisteredOfficerSlot* target = GetRegisteredSlot(slot);
    if (!target) return 0;
    std::string path;
    if (!RunEditFileDialog(0, Big5C("載入新武將"), "", path)) return 0;
    CFile file;
    if (!file.bOpen(path.c_str(), 0, FOLDER_AS_GIVEN)) return 0;
    // Reads at most one officer file's length. `done` tells DecodeOfficerFile how much really
    // came, so a truncated file is refused there and not judged by the buffer's zeros.
    std::vector<uint8_t> bytes(OFFICER_FILE_SIZE);
    uint32_t done = 0;
    const bool read = file.Read(bytes.data(), OFFICER_FILE_SIZE, &done);
    file.Close();
    uint32_t failure = read ? 0u : MSG_OFFICER_READ_FAILED;
    RegisteredOfficerSlot record;
    if (!failure) failure = DecodeOfficerFile(bytes.data(), done, &record);
    // The folder is cut off before the conversion because the second byte of a Big5 character can
    // equal a backslash, which would split the name in the wrong place.
    const std::string shown = plat::Utf8ToBig5(GetFileNameOfPath(path));
    if (failure) {
        g_GameSound.PlaySE(122, 0, 1, 0);
        g_MessageText.SetStringArg(shown.c_str(), 0);
        Say(failure);
        return 0;
    }
    g_GameSound.PlaySE(14, 0, 1, 0);
    g_MessageText.SetStringArg(NameOf(record).c_str(), 0);
    Say(MSG_OFFICER_LOADED);
    *target = record;
    return 1;
}

void SaveOfficerFile(int slot) {
    const RegisteredOfficerSlot* source = GetRegisteredSlot(slot);
    if (!source) return;
    std::string path;
    if (!RunEditFileDialog(1, Big5C("輸出新武將"), ProposedOfficerFileName(*source), path)) return;
    // Set before writing because it applies to either outcome; the file name, argument 1, is added
    // only on success.
    g_MessageText.SetStringArg(NameOf(*source).c_str(), 0);
    if (!bWriteOfficerFile(*source, path)) {
        g_GameSound.PlaySE(122, 0, 1, 0);
        Say(MSG_OFFICER_EXPORT_FAILED);
        return;
    }
    g_GameSound.PlaySE(14, 0, 1, 0);
    g_MessageText.SetStringArg(plat::Utf8ToBig5(GetFileNameOfPath(path)).c_str(), 1);
    Say(MSG_OFFICER_EXPORTED);
}

// ------------------------------------------------------------ parts packs

int FacePartPackCount(const uint8_t* bytes, size_t length) {
    // The head is six bytes: the tag, two bytes not looked at, and the count, low byte first.
    // Bytes 0x2C 0x01 give 300.
    if (!bytes || length < 6 || bytes[0] != 't' || bytes[1] != 'a') return -1;
    return bytes[4] | (bytes[5] << 8);
}

int ReadFacePartPack(const uint8_t* bytes, size_t length, FacePartEntry* out, int room) {
    const int n = FacePartPackCount(bytes, length);
    if (n <= 0 || !out || room <= 0) return 0;
    // The division drops an entry cut off at the end. With 166 bytes, 10 entries are present; if
    // the head promises 12 and `room` is 8, 8 are copied. A length below 6 has already returned,
    // so the subtraction cannot wrap.
    const int present = static_cast<int>((length - 6) / sizeof(FacePartEntry));
    const int take = std::min({n, present, room});
    std::memcpy(out, bytes + 6, static_cast<size_t>(take) * sizeof(FacePartEntry));
    return take;
}

// The category test also guards the table index in LoadFacePartPacks.
int bIsFacePartEntryUsable(const FacePartEntry& e) {
    return e.category < FACE_CATEGORY_COUNT && e.piece != 1 && bIsFacePartAvailable(e.image) &&
           bIsFacePartUnlocked(e.image);
}

namespace {

struct PackFile {
    std::string path;
};

// A folder that is empty or does not exist is skipped. Packs of the same name in both folders are
// both listed.
std::vector<PackFile> FindPacks() {
    std::vector<PackFile> packs;
    for (const std::string& dir : {GetProgramFolderPath(""), GetPartsFolderPath("")}) {
        if (dir.empty() || !plat::IsDirectory(dir)) continue;
        for (const plat::DirEntry& e : plat::ListDirectory(dir, "M_FC??.qzr"))
            if (!e.isDirectory) packs.push_back({dir + "/" + e.name});
    }
    return packs;
}

// Gives an empty vector when opening or reading fails, which FacePartPackCount then answers with
// -1. The final resize makes the size equal the bytes really read.
std::vector<uint8_t> ReadPack(const std::string& path) {
    CFile file;
    std::vector<uint8_t> bytes;
    if (!file.bOpen(path.c_str(), 0, FOLDER_AS_GIVEN)) return bytes;
    bytes.resize(file.GetSize());
    uint32_t done = 0;
    if (!file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &done)) done = 0;
    bytes.resize(done);
    return bytes;
}

}  // namespace

// Sums the counts the heads promise, not the entries present, so a table of this size can hold all
// that LoadFacePartPacks finds, perhaps with places left over.
int CountFacePartEntries() {
    int total = 0;
    for (const PackFile& p : FindPacks()) {
        const std::vector<uint8_t> bytes = ReadPack(p.path);
        const int n = FacePartPackCount(bytes.data(), bytes.size());
        if (n > 0) total += n;
    }
    return total;
}

std::string FindDamagedFacePartPack() {
    for (const PackFile& p : FindPacks()) {
        const std::vector<uint8_t> bytes = ReadPack(p.path);
        const int n = FacePartPackCount(bytes.data(), bytes.size());
        // The count is tested first because `size - 6` would wrap for a shorter file. A pack of 50
        // bytes that promises 3 entries holds (50 - 6) / 16 = 2 and is named; so is one that
        // promises none.
        if (n <= 0 || (bytes.size() - 6) / sizeof(FacePartEntry) < static_cast<size_t>(n))
            return p.path.substr(p.path.find_last_of('/') + 1);
    }
    return {};
}

int LoadFacePartPacks(FacePartEntry* entries, int count, uint32_t* counts) {
    // Cleared before the early return, so the caller gets a zeroed table even when there are no
    // entries to fill.
    if (counts) std::fill(counts, counts + static_cast<size_t>(FACE_GROUP_COUNT) * FACE_CATEGORY_COUNT, 0u);
    if (!entries || count <= 0) return 1;
    int filled = 0;
    for (const PackFile& p : FindPacks()) {
        if (filled >= count) break;
        const std::vector<uint8_t> bytes = ReadPack(p.path);
        filled += ReadFacePartPack(bytes.data(), bytes.size(), entries + filled, count - filled);
    }
    // Places a short pack left unfilled stay empty entries that nobody offers.
    for (int i = filled; i < count; ++i) {
        entries[i] = FacePartEntry{};
        // Zeroes alone would pass bIsFacePartEntryUsable as part 0 of category 0; this category
        // makes it fail.
        entries[i].category = 0xFFFF;
    }
    if (counts)
        for (int i = 0; i < filled; ++i) {
            if (!bIsFacePartEntryUsable(entries[i])) continue;
            // An entry counts once for each group it is offered in: groups 0x05 with category 3
            // raises places 0 * 9 + 3 = 3 and 2 * 9 + 3 = 21.
            for (int g = 0; g < FACE_GROUP_COUNT; ++g)
                if (entries[i].groups & (1u << g)) ++counts[g * FACE_CATEGORY_COUNT + entries[i].category];
        }
    return 1;
}
