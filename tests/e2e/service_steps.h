// The way a new game's protagonist (高長政, a ronin of 灣新) takes service on
// his second day, as a player would: west to the castle 峰光, turned away at
// the gate, the vassal 陳文遠 in the officers' quarter, a refused request, a
// fine sword given and a second request that is granted. Runs that start a
// career from there share these steps, under kServiceSeed: with it the vassal
// receives the stranger (a man of no class is received only by the draw).
#pragma once

#include "tests/e2e/run_fixture.h"

#include <functional>
#include <string>

namespace e2e {

inline constexpr const char* kServiceSeed = "--seed 29";

// The script from the title to the castle's place view with the new
// retainer's status panel; `shot(at, name)` gives the capture lines wanted at
// each named moment ("" for none). `at` becomes the time the castle stands.
inline std::string ServiceScript(int& at, const std::function<std::string(int, const std::string&)>& shot) {
    // The map; 峰光 west of the town, yes to going, yes to entering, and the
    // day's news on arrival clicked away.
    std::string s = ToTheMap(at);
    s += ClickAt(at + 500, 48, 348) + EnterAt(at + 2300);
    at += 6500;
    s += shot(at, "ask-enter") + EnterAt(at + 300);
    at += 2000;
    for (int i = 0; i < 4; ++i) s += EnterAt(at + 1500 * i + 200);
    at += 6000;
    // "城": openly, then "報上姓名"; the gatekeeper turns the stranger away.
    s += shot(at, "castle") + ClickAt(at + 300, 745, 520);
    at += 2000;
    s += ClickAt(at + 200, 400, 302);
    at += 1500;
    s += shot(at, "gate-stop") + EnterAt(at + 300);
    at += 1500;
    s += ClickAt(at + 200, 400, 302);
    at += 1500;
    for (int i = 0; i < 3; ++i) s += shot(at + 1200 * i, "gate-" + std::to_string(i)) + EnterAt(at + 1200 * i + 300);
    at += 4000;
    // "武將宅": 陳文遠's house in the list, "會面", his greeting.
    s += ClickAt(at + 300, 634, 520);
    at += 2000;
    s += EnterAt(at);
    at += 1500;
    s += shot(at, "quarter") + ClickAt(at + 200, 60, 158) + ClickAt(at + 700, 220, 470);
    at += 2000;
    for (int i = 0; i < 3; ++i)
        s += shot(at + 1200 * i, "greeting-" + std::to_string(i)) + EnterAt(at + 1200 * i + 300);
    at += 3700;
    // "仕官", yes: refused.
    s += shot(at, "menu") + ClickAt(at + 200, 400, 242) + shot(at + 1500, "ask") + EnterAt(at + 1700);
    at += 2500;
    for (int i = 0; i < 6; ++i) s += shot(at + 1000 * i, "refusal-" + std::to_string(i)) + EnterAt(at + 1000 * i + 200);
    at += 7000;
    // "送禮": his list of valuables, 上等刀, "決定".
    s += ClickAt(at + 200, 400, 282);
    at += 1500;
    for (int i = 0; i < 3; ++i) s += EnterAt(at + 1500 * i);
    at += 6000;
    s += shot(at - 200, "valuables") + ClickAt(at, 240, 201);
    at += 1500;
    s += shot(at, "present") + ClickAt(at + 200, 538, 378);
    at += 1500;
    for (int i = 0; i < 5; ++i) s += EnterAt(at + 1200 * i + 300);
    at += 6500;
    // "仕官" again (the gift rows are gone from the menu), yes: taken in, a
    // man of no class straight into the vassal's following.
    s += shot(at, "menu-after-gift") + ClickAt(at + 200, 400, 282) + EnterAt(at + 1700);
    at += 2500;
    for (int i = 0; i < 11; ++i)
        s += shot(at + 1000 * i, "joining-" + std::to_string(i)) + EnterAt(at + 1000 * i + 200);
    at += 12000;
    s += EnterAt(at + 200) + shot(at + 1500, "in-service");
    at += 2000;
    return s;
}

}  // namespace e2e
