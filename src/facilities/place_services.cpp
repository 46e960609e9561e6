#include "facilities/place_services.h"

#include "engine/big5.h"
#include "events/trigger.h"
#include "persons/town_contest.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_window.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/traveller_table.h"
#include "world/world_data.h"

#include <cstdio>
#include <string>

int IsTownsfolkClass(int person) {
    if (!bIsAnyPersonId(person)) return 0;
    const int c = GetAnyPersonById(person).GetClass();
    return c == 0 || (c >= 9 && c <= 11) ? 1 : 0;
}

namespace {
// The business waits while an order moved the protagonist on or a facility
// has been asked for.
bool StillInPlaceView() {
    return g_Navigator.nextKind == SCENE_PLACE_VIEW && g_Shell.nGetDestinationCode() == DEST_PLACE_VIEW;
}
}  // namespace

// The house's business here is the town development contest it takes part
// in: started on the first place entered after the council set it up, then
// the arrival events and the town menu of a project's town.
void MerchantHouseOnArrival(int place) {
    if (StillInPlaceView()) EnterContestTown(place);
}

// Its projects once the contest's days have run out: the settlement (in the
// town of his own project or away from it) and the clean-up.
void MerchantHouseProjectsOnArrival(int place) {
    if (StillInPlaceView()) CheckContestEnd(place);
}
