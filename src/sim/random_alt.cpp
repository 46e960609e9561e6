/*
 * Reduces a NextRandomAlt draw by unsigned remainder, so negative draws stay in range.
 */
#include "sim/random_alt.h"

#include "engine/base.h"

uint32_t RandAlt(int32_t n) {
    if (n < 1) return 0;
    return static_cast<uint32_t>(NextRandomAlt()) % static_cast<uint32_t>(n);
}
