// The game shell as the world sees it: who the protagonist is, which scene is
// current, the player's options and the pending request that unwinds every
// loop back to the game loop.
#pragma once

#include <cstdint>

enum ShellRequest : uint32_t {
    REQUEST_NONE = 0,
    REQUEST_GAME_OVER = 1,
    REQUEST_ENDING = 2,
};

// Destination codes of scenes that the world tests.
constexpr uint32_t DEST_COUNCIL_HALL = 31;
constexpr uint32_t DEST_COMMAND_ROOM = 33;
constexpr uint32_t DEST_WORLD_MAP = 40;

constexpr uint8_t OPTION_EFFECTS = 0x2;
constexpr uint8_t OPTION_FULL_REPORT = 0x4;

class CGameShell {
public:
    // The title screen: waits up to 60 s for a click or key; 1 on time-out,
    // 0 when input came. Until the title pictures exist it waits on the page
    // as it is (black after the attract loop's fade).
    int nRunTitleScreen();
    // The shell loop (title menu and game loop); returns when the player quits.
    // Until the title menu exists it returns at once.
    void Run() {}

    // Posts the game-over request (kind 2: the calendar ran out).
    void RequestGameOver(uint32_t kind, int32_t id, uint32_t style);
    // Posts an ending; after kinds 4 and 7 play goes on.
    void RequestEnding(uint32_t kind, int32_t id);
    void ClearRequest() { m_requestCode = REQUEST_NONE; }

    uint32_t nGetRequestCode() const { return m_requestCode; }
    uint32_t nGetRequestKind() const { return m_requestKind; }
    int32_t nGetRequestId() const { return m_requestId; }
    uint32_t nGetRequestStyle() const { return m_requestStyle; }

    int32_t nGetProtagonistId() const { return m_protagonistId; }
    void SetProtagonistId(int32_t id) { m_protagonistId = id; }
    // The place where the protagonist stands in a place view or facility
    // scene; 275 in every other scene.
    int32_t GetCurrentPlace() const { return m_currentPlace; }
    void SetCurrentPlace(int32_t place) { m_currentPlace = place; }
    uint32_t nGetDestinationCode() const { return m_destinationCode; }
    void SetDestinationCode(uint32_t code) { m_destinationCode = code; }
    uint8_t nGetOptions() const { return m_options; }
    void SetOptions(uint8_t options) { m_options = options; }
    int IsFullReportOn() const { return (m_options & OPTION_FULL_REPORT) ? 1 : 0; }
    int nGetScenario() const { return m_scenario; }

private:
    int32_t m_protagonistId = 1101;
    uint32_t m_requestCode = REQUEST_NONE;
    uint32_t m_requestKind = 0;
    int32_t m_requestId = 0;
    uint32_t m_requestStyle = 0;
    uint32_t m_destinationCode = 0;
    int32_t m_currentPlace = 275;
    uint8_t m_options = OPTION_EFFECTS;
    int m_scenario = 0;
};

extern CGameShell g_Shell;
