// A skill game on the sample screen: the game played (not skipped), no
// options, person 2 as the protagonist with his faces.
#pragma once

#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <cstdint>

// When a whole game is played: as the program starts, then once more after it
// has run five minutes, longer than a game's time (a game's clock starts at
// the game's start, not at the program's). Each is run with the clock moved
// on by `ranFor` ms.
struct PlayedAfter {
    const char* name;
    uint32_t ranFor;
};
inline constexpr PlayedAfter kPlayedAfter[] = {{"at the start", 0}, {"after five minutes", 300000}};

template <int Game>
class SkillGameScreenTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        g_Shell.SetOptions(0);
        g_Shell.SetMiniGamePlayed(Game, 1);
        m_protagonist = GetProtagonistId();
        g_Shell.SetProtagonistId(2);
        GetOfficerById(2).InitProtagonistFaces();
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(m_protagonist);
        g_Shell.SetOptions(0);
        g_Shell.SetMiniGamePlayed(Game, 1);
        SampleScreenTest::TearDown();
    }
    int m_protagonist = 0;
};
