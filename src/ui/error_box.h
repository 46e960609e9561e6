// The program's error box: an OK box with the exclamation icon, captioned with
// string 120.
#pragma once

// Formats the text (Big5) into a 128-byte buffer and shows it.
void ShowErrorBox(const char* format, ...);
