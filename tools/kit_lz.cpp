// `tessaly-kit lz`: packs a file with the image archives' LZ code.
#include "tools/kit.h"
#include "tools/lz_writer.h"

#include <cstdio>

namespace kit {
namespace {

// Returns the exit code for wrong usage, so that a caller can print and leave in one statement.
int Usage() {
    std::fprintf(stderr,
                 "usage: tessaly-kit lz IN OUT TABLE        pack IN with the 256-byte literal table TABLE\n"
                 "       tessaly-kit lz --make-table IN TABLE  write a literal table that suits IN\n");
    return 2;
}

int RunLz(const Args& args) {
    // Both forms take three arguments, so the count is checked once and the first word then
    // decides between them.
    if (args.size() != 3) return Usage();
    if (args[0] == "--make-table") {
        std::vector<uint8_t> data;
        if (!ReadWholeFile(args[1], data)) {
            std::fprintf(stderr, "tessaly-kit lz: cannot read %s\n", args[1].c_str());
            return 1;
        }
        LzTable table = LzFrequencyTable(data.data(), data.size());
        if (!WriteWholeFile(args[2], std::vector<uint8_t>(table.begin(), table.end()))) {
            std::fprintf(stderr, "tessaly-kit lz: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    // The order on the command line is IN, OUT, TABLE: the inputs are args[0] and args[2], and
    // args[1] is written last, once packing has succeeded.
    std::vector<uint8_t> data, tableBytes, packed;
    if (!ReadWholeFile(args[0], data)) {
        std::fprintf(stderr, "tessaly-kit lz: cannot read %s\n", args[0].c_str());
        return 1;
    }
    // The size must be exact because std::copy below does not check how much room `table` has.
    if (!ReadWholeFile(args[2], tableBytes) || tableBytes.size() != 256) {
        std::fprintf(stderr, "tessaly-kit lz: %s is not a 256-byte literal table\n", args[2].c_str());
        return 1;
    }
    LzTable table;
    std::copy(tableBytes.begin(), tableBytes.end(), table.begin());
    // Fails when the input has a byte that the table does not cover, as can happen with a table
    // made from a different file. Nothing is written then.
    if (!LzEncode(data.data(), data.size(), table, packed)) {
        std::fprintf(stderr, "tessaly-kit lz: %s holds a byte that the literal table lacks\n", args[0].c_str());
        return 1;
    }
    if (!WriteWholeFile(args[1], packed)) {
        std::fprintf(stderr, "tessaly-kit lz: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

Register reg("lz", "pack a file with the image archives' LZ code and a literal table", RunLz);

}  // namespace
}  // namespace kit
