// The name entry of a band or house founded by a breakaway from the command
// room; a test may answer it.
#pragma once

#include <cstdint>

// Fills the name and its reading (each cleared before) for the faction kind;
// the widths are the kind's stored widths.
using BreakawayNameEntry = void (*)(int factionKind, char* name, char* reading);
// Null goes back to the name entry dialogs.
void SetBreakawayNameEntry(BreakawayNameEntry entry);
// 1 when the name equals that of any of the 120 organisations.
int IsOrganisationNameTaken(const char* name);
