// tessaly-kit: writers for every data format the game reads, and the generator
// of the sample data set.
#include "tools/kit.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        std::printf("usage: tessaly-kit COMMAND [ARGS...]\ncommands:\n");
        for (const auto& c : kit::Commands()) std::printf("  %-10s %s\n", c.name, c.summary);
        return argc < 2 ? 2 : 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : kit::Commands())
        if (argv[1] == std::string(c.name)) return c.run(args);
    std::fprintf(stderr, "tessaly-kit: unknown command '%s' (try tessaly-kit help)\n", argv[1]);
    return 2;
}
