// The reader of the cursor files under "cur\": Windows cursors (".cur",
// 1-, 4-, 8-, 24- or 32-bit with their AND mask and hotspot) and animated
// cursors (".ani", RIFF "ACON" with its frames, rates and sequence). Cursor
// files are outside input: every size and offset is checked before use.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

constexpr int kMaxCursorSide = 256;
constexpr uint32_t kMaxCursorSteps = 1024;

// Decodes a ".cur" or ".ico" file (its first picture); false when damaged.
bool DecodeCursor(const uint8_t* data, size_t size, plat::CursorFrame& out);
// Decodes a ".cur" or an ".ani" file (told by its content) into the frames
// the platform shows, one per step of an animation; false when damaged.
bool DecodeCursorFile(const uint8_t* data, size_t size, plat::CursorImage& out);
