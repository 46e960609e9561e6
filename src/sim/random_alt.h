// The world simulation's draw from the shared generator: the seed's upper 16
// bits sign-extended, taken as an unsigned 32-bit number modulo n.
#pragma once

#include <cstdint>

// 0..n-1; draws even for n = 1; 0 without a draw for n below 1.
uint32_t RandAlt(int32_t n);
