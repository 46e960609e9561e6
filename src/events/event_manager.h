// The event manager: the event system's one object. It holds the event
// database and the script player and reads the script files; the game shell
// calls it at start-up, for a new game, inside every saved game and at exit.
#pragma once

#include "engine/file.h"
#include "events/event_database.h"
#include "events/event_files.h"
#include "events/script_player.h"

#include <memory>

class CSaveFile;

class EventManager : public EventDatabase, public EventScriptPlayer {
public:
    EventManager() = default;
    ~EventManager() override;

    // Creates the script reader (closed) at start-up.
    virtual void Init();
    // Sets the database up for a new game of the protagonist.
    virtual void StartGame(int protagonist, int scenario);
    // The database's block inside a saved game; 1 when it went whole.
    int bSave(CSaveFile* stream) override;
    // Reads the block; 0 (the game as it was) when it is not whole and sound.
    int bLoad(CSaveFile* stream) override;
    // Closes and frees the reader and clears the database; safe when never
    // initialised.
    virtual void Shutdown();
    bool IsInitialised() const { return m_initialised; }

    // ---- triggers
    // Walks the trigger's events and runs those whose conditions hold; 1 when
    // one ran. Nothing runs while the shell has a request pending.
    int bFireTrigger(const CTriggerContext& context);
    // One pass over the trigger's list.
    int RunTriggerEvents(const CTriggerContext& context);
    // Tests one event (done bit, owner, chapter, conditions) and runs it;
    // `conditions` given skips the trigger-condition test.
    int TryEvent(const uint8_t* header, uint32_t size, EventFileId id, const uint8_t* conditions);
    // Loads the event's record and runs it on its own screen layer; 0 when the
    // record cannot be loaded.
    int RunEvent(EventFileId id, uint32_t record);
    // The chapter-closing pass: the freeze events of the active chapters,
    // the done-bit owners afresh, then the active chapters frozen.
    void CloseChapters();
    // Runs the closing pass now, or after the running event when a script
    // block is running.
    void RequestChapterClose();
    int IsFiring() const { return m_firing != 0 ? 1 : 0; }

    CEventScriptFile* GetScriptFile() { return m_scriptFile.get(); }
    // The owner of the done bits for the protagonist: his lord, his house's
    // or band's index, or 1101.
    static int FindDoneBitOwner(int protagonist);

private:
    bool m_initialised = false;
    std::unique_ptr<CEventScriptFile> m_scriptFile;
    uint32_t m_closingDeferred = 0;
    uint32_t m_firing = 0;
};

extern EventManager g_EventManager;
EventManager* GetEventManager();
EventDatabase* GetEventDatabase();
EventScriptPlayer* GetEventScriptPlayer();

// The event trace log; closed until tracing is switched on.
extern CFile g_EventTraceFile;
