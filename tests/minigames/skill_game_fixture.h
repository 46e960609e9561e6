// A skill game on the sample screen: the game played (not skipped), no
// options, person 2 as the protagonist with his faces.
#pragma once

#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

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
