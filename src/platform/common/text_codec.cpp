// UTF-8 <-> Big5 (code page 950) through iconv.
#include "platform/platform.h"

#include <iconv.h>

#include <cerrno>

namespace plat {

namespace {

// Converts with iconv, replacing each unconvertible or invalid input sequence
// by `replacement`.
std::string Convert(const char* to, const char* from, const std::string& in, const std::string& replacement,
                    bool big5Input) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;  // NOLINT(performance-no-int-to-ptr) iconv's failure value
    std::string out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[256];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace one character's worth of input.
            out += replacement;
            size_t skip = 1;
            if (big5Input) {
                // A pair that has no character goes as one; a lead byte
                // whose next byte cannot follow it goes alone, so that
                // byte (a line break, say) is still read as itself.
                unsigned char lead = static_cast<unsigned char>(src[0]);
                unsigned char trail = srcLeft >= 2 ? static_cast<unsigned char>(src[1]) : 0;
                bool pair = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE);
                if (lead >= 0x81 && lead <= 0xFE && pair) skip = 2;
            } else {
                unsigned char lead = static_cast<unsigned char>(*src);
                size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                skip = 1;
                // Skip a whole well-formed but unmappable character.
                bool wellFormed = n <= srcLeft;
                for (size_t k = 1; wellFormed && k < n; ++k)
                    wellFormed = (static_cast<unsigned char>(src[k]) & 0xC0) == 0x80;
                if (wellFormed) skip = n;
            }
            src += skip;
            srcLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Utf8ToBig5(const std::string& utf8) { return Convert("CP950", "UTF-8", utf8, "?", false); }

std::string Utf8ToBig5Typed(const std::string& utf8) { return Convert("CP950", "UTF-8", utf8, "", false); }

std::string Big5ToUtf8(const std::string& big5) { return Convert("UTF-8", "CP950", big5, "\xEF\xBF\xBD", true); }

}  // namespace plat
