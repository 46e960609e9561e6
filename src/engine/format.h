// The formatted print of the whole program: one format walker with the usual
// decimal, octal, hexadecimal, character and string conversions and the
// program's own: Chinese numerals (%k), money in 貫 and 文 (%m, %M), counts
// grouped by 萬 (%t, %T), full-width digits (%w, %y) and a centring flag ('=').
// All text is Big5; full-width characters are two bytes, lead byte first.
//
// Arguments are 32-bit words taken in order ('*' in the width or precision
// takes the next one); %s takes a text. They are passed as a typed list, so a
// format that asks for more arguments than were given reads 0 (or no text)
// instead of memory that is not an argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// Flag bits between the parser and the conversions.
constexpr uint32_t FMT_LEFT = 1;       // '-'
constexpr uint32_t FMT_PLUS = 2;       // '+'
constexpr uint32_t FMT_ZERO = 4;       // '0'
constexpr uint32_t FMT_SPACE = 8;      // ' '
constexpr uint32_t FMT_ALT = 16;       // '#'
constexpr uint32_t FMT_PREFIX = 32;    // (internal) a hexadecimal prefix letter
constexpr uint32_t FMT_NEGATIVE = 64;  // (internal) the number is negative
constexpr uint32_t FMT_CENTRE = 128;   // '='

struct FormatArg {
    uint32_t word = 0;
    const char* text = nullptr;

    FormatArg() = default;
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
    FormatArg(T v) : word(static_cast<uint32_t>(v)) {}
    FormatArg(const char* s) : text(s) {}
    FormatArg(char* s) : text(s) {}
    FormatArg(const unsigned char* s) : text(reinterpret_cast<const char*>(s)) {}
    FormatArg(const std::string& s) : text(s.c_str()) {}
    FormatArg(std::nullptr_t) {}
};

// Receives the output one byte at a time.
using FormatSinkFn = void (*)(uint8_t byte, void* context);

// Walks the format and sends the output to the sink; returns the number of
// bytes sent.
uint32_t FormatCore(FormatSinkFn sink, void* context, const char* format, const FormatArg* args, size_t count);

// Formats into buffer (capacity bytes, the NUL included) and returns the byte
// count stored without the NUL. Output that does not fit is cut on a character
// boundary.
uint32_t FormatString(char* buffer, size_t capacity, const char* format, const FormatArg* args, size_t count);

template <typename... A>
uint32_t SPrintf(char* buffer, size_t capacity, const char* format, const A&... args) {
    const FormatArg list[sizeof...(A) + 1] = {FormatArg(args)...};
    return FormatString(buffer, capacity, format, list, sizeof...(A));
}

template <size_t N, typename... A>
uint32_t SPrintf(char (&buffer)[N], const char* format, const A&... args) {
    return SPrintf(static_cast<char*>(buffer), N, format, args...);
}

// Reads the flag characters at p (advancing past them) into FMT_* bits.
uint32_t ParseFormatFlags(const char*& p);
