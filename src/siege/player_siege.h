// The siege of the protagonist's besieged home place. Until the siege battle
// is built, starting it only records the place (the caller goes on to the
// world map as it would after the siege screen).
#pragma once

void StartPlayerSiege(int place);
// The place of the last siege started (275 none) and how many were started.
int GetLastPlayerSiegePlace();
int nCountPlayerSieges();
