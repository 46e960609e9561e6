// The memory game played from the title menu's practice against its partner,
// person 426, on a run seeded after start-up: the start menu, the
// explanation, five rows answered exactly, with one item wrong, not at all,
// exactly and exactly, and the score in the run log. The same run, in this
// process, with the tick count wrapping before the game or inside its first
// viewing, ends with the same score.
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/system_file.h"
#include "tests/e2e/run_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace {

using e2e::Picture;

// A seeded run's rows, kinds 0..5 from the left, are not pinned here: they
// follow every draw the sample world makes before the game. `SeededRows`
// reads them from the run itself, one question at a time.
using Rows = std::array<std::array<int, 7>, 5>;
enum class Answer { Exact, OneWrong, Empty };
constexpr Answer kAnswers[5] = {Answer::Exact, Answer::OneWrong, Answer::Empty, Answer::Exact, Answer::Exact};
// The chosen person's charm (105) keeps a row of seven in view this long.
constexpr int kViewMs = 4783;
const char kScoreLine[] = "minigame 6 mode 10 level 5 score 72";

class Script {
public:
    void Line(int at, const std::string& what) { text_ += std::to_string(at) + " " + what + "\n"; }
    void Click(int at, int x, int y) { text_ += e2e::ClickAt(at, x, y); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// A talk wait is answered by a click beside the cards; a question's row is
// rebuilt from the kind buttons (the mouse comes over each before its click,
// so that the scene's timer sees it) and confirmed by a short click on
// "決定" (a held button would cut the reveal short).
int Question(Script& s, int at, const std::array<int, 7>& row, Answer how) {
    s.Click(at, 600, 200);
    int t = at + 50 + kViewMs + 300;
    if (how != Answer::Empty)
        for (int i = 0; i < 7; ++i) {
            const int kind = how == Answer::OneWrong && i == 1 ? (row[i] + 1) % 6 : row[i];
            const int x = 224 + 96 * kind;
            s.Line(t, "move " + std::to_string(x) + " 414");
            s.Click(t + 100, x, 414);
            t += 400;
        }
    s.Line(t, "move 742 348");
    s.Line(t + 100, "click 742 348");
    return t + 100;
}

// Title, "迷你遊戲", the first person of the list, "排列樂器"; the start menu's
// "內容說明", its five talks and "否"; the five questions; the end; back to
// the title and "結束". With `rowShot` >= 0 the row of that question is
// captured as "row" while it stands face up.
std::string PracticeScript(const Rows& rows, int rowShot = -1) {
    Script s;
    s.Click(4000, 400, 300);
    s.Click(6500, 352, 506);
    s.Click(9500, 340, 135);
    s.Line(12200, "move 208 259");
    s.Click(12400, 208, 259);
    s.Line(14000, "capture start-menu");
    s.Click(14500, 200, 305);
    for (int i = 0; i < 5; ++i) s.Click(15000 + 400 * i, 600, 200);
    s.Line(15250, "capture explanation");
    s.Line(17000, "capture yes-no");
    s.Click(17200, 598, 238);
    s.Line(17500, "capture start-banner");
    int t = 20300;
    for (int q = 0; q < 5; ++q) {
        if (q == rowShot) s.Line(t + 2500, "capture row");
        const int end = Question(s, t, rows[q], kAnswers[q]);
        // The reveal, one item a second, and the grade bar; then the grade's talk.
        t = end + 1000 + 7000 + 600;
        s.Click(t, 600, 200);
        t += 500;
    }
    s.Line(t + 800, "capture end-banner");
    s.Click(t + 2800, 600, 200);
    s.Line(t + 3400, "capture result-talk");
    s.Click(t + 3600, 600, 200);
    s.Line(t + 6500, "capture practice-menu-after");
    s.Click(t + 7000, 740, 570);
    s.Line(t + 10000, "rclick 400 500");
    s.Click(t + 13000, 724, 533);
    s.Line(0, "answer yes");
    s.Line(22000, "capture row-face-up");
    s.Line(26883, "capture answer-half");
    s.Line(31500, "capture reveal");
    s.Line(36493, "capture grade-bar");
    return s.Text();
}

using e2e::SeenEveryoneSystemFile;

void WriteFile(const e2e::fs::path& path, const std::string& bytes) {
    e2e::fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

int CountLines(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
}

struct MemoryPracticeArea {
    int x, y, w, h;
};

size_t MemoryPracticeColours(const Picture& p, const MemoryPracticeArea& a) {
    std::set<uint32_t> seen;
    if (p.width == 0) return 0;
    for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x) seen.insert(p.At(x, y));
    return seen.size();
}

int MemoryPracticeDiffering(const Picture& a, const Picture& b, const MemoryPracticeArea& r) {
    if (a.width == 0 || b.width == 0) return -1;
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

// Plays `script` inside this test program, in a child process of its own
// whose tick count starts `startTicks` ms before it wraps to 0; captures go to
// the private home, the run log to its run.log. Returns the exit code.
int PlayInChild(const std::string& script, uint32_t startTicks) {
    const std::string home = std::getenv("HOME");
    WriteFile(e2e::fs::path(std::getenv("XDG_DOCUMENTS_DIR")) / "VOLN/Orvane Tessaly/SAVEDATA/savedata.qzr",
              SeenEveryoneSystemFile());
    WriteFile(e2e::fs::path(std::getenv("XDG_CONFIG_HOME")) / "OrvaneTessaly/settings.ini", "MovieMode=1\n");
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        plat::headless::Reset(0u - startTicks);
        plat::headless::ScriptError error;
        if (!plat::headless::LoadScript(script, &error)) _exit(2);
        plat::headless::SetStartupSeed(1);
        plat::headless::SetCaptureDir(home);
        plat::headless::SetBudget(140000, [] { _exit(3); });
        const int rc = GameEntry();
        std::ofstream out(e2e::fs::path(home) / "run.log");
        for (const std::string& line : plat::headless::RunLog()) out << line << "\n";
        out.close();
        _exit(rc);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The colour most of a picture's pixels show around (x, y): an item's own.
uint32_t ItemColour(const Picture& p, int x, int y) {
    std::map<uint32_t, int> seen;
    for (int dy = -20; dy <= 20; dy += 2)
        for (int dx = -20; dx <= 20; dx += 2) ++seen[p.At(x + dx, y + dy)];
    return std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The row a capture shows face up: each card's item matched with the kind
// buttons' under it by colour. False when a card matches no button or more
// than one.
bool ReadRow(const Picture& p, std::array<int, 7>& row) {
    if (p.width < 800 || p.height < 600) return false;
    for (int i = 0; i < 7; ++i) {
        const uint32_t card = ItemColour(p, 200 + 88 * i, 185);
        int found = -1;
        for (int k = 0; k < 6; ++k)
            if (ItemColour(p, 224 + 96 * k, 414) == card) {
                if (found >= 0) return false;
                found = k;
            }
        if (found < 0) return false;
        row[i] = found;
    }
    return true;
}

// The rows the seeded run draws. Each question is played with the rows read
// so far (its draws may follow the answers before it) and its own row read
// from a capture; empty rows when a capture cannot be read.
const std::optional<Rows>& SeededRows() {
    static const std::optional<Rows> rows = []() -> std::optional<Rows> {
        Rows r{};
        const e2e::fs::path shot = e2e::fs::path(std::getenv("HOME")) / "row.png";
        for (int q = 0; q < 5; ++q) {
            e2e::fs::remove(shot);
            Picture p;
            if (PlayInChild(PracticeScript(r, q), 0) != 1 || !e2e::ReadPng(shot, p) || !ReadRow(p, r[q]))
                return std::nullopt;
        }
        return r;
    }();
    return rows;
}

class MemoryPracticeRun : public e2e::HeadlessRun {
protected:
    std::string Captures() const { return std::string(TESSALY_BIN_DIR) + "/../captures/memory-practice"; }
    Picture Shot(const std::string& name) const {
        Picture p;
        EXPECT_TRUE(e2e::ReadPng(Captures() + "/" + name + ".png", p)) << name << "\n" << errors_;
        return p;
    }
};

TEST_F(MemoryPracticeRun, SeededPracticeScoresSeventyTwoWithEveryPartOnScreen) {
    WriteFile(dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/savedata.qzr", SeenEveryoneSystemFile());
    e2e::fs::remove_all(Captures());
    e2e::fs::create_directories(Captures());
    const std::optional<Rows>& rows = SeededRows();
    ASSERT_TRUE(rows) << "the seeded rows could not be read from the run's captures";
    EXPECT_EQ(Run(PracticeScript(*rows), "--seed 1 --max-ms 140000 --capture-dir '" + Captures() + "'"), 1) << errors_;
    EXPECT_EQ(CountLines(errors_, kScoreLine), 1) << errors_;

    const Picture menu = Shot("start-menu");
    // Every capture shows the room, both portraits and their name plates.
    for (const char* name : {"start-menu", "explanation", "start-banner", "row-face-up", "answer-half", "reveal",
                             "grade-bar", "end-banner", "result-talk"}) {
        SCOPED_TRACE(name);
        const Picture p = Shot(name);
        EXPECT_GT(MemoryPracticeColours(p, MemoryPracticeArea{0, 0, 800, 600}), 100u);
        EXPECT_GT(MemoryPracticeColours(p, MemoryPracticeArea{21, 19, 80, 80}), 20u);
        EXPECT_GT(MemoryPracticeColours(p, MemoryPracticeArea{21, 501, 80, 80}), 20u);
        EXPECT_GT(MemoryPracticeColours(p, MemoryPracticeArea{110, 14, 64, 26}), 4u);
        EXPECT_GT(MemoryPracticeColours(p, MemoryPracticeArea{110, 558, 64, 26}), 4u);
    }
    // The start menu's panel with its two items under the mouse.
    EXPECT_GT(MemoryPracticeColours(menu, MemoryPracticeArea{135, 231, 130, 100}), 20u);
    // The explanation in the partner's balloon. The room as it stands then
    // is what the later pictures are compared with.
    const Picture room = Shot("explanation");
    EXPECT_GT(MemoryPracticeDiffering(room, menu, MemoryPracticeArea{110, 40, 300, 40}), 2000);
    // The start banner half open: its middle shows, its top not yet.
    const Picture banner = Shot("start-banner");
    EXPECT_GT(MemoryPracticeDiffering(banner, room, MemoryPracticeArea{300, 280, 200, 8}), 1000);
    EXPECT_EQ(MemoryPracticeDiffering(banner, room, MemoryPracticeArea{300, 257, 200, 4}), 0);
    // The row face up; the marker of the slot to fill stands over the first.
    const Picture row = Shot("row-face-up");
    EXPECT_GT(MemoryPracticeDiffering(row, room, MemoryPracticeArea{156, 128, 616, 88}), 20000);
    EXPECT_GT(MemoryPracticeDiffering(row, room, MemoryPracticeArea{155, 237, 6, 90}), 200);
    // The answer half built: its first three items, the last slot empty.
    const Picture half = Shot("answer-half");
    EXPECT_GT(MemoryPracticeDiffering(half, room, MemoryPracticeArea{168, 250, 240, 64}), 4000);
    EXPECT_EQ(MemoryPracticeDiffering(half, room, MemoryPracticeArea{700, 250, 60, 30}), 0);
    // The reveal has turned the first card, not yet the last.
    const Picture reveal = Shot("reveal");
    EXPECT_GT(MemoryPracticeDiffering(reveal, room, MemoryPracticeArea{156, 128, 88, 88}), 2000);
    EXPECT_EQ(MemoryPracticeDiffering(reveal, room, MemoryPracticeArea{684, 128, 88, 88}), 0);
    // The grade bar has swept in from the left of the first grade's row.
    const Picture bar = Shot("grade-bar");
    EXPECT_GT(MemoryPracticeDiffering(bar, room, MemoryPracticeArea{12, 300, 12, 24}), 100);
    EXPECT_EQ(MemoryPracticeDiffering(bar, room, MemoryPracticeArea{124, 300, 16, 24}), 0);
    // The end banner stands open; the protagonist tells the score.
    EXPECT_GT(MemoryPracticeDiffering(Shot("end-banner"), room, MemoryPracticeArea{288, 256, 224, 56}), 5000);
    EXPECT_GT(MemoryPracticeDiffering(Shot("result-talk"), room, MemoryPracticeArea{110, 520, 100, 30}), 1000);
}

// The same run inside this test program, in a child process of its own: the
// tick count starts `startTicks` ms before it wraps to 0.
class MemoryPracticeWrap : public testing::TestWithParam<uint32_t> {};

TEST_P(MemoryPracticeWrap, TheWrapOfTheTickCountChangesNothing) {
    const std::optional<Rows>& rows = SeededRows();
    ASSERT_TRUE(rows) << "the seeded rows could not be read from the run's captures";
    const e2e::fs::path log = e2e::fs::path(std::getenv("HOME")) / "run.log";
    EXPECT_EQ(PlayInChild(PracticeScript(*rows), GetParam()), 1);
    EXPECT_EQ(CountLines(e2e::Slurp(log), kScoreLine), 1) << e2e::Slurp(log);
}

// Before the title screen; inside the first row's viewing (20.4 s .. 25.1 s).
INSTANTIATE_TEST_SUITE_P(StartTicks, MemoryPracticeWrap, testing::Values(2000u, 22000u));

}  // namespace
