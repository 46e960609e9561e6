/*
 * Checks the descrambling routines by restoring what the kit's writer scrambled, and checks the
 * XOR stream coder on its own. The order of calls matters: the coder must first be given the
 * window offset, then the header decode fills a record from the 42-byte window, and the body
 * decode takes its key from the first text in that record. The coder's state is one global,
 * g_DataCoder, where the tests read the status after a body decode. The XOR tests touch none of
 * that state and run without the fixture.
 */
#include "engine/codec_tables.h"
#include "engine/descrambler.h"
#include "tools/kit.h"
#include "tools/scramble_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

class Descrambler : public ::testing::Test {
protected:
    // The configuration is global and outlives a test, so it is cleared on both sides. The tests
    // that expect kDataCoderNotConfigured would fail if an offset set by another test were still
    // in place.
    void SetUp() override { DataCoderReset(); }
    void TearDown() override { DataCoderReset(); }
    // Returns void because ASSERT_EQ needs that. A failed assertion ends this helper only, and the
    // calling test goes on.
    static void Configure(uint32_t offset) {
        DataCoderConfig c{kDataCoderConfigTag, offset};
        ASSERT_EQ(DataCoderConfigure(&c), kDataCoderDone);
    }
};

// The values run 3, 10, 17 and so on, modulo 256. As 7 is odd, 256 bytes in a row hold every value
// once, so a long enough buffer exercises every table entry.
std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

TEST(CodecTables, AreAllPermutations) {
    // Counts how often each value occurs. Exactly once for all 256 means the table can be
    // inverted; with a duplicate, two plain bytes would be stored alike and could not be told
    // apart again.
    auto isPermutation = [](const uint8_t* t) {
        std::vector<int> seen(256, 0);
        for (int i = 0; i < 256; ++i) ++seen[t[i]];
        return std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; });
    };
    EXPECT_TRUE(isPermutation(codec::kHeaderTable));
    for (const auto& t : codec::kBodyTables) EXPECT_TRUE(isPermutation(t));
}

// Scrambled through the kit and restored by the game's routines, for texts that
// select each of the four body tables, at the game's window offset 0 and at a
// later window.
TEST_F(Descrambler, RoundTripsThroughTheKit) {
    // The key is the sum of the bytes and its low two bits pick the table. The first four texts
    // sum to 253, 318, 319 and 320, which gives tables 1, 2, 3 and 0. The last has bytes above
    // 0x7F, which count as negative: -91 + 120 - 58 + 87 = 58, table 2.
    const char* firstTexts[] = {"QZR", "QZRA", "QZRB", "QZRC", "\xA5\x78\xC6\x57"};
    for (const char* first : firstTexts) {
        for (uint32_t offset : {0u, 16u}) {
            SCOPED_TRACE(std::string(first) + " at " + std::to_string(offset));
            DataCoderReset();
            Configure(offset);
            const auto plain = Counting(400);
            auto stored = plain;
            std::fill_n(stored.begin() + offset, kDataHeaderWindowSize, 0);
            ASSERT_TRUE(kit::ScrambleDataHeader(first, "second text", stored.data() + offset));
            kit::ScrambleDataBody(DataBodyKey(first), stored.data(), stored.size(), offset);

            DataHeaderRecord rec;
            ASSERT_EQ(DecodeDataHeader(stored.data(), stored.size(), &rec), kDataCoderDone);
            EXPECT_STREQ(rec.firstText, first);
            EXPECT_STREQ(rec.secondText, "second text");
            // Needs the record from the header decode above, as the key comes from its first text.
            // It restores the buffer in place, at offset 16 also the bytes in front of the window.
            DecodeDataBody(&rec, stored.data(), stored.size());
            EXPECT_EQ(g_DataCoder.status, kDataCoderDone);
            for (size_t p = 0; p < plain.size(); ++p) {
                // The window held the header instead of the counting pattern, so there is nothing
                // to compare here.
                if (p >= offset && p < offset + kDataHeaderWindowSize) continue;
                ASSERT_EQ(stored[p], plain[p]) << "byte " << p;
            }
        }
    }
}

TEST_F(Descrambler, KitBlockWriterMatchesAFileLayout) {
    Configure(0);
    // A file of 16 plain bytes, then the scrambled block with its window.
    std::vector<uint8_t> file = Counting(300);
    const auto plain = file;
    ASSERT_TRUE(kit::ScrambleDataBlock(file, 16, "QZRSCENARIO", "TW"));
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 16, plain.begin()));
    DataHeaderRecord rec;
    // The window offset counts from the pointer passed in, so offset 0 fits a block that starts 16
    // bytes into the file.
    ASSERT_EQ(DecodeDataHeader(file.data() + 16, file.size() - 16, &rec), kDataCoderDone);
    DecodeDataBody(&rec, file.data() + 16, file.size() - 16);
    EXPECT_EQ(file[16 + 42], plain[16 + 42]);  // the byte behind the window is stored plain
    // 59 is 16 + 42 + 1: block start, window, and the one plain byte behind it.
    EXPECT_TRUE(std::equal(file.begin() + 59, file.end(), plain.begin() + 59));

    // One byte less than the window needs.
    std::vector<uint8_t> small(41);
    EXPECT_FALSE(kit::ScrambleDataBlock(small, 0, "a", "b"));
    // A text field has 21 bytes, so 21 characters leave no room for the terminator.
    EXPECT_FALSE(kit::ScrambleDataBlock(file, 0, std::string(21, 'x'), "b"));
}

TEST_F(Descrambler, KitCommandsRoundTrip) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tessaly-scramble-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "plain.bin").string(), mid = (dir / "s.bin").string(),
                      out = (dir / "back.bin").string();
    const auto plain = Counting(1000);
    ASSERT_TRUE(kit::WriteWholeFile(in, plain));
    // Looks the command up by name in the kit's own list. An unknown name gives -1, which differs
    // from the codes 0, 1 and 2 expected below.
    auto run = [](const char* name, const kit::Args& args) {
        for (const auto& c : kit::Commands())
            if (std::strcmp(c.name, name) == 0) return c.run(args);
        return -1;
    };
    // The same seed and start position are used both ways, since the second run must draw the same
    // numbers to undo the first.
    ASSERT_EQ(run("xor", {in, mid, "12345", "10"}), 0);
    ASSERT_EQ(run("xor", {mid, out, "12345", "10"}), 0);
    std::vector<uint8_t> back, mixed;
    ASSERT_TRUE(kit::ReadWholeFile(mid, mixed));
    ASSERT_TRUE(kit::ReadWholeFile(out, back));
    // The last argument is where mixing starts, so the first 10 bytes stay plain.
    EXPECT_TRUE(std::equal(mixed.begin(), mixed.begin() + 10, plain.begin()));
    EXPECT_NE(mixed, plain);
    EXPECT_EQ(back, plain);

    ASSERT_EQ(run("scramble", {in, mid, "8", "KEY", "TEXT"}), 0);
    ASSERT_TRUE(kit::ReadWholeFile(mid, mixed));
    Configure(0);
    DataHeaderRecord rec;
    ASSERT_EQ(DecodeDataHeader(mixed.data() + 8, mixed.size() - 8, &rec), kDataCoderDone);
    EXPECT_STREQ(rec.firstText, "KEY");
    DecodeDataBody(&rec, mixed.data() + 8, mixed.size() - 8);
    // Starts right behind the window, at byte 50 of the file. The plain byte there must match as
    // well.
    EXPECT_TRUE(std::equal(mixed.begin() + 8 + 42, mixed.end(), plain.begin() + 8 + 42));
    EXPECT_EQ(run("scramble", {in, mid, "999", "KEY", "TEXT"}), 1);  // no room for the window
    EXPECT_EQ(run("xor", {in, mid, "-1"}), 2);
    std::filesystem::remove_all(dir);
}

TEST_F(Descrambler, HeaderBeforeConfigureReportsNotConfigured) {
    std::vector<uint8_t> data(64, 0x55);
    // The record is used as constructed, with no tag set here; the decoder accepts such a record
    // once it is configured.
    DataHeaderRecord rec;
    std::strcpy(rec.firstText, "keep");
    EXPECT_EQ(DecodeDataHeader(data.data(), data.size(), &rec), kDataCoderNotConfigured);
    EXPECT_EQ(g_DataCoder.status, kDataCoderNotConfigured);
    EXPECT_STREQ(rec.firstText, "keep");
}

TEST_F(Descrambler, BodyBeforeConfigureChangesNothing) {
    auto data = Counting(100);
    const auto before = data;
    DecodeDataBodyWithKey(2, data.data(), data.size());
    EXPECT_EQ(g_DataCoder.status, kDataCoderNotConfigured);
    EXPECT_EQ(data, before);
}

TEST_F(Descrambler, BadArgumentsReportStatusOne) {
    Configure(4);
    // The tag is wrong, so the offset 100 must not be taken over and the earlier 4 stays in force.
    DataCoderConfig wrong{7, 100};
    EXPECT_EQ(DataCoderConfigure(&wrong), kDataCoderBadArgument);
    EXPECT_EQ(g_DataCoder.windowOffset, 4u);
    EXPECT_EQ(DataCoderConfigure(nullptr), kDataCoderBadArgument);

    std::vector<uint8_t> data(64, 0);
    ASSERT_TRUE(kit::ScrambleDataHeader("a", "b", data.data() + 4));
    DataHeaderRecord rec;
    rec.tag = 77;
    EXPECT_EQ(DecodeDataHeader(data.data(), data.size(), &rec), kDataCoderBadArgument);
    EXPECT_EQ(DecodeDataHeader(data.data(), data.size(), nullptr), kDataCoderBadArgument);
    rec.tag = kDataHeaderTag;
    EXPECT_EQ(DecodeDataHeader(nullptr, 0, &rec), kDataCoderBadArgument);
    // A window that would reach past the data is refused, not read.
    EXPECT_EQ(DecodeDataHeader(data.data(), 45, &rec), kDataCoderBadArgument);
    // Window offset 4 plus 42 window bytes makes 46, the smallest size accepted; 45 is one short.
    EXPECT_EQ(DecodeDataHeader(data.data(), 46, &rec), kDataCoderDone);
    DecodeDataBody(nullptr, data.data(), data.size());
    EXPECT_EQ(g_DataCoder.status, kDataCoderBadArgument);
}

TEST_F(Descrambler, UnterminatedTextReportsSeven) {
    Configure(0);
    // Fills first one text field, then the other, with 21 encoded letters and no terminator.
    for (int which = 0; which < 2; ++which) {
        std::vector<uint8_t> window(kDataHeaderWindowSize);
        ASSERT_TRUE(kit::ScrambleDataHeader("first", "second", window.data()));
        for (size_t i = 0; i < kDataHeaderTextSize; ++i)
            window[which * kDataHeaderTextSize + i] = codec::kHeaderTable['A'];
        const auto stored = window;
        DataHeaderRecord rec;
        EXPECT_EQ(DecodeDataHeader(window.data(), window.size(), &rec), kDataCoderTextUnterminated);
        EXPECT_EQ(window, stored);  // the data is not changed
        // The record is filled in spite of the error status. In the first round the key is 21 * 65
        // = 1365, from the unterminated text; in the second the intact first text is already there
        // when the second one fails.
        EXPECT_EQ(DataBodyKey(rec.firstText), which == 0 ? 21u * 'A' : DataBodyKey("first"));
    }
}

TEST_F(Descrambler, BodyLeavesTheWindowAndTheByteAfterIt) {
    Configure(0);
    std::vector<uint8_t> data = Counting(200);
    const auto before = data;
    DecodeDataBodyWithKey(1, data.data(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 43, before.begin()));
    uint8_t inverse[256];
    // The table maps plain to stored bytes, so decoding must apply its inverse. Key 1 selects
    // table 1.
    for (int i = 0; i < 256; ++i) inverse[codec::kBodyTables[1][i]] = static_cast<uint8_t>(i);
    for (size_t p = 43; p < data.size(); ++p) EXPECT_EQ(data[p], inverse[before[p]]) << p;
}

TEST_F(Descrambler, KeyTakesSignedBytesAndItsLowBitsChooseTheTable) {
    EXPECT_EQ(DataBodyKey("ab"), uint32_t{'a' + 'b'});
    EXPECT_EQ(DataBodyKey("\xFF"), 0xFFFFFFFFu);  // -1
    EXPECT_EQ(DataBodyKey(""), 0u);
    Configure(0);
    auto a = Counting(120), b = a;
    // Both keys end in the bits 10, so both select table 2; the upper 30 bits have no effect.
    DecodeDataBodyWithKey(0x00000002, a.data(), a.size());
    DecodeDataBodyWithKey(0xFFFFFFFE, b.data(), b.size());
    EXPECT_EQ(a, b);
}

TEST(XorCodec, OneByteDrawsOneNumberAndUsesBothHalves) {
    uint32_t seed = 0x1234;
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. Only the upper 16 bits
    // of the state are used as the drawn number.
    seed = seed * 1812433253u + 12345u;
    const uint32_t r = seed >> 16;
    uint8_t b = 0x5A;
    XorScramble(0x1234, &b, 1);
    EXPECT_EQ(b, static_cast<uint8_t>(0x5A ^ (r >> 8) ^ (r & 0xFF)));
}

TEST(XorCodec, FollowsTheStreamRules) {
    // The stream written out by hand for a short buffer.
    std::vector<uint8_t> data = Counting(37), expect = data;
    uint32_t s = 99;
    auto draw = [&s] {
        s = s * 1812433253u + 12345u;
        return s >> 16;
    };
    for (size_t p = 0; p < expect.size();) {
        // With two or more bytes left, one draw decides by its low bit whether the next draw
        // covers a pair or a single byte. For the last byte the && skips that deciding draw, so a
        // one-byte buffer uses one number. An extra draw would shift the rest of the stream.
        if (expect.size() - p >= 2 && (draw() & 1)) {
            uint32_t r = draw();
            expect[p] ^= r & 0xFF;
            expect[p + 1] ^= (r >> 8) & 0xFF;
            p += 2;
        } else {
            uint32_t r = draw();
            expect[p++] ^= (r >> 8) ^ (r & 0xFF);
        }
    }
    XorScramble(99, data.data(), data.size());
    EXPECT_EQ(data, expect);
}

TEST(XorCodec, TwiceRestoresAndEmptyChangesNothing) {
    // The numbers drawn depend on the seed and the length, not on the data, so a second XOR
    // cancels the first. Seed 0 works too, as the addend moves the state to 12345 on the first
    // draw.
    for (uint32_t seed : {0u, 1u, codec::kOfficerFileSeed, 0xFFFFFFFFu}) {
        auto data = Counting(513);
        const auto before = data;
        XorScramble(seed, data.data(), data.size());
        EXPECT_NE(data, before);
        XorScramble(seed, data.data(), data.size());
        EXPECT_EQ(data, before);
    }
    uint8_t untouched = 7;
    XorScramble(5, &untouched, 0);
    EXPECT_EQ(untouched, 7);
}

}  // namespace
