/*
 * Starts a skill game by its number and returns that game's answer. The call is noted in g_last
 * before the game begins, so GetLastSkillGame already describes it during play.
 */
#include "minigames/skill_games.h"

#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "ui/animation_timers.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

namespace {

SkillGamePlay g_last;

}  // namespace

int PlaySkillGame(int game, int person, int mode) {
    constexpr int kNobody = 1101;
    constexpr int kSetup = 0x90;
    // A number out of range returns before the record is touched, which therefore still names the
    // last game really started.
    if (game < 0 || game > 13) return 0;
    // Game 4 is always played at mode 10, whatever was asked, and the record holds the mode used.
    g_last = {game, person, game == 4 ? 10 : mode, IsUiTimerOn()};
    switch (game) {
    case 0: return PlayRumourGame(person, mode, 0);
    case 1: return PlayFieldDevelopmentGame(person, mode);
    case 2: return PlayMineDevelopmentGame(person, mode, kNobody);
    case 3: return PlayBoardGame(person, mode, kNobody, kSetup);
    case 4: return PlayDebateGame(person, 10, kNobody, kSetup);
    // 0x90 is 144, above the job types 0 to 141, so the search is not scored as a job.
    case 5: return PlaySearchGame(person, mode, kSetup);
    case 6: return PlayMemoryGame(person, mode, kNobody);
    case 7: return PlayMedicineGame(person, mode, kNobody);
    case 8: return PlayTilePairGame(person, mode, kNobody);
    case 9: return PlayShootingGame(person, mode, kNobody);
    case 10: return PlayArcheryGame(person, mode, kNobody);
    case 11: return PlayArithmeticGame(person, mode, kNobody);
    case 12: return PlayColourGridGame(person, mode, kNobody);
    default: return PlayTimedGoalGame(person, mode, kNobody);
    }
}

SkillGamePlay GetLastSkillGame() { return g_last; }
