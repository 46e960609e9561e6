// The staging commands that set the mood of a scene: its music, effects and
// ambient loops, waits for the player, the scene's controls and persons,
// travel and the game screens a script opens.
#include "events/event_files.h"
#include "events/event_manager.h"
#include "events/references.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "events/script_pictures.h"
#include "events/script_player.h"
#include "persons/person_card_window.h"
#include "persons/registry_scenes.h"
#include "ui/animation_timers.h"
#include "info/order_window.h"
#include "melee/fight_tutorial.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "world/ids.h"
#include "worldmap/status_panel.h"

namespace {

constexpr int kFade = 1000;
constexpr int kEffectChannel = 4;
constexpr int kLoopChannel = 5;
constexpr int kAmbient = 7;
constexpr int kResumeAmbient = 511;

EventScriptPlayer& ScriptStagingPlayer() { return *GetEventScriptPlayer(); }

// The ambient loop that the walk paused plays again.
void ResumeAmbient() {
    EventScriptPlayer::RunState run = ScriptStagingPlayer().GetRunState();
    if (run.pausedChannel7Sound == -1) return;
    g_GameSound.PlaySE(run.pausedChannel7Sound, 0, kAmbient, 1);
    run.pausedChannel7Sound = -1;
    ScriptStagingPlayer().SetRunState(run);
}

void Music(int n) {
    if (n < 33) g_GameSound.SwitchBGM(n, 1, kFade);
    else if (n == 62) g_GameSound.SwitchBGM(ScriptStagingPlayer().GetSceneMusic(), 1, kFade);
    else if (n == 63) g_GameSound.StopBGM(kFade);
}

// 62: the game screens a script opens: the fight, the screens of the
// running scene (2..17, by the scene's own numbers), the window of the order
// just given and the lesson; 19 points at the status panel's order button.
void OpenGameScreen(int n) {
    static constexpr int kSceneScreens[16] = {0, 1, 2, 3, 7, 8, 10, 9, 11, 12, 13, 14, 15, 4, 5, 16};
    const int timer = IsUiTimerOn();
    if (n == 0 || n == 1 || n == 22) SetUiTimer(1);
    if (n == 0) RunFightTutorial();
    else if (n >= 2 && n <= 17) g_Navigator.SceneScriptCommand(kSceneScreens[n - 2]);
    else if (n == 19) FlashStatusPanelOrderButton();
    else if (n == 20) ShowCurrentOrderWindow();
    else if (n == 22) PlayTenPersonScene();
    if ((n == 0 || n == 1 || n == 22) && !timer) SetUiTimer(0);
}

void (*g_screenOpener)(int) = OpenGameScreen;

}  // namespace

void SetScriptScreenOpener(void (*open)(int screen)) { g_screenOpener = open ? open : OpenGameScreen; }

bool bRunStagingCommand(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end, uint32_t& length) {
    (void)context;
    (void)end;
    const uint32_t w = EventWordAt(c);
    const int op = static_cast<int>(w & 0xFF);
    switch (op) {
    case 33: Music(static_cast<int>((w >> 8) & 0x3F)); break;
    case 34:
    case 35: {
        const int n = static_cast<int>((w >> 8) & 0x1FF);
        if (n == kResumeAmbient) {
            ResumeAmbient();
        } else if (op == 34) {
            g_GameSound.PlaySE(n, 0, kEffectChannel, 0);
        } else {
            g_GameSound.PlaySE(n, 0, kLoopChannel, 1);
            EventScriptPlayer::RunState run = ScriptStagingPlayer().GetRunState();
            run.channel5Sound = n;  // stopped when the walk ends
            ScriptStagingPlayer().SetRunState(run);
        }
        break;
    }
    case 36:
        if (((w >> 8) & 0x1FF) != kResumeAmbient) g_GameSound.StopSE(kLoopChannel, 20);
        break;
    case 37: GetEventTalk().Wait(static_cast<int32_t>(w) >> 8); break;
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45: return bRunPictureCommand(w, c, end, length);
    case 62: g_screenOpener(static_cast<int32_t>(w) >> 8); break;
    case 81: {
        const int place = ResolvePlaceRef(static_cast<int>((w >> 8) & 0x1FF));
        if (!bIsValidPlaceId(place)) break;
        if (w & 1u << 17) {
            g_Navigator.GoToPlace(place);
            g_Shell.RequestSceneJump(39);
        } else {
            g_Navigator.RequestWorldMapTo(place, 0);
        }
        break;
    }
    case 84: g_Navigator.SceneRemovePerson(ResolvePersonRef(static_cast<int>((w >> 8) & 0x7FF))); break;
    case 92: g_Navigator.ShowSceneControls((w >> 8) & 1); break;
    default: return false;
    }
    length = 4;
    return true;
}
