// What the map does when a newly formed army sets out: its departure scene,
// the arrangement of its supply and the announcement of its targets. For now
// the map is only refreshed, the army keeps the provisions planned when it
// was raised and nothing is announced.
#pragma once

struct ArmyTroopRecord;
struct ArmyOrder;

void ShowArmyDeparture(int place, int army, const ArmyTroopRecord& troops, const ArmyOrder& order);
void ArrangeArmySupply(int leader, int army);
void AnnounceArmyTargets(int leader, int army);
