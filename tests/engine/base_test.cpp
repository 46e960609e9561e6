/*
 * Pins the results of the engine's basic helpers: bit fields, capped integer arithmetic, the
 * random generator, text routines that respect Big5 characters, and heap memory. Arithmetic,
 * number parsing and text measuring are checked from tables whose loops print the failing row. The
 * generator's seed is global, so the random tests share a fixture that puts it back. The memory
 * test reads a global count of live buffers and needs it to be zero when it starts.
 */
#include "engine/base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The mask names the field: a read masks the value and shifts it down by the mask's lowest set
// bit, so 0xABCD under 0x0F00 is 0x0B00, then 0xB. An empty mask reads as 0.
TEST(BitFields, GetAndSetWithinTheMask) {
    EXPECT_EQ(GetBits16(0xABCD, 0x0F00), 0xB);
    EXPECT_EQ(GetBits8(0xF0, 0x30), 3);
    EXPECT_EQ(GetBits32(0x12345678, 0xFF000000), 0x12u);
    EXPECT_EQ(GetBits32(0x12345678, 0), 0u);

    uint8_t b = 0xFF;
    SetBits8(b, 5, 0x06);  // 5 * 2 = 10, masked to 2
    // The field's old bits are cleared first: 0xFF without 0x06 is 0xF9, and the masked 2 makes it
    // 0xFB.
    EXPECT_EQ(b, 0xFB);

    uint32_t w = 0;
    SetBits32(w, 0x3F, 0x0000FF00);
    EXPECT_EQ(w, 0x3F00u);
    SetBits32(w, 1, 0x80000000);
    EXPECT_EQ(w, 0x80003F00u);
}

TEST(BitFields, WideValuesNeverSpillIntoNeighbours) {
    uint16_t h = 0x0000;
    SetBits16(h, 5, 0x0006);  // the excess bit is dropped, not stored above the field
    EXPECT_EQ(h, 0x0002);
    uint16_t full = 0xFFFF;
    SetBits16(full, 0, 0x00F0);
    EXPECT_EQ(full, 0xFF0F);

    uint32_t w = 0;
    SetBits32(w, 0x1FF, 0x000000FF);
    EXPECT_EQ(w, 0xFFu);
    // 7 * 0x100 is 0x700, of which the mask keeps 0x300; the low byte stored before is untouched.
    SetBits32(w, 7, 0x00000300);
    EXPECT_EQ(w, 0x3FFu);
}

struct Arith {
    const char* what;
    uint32_t got, want;
};

TEST(Arithmetic, DocumentedResultsAndSaturation) {
    // The wide rows need a 64-bit product: 0x80000000 * 4 / 8 fits the result although the product
    // does not fit 32 bits. Quotients round down: 7 * 6 / 4 is 10, and the average (10 * 1 + 20 *
    // 3) / 4 is 17. A share is taken of the sum, so 1 against 3 is 25 percent, and 0 against 0
    // counts as even. Interpolating 8 steps of 4 from 10 to 0 stops at 0 instead of reaching -10.
    const Arith cases[] = {
        {"AddCapped plain", AddCapped(3, 4, 10), 7},
        {"AddCapped at cap", AddCapped(6, 4, 10), 10},
        {"AddCapped wrap saturates", AddCapped(0xFFFFFFFF, 2, 10), 10},
        {"SubFloored floor", SubFloored(10, 3, 8), 8},
        {"SubFloored above", SubFloored(20, 3, 8), 17},
        {"SubFloored huge floor", SubFloored(5, 0xFFFFFFFF, 2), 2},
        {"SubSaturate", SubSaturate(3, 5), 0},
        {"SubSaturate plain", SubSaturate(5, 3), 2},
        {"MulDivOrZero", MulDivOrZero(7, 6, 4), 10},
        {"MulDivOrZero /0", MulDivOrZero(7, 6, 0), 0},
        {"MulDivOrZero wide", MulDivOrZero(0x80000000, 4, 8), 0x40000000},
        {"MulDivOrZero saturates", MulDivOrZero(0xFFFFFFFF, 4, 2), 0xFFFFFFFF},
        {"MulDivOrAllOnes /0", MulDivOrAllOnes(1, 1, 0), 0xFFFFFFFF},
        {"MulDivOrAllOnes", MulDivOrAllOnes(100000, 100000, 1000), 10000000},
        {"Percent", Percent(250, 40), 100},
        {"Percent wide", Percent(0xFFFFFFFF, 50), 0x7FFFFFFF},
        {"SharePercent", SharePercent(1, 3), 25},
        {"SharePercent zero", SharePercent(0, 0), 50},
        {"SharePercent wide", SharePercent(0xFFFFFFFF, 0xFFFFFFFF), 50},
        {"WeightedAverage", WeightedAverage(10, 1, 20, 3), 17},
        {"WeightedAverage zero", WeightedAverage(10, 0, 20, 0), 0},
        {"WeightedAverage wide", WeightedAverage(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 1), 0xFFFFFFFF},
        {"Interpolate", Interpolate(10, 20, 1, 4), 12},
        {"Interpolate n=0", Interpolate(10, 20, 3, 0), 20},
        {"Interpolate beyond", Interpolate(10, 0, 8, 4), 0},
        {"ISqrt 0", ISqrt(0), 0},
        {"ISqrt 1", ISqrt(1), 1},
        {"ISqrt 15", ISqrt(15), 3},
        {"ISqrt 16", ISqrt(16), 4},
        {"ISqrt max", ISqrt(0xFFFFFFFF), 65535},
    };
    for (const Arith& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

class RandomTest : public ::testing::Test {
protected:
    // The seed outlives a test, so each one starts by saving it and ends by restoring it, whatever
    // it set in between.
    void SetUp() override { saved_ = GetRandomSeed(); }
    void TearDown() override { SetRandomSeed(saved_); }
    uint32_t saved_ = 0;
};

TEST_F(RandomTest, SequenceFromSeedOne) {
    SetRandomSeed(1);
    EXPECT_EQ(NextRandom(), 27655u);
    // The draw is the upper half of the new state: 1812445598 >> 16 is 27655. The Alt form reads
    // the same 16 bits as a signed number.
    EXPECT_EQ(GetRandomSeed(), 1812445598u);
    SetRandomSeed(1);
    EXPECT_EQ(NextRandomAlt(), 27655);
    // From a seed whose next state is 0xFFFF0000 the Alt form reads -1.
    SetRandomSeed(0x74E9F7BB);
    EXPECT_EQ(NextRandomAlt(), -1);
    SetRandomSeed(0x74E9F7BB);
    EXPECT_EQ(NextRandom(), 0xFFFFu);
}

// A draw whose result is already certain must leave the seed alone; a step here would shift every
// later number drawn from the same seed.
TEST_F(RandomTest, DrawsThatTakeNoStep) {
    SetRandomSeed(77);
    EXPECT_EQ(Rand(0), 0);
    EXPECT_EQ(Rand(1), 0);
    EXPECT_FALSE(ChanceOf(0, 1));
    EXPECT_TRUE(ChanceOf(3, 1));
    EXPECT_TRUE(ChanceOf(1, 0));
    EXPECT_EQ(GetRandomSeed(), 77u);
}

TEST_F(RandomTest, ChanceAlwaysStepsAndKeepsItsBounds) {
    SetRandomSeed(5);
    for (int i = 0; i < 200; ++i) {
        uint32_t before = GetRandomSeed();
        EXPECT_FALSE(Chance(0));
        // Unlike ChanceOf, Chance steps the generator even when 0 percent has settled the answer.
        EXPECT_NE(GetRandomSeed(), before);
        EXPECT_TRUE(Chance(100));
        uint16_t r = Rand(7);
        EXPECT_LT(r, 7);
    }
    EXPECT_TRUE(IsRandomPerPoll());
}

// The prefix picks the base: 0x for 16, a leading 0 for 8, otherwise 10. In "1 " the space is 16
// below '0', so the result is 10 - 16 = -6.
TEST(Text, StrToInt) {
    const struct {
        const char* text;
        int32_t want;
    } cases[] = {{"0x1F", 31},
                 {"017", 15},
                 {"-12", -12},
                 {"+7", 7},
                 {"", 0},
                 {"0", 0},
                 {"0XfF", 255},
                 // No byte stops the scan: one below '0' is a negative digit,
                 // one between '9' and 'A' counts from 'A'.
                 {"1 ", 10 - 16},
                 {"12.", 120 - 2},
                 {"1:", 10 + 3},
                 {"1g", 10 + 16}};
    for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.want) << c.text;
}

TEST(Text, UIntToStrDigits) {
    char buf[40];
    char* end = UIntToStrDigits(255, buf, 16);
    EXPECT_STREQ(buf, "ff");
    // The returned pointer stands on the terminator, so a caller can go on appending there.
    EXPECT_EQ(end, buf + 2);
    UIntToStrDigits(0, buf, 10);
    EXPECT_STREQ(buf, "0");
    UIntToStrDigits(0xFFFFFFFF, buf, 2);
    EXPECT_EQ(std::strlen(buf), 32u);
    UIntToStrDigits(4294967295u, buf, 10);
    EXPECT_STREQ(buf, "4294967295");
}

TEST(Text, StrCopyNKeepsDoubleByteCharactersWhole) {
    const char two[] = "\xA4\xA4\xA4\xE5";  // two Big5 characters
    char out[8];
    // The filler makes a missing terminator show up as extra x's in the comparison.
    std::memset(out, 'x', sizeof out);
    // The limit counts bytes without the terminator. Three bytes would split the second character,
    // so only the first is copied.
    StrCopyN(out, two, 3);
    EXPECT_STREQ(out, "\xA4\xA4");
    StrCopyN(out, two, 4);
    EXPECT_STREQ(out, two);
    StrCopyN(out, "abc", 2);
    EXPECT_STREQ(out, "ab");
    // A text that ends right after a lead byte: the terminator is not passed.
    const char dangling[] = {'a', '\xA4', 0, 'z', 'z', 0};
    StrCopyN(out, dangling, 6);
    EXPECT_STREQ(out, "a\xA4");
    // With one byte left a lead byte is not copied, whatever follows it.
    StrCopyN(out, dangling, 2);
    EXPECT_STREQ(out, "a");
}

// The capacity comes from the array itself and includes the terminator: four bytes hold three of
// text.
TEST(Text, BoundedCopyAndAppendCutOnCharacterBoundaries) {
    char small[4];
    StrCopy(small, "abcdef");
    EXPECT_STREQ(small, "abc");
    StrCopy(small, "a\xA4\xA4\xA4\xE5");  // the second character does not fit
    EXPECT_STREQ(small, "a\xA4\xA4");
    StrCopy(small, "ab\xA4\xA4");  // nor does the first after two bytes
    EXPECT_STREQ(small, "ab");

    char buf[8] = "ab";
    StrCat(buf, "cd");
    EXPECT_STREQ(buf, "abcd");
    // Four bytes are taken and three are free, so "efg" is added; a full buffer then takes nothing
    // more.
    StrCat(buf, "efghij");
    EXPECT_STREQ(buf, "abcdefg");
    StrCat(buf, "x");
    EXPECT_STREQ(buf, "abcdefg");
}

// The result is exactly -1, 0 or 1, and a text sorts after its own prefix.
TEST(Text, StrCmpSignedBytes) {
    EXPECT_EQ(StrCmp("abc", "abc"), 0);
    EXPECT_EQ(StrCmp("ab", "abc"), -1);
    EXPECT_EQ(StrCmp("abc", "ab"), 1);
    EXPECT_EQ(StrCmp("a", "b"), -1);
    // Bytes compare as signed: a Big5 lead byte sorts before ASCII.
    EXPECT_EQ(StrCmp("\xA4", "a"), -1);
    EXPECT_EQ(StrCmp("", ""), 0);
}

TEST(Text, MeasureText) {
    const struct {
        const char* text;
        uint32_t width, lines, longest;
    } cases[] = {
        {"ab\ncd", 10, 2, 2},
        {"abc\r\nd", 10, 2, 3},
        {"abc\rd", 10, 2, 3},
        {"abcdef", 4, 2, 4},
        {"abcd", 4, 1, 4},
        {"\x1b"
         "12ab",
         10, 1, 2},
        {"", 10, 0, 0},
        {"a\n\nb", 10, 3, 1},
        {"ab\x1b"
         "1",
         10, 1, 2},  // an escape cut short by the terminator
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, so the empty text must really store its 0. In the
        // table "\r\n" is one break, a text exactly as wide as the limit does not wrap, and an
        // escape with its two following characters has no width.
        uint32_t lines = 99;
        EXPECT_EQ(MeasureText(&lines, c.text, c.width), c.longest) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(Memory, HeapBufferLifetimeAndBounds) {
    EXPECT_EQ(CHeapBuffer::LiveCount(), 0u);
    {
        CHeapBuffer a;
        EXPECT_TRUE(CHeapBuffer::HeapExists());
        EXPECT_EQ(a.GetPtrAt(0), nullptr);
        EXPECT_EQ(a.Write(0, "x", 1), 0u);
        ASSERT_TRUE(a.bAlloc(8));
        // A buffer that holds memory refuses another allocation until it is freed.
        EXPECT_FALSE(a.bAlloc(8));
        EXPECT_EQ(CHeapBuffer::LiveCount(), 1u);
        // Only two of the four bytes fit behind offset 6 of 8; the return value is the count
        // written.
        EXPECT_EQ(a.Write(6, "abcd", 4), 2u);
        // An offset past the end is held at the end, one past the last byte.
        EXPECT_EQ(a.GetPtrAt(100), a.GetPtrAt(0) + 8);
        EXPECT_EQ(std::memcmp(a.GetPtrAt(6), "ab", 2), 0);
        a.Free();
        EXPECT_EQ(CHeapBuffer::LiveCount(), 0u);
        EXPECT_EQ(a.GetSize(), 0u);
        // Left allocated on purpose: the destructor at the end of the block has to release it.
        ASSERT_TRUE(a.bAlloc(4));
    }
    EXPECT_EQ(CHeapBuffer::LiveCount(), 0u);
    EXPECT_FALSE(CHeapBuffer::HeapExists());

    void* p = MemAlloc(16);
    ASSERT_NE(p, nullptr);
    MemFill(p, 16, 0xAB);
    EXPECT_EQ(static_cast<uint8_t*>(p)[15], 0xAB);
    p = MemFree(p);
    EXPECT_EQ(p, nullptr);
}

}  // namespace
