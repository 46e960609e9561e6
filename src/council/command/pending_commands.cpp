// The commands of the room whose own rules come later: each says nothing and
// changes nothing. The availability still decides which can be chosen.
#include "council/command/command_room.h"

void CCommandRoomScene::GiveAttackInstructions() {}
void CCommandRoomScene::CommissionOtherFaction() {}
void CCommandRoomScene::PromoteRetainers() {}
void CCommandRoomScene::DismissRetainer(int) {}
void CCommandRoomScene::AppointHolder(int) {}
void CCommandRoomScene::ReturnCastle() {}

// Which personnel entries can be chosen: none yet, so the submenu says so.
void CCommandRoomScene::UpdatePersonnelAvailability(uint32_t enabled[kPersonnelEntries]) {
    for (int i = 0; i < kPersonnelEntries; ++i) enabled[i] = 0;
}
