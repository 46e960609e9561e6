// The input tests' fixture: containers that log what the UI manager's poll
// delivers to them, a script of input on the headless clock, and one poll.
#pragma once

#include "engine/controls.h"
#include "tests/engine/ui_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace input_test {

using Log = std::vector<std::string>;

// A container that writes what it receives into a shared log.
struct Logged : CContainer {
    Logged(Log& l, std::string n) : log(l), name(std::move(n)) {}
    void OnEvent(UiEventRecord& ev) override {
        std::string what = name + ":" + std::to_string(ev.code);
        if (ev.code == kEventLeftClick || ev.code == kEventRightClick || ev.code == kEventWheel ||
            ev.code == kEventKey || ev.code == kEventMouseEnter || ev.code == kEventMouseLeave)
            what += "=" + std::to_string(ev.result);
        if (ev.code == kEventWheel) what += "/" + std::to_string(ev.wheelSteps);
        log.push_back(what);
        last = ev;
    }
    void OnTimer() override { log.push_back(name + ":tick"); }
    Log& log;
    std::string name;
    UiEventRecord last;
};

// The entries of the log for clicks, wheel steps and keys only.
inline Log Input(const Log& log) {
    Log out;
    for (const std::string& e : log)
        for (const char* code : {":1=", ":2=", ":3=", ":4="})
            if (e.find(code) != std::string::npos) out.push_back(e);
    return out;
}

class InputTest : public UiTest {
protected:
    void Script(const std::string& text) {
        plat::headless::ScriptError err;
        ASSERT_TRUE(plat::headless::LoadScript(text, &err)) << err.line << ": " << err.reason;
    }
    void PumpUntil(uint64_t ms) {
        while (plat::headless::Now() < ms) g_App.bPumpMessage();
    }
    // Polls once with the clock past the next tick or not.
    int Poll() { return ui->PollInputKeepOrigin(ev); }
    // A container with `id`, shown on the current layer.
    std::unique_ptr<Logged> Box(const char* name, uint32_t id, uint32_t z, CRect r, int modal = 0) {
        auto c = std::make_unique<Logged>(log, name);
        c->Create(id, z, r, nullptr, modal);
        return c;
    }
    Log log;
    UiEventRecord ev;
};

}  // namespace input_test
