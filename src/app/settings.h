// The program's three switches in the settings store, the user folder tree
// under the documents folder, and the path helpers through which files are
// named by folder kind.
//
// The switches are the values of the key "Software\VOLN\Orvane Tessaly";
// every other setting (volumes, options, skip bits) lives in the system file.
#pragma once

#include <cstdint>
#include <string>

// 1 when "ScreenMode" reads 1 (full screen); anything else, or no value, is
// windowed and nothing is written.
bool bGetScreenModeSetting();
// Sound is on unless "SoundMode" reads exactly 1; a missing value is written
// as 0 (on).
bool bGetSoundModeSetting();
// Movies are on unless "MovieMode" reads exactly 1; a missing value is written
// as 0 (on).
bool bGetMovieModeSetting();
// Writes "ScreenMode" = 1 for a non-zero flag, else 0; the write's success.
bool SetScreenModeSetting(bool fullScreen);
bool bWriteRegistryDword(const char* name, uint32_t value);

// Creates the missing folders of VOLN\Orvane Tessaly\{SAVEDATA, EDIT, PARTS,
// EVENT_TW} under the documents folder; false only when there is no documents
// folder. A folder that cannot be created is not reported.
bool bCreateUserFolders();

// Full native paths, names given with '\' or '/'. Existing components are
// matched case-insensitively. Each is empty when there is no documents folder
// or the path would be too long for the system, so every file operation on it
// fails instead of reaching an unintended file.
std::string GetSaveFolderPath(const std::string& name);   // ...\SAVEDATA\name
std::string GetPartsFolderPath(const std::string& name);  // ...\PARTS\name
std::string GetUserFolderPath(const std::string& name);   // ...\Orvane Tessaly\name
// The name below the folder of the program's executable, whatever the working
// folder is.
std::string GetProgramFolderPath(const std::string& name);

// The longest path the helpers form (the system's own limit).
constexpr size_t kMaxPathBytes = 4095;
