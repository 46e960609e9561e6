// The real backend's machine for the support log: the system, memory and
// processor, SDL's sound and video devices, the display's modes and the
// versions of the libraries the game plays its sound and movies through.
#include "platform/common/machine_info.h"
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gnu/libc-version.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>

namespace plat {

namespace {

// FFmpeg packs a version into one integer, major from bit 16 up, then a byte each for minor and
// micro: 0x3C0364 is 60.3.100.
LibraryVersion FromFfmpeg(const char* name, unsigned v) {
    return LibraryVersion{
        name,
        true,
        {static_cast<uint16_t>(v >> 16), static_cast<uint16_t>((v >> 8) & 0xFF), static_cast<uint16_t>(v & 0xFF), 0}};
}

LibraryVersion FromSdl(const char* name, const SDL_version& v) {
    return LibraryVersion{name, true, {v.major, v.minor, v.patch, 0}};
}

}  // namespace

// A query that fails only leaves its own entry out, so a log can still be written on a machine
// that answers just some of them.
SystemInfo GetSystemInfo() {
    SystemInfo info;
    info.os = MachineOsLine();
    info.memoryBytes = MachineMemoryBytes();
    info.cpu = MachineCpu();

    // Null while no SDL audio driver is running; the device lines then start with "audio".
    const char* audio = SDL_GetCurrentAudioDriver();
    const int outputs = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < outputs; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0))
            info.devices.push_back(std::string(audio ? audio : "audio") + " : " + name);
    // SDL returns -1 when it cannot list the devices, so a running driver with no list still gets
    // one line.
    if (outputs <= 0 && audio) info.devices.push_back(std::string(audio) + " : default output");
    const char* video = SDL_GetCurrentVideoDriver();
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo r{};
        if (SDL_GetRenderDriverInfo(i, &r) == 0 && r.name)
            info.devices.push_back(std::string(video ? video : "video") + " : " + r.name);
    }

    // Reads display 0 only, and a negative count on error skips the loop. SDL counts only the
    // colour bits of some formats, so a 32-bit XRGB mode is listed as 24.
    for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) == 0)
            info.modes.push_back(DisplayMode{m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format))});
    }
    // The desktop's own mode, even while a fullscreen window has switched the display to another.
    SDL_DisplayMode current{};
    if (SDL_GetDesktopDisplayMode(0, &current) == 0)
        info.current = DisplayMode{current.w, current.h, static_cast<int>(SDL_BITSPERPIXEL(current.format))};

    // These calls ask the libraries loaded at run time, which may be newer than the headers used
    // for the build.
    info.gameLibraries.push_back(FromSdl("SDL2_mixer", *Mix_Linked_Version()));
    info.gameLibraries.push_back(FromFfmpeg("libavformat", avformat_version()));
    info.gameLibraries.push_back(FromFfmpeg("libavcodec", avcodec_version()));
    SDL_version sdl{};
    SDL_GetVersion(&sdl);
    info.systemLibraries.push_back(FromSdl("SDL2", sdl));
    LibraryVersion libc{"libc", false, {}};
    if (const char* v = gnu_get_libc_version()) {
        char* end = nullptr;
        // strtoul stops at the dot, so "2.31" gives 2 here and 31 from the text after it. Without
        // a dot the second part stays 0.
        libc.part[0] = static_cast<uint16_t>(std::strtoul(v, &end, 10));
        if (end && *end == '.') libc.part[1] = static_cast<uint16_t>(std::strtoul(end + 1, nullptr, 10));
        libc.known = true;
    }
    info.systemLibraries.push_back(libc);
    return info;
}

}  // namespace plat
