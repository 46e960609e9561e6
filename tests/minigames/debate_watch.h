// Plays a debate on the headless screen by looking at it: each turn the
// protagonist's first card left, the talks between moved on by a click aside.
#pragma once

#include "minigames/debate_game.h"
#include "platform/headless/headless.h"
#include "tests/minigames/scene_watch.h"
#include "tests/minigames/skill_game_clicks.h"

#include <gtest/gtest.h>

#include <string>

namespace watch {

// From a second on, whenever the last lines have run; counts the cards played
// in `played` and captures `name` once, on the card played in round `round`
// (`shot` then holds). Both counters must outlive the game.
inline void PlayDebateCardByCard(int& played, bool& shot, const std::string& name, int round) {
    Watch(plat::headless::Now() + 1000, [&played, &shot, name, round]() {
        if (!plat::headless::ScriptDone()) return true;
        const uint64_t now = plat::headless::Now();
        CDebateScene* s = OnScreen<CDebateScene>();
        const int i = s ? clicks::DebateCardToPlay(*s) : -1;
        Lines l;
        if (i < 0) {
            l.Click(now + 100, CPoint{760, 580});
        } else {
            l.Click(now + 100, clicks::DebateCard(i, s->start.cards));
            if (!shot && s->round == round) {
                l.Capture(now + 300, name);
                shot = true;
            }
            ++played;
        }
        plat::headless::ScriptError error;
        EXPECT_TRUE(plat::headless::LoadScript(l.Text(), &error)) << error.line << ": " << error.reason;
        return true;
    });
}

}  // namespace watch
