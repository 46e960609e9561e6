// The realms of the sample world: the lords, castellans and retainers that
// realms.csv raises from the words of realm_names.csv, so that every castle
// of the scenarios starts held by an officer of a lord's force.
#pragma once

#include "tools/world_sources.h"

#include <string>

namespace kit {

// Reads realms.csv and realm_names.csv of `dir` (without realms.csv nothing
// is raised) over the places, forces and relations already in `sources`:
// adds the new forces, gives each castle of a realm's commanderies that has
// no holder one, and lists the persons raised for that in `sources.raised`.
// False with a reason when a source is wrong or a realm runs out of ids.
bool RaiseRealms(const std::string& dir, WorldSources& sources, std::string& error);

}  // namespace kit
