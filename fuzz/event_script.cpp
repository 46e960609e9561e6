// Runs arbitrary bytes as an event's script record: the block runner, the
// flow commands, the talk, menu and id-list commands and the person commands
// over a loaded sample-free world. The talk answers from the input's first
// byte instead of waiting for a player, the game screens a script opens are
// only noted, fights end at once in a win and mini-games with a fixed score
// (no screen plays inside the harness), and a posted shell
// request is cleared after each run so that every input runs from the same
// state.
#include "events/event_manager.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "melee/fight_party.h"
#include "minigames/mini_games.h"
#include "shell/game_shell.h"
#include "world/player.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class SilentTalk : public CEventTalk {
public:
    void Begin() override { open = true; }
    void End() override { open = false; }
    bool bIsOpen() override { return open; }
    void ShowPortraitPart(int) override {}
    void Say(int, const char*, int) override {}
    int AskYesNo(int, const char*) override { return answer & 1; }
    void Narrate(const char*, int) override {}
    int AskYesNoNarrated(const char*) override { return answer & 1; }
    int Menu(const char* const*, int count) override { return count ? static_cast<int>(answer % (count + 1)) - 1 : -1; }
    void ShowMessage(int, uint32_t, int) override {}
    void ShowTextMessage(uint32_t) override {}
    int AskMenuMessage(const char* const*, int count, int, uint32_t) override { return count ? 0 : -1; }
    void Wait(int) override {}
    void GrantEntry(int entry) override { GrantCatalogueEntry(entry, 0); }
    int32_t AskNumber(int32_t minimum, int32_t, int32_t, const char*, const char*) override {
        return answer & 2 ? -1 : minimum;
    }
    bool open = false;
    uint8_t answer = 0;
};

// The screens asked for; a number no screen has is noted all the same.
int g_screensOpened = 0;
void NoteScreen(int) { ++g_screensOpened; }

// No window answers here: a loop that never ends is ended as a quit would.
int g_passes = 0;
void CountPass() {
    if (++g_passes >= 1000) g_Shell.RequestLeave(3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentTalk talk;
    static bool ready = [] {
        SetEventTalk(&talk);
        SetScriptLoopPump(CountPass);
        SetScriptScreenOpener(NoteScreen);
        SetFixedPartyFightResult(0);
        SetFixedMiniGameScore(50);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    talk.answer = data[0];
    g_passes = 0;
    // The record as the script reader hands it over: whole words.
    std::vector<uint8_t> record(data + 1, data + size);
    record.resize((record.size() + 3) & ~size_t{3});
    ClearScriptEventEnd();
    ScriptBlockContext block;
    RunScriptBlock(block, record.data(), record.data() + record.size());
    if (GetScriptBlockDepth() != 0) std::abort();
    ClearScriptEventEnd();
    g_Shell.ClearRequest();
    return 0;
}
