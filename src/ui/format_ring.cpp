#include "ui/format_ring.h"

CFormatRing g_FormatRing;

char* CFormatRing::NextBuffer() {
    char* buffer = m_buffers[m_next];
    buffer[0] = 0;
    m_next = (m_next + 1) % kBuffers;
    return buffer;
}

char* CFormatRing::FormatArgs(const char* format, const FormatArg* args, size_t count) {
    char* buffer = NextBuffer();
    FormatString(buffer, kBufferBytes, format, args, count);
    return buffer;
}

const char* FormatFullWidthNumber(uint32_t n) {
    char* buffer = g_FormatRing.NextBuffer();
    // Written backwards from the end of the buffer, lowest digit first.
    char* p = buffer + CFormatRing::kBufferBytes - 1;
    *p = 0;
    do {
        *--p = static_cast<char>(0xAF + n % 10);
        *--p = static_cast<char>(0xA2);
        n /= 10;
    } while (n);
    return p;
}

const char* ToFullWidthText(const char* text) {
    char* buffer = g_FormatRing.NextBuffer();
    // The per-character conversion has no table: every character maps to
    // nothing, so the walk over the text stores nothing.
    (void)text;
    return buffer;
}
