// The program's error box: start-up and platform failures shown in an OK box
// with the exclamation icon, always captioned with string 120.
#pragma once

#include "engine/format.h"

// Formats the text (Big5) into a 128-byte buffer, cut on a character
// boundary, and shows it; returns the box's answer once OK is pressed.
int ShowErrorBoxArgs(const char* format, const FormatArg* args, size_t count);

template <typename... A>
int ShowErrorBox(const char* format, const A&... args) {
    const FormatArg list[sizeof...(A) + 1] = {FormatArg(args)...};
    return ShowErrorBoxArgs(format, list, sizeof...(A));
}

// Called where the sound engine failed to start and on the id sorters'
// failure paths; the game goes on without a word here.
void ReportSoundInitFailure();
