#include "events/event_manager.h"

EventManager g_EventManager;
CFile g_EventTraceFile;

EventManager* GetEventManager() { return &g_EventManager; }
