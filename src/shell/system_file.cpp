#include "shell/system_file.h"

#include <cstring>
#include <initializer_list>

CSystemFile g_SystemFile;

int GetPersonMark(int id) {
    // Spread over 1..255 by the id alone, so that a byte written by one run is
    // recognised by the next.
    uint32_t h = static_cast<uint32_t>(id) * 2654435761u;
    return static_cast<int>((h >> 24) % 255) + 1;
}

void CSystemFile::MakeDefaults() {
    std::memset(m_image, 0, sizeof m_image);
    std::memcpy(m_image + SIGNATURE, "KESTRALWIN     ", 16);
    m_image[MUSIC_VOLUME] = 8;
    m_image[EFFECT_VOLUME] = 10;
    m_image[OPTIONS] = 0x02;
    for (int id : {517, 279, 740, 587, 549}) SetPersonSeen(id, 1);
}

void CSystemFile::SetPersonMarkByte(int id, int v) {
    if (id >= 0 && id < 800) m_image[PERSON_MARKS + id] = static_cast<uint8_t>(v);
}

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

int CountSeenPersons() {
    int n = 0;
    for (int id = 0; id < SYSTEM_FILE_SEEN_LIMIT; ++id) n += g_SystemFile.bIsPersonSeen(id);
    return n;
}
