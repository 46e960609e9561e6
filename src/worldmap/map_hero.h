// The small questions the map commands, meetings and encounters share: the
// protagonist's state and person, where he stands, and whether a request of
// the shell is pending.
#pragma once

#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

namespace maphero {

inline bool NoRequest() { return g_Shell.nGetRequestCode() == REQUEST_NONE; }
inline CProtagonist& Hero() { return GetProtagonistTable(); }
inline CPerson& HeroPerson() { return GetPersonOrTownspersonById(GetProtagonistId()); }
inline MapPoint Here() {
    MapPoint here;
    g_Navigator.GetMapPosition(here);
    return here;
}

}  // namespace maphero
