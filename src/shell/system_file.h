// The system file "savedata.qzr": what belongs to the player rather than to
// one game (the settings, everything he has seen, face-part states, whether an
// ending was reached, milestones and the registered officers), held whole in
// memory as its 24,576-byte image. Reading and writing the file come with the
// shell's saving; until then the image holds the defaults of a first start.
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

    // Reads the file; 0 while the file is not read (the image keeps its defaults).
    int bLoad() { return 0; }
    // Copies the image's two settings words into the game shell.
    void CopySettingsToShell() {}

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

// A person's mark, 1..255, the same at every run: what the met byte of a
// person 0..799 holds once he is met or seen.
int GetPersonMark(int id);
// The number of ids 0..1117 seen.
int CountSeenPersons();
