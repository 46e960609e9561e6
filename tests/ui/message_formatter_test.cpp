/*
 * Checks message files from source text to formatted output. The kit compiles sources to a file
 * image, the text engine takes the image either from a directory or directly, and a lookup by id
 * runs the text's commands and returns the result. An id is the file number times 1000 plus the
 * index, so 7012 is text 12 of file 7. The first half covers names, damaged files and the
 * compiler; the second covers the formatter's limits, expressions, conditions and calls, mostly as
 * tables with one new engine per case.
 */
#include "tests/platform/temp_dir.h"
#include "tests/ui/message_fixture.h"
#include "engine/big5.h"
#include "tools/kit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using msgtest::CTestMessageText;

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// ------------------------------------------------------------ the files

struct FileCase {
    const char* name;
    uint32_t count;  // texts in the file
    bool truncated;  // the file is cut short after it was written
    MessageId asked;
    const char* expected;
};

class MessageFilesTest : public ::testing::Test {
protected:
    // Gives each text its own id as content, so the answer shows which file and index were used:
    // index 12 of file 7 reads "t7012". The image is scrambled as it is stored on disk and cut
    // only afterwards, so a truncated file keeps a correct first half. ASSERT_TRUE needs this
    // function to return void.
    void Write(const std::string& name, uint32_t file, uint32_t count, bool truncated) {
        std::map<uint32_t, std::string> texts;
        for (uint32_t i = 0; i < count; ++i) texts[i] = "t" + std::to_string(file * 1000 + i);
        std::vector<uint8_t> stored = msgtest::Image(texts, file);
        kit::ScrambleMessageImage(stored);
        if (truncated) stored.resize(stored.size() / 2);
        ASSERT_TRUE(kit::WriteWholeFile(dir + "/" + name, stored));
    }
    // A fresh directory for each test keeps the loaded-file count free of files from another one.
    void SetUp() override { dir = testdir::Fresh("messages").string(); }
    std::string dir;
};

TEST_F(MessageFilesTest, LoadsByNameAndLooksUpByNumber) {
    Write("QZRMSG07.QZR", 7, 13, false);
    Write("QZRMSGAB.QZR", 8, 13, false);
    Write("QZRMSG04.QZR", 4, 36, false);
    Write("QZRMSG05.QZR", 5, 37, false);
    Write("QZRMSG06.QZR", 6, 40, true);
    CTestMessageText text;
    ASSERT_EQ(text.LoadMessageFilesFrom(dir), 1);
    EXPECT_EQ(text.GetLoadedFileCount(), 3u);  // AB skipped, the truncated file left out
    EXPECT_EQ(text.FindFile(6), nullptr);
    // Files 4 and 5 sit on either side of one boundary: 36 texts have indices 0 to 35, so 4036 is
    // empty, while the 37th text of file 5 answers 5036.
    const FileCase cases[] = {
        {"file 7 text 12", 13, false, 7012, "t7012"},       {"index past 36 texts", 36, false, 4036, ""},
        {"index 36 of 37 texts", 37, false, 5036, "t5036"}, {"a skipped name", 13, false, 8000, ""},
        {"a truncated file", 40, true, 6001, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(text.Text(c.asked), c.expected) << c.name;
}

TEST(MessageFiles, TheFirstOfTwoFilesWithOneNumberAnswers) {
    CTestMessageText text;
    ASSERT_TRUE(text.Add(3, {{0, "first"}}));
    // A second file with a number already present is still accepted; it neither replaces the first
    // nor is refused.
    ASSERT_TRUE(text.Add(3, {{0, "second"}}));
    EXPECT_EQ(text.Text(3000), "first");
}

TEST(MessageFiles, AnIdOfAFileNotLoadedIsEmptyNotLookedUpInTheCurrentFile) {
    CTestMessageText text;
    ASSERT_TRUE(text.Add(0, {{0, "zero"}, {1, "one"}}));
    // Looking up file 0 first makes it the one last used. Id 9001 has index 1, so falling back to
    // that file would wrongly give "one".
    EXPECT_EQ(text.Text(0), "zero");
    EXPECT_EQ(text.Text(9001), "");
    CTestMessageText none;
    EXPECT_EQ(none.Text(1), "");
}

TEST(MessageFiles, RefusesCountsAndOffsetsOutsideTheFile) {
    std::vector<uint8_t> image = msgtest::Image({{0, "a"}, {1, "b"}}, 0);
    const struct {
        const char* name;
        void (*damage)(std::vector<uint8_t>&);
    } cases[] = {
        {"count too large", [](std::vector<uint8_t>& b) { b[0] = 0xFF; }},
        {"offset past the end", [](std::vector<uint8_t>& b) { b[6 + 3] = 0x7F; }},
        {"one byte", [](std::vector<uint8_t>& b) { b.resize(1); }},
    };
    for (const auto& c : cases) {
        // Each damage is done to its own copy, so the cases do not add up. The untouched image is
        // accepted at the end, which shows that the refusals come from the damage.
        std::vector<uint8_t> bad = image;
        c.damage(bad);
        MessageFileNode node;
        EXPECT_FALSE(bAcceptMessageFileImage(node, bad)) << c.name;
    }
    MessageFileNode node;
    EXPECT_TRUE(bAcceptMessageFileImage(node, image));
    EXPECT_EQ(node.count, 2u);
}

TEST(MessageFiles, NumberComesFromTheSeventhAndEighthCharacters) {
    EXPECT_EQ(MessageFileNumberOfName("QZRMSG07.QZR"), 7);
    EXPECT_EQ(MessageFileNumberOfName("qzrmsg42.qzr"), 42);
    // The two characters must be digits, a name too short to have them gives -1, and so does a
    // null name. The case of the other letters does not matter.
    EXPECT_EQ(MessageFileNumberOfName("QZRMSGAB.QZR"), -1);
    EXPECT_EQ(MessageFileNumberOfName("QZRMSG"), -1);
    EXPECT_EQ(MessageFileNumberOfName(nullptr), -1);
}

TEST(MessageFiles, SampleFileTenHoldsTheNotices) {
    CTestMessageText text;
    ASSERT_EQ(text.LoadMessageFilesFrom(std::string(TESSALY_BIN_DIR) + "/TW"), 1);
    const MessageFileNode* notices = text.FindFile(10);
    ASSERT_NE(notices, nullptr);
    EXPECT_GE(notices->count, 20u);
    for (MessageId id = 10000; id < 10020; ++id) EXPECT_FALSE(text.Text(id).empty()) << id;
}

TEST(MessageKit, DenseFilesNameTheirMissingIds) {
    CTestMessageText text;
    // Only index 3 is given, yet the file gets four entries, because entries are found by
    // position. The gaps 0 to 2 are filled with a text naming the id.
    ASSERT_TRUE(text.Add(12, {{3, "three"}}));
    EXPECT_EQ(text.FindFile(12)->count, 4u);
    EXPECT_EQ(text.Text(12003), "three");
    EXPECT_EQ(text.Text(12001), Big5("〔訊息12001〕"));
}

TEST(MessageKit, DumpGivesTheSourceBack) {
    std::string source = "7000\t甲乙\\n丙{c5}丁\n7002\t{a p0 103}說：{if @n0 == 3}三{endif}\n7003\t\\{x\\}{x 81 40}\n";
    std::vector<uint8_t> stored;
    uint32_t number = 0;
    std::string error;
    ASSERT_TRUE(kit::CompileMessageSource(source, stored, number, error)) << error;
    EXPECT_EQ(number, 7u);
    std::string dumped;
    ASSERT_TRUE(kit::DumpMessageFile(stored, 7, dumped));
    std::vector<uint8_t> again;
    ASSERT_TRUE(kit::CompileMessageSource(dumped, again, number, error)) << error << "\n" << dumped;
    // The dump may spell a text differently from the source, so the proof is that compiling it
    // again gives the same bytes. Only the first line is also compared as text.
    EXPECT_EQ(again, stored);
    EXPECT_NE(dumped.find("7000\t甲乙\\n丙{c5}丁\n"), std::string::npos) << dumped;
}

TEST(MessageKit, RefusesBadSources) {
    const char* cases[] = {
        "7000\t{a 300 103}",         // no such code
        "7000\t{unknown}",           // no such escape
        "7000\t{if 1 +}",            // an operand missing
        "7000\t😀",                   // outside Big5
        "7000\ta\n8000\tb",          // two files
        "7000\ta\n7000\tb",          // one id twice
        "no tab",                    //
        "7000\t{wait 3}4",           // a digit would join the number
        "7000\t{ret 123456789012}",  // too many digits
    };
    for (const char* c : cases) {
        std::vector<uint8_t> stored;
        uint32_t number = 0;
        std::string error;
        EXPECT_FALSE(kit::CompileMessageSource(c, stored, number, error)) << c;
        EXPECT_FALSE(error.empty()) << c;
    }
}

// ---------------------------------------------------------- the formatter

struct FormatCase {
    const char* name;
    std::map<uint32_t, std::string> texts;  // file 0
    std::string expected;                   // output of text 0
};

TEST(MessageFormatter, EdgeCases) {
    // The output limit is 510 bytes. Of 600 letters 510 remain; 505 letters plus a ten-digit
    // argument leave room for "01234". After 509 letters a two-byte character starts at byte 510
    // and is finished, giving 511 bytes, and the next character is dropped.
    std::string cut510 = Repeat('a', 600);
    std::string lead510 = Repeat('a', 509) + "中文";
    std::string token510 = Repeat('a', 505) + "{a s0 d}";
    // Each 07 byte produces no output but uses up a step, so 10000 of them exhaust the 9999 steps
    // before the z is reached.
    std::string neverEnds = "{x";
    for (int i = 0; i < 10000; ++i) neverEnds += " 07";
    neverEnds += "}z";
    const FormatCase cases[] = {
        {"three letters then END", {{0, "abc"}}, "abc"},
        {"a Big5 character with a low second byte",
         {{0, "{x A4 0A}b"}},
         "\xA4\x0A"
         "b"},
        {"colour escape passes",
         {{0, "{x 1B 43 35}x"}},
         "\x1B"
         "C5x"},
        {"other escape disappears with its byte", {{0, "{x 1B 41}x{x 1A 42}y"}}, "xy"},
        {"line breaks and tabs", {{0, "a\\nb\\tc"}}, "a\nb\tc"},
        {"other control bytes dropped", {{0, "{x 00 07 1F}q"}}, "q"},
        {"a bare number token prints through %y", {{0, "{a n0}"}}, "\xA2\xAF"},
        {"cut at 510", {{0, cut510}}, Repeat('a', 510)},
        {"a lead byte at 510 keeps its trail", {{0, lead510}}, Repeat('a', 509) + Big5("中")},
        {"a token past 510 is cut", {{0, token510}}, Repeat('a', 505) + "01234"},
        {"the 1001st jump is passed over", {{0, "{jump 1}"}, {1, "{jump 1}done"}}, "done"},
        {"a call returns to its file", {{0, "{call 1001}q"}}, "pq"},
        {"a text without END stops after 9999 steps", {{0, neverEnds}}, ""},
        {"a true IF runs to its END", {{0, "{if 1}xy{endif}zw"}}, "xy"},
        {"a false IF skips to its END", {{0, "{if 0}xy{endif}zw"}}, "zw"},
        {"skip one statement", {{0, "{skip 1}a{end}b"}}, "b"},
        {"skip none", {{0, "{skip 0}a{end}b"}}, "a"},
        {"a call and its return", {{0, "{call 1}q"}, {1, "p"}}, "pq"},
        {"an invalid statement ends the text", {{0, "ab{x 05 05 03}cd"}}, "ab"},
        {"nested true IFs", {{0, "{if 1}{if 2}{open}x{close}{endif}y"}}, "x"},
        {"a CLOSE before an ELSE and an IF goes on at that IF", {{0, "x{close}{else}{if 1}{open}y{close}"}}, "xy"},
        {"an ELSE before an ELSE and an IF goes on at that IF", {{0, "x{else}{else}{if 1}{open}y{close}"}}, "xy"},
    };
    for (const auto& c : cases) {
        CTestMessageText text;
        // These serve particular cases: the argument is for the token cut at the limit, and file 1
        // below is for the call to 1001.
        text.SetStringArg("0123456789", 0);
        ASSERT_TRUE(text.Add(0, c.texts)) << c.name;
        text.Add(1, {{0, "file one"}, {1, "p"}});
        EXPECT_EQ(text.Text(0), c.expected) << c.name;
    }
}

struct ValueCase {
    const char* expression;
    uint32_t value;
};

TEST(MessageFormatter, ExpressionValues) {
    // Evaluation runs strictly from left to right in 32 bits, so 2 + 3 * 4 is 5 * 4 = 20. A
    // leading zero means octal, but a 9 still counts as nine: 019 is 8 + 9 = 17. 12345678901 wraps
    // to 12345678901 - 2 * 4294967296 = 3755744309. Division or remainder by zero leaves the left
    // operand.
    const ValueCase cases[] = {
        {"012", 10},
        {"%12", 12},
        {"12345678901", 3755744309u},
        {"7 / 0", 7},
        {"7 % 0", 7},
        {"2 + 3 * 4", 20},
        {"10 - 11", 0xFFFFFFFFu},
        {"019", 017 + 2},
        {"%012", 10},
        {"7 % 4", 3},
        {"9 / 2", 4},
    };
    for (const auto& c : cases) {
        CTestMessageText text;
        ASSERT_TRUE(text.Add(0, {{0, std::string("{ret ") + c.expression + "}"}})) << c.expression;
        EXPECT_EQ(text.FormatValue(0), c.value) << c.expression;
    }
}

TEST(MessageFormatter, ConditionsCompareUnsigned) {
    const struct {
        const char* condition;
        bool result;
    } cases[] = {
        {"1 < 2", true},  {"2 <= 2", true},  {"3 >= 4", false}, {"3 != 3", false},     {"5 == 5", true},
        {"0 > 1", false}, {"1 && 0", false}, {"1 || 0", true},  {"10 - 11 > 5", true},
    };
    for (const auto& c : cases) {
        CTestMessageText text;
        // A true condition prints T and stops at the endif, and a false one skips past it to F, so
        // exactly one letter comes out. 10 - 11 wraps to 0xFFFFFFFF, which is above 5 only when
        // compared unsigned.
        ASSERT_TRUE(text.Add(0, {{0, std::string("{if ") + c.condition + "}T{endif}F"}})) << c.condition;
        EXPECT_EQ(text.Text(0), c.result ? "T" : "F") << c.condition;
    }
}

TEST(MessageFormatter, ACallNeedsTwoFreeStackEntries) {
    // 63 nested calls fill 127 of the 128 entries (the bottom marker is one):
    // the 64th call is passed over and its text goes on.
    for (int calls : {62, 63}) {
        std::map<uint32_t, std::string> texts;
        std::string expected;
        // Each text calls the next and prints its letter after the return, so the letters come out
        // from the deepest text back to text 0. With calls = 62 the chain makes 63 calls, using 1
        // + 2 * 63 = 127 entries, and reaches Z. With 63 it needs a 64th call, which finds one
        // free entry, so Z is missing.
        for (int i = 0; i < calls; ++i) texts[i] = "{call " + std::to_string(i + 1) + "}" + char('a' + i % 26);
        texts[calls] = "{call " + std::to_string(calls + 1) + "}" + char('a' + calls % 26);
        texts[calls + 1] = "Z";
        if (calls == 62) expected += "Z";
        for (int i = calls; i >= 0; --i) expected += char('a' + i % 26);
        CTestMessageText text;
        ASSERT_TRUE(text.Add(0, texts));
        EXPECT_EQ(text.Text(0), expected) << calls;
    }
}

TEST(MessageFormatter, ReturnValueAndWait) {
    CTestMessageText text;
    ASSERT_TRUE(text.Add(0, {{0, "a{ret 5}b"}, {1, "{wait 3}x"}, {2, "{call 0}c"}}));
    EXPECT_EQ(text.FormatValue(0), 5u);
    // The return ends the text, so b is not printed, but what came before it is kept.
    EXPECT_EQ(text.Text(0), "a");
    EXPECT_EQ(text.Text(1), "x");
    EXPECT_EQ(text.waited, 3u);
    EXPECT_EQ(text.Text(2), "ac");  // a return inside a call goes back to the caller
}

}  // namespace
