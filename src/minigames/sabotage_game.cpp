#include "minigames/sabotage_game.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_game_screen.h"
#include "minigames/mini_games.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>

namespace {

RumourGameCall g_lastRumourGame;

constexpr int kMight = 1;
constexpr int kIntellect = 3;
constexpr int kStratagem = 7;

// Rows of the layouts, written out as they stand.
constexpr uint8_t kLayouts[5][kSabotageRows * kSabotageColumns] = {
    {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0,  //
     0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0},
    {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0},
    {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 0,  //
     1, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
     0, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 0,  //
     0, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 0,  //
     0, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 0,  //
     1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1},
    {1, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 1,  //
     1, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 1,  //
     1, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 1,  //
     1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1,  //
     1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1},
};

// Speed x 100 by broken blocks, ten to a step.
constexpr int kSpeedTable[10] = {1000, 1100, 1200, 1300, 1400, 1500, 1650, 1800, 1950, 2100};

}  // namespace

const uint8_t* GetSabotageLayout(int level) { return kLayouts[std::clamp(level, 0, 4)]; }

int SabotageBlockCount(int level) {
    const uint8_t* layout = GetSabotageLayout(level);
    return static_cast<int>(std::count_if(layout, layout + kSabotageRows * kSabotageColumns, [](uint8_t v) { return v != 0; }));
}

int SabotageLayoutLevel(int level, int stratagem) {
    if (level >= 0 && level <= 5) return std::min(level, 4);
    return stratagem < 5 ? std::max(stratagem, 0) : 4;
}

int SabotagePaddleSegments(int abilitySum) { return 4 + std::min(6, std::max(abilitySum, 0) / 40); }

int SabotageSpeed(int broken, int speed) {
    if (broken < 1) return speed;
    const int index = (broken - 1) / 10;
    if (index >= 10) return speed;
    return std::min(kSpeedTable[index] / 100, 15);
}

double SabotagePaddleAngle(double angle, int d, int segments) {
    const double w = 24.0 * segments;
    const double p = (w / 2 - d) * 180.0 / w;
    const double x = (angle < 270) == (d < 0) ? 360 - angle : angle - 180;
    double a = (70 * p + 30 * x) * 0.01;
    a = std::clamp(a, 30.0, 150.0);
    if (a > 80 && a < 90) a = 80;
    if (a >= 90 && a < 100) a = 100;
    return a;
}

int SabotageSeconds(int abilitySum, int level) { return (abilitySum + 40) / 4 + 2 * (5 * level + 10); }

int SabotageAutomaticScore(int abilitySum, int stratagem) {
    const int first = Rand(static_cast<uint16_t>(abilitySum / 4 + 1));
    const int second = Rand(static_cast<uint16_t>(5 * stratagem));
    return std::min(95, first + second + abilitySum / 8 + 10 * stratagem + 1);
}

int PlayRumourGame(int target, int mode, int theme) {
    g_lastRumourGame = {target, mode, theme};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    if (bIsMiniGameAutomatic(0, mode)) {
        const CPerson& me = GetAnyPersonById(GetProtagonistId());
        TalkText(g_MessageText.GetText(1319), nullptr);
        return SabotageAutomaticScore(me.nGetAbility(kMight) + me.nGetAbility(kIntellect), me.GetSkillLevel(kStratagem));
    }
    return RunMiniGameEntry(1);
}

RumourGameCall GetLastRumourGame() { return g_lastRumourGame; }
