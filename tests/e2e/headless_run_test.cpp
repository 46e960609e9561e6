// Whole runs of tessaly-headless: a scripted run with captures, and the exit
// codes of a bad script and of a run out of time.
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    }
};

bool ReadPng(const fs::path& file, Picture& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr)) return false;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    return true;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HeadlessRun : public testing::Test {
protected:
    void SetUp() override {
        dir_ = testdir::Fresh("e2e");
        fs::create_directories(dir_ / "home");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program on `script` with a home folder of its own; returns the
    // exit code and keeps what it wrote to stderr in `errors_`.
    int Run(const std::string& script, const std::string& options = "") {
        std::ofstream(dir_ / "run.script") << script;
        std::string cmd = "HOME='" + (dir_ / "home").string() + "' XDG_CONFIG_HOME= XDG_DOCUMENTS_DIR= '" +
                          std::string(TESSALY_BIN_DIR) + "/tessaly-headless' --script '" +
                          (dir_ / "run.script").string() + "' " + options + " 2>'" + (dir_ / "stderr").string() +
                          "' >/dev/null";
        int status = std::system(cmd.c_str());
        errors_ = Slurp(dir_ / "stderr");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
    std::string errors_;
};

TEST_F(HeadlessRun, TwoClickDemonstrationCapturesThePattern) {
    // Until the application frame takes over the entry, the program shows a
    // pattern of eight colour bars and marks the centre after the first click.
    const std::string captures = (dir_ / "shots").string();
    ASSERT_EQ(Run("0 capture start\n"
                  "100 click 400 300\n"
                  "150 capture clicked\n"
                  "200 click 10 10\n",
                  "--capture-dir '" + captures + "'"),
              0)
        << errors_;
    Picture start, clicked;
    ASSERT_TRUE(ReadPng(dir_ / "shots/start.png", start));
    ASSERT_TRUE(ReadPng(dir_ / "shots/clicked.png", clicked));
    EXPECT_EQ(start.width, 800);
    EXPECT_EQ(start.height, 600);
    const uint32_t bars[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int band = 0; band < 8; ++band) EXPECT_EQ(start.At(band * 100 + 50, 0), bars[band]) << band;
    EXPECT_EQ(start.At(450, 599), 0x000000u);            // shaded to black at the bottom
    EXPECT_EQ(start.At(30, 510), 0x848484u);             // grey squares of the chequer
    EXPECT_NE(start.At(400, 300), 0xFFFFFFu);
    EXPECT_EQ(clicked.At(400, 300), 0xFFFFFFu);          // the centre mark
    EXPECT_EQ(clicked.At(50 + 100, 0), bars[1]);
    EXPECT_EQ(Slurp(dir_ / "shots/messagebox.log"), "");  // no box was shown
}

TEST_F(HeadlessRun, MalformedScriptStopsBeforeTheRunWithExitCode2) {
    EXPECT_EQ(Run("# demo\n10 click 1 1\n20 clack 1 1\n"), 2);
    EXPECT_NE(errors_.find("run.script:3: unknown command 'clack'"), std::string::npos) << errors_;
}

TEST_F(HeadlessRun, MissingScriptOrBadOptionsEndWithExitCode2) {
    std::ofstream(dir_ / "run.script") << "";
    int status = std::system(("'" + std::string(TESSALY_BIN_DIR) + "/tessaly-headless' --script '" +
                              (dir_ / "none.script").string() + "' 2>/dev/null")
                                 .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(Run("", "--max-ms 0"), 2);
    EXPECT_EQ(Run("", "--frobnicate 1"), 2);
}

TEST_F(HeadlessRun, RunOutOfTimeStopsWithExitCode3) {
    // Nobody clicks: the program waits until the budget is spent.
    EXPECT_EQ(Run("0 move 5 5\n", "--max-ms 2000"), 3);
    EXPECT_NE(errors_.find("time budget of 2000 ms ran out"), std::string::npos) << errors_;
}

}  // namespace
