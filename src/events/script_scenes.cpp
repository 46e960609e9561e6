// The commands that move the protagonist between the facilities, the place
// view and the world map while a walk runs, and the one that asks the walk to
// end at the place view.
#include "events/event_files.h"
#include "events/event_manager.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "shell/game_shell.h"
#include "world/ids.h"

namespace {

constexpr int kPlaceView = 39;
constexpr int kWorldMap = 40;

bool IsFacility(int code) { return code >= 0 && code <= 38; }

}  // namespace

bool bRunSceneCommand(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end, uint32_t& length) {
    (void)context;
    (void)end;
    const uint32_t w = EventWordAt(c);
    const int op = static_cast<int>(w & 0xFF);
    EventScriptPlayer& player = *GetEventScriptPlayer();
    const int scene = static_cast<int>((w >> 8) & 0x3F);
    switch (op) {
    case 46:
        if (scene <= 33) player.GoToScene(scene);
        break;
    case 47:
        if (IsFacility(player.GetCurrentSceneCode()) && bIsValidPlaceId(g_Shell.GetCurrentPlace()))
            player.GoToScene(kPlaceView);
        break;
    case 79: player.SetForcedDestination(scene); break;
    case 80: {
        const int current = player.GetCurrentSceneCode();
        if (IsFacility(current)) player.SetForcedDestination(kPlaceView);
        else if (current == kPlaceView) player.SetForcedDestination(kWorldMap);
        break;
    }
    case 82: player.RestartTimer(); break;
    case 83: player.SetStopRequested(); break;
    default: return false;
    }
    length = 4;
    return true;
}
