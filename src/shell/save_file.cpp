#include "shell/save_file.h"

#include <cstring>

namespace {

uint32_t SumOf(const void* buffer, uint32_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

}  // namespace

int CSaveFile::bWrite(const void* buffer, uint32_t n) {
    if (m_mode != MODE_WRITE) return 0;
    if (n == 0) return 1;
    if (!buffer) return 0;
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

uint32_t CSaveMemoryStream::nPut(const void* buffer, uint32_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    m_bytes.insert(m_bytes.end(), p, p + n);
    return n;
}

uint32_t CSaveMemoryStream::nGet(void* buffer, uint32_t n) {
    size_t left = m_bytes.size() - m_cursor;
    uint32_t take = left < n ? static_cast<uint32_t>(left) : n;
    if (take) std::memcpy(buffer, m_bytes.data() + m_cursor, take);
    m_cursor += take;
    return take;
}
