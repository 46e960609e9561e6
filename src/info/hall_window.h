// The martial-arts hall window: the protagonist's hall, its size, disciples,
// assistant masters and standing.
#pragma once

#include <cstdint>

void ShowSectWindow(uint32_t z);
