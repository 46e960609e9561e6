// The script player's working state while a trigger's events run: 128
// variables, six text registers, a timer, the two id lists, the candidate
// persons of the references and the copy of the trigger context.
#pragma once

#include "events/trigger.h"

#include <cstdint>
#include <vector>

class CPictureWindow;

constexpr int SCRIPT_VARIABLE_COUNT = 128;
constexpr int SCRIPT_STRING_REGISTER_COUNT = 6;
constexpr int SCRIPT_STRING_REGISTER_SIZE = 256;
constexpr int SCRIPT_ID_LIST_CAPACITY = 1536;

// Special variables.
enum : int {
    VAR_ZERO = 0,
    VAR_RANDOM_16 = 1,
    VAR_RANDOM_100 = 2,
    VAR_LIST_COUNT = 3,
    VAR_LIST_CURSOR = 4,
    VAR_TIMER_TENTHS = 117,
};

// An id list of the scripts: up to 1,536 ids and a cursor (-1 none).
struct CScriptIdList {
    std::vector<uint32_t> ids;
    int32_t cursor = -1;

    uint32_t nGetCount() const { return static_cast<uint32_t>(ids.size()); }
    void Clear() {
        ids.clear();
        cursor = -1;
    }
};

class EventScriptPlayer {
public:
    EventScriptPlayer();
    virtual ~EventScriptPlayer() = default;
    // The copy of the trigger context that the running events read.
    virtual CTriggerContext& GetContext() { return m_context; }

    int32_t GetVariable(int n);
    void SetVariable(int n, int32_t value);
    const char* GetStringRegister(int i) const;
    void SetStringRegister(int i, const char* text);
    uint32_t RestartTimer();
    // Empties the main list and the registers and restarts the timer; the
    // variables and the second list stay.
    void ResetScriptState();
    void ClearCandidates() { m_candidatesBuilt = 0; }
    // Hands the variable banks to the message arguments.
    void PublishVariablesToMessage();

    // The candidate persons of references 2039..2044, built on first use in
    // an event run.
    int GetCandidatePerson(int group, int entry);
    // The facility code of the running scene (the keeper reference).
    int GetSceneCode() const { return m_run.currentCode; }
    void SetSceneCode(int code) { m_run.currentCode = code; }
    void SetContext(const CTriggerContext& context) { m_context = context; }

    CScriptIdList& GetMainList() { return m_mainList; }
    CScriptIdList& GetSecondList() { return m_secondList; }

    // ---- the run state of a trigger walk
    // The walk begins in scene `code` with the music to restore and the
    // context's ambient sound.
    void BeginRun(int code, int music, int ambient);
    // Puts the screen and sound back in order, or leaves the player where
    // the events sent him.
    void EndRun(int ran);
    // Records the scene in the player and the shell, restoring the music and
    // the ambient sound when asked.
    void SetScene(int code, int restore);
    // Redraws the backdrop for another scene.
    void ChangeScene(int code);
    // Changes the scene when it differs (0 counts as 33 for a ruler at home).
    void GoToScene(int code);
    // Closes the picture and its frame; the second also the background.
    void ReleasePictures();
    void ReleaseWindows();
    void ReleaseBackground();
    int bHasBackground() const { return m_run.background != nullptr; }
    int bHasPicture() const { return m_run.picture != nullptr; }
    // Hands the windows of a picture or a background to the walk, which
    // closes them; the previous ones of the same part are closed first.
    void HoldPicture(CPictureWindow* picture, CPictureWindow* frame);
    void HoldBackground(CPictureWindow* background);
    CPictureWindow* GetPictureWindow() const { return m_run.picture; }
    CPictureWindow* GetPictureFrameWindow() const { return m_run.pictureFrame; }
    CPictureWindow* GetBackgroundWindow() const { return m_run.background; }
    int bMarkersOn() const { return m_run.markers != 0; }
    void SetPictureShown(int flag) { m_run.pictureShown = static_cast<uint32_t>(flag != 0); }
    int GetSceneMusic() const;
    void RedrawStatusPanel();
    void RefreshScene();

    // The text of a script as shown: the variables and the two persons go to
    // the message arguments, then the escapes are expanded.
    const char* PrepareText(const char* text, int speaker, int listener);

    void SetShowedSomething() { m_run.showedSomething = 1; }
    int bShowedSomething() const { return m_run.showedSomething != 0; }
    void SetStopRequested() { m_run.stop = 1; }
    int bStopRequested() const { return m_run.stop != 0; }
    void ClearWalkFlags() {
        m_run.showedSomething = 0;
        m_run.stop = 0;
    }
    int GetStartSceneCode() const { return m_run.startCode; }
    int GetCurrentSceneCode() const { return m_run.currentCode; }
    void SetForcedDestination(int code) { m_run.forcedDestination = code; }
    int bIsPictureShown() const { return m_run.pictureShown != 0; }

    // What a nested trigger walk keeps of the outer one.
    struct RunState {
        uint32_t showedSomething = 0;
        uint32_t stop = 0;
        uint32_t sceneChanged = 0;
        int32_t startCode = 47;
        int32_t currentCode = 47;
        int32_t forcedDestination = 47;
        int32_t musicToRestore = -1;
        uint32_t markers = 1;
        uint32_t pictureShown = 0;
        int32_t contextAmbient = -1;
        int32_t channel5Sound = -1;
        int32_t pausedChannel7Sound = -1;
        // The windows of the walk, owned while set: the picture and its
        // frame, and the full-screen background.
        CPictureWindow* picture = nullptr;
        CPictureWindow* pictureFrame = nullptr;
        CPictureWindow* background = nullptr;
    };
    const RunState& GetRunState() const { return m_run; }
    void SetRunState(const RunState& state) { m_run = state; }

private:
    void BuildCandidates();

    int32_t m_variables[SCRIPT_VARIABLE_COUNT] = {};
    char m_registers[SCRIPT_STRING_REGISTER_COUNT][SCRIPT_STRING_REGISTER_SIZE] = {};
    uint32_t m_timerStart = 0;
    CScriptIdList m_mainList;
    CScriptIdList m_secondList;
    uint32_t m_candidatesBuilt = 0;
    uint32_t m_candidates[2][3] = {};
    CTriggerContext m_context;
    std::vector<char> m_prepared;

protected:
    RunState m_run;
};
