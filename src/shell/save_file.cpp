/*
 * Carries a save game's body bytes between the running game and the disc, counting and summing
 * them on the way. For a save, bCreate reserves room for the header, the bodies pass through
 * bWrite, and CloseAfterSave puts the finished header over the reserved bytes and commits the
 * file. For a load, bOpenForLoad reads and checks the file in one go, and bRead then hands out
 * bytes from memory in the order they were written. CSaveMemoryStream replaces only nPut and nGet,
 * so a buffer gets the same counting.
 */
#include "shell/save_file.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person_table.h"
#include "world/world_data.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <cstring>
#include <string>

const char kSaveSignature[16] = {'K', 'E', 'S', 'T', 'R', 'A', 'L', 'W', 'I', 'N', ' ', ' ', ' ', ' ', ' ', '\0'};

namespace {

// Adds the bytes modulo 2^32. Sums of pieces add up to the sum of the whole, so bWrite can add {1,
// 2} and then {3} and reach the 6 that bIsSaveImageSound gets from one pass.
uint32_t SumOf(const void* buffer, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

// The largest save game the program will read: the header, the world, the
// navigator and shell blocks and an event block far above any real one.
constexpr size_t kMaxSaveFileSize = 64u << 20;

}  // namespace

int MemEqual(const void* a, const void* b, int n) {
    // Settled before the cast: an n of -1 would turn into a huge size_t.
    if (n < 1) return 1;
    return std::memcmp(a, b, static_cast<size_t>(n)) == 0 ? 1 : 0;
}

int IsSaveHeaderValid(const SaveHeader& header, int versionFlag) {
    if (!MemEqual(header.signature, kSaveSignature, 16)) return 0;
    // The conditional takes in the whole || expression; with versionFlag 0 a header of another
    // version passes, which is what the slot panels ask for.
    return !versionFlag || header.version == SAVE_VERSION ? 1 : 0;
}

void CopyHeaderText(char* field, size_t size, const char* text) {
    // Clearing the whole field supplies the closing NUL and leaves no stray bytes in the file
    // behind a short text.
    std::memset(field, 0, size);
    if (!text || size == 0) return;
    size_t n = 0;
    while (text[n] && n + 1 < size) {
        // A lead byte whose trail would not fit is left out with it.
        const bool lead = IsBig5LeadByte(static_cast<uint8_t>(text[n]));
        // In a 12-byte field five double-byte characters take 10 bytes; a sixth lead byte at n =
        // 10 gives n + 2 = 12 and stops the copy. A lead byte that ends the text is dropped too,
        // as a step of 2 would pass the text's NUL.
        if (lead && (n + 2 >= size || !text[n + 1])) break;
        n += lead ? 2 : 1;
    }
    std::memcpy(field, text, n);
}

std::string HeaderText(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n]) ++n;
    return std::string(field, n);
}

int bIsSaveImageSound(const uint8_t* bytes, size_t length) {
    if (!bytes || length < CSaveFile::HEADER_SIZE) return 0;
    SaveHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (!IsSaveHeaderValid(header, 1)) return 0;
    if (header.fileSize != length) return 0;
    return SumOf(bytes + CSaveFile::HEADER_SIZE, length - CSaveFile::HEADER_SIZE) == header.byteSum ? 1 : 0;
}

// ------------------------------------------------------------------ stream

int CSaveFile::bWrite(const void* buffer, uint32_t n) {
    if (m_mode != MODE_WRITE) return 0;
    if (n == 0) return 1;
    if (!buffer) return 0;
    // A short write still adds the bytes that went out, so count and sum describe what nPut
    // reported even when the answer is 0.
    uint32_t done = nPut(buffer, n);
    m_byteCount += done;
    m_byteSum += SumOf(buffer, done);
    return done == n ? 1 : 0;
}

int CSaveFile::bRead(void* buffer, uint32_t n) {
    if (m_mode != MODE_READ) return 0;
    if (n == 0) return 1;
    if (!buffer) return 0;
    uint32_t done = nGet(buffer, n);
    m_byteCount += done;
    m_byteSum += SumOf(buffer, done);
    return done == n ? 1 : 0;
}

uint32_t CSaveFile::nPut(const void* buffer, uint32_t n) {
    uint32_t done = 0;
    m_file.Write(buffer, n, &done);
    return done;
}

uint32_t CSaveFile::nGet(void* buffer, uint32_t n) {
    // With 100 body bytes and the cursor at 90, a request for 20 moves 10, and bRead answers 0.
    const size_t left = m_cursor < m_body.size() ? m_body.size() - m_cursor : 0;
    const uint32_t take = left < n ? static_cast<uint32_t>(left) : n;
    if (take) std::memcpy(buffer, m_body.data() + m_cursor, take);
    m_cursor += take;
    return take;
}

int CSaveFile::bCreate(const char* name, uint32_t folder) {
    Close();
    std::memset(&m_header, 0, sizeof m_header);
    std::memcpy(m_header.signature, kSaveSignature, sizeof m_header.signature);
    m_header.version = SAVE_VERSION;
    // The mode stays closed until the blank header is down, so after a failed create bWrite
    // refuses.
    StartCounting(MODE_CLOSED);
    if (!m_file.bCreateReplacing(name, folder)) return 0;
    // The header is written last, over these bytes.
    static const uint8_t kBlank[HEADER_SIZE] = {};
    // Goes straight to m_file, past bWrite, so the header's 512 bytes stay out of the count and
    // the sum.
    if (!m_file.bWriteAll(kBlank, HEADER_SIZE)) {
        m_file.Close();
        return 0;
    }
    m_mode = MODE_WRITE;
    return 1;
}

// Must follow bCreate, which clears the header, and come before CloseAfterSave, which writes it
// out.
void CSaveFile::WriteSummary() {
    SaveHeader& h = m_header;
    const int protagonist = g_Shell.nGetProtagonistId();
    CPerson& person = GetPersonTable().GetAnyPerson(protagonist);
    h.playSeconds = g_Shell.nGetPlayTime();
    h.protagonist = static_cast<uint16_t>(protagonist);
    h.faceNumber = static_cast<uint16_t>(person.GetFaceNumber());
    h.scenario = static_cast<uint8_t>(g_Shell.nGetScenario());
    const int faction = person.GetFactionId();
    h.faction = static_cast<uint8_t>(faction);
    h.displayClass = static_cast<uint8_t>(GetProtagonistDisplayClass());
    h.yearIndex = static_cast<uint8_t>(GetYearIndex());
    h.month = static_cast<uint8_t>(GetMonth());
    h.day = static_cast<uint8_t>(GetDay());
    std::memset(h.faceParts, 0, sizeof h.faceParts);
    if (bIsRegisteredOfficerId(protagonist)) GetPersonTable().GetRegisteredFaceParts(protagonist, h.faceParts);
    CopyHeaderText(h.familyName, sizeof h.familyName, person.GetFamilyName().c_str());
    CopyHeaderText(h.givenName, sizeof h.givenName, person.GetGivenName().c_str());
    CopyHeaderText(h.locationName, sizeof h.locationName, g_Navigator.GetLocationName().c_str());
    // Tested on the stored byte: a faction id of -1 becomes 255 there, is not below 120, and gives
    // an empty name without a lookup.
    const std::string factionName = h.faction < 120 ? GetFactionById(faction).GetNameText() : std::string();
    CopyHeaderText(h.factionName, sizeof h.factionName, factionName.c_str());
    CopyHeaderText(h.armyLine, sizeof h.armyLine, SaveArmyLine().c_str());
}

std::string SaveArmyLine() {
    // Army 0 is the one the protagonist leads; the line tells the slot panel
    // which place it attacks or holds, and stays empty when it is not set
    // against a place.
    const CArmy& army = GetArmyByIndex(0);
    if (!army.IsActive() || army.GetMoveTargetKind() != MOVE_TARGET_PLACE) return std::string();
    const int place = army.GetMoveTarget();
    if (!bIsValidPlaceId(place)) return std::string();
    return GetPlaceById(place).GetName() + Big5((army.Record().state.word & ARMY_ATTACKING) ? "攻略中" : "守備中");
}

int CSaveFile::CloseAfterSave() {
    const bool writing = m_mode == MODE_WRITE;
    // 1000 body bytes give 1512, the whole length that bIsSaveImageSound compares on load.
    m_header.fileSize = m_byteCount + HEADER_SIZE;
    m_header.byteSum = m_byteSum;
    m_mode = MODE_CLOSED;
    if (!writing || !m_file.IsOpen()) {
        m_file.Close();
        return 0;
    }
    bool ok = m_file.Seek(0) == 0 && m_file.bWriteAll(&m_header, HEADER_SIZE);
    if (!ok) {
        m_file.Close();  // the temporary file goes, the old save stays
        return 0;
    }
    return m_file.bCommitReplace() ? 1 : 0;
}

int CSaveFile::bOpenForLoad(const char* name, int saveFolder) {
    Close();
    StartCounting(MODE_CLOSED);
    // A save killed before it was complete left its temporary file beside
    // the slot; the slot itself is whole, and the leftover goes now.
    if (saveFolder) CFile::ClearStaleReplacement(name, FOLDER_SAVE);
    if (!m_file.bOpen(name, 0, saveFolder ? FOLDER_SAVE : FOLDER_PROGRAM)) return 0;
    const uint32_t size = m_file.GetSize();
    // Bounds the size before a buffer of that size is allocated.
    if (size < HEADER_SIZE || size > kMaxSaveFileSize) {
        m_file.Close();
        return 0;
    }
    std::vector<uint8_t> whole(size);
    const bool read = m_file.bReadAll(whole.data(), size);
    m_file.Close();
    if (!read || !bIsSaveImageSound(whole.data(), whole.size())) return 0;
    std::memcpy(&m_header, whole.data(), HEADER_SIZE);
    m_body.assign(whole.begin() + HEADER_SIZE, whole.end());
    m_cursor = 0;
    // Set last, so a refusal on the way leaves the stream closed and bRead answers 0.
    m_mode = MODE_READ;
    return 1;
}

int CSaveFile::bOpenHeaderOnly(const char* name, int versionFlag) {
    Close();
    StartCounting(MODE_CLOSED);
    if (!m_file.bOpen(name, 0, FOLDER_SAVE)) return 0;
    // The body is not looked at, so a file with a good header and a damaged body passes here and
    // is refused only by bOpenForLoad.
    const bool read = m_file.bReadAll(&m_header, HEADER_SIZE);
    if (!read || !IsSaveHeaderValid(m_header, versionFlag)) {
        m_file.Close();
        return 0;
    }
    m_mode = MODE_HEADER;
    return 1;
}

// Also the way to give up a save, since the file closes without bCommitReplace. Header, count and
// sum keep their values, but a reference taken from Body() now sees an empty vector.
void CSaveFile::Close() {
    m_mode = MODE_CLOSED;
    m_file.Close();
    m_body.clear();
    m_body.shrink_to_fit();
    m_cursor = 0;
}

// ------------------------------------------------------------ memory stream

uint32_t CSaveMemoryStream::nPut(const void* buffer, uint32_t n) {
    // Appends at the end whatever m_memCursor holds; the cursor serves reading alone.
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    m_bytes.insert(m_bytes.end(), p, p + n);
    return n;
}

uint32_t CSaveMemoryStream::nGet(void* buffer, uint32_t n) {
    size_t left = m_memCursor < m_bytes.size() ? m_bytes.size() - m_memCursor : 0;
    uint32_t take = left < n ? static_cast<uint32_t>(left) : n;
    if (take) std::memcpy(buffer, m_bytes.data() + m_memCursor, take);
    m_memCursor += take;
    return take;
}
