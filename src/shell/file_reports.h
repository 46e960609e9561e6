// The player's word on a data file the game could not use: the line for the
// support log and an error box naming the file and what was wrong, in the
// form of the scenario file's refusal. The game goes on wherever it can;
// what it does without the file is the caller's.
#pragma once

#include <cstdint>
#include <string>

// kind: what the file is ("路線檔案"), what: what was wrong with it
// ("大小不符"), outcome: what the player meets for it ("地圖上的路線無法使用");
// all three UTF-8, converted here. The box reads "KIND NAME 無法讀取（WHAT），
// OUTCOME。"; the log line "KIND NAME 無法讀取（WHAT）".
void ReportUnreadableFile(const char* kind, const std::string& file, const char* what, const char* outcome);

// The same, told only the first time in the run that this file is refused:
// a file read at every new game, load or battle is named to the player once.
void ReportUnreadableFileOnce(const char* kind, const std::string& file, const char* what, const char* outcome);

// Whether the file (name, folder kind) is there, as a file or as anything
// else: a name the game could not open although something stands there is
// told, while a missing file the game plays without stays silent.
bool bFileIsPresent(const char* name, uint32_t kind);

// The box's text and the log line of such a report (Big5), as shown.
std::string UnreadableFileBoxText(const char* kind, const std::string& file, const char* what, const char* outcome);
std::string UnreadableFileLogLine(const char* kind, const std::string& file, const char* what);
