/*
 * Tests the LZ decoder with hand-made bit streams, with damaged ones, and with what the kit's
 * encoder produces. The hand-made streams are decoded through one helper with a fixed table, while
 * the round trips build a frequency table from the data and must use that same table on both
 * sides. The file tests put packed data in a fresh directory and read it back through CFile. Those
 * reads pump window messages, and one test uses that to start a second decode in the middle of the
 * first.
 */
#include "engine/app.h"
#include "engine/file.h"
#include "engine/lz.h"
#include "platform/headless/headless.h"
#include "tools/kit.h"
#include "tools/lz_writer.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A table whose entries differ from their indexes, so a literal shows which
// index it came from.
kit::LzTable TestTable() {
    kit::LzTable t{};
    // The XOR maps the 256 indexes one to one, so each byte value appears once and the table can
    // also serve the encoder for any data. Index 7, for example, holds 0x5D.
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i ^ 0x5A);
    return t;
}

// Packs a string of 0 and 1 with the first character in the top bit of the first byte. The last
// byte is filled up with zero bits, so "1011" becomes 0xB0, and the decoder reads that padding as
// further input.
std::vector<uint8_t> FromBits(const std::string& bits) {
    std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
}

// Writes the numbers one after another in the stream's own code. A number below 256 is a literal's
// table index. From 256 up it is a copy from n - 256 bytes back, followed by a second number that
// is the length less 3: {258, 2} copies 5 bytes from 2 back.
std::vector<uint8_t> FromNumbers(std::initializer_list<uint32_t> numbers) {
    kit::LzBitWriter w;
    for (uint32_t n : numbers) w.PutNumber(n);
    return w.Finish();
}

// Decodes into an output of exactly `size` bytes (prefilled with 0xEE) so that
// the sanitizer build sees any write past it.
bool Decode(const std::vector<uint8_t>& packed, uint32_t size, std::vector<uint8_t>& out) {
    static const kit::LzTable table = TestTable();
    out.assign(size, 0xEE);
    auto reader = std::make_unique<CLzBitReader>();
    std::unique_ptr<uint8_t[]> in(new uint8_t[packed.size() + 1]);
    // Skipped for an empty stream, whose data() may be null; memcpy does not allow a null pointer
    // even for zero bytes.
    if (!packed.empty()) std::memcpy(in.get(), packed.data(), packed.size());
    return LzDecodeFromMemory(*reader, in.get(), static_cast<uint32_t>(packed.size()), table.data(), out.data(), size);
}

// The code is k ones, a zero, then k + 1 bits that are added to a base of 2^(k+1) - 2. "1011" has
// k = 1, so base 2 plus binary 11 gives 5. "110111" has k = 2, so 6 + 7 gives 13. The last case
// has k = 7, and 254 + 1 gives 255.
TEST(LzDecoder, NumberCodeBitStrings) {
    const struct {
        const char* bits;
        uint8_t index;
    } cases[] = {{"00", 0},   {"01", 1},     {"1000", 2},    {"1001", 3},
                 {"1011", 5}, {"110000", 6}, {"110111", 13}, {"1111111000000001", 255}};
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        // The output size of 1 ends the decode after one literal, so the padding bits are not read
        // as more of them.
        EXPECT_TRUE(Decode(FromBits(c.bits), 1, out)) << c.bits;
        EXPECT_EQ(out[0], c.index ^ 0x5A) << c.bits;
    }
}

TEST(LzDecoder, ShortDistanceRepeatsTheLastBytes) {
    std::vector<uint8_t> out;
    // A literal, then n = 257 with length number 0: three copies from one back.
    ASSERT_TRUE(Decode(FromNumbers({7, 257, 0}), 4, out));
    EXPECT_EQ(out, std::vector<uint8_t>(4, 7 ^ 0x5A));
    // Two literals, then distance 2, length 5: the pair repeats.
    ASSERT_TRUE(Decode(FromNumbers({1, 2, 258, 2}), 7, out));
    // The copy of 5 starts just 2 bytes back, so it runs into bytes it has itself written. It has
    // to go forward one byte at a time for the pair to repeat.
    const uint8_t a = 1 ^ 0x5A, b = 2 ^ 0x5A;
    EXPECT_EQ(out, (std::vector<uint8_t>{a, b, a, b, a, b, a}));
}

// Whatever was decoded before the fault stays, and the rest of the output becomes zero, so none of
// the 0xEE fill is left. A copy that does not fit is refused whole: {257, 5} asks for 8 bytes
// where 3 remain, and not one of them is written.
TEST(LzDecoder, BadStreamsFailAndZeroTheRest) {
    const uint8_t t5 = 5 ^ 0x5A;
    const struct {
        const char* what;
        std::vector<uint8_t> packed;
        uint32_t size;
        std::vector<uint8_t> want;
    } cases[] = {
        // (the zero bits that pad the last byte read as three more literals 0)
        {"input ends early", FromBits("01"), 6, {1 ^ 0x5A, 0x5A, 0x5A, 0x5A, 0, 0}},
        {"no input at all", {}, 2, {0, 0}},
        {"copy distance 0", FromNumbers({5, 256, 0}), 4, {t5, 0, 0, 0}},
        {"copy before the start", FromNumbers({5, 258, 0}), 4, {t5, 0, 0, 0}},
        {"copy past the unpacked size", FromNumbers({5, 257, 5}), 4, {t5, 0, 0, 0}},
        {"length number cut off",
         FromBits("1011"
                  "1111111000000011"
                  "111"),
         3,
         {t5, 0, 0}},
        {"number wider than 32 bits", FromBits(std::string(40, '1') + std::string(48, '0')), 2, {0, 0}},
        {"huge length", FromNumbers({5, 257, 0xFFFFFFF0u}), 4, {t5, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_FALSE(Decode(c.packed, c.size, out)) << c.what;
        EXPECT_EQ(out, c.want) << c.what;
    }
    std::vector<uint8_t> out;
    // Nothing to produce and nothing to read counts as success, unlike the empty stream above that
    // owes 2 bytes.
    EXPECT_TRUE(Decode({}, 0, out));
}

// The data is 1010 0101 0000 1111 in bits. After the first four, a read of eight crosses the byte
// border and gives 0101 0000, or 0x50. Asking for zero bits gives 0 and uses up nothing, and
// reading past the end gives -1.
TEST(LzDecoder, ReadsBytesAndBitsMostSignificantFirst) {
    const uint8_t data[] = {0xA5, 0x0F};
    CLzBitReader r;
    LzResetFromMemory(r, data, 2);
    EXPECT_EQ(LzReadBits(r, 4), 0xA);
    EXPECT_EQ(LzReadBits(r, 0), 0);
    EXPECT_EQ(LzReadBits(r, 8), 0x50);
    EXPECT_EQ(LzReadBits(r, 4), 0xF);
    EXPECT_EQ(LzReadBits(r, 1), -1);
    // A second reset starts again at the first byte and clears the end reached before.
    LzResetFromMemory(r, data, 2);
    EXPECT_EQ(LzReadByte(r), 0xA5);
    EXPECT_EQ(LzReadByte(r), 0x0F);
    EXPECT_EQ(LzReadByte(r), -1);
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Values run from 0
// to alphabet - 1, and alphabet must not be 0 because it is the divisor.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int alphabet) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(alphabet));
    return v;
}

struct Sample {
    const char* what;
    std::vector<uint8_t> data;
};

// Chosen to strain different parts of the coder: bytes with little to repeat, a few values that
// repeat often, one run of 100,000 equal bytes, and the smallest inputs, a single byte and none.
std::vector<Sample> Samples() {
    std::vector<Sample> s;
    s.push_back({"random bytes", RandomBytes(70000, 1, 256)});
    s.push_back({"random small alphabet", RandomBytes(50000, 2, 5)});
    s.push_back({"picture", kit::PictureLikeBytes(320, 240, 3)});
    s.push_back({"one long run", std::vector<uint8_t>(100000, 0x42)});
    s.push_back({"single byte", {9}});
    s.push_back({"empty", {}});
    return s;
}

TEST(LzRoundTrip, FromMemory) {
    for (const Sample& s : Samples()) {
        kit::LzTable table = kit::LzFrequencyTable(s.data.data(), s.data.size());
        std::vector<uint8_t> packed;
        ASSERT_TRUE(kit::LzEncode(s.data.data(), s.data.size(), table, packed)) << s.what;
        // The 0xEE fill makes any byte that the decoder fails to write show up in the comparison.
        std::vector<uint8_t> out(s.data.size(), 0xEE);
        CLzBitReader r;
        EXPECT_TRUE(LzDecodeFromMemory(r, packed.data(), static_cast<uint32_t>(packed.size()), table.data(), out.data(),
                                       static_cast<uint32_t>(out.size())))
            << s.what;
        EXPECT_EQ(out, s.data) << s.what;
    }
}

TEST(LzRoundTrip, PicturesShrink) {
    std::vector<uint8_t> picture = kit::PictureLikeBytes(320, 240, 4);
    kit::LzTable table = kit::LzFrequencyTable(picture.data(), picture.size());
    std::vector<uint8_t> packed;
    ASSERT_TRUE(kit::LzEncode(picture.data(), picture.size(), table, packed));
    // A round trip alone would pass even if the encoder wrote literals and nothing else; halving
    // the size shows that copies are really used.
    EXPECT_LT(packed.size(), picture.size() / 2);
}

TEST(LzRoundTrip, EncoderRefusesBytesMissingFromTheTable) {
    kit::LzTable table{};  // all zero: only the byte 0 can be stored
    std::vector<uint8_t> data = {0, 0, 1};
    std::vector<uint8_t> packed;
    // The last byte, 1, has no table entry, so the encoder has to report failure for the whole
    // input.
    EXPECT_FALSE(kit::LzEncode(data.data(), data.size(), table, packed));
}

// Gives each test a directory of its own and deletes it afterwards, so no test finds files left by
// another.
class LzFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testdir::Fresh("lz"); }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// Looks up the lz command in the kit's list and calls it directly. It returns -1 if there is none,
// which fails the callers' checks for 0.
int RunKit(const kit::Args& args) {
    for (const kit::Command& c : kit::Commands())
        if (std::string(c.name) == "lz") return c.run(args);
    return -1;
}

TEST_F(LzFileTest, KitPacksAFileThatDecodesFromTheFile) {
    // Big enough for many 4,096-byte chunks, behind a header so the decode
    // starts at an offset as in an archive.
    const Sample cases[] = {{"picture", kit::PictureLikeBytes(400, 300, 5)},
                            {"random bytes", RandomBytes(40000, 9, 256)}};
    for (const Sample& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kit::WriteWholeFile(Path("in.raw"), c.data));
        // The table has to be made first, since the packing command below reads it.
        ASSERT_EQ(RunKit({"--make-table", Path("in.raw"), Path("in.tbl")}), 0);
        ASSERT_EQ(RunKit({Path("in.raw"), Path("in.lz"), Path("in.tbl")}), 0);
        std::vector<uint8_t> table, packed;
        ASSERT_TRUE(kit::ReadWholeFile(Path("in.tbl"), table));
        ASSERT_TRUE(kit::ReadWholeFile(Path("in.lz"), packed));
        ASSERT_EQ(table.size(), 256u);
        // Makes sure the stream spans more than three chunks, so the decode has to refill its
        // buffer several times.
        ASSERT_GT(packed.size(), 3 * kLzChunkSize);
        // Ten bytes go in front: the six letters of HEADER and four zeros.
        std::vector<uint8_t> archive(10 + packed.size(), 0);
        std::memcpy(archive.data(), "HEADER", 6);
        std::memcpy(archive.data() + 10, packed.data(), packed.size());
        ASSERT_TRUE(kit::WriteWholeFile(Path("in.arc"), archive));

        CFile f;
        ASSERT_TRUE(f.bOpen(Path("in.arc").c_str(), 0, FOLDER_AS_GIVEN));
        // The decode starts at the file's current position, so the file has to be moved past the
        // header first.
        ASSERT_EQ(f.Seek(10), 10u);
        std::vector<uint8_t> out(c.data.size(), 0xEE);
        auto r = std::make_unique<CLzBitReader>();
        EXPECT_TRUE(LzDecodeFromFile(*r, f, table.data(), out.data(), static_cast<uint32_t>(out.size())));
        EXPECT_EQ(out, c.data);

        // The same bytes from memory.
        std::fill(out.begin(), out.end(), 0xEE);
        // Uses the same reader again, so whatever state the file decode left in it must not show
        // here.
        EXPECT_TRUE(LzDecodeFromMemory(*r, packed.data(), static_cast<uint32_t>(packed.size()), table.data(),
                                       out.data(), static_cast<uint32_t>(out.size())));
        EXPECT_EQ(out, c.data);
    }
}

// Half of the stream is missing, so the decode must report failure and clear the tail of the
// output, checked on its last byte.
TEST_F(LzFileTest, TruncatedFileFailsAndZeroes) {
    std::vector<uint8_t> data = RandomBytes(20000, 6, 256);
    kit::LzTable table = kit::LzFrequencyTable(data.data(), data.size());
    std::vector<uint8_t> packed;
    ASSERT_TRUE(kit::LzEncode(data.data(), data.size(), table, packed));
    packed.resize(packed.size() / 2);
    ASSERT_TRUE(kit::WriteWholeFile(Path("cut.lz"), packed));
    CFile f;
    ASSERT_TRUE(f.bOpen(Path("cut.lz").c_str(), 0, FOLDER_AS_GIVEN));
    std::vector<uint8_t> out(data.size(), 0xEE);
    CLzBitReader r;
    EXPECT_FALSE(LzDecodeFromFile(r, f, table.data(), out.data(), static_cast<uint32_t>(out.size())));
    EXPECT_EQ(out.back(), 0);
    // A closed file decodes nothing.
    CFile closed;
    // Fails at once but still clears the output it was given, checked here on the first byte.
    EXPECT_FALSE(LzDecodeFromFile(r, closed, table.data(), out.data(), 10));
    EXPECT_EQ(out[0], 0);
}

// The window procedure runs inside the pumps of every chunk read, and what it
// runs may decode another file: each decode has its own chunk buffer, so the
// outer one is not disturbed.
struct NestedDecode {
    std::string path;
    std::vector<uint8_t> table;
    std::vector<uint8_t> out;
    int runs = 0;
    bool ok = false;
};
// The window procedure gets nothing but the message, so it finds its work through this pointer. It
// is null outside the test, and paints then pass straight through.
NestedDecode* g_nested = nullptr;

intptr_t DecodeInsideThePump(const WinMsg& msg) {
    // The nested decode reads a file too and so pumps messages itself. Counting the run before
    // starting keeps another paint from opening a third decode inside it.
    if (msg.message == WM_PAINT && g_nested && g_nested->runs == 0) {
        ++g_nested->runs;
        CFile f;
        CLzBitReader r;
        g_nested->ok = f.bOpen(g_nested->path.c_str(), 0, FOLDER_AS_GIVEN) &&
                       LzDecodeFromFile(r, f, g_nested->table.data(), g_nested->out.data(),
                                        static_cast<uint32_t>(g_nested->out.size()));
    }
    return DefaultFrameWindowProc(msg);
}

TEST_F(LzFileTest, ADecodeInsideThePumpsOfAnotherLeavesItWhole) {
    struct Packed {
        std::vector<uint8_t> raw, packed;
        kit::LzTable table;
    } outer, inner;
    outer.raw = kit::PictureLikeBytes(320, 240, 11);
    inner.raw = RandomBytes(30000, 12, 256);
    for (Packed* p : {&outer, &inner}) {
        p->table = kit::LzFrequencyTable(p->raw.data(), p->raw.size());
        ASSERT_TRUE(kit::LzEncode(p->raw.data(), p->raw.size(), p->table, p->packed));
    }
    // More than two chunks, so the outer decode still has input to read after the nested one has
    // finished.
    ASSERT_GT(outer.packed.size(), 2 * kLzChunkSize);
    ASSERT_TRUE(kit::WriteWholeFile(Path("outer.lz"), outer.packed));
    ASSERT_TRUE(kit::WriteWholeFile(Path("inner.lz"), inner.packed));

    NestedDecode nested;
    nested.path = Path("inner.lz");
    nested.table.assign(inner.table.begin(), inner.table.end());
    nested.out.assign(inner.raw.size(), 0xEE);
    g_nested = &nested;
    g_App.frameWindowProc = DecodeInsideThePump;
    plat::headless::Reset();
    // Past the first chunk read of the outer decode (each read pumps twice).
    plat::Event paint;
    paint.kind = plat::EventKind::Paint;
    plat::headless::PushEvent(paint, 3);

    CFile f;
    ASSERT_TRUE(f.bOpen(Path("outer.lz").c_str(), 0, FOLDER_AS_GIVEN));
    std::vector<uint8_t> out(outer.raw.size(), 0xEE);
    CLzBitReader r;
    bool ok = LzDecodeFromFile(r, f, outer.table.data(), out.data(), static_cast<uint32_t>(out.size()));
    // Both hooks are taken down before the checks, because g_nested points to a local that ends
    // with the test.
    g_App.frameWindowProc = DefaultFrameWindowProc;
    g_nested = nullptr;

    // Shows that the paint did arrive while the outer file was being read; without it the
    // comparisons below would prove nothing about nesting.
    EXPECT_EQ(nested.runs, 1);
    EXPECT_TRUE(nested.ok);
    EXPECT_EQ(nested.out, inner.raw);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, outer.raw);
}

// Every cut and many single-bit flips of a valid stream: the decoder stays
// inside its buffers (the sanitizer build checks this), and a failure leaves
// zeros after the point where it stopped.
TEST(LzDecoder, CorruptAndTruncatedStreamsStayInBounds) {
    std::vector<uint8_t> data = kit::PictureLikeBytes(64, 48, 7);
    kit::LzTable table = TestTable();
    std::vector<uint8_t> packed;
    ASSERT_TRUE(kit::LzEncode(data.data(), data.size(), table, packed));
    std::vector<uint8_t> out;
    // Starts with no input at all and grows by 7 bytes at a time, so the cuts fall in literals,
    // distances and lengths alike.
    for (size_t cut = 0; cut < packed.size(); cut += 7) {
        std::vector<uint8_t> p(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(cut));
        // A cut stream may be accepted only if the result is still complete.
        if (Decode(p, static_cast<uint32_t>(data.size()), out)) {
            EXPECT_EQ(out, data);
        } else {
            EXPECT_EQ(out.back(), 0) << "cut at " << cut;
        }
    }
    std::mt19937 rng(8);
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
        std::vector<uint8_t> p = packed;
        // Flips three bits, chosen by the fixed seed. Two flips may hit the same bit and cancel
        // out.
        for (int flips = 0; flips < 3; ++flips) p[rng() % p.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        // A damaged stream can still decode to the right number of wrong bytes, so content is not
        // compared; just the refused ones are checked for their cleared end.
        if (!Decode(p, static_cast<uint32_t>(data.size()), out)) {
            ++refused;
            EXPECT_EQ(out.back(), 0);
        }
    }
    // Flips that break a code or a back-reference were met.
    EXPECT_GT(refused, 0);
}

}  // namespace
