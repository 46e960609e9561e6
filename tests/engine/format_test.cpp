/*
 * Checks the printf-like formatter, which writes Big5 text and adds centring, full-width digits,
 * Chinese numerals, money and ten-thousands to the usual conversions. Most tests are tables: each
 * entry formats into a local buffer, and the result is compared with expected text that is written
 * in UTF-8 and converted to Big5 first. The last tests call the core with a byte sink and check
 * what happens when the buffer is too small.
 */
#include "engine/big5.h"
#include "engine/format.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Formats into 256 bytes, so expected texts must be shorter than that or they would be cut.
template <typename... A>
std::string F(const char* format, const A&... args) {
    char buf[256];
    SPrintf(buf, format, args...);
    return buf;
}

struct FormatCase {
    std::string got;
    std::string want;  // UTF-8, compared as Big5
};

void Check(const FormatCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(cases[i].got, plat::Utf8ToBig5(cases[i].want)) << "case " << i << ": " << cases[i].want;
}

TEST(Format, IntegerConversions) {
    // The = flag centres: 42 in width 6 leaves 4 spaces, 2 on each side. Zero padding goes between
    // sign and digits, and + adds nothing to a zero. The sign flags work with X but not with x or
    // o. The size letters l, N and F change nothing here.
    const FormatCase cases[] = {
        {F("%5d", 42), "   42"},
        {F("%-5d|", 42), "42   |"},
        {F("%=6d|", 42), "  42  |"},
        {F("%05d", -42), "-0042"},
        {F("%+d", 0), "0"},
        {F("%+d", 5), "+5"},
        {F("% d", 5), " 5"},
        {F("%+ d", 5), "+5"},
        {F("%.3d", 7), "007"},
        {F("%#x", 255), "0xff"},
        {F("%#06X", 255), "0X00FF"},
        {F("%#o", 8), "010"},
        {F("%x", 0xDEADBEEFu), "deadbeef"},
        {F("%u", 4294967295u), "4294967295"},
        {F("%d", -2147483647 - 1), "-2147483648"},
        {F("%#d", 12), "12"},
        {F("%+x", 10), "a"},
        {F("% o", 8), "10"},
        {F("%+X", 10), "+A"},
        {F("% X", 10), " A"},
        {F("%+#X", 10), "0XA"},
        {F("%ld %Nd %Fd", 1, 2, 3), "1 2 3"},
        {F("%*d|%-*d|", 4, 7, 3, 8), "   7|8  |"},
        {F("%.*d", 4, 12), "0012"},
        {F("%c%c", 'o', 'k'), "ok"},
        {F("100%%"), "100%"},
        {F("%=7.3d|", 5), "  005  |"},
    };
    Check(cases, std::size(cases));
}

TEST(Format, Strings) {
    const char* none = nullptr;
    // A null text prints nothing at all, not even the padding its width asks for. The 0 flag pads
    // texts with zeros too.
    const FormatCase cases[] = {
        {F("[%5s]", "ab"), "[   ab]"},    {F("[%-5s]", "ab"), "[ab   ]"},  {F("[%=6s]", "ab"), "[  ab  ]"},
        {F("[%05s]", "ab"), "[000ab]"},   {F("[%.2s]", "abcdef"), "[ab]"}, {F("[%8s]", none), "[]"},
        {F("%s", Big5C("中文")), "中文"},
    };
    Check(cases, std::size(cases));
}

TEST(Format, FullWidthDigits) {
    EXPECT_EQ(Big5("０"), "\xA2\xAF");
    EXPECT_EQ(Big5("９"), "\xA2\xB8");
    // Width for w counts two-byte characters, so one digit in width 2 gets two single-byte spaces.
    // For y it counts bytes: a single digit is printed full-width and two digits half-width, so
    // both take 2 bytes.
    const FormatCase cases[] = {
        {F("%2w", 5), "  ５"},      {F("%w", 1234), "１２３４"}, {F("%03w", 7), "００７"}, {F("%+w", 7), "＋７"},
        {F("%-3w|", 7), "７    |"}, {F("%y", 12), "12"},         {F("%y", 3), "３"},       {F("%3y", 12), " 12"},
    };
    Check(cases, std::size(cases));
}

TEST(Format, ChineseNumerals) {
    // Digits are taken in groups of four. A leading one is dropped before ten, hundred and
    // thousand (105 is 百五) but kept in 一萬 and 一千萬. Gaps get no zero sign, and 0 gives no text.
    // Width counts bytes, with the sign placed before the padding: －, two spaces and 三 fill 6.
    const FormatCase cases[] = {
        {F("%k", 0), ""},
        {F("%4k", 10), "  十"},
        {F("%k", 15), "十五"},
        {F("%k", 105), "百五"},
        {F("%k", 1200), "千二百"},
        {F("%k", 10000000), "一千萬"},
        {F("%k", 123456), "十二萬三千四百五十六"},
        {F("%k", 1), "一"},
        {F("%k", 11), "十一"},
        {F("%k", 10000), "一萬"},
        {F("%k", 1010), "千十"},
        {F("%k", 200000000), "二億"},
        {F("%k", 1100000000), "十一億"},
        {F("%k", 11000000), "千百萬"},
        {F("%k", -3), "－三"},
        {F("%6k", -3), "－  三"},
    };
    Check(cases, std::size(cases));
}

TEST(Format, MoneyAndTenThousands) {
    // Money is held in units of 100文, ten to a 貫, so 25 gives 2貫500文. A zero remainder is left out
    // unless the whole amount is 0. The half-width minus has a space before it, which makes it 2
    // bytes like the full-width one. The rest after 萬 is not zero-filled: 10005 gives 1萬5.
    const FormatCase cases[] = {
        {F("%m", 25), "2貫500文"},
        {F("%m", 20), "2貫"},
        {F("%m", 5), "500文"},
        {F("%m", 0), "0文"},
        {F("%M", 123), "１２貫３００文"},
        {F("%m", -25), " -2貫500文"},
        {F("%M", -5), "－５００文"},
        {F("%8m", 5), "   500文"},
        {F("%t", 12345), "1萬2345"},
        {F("%t", 10005), "1萬5"},
        {F("%t", 10000), "1萬"},
        {F("%t", 0), "0"},
        {F("%t", 9999), "9999"},
        {F("%T", 20001), "２萬１"},
        {F("%t", -20000), " -2萬"},
    };
    Check(cases, std::size(cases));
}

TEST(Format, UnknownConversionsAndCutFormats) {
    EXPECT_EQ(F("a%qb%d", 5), "ab5");  // %q takes no argument
    // A format that ends inside a conversion prints nothing for it, and reading must stop at the
    // terminator.
    EXPECT_EQ(F("end%"), "end");
    EXPECT_EQ(F("end%-08"), "end");
    EXPECT_EQ(F("end%5.3l"), "end");
    // Missing arguments read as 0 and no text.
    EXPECT_EQ(F("%d|%s|%x"), "0||0");
}

TEST(Format, ByteCountAndSink) {
    std::string got;
    const FormatArg args[] = {1234, "xy"};
    // The lambda captures nothing, so the string travels through the context pointer. The sink
    // receives no terminator, which is why the count equals the string's size.
    uint32_t n = FormatCore([](uint8_t b, void* c) { static_cast<std::string*>(c)->push_back(static_cast<char>(b)); },
                            &got, "%M-%s", args, 2);
    EXPECT_EQ(got, Big5("１２３貫４００文-xy"));
    EXPECT_EQ(n, got.size());
    const char* p = "-+0 #=x";
    // Parsing moves p past the flags, in whatever order they come, and stops at the first other
    // character.
    EXPECT_EQ(ParseFormatFlags(p), FMT_LEFT | FMT_PLUS | FMT_ZERO | FMT_SPACE | FMT_ALT | FMT_CENTRE);
    EXPECT_EQ(*p, 'x');
}

TEST(Format, OutputIsBoundedByTheBufferAndCutOnCharacters) {
    char small[6];
    // Returns the bytes stored, without the terminator, and not the length the full text would
    // have had.
    EXPECT_EQ(SPrintf(small, "%s", "abcdefgh"), 5u);
    EXPECT_STREQ(small, "abcde");
    // "ab" and two double-byte characters: the second does not fit whole.
    EXPECT_EQ(SPrintf(small, "ab%k", 23), 4u);
    EXPECT_EQ(std::string(small), "ab" + Big5("二"));
    char one[1];
    // A one-byte buffer has room for the terminator alone.
    EXPECT_EQ(SPrintf(one, "%d", 12345), 0u);
    EXPECT_STREQ(one, "");
    EXPECT_EQ(FormatString(nullptr, 10, "x", nullptr, 0), 0u);
}

}  // namespace
