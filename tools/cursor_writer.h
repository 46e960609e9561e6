// The writer of the cursor files: ".cur" (one 32-bit picture with its AND
// mask and hotspot) and ".ani" (RIFF "ACON": the header, the rates, and the
// frames as cursor files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct CursorPicture {
    int width = 32, height = 32;
    std::vector<uint8_t> rgba;  // rows from the top, 8-bit R, G, B, A
    int hotX = 0, hotY = 0;
};

std::vector<uint8_t> CurBytes(const CursorPicture& p);
// Frames shown in turn, `jiffies` (1/60 s) each.
std::vector<uint8_t> AniBytes(const std::vector<CursorPicture>& frames, uint32_t jiffies);

// The sample set's cursor of `kind` 1..20 (3 has `frame` 0..7 of its turn).
CursorPicture SampleCursor(int kind, int frame);

}  // namespace kit
