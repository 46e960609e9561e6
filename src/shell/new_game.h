// The screens of a new game: the scenario list with its preview, the
// registered officers' debut, the protagonist choice (the five recommended
// stories or the list of persons met) and the abilities step.
#pragma once

#include "engine/controls.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"

#include <array>
#include <cstdint>


constexpr int kScenarioListSize = 7;
constexpr uint32_t kScenarioHeaderSize = 528;
constexpr int kRecommendedCount = 5;
constexpr uint32_t kNewGameBackdrop = 529671;

struct ScenarioListEntry {
    uint32_t scenario = 0;
    uint8_t header[kScenarioHeaderSize] = {};
};
extern ScenarioListEntry g_ScenarioList[kScenarioListSize];

// Scenario n may be listed by what the system file says the player has
// reached.
int bIsScenarioUnlocked(int n);
// Fills the list in scenario order and answers the count: scenario 1
// whenever its header reads, the others when their header reads and they
// are unlocked. 0 when scenario 1's header cannot be read.
int EnumerateScenarios();
// The title (Big5, at most 17 bytes) and description of a listed header.
const char* ScenarioTitle(const ScenarioListEntry& e);
const char* ScenarioDescription(const ScenarioListEntry& e);

// The scenario chosen 0..6 with its start date, or 8 when cancelled; the
// recommended flag says whether "推薦" was used.
int RunScenarioChoice(int* yearIndex, int* month, int* day, int* recommended, int transition);
// A scenario file that cannot be read (missing, cut short, damaged): the
// player is told in the error box, and the reason goes into the support log.
void ReportUnreadableScenario(int scenario);
// The same for a scenario whose world failed to load after it was chosen,
// told over the scenario list when it is shown again.
void NoteUnreadableScenario(int scenario);

// The preview: the scenario's picture in its frame over the description.
class CScenarioPreview : public CPictureWindow {
public:
    ~CScenarioPreview() override;
    void Reset() override;
    void CreatePreview(const CPoint& pos, uint32_t z, int count, CNode* parent);
    void ShowEntry(int i);
    int ShownEntry() const { return m_shown; }

private:
    void FreeParts();
    std::array<CSurface*, kScenarioListSize> m_scenes{};
    std::array<CSurface*, kScenarioListSize> m_texts{};
    CSurface* m_frame = nullptr;
    int m_count = 0;
    int m_shown = -1;
};

// A scenario's button: it remembers whether the mouse is over it, so the
// list can preview the scenario the player points at.
class CScenarioButton : public CTextButton {
public:
    int OnMouseEnter(UiEventRecord& ev) override;
    int OnMouseLeave(UiEventRecord& ev) override;
    int hovered = 0;
    int entry = 0;
};

class CScenarioListWindow : public CContainer {
public:
    CScenarioListWindow(int count) : m_count(count) {}
    ~CScenarioListWindow() override;
    void CreateList(uint32_t z, int first, int transition);
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    // Runs until a choice or a cancel; the entry chosen, or 7 for cancel.
    int RunLoop();
    void TrackHover();
    void ShowPreview(int i);

    int Recommended() const { return m_recommended; }
    CScenarioPreview* Preview() const { return m_preview; }
    CTextButton* RecommendButton() const { return m_recommend; }
    int ButtonCount() const;

private:
    void Finish(int entry);
    int m_count = 0;
    int m_done = 0;
    int m_chosen = 7;
    int m_recommended = 0;
    int m_scenarioOne = 0;
    bool m_built = false;
    CTextButton* m_back = nullptr;
    CScenarioButton* m_recommend = nullptr;
    std::array<CScenarioButton*, kScenarioListSize> m_buttons{};
    CScenarioPreview* m_preview = nullptr;
};

// Registered officers that may appear: asks whether they should; 1 to go
// on, 0 to go back to the scenario list.
int RunOfficerDebut();
// The debut's multi-select list over the officers old enough to appear:
// their ids go to `ids`, the chosen ones to `chosen` (room for `count`).
// Answers how many were chosen, or -1 when the list was cancelled. Every
// registered officer is marked not debuted afterwards.
int RunOfficerDebutList(uint32_t* ids, uint32_t* chosen, int count);

// The persons 0..839 that may be chosen (met, or registered officers);
// class-0 persons are released from service on the way. Ids ascend.
int ListProtagonistCandidates(uint32_t* out);
extern const int kRecommendedPersons[kRecommendedCount];
int ChooseProtagonist();
int ChooseRecommendedProtagonist();

class CRecommendedProtagonistWindow : public CContainer {
public:
    ~CRecommendedProtagonistWindow() override;
    void ShowWindow();
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    CControl* Panel(int k) const { return m_panels[k]; }

private:
    bool m_built = false;
    CTextButton* m_back = nullptr;
    std::array<CControl*, kRecommendedCount> m_panels{};
};

// The player sets the protagonist's abilities in the person window; 1 when
// confirmed.
int RunProtagonistAbilities();
