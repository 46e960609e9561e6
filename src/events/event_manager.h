// The event manager: the event system's one object. Its start-up and shut-down
// are virtual; the event-script files are not read yet.
#pragma once

#include "engine/file.h"

class CSaveFile;

class EventManager {
public:
    virtual ~EventManager() = default;
    // Initialises the event system at start-up.
    virtual void Init() { m_initialised = true; }
    // Releases the script player, the reader and the event data at shut-down;
    // safe when never initialised.
    virtual void Shutdown() { m_initialised = false; }
    bool IsInitialised() const { return m_initialised; }
    // The event manager's body in a save game, after the navigator's block.
    // Until the event database exists it is a fixed block with its marker.
    virtual int bSave(CSaveFile* file);
    // 0 (nothing taken) when the block is short or its marker is wrong.
    virtual int bLoad(CSaveFile* file);

private:
    bool m_initialised = false;
};

extern EventManager g_EventManager;
EventManager* GetEventManager();

// The event trace log; closed until tracing is switched on.
extern CFile g_EventTraceFile;
