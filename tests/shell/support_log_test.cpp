// The support log: its lines for machines of several kinds, written into the
// save folder of a home of its own.
#include "platform/headless/headless.h"
#include "platform/common/machine_info.h"
#include "shell/support_log.h"
#include "tests/platform/temp_dir.h"
#include "tests/shell/support_log_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Checks the support log writer and the appending of single lines to its file, using a made-up
// machine and a temporary home folder. SetUp points HOME at that folder before the test body runs,
// and saveDir_ is where the log is then expected. The fixture doesn't create saveDir_, since its
// absence is itself a case, so a test that wants a log must make it first. Machine() is the
// baseline description, and the processor cases each change a few fields of a new copy. The last
// test stands apart: it feeds text to the processor list parser and needs no home or log.
class SupportLog : public testing::Test {
protected:
    void SetUp() override {
        home_ = testdir::Fresh("support");
        const char* old = std::getenv("HOME");
        // Copied into a string before setenv, which may invalidate the pointer getenv gave; a null
        // pointer must not reach std::string.
        oldHome_ = old ? old : "";
        setenv("HOME", home_.c_str(), 1);
        // saveDir_ is built from HOME alone, so a documents folder named by the environment must
        // not compete with it.
        unsetenv("XDG_DOCUMENTS_DIR");
        saveDir_ = home_ / "Documents/VOLN/Orvane Tessaly/SAVEDATA";
    }
    void TearDown() override {
        setenv("HOME", oldHome_.c_str(), 1);
        fs::remove_all(home_);
    }
    // The log's lines as UTF-8.
    std::vector<std::string> Lines() const { return shelltest::ReadSupportLogLines(saveDir_ / "SUPPORT.LOG"); }
    // Compares whole lines, so trailing spaces count. The file is read again on each call, so the
    // answer follows the latest write.
    bool Has(const std::string& line) const {
        for (const auto& l : Lines())
            if (l == line) return true;
        return false;
    }
    static plat::SystemInfo Machine() {
        plat::SystemInfo info;
        info.os = "Linux 6.1";
        // 12345 bytes over 2047 MiB: the log is expected to drop the remainder and print 2047M.
        info.memoryBytes = (uint64_t{2047} << 20) + 12345;
        info.cpu.processorType = 586;
        info.cpu.hasCpuid = true;
        info.cpu.vendor = "AuthenticAMD";
        info.cpu.maxLeaf = 1;
        // Family 6, model 11 (0xB), stepping 1, one hex digit each; the "brand 3" case expects
        // these numbers in its line.
        info.cpu.signature = 0x6B1;
        info.cpu.brandId = 8;
        info.cpu.tsc = true;
        info.cpu.clockKHz = 5123456;
        info.modes = {{800, 600, 16}, {800, 600, 24}};
        // Equal to the first entry of modes, so that line is expected to carry the star and the
        // 24-bit one blanks in its place.
        info.current = {800, 600, 16};
        info.gameLibraries = {{"VSndStr.dll", false, {}}};
        return info;
    }
    fs::path home_, saveDir_;
    std::string oldHome_;
};

TEST_F(SupportLog, WithoutTheSaveFolderNothingIsWritten) {
    CSupportLog log;
    EXPECT_FALSE(log.bWrite(Machine()));
    EXPECT_FALSE(fs::exists(saveDir_ / "SUPPORT.LOG"));
}

TEST_F(SupportLog, TheSectionsInOrderWithLineFeedsOnly) {
    fs::create_directories(saveDir_);
    CSupportLog log;
    ASSERT_TRUE(log.bWrite(Machine()));
    std::ifstream in(saveDir_ / "SUPPORT.LOG", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // Searched in the raw bytes. The second byte of a Big5 character is 0x40 or higher, so a 0x0D
    // here can't be half of a character.
    EXPECT_EQ(s.str().find('\r'), std::string::npos);
    const auto lines = Lines();
    // Fatal on failure, because lines[0] and back() below would be undefined on an empty list.
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "感謝您惠購『Orvane Tessaly』。");
    EXPECT_EQ(lines.back(), " ");
    EXPECT_TRUE(Has("無法取得VSndStr.dll : Version"));
    EXPECT_TRUE(Has("tessaly : Version 1.0.0.0 "));
    EXPECT_TRUE(Has("MEMORY : 2047M"));
    EXPECT_TRUE(Has("KINDCPU:Pentium 4"));
    EXPECT_TRUE(Has("5123.456MHz"));  // above 4,294 MHz, nothing wraps
    EXPECT_TRUE(Has("★   800× 600 High Color"));
    EXPECT_TRUE(Has("     800× 600 True Color(24bit)"));
    EXPECT_TRUE(Has("#DeviveName"));
}

// A failure met in play goes at the end of the log of this start, or into a
// log of its own when the start wrote none; never without the save folder.
TEST_F(SupportLog, AFailureLineGoesAtTheEndOfTheLog) {
    EXPECT_FALSE(AppendSupportLogLine(plat::Utf8ToBig5("劇本")));
    fs::create_directories(saveDir_);
    for (const bool written : {true, false}) {
        // The second pass needs the first pass's log gone; on a first pass with no file, remove
        // just returns false.
        fs::remove(saveDir_ / "SUPPORT.LOG");
        if (written) {
            CSupportLog log;
            ASSERT_TRUE(log.bWrite(Machine()));
        }
        // Index of the first appended line: the length of the start's log, or 0 when there is
        // none.
        const size_t before = written ? Lines().size() : 0;
        ASSERT_TRUE(AppendSupportLogLine(plat::Utf8ToBig5("劇本檔案 一")));
        ASSERT_TRUE(AppendSupportLogLine(plat::Utf8ToBig5("劇本檔案 二")));
        const auto lines = Lines();
        // Exactly two more lines means each call ended its own line and added nothing else. It
        // also guards the indexing below.
        ASSERT_EQ(lines.size(), before + 2) << written;
        EXPECT_EQ(lines[before], "劇本檔案 一") << written;
        EXPECT_EQ(lines[before + 1], "劇本檔案 二") << written;
        if (written) {
            EXPECT_EQ(lines[0], "感謝您惠購『Orvane Tessaly』。");
        }
    }
}

TEST_F(SupportLog, ProcessorLinesByWhatTheProcessorTells) {
    fs::create_directories(saveDir_);
    // Each case lists whole lines that must be present; other lines aren't checked. The two "brand
    // 3" cases differ in signature alone, 0x6B1 giving Celeron and 0x6B2 Pentium 3 Xeon, so the
    // brand number by itself doesn't settle the name.
    struct Case {
        const char* what;
        void (*change)(plat::CpuInfo&);
        std::vector<std::string> present;
    } const cases[] = {
        {"x86-64", [](plat::CpuInfo& c) { c.processorType = 8664; }, {"CPU :  ???"}},
        {"no CPUID", [](plat::CpuInfo& c) { c.hasCpuid = false; }, {"CPU : Pentium ", "無法使用CPUID命令。"}},
        {"no leaf 1", [](plat::CpuInfo& c) { c.maxLeaf = 0; }, {"AuthenticAMD", "無法檢測出CPU的詳細資料。"}},
        {"brand 3",
         [](plat::CpuInfo& c) { c.brandId = 3; },
         {"KINDCPU:Celeron", "6 Family 11 Model 1 Stepping 3 BrandID"}},
        {"brand 3 other", [](plat::CpuInfo& c) { c.brandId = 3, c.signature = 0x6B2; }, {"KINDCPU:Pentium 3 Xeon"}},
        {"brand 0", [](plat::CpuInfo& c) { c.brandId = 0; }, {"KINDCPU:無法判別廠牌ID。", "沒有檢測出MMX命令。"}},
        {"mmx sse", [](plat::CpuInfo& c) { c.mmx = c.simd = true; }, {"檢測出了MMX命令。", "檢測出了SIMD 擴張命令。"}},
        {"no tsc", [](plat::CpuInfo& c) { c.tsc = false; }, {"無法使用RDTSC命令。"}},
    };
    for (const Case& c : cases) {
        // A new description for each case, so one case's change doesn't carry over into the next.
        plat::SystemInfo info = Machine();
        c.change(info.cpu);
        CSupportLog log;
        ASSERT_TRUE(log.bWrite(info));
        for (const std::string& line : c.present) EXPECT_TRUE(Has(line)) << c.what << ": " << line;
    }
}

TEST(MachineInfo, ProcessorListWithoutCpuid) {
    plat::CpuInfo cpu;
    plat::ParseCpuInfoText(
        "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
        "stepping\t: 10\ncpu MHz\t\t: 3600.123\nflags\t\t: fpu tsc mmx sse sse2\n\nprocessor\t: 1\n",
        cpu);
    EXPECT_TRUE(cpu.hasCpuid);
    EXPECT_EQ(cpu.vendor, "GenuineIntel");
    // Model 158 is 0x9E and just its low four bits, 14, are kept, which makes the signature 0x6EA.
    EXPECT_EQ(cpu.signature, (6u << 8) | (14u << 4) | 10u);
    // 3600.123 MHz in kHz, with the three decimals kept. The second processor entry has no clock
    // of its own and must not disturb the first one's values.
    EXPECT_EQ(cpu.clockKHz, 3600123u);
    EXPECT_TRUE(cpu.mmx && cpu.simd && cpu.tsc);
}

}  // namespace
