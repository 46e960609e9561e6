#include "info/hall_window.h"

void ShowSectWindow(uint32_t) {}
