// The new-field, mine, building-site, debate, colour-grid and medicine games
// played from the practice menu on seeded runs: the person chosen from the
// list, the game's picture button, "開始", the game played to its end by
// clicks on its screen (read from the board the game dealt), captures in the
// middle of play, the score in the run log, and back through the menu's
// return button and out of the person list.
#include "minigames/building_site_game.h"
#include "minigames/colour_grid_game.h"
#include "minigames/debate_game.h"
#include "minigames/field_game.h"
#include "minigames/medicine_game.h"
#include "minigames/mine_game.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "shell/minigame_practice.h"
#include "shell/system_file.h"
#include "tests/e2e/run_fixture.h"
#include "tests/minigames/scene_watch.h"
#include "tests/minigames/skill_game_clicks.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using watch::Lines;
using watch::OnScreen;
using watch::Watch;

constexpr int kPlayer = 2;

// A game of the practice menu and how it is played.
struct Game {
    const char* name;
    int button;    // the practice menu's picture button
    int number;    // the game's number in the run log
    CPoint aside;  // a click here answers a talk and does nothing on the board
};

class PracticeRun : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        m_protagonist = GetProtagonistId();
        m_options = g_Shell.nGetOptions();
        g_Shell.SetOptions(0);
        for (int id = 0; id < 800; ++id) {
            m_seen.push_back(g_SystemFile.bIsPersonSeen(id));
            g_SystemFile.SetPersonSeen(id, id == kPlayer);
        }
    }
    void TearDown() override {
        plat::headless::SetBudget(UINT64_MAX, {});
        for (int id = 0; id < 800; ++id) g_SystemFile.SetPersonSeen(id, m_seen[static_cast<size_t>(id)]);
        g_Shell.SetProtagonistId(m_protagonist);
        g_Shell.SetOptions(m_options);
        SampleScreenTest::TearDown();
    }

    static std::string Shot(const Game& g, const std::string& what) {
        return std::string("practice-") + g.name + "-" + what;
    }

    // Runs the practice: the person, the game's button and "開始" at fixed
    // times. From `playFrom` ms after "開始" on, every 500 ms while the game's
    // scene stands and the script so far is done, `play` gives the next lines
    // for the time it is asked at; when it has none, a click aside answers
    // whatever talk waits. Once the game has gone and the menu is back, its
    // return button and a right click on the person list end the practice.
    // Answers the score of the game's run log line.
    template <class Scene>
    int Practise(const Game& g, uint64_t playFrom, std::function<std::string(Scene&, uint64_t)> play) {
        const uint64_t t0 = plat::headless::Now();
        const CPoint button{17 + 128 * (g.button % 6) + 63, 72 + 128 * (g.button / 6) + 59};
        Lines s;
        s.Capture(t0 + 2900, Shot(g, "persons"));
        s.Click(t0 + 3000, CPoint{340, 135});
        s.Move(t0 + 5800, button).Capture(t0 + 5900, Shot(g, "menu")).Click(t0 + 6000, button);
        s.Capture(t0 + 8000, Shot(g, "start-choice")).Click(t0 + 8100, CPoint{button.x - 8, button.y + 6});
        Script(s.Text());
        m_played = false;
        m_back = false;
        Watch(t0 + 8100 + playFrom, [this, g, play]() {
            Scene* scene = OnScreen<Scene>();
            const uint64_t now = plat::headless::Now();
            if (scene) {
                if (!plat::headless::ScriptDone()) return true;
                std::string lines = play(*scene, now);
                if (lines.empty()) lines = Lines().Click(now + 100, g.aside).Text();
                else m_played = true;
                Script(lines);
                return true;
            }
            if (!m_played || !OnScreen<CMiniGameMenuWindow>()) return true;
            Lines back;
            back.Capture(now + 600, Shot(g, "menu-again"));
            back.Click(now + 800, CPoint{740, 570}).RightClick(now + 4000, CPoint{400, 500});
            Script(back.Text());
            m_back = true;
            return false;
        });
        RunMiniGamePractice();
        EXPECT_TRUE(m_played);
        EXPECT_TRUE(m_back);
        EXPECT_EQ(GetProtagonistId(), 1101);
        const std::regex line("minigame " + std::to_string(g.number) + " mode 10 level [0-5] score ([0-9]+)");
        int score = -1, lines = 0;
        for (const std::string& l : plat::headless::RunLog()) {
            std::smatch m;
            if (std::regex_match(l, m, line)) {
                score = std::stoi(m[1]);
                ++lines;
            }
        }
        EXPECT_EQ(lines, 1);
        return score;
    }

    // A capture of the run shows the kit's pictures: many colours on the
    // page and in the portrait at (x, y).
    static void ExpectRealContent(const std::string& name, const CPoint& portrait = CPoint{21, 19}) {
        SCOPED_TRACE(name);
        e2e::Picture p;
        ASSERT_TRUE(e2e::ReadPng(CaptureDir() + "/" + name + ".png", p));
        std::set<uint32_t> page, face;
        for (int y = 0; y < 600; y += 2)
            for (int x = 0; x < 800; x += 2) page.insert(p.At(x, y));
        for (int y = portrait.y; y < portrait.y + 80; ++y)
            for (int x = portrait.x; x < portrait.x + 80; ++x) face.insert(p.At(x, y));
        EXPECT_GT(page.size(), 100u);
        EXPECT_GT(face.size(), 20u);
    }

    int m_protagonist = 0;
    uint32_t m_options = 0;
    std::vector<int> m_seen;
    bool m_played = false;
    bool m_back = false;
};

// ------------------------------------------------------------------ new fields

const Game kFields{"fields", 2, 1, CPoint{60, 560}};

TEST_F(PracticeRun, FieldsLaidOnTheirHomesWaterTheWholeBoard) {
    SetRandomSeed(41);
    FieldRunRecord dealt;
    bool waterShot = false;
    const int score = Practise<CFieldDevelopmentScene>(kFields, 0, [&](CFieldDevelopmentScene& s, uint64_t now) {
        // The water let in: the dry tiles slide away from the top.
        if (s.watered > 0 && !waterShot) {
            waterShot = true;
            return Lines().Capture(now + 1200, Shot(kFields, "water")).Text();
        }
        if (!s.startTick || dealt.layout >= 0) return std::string();
        const int n = s.board.columns * s.board.rows;
        dealt.layout = s.deal.layout;
        Lines l;
        uint64_t t = now + 500;
        for (int i = 5; i < n; ++i, t += 700) {
            l.Click(t, clicks::FieldPlot(s.board, s.deal.home[i]));
            if (i == 8) l.Capture(t + 300, Shot(kFields, "laying"));
        }
        return l.Text();
    });
    const FieldRunRecord run = GetLastFieldRun();
    EXPECT_EQ(run.layout, dealt.layout);
    const FieldLevel lv = GetFieldLevel(run.level);
    EXPECT_EQ(run.laid, lv.columns * lv.rows - 5);
    EXPECT_EQ(run.watered, lv.columns * lv.rows);
    EXPECT_EQ(score, 100);
    EXPECT_EQ(run.score, score);
    for (const char* shot : {"laying", "water"}) ExpectRealContent(Shot(kFields, shot));
}

TEST_F(PracticeRun, FieldsEndWhenTheTimeIsUp) {
    SetRandomSeed(43);
    int laid = -1;
    uint32_t limit = 0;
    const int score = Practise<CFieldDevelopmentScene>(kFields, 0, [&](CFieldDevelopmentScene& s, uint64_t now) {
        if (!s.startTick || laid >= 0) return std::string();
        // Three tiles laid, then nothing until the time runs out.
        laid = 3;
        limit = s.timeLimit;
        Lines l;
        for (int i = 5; i < 8; ++i)
            l.Click(now + 500 + 700 * static_cast<uint64_t>(i - 5), clicks::FieldPlot(s.board, s.deal.home[i]));
        l.Capture(now + 10000, Shot(kFields, "waiting"));
        return l.Text();
    });
    const FieldRunRecord run = GetLastFieldRun();
    EXPECT_EQ(run.laid, laid);
    EXPECT_EQ(run.timeLimit, limit);
    const FieldLevel lv = GetFieldLevel(run.level);
    EXPECT_EQ(score, FieldScore(10, run.watered, lv.columns, lv.rows));
    EXPECT_LT(score, 100);
    ExpectRealContent(Shot(kFields, "waiting"));
}

// ------------------------------------------------------------------ mine

const Game kMine{"mine", 3, 2, CPoint{60, 560}};

TEST_F(PracticeRun, MineDugAlongItsVeinEndsAtTheLastNugget) {
    SetRandomSeed(47);
    int digs = -1;
    const int score = Practise<CMineDevelopmentScene>(kMine, 3500, [&](CMineDevelopmentScene& s, uint64_t now) {
        if (digs >= 0) return std::string();
        const std::vector<std::pair<int, int>> path = clicks::MineVeinToLastNugget(s.board);
        digs = static_cast<int>(path.size());
        Lines l;
        uint64_t t = now + 300;
        bool shot = false;
        for (const auto& [c, r] : path) {
            l.Click(t, clicks::MineCell(s.lv, c, r)).Click(t + 1000, kMine.aside);
            if (!shot && MineNuggetKind(s.board.At(c, r)) >= 0 && t > now + 3000) {
                l.Capture(t + 900, Shot(kMine, "nugget-hint"));
                shot = true;
            }
            t += 1500;
        }
        l.Capture(t + 300, Shot(kMine, "end"));
        return l.Text();
    });
    const MineRunRecord run = GetLastMineRun();
    ASSERT_GT(digs, 0);
    EXPECT_EQ(run.digs, digs);
    EXPECT_EQ(run.endMessage, 1440u);
    EXPECT_GT(run.triesLeft, 0);
    EXPECT_EQ(score, 100);
    EXPECT_EQ(run.score, score);
    for (const char* shot : {"nugget-hint", "end"}) ExpectRealContent(Shot(kMine, shot));
}

// ------------------------------------------------------------------ building site

const Game kBuilding{"building", 4, 3, CPoint{760, 580}};

TEST_F(PracticeRun, BuildingSiteFilledPieceByPiece) {
    SetRandomSeed(53);
    int pieces = -1;
    const int score = Practise<CBuildingSiteScene>(kBuilding, 0, [&](CBuildingSiteScene& s, uint64_t now) {
        if (!s.startTick || pieces >= 0) return std::string();
        pieces = s.pieceCount;
        Lines l;
        uint64_t t = now + 500;
        for (int i = 0; i < s.pieceCount; ++i) {
            const clicks::BuildingDrop d = clicks::FindBuildingDrop(i);
            if (d.o < 0) return std::string();
            l.Click(t, clicks::BuildingTrayPiece(i));
            t += 300;
            for (int k = 0; k < d.o; ++k, t += 300) l.RightClick(t, clicks::kBuildingTurn);
            const CPoint at = clicks::BuildingSiteCorner(d.c0, d.r0);
            if (i == 2) {
                // Held over the site where it does not fit, then where it does.
                l.Move(t, CPoint{at.x + 40 > 660 ? at.x - 40 : at.x + 40, at.y})
                    .Capture(t + 200, Shot(kBuilding, "held-nofit"));
                l.Move(t + 300, at).Capture(t + 500, Shot(kBuilding, "held-fits"));
                t += 600;
            }
            l.Click(t, at);
            t += 400;
        }
        return l.Text();
    });
    const BuildingRunRecord run = GetLastBuildingRun();
    EXPECT_GT(pieces, 0);
    EXPECT_EQ(run.pieces, pieces);
    EXPECT_EQ(run.placed, pieces);
    EXPECT_EQ(score, 100);
    EXPECT_EQ(run.score, score);
    for (const char* shot : {"held-nofit", "held-fits"}) ExpectRealContent(Shot(kBuilding, shot));
}

TEST_F(PracticeRun, BuildingSiteEndsWhenTheTimeIsUp) {
    SetRandomSeed(59);
    int placed = -1;
    const int score = Practise<CBuildingSiteScene>(kBuilding, 0, [&](CBuildingSiteScene& s, uint64_t now) {
        if (!s.startTick || placed >= 0) return std::string();
        // One piece placed, then nothing until the time runs out.
        const clicks::BuildingDrop d = clicks::FindBuildingDrop(0);
        if (d.o < 0) return std::string();
        placed = 1;
        Lines l;
        uint64_t t = now + 500;
        l.Click(t, clicks::BuildingTrayPiece(0));
        for (int k = 0; k < d.o; ++k) l.RightClick(t += 300, clicks::kBuildingTurn);
        l.Click(t + 300, clicks::BuildingSiteCorner(d.c0, d.r0));
        l.Capture(t + 3000, Shot(kBuilding, "waiting"));
        return l.Text();
    });
    const BuildingRunRecord run = GetLastBuildingRun();
    EXPECT_EQ(run.placed, placed);
    EXPECT_EQ(score, BuildingSiteScore(144, run.level, 1, run.pieces));
    EXPECT_LT(score, 100);
    ExpectRealContent(Shot(kBuilding, "waiting"));
}

// ------------------------------------------------------------------ debate

const Game kDebate{"debate", 5, 4, CPoint{760, 580}};

TEST_F(PracticeRun, DebatePlaysItsFiveRoundsCardByCard) {
    SetRandomSeed(61);
    int played = 0, sum = -1;
    bool shot = false;
    const int score = Practise<CDebateScene>(kDebate, 0, [&](CDebateScene& s, uint64_t now) {
        sum = s.start.playerTotal + s.start.opponentTotal;
        const int i = clicks::DebateCardToPlay(s);
        if (i < 0) return std::string();
        Lines l;
        l.Click(now + 100, clicks::DebateCard(i, s.start.cards));
        // The round resolved: its totals stand while the opponent talks.
        if (!shot && s.opponentCard >= 0) {
            l.Capture(now + 900, Shot(kDebate, "round-resolved"));
            shot = true;
        }
        ++played;
        return l.Text();
    });
    const DebateRunRecord run = GetLastDebateRun();
    EXPECT_EQ(played, 5);
    EXPECT_EQ(run.rounds, 5);
    EXPECT_EQ(run.timedOut, 0);
    // Every difference moves both totals: they keep their sum.
    EXPECT_EQ(run.playerTotal + run.opponentTotal, sum);
    EXPECT_EQ(score, ScoreDebate(run.playerTotal, run.opponentTotal, 0).score);
    EXPECT_TRUE(shot);
    ExpectRealContent(Shot(kDebate, "round-resolved"));
}

// ------------------------------------------------------------------ colour grid

const Game kColourGrid{"colour-grid", 13, 12, CPoint{80, 520}};

TEST_F(PracticeRun, ColourGridUndoneMoveByMoveIsSolved) {
    SetRandomSeed(67);
    std::vector<int> moves;
    const int score = Practise<CColourGridScene>(kColourGrid, 0, [&](CColourGridScene& s, uint64_t now) {
        if (moves.empty())
            for (int i = s.scrambleMoves - 1; i >= 0; --i) moves.push_back(clicks::ColourGridUndo(s.ScrambleLog()[i]));
        const size_t made = static_cast<size_t>(GetLastColourGridRun().movesMade);
        if (!s.inputActive || made >= moves.size()) return std::string();
        const CPoint arrow = clicks::ColourGridArrow(moves[made]);
        Lines l;
        l.Move(now + 100, arrow).Click(now + 400, arrow);
        if (made == 1)
            l.Capture(now + 300, Shot(kColourGrid, "arrow")).Capture(now + 650, Shot(kColourGrid, "sliding"));
        return l.Text();
    });
    const ColourGridRunRecord run = GetLastColourGridRun();
    EXPECT_EQ(run.movesMade, static_cast<int>(moves.size()));
    EXPECT_GE(run.movesAllowed, run.movesMade);
    EXPECT_EQ(run.quit, 0);
    EXPECT_EQ(score, 100);
    for (const char* shot : {"arrow", "sliding"}) ExpectRealContent(Shot(kColourGrid, shot));
}

// ------------------------------------------------------------------ medicine

const Game kMedicine{"medicine", 8, 7, CPoint{30, 560}};

TEST_F(PracticeRun, MedicineSpoiledByTooMuchAndQuit) {
    SetRandomSeed(71);
    bool given = false;
    const int score = Practise<CMedicineScene>(kMedicine, 0, [&](CMedicineScene& s, uint64_t now) {
        if (!s.running || given) return std::string();
        // A vessel holding more of a herb than a medicine needs of it.
        for (int v = 0; v < 3; ++v)
            for (int h = 0; h < s.board.herbs; ++h)
                for (int m = 0; m < s.board.medicines; ++m) {
                    if (s.board.capacity[v] <= s.board.need[m][h]) continue;
                    given = true;
                    Lines l;
                    const auto choose = [&](uint64_t at, int control) {
                        l.Move(at, clicks::MedicineControl(control)).Click(at + 200, clicks::MedicineControl(control));
                    };
                    choose(now + 500, v);
                    choose(now + 2000, 3 + h);
                    l.Move(now + 3500, clicks::MedicineControl(6 + m))
                        .Capture(now + 3600, Shot(kMedicine, "pour-arrows"));
                    l.Click(now + 3700, clicks::MedicineControl(6 + m));
                    l.Capture(now + 4500, Shot(kMedicine, "spoiled"));
                    for (uint64_t t = now + 4900; t < now + 6500; t += 500) l.Click(t, kMedicine.aside);
                    l.Click(now + 7500, clicks::kMedicineQuit);
                    return l.Text();
                }
        return std::string();
    });
    const MedicineRunRecord run = GetLastMedicineRun();
    EXPECT_TRUE(given);
    EXPECT_EQ(run.spoiled, 1);
    EXPECT_EQ(run.quit, 1);
    EXPECT_EQ(run.score, score);
    for (const char* shot : {"pour-arrows", "spoiled"}) ExpectRealContent(Shot(kMedicine, shot));
}

}  // namespace
