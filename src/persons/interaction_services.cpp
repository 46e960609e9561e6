#include "persons/interaction_services.h"

#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"

#include <algorithm>
