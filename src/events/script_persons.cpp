// Commands that change persons, houses and places.
#include "events/script_blocks.h"
#include "events/script_commands.h"

bool bRunPersonPlaceCommand(ScriptBlockContext& context, const uint8_t* command, const uint8_t* end,
                            uint32_t& length) {
    (void)context;
    (void)command;
    (void)end;
    length = 0;
    return false;
}
