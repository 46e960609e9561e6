/*
 * Keeps the player's lasting data in one byte image whose layout in memory is also the layout on
 * disc. The accessors read and change bytes at fixed offsets in g_SystemFile; the setters touch
 * memory only, so a save has to follow for a change to last. Loading starts from the defaults and
 * replaces the image whole, or not at all. On top of this, the milestone check counts seen ids and
 * announces thresholds, and the registered officer functions view slots inside the same image and
 * copy them into the person table.
 */
#include "shell/system_file.h"

#include "engine/big5.h"
#include "engine/file.h"
#include "shell/game_shell.h"
#include "shell/save_file.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/calendar.h"
#include "world/person_table.h"
#include "world/world_data.h"
#include "world/player.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

CSystemFile g_SystemFile;

int GetPersonMark(int id) {
    // Spread over 1..255 by the id alone, so that a byte written by one run is
    // recognised by the next.
    uint32_t h = static_cast<uint32_t>(id) * 2654435761u;
    // The top byte modulo 255, plus 1, gives 1..255, leaving 0 free to mean not seen. Id 1 hashes
    // to 0x9E3779B1, so 158 becomes mark 159. Changing the formula would make the marks in
    // existing files unrecognisable.
    return static_cast<int>((h >> 24) % 255) + 1;
}

void CSystemFile::MakeDefaults() {
    std::memset(m_image, 0, sizeof m_image);
    std::memcpy(m_image + SIGNATURE, kSaveSignature, 16);
    // These three bytes are the low bytes of the little-endian option word at offset 20, which
    // therefore starts as 0x000A0802.
    m_image[MUSIC_VOLUME] = 8;
    m_image[EFFECT_VOLUME] = 10;
    m_image[OPTIONS] = 0x02;
    for (int id : {517, 279, 740, 587, 549}) SetPersonSeen(id, 1);
}

// Stores the byte as given. Unless it equals GetPersonMark(id), bIsPersonSeen reports the person
// as not seen.
void CSystemFile::SetPersonMarkByte(int id, int v) {
    if (id >= 0 && id < 800) m_image[PERSON_MARKS + id] = static_cast<uint8_t>(v);
}

// Ids from 800 on share bytes, eight to each: id 813 is bit 5 of byte 825. The 318 bits fill bytes
// 824..863, right up to EXTRA_FLAGS, so raising the limit would run into the next field.
void CSystemFile::SetPersonSeen(int id, int flag) {
    if (id >= 0 && id < 800) {
        m_image[PERSON_MARKS + id] = static_cast<uint8_t>(flag ? GetPersonMark(id) : 0);
    } else if (id >= 800 && id < SYSTEM_FILE_SEEN_LIMIT) {
        uint8_t& b = m_image[SEEN_BITS + (id - 800) / 8];
        uint8_t bit = static_cast<uint8_t>(1u << ((id - 800) % 8));
        b = static_cast<uint8_t>(flag ? (b | bit) : (b & ~bit));
    }
}

int CSystemFile::bIsPersonSeen(int id) const {
    if (id >= 0 && id < 800) return m_image[PERSON_MARKS + id] == GetPersonMark(id) ? 1 : 0;
    if (id >= 800 && id < SYSTEM_FILE_SEEN_LIMIT) return (m_image[SEEN_BITS + (id - 800) / 8] >> ((id - 800) % 8)) & 1;
    return 0;
}

void CSystemFile::SetExtraFlag(int i, int flag) {
    if (i < 0 || i >= SYSTEM_FILE_EXTRA_FLAGS) return;
    uint8_t& b = m_image[EXTRA_FLAGS + i / 8];
    uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
    b = static_cast<uint8_t>(flag ? (b | bit) : (b & ~bit));
}

int CSystemFile::bGetExtraFlag(int i) const {
    return i >= 0 && i < SYSTEM_FILE_EXTRA_FLAGS ? (m_image[EXTRA_FLAGS + i / 8] >> (i % 8)) & 1 : 0;
}

// Four states share a byte, two bits each: state 5 sits in bits 2 and 3 of the second byte. The
// value is cut to 0..3, so 4 is stored as 0, and the neighbouring states are left as they were.
void CSystemFile::SetFaceState(int i, int value) {
    if (i < 0 || i >= SYSTEM_FILE_FACE_STATES) return;
    uint8_t& b = m_image[FACE_STATES + i / 4];
    int shift = 2 * (i % 4);
    b = static_cast<uint8_t>((b & ~(3u << shift)) | ((static_cast<uint32_t>(value) & 3u) << shift));
}

int CSystemFile::GetFaceState(int i) const {
    return i >= 0 && i < SYSTEM_FILE_FACE_STATES ? (m_image[FACE_STATES + i / 4] >> (2 * (i % 4))) & 3 : 0;
}

void CSystemFile::SetMilestone(int i, int flag) {
    if (i < 0 || i >= 8) return;
    uint8_t bit = static_cast<uint8_t>(1u << i);
    m_image[MILESTONES] = static_cast<uint8_t>(flag ? (m_image[MILESTONES] | bit) : (m_image[MILESTONES] & ~bit));
}

int CSystemFile::bGetMilestone(int i) const { return i >= 0 && i < 8 ? (m_image[MILESTONES] >> i) & 1 : 0; }

// Bytes are written lowest first whatever the machine's own order. The option word spans offsets
// 20..23, so it must carry both volumes too, or they are overwritten.
void CSystemFile::StoreSettings(uint32_t skipMask, uint32_t optionWord) {
    for (int i = 0; i < 4; ++i) {
        m_image[SKIP_MASK + i] = static_cast<uint8_t>(skipMask >> (8 * i));
        m_image[OPTIONS + i] = static_cast<uint8_t>(optionWord >> (8 * i));
    }
}

void CSystemFile::GetSettings(uint32_t& skipMask, uint32_t& optionWord) const {
    skipMask = optionWord = 0;
    for (int i = 0; i < 4; ++i) {
        skipMask |= static_cast<uint32_t>(m_image[SKIP_MASK + i]) << (8 * i);
        optionWord |= static_cast<uint32_t>(m_image[OPTIONS + i]) << (8 * i);
    }
}

// Counts afresh on each call, so there is no stored total to keep in step with the marks.
int CountSeenPersons() {
    int n = 0;
    for (int id = 0; id < SYSTEM_FILE_SEEN_LIMIT; ++id) n += g_SystemFile.bIsPersonSeen(id);
    return n;
}

// ------------------------------------------------------------ the file

namespace {

constexpr char kSystemFileName[] = "savedata.qzr";

}  // namespace

// The length is tested before the signature, so a buffer shorter than 16 bytes is not compared.
int bIsSystemFileImageSound(const uint8_t* bytes, size_t length) {
    // Exactly the file's size: a longer file is as foreign as a shorter one.
    return bytes && length == SYSTEM_FILE_SIZE && MemEqual(bytes, kSaveSignature, 16) ? 1 : 0;
}

// Returns 0 both for a missing file and for a rejected one; the image then holds the defaults.
int CSystemFile::bLoad() {
    MakeDefaults();
    CFile file;
    if (!file.bOpen(kSystemFileName, 0, FOLDER_SAVE)) {
        bSave();
        return 0;
    }
    // The one extra byte exposes a longer file: it yields 24,577 bytes and fails the size test,
    // where a read of exactly 24,576 would have looked right.
    std::vector<uint8_t> buffer(SYSTEM_FILE_SIZE + 1);
    uint32_t done = 0;
    const bool read = file.Read(buffer.data(), SYSTEM_FILE_SIZE + 1, &done);
    file.Close();
    if (!read || !bIsSystemFileImageSound(buffer.data(), done)) return 0;
    std::memcpy(m_image, buffer.data(), SYSTEM_FILE_SIZE);
    return 1;
}

int CSystemFile::bSave() {
    CFile file;
    if (!file.bCreateReplacing(kSystemFileName, FOLDER_SAVE)) {
        std::fprintf(stderr, "system file: cannot create %s\n", kSystemFileName);
        return 0;
    }
    // The replacement is committed only after the whole image has been written; either failure
    // leaves by the same path.
    if (!file.bWriteAll(m_image, SYSTEM_FILE_SIZE) || !file.bCommitReplace()) {
        file.Close();
        std::fprintf(stderr, "system file: %s not written; the old file is kept\n", kSystemFileName);
        return 0;
    }
    return 1;
}

// Both copies hand over the image from byte 16, so the skip mask and the option word have to stay
// next to each other there.
void CSystemFile::CopySettingsToShell() { g_Shell.LoadSettingsFromSystemFile(m_image + SKIP_MASK); }

void CSystemFile::CopySettingsFromShell() { g_Shell.SaveSettingsToSystemFile(m_image + SKIP_MASK); }

const char* GetWriteFailedText() { return Big5C("無法寫入儲存資料，原有的資料保持不變。"); }

namespace {

void TalkMilestone(MessageId message) {
    g_GameSound.PlaySE(129, 0, 1, 0);
    TalkText(g_MessageText.GetText(message), nullptr);
}

MilestoneNotice g_MilestoneNotice = TalkMilestone;

}  // namespace

// Null turns into the default notice here, so CheckSeenMilestones can call the pointer without
// testing it.
void SetMilestoneNotice(MilestoneNotice notice) { g_MilestoneNotice = notice ? notice : TalkMilestone; }

// One call can pass several thresholds: with 230 seen and no bits set, 50, 100 and 200 are
// announced in turn and 3 is returned. A set bit is not cleared if the count falls again, so no
// threshold is told twice. The table's order gives the bit numbers kept in the file and must not
// change.
int CheckSeenMilestones() {
    static constexpr struct {
        int persons;
        MessageId message;
    } kMilestones[8] = {{50, 21052},  {100, 21053}, {200, 21054}, {300, 21055},
                        {400, 21056}, {500, 21057}, {800, 21058}, {1080, 21059}};
    const int seen = CountSeenPersons();
    int added = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (seen < kMilestones[bit].persons || g_SystemFile.bGetMilestone(bit)) continue;
        g_MilestoneNotice(kMilestones[bit].message);
        g_SystemFile.SetMilestone(bit, 1);
        ++added;
    }
    // Written once after the loop, however many bits were added.
    if (added) SaveSettingsToSystemFile();
    return added;
}

// ---------------------------------------------------- registered officers

RegisteredOfficerSlot* GetRegisteredSlot(int i) {
    if (i < 0 || i >= REGISTERED_SLOT_COUNT) return nullptr;
    // The pointer leads straight into the live image, so writing through it changes g_SystemFile
    // at once but reaches the disc only with the next save.
    return reinterpret_cast<RegisteredOfficerSlot*>(g_SystemFile.Image() + CSystemFile::REGISTERED_OFFICERS +
                                                    REGISTERED_SLOT_SIZE * static_cast<size_t>(i));
}

int bIsRegisteredSlotInUse(const RegisteredOfficerSlot& slot) { return (slot.weaponBits & 0x80) ? 1 : 0; }

int GetRegisteredBirthByte(const RegisteredOfficerSlot& slot) { return slot.core[36]; }

// The mask undoes byte wrap-around: birth byte 200 with stored byte 4 gives -156, which becomes
// 100 years. Without a wrap, 130 and 100 give 70.
int GetRegisteredLifespan(const RegisteredOfficerSlot& slot) {
    return (slot.lifespan - GetRegisteredBirthByte(slot) + 40) & 0xFF;
}

// Where ids is given, it needs room for up to 40 entries.
int ListRegisteredOfficers(int* ids, int ageFilter) {
    const int year = GetYear();
    int n = 0;
    for (int i = 0; i < REGISTERED_SLOT_COUNT; ++i) {
        const RegisteredOfficerSlot& slot = *GetRegisteredSlot(i);
        if (!bIsRegisteredSlotInUse(slot)) continue;
        if (ageFilter) {
            // Birth byte 100 means born in 185; with a lifespan of 70 the officer is listed from
            // 196 to 254.
            const int born = GetRegisteredBirthByte(slot) + 85;
            if (born + 11 > year || year >= born + GetRegisteredLifespan(slot)) continue;
        }
        if (ids) ids[n] = 800 + i;
        ++n;
    }
    return n;
}

// The slot index fixes the person id, so empty slots leave gaps instead of moving later officers
// up. Age is not looked at here, unlike in the filtered list.
int ImportRegisteredOfficers() {
    int n = 0;
    for (int i = 0; i < REGISTERED_SLOT_COUNT; ++i) {
        const RegisteredOfficerSlot* slot = GetRegisteredSlot(i);
        if (!bIsRegisteredSlotInUse(*slot)) continue;
        const int id = 800 + i;
        // The slot is copied before debut, fame and notoriety are set, so that the values given
        // here come last.
        GetPersonTable().SetRegisteredOfficer(id, reinterpret_cast<const uint8_t*>(slot));
        COfficer& officer = GetPersonTable().GetOfficer(id);
        officer.SetDebuted(1);
        officer.SetFame(1);
        officer.SetNotoriety(1);
        ++n;
    }
    return n;
}
