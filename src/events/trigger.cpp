#include "events/trigger.h"

int FireTrigger(const CTriggerContext& context) {
    (void)context;
    return 0;
}
