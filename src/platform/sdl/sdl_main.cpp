// tessaly: the game on the SDL2 backend.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;  // the game reads no command line
    std::string error;
    if (!plat::sdl::Startup(&error)) {
        std::fprintf(stderr, "tessaly: cannot open the display: %s\n", error.c_str());
        return 1;
    }
    int rc = GameEntry();
    plat::sdl::Shutdown();
    return rc;
}
