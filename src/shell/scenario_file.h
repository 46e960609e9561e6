// Scenario files "TW\Snr%d_TW.QZR": a tagged, scrambled container whose
// numbered chunks fill the world tables of a new game.
//
// Layout as stored: the 16-byte tag "QZRSCENARIO%05d", a 42-byte header window
// (scrambled), an 8-byte chunk table head (a word not read, then the chunk
// count N), N + 1 u32 chunk offsets from the start of the file, then the
// chunks. Everything from offset 16 on is scrambled.
#pragma once

#include "engine/file.h"

#include <cstdint>
#include <string>
#include <vector>

class CMemoryFile : public CFile {
public:
    // Reads the whole file of the program folder into memory and checks it.
    int bLoadWhole(const std::string& name);
    // Takes an image already read whole, then checks it; the image is freed
    // when the check fails.
    int bTakeImage(std::vector<uint8_t> image);
    // Copies n bytes at the cursor and moves the cursor by n; past the end
    // nothing is copied and the answer is 0.
    int bReadBytes(void* destination, uint32_t n);
    void Free();

    uint32_t nGetSize() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t nGetCursor() const { return m_cursor; }

protected:
    virtual int bDecodeLoaded() { return 1; }

    std::vector<uint8_t> m_data;
    uint32_t m_cursor = 0;
};

class CScenarioFile : public CMemoryFile {
public:
    static constexpr int NO_SCENARIO = 8;
    static constexpr uint32_t TAG_SIZE = 16;
    static constexpr uint32_t HEADER_WINDOW_OFFSET = 16;
    static constexpr uint32_t HEADER_WINDOW_SIZE = 42;
    static constexpr uint32_t CHUNK_TABLE_OFFSET = 58;

    CScenarioFile() = default;
    explicit CScenarioFile(int scenario) : m_scenario(scenario) {}

    // Opens "TW\Snr%d_TW.QZR" of the program folder; on failure the recorded
    // scenario becomes 8.
    int bOpenScenario(int scenario);
    int bOpen(const std::string& name);
    // The same checks on an image already in memory, for scenario n.
    int bOpenImage(int scenario, std::vector<uint8_t> image);

    // Copies chunk `id` into the destination only when the chunk is exactly
    // `size` bytes long and lies inside the data; 0 otherwise.
    int bReadChunk(void* destination, uint32_t size, int id);
    // The chunk's length; 0 without a table or for an id outside it.
    uint32_t GetChunkSize(int id) const;
    // The chunk's bytes inside the open image, or null.
    const uint8_t* GetChunkData(int id) const;
    uint32_t nGetChunkCount() const { return m_chunkCount; }
    int nGetScenario() const { return m_scenario; }
    void Close();

    static std::string TagFor(int scenario);
    static std::string FileNameFor(int scenario);

protected:
    int bDecodeLoaded() override;

private:
    int bReadChunkTable();

    uint32_t m_chunkCount = 0;
    std::vector<uint32_t> m_offsets;
    int m_scenario = NO_SCENARIO;
};

// Copies chunk 0 of scenario n (the header the scenario list shows) into the
// destination of `size` bytes; 1 or 0.
int ReadScenarioHeader(int scenario, void* destination, uint32_t size);
