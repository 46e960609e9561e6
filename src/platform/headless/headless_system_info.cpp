// The headless backend's machine: fixed values, so that its support log is
// the same on every machine.
#include "platform/headless/headless.h"

namespace plat {

// Fills one SystemInfo with constants, except for the current display mode, which comes from
// GetScreenMetrics and so follows the backend's screen.
SystemInfo GetSystemInfo() {
    SystemInfo info;
    info.os = "Linux 6.1.0 x86_64 (headless)";
    // 4096 MiB is 2^32 bytes, one more than 32 bits can hold, so the shift has to be done in 64
    // bits.
    info.memoryBytes = uint64_t{4096} << 20;
    info.cpu.processorType = 586;
    info.cpu.hasCpuid = true;
    info.cpu.vendor = "GenuineIntel";
    info.cpu.maxLeaf = 13;
    info.cpu.signature = 0x6B1;
    info.cpu.brandId = 3;
    info.cpu.mmx = info.cpu.simd = info.cpu.tsc = true;
    info.cpu.clockKHz = 1266000;
    info.devices = {"headless audio : silent output", "headless video : virtual 800x600 page"};
    const ScreenMetrics m = GetScreenMetrics();
    info.current = DisplayMode{m.width, m.height, m.bitsPerPixel};
    info.modes = {{640, 480, 16}, {800, 600, 16}, {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32}};
    info.gameLibraries = {{"headless-audio", true, {1, 0, 0, 0}}, {"headless-movie", true, {1, 0, 0, 0}}};
    // An entry with known set to false keeps its version parts at zero.
    info.systemLibraries = {{"libc", true, {2, 36, 0, 0}}, {"libpng", false, {}}};
    return info;
}

}  // namespace plat
