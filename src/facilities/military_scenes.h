// The military facilities of castles and forts: the garrisons, the fort
// halls, the training grounds and the shipyard, made for the factories.
#pragma once

#include <cstdint>

class CPlace;
class CSceneBase;

// The scene of the facility at a place of the kind (0..3), or null when it
// is not one of them.
CSceneBase* MakeMilitaryScene(int placeKind, CPlace& place, uint32_t facility);
