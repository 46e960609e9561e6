// A new sample game through its real screens: the title, the title menu,
// the scenario list, the five recommended stories, the person's sheet, the
// abilities and the settings, then the first pass at home; saved, quit,
// loaded again and saved once more.
#include "tests/e2e/run_fixture.h"

namespace {

class NewGameRun : public e2e::HeadlessRun {
protected:
    std::string Captures() const { return std::string(TESSALY_BIN_DIR) + "/../captures/new-game"; }
    bool Shot(const std::string& name, e2e::Picture& p) const {
        return e2e::ReadPng(Captures() + "/" + name + ".png", p);
    }
    e2e::fs::path Save(int slot) const {
        return dir_ / ("home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SaveDat" + std::to_string(slot) + ".QZR");
    }
};

// Whether the talk window's paper is at (x, y) of a picture.
bool Paper(const e2e::Picture& p, int x, int y) {
    const uint32_t c = p.At(x, y);
    return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 170;
}

// Whether most of a rectangle differs between two pictures.
int CountDiffering(const e2e::Picture& a, const e2e::Picture& b, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; y += 4)
        for (int x = x0; x < x0 + w; x += 4) n += a.At(x, y) != b.At(x, y);
    return n;
}

TEST_F(NewGameRun, TheNewGameScreensLeadToTheFirstSceneAtHome) {
    e2e::fs::create_directories(Captures());
    int at = 0;
    std::string script = e2e::NewGameScript(at, true);
    // The opening's narration, its question (yes) and the greeting at home.
    script += std::to_string(at) + " capture opening\n";
    script += e2e::ClickAt(at + 500, 300, 300) + std::to_string(at + 2500) + " key 13\n";
    at += 4500;
    for (int i = 0; i < 4; ++i, at += 2000) script += e2e::ClickAt(at, 300, 300);
    script += std::to_string(at) + " capture home\n";
    // Saved to slot 0 through the status panel's system button: "儲存", the
    // slot, yes to the question and the word that it was saved.
    at += 500;
    script += e2e::ClickAt(at, 741, 28) + e2e::ClickAt(at + 1500, 640, 117) + e2e::ClickAt(at + 3000, 140, 140);
    script += e2e::ClickAt(at + 6000, 138, 138) + e2e::ClickAt(at + 8000, 400, 450);
    // "結束", then "結束Orvane Tessaly" in the leave menu and yes.
    script += e2e::ClickAt(at + 10000, 741, 28) + e2e::ClickAt(at + 11000, 664, 277);
    script += e2e::ClickAt(at + 12500, 676, 390) + std::to_string(at + 14000) + " key 13\n";
    EXPECT_EQ(Run(script, "--capture-dir '" + Captures() + "'"), 1) << errors_;

    e2e::Picture title, menu, list, stories, person, abilities, settings, newLife, opening, home;
    ASSERT_TRUE(Shot("title", title)) << errors_;
    ASSERT_TRUE(Shot("title-menu", menu));
    ASSERT_TRUE(Shot("scenario-list", list));
    ASSERT_TRUE(Shot("recommended", stories));
    ASSERT_TRUE(Shot("story-person", person));
    ASSERT_TRUE(Shot("abilities", abilities));
    ASSERT_TRUE(Shot("settings", settings));
    ASSERT_TRUE(Shot("new-life", newLife));
    ASSERT_TRUE(Shot("opening", opening));
    ASSERT_TRUE(Shot("home", home));
    // The new life's greeting, and the scene's talk after it, each on the
    // talk window's paper.
    EXPECT_TRUE(Paper(newLife, 400, 450));
    EXPECT_TRUE(Paper(opening, 400, 450));
    // Each screen is a new picture: the list's preview, the five story
    // panels, the settings sheet and the scene at home differ from the screen
    // before them.
    EXPECT_GT(CountDiffering(menu, list, 40, 100, 400, 300), 300);
    for (int k = 0; k < 5; ++k) EXPECT_GT(CountDiffering(list, stories, 64, 64 + 94 * k, 672, 92), 400) << k;
    EXPECT_GT(CountDiffering(stories, settings, 120, 80, 560, 440), 1000);
    // The chosen story's person shows in the person window: its header,
    // portrait and details over the story panels, its "決定" at (702, 494).
    EXPECT_GT(CountDiffering(stories, person, 32, 12, 700, 560), 2000);
    EXPECT_GT(CountDiffering(stories, person, 702, 494, 96, 40), 100);
    EXPECT_GT(CountDiffering(settings, home, 0, 100, 800, 400), 1000);
    ASSERT_TRUE(e2e::fs::exists(Save(0)));

    // The second run: the title, "接下去玩", slot 0 and yes; the first scene
    // of the loaded game; saved to slot 1 (the panel beside slot 0) and left.
    std::string load = e2e::ClickAt(4000, 400, 300) + e2e::ClickAt(5500, 403, 303) + e2e::ClickAt(7000, 140, 140) +
                       e2e::ClickAt(8000, 138, 138) + "12000 capture loaded\n";
    load += e2e::ClickAt(12500, 741, 28) + e2e::ClickAt(14000, 640, 117) + e2e::ClickAt(15500, 400, 140);
    load += e2e::ClickAt(18500, 398, 138) + e2e::ClickAt(20500, 400, 450);
    load += e2e::ClickAt(22500, 741, 28) + e2e::ClickAt(23500, 664, 277);
    load += e2e::ClickAt(25000, 676, 390) + "26500 key 13\n";
    EXPECT_EQ(Run(load, "--capture-dir '" + Captures() + "'"), 1) << errors_;
    e2e::Picture loaded;
    ASSERT_TRUE(Shot("loaded", loaded)) << errors_;
    // The loaded game shows the scene the first run left: the place view
    // as it was when it was saved.
    EXPECT_EQ(CountDiffering(home, loaded, 0, 0, 800, 600), 0);
    ASSERT_TRUE(e2e::fs::exists(Save(1))) << errors_;
    // The two saves differ only in the header's sum and play time and in
    // the shell's clock at the end.
    const std::string a = e2e::Slurp(Save(0)), b = e2e::Slurp(Save(1));
    ASSERT_EQ(a.size(), b.size());
    std::vector<size_t> differing;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool clock = (i >= 24 && i < 32) || (i >= a.size() - 72 && i < a.size() - 68);
        if (a[i] != b[i] && !clock) differing.push_back(i);
    }
    EXPECT_TRUE(differing.empty()) << differing.size() << " bytes differ, the first at "
                                   << (differing.empty() ? 0 : differing.front());
}

// The scenario list of a first game offers scenario 1 alone; once the
// system file has seen an ending and every milestone, it offers every sample
// scenario, one button a row.
TEST_F(NewGameRun, TheScenarioListOffersEverySampleScenarioOnceUnlocked) {
    e2e::fs::create_directories(Captures());
    const std::string toList = e2e::ClickAt(4000, 400, 300) + e2e::ClickAt(6500, 113, 186);
    EXPECT_EQ(Run(toList + "8500 capture list-first\n9000 close\n0 answer yes\n", "--capture-dir '" + Captures() + "'"),
              1)
        << errors_;
    const e2e::fs::path system = dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/savedata.qzr";
    std::string image = e2e::Slurp(system);
    ASSERT_EQ(image.size(), 24576u);
    image[879] = 1;                                     // an ending seen
    image[880] = static_cast<char>(image[880] | 0x86);  // 100, 200 and 1080 persons seen
    std::ofstream(system, std::ios::binary | std::ios::trunc) << image;
    EXPECT_EQ(Run(toList + "8500 capture list-all\n9000 close\n0 answer yes\n", "--capture-dir '" + Captures() + "'"),
              1)
        << errors_;
    e2e::Picture first, all;
    ASSERT_TRUE(Shot("list-first", first));
    ASSERT_TRUE(Shot("list-all", all));
    // Rows 1..6 (scenario buttons at (472, 80 + 56 i), 308 x 52) appear.
    for (int row = 1; row < 7; ++row) EXPECT_GT(CountDiffering(first, all, 480, 84 + 56 * row, 300, 44), 400) << row;
}

}  // namespace

namespace {

// Back to the title from a game ("結束", "返回初始畫面", yes): the question
// leaves the screen with its answer, so the next new game's person sheet and
// abilities are the same pictures as the first game's.
TEST_F(NewGameRun, TheQuestionOfGoingBackToTheTitleLeavesNothingOnTheNextNewGame) {
    const e2e::fs::path shots = dir_ / "shots";
    e2e::fs::create_directories(shots);
    // The screens from the title to the settings, each captured with a prefix.
    auto toSettings = [](int at, const std::string& prefix) {
        std::string s;
        const struct {
            int x, y;
            const char* shot;
        } steps[] = {{400, 300, nullptr},        {113, 186, nullptr},     {626, 106, nullptr}, {400, 110, nullptr},
                     {750, 514, "story-person"}, {750, 514, "abilities"}, {632, 436, nullptr}};
        for (const auto& step : steps) {
            if (step.shot) s += std::to_string(at - 200) + " capture " + prefix + step.shot + "\n";
            s += e2e::ClickAt(at, step.x, step.y);
            at += 2500;
        }
        return s;
    };
    std::string s = toSettings(4000, "first-");
    // The new life's greeting, the opening and the talk at home.
    int at = 4000 + 7 * 2500;
    s += e2e::ClickAt(at + 500, 300, 300) + e2e::ClickAt(at + 3000, 300, 300) + std::to_string(at + 5000) + " key 13\n";
    at += 7000;
    for (int i = 0; i < 4; ++i, at += 2000) s += e2e::ClickAt(at, 300, 300);
    s += std::to_string(at) + " capture home\n";
    at += 500;
    // "結束", "返回初始畫面", the question captured, yes.
    s += e2e::ClickAt(at, 741, 28) + e2e::ClickAt(at + 1000, 664, 277) + e2e::ClickAt(at + 2000, 676, 366);
    s += std::to_string(at + 3000) + " capture asked\n" + std::to_string(at + 3200) + " key 13\n";
    at += 7000;
    s += toSettings(at, "second-");
    s += std::to_string(at + 7 * 2500 + 500) + " close\n";
    Run(s, "--capture-dir '" + shots.string() + "'");
    e2e::Picture home, asked, first, second;
    ASSERT_TRUE(e2e::ReadPng(shots / "home.png", home)) << errors_;
    ASSERT_TRUE(e2e::ReadPng(shots / "asked.png", asked)) << errors_;
    // The question's box stood over the scene at home.
    EXPECT_GT(CountDiffering(home, asked, 290, 420, 220, 50), 200);
    for (const char* name : {"story-person", "abilities"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(e2e::ReadPng(shots / (std::string("first-") + name + ".png"), first)) << errors_;
        ASSERT_TRUE(e2e::ReadPng(shots / (std::string("second-") + name + ".png"), second)) << errors_;
        EXPECT_EQ(CountDiffering(first, second, 0, 380, 800, 200), 0);
    }
}

}  // namespace
