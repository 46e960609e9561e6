// Feeds arbitrary bytes to the LZ decoder of the image archives. The first two
// bytes give the unpacked size; the rest is the packed stream. The output
// buffer has exactly that size, so any write past it is caught.
#include "engine/lz.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t unpacked = uint32_t{data[0]} | uint32_t{data[1]} << 8;
    std::vector<uint8_t> packed(data + 2, data + size);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * 7 + 3);
    std::unique_ptr<uint8_t[]> out(new uint8_t[unpacked ? unpacked : 1]);
    auto reader = std::make_unique<CLzBitReader>();
    bool ok =
        LzDecodeFromMemory(*reader, packed.data(), static_cast<uint32_t>(packed.size()), table, out.get(), unpacked);
    if (!ok && unpacked && out[unpacked - 1] != 0) std::abort();  // a failure must zero the rest
    // The bit reader on its own, over the same bytes.
    LzResetFromMemory(*reader, packed.data(), static_cast<uint32_t>(packed.size()));
    for (uint32_t n = 0; LzReadBits(*reader, n % 33) >= 0; ++n) {}
    return 0;
}
