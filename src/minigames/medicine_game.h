// The medicine game's rules (mini-game 7): two or three medicines each need
// an exact amount of two or three herbs, measured with three vessels of
// different sizes that can only be filled, poured into one another, poured
// back or emptied into a medicine. Too much of a herb spoils a medicine,
// which then starts again from nothing.
#pragma once

#include <cstdint>

constexpr uint8_t kNoVessel = 3;
constexpr int kMedicineCancel = 9;

// The level and the ability sum a mode sets for a person.
struct MedicineLevel {
    int level;
    int a;
};
MedicineLevel GetMedicineLevel(int mode, int person);
// The time limit in 50-ms ticks.
uint32_t MedicineTimeLimit(int mode, int level, int a);

class CMedicineBoard {
public:
    // Bits of the control state word: 0..8 choosable controls (0..2 vessels,
    // 3..5 herbs, 6..8 medicines), 9 + m spoiled, 12 + m done.
    static constexpr uint16_t kChoosable = 0x1FF;

    // Capacities, the needs and the level's shape (draws from Rand).
    void MakePuzzle(int level);
    // The choosable controls for the selected vessel.
    void UpdateChoosable();
    // What acting on a target did.
    struct Outcome {
        bool spoiled = false;
        bool done = false;
        int medicine = -1;
    };
    // Acts with the selected vessel on target t (0..8). A spoiled medicine
    // keeps its spoiled bit and its amounts until ClearSpoiled.
    Outcome Act(int target);
    // The spoiled medicine starts again from nothing.
    void ClearSpoiled(int medicine);
    bool bAllFinished() const;
    int nScore() const;

    int Herb(int vessel) const { return content[vessel] >> 6; }
    int Amount(int vessel) const { return content[vessel] & 0x3F; }
    bool bIsChoosable(int control) const { return (states >> control) & 1; }
    bool bIsSpoiled(int m) const { return (states >> (9 + m)) & 1; }
    bool bIsDone(int m) const { return (states >> (12 + m)) & 1; }

    uint16_t states = 0;
    uint8_t selected = kNoVessel;
    uint8_t herbs = 2;
    uint8_t medicines = 2;
    uint8_t capacity[3] = {};
    uint8_t content[3] = {};
    uint8_t need[3][3] = {};
    uint8_t given[3][3] = {};

private:
    void SetContent(int vessel, int herb, int amount);
};

#include "minigames/mini_game_scene.h"

class CCanvasWindow;
class CPictureWindow;
class CSurface;
class CTextButton;
struct MedicineRunRecord;

class CMedicineScene : public CMiniGameScene {
public:
    CMedicineScene();
    ~CMedicineScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int speakerId, int modeValue, int personId);
    int Run();
    int ChooseVessel();
    int ChooseTarget();
    void MoveVessel(int target, int outward);
    void Act(int target);
    void DrawArrows();
    // The medicines' names and, once play begins, their herbs given and
    // needed.
    void DrawMedicineTexts();
    // The frames of the controls, the pressed one (or -1) with the pressed
    // tile and its picture and label shifted.
    void DrawFrames(int pressedControl);
    void ShowResult(int score);

    int speaker = 1101;
    int person = 1101;
    CSurface* arrowSprites = nullptr;
    CTextButton* quit = nullptr;
    CPictureWindow* vesselMarker = nullptr;
    CPictureWindow* herbFrames[3] = {};
    CPictureWindow* herbPictures[3] = {};
    CCanvasWindow* herbsTitle = nullptr;
    CCanvasWindow* herbLabels[3] = {};
    CPictureWindow* medicineFrames[3] = {};
    CPictureWindow* medicinePictures[3] = {};
    CPictureWindow* spoiledPictures[3] = {};
    CCanvasWindow* medicinesTitle = nullptr;
    CCanvasWindow* medicineTexts[3] = {};
    CPictureWindow* vesselFrames[3] = {};
    CPictureWindow* vesselPictures[3] = {};
    CPictureWindow* vesselBacks[3] = {};
    CCanvasWindow* vesselTexts[3] = {};
    CPictureWindow* arrowCanvas = nullptr;
    CMedicineBoard board;
    int mode = 10;
    uint32_t startTick = 0;
    uint32_t timeLimit = 0;
    uint32_t running = 0;
    uint32_t targetsShown = 0;
    uint32_t phase = 0;
    uint8_t hover = 9;
    uint8_t drawnHover = 9;

    int Level() const { return m_level; }
    void NoteRunStart(MedicineRunRecord& record) const;


protected:
    void FreeParts() override;

private:
    void ShiftControl(int control, int by);
    void DrawVessels();
    void WaitRelease();
    int m_level = 0;
    uint8_t m_shifted = 9;  // the control drawn pressed; 9 none
};

// The last run, for tests.
struct MedicineRunRecord {
    int level = -1;
    uint32_t timeLimit = 0;
    int spoiled = 0;
    int done = 0;
    int quit = 0;
    int score = -1;
};
MedicineRunRecord GetLastMedicineRun();
