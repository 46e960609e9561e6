// The escapes of script texts (a backslash, an escape character, digits) and
// their expansion into names, numbers and terms.
#pragma once

#include <cstdint>
#include <string>

class EventScriptPlayer;

// The index 0..57 of an escape character; 59 when the character is none.
int FindTextEscape(char c);
// Reads n digit characters (hexadecimal, letters up to z count on) and
// advances the cursor; stops at the text's end.
uint32_t ReadHexDigits(const char*& cursor, int n);
// The text with its escapes expanded, at most 2,047 bytes, cut at a whole
// character.
std::string ExpandScriptText(EventScriptPlayer& player, const char* text);
