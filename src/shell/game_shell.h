// The game shell's state: who the protagonist is and where he stands, the
// scenario, the recent and marked places, the play clock, the player's
// options and volumes, and the pending request that unwinds every loop back
// to the game loop.
#pragma once

#include <cstdint>

class CSaveFile;

enum ShellRequest : uint32_t {
    REQUEST_NONE = 0,
    REQUEST_GAME_OVER = 1,
    REQUEST_ENDING = 2,
    REQUEST_LEAVE = 3,
    REQUEST_LOAD = 4,
    REQUEST_SCENE_JUMP = 5,
};

// Run modes passed to a scene's Run.
enum RunMode : uint32_t {
    RUN_NEW_GAME = 0,
    RUN_AFTER_LOAD = 1,
    RUN_NORMAL = 2,
    RUN_AFTER_JUMP = 3,
};

// Destination codes of scenes that the world tests.
constexpr uint32_t DEST_COUNCIL_HALL = 31;
constexpr uint32_t DEST_COMMAND_ROOM = 32;
constexpr uint32_t DEST_OWN_HOME = 33;
constexpr uint32_t DEST_WORLD_MAP = 40;

// Option bits.
constexpr uint8_t OPTION_WINDOWED = 0x1;
constexpr uint8_t OPTION_EFFECTS = 0x2;
constexpr uint8_t OPTION_FULL_REPORT = 0x4;
constexpr uint8_t OPTION_FIXED_YES_NO = 0x8;
constexpr uint8_t OPTION_NO_MINIGAME_HELP = 0x10;

constexpr uint32_t SHELL_MINIGAME_COUNT = 17;
constexpr int SHELL_RECENT_PLACES = 10;
constexpr int SHELL_MARKED_PLACES = 5;

// The shell's part of a save game, as it lies in the file.
#pragma pack(push, 1)
struct ShellSaveRecord {
    uint32_t playSeconds;
    uint32_t reserved[5];
    uint16_t recentPlaces[SHELL_RECENT_PLACES];
    uint16_t markedPlaces[SHELL_MARKED_PLACES];
    uint16_t protagonist;
    uint16_t reserved2;
    uint16_t currentPlace;
    uint8_t facility;
    uint8_t scenario;
    uint8_t reservedBytes[10];
};
#pragma pack(pop)
static_assert(sizeof(ShellSaveRecord) == 72, "the shell's block of a save game is 72 bytes");

class CGameShell {
public:
    CGameShell();
    virtual ~CGameShell() = default;

    // Protagonist none, no place, the default options and volumes (which
    // switch the sound on at 8 and 10), the mini-games played, the play
    // clock restarted at 0. Recent and marked places are kept.
    void Reset();

    // The title screen: waits up to 60 s for a click or key; 1 on time-out,
    // 0 when input came. Until the title pictures exist it waits on the page
    // as it is (black after the attract loop's fade).
    int nRunTitleScreen();
    // The shell loop (title menu and game loop); returns 1 when the player quits.
    int Run();
    // The title menu: 1 to start playing (the flag set for a new game), 0 to quit.
    int nRunTitleMenu(int& newGame);
    // The new game: scenario, protagonist, abilities and settings, then the
    // world fitted to him; 0 when the player backed out of the scenario list.
    int bStartNewGame();
    // The shell, the navigator and the world reset to the scenario's start,
    // no recent or marked places; 0 when the scenario cannot be read.
    int bLoadNewGameScenario(int scenario);
    // The world fitted to the chosen protagonist, the events started and the
    // navigator sent to his home place.
    void StartChosenGame();
    // One scene per pass until a request ends the game.
    void RunGameLoop(int newGame);
    void RunGameOver();
    void RunEnding();
    void RunQuitRequest();
    // Start-up: the system file's settings, then a reset of the world.
    void InitGameState();
    // The shell's part of a load: reset, the system file's settings, the
    // 72-byte block, then the protagonist, play time and scenario of the
    // header; the volumes applied again. 0 when the block cannot be read.
    int ReadFromSave(CSaveFile& file);
    // The run mode of the last pass of the game loop (for tests).
    uint32_t nGetLastRunMode() const { return m_lastRunMode; }

    // ---- requests
    void RequestGameOver(uint32_t kind, int32_t id, uint32_t style);
    void RequestEnding(uint32_t kind, int32_t id);
    void RequestLoad(uint32_t slot);
    void RequestLeave(uint32_t kind);
    void RequestSceneJump(uint32_t destination);
    void ClearRequest() { m_requestCode = REQUEST_NONE; }
    void SetRequestKind(uint32_t kind) { m_requestKind = kind; }
    void SetRequestStyle(uint32_t style) { m_requestStyle = style; }
    uint32_t nGetRequestCode() const { return m_requestCode; }
    uint32_t nGetRequestKind() const { return m_requestKind; }
    int32_t nGetRequestId() const { return m_requestId; }
    uint32_t nGetRequestStyle() const { return m_requestStyle; }
    uint32_t nGetLoadSlot() const { return m_loadSlot; }
    // True while RunEnding fires the ending's events.
    bool bIsRunningEnding() const { return m_runningEnding; }

    // ---- who and where
    int32_t nGetProtagonistId() const { return m_block.protagonist; }
    void SetProtagonistId(int32_t id) { m_block.protagonist = static_cast<uint16_t>(id); }
    uint32_t nGetDestinationCode() const { return m_block.facility; }
    void SetDestinationCode(uint32_t code) { m_block.facility = static_cast<uint8_t>(code); }
    // The place where the protagonist stands, as stored.
    uint32_t nGetStoredPlace() const { return m_block.currentPlace; }
    void SetCurrentPlace(int32_t place) { m_block.currentPlace = static_cast<uint16_t>(place); }
    // The current place while a place view or facility scene runs; 275 else.
    int32_t GetCurrentPlace() const;
    int nGetScenario() const { return m_block.scenario; }
    // Stores the scenario number and fills the world from its file.
    void SetScenario(uint8_t n);

    // ---- places
    uint32_t GetRecentPlace(int i) const;
    int CountRecentPlaces() const;
    void AddRecentPlace(uint32_t place);
    uint32_t GetMarkedPlace(int i) const;
    void SetMarkedPlace(int i, uint32_t place);

    // ---- play clock
    uint32_t nGetPlayTime() const;
    void SetStoredPlayTime(uint32_t seconds) { m_block.playSeconds = seconds; }
    uint32_t nGetClockStart() const { return m_clockStart; }
    void SetClockStart(uint32_t tick) { m_clockStart = tick; }

    // ---- options, volumes and mini-games
    uint8_t nGetOptions() const { return m_options; }
    void SetOptions(uint8_t options) { m_options = options; }
    int IsFullReportOn() const { return (m_options & OPTION_FULL_REPORT) ? 1 : 0; }
    void SetWindowed(uint32_t v) { SetOption(OPTION_WINDOWED, v); }
    int bIsWindowed() const { return (m_options & OPTION_WINDOWED) ? 1 : 0; }
    void SetScreenEffects(uint32_t v) { SetOption(OPTION_EFFECTS, v); }
    int bHasScreenEffects() const { return (m_options & OPTION_EFFECTS) ? 1 : 0; }
    // The option's mask itself (2 or 0), as the settings window reads it.
    int IsScreenEffectsOn() const { return m_options & OPTION_EFFECTS; }
    void SetDetailedNinjaReports(uint32_t v) { SetOption(OPTION_FULL_REPORT, v); }
    void SetFixedYesNoPosition(uint32_t v) { SetOption(OPTION_FIXED_YES_NO, v); }
    void SetSkipMiniGameHelp(uint32_t v) { SetOption(OPTION_NO_MINIGAME_HELP, v); }
    uint32_t GetBgmVolume() const { return m_bgmVolume; }
    uint32_t GetSeVolume() const { return m_seVolume; }
    // 0 switches that kind of sound off; 1..10 switch it on at that level.
    void SetBgmVolume(uint32_t v);
    void SetSeVolume(uint32_t v);
    void SetMiniGamePlayed(uint32_t k, uint32_t play);
    int bIsMiniGamePlayed(uint32_t k) const;
    uint32_t nGetMiniGameSkipMask() const { return m_skipMask; }

    // The two settings words of the system file (its bytes 16..23).
    void SaveSettingsToSystemFile(uint8_t out[8]) const;
    void LoadSettingsFromSystemFile(const uint8_t in[8]);

    // ---- save game: the 72-byte block
    int bSave(CSaveFile& file);
    int bLoad(CSaveFile& file);
    const ShellSaveRecord& SavedBlock() const { return m_block; }

    // Start-up and teardown of the cursors the shell holds.
    void InitCursors();
    void ApplySystemArrow();

private:
    // The passes of the game loop, until a request ends the game.
    void RunGameLoopPasses(int newGame);
    void SetOption(uint8_t bit, uint32_t v) { m_options = v ? (m_options | bit) : (m_options & ~bit); }

    ShellSaveRecord m_block{};
    uint32_t m_skipMask = 0;
    uint8_t m_options = OPTION_EFFECTS;
    uint8_t m_bgmVolume = 0;
    uint8_t m_seVolume = 0;
    uint8_t m_further = 0;
    uint32_t m_requestCode = REQUEST_NONE;
    uint32_t m_loadSlot = 10;
    uint32_t m_clockStart = 0;
    uint32_t m_requestKind = 0;
    int32_t m_requestId = 0;
    uint32_t m_requestStyle = 0;
    uint32_t m_lastRunMode = 0;
    bool m_runningEnding = false;
};

// The credits: picture 1 dissolved in, at least 2 seconds, up to 4 more
// unless a button or key, then as long as an ending's music plays.
void PlayCredits();
// What the game-over and ending sequences fire (tests watch it).
using ShellTriggerObserver = void (*)(int trigger, uint32_t kind);
void SetShellTriggerObserver(ShellTriggerObserver observer);

extern CGameShell g_Shell;

// The short facility names of ids 0..30 (Big5); an empty text for others.
const char* GetFacilityShortName(uint32_t facility);
uint32_t GetCastleFacilityIndex(uint32_t facility);
uint32_t GetMountainFortFacilityIndex(uint32_t facility);
uint32_t GetSeaFortFacilityIndex(uint32_t facility);
