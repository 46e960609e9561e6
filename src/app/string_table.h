// The program's string table (Big5 texts by id).
#pragma once

#include <cstdint>
#include <string>

enum : uint32_t {
    IDS_ASK_QUIT = 109,
    IDS_SCREEN_TOO_SMALL = 110,
    IDS_ASK_FULL_SCREEN = 111,
    IDS_DEPTH_CHANGED = 116,
    IDS_NO_SOUND = 117,
    IDS_DEPTH_TOO_LOW = 118,
    IDS_TITLE = 119,
    IDS_ERROR_CAPTION = 120,
};

// The Big5 text of a string id; empty for an id the table does not hold.
const std::string& LoadResString(uint32_t id);
