// The format ring: 128 buffers of 256 bytes that short-lived texts (labels,
// menu rows, file names) are formatted into instead of being allocated. A
// text stays valid until 128 further requests have been made.
#pragma once

#include "engine/format.h"

#include <cstdint>

class CFormatRing {
public:
    static constexpr uint32_t kBuffers = 128;
    static constexpr uint32_t kBufferBytes = 256;

    // The next buffer, emptied.
    char* NextBuffer();
    // Formats into the next buffer, cut on a character boundary at 255 bytes.
    template <typename... A>
    char* Format(const char* format, const A&... args) {
        const FormatArg list[sizeof...(A) + 1] = {FormatArg(args)...};
        return FormatArgs(format, list, sizeof...(A));
    }
    char* FormatArgs(const char* format, const FormatArg* args, size_t count);

private:
    uint32_t m_next = 0;
    char m_buffers[kBuffers][kBufferBytes] = {};
};

extern CFormatRing g_FormatRing;

// n in full-width Big5 digits (A2AF + digit), in a ring buffer.
const char* FormatFullWidthNumber(uint32_t n);
// The full-width form of a text; no character has one, so always "".
const char* ToFullWidthText(const char* text);
