// The save stream: every body byte of a save game goes through it, and it
// keeps the count and the sum of those bytes for the save header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CSaveFile {
public:
    enum Mode : uint32_t { MODE_READ = 0, MODE_WRITE = 1, MODE_HEADER = 2, MODE_CLOSED = 3 };
    static constexpr uint32_t HEADER_SIZE = 512;

    CSaveFile() = default;
    virtual ~CSaveFile() = default;
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    // In write mode only: writes n bytes and counts and sums those written.
    // 1 only when all n bytes were written.
    int bWrite(const void* buffer, uint32_t n);
    // In read mode only: reads n bytes and counts and sums those read.
    // 1 only when all n bytes were read.
    int bRead(void* buffer, uint32_t n);

    uint32_t nGetByteCount() const { return m_byteCount; }
    uint32_t nGetByteSum() const { return m_byteSum; }
    uint32_t nGetMode() const { return m_mode; }

protected:
    // Moves bytes to or from the medium under the stream; answers the count moved.
    virtual uint32_t nPut(const void* buffer, uint32_t n) = 0;
    virtual uint32_t nGet(void* buffer, uint32_t n) = 0;

    void StartCounting(uint32_t mode) {
        m_byteCount = 0;
        m_byteSum = 0;
        m_mode = mode;
    }

    uint32_t m_byteCount = 0;
    uint32_t m_byteSum = 0;
    uint32_t m_mode = MODE_CLOSED;
    uint8_t m_header[HEADER_SIZE] = {};
};

// A save stream over a buffer in memory: the world's body is staged through it
// before it is checked, and tests and tools read what was written.
class CSaveMemoryStream : public CSaveFile {
public:
    void OpenForWrite() {
        m_bytes.clear();
        m_cursor = 0;
        StartCounting(MODE_WRITE);
    }
    void OpenForRead(std::vector<uint8_t> bytes) {
        m_bytes = std::move(bytes);
        m_cursor = 0;
        StartCounting(MODE_READ);
    }
    void Close() { m_mode = MODE_CLOSED; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

protected:
    uint32_t nPut(const void* buffer, uint32_t n) override;
    uint32_t nGet(void* buffer, uint32_t n) override;

private:
    std::vector<uint8_t> m_bytes;
    size_t m_cursor = 0;
};
