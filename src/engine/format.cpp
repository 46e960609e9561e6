/*
 * Expands a printf-like format, with extra conversions for full-width digits and Chinese number
 * texts, into bytes handed one at a time to a sink. FormatCore parses each conversion into a Spec,
 * takes its arguments in order from Args and passes both to a converter, which writes through Out.
 * Integer and FullWidth share the padding arithmetic of Lay; the others work out their own.
 * FormatString runs FormatCore with a sink that fills a bounded buffer and cuts only between whole
 * Big5 characters.
 */
#include "engine/format.h"

#include "engine/base.h"
#include "engine/big5.h"

#include <cstring>
#include <string>

namespace {

// ------------------------------------------------------------- text tables

struct Texts {
    std::string digit[10];  // 零 一 .. 九 (零 is never written)
    std::string thousand, hundred, ten;
    std::string yi, wan;
    std::string guan, wen;
};

// The texts are converted once, on the first call, and the same object is returned from then on.
const Texts& T() {
    static const Texts t = [] {
        Texts x;
        const char* digits[10] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
        for (int i = 0; i < 10; ++i) x.digit[i] = Big5(digits[i]);
        x.thousand = Big5("千");
        x.hundred = Big5("百");
        x.ten = Big5("十");
        x.yi = Big5("億");
        x.wan = Big5("萬");
        x.guan = Big5("貫");
        x.wen = Big5("文");
        return x;
    }();
    return t;
}

constexpr char kFullPlus[] = "\xA1\xCF";   // ＋
constexpr char kFullMinus[] = "\xA1\xD0";  // －
constexpr uint8_t kFullDigitLead = 0xA2;
constexpr uint8_t kFullDigitZeroTrail = 0xAF;  // ０; ９ is 0xB8

// ------------------------------------------------------------------ output

class Out {
public:
    Out(FormatSinkFn sink, void* context) : m_sink(sink), m_context(context) {}
    void Byte(char c) {
        m_sink(static_cast<uint8_t>(c), m_context);
        // Counts each byte handed to the sink, even one that the sink then drops.
        ++m_count;
    }
    void Bytes(const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i) Byte(s[i]);
    }
    void Text(const std::string& s) { Bytes(s.data(), s.size()); }
    void Repeat(char c, int32_t n) {
        for (int32_t i = 0; i < n; ++i) Byte(c);
    }
    void FullDigit(uint32_t d) {
        Byte(static_cast<char>(kFullDigitLead));
        Byte(static_cast<char>(kFullDigitZeroTrail + d));
    }
    uint32_t Count() const { return m_count; }

private:
    FormatSinkFn m_sink;
    void* m_context;
    uint32_t m_count = 0;
};

class Args {
public:
    Args(const FormatArg* args, size_t count) : m_args(args), m_count(count) {}
    const FormatArg& Next() {
        static const FormatArg none;
        // When the arguments run out, a default FormatArg is handed back, so a format with too
        // many conversions does not read past the array.
        return m_next < m_count ? m_args[m_next++] : none;
    }

private:
    const FormatArg* m_args;
    size_t m_count;
    size_t m_next = 0;
};

// A precision of 0 also stands for none given, so "%.0s" prints the same as "%s".
struct Spec {
    uint32_t flags = 0;
    int32_t width = 0;
    int32_t precision = 0;
};

// Digits of v in base, most significant first; returns the count.
int Digits(uint32_t v, uint32_t base, bool upper, char* out) {
    char tmp[33];
    int n = 0;
    // The loop runs at least once, so 0 gives "0". The digits come out last first: 26 in base 16
    // yields 'a', then '1', and the copy below turns them into "1a".
    do {
        uint32_t d = v % base;
        tmp[n++] = static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
        v /= base;
    } while (v);
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

std::string Decimal(uint32_t v) {
    char buf[12];
    int n = Digits(v, 10, false, buf);
    return std::string(buf, static_cast<size_t>(n));
}

std::string FullDecimal(uint32_t v) {
    std::string s;
    // 15 becomes the bytes A2 B0 A2 B4, one two-byte character for each digit.
    for (char c : Decimal(v)) {
        s += static_cast<char>(kFullDigitLead);
        s += static_cast<char>(kFullDigitZeroTrail + (c - '0'));
    }
    return s;
}

// The integer layout shared by d, i, u, o, x, X and (in units of full-width
// characters) w: sign character, prefix letter, precision zeros, digits and the
// padding around them.
struct Layout {
    bool hasSign = false;
    bool hasPrefix = false;
    int32_t digits = 0;   // digits of the value
    int32_t zeros = 0;    // leading zeros up to the precision
    int32_t padding = 0;  // units of padding, 0 when none
};

Layout Lay(const Spec& s, int32_t ndigits, bool hasSign, bool hasPrefix) {
    Layout l;
    l.hasSign = hasSign;
    l.hasPrefix = hasPrefix;
    l.digits = ndigits;
    int32_t shown = s.precision > ndigits ? s.precision : ndigits;
    l.zeros = shown - ndigits;
    // Width 8, precision 5, three digits and a sign: 5 shown, 2 zeros, and 8 - 6 = 2 units of
    // padding. A negative width taken from '*' gives no padding; it does not switch to left
    // alignment as it does in C.
    int64_t pad = int64_t{s.width} - (shown + (hasSign ? 1 : 0) + (hasPrefix ? 1 : 0));
    l.padding = pad > 0 ? static_cast<int32_t>(pad) : 0;
    return l;
}

void Integer(Out& out, Spec s, char conv, uint32_t word) {
    uint32_t base = 10;
    bool upper = false;
    uint32_t value = word;
    if (conv == 'o') base = 8;
    if (conv == 'x' || conv == 'X') base = 16, upper = conv == 'X';
    if (conv == 'd' || conv == 'i') {
        s.flags &= ~FMT_ALT;
        int32_t v = static_cast<int32_t>(word);
        if (v < 0) {
            s.flags |= FMT_NEGATIVE;
            // Negated as unsigned, so the lowest value, -2147483648, gives 2147483648 without
            // signed overflow.
            value = 0u - word;
        } else if (v == 0) {
            // Zero is printed without a plus, though a space flag still puts a blank before it.
            s.flags &= ~(FMT_PLUS | FMT_ALT);
        }
    } else if (conv == 'u') {
        s.flags &= ~FMT_ALT;
    } else if (conv != 'X') {
        // o and x drop '+' and ' '; X keeps them as the decimal forms do.
        s.flags &= ~(FMT_PLUS | FMT_SPACE);
    }
    char sign = 0;
    // Later lines override earlier ones, so a minus wins over the rest. The '0' of the '#' form is
    // carried as the sign, and the letter follows as prefix: "%#x" of 255 gives "0xff", while
    // "%#o" of 8 gives "010".
    if (s.flags & FMT_PLUS) sign = '+';
    if (s.flags & FMT_SPACE) sign = ' ';
    if (s.flags & FMT_ALT) sign = '0';
    if (s.flags & FMT_NEGATIVE) sign = '-';
    char prefix = 0;
    if ((s.flags & FMT_ALT) && base == 16) prefix = upper ? 'X' : 'x';

    char digits[33];
    int32_t n = Digits(value, base, upper, digits);
    Layout l = Lay(s, n, sign != 0, prefix != 0);
    auto signAndPrefix = [&] {
        if (sign) out.Byte(sign);
        if (prefix) out.Byte(prefix);
    };
    int32_t after = 0;
    if (s.flags & FMT_LEFT) {
        signAndPrefix();
        out.Repeat('0', l.zeros);
        out.Bytes(digits, static_cast<size_t>(n));
        out.Repeat(' ', l.padding);
        return;
    }
    if (s.flags & FMT_ZERO) {
        // The sign goes before the padding zeros: "%05d" of -42 gives "-0042".
        signAndPrefix();
        out.Repeat('0', l.padding);
    } else {
        // An odd blank goes to the right when centring: "%=5d" of 42 has 3 to share, 1 before and
        // 2 after.
        int32_t left = (s.flags & FMT_CENTRE) ? l.padding / 2 : l.padding;
        after = l.padding - left;
        out.Repeat(' ', left);
        signAndPrefix();
    }
    out.Repeat('0', l.zeros);
    out.Bytes(digits, static_cast<size_t>(n));
    out.Repeat(' ', after);
}

// %w, and %y for 0..9: every unit is one full-width character (two bytes).
void FullWidth(Out& out, const Spec& s, uint32_t value) {
    // The value is unsigned here, so there is no minus, and a plus is written even before zero.
    // The sign counts as one unit, which is why the blank sign is two spaces wide.
    std::string sign;
    if (s.flags & FMT_PLUS) sign = kFullPlus;
    if (s.flags & FMT_SPACE) sign = "  ";
    char digits[12];
    int32_t n = Digits(value, 10, false, digits);
    // Width counts characters, not bytes: "%3w" of 5 writes two blank units and one digit, 6 bytes
    // in all.
    Layout l = Lay(s, n, !sign.empty(), false);
    auto padUnits = [&](int32_t units, bool zero) {
        for (int32_t i = 0; i < units; ++i) {
            if (zero) out.FullDigit(0);
            else out.Bytes("  ", 2);
        }
    };
    auto body = [&] {
        for (int32_t i = 0; i < l.zeros; ++i) out.FullDigit(0);
        for (int32_t i = 0; i < n; ++i) out.FullDigit(static_cast<uint32_t>(digits[i] - '0'));
    };
    if (s.flags & FMT_LEFT) {
        out.Text(sign);
        body();
        padUnits(l.padding, false);
        return;
    }
    int32_t after = 0;
    if (s.flags & FMT_ZERO) {
        out.Text(sign);
        padUnits(l.padding, true);
    } else {
        int32_t left = (s.flags & FMT_CENTRE) ? l.padding / 2 : l.padding;
        after = l.padding - left;
        padUnits(left, false);
        out.Text(sign);
    }
    body();
    padUnits(after, false);
}

void String(Out& out, const Spec& s, const char* text) {
    // A null text prints nothing at all, not even the padding of its width.
    if (!text) return;
    // The whole text is measured before the precision shortens it, so it must end in a NUL even
    // when a precision is given. Width and precision both count bytes; a Big5 character takes two.
    int64_t len = static_cast<int64_t>(std::strlen(text));
    if (s.precision > 0 && s.precision < len) len = s.precision;
    int64_t pad = int64_t{s.width} - len;
    if (pad < 0) pad = 0;
    if (s.flags & FMT_LEFT) {
        out.Bytes(text, static_cast<size_t>(len));
        out.Repeat(' ', static_cast<int32_t>(pad));
        return;
    }
    int64_t left = (s.flags & FMT_CENTRE) ? pad / 2 : pad;
    out.Repeat((s.flags & FMT_ZERO) ? '0' : ' ', static_cast<int32_t>(left));
    out.Bytes(text, static_cast<size_t>(len));
    if (s.flags & FMT_CENTRE) out.Repeat(' ', static_cast<int32_t>(pad - left));
}

// One group of up to four digits in Chinese numerals.
void ChineseGroup(std::string& s, uint32_t group, bool upperGroup) {
    const Texts& t = T();
    const uint32_t d[4] = {group / 1000, group / 100 % 10, group / 10 % 10, group % 10};
    const std::string* unit[4] = {&t.thousand, &t.hundred, &t.ten, nullptr};
    // Trailing zeros end the loop early, and zeros in between are skipped without a 零: 305 gives
    // 三百五.
    int lastNonZero = 3;
    while (lastNonZero > 0 && d[lastNonZero] == 0) --lastNonZero;
    for (int i = 0; i <= lastNonZero; ++i) {
        if (d[i] == 0) continue;
        bool numeral = true;
        // A one before 千, 百 or 十 is left out, so 110 gives 百十. The exception is a group of exactly
        // 1000 before 萬 or 億: 10000000 gives 一千萬, but 1000 alone gives 千.
        if (d[i] == 1 && i < 3) numeral = (i == 0 && lastNonZero == 0 && upperGroup);
        if (numeral) s += t.digit[d[i]];
        if (unit[i]) s += *unit[i];
    }
}

void Chinese(Out& out, const Spec& s, uint32_t word) {
    int32_t v = static_cast<int32_t>(word);
    uint32_t mag = v < 0 ? 0u - word : word;
    std::string body;
    const uint32_t groups[3] = {mag / 100000000, mag / 10000 % 10000, mag % 10000};
    for (int g = 0; g < 3; ++g) {
        // An empty group drops its unit as well: 120005 splits into 0, 12 and 5 and gives 十二萬五.
        // For zero all three are empty, so only the width padding is printed.
        if (groups[g] == 0) continue;
        ChineseGroup(body, groups[g], g < 2);
        if (g == 0) body += T().yi;
        if (g == 1) body += T().wan;
    }
    std::string sign = v < 0 ? kFullMinus : "";
    int64_t pad = int64_t{s.width} - static_cast<int64_t>(sign.size() + body.size());
    // The sign comes before the padding, so it stays at the left edge of the field while the
    // number is aligned right.
    out.Text(sign);
    if (pad > 0) out.Repeat(' ', static_cast<int32_t>(pad));
    out.Text(body);
}

// %m, %M and %t, %T: a sign, the width padding, then the text.
void SignedText(Out& out, const Spec& s, bool negative, bool full, const std::string& body) {
    // Both minus forms take two bytes, so the half-width and full-width texts lose the same room
    // to the sign.
    std::string sign = negative ? (full ? kFullMinus : " -") : "";
    int64_t pad = int64_t{s.width} - static_cast<int64_t>(sign.size() + body.size());
    out.Text(sign);
    if (pad > 0) out.Repeat(' ', static_cast<int32_t>(pad));
    out.Text(body);
}

std::string Number(uint32_t n, bool full) { return full ? FullDecimal(n) : Decimal(n); }

void Money(Out& out, const Spec& s, uint32_t word, bool full) {
    int32_t v = static_cast<int32_t>(word);
    uint32_t mag = v < 0 ? 0u - word : word;
    std::string body;
    // The value counts tenths of a 貫, and each tenth is written as 100 文: 125 gives 12貫500文, 120
    // gives 12貫 and 7 gives 700文.
    if (mag >= 10) {
        body = Number(mag / 10, full) + T().guan;
        if (mag % 10) body += Number(mag % 10 * 100, full) + T().wen;
    } else {
        body = Number(mag * 100, full) + T().wen;
    }
    SignedText(out, s, v < 0, full, body);
}

void Wan(Out& out, const Spec& s, uint32_t word, bool full) {
    int32_t v = static_cast<int32_t>(word);
    uint32_t mag = v < 0 ? 0u - word : word;
    std::string body;
    if (mag >= 10000) {
        body = Number(mag / 10000, full) + T().wan;
        // The rest is written without leading zeros, and not at all when it is zero: 100005 gives
        // 10萬5 and 120000 gives 12萬.
        if (mag % 10000) body += Number(mag % 10000, full);
    } else {
        body = Number(mag, full);
    }
    SignedText(out, s, v < 0, full, body);
}

}  // namespace

uint32_t ParseFormatFlags(const char*& p) {
    uint32_t flags = 0;
    // Each continue moves on to the next character; the first one that is no flag leaves the loop
    // with p still on it. The final NUL ends it too. Flags may come in any order or repeat, and in
    // "%08d" the 0 is taken as a flag before the width 8 is read.
    for (;; ++p) {
        switch (*p) {
        case '-': flags |= FMT_LEFT; continue;
        case '+': flags |= FMT_PLUS; continue;
        case '0': flags |= FMT_ZERO; continue;
        case ' ': flags |= FMT_SPACE; continue;
        case '#': flags |= FMT_ALT; continue;
        case '=': flags |= FMT_CENTRE; continue;
        default: break;
        }
        break;
    }
    return flags;
}

uint32_t FormatCore(FormatSinkFn sink, void* context, const char* format, const FormatArg* args, size_t count) {
    Out out(sink, context);
    Args a(args, count);
    const char* p = format ? format : "";
    auto number = [&](int32_t& into) {
        // A '*' takes its argument at once, so the caller passes width, then precision, then the
        // value.
        if (*p == '*') {
            ++p;
            into = static_cast<int32_t>(a.Next().word);
            return;
        }
        int64_t v = 0;
        while (*p >= '0' && *p <= '9') {
            // Digits past the 32-bit limit are still consumed but no longer added, so v cannot
            // overflow; the result is then capped at 0x7FFFFFFF.
            if (v < 0x7FFFFFFF) v = v * 10 + (*p - '0');
            ++p;
        }
        into = static_cast<int32_t>(v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
    };
    while (*p) {
        // Scanning byte by byte works for Big5 text, because the second byte of a character is
        // 0x40 or higher and so cannot be mistaken for '%' (0x25).
        if (*p != '%') {
            out.Byte(*p++);
            continue;
        }
        ++p;
        if (*p == '%') {
            out.Byte(*p++);
            continue;
        }
        Spec s;
        s.flags = ParseFormatFlags(p);
        number(s.width);
        if (*p == '.') {
            ++p;
            number(s.precision);
        }
        // One size letter is skipped without effect: "%ld" prints the same as "%d".
        if (*p == 'F' || *p == 'N' || *p == 'l') ++p;
        if (*p == 0) break;  // the format ends inside a conversion
        // Conflicting flags are settled here for all conversions. Integer and FullWidth look at
        // the space after the plus, so without the second line "%+ d" would lose its plus.
        if (s.flags & (FMT_LEFT | FMT_CENTRE)) s.flags &= ~FMT_ZERO;
        if (s.flags & FMT_PLUS) s.flags &= ~FMT_SPACE;
        char conv = *p++;
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': Integer(out, s, conv, a.Next().word); break;
        // Exactly one byte is written; width, precision and flags have no effect.
        case 'c': out.Byte(static_cast<char>(a.Next().word & 0xFF)); break;
        case 's': String(out, s, a.Next().text); break;
        case 'k': Chinese(out, s, a.Next().word); break;
        case 'm':
        case 'M': Money(out, s, a.Next().word, conv == 'M'); break;
        case 't':
        case 'T': Wan(out, s, a.Next().word, conv == 'T'); break;
        case 'w':
            s.flags &= ~FMT_ALT;
            FullWidth(out, s, a.Next().word);
            break;
        case 'y': {
            uint32_t v = a.Next().word;
            // One full-width digit is as wide in bytes as two plain ones, so 7 and 12 both take
            // two bytes when no width is given. A given width counts characters below 10 and bytes
            // from 10 up.
            if (v < 10) FullWidth(out, s, v);
            else Integer(out, s, 'u', v);
            break;
        }
        default: break;  // consumed: prints nothing and takes no argument
        }
    }
    return out.Count();
}

namespace {

// The state kept between calls of StoreByte, which sees single bytes and must remember whether the
// last one began a two-byte character.
struct BufferSink {
    char* buffer;
    size_t room;  // bytes that may be stored (capacity - 1)
    size_t stored = 0;
    size_t boundary = 0;  // end of the last whole character stored
    bool inCharacter = false;
    bool overflow = false;
};

void StoreByte(uint8_t b, void* context) {
    auto* s = static_cast<BufferSink*>(context);
    // After the first byte that does not fit, all later ones are dropped, so the buffer holds an
    // unbroken beginning of the text.
    if (s->overflow) return;
    if (s->stored >= s->room) {
        s->overflow = true;
        return;
    }
    s->buffer[s->stored++] = static_cast<char>(b);
    // The boundary moves only after a single byte or a second byte. With room for 4, one letter
    // and two Big5 characters store 4 bytes but leave the boundary at 3.
    if (s->inCharacter) {
        s->inCharacter = false;
    } else if (IsBig5LeadByte(b)) {
        s->inCharacter = true;
        return;
    }
    s->boundary = s->stored;
}

}  // namespace

uint32_t FormatString(char* buffer, size_t capacity, const char* format, const FormatArg* args, size_t count) {
    if (!buffer || capacity == 0) return 0;
    BufferSink sink{buffer, capacity - 1};
    FormatCore(StoreByte, &sink, format, args, count);
    // On overflow half a character at the end is cut off; otherwise everything stored is kept. The
    // returned length is that of the text in the buffer, not the full count that FormatCore
    // returns.
    size_t end = sink.overflow ? sink.boundary : sink.stored;
    buffer[end] = 0;
    return static_cast<uint32_t>(end);
}
