// The least form of the bands' search for a patron's commission: until the
// commissions are written the band takes none.
#include "sim/band_thinking.h"

void SeekPatronCommission(int) {}
