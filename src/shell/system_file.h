// The system file "savedata.qzr": what belongs to the player rather than to
// one game (the settings, everything he has seen, face-part states, whether an
// ending was reached, milestones and the registered officers), held whole in
// memory as its 24,576-byte image, read once at start-up and written back
// after each change of note.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t SYSTEM_FILE_SIZE = 24576;
constexpr int SYSTEM_FILE_SEEN_LIMIT = 1118;  // ids 0..1117
constexpr int SYSTEM_FILE_FACE_STATES = 21;
constexpr int SYSTEM_FILE_EXTRA_FLAGS = 70;

class CSystemFile {
public:
    // Offsets in the image.
    static constexpr size_t SIGNATURE = 0;
    static constexpr size_t SKIP_MASK = 16;
    static constexpr size_t OPTIONS = 20;
    static constexpr size_t MUSIC_VOLUME = 21;
    static constexpr size_t EFFECT_VOLUME = 22;
    static constexpr size_t SETTINGS_BYTE = 23;
    static constexpr size_t PERSON_MARKS = 24;
    static constexpr size_t SEEN_BITS = 824;
    static constexpr size_t EXTRA_FLAGS = 864;
    static constexpr size_t FACE_STATES = 873;
    static constexpr size_t ENDING_SEEN = 879;
    static constexpr size_t MILESTONES = 880;
    static constexpr size_t REGISTERED_OFFICERS = 1024;

    CSystemFile() { MakeDefaults(); }

    // Puts the defaults in memory, then reads "savedata.qzr" of the save
    // folder: 1 when it gave exactly 24,576 bytes starting with the signature.
    // A missing file is written with the defaults; a short or foreign one is
    // left alone (the defaults stay in memory) until the next write.
    int bLoad();
    // Writes the image to a temporary file beside "savedata.qzr" and renames it
    // over the old file only when every byte reached the disc; 0 (the old file
    // kept) otherwise.
    int bSave();
    // Copies the image's two settings words into the game shell, or the
    // shell's into the image.
    void CopySettingsToShell();
    void CopySettingsFromShell();

    // The signature, then zeros, except: persons 517, 279, 740, 587 and 549
    // seen; music volume 8, effect volume 10, option bit 2 set.
    void MakeDefaults();
    // Ids 0..799 keep the person's mark byte, 800..1117 a bit; others ignored.
    void SetPersonSeen(int id, int flag);
    int bIsPersonSeen(int id) const;
    void SetExtraFlag(int i, int flag);
    int bGetExtraFlag(int i) const;
    void SetFaceState(int i, int value);
    int GetFaceState(int i) const;
    void SetEndingSeen(int flag) { m_image[ENDING_SEEN] = flag ? 1 : 0; }
    int GetEndingSeen() const { return m_image[ENDING_SEEN]; }
    void SetMilestone(int i, int flag);
    int bGetMilestone(int i) const;
    // Bytes 16..23: the mini-game skip mask and the option/volume word.
    void StoreSettings(uint32_t skipMask, uint32_t optionWord);
    void GetSettings(uint32_t& skipMask, uint32_t& optionWord) const;

    // The met byte of persons 0..799, as stored.
    int GetPersonMarkByte(int id) const { return id >= 0 && id < 800 ? m_image[PERSON_MARKS + id] : 0; }
    void SetPersonMarkByte(int id, int v);

    const uint8_t* Image() const { return m_image; }
    uint8_t* Image() { return m_image; }

private:
    uint8_t m_image[SYSTEM_FILE_SIZE];
};

extern CSystemFile g_SystemFile;

// 1 for exactly 24,576 bytes that start with the signature.
int bIsSystemFileImageSound(const uint8_t* bytes, size_t length);

// A person's mark, 1..255, the same at every run: what the met byte of a
// person 0..799 holds once he is met or seen.
int GetPersonMark(int id);
// The number of ids 0..1117 seen.
int CountSeenPersons();
// For each threshold of persons seen (50, 100, 200, 300, 400, 500, 800,
// 1080) reached for the first time: sound 129, its message in the talk
// window and its bit; the system file is written when any bit was set.
// Returns the number of new milestones.
int CheckSeenMilestones();
// How a new milestone is told (sound 129 and its message in the talk window
// by default; tests watch it). Null restores the default.
using MilestoneNotice = void (*)(uint32_t message);
void SetMilestoneNotice(MilestoneNotice notice);
// What the talk window says when the system file or a save game could not be
// written (the old file is kept).
const char* GetWriteFailedText();

// ---- registered officers (persons 800..839, slot i for person 800 + i)
constexpr int REGISTERED_SLOT_COUNT = 40;
constexpr size_t REGISTERED_SLOT_SIZE = 496;

#pragma pack(push, 1)
struct RegisteredOfficerSlot {
    uint8_t faceParts[144];
    char profile[268];
    uint8_t base[24];
    uint8_t core[44];
    uint32_t traits;
    uint8_t abilities[5];
    uint8_t lifespan;  // byte 489
    uint8_t ambition;
    uint8_t statusHigh;
    uint8_t weaponBits;  // bit 7: the slot is in use
    uint8_t temper;
    uint8_t unused[2];
};
#pragma pack(pop)
static_assert(sizeof(RegisteredOfficerSlot) == REGISTERED_SLOT_SIZE, "a registered officer's slot is 496 bytes");

RegisteredOfficerSlot* GetRegisteredSlot(int i);
int bIsRegisteredSlotInUse(const RegisteredOfficerSlot& slot);
// The birth byte of the slot's core data (birth year = byte + 85).
int GetRegisteredBirthByte(const RegisteredOfficerSlot& slot);
// The officer's lifespan in years as the officer editor reads byte 489:
// byte 489 - birth byte + 40, modulo 256. The debut list's age filter reads
// it the same way, so an officer lives as long as the editor showed.
int GetRegisteredLifespan(const RegisteredOfficerSlot& slot);
// Lists person 800 + i for every slot in use, in slot order; with the age
// filter only officers at least 11 years past their birth year whose
// lifespan has not run out. Returns the count (ids may be null).
int ListRegisteredOfficers(int* ids, int ageFilter);
// Copies every slot in use into the world's person rows, debuted, fame 1,
// notoriety 1; returns the number copied.
int ImportRegisteredOfficers();
