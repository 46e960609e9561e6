// The commands of the room whose own rules come later: each says nothing and
// changes nothing. The availability still decides which can be chosen.
#include "council/command/command_room.h"

void CCommandRoomScene::CommissionOtherFaction() {}
void CCommandRoomScene::MoveBase() {}
void CCommandRoomScene::RebelOrSecede() {}
int CCommandRoomScene::SeizeGuildSeat() { return 0; }
int CCommandRoomScene::CanSeizeGuildSeat() { return 0; }
void CCommandRoomScene::DevelopSpecialty() {}

