// The debate on the sample screen: five rounds played by clicking cards end
// with the score of the final totals; a protagonist who never plays loses on
// time; a negative total is printed with the full-width minus.
#include "minigames/debate_game.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "platform/headless/headless.h"
#include "tests/minigames/debate_watch.h"
#include "tests/minigames/scene_watch.h"
#include "tests/minigames/skill_game_clicks.h"
#include "tests/minigames/skill_game_fixture.h"
#include "ui/text_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class DebateGame : public SkillGameScreenTest<4> {
protected:
    void SetUp() override {
        SkillGameScreenTest<4>::SetUp();
        g_Shell.SetSkipMiniGameHelp(1);
    }
    void TearDown() override {
        g_Shell.SetSkipMiniGameHelp(0);
        SkillGameScreenTest<4>::TearDown();
    }
};

TEST_F(DebateGame, FiveRoundsOfClickedCardsScoreTheFinalTotals) {
    // Level 0: ten cards in two columns from (610, 168), 64 apart.
    std::string script = At(9000) + "capture debate-round\n";
    uint64_t t = 3000;
    for (int pass = 0; pass < 8; ++pass)
        for (int i = 0; i < 10; ++i, t += 350) {
            const CPoint card = clicks::DebateCard(i, 10);
            script += Click(t, card.x, card.y);
        }
    for (uint64_t end = t; end < t + 8000; end += 400) script += Click(end, 760, 580);
    Script(script);
    SetRandomSeed(31);
    const int score = PlayDebateGame(635, 4, 1101, 144);
    const DebateRunRecord run = GetLastDebateRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.cards, 10);
    EXPECT_EQ(run.rounds, 5);
    EXPECT_EQ(run.timedOut, 0);
    // Every difference moves both totals: they keep their sum of 20.
    EXPECT_EQ(run.playerTotal + run.opponentTotal, 20);
    const DebateOutcome expected = ScoreDebate(run.playerTotal, run.opponentTotal, 0);
    EXPECT_EQ(score, expected.score);
    EXPECT_EQ(run.sound, expected.sound);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 4 mode 4 level 0 score " + std::to_string(score)), 1);
}

TEST_F(DebateGame, AJobsDebateAgainstTheGuardPlaysAtTheProtagonistsLevel) {
    // The public-order work's debate: person 1074, mode 0, job type 3.
    const int eloquence = GetOfficerById(2).GetSkillLevel(13);
    GetOfficerById(2).SetSkillLevel(13, 2);
    int played = 0;
    bool shot = false;
    watch::PlayDebateCardByCard(played, shot, "debate-job-round", 2);
    SetRandomSeed(19);
    const int score = PlayDebateGame(1074, 0, 1101, 3);
    plat::headless::SetBudget(UINT64_MAX, {});
    GetOfficerById(2).SetSkillLevel(13, eloquence);
    const DebateRunRecord run = GetLastDebateRun();
    EXPECT_EQ(run.level, 2);
    EXPECT_EQ(run.cards, DealDebateStart(2).cards);
    EXPECT_EQ(played, 5);
    EXPECT_EQ(run.rounds, 5);
    EXPECT_EQ(run.timedOut, 0);
    EXPECT_EQ(score, ScoreDebate(run.playerTotal, run.opponentTotal, 0).score);
    const MiniGameCall call = GetLastMiniGameCall();
    EXPECT_EQ(call.target, 1074);
    EXPECT_EQ(call.mode, 0);
    EXPECT_EQ(call.extra, 3);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 4 mode 0 level 2 score " + std::to_string(score)), 1);
    EXPECT_TRUE(shot);
}

TEST_F(DebateGame, NoCardPlayedLosesOnTime) {
    std::string script;
    for (uint64_t t = 2000; t < 60000; t += 500) script += Click(t, 760, 580);
    Script(script);
    SetRandomSeed(5);
    const int score = PlayDebateGame(635, 5, 1101, 144);
    const DebateRunRecord run = GetLastDebateRun();
    EXPECT_EQ(run.level, 1);
    EXPECT_EQ(run.cards, 11);
    EXPECT_EQ(run.rounds, 0);
    EXPECT_EQ(run.timedOut, 1);
    EXPECT_EQ(run.sound, 172);
    EXPECT_EQ(score, 1);
}

TEST_F(DebateGame, ARoundsResultReadLongerThanARoundsTimeLosesNothingOnTime) {
    // Card by card; the first round's result line is answered only after
    // 30 seconds, longer than any round's time.
    int played = 0;
    bool read = false;
    watch::Watch(plat::headless::Now() + 1000, [&played, &read]() {
        if (!plat::headless::ScriptDone()) return true;
        const uint64_t now = plat::headless::Now();
        CDebateScene* s = watch::OnScreen<CDebateScene>();
        const int i = s ? clicks::DebateCardToPlay(*s) : -1;
        watch::Lines l;
        if (i >= 0) {
            l.Click(now + 100, clicks::DebateCard(i, s->start.cards));
            ++played;
        } else if (s && played == 1 && s->playerCard >= 0 && !read) {
            l.Click(now + 30000, CPoint{760, 580});
            read = true;
        } else {
            l.Click(now + 100, CPoint{760, 580});
        }
        plat::headless::ScriptError error;
        EXPECT_TRUE(plat::headless::LoadScript(l.Text(), &error)) << error.line << ": " << error.reason;
        return true;
    });
    SetRandomSeed(31);
    PlayDebateGame(635, 4, 1101, 144);
    plat::headless::SetBudget(UINT64_MAX);  // the watch ends with the game
    ASSERT_TRUE(read);
    const DebateRunRecord run = GetLastDebateRun();
    EXPECT_EQ(run.timedOut, 0);
    EXPECT_EQ(run.rounds, 5);
}

// Whether face `fa` of button a and face `fb` of button b show the same pixels.
bool SameFace(const CTextButton& a, int fa, const CTextButton& b, int fb) {
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (a.faceSurface->GetPixel16(CPoint{a.w * fa + x, y}) !=
                b.faceSurface->GetPixel16(CPoint{b.w * fb + x, y}))
                return false;
    return true;
}

TEST_F(DebateGame, ACardsPressedFaceKeepsThePlainValueColourAndOnlyTheHoverFaceLightsUp) {
    SetRandomSeed(3);
    CDebateScene scene;
    scene.SetUp(635, 4, 1101, 144);
    const CTextButton* card = scene.buttons[0];
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->faceSurface, nullptr);
    static const char* const kDigits[9] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};
    const char* value = Big5C(kDigits[scene.row.value[0] - 1]);
    // Buttons of the same picture and value through the shared code: the
    // value plain on every face, and lit on both the pressed and the hover face.
    CTextButton* plain = CTextButton::CreateWithFaces(900, 1536, CRect(0, 0, 40, 40), 0x89061,
                                                      CaptionColours(0x1084, 0x1084), value, 0, 8, 40, 0, 1, nullptr);
    CTextButton* lit = CTextButton::CreateWithFaces(901, 1536, CRect(0, 0, 40, 40), 0x89061,
                                                    CaptionColours(0x1084, 0x4520), value, 0, 8, 40, 0, 1, nullptr);
    EXPECT_TRUE(SameFace(*card, kFaceNormal, *plain, kFaceNormal));
    EXPECT_TRUE(SameFace(*card, kFacePressed, *plain, kFacePressed));
    EXPECT_FALSE(SameFace(*card, kFacePressed, *lit, kFacePressed));
    EXPECT_TRUE(SameFace(*card, kFaceHover, *lit, kFaceHover));
    EXPECT_FALSE(SameFace(*card, kFaceHover, *plain, kFaceHover));
    EXPECT_TRUE(SameFace(*card, kFaceDisabled, *lit, kFaceDisabled));
    // The shared code itself still lights the pressed face.
    EXPECT_FALSE(SameFace(*lit, kFacePressed, *plain, kFacePressed));
    delete plain;
    delete lit;
}

TEST(DebateTotals, NegativeTotalsCarryTheFullWidthMinus) {
    struct Case {
        int total, size, signX;
        bool sign;
    } const cases[] = {{21, 21, 24, false}, {0, 0, 24, false}, {-3, 3, 24, true}, {-12, 12, 0, true}};
    for (const Case& c : cases) {
        const DebateTotalText t = FormatDebateTotal(c.total);
        EXPECT_EQ(t.size, c.size) << c.total;
        ASSERT_EQ(t.sign != nullptr, c.sign) << c.total;
        if (!c.sign) continue;
        EXPECT_EQ(t.signX, c.signX) << c.total;
        EXPECT_STREQ(t.sign, "\xA1\xD0") << c.total;
    }
}

}  // namespace
