// What follows the forming of a new campaign army out of a place: its
// departure on the map, the arrangement of its supply and the naming of the
// places it will pass. The army planning of the world map owns these; until
// it gives them their full form they do nothing.
#pragma once

struct ArmyTroopRecord;
struct ArmyOrder;

// The departure scene of the army just formed at the place.
void ShowArmyDeparture(int place, int army, const ArmyTroopRecord& troops, const ArmyOrder& order);
// Arranges the supply of the army just formed (the player is asked when the
// leader is the protagonist).
void ArrangeArmySupply(int leader, int army);
// Names the places the army will pass.
void AnnounceArmyTargets(int leader, int army);
