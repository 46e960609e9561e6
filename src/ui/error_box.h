// The program's error box: an OK box with the exclamation icon, captioned with
// string 120.
#pragma once

#include "engine/format.h"

// Formats the text (Big5) into a 128-byte buffer and shows it.
void ShowErrorBoxArgs(const char* format, const FormatArg* args, size_t count);

template <typename... A>
void ShowErrorBox(const char* format, const A&... args) {
    const FormatArg list[sizeof...(A) + 1] = {FormatArg(args)...};
    ShowErrorBoxArgs(format, list, sizeof...(A));
}
