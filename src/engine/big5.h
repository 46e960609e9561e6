// Texts that the program itself holds are written in the source as UTF-8 and
// used as Big5 (code page 950) bytes, like every other text of the game.
#pragma once

#include <string>
#include <string_view>

// The Big5 form of a UTF-8 literal, converted on first use and kept for the
// rest of the run. The literal must outlive the program (a string literal).
const std::string& Big5(std::string_view utf8Literal);

// The same as a C string.
inline const char* Big5C(std::string_view utf8Literal) { return Big5(utf8Literal).c_str(); }
