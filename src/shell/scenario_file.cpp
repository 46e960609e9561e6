/*
 * Reads a scenario file whole into memory, compares its tag, descrambles it in place and serves
 * numbered chunks out of that one buffer. Loading passes through bTakeImage to bDecodeLoaded, and
 * only after that can bReadChunkTable read the offsets on which the chunk getters rely. The
 * scenario number must be set before loading, because the expected tag is built from it.
 */
#include "shell/scenario_file.h"

#include "engine/descrambler.h"
#include "platform/platform.h"
#include "world/world_data.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds the value low byte first, so p needs no alignment: bytes 3A 00 00 00 give 58.
uint32_t U32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Scenario files are far smaller; a larger one is no scenario.
constexpr uint32_t MAX_SCENARIO_FILE = 16u << 20;

}  // namespace

// ------------------------------------------------------------- memory file

int CMemoryFile::bLoadWhole(const std::string& name) {
    Free();
    if (!bOpen(name.c_str(), 0, FOLDER_PROGRAM)) return 0;
    uint32_t size = GetSize();
    std::vector<uint8_t> image(size);
    bool read = size <= MAX_SCENARIO_FILE && (size == 0 || bReadAll(image.data(), size));
    CFile::Close();
    if (!read) return 0;
    return bTakeImage(std::move(image));
}

int CMemoryFile::bTakeImage(std::vector<uint8_t> image) {
    m_data = std::move(image);
    // Must precede bDecodeLoaded, whose scenario version reads the tag at the cursor.
    m_cursor = 0;
    if (!bDecodeLoaded()) {
        Free();
        return 0;
    }
    return 1;
}

int CMemoryFile::bReadBytes(void* destination, uint32_t n) {
    // Summed in 64 bits so that a huge n cannot wrap: cursor 10 with n 0xFFFFFFFF would otherwise
    // end at 9 and pass the test.
    uint64_t end = static_cast<uint64_t>(m_cursor) + n;
    if (end > m_data.size()) {
        // A failed read still moves the cursor past the end, so later reads fail too until the
        // cursor is set again.
        m_cursor = static_cast<uint32_t>(end > UINT32_MAX ? UINT32_MAX : end);
        return 0;
    }
    if (n) std::memcpy(destination, m_data.data() + m_cursor, n);
    m_cursor += n;
    return 1;
}

void CMemoryFile::Free() {
    m_data.clear();
    m_data.shrink_to_fit();
    m_cursor = 0;
}

// ----------------------------------------------------------- scenario file

std::string CScenarioFile::TagFor(int scenario) {
    char tag[32];
    // Scenario 3 gives QZRSCENARIO00003, exactly TAG_SIZE characters without the closing zero.
    std::snprintf(tag, sizeof tag, "QZRSCENARIO%05d", scenario);
    return std::string(tag);
}

std::string CScenarioFile::FileNameFor(int scenario) {
    char name[32];
    std::snprintf(name, sizeof name, "TW\\Snr%d_TW.QZR", scenario);
    return std::string(name);
}

int CScenarioFile::bOpenScenario(int scenario) {
    Close();
    m_scenario = scenario;
    if (!bOpen(FileNameFor(scenario))) {
        m_scenario = NO_SCENARIO;
        return 0;
    }
    return 1;
}

// Checks the tag against the number already in m_scenario, so a direct caller must have
// constructed the object with the right one.
int CScenarioFile::bOpen(const std::string& name) {
    if (!bLoadWhole(name)) return 0;
    if (!bReadChunkTable()) {
        Close();
        return 0;
    }
    return 1;
}

int CScenarioFile::bOpenImage(int scenario, std::vector<uint8_t> image) {
    Close();
    m_scenario = scenario;
    if (!bTakeImage(std::move(image)) || !bReadChunkTable()) {
        Close();
        m_scenario = NO_SCENARIO;
        return 0;
    }
    return 1;
}

int CScenarioFile::bDecodeLoaded() {
    uint8_t tag[TAG_SIZE];
    if (!bReadBytes(tag, TAG_SIZE)) return 0;
    std::string expected = TagFor(m_scenario);
    uint8_t want[TAG_SIZE] = {};
    std::memcpy(want, expected.data(), expected.size() < TAG_SIZE ? expected.size() : TAG_SIZE);
    if (std::memcmp(tag, want, TAG_SIZE) != 0) return 0;

    DataHeaderRecord header;
    uint8_t* body = m_data.data() + HEADER_WINDOW_OFFSET;
    // Cannot wrap below zero, since reading the tag has proved that at least 16 bytes exist.
    size_t bodySize = m_data.size() - HEADER_WINDOW_OFFSET;
    if (DecodeDataHeader(body, bodySize, &header) != kDataCoderDone) return 0;
    DecodeDataBody(&header, body, bodySize);
    // The outcome is taken from the shared coder state, so test it before anything else uses the
    // coder.
    if (g_DataCoder.status != kDataCoderDone) return 0;
    m_cursor = CHUNK_TABLE_OFFSET;
    return 1;
}

int CScenarioFile::bReadChunkTable() {
    uint8_t head[8];
    m_cursor = CHUNK_TABLE_OFFSET;
    if (!bReadBytes(head, sizeof head)) return 0;
    uint32_t count = U32At(head + 4);
    // Every offset must lie in the file, so the table itself bounds the count.
    uint64_t tableBytes = (static_cast<uint64_t>(count) + 1) * 4;
    if (tableBytes > m_data.size() - m_cursor) return 0;
    // One entry more than there are chunks: chunk i runs from entry i to entry i + 1, so 3 chunks
    // need 4 offsets, or 16 bytes.
    m_offsets.resize(count + 1);
    const uint8_t* p = m_data.data() + m_cursor;
    for (uint32_t i = 0; i <= count; ++i) m_offsets[i] = U32At(p + size_t{4} * i);
    m_cursor += static_cast<uint32_t>(tableBytes);
    m_chunkCount = count;
    return 1;
}

const uint8_t* CScenarioFile::GetChunkData(int id) const {
    if (id < 0 || static_cast<uint32_t>(id) >= m_chunkCount) return nullptr;
    uint32_t from = m_offsets[id], to = m_offsets[id + 1];
    // The offsets are not checked when the table is read, so a backward pair or an end beyond the
    // image is refused here.
    if (from > to || to > m_data.size()) return nullptr;
    return m_data.data() + from;
}

// Does not compare with the image's end, so a size above 0 does not prove that the chunk can be
// read.
uint32_t CScenarioFile::GetChunkSize(int id) const {
    if (id < 0 || static_cast<uint32_t>(id) >= m_chunkCount) return 0;
    uint32_t from = m_offsets[id], to = m_offsets[id + 1];
    return to >= from ? to - from : 0;
}

int CScenarioFile::bReadChunk(void* destination, uint32_t size, int id) {
    const uint8_t* data = GetChunkData(id);
    if (!data || !destination || GetChunkSize(id) != size) return 0;
    std::memcpy(destination, data, size);
    m_cursor = m_offsets[id + 1];
    return 1;
}

// Leaves m_scenario alone; the openers that take a number put NO_SCENARIO back themselves when
// they fail.
void CScenarioFile::Close() {
    m_offsets.clear();
    m_chunkCount = 0;
    Free();
    CFile::Close();
}

int ReadScenarioHeader(int scenario, void* destination, uint32_t size) {
    CScenarioFile file(scenario);
    if (!file.bOpenScenario(scenario)) {
        char line[64];
        std::snprintf(line, sizeof line, "シナリオファイルオープン失敗(%d)", scenario);
        plat::DebugLog(line);
        return 0;
    }
    uint32_t chunk = file.GetChunkSize(0);
    // Asks for the chunk's own length, so a shorter header is accepted and the rest of the
    // destination stays untouched.
    if (chunk > size || !file.bReadChunk(destination, chunk, 0)) {
        char line[64];
        std::snprintf(line, sizeof line, "シナリオヘッダエラー(%d)", scenario);
        plat::DebugLog(line);
        return 0;
    }
    return 1;
}
