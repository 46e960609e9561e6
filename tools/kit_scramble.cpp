// `tessaly-kit scramble` and `tessaly-kit xor`: store a plain file in the
// scrambled forms of the scenario, event and officer-editor files.
#include "tools/kit.h"
#include "tools/scramble_writer.h"

#include "engine/codec_tables.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kit {
namespace {

// Reads a whole unsigned number with base 0, so 31, 0x1F and 037 all give 31. A leading minus is
// refused first because strtoull would wrap it into a huge value. Trailing characters, as in 12x,
// leave end before the terminator and fail. out changes only on success, so a caller's default
// survives a failure.
bool ParseNumber(const std::string& s, uint64_t max, uint64_t& out) {
    if (s.empty() || s[0] == '-') return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (*end != 0 || v > max) return false;
    out = v;
    return true;
}

// Works on a copy of IN in memory and writes OUT only once the block has been scrambled, so a
// rejected text or range leaves OUT untouched. Wrong usage returns 2, a failed read, scramble or
// write returns 1.
int RunScramble(const Args& args) {
    uint64_t from = 0;
    if (args.size() != 5 || !ParseNumber(args[2], std::numeric_limits<uint32_t>::max(), from)) {
        std::fprintf(stderr, "usage: tessaly-kit scramble IN OUT FROM FIRSTTEXT SECONDTEXT\n");
        return 2;
    }
    std::vector<uint8_t> data;
    if (!ReadWholeFile(args[0], data)) {
        std::fprintf(stderr, "tessaly-kit scramble: cannot read %s\n", args[0].c_str());
        return 1;
    }
    if (!ScrambleDataBlock(data, from, args[3], args[4])) {
        std::fprintf(stderr,
                     "tessaly-kit scramble: texts must be at most 20 bytes and the file must hold "
                     "42 bytes from FROM\n");
        return 1;
    }
    if (!WriteWholeFile(args[1], data)) {
        std::fprintf(stderr, "tessaly-kit scramble: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

int RunXor(const Args& args) {
    // These defaults stand when FROM and LENGTH are left out: start at byte 0 with the largest
    // possible length.
    uint64_t seed = 0, from = 0, length = std::numeric_limits<uint64_t>::max();
    bool ok = args.size() >= 3 && args.size() <= 5;
    // From here on ok guards each step: an argument is parsed only if it is present and everything
    // before it was valid.
    if (ok && args[2] == "officer") seed = codec::kOfficerFileSeed;
    else if (ok) ok = ParseNumber(args[2], std::numeric_limits<uint32_t>::max(), seed);
    if (ok && args.size() >= 4) ok = ParseNumber(args[3], std::numeric_limits<uint64_t>::max(), from);
    if (ok && args.size() == 5) ok = ParseNumber(args[4], std::numeric_limits<uint64_t>::max(), length);
    if (!ok) {
        std::fprintf(stderr, "usage: tessaly-kit xor IN OUT SEED|officer [FROM [LENGTH]]\n");
        return 2;
    }
    std::vector<uint8_t> data;
    if (!ReadWholeFile(args[0], data)) {
        std::fprintf(stderr, "tessaly-kit xor: cannot read %s\n", args[0].c_str());
        return 1;
    }
    XorScrambleRange(data, static_cast<uint32_t>(seed), from, length);
    if (!WriteWholeFile(args[1], data)) {
        std::fprintf(stderr, "tessaly-kit xor: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

Register scrambleReg("scramble", "store a block as a data file does: scramble IN OUT FROM FIRSTTEXT SECONDTEXT",
                     RunScramble);
Register xorReg("xor", "XOR-scramble (or restore) a range: xor IN OUT SEED|officer [FROM [LENGTH]]", RunXor);

}  // namespace
}  // namespace kit
