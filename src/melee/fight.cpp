#include "melee/fight.h"

#include "melee/fight_party.h"
#include "melee/fight_scene.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"
#include "ui/animation_timers.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {
int g_won = 1;
int g_healthAfter = -1;
int g_fixedResult = -1;
int g_fights = 0;
int g_lastEncounter = -1;
int g_lastParameter = 0;
int g_lastAmbient = -1;
int g_lastUiTimer = -1;
}  // namespace

int bRunFight(int encounter, int parameter, CFightParty* party) {
    ++g_fights;
    g_lastEncounter = encounter;
    g_lastParameter = parameter;
    g_lastAmbient = g_GameSound.GetChannelSE(7);
    g_lastUiTimer = IsUiTimerOn();
    if (g_healthAfter >= 0) SetProtagonistHealth(g_healthAfter);
    if (!party) return g_won;
    party->nEncounter = static_cast<uint8_t>(encounter);
    party->nParameter = static_cast<uint32_t>(parameter);
    party->nResult = static_cast<uint16_t>(g_fixedResult >= 0 ? g_fixedResult : (g_won ? 0 : 1));
    const int code = party->GetResultCode();
    party->healthAfter[0] = static_cast<uint8_t>(std::clamp(GetProtagonistTable().GetHealth(), 0, 255));
    party->healthAfter[2] = static_cast<uint8_t>(code == 0 ? 0 : 1);
    return code == 0 ? 1 : 0;
}

void RunFight(CFightParty* party) {
    if (!party) return;
    ++g_fights;
    g_lastEncounter = party->nEncounter;
    g_lastParameter = static_cast<int>(party->nParameter);
    g_lastAmbient = g_GameSound.GetChannelSE(7);
    g_lastUiTimer = IsUiTimerOn();
    if (g_fixedResult >= 0) {
        party->nResult = static_cast<uint16_t>(g_fixedResult);
    } else {
        CFightScene scene;
        if (scene.bSetUp(*party)) {
            scene.Run();
            if (g_Shell.nGetRequestCode() == REQUEST_NONE) scene.WriteBackResult(*party);
        }
        scene.Hide();
    }
    RecordLastFoughtParty(*party);
}

void SetFixedFightOutcome(int won, int healthAfter) {
    g_won = won ? 1 : 0;
    g_healthAfter = healthAfter;
}

void SetFixedPartyFightResult(int code) { g_fixedResult = code; }

int nTakeFightCount() {
    int n = g_fights;
    g_fights = 0;
    return n;
}

int GetLastFightEncounter() { return g_lastEncounter; }
int GetLastFightParameter() { return g_lastParameter; }
int GetAmbientEffectDuringLastFight() { return g_lastAmbient; }
int GetLastFightUiTimer() { return g_lastUiTimer; }
