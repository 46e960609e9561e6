/*
 * Walks the events listed for a trigger, runs those whose tests pass, and records the done bits
 * and chapter states that later tests read. Control goes from FireTrigger through bFireTrigger to
 * RunTriggerEvents, which sets its pass between BeginRun and EndRun and hands each event to
 * TryEvent. A chapter closing requested inside a running script waits in m_closingDeferred until
 * the pass picks it up. All passes share one run state and one context, so a walk fired from
 * within an event must save and restore both.
 */
#include "events/event_manager.h"

#include "events/script_blocks.h"
#include "events/trigger_conditions.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_header.h"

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
    ReleaseWindows();
    if (m_scriptFile) m_scriptFile->Close();
    m_scriptFile.reset();
    Clear();
    m_initialised = false;
}

// The result is a person id for a force (its head) but a house or band index for the other kinds;
// PERSON_NONE covers a faction or force out of range.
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
    // Windows still held by an event of the previous game go before the new database is built.
    ReleaseWindows();
    if (m_scriptFile) m_scriptFile->Close();
    Build(protagonist, FindDoneBitOwner(protagonist), g_Shell.nGetScenario());
}

int EventManager::bSave(CSaveFile* stream) { return EventDatabase::bSave(stream); }

int EventManager::bLoad(CSaveFile* stream) {
    // The reader keeps its last file open between events. Closing it costs nothing even when the
    // load fails, since RunEvent opens the file it needs.
    if (m_scriptFile) m_scriptFile->Close();
    return EventDatabase::bLoad(stream);
}

// ------------------------------------------------------------------ firing

namespace {

bool RequestPending() { return g_Shell.nGetRequestCode() != 0; }

}  // namespace

// The walk only asks whether the class is 0: triggers 0, 1, 2 and 22 go on through their list
// after an event has changed the scene, the others stop there.
int GetTriggerClass(int trigger) {
    switch (trigger) {
    case 0:
    case 1:
    case 2:
    case 22: return 0;
    case 3:
    case 5:
    case 6:
    case 7:
    case 8: return 1;
    case 4:
    case 19:
    case 20: return 2;
    case 15:
    case 16: return 4;
    default: return 3;
    }
}

int FireTrigger(const CTriggerContext& context) {
    SetCurrentEventNumber(-1);
    return g_EventManager.bFireTrigger(context);
}

int IsEventFiring() { return g_EventManager.IsFiring(); }

void RequestChapterClose() { g_EventManager.RequestChapterClose(); }

// The running script is not cut short: inside a script block this only sets the deferred flag.
void RequestEventEnd() { RequestChapterClose(); }

int EventManager::bFireTrigger(const CTriggerContext& context) {
    if (RequestPending()) return 0;
    // A walk fired from inside a running event keeps the outer walk's flags,
    // context and run state, and gives them back when it is over. The outer
    // event goes on after the command that fired: its later commands must
    // still read its own trigger's persons and armies, and the end of its walk
    // must measure from its own start scene and close its own windows, not
    // those of the inner walk that has already ended.
    const bool nested = m_firing != 0;
    const RunState outerRun = GetRunState();
    const CTriggerContext outerContext = GetContext();
    const uint32_t outerDeferred = m_closingDeferred;
    ClearWalkFlags();
    ++m_firing;
    int result = RunTriggerEvents(context);
    if (context.nGetKind() == TRIGGER_ROOM_SHOWN) {
        // Taken before the loop because each talk pass calls BeginRun, which sets the start scene
        // anew.
        const int startCode = GetStartSceneCode();
        const int me = GetProtagonistId();
        const int spouse = bIsPersonId(me) ? GetProtagonist().GetSpouseId() : PERSON_NONE;
        // Each person present, apart from the protagonist and spouse, gets a talk pass of their
        // own, until a request, a stop or a change of scene ends the round. At destination 5 only
        // person 1063 is asked.
        for (int slot = 0; slot < 9; ++slot) {
            if (RequestPending() || GetSceneCode() != startCode || bStopRequested()) break;
            const int p = g_World.GetPresentPerson(slot);
            if (p >= PERSON_BOUND || p == me || p == spouse) continue;
            if (g_Shell.nGetDestinationCode() == 5 && p != 1063) continue;
            CTriggerContext talk;
            talk.InitPerson(TRIGGER_PERSON_TALK, p);
            if (RunTriggerEvents(talk)) result = 1;
        }
    }
    --m_firing;
    if (nested) {
        SetRunState(outerRun);
        SetContext(outerContext);
        // The inner walk zeroes the flag before each of its events, so a request the outer event
        // had already made is merged back in here.
        m_closingDeferred = outerDeferred | m_closingDeferred;
    }
    return result;
}

int EventManager::RunTriggerEvents(const CTriggerContext& context) {
    const int ambient = context.Get(CTX_AMBIENT);
    // -1 in the context means no music was named; the track now playing is then the one to
    // restore.
    const int music = context.Get(CTX_MUSIC) != -1 ? context.Get(CTX_MUSIC) : g_GameSound.GetBGMNum();
    BeginRun(static_cast<int>(g_Shell.nGetDestinationCode()), music, ambient);
    ResetScriptState();
    // One copy for the whole walk: a swap of sides that an event's conditions
    // make stays for the events after it.
    SetContext(context);
    const int trigger = context.nGetKind();
    int ran = 0;
    const uint32_t count = nGetTriggerEventCount(trigger);
    for (uint32_t i = 0; i < count && !RequestPending(); ++i) {
        m_closingDeferred = 0;
        const uint8_t* header = GetTriggerHeader(trigger, i);
        const int r = TryEvent(header, nGetTriggerHeaderSize(trigger, i), GetTriggerFileId(trigger, i), nullptr);
        // The closing pass runs only outside script blocks, once the event that asked for it has
        // finished.
        if (m_closingDeferred && GetScriptBlockDepth() < 1) {
            m_closingDeferred = 0;
            CloseChapters();
        }
        if (r) {
            ran = 1;
            const uint32_t chapter = EventWordAt(header + 12);
            // This follows the deferred closing, so the chapter of the event that requested it
            // ends up active, not frozen.
            if (chapter < nGetChapterCount()) SetChapterState(chapter, CHAPTER_ACTIVE);
            if (GetSceneCode() != GetStartSceneCode() && GetTriggerClass(trigger) != 0) break;
        }
    }
    // Needed even when nothing ran: EndRun then still sets the destination and restores the sound.
    EndRun(ran);
    return ran;
}

// The cheap tests on the fixed header come first, then the trigger's conditions, then the
// condition block; a done bit is set only after the record has really run.
int EventManager::TryEvent(const uint8_t* header, uint32_t size, EventFileId id, const uint8_t* conditions) {
    if (!header || size < EVENT_HEADER_FIXED_SIZE) return 0;
    // The first word holds the length in its low half and the flags in its high half: 0x00020040
    // gives length 64 and flags 2.
    const uint32_t flags = EventWordAt(header) >> 16;
    const uint32_t doneBit = EventWordAt(header + 8);
    const uint32_t chapter = EventWordAt(header + 12);
    if (doneBit != EVENT_DONE_BIT_NONE) {
        // Several files may claim one done bit; only the file assigned as its owner may run the
        // event.
        if (GetDoneBitOwner(doneBit) != id) return 0;
        if (GetDoneBit(doneBit)) return 0;
    }
    // Chapter 0 is exempt, so its events are never held back by freezing.
    if (chapter != 0 && GetChapterState(chapter) == CHAPTER_FROZEN) return 0;
    // Flag 2 keeps the event back once this run has shown something.
    if ((flags & 2) && bShowedSomething()) return 0;
    if (!conditions) {
        // On success this returns where the remaining conditions start, which the block below runs
        // up to the end of the header.
        conditions = TestTriggerConditions(*this, header, size);
        if (!conditions) return 0;
    }
    ScriptBlockContext occurrence(BLOCK_ALL_OF);
    // An end mark left by an earlier script would otherwise reject this event.
    ClearScriptEventEnd();
    if (!RunConditionBlock(occurrence, conditions, header + size) || bIsScriptEventEnded()) return 0;
    if (!RunEvent(id, EventWordAt(header + 4))) return 0;
    // Flag 1 leaves the bit unset, so the event can run again.
    if (doneBit != EVENT_DONE_BIT_NONE && !(flags & 1) && doneBit < nGetDoneBitCount()) SetDoneBit(doneBit, 1);
    return 1;
}

void EventManager::CloseChapters() {
    const uint32_t count = nGetTriggerEventCount(TRIGGER_CHAPTER_FREEZE);
    for (uint32_t i = 0; i < count && !RequestPending(); ++i) {
        const uint8_t* header = GetTriggerHeader(TRIGGER_CHAPTER_FREEZE, i);
        const uint32_t size = nGetTriggerHeaderSize(TRIGGER_CHAPTER_FREEZE, i);
        if (!header || size < EVENT_HEADER_FIXED_SIZE) continue;
        const uint32_t chapter = EventWordAt(header + 12);
        // Must precede the freezing below, as TryEvent turns away events of a frozen chapter.
        // Passing the conditions directly skips the trigger test.
        if (chapter < nGetChapterCount() && GetChapterState(chapter) == CHAPTER_ACTIVE)
            TryEvent(header, size, GetTriggerFileId(TRIGGER_CHAPTER_FREEZE, i), header + EVENT_HEADER_FIXED_SIZE);
    }
    // The protagonist's standing may have changed, so the owner is worked out afresh: the force's
    // head first, then house, mountain band and water band; PERSON_NONE if none applies.
    int owner = PERSON_NONE;
    const int force = GetProtagonistLordForce();
    if (bIsForceIdInRange(force)) owner = GetForceTable().GetForce(force).GetHeadId();
    else if (bIsValidMerchantHouseIndex(GetProtagonistMerchantHouse())) owner = GetProtagonistMerchantHouse();
    else if (GetProtagonistMountainBand() >= 0 && GetProtagonistMountainBand() < BAND_COUNT)
        owner = GetProtagonistMountainBand();
    else if (GetProtagonistWaterBand() >= 0 && GetProtagonistWaterBand() < BAND_COUNT)
        owner = GetProtagonistWaterBand();
    AssignDoneBitOwners(owner, g_Shell.nGetScenario());
    FreezeActiveChapters();
    GetProtagonistTable().SetBattleForbidden(0);
}

void EventManager::RequestChapterClose() {
    if (GetScriptBlockDepth() < 1) {
        m_closingDeferred = 0;
        CloseChapters();
    } else {
        m_closingDeferred = 1;
    }
}
