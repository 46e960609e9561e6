#include "worldmap/status_panel.h"

CStatusPanel g_StatusPanel;
