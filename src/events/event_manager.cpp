#include "events/event_manager.h"

#include "shell/game_shell.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"

EventManager g_EventManager;
CFile g_EventTraceFile;

EventManager* GetEventManager() { return &g_EventManager; }
EventDatabase* GetEventDatabase() { return &g_EventManager; }
EventScriptPlayer* GetEventScriptPlayer() { return &g_EventManager; }

EventManager::~EventManager() = default;

void EventManager::Init() {
    m_scriptFile = std::make_unique<CEventScriptFile>();
    m_initialised = true;
}

void EventManager::Shutdown() {
    if (m_scriptFile) m_scriptFile->Close();
    m_scriptFile.reset();
    Clear();
    m_initialised = false;
}

int EventManager::FindDoneBitOwner(int protagonist) {
    CEventPerson& p = GetPerson(protagonist);
    const int faction = p.GetFactionId();
    if (faction < 0 || faction >= FACTION_NO) return PERSON_NONE;
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE: {
        const int force = p.GetForceIndex();
        return bIsForceIdInRange(force) ? GetForceTable().GetForce(force).GetHeadId() : PERSON_NONE;
    }
    case FACTION_KIND_MERCHANT_HOUSE: return p.GetMerchantHouseIndex();
    case FACTION_KIND_MOUNTAIN_BAND: return p.GetMountainBandIndex();
    case FACTION_KIND_WATER_BAND: return p.GetWaterBandIndex();
    default: return PERSON_NONE;
    }
}

void EventManager::StartGame(int protagonist, int scenario) {
    (void)scenario;  // the shell's scenario number decides
    m_closingDeferred = 0;
    m_firing = 0;
    if (m_scriptFile) m_scriptFile->Close();
    Build(protagonist, FindDoneBitOwner(protagonist), g_Shell.nGetScenario());
}

int EventManager::bSave(CSaveFile* stream) { return EventDatabase::bSave(stream); }

int EventManager::bLoad(CSaveFile* stream) {
    if (m_scriptFile) m_scriptFile->Close();
    return EventDatabase::bLoad(stream);
}
