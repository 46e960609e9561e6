// The place view: the scene of a castle, town or fort as the protagonist
// stands in it outside its facilities. The place's picture, a strip of
// animated facility buttons along the bottom (and a home button at his home
// place), a leave button, the place action of a holder or band member, and
// up to four visitors on the right. Arrival runs the place's triggers and a
// fixed series of checks that may send him on at once; otherwise its
// commands choose where he goes next.
#pragma once

#include "shell/scene_base.h"

#include <cstdint>

class CFacilityButton;
class CPersonButton;
class CSurface;
class CTextButton;
class CWindow;

class CPlaceView : public CSceneBase {
public:
    static constexpr int kFacilityCount = 31;
    static constexpr int kVisitorButtons = 4;
    static constexpr uint32_t kFacilityCommandBase = 33;
    static constexpr uint32_t kVisitorCommand = 65;
    static constexpr uint32_t kHomeCommand = 70;
    static constexpr uint32_t kLeaveCommand = 71;
    static constexpr uint32_t kActionCommand = 72;

    explicit CPlaceView(int place);
    ~CPlaceView() override;

    void OnTimer() override;
    void Show() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    void Run(int one, uint32_t runMode) override;
    void OnArrive(uint32_t runMode) override;
    void ShowControls(int flag) override;
    void EnableControls(int flag) override;
    void OnScriptCommand(int selector) override { BlinkFacilityButtons(selector); }
    void RefreshScene() override { Refresh(); }
    void RemovePerson(int person) override;
    int GetAmbientSound() override;
    void SetPersonList(uint32_t flag) override;

    void BlinkFacilityButtons(int selector);
    void Refresh() override;
    void SetButtonsEnabled(int flag);

    // ---- the commands
    void TryEnterFacility(int facility);
    // The facility's gate or whom-to-visit step; 1 lets the entry go on (the
    // destination may change).
    int PrepareEntry(uint32_t& destination);
    // 1 (after the protagonist's words) when his duties at home forbid it.
    int bIsBlockedAtHome(uint32_t destination);
    void Leave(int ask);
    void OnVisitorButton(int person);

    // ---- arrival
    void CheckArrival(uint32_t runMode);
    int CheckArrivalFromMap();
    void PrepareVisitors();
    void ListFacilities();
    void RebuildButtons();
    void RemoveHomeButton();
    void RebuildVisitorButtons();

    // For the tests and the bench.
    int PlaceId() const { return m_place; }
    int GetButtonCount() const { return static_cast<int>(m_buttonCount); }
    int HasHome() const { return static_cast<int>(m_hasHome); }
    uint32_t GetFacility(int i) const { return i >= 0 && i < kFacilityCount ? m_facilities[i] : 0; }
    CFacilityButton* GetFacilityButton(int i) const { return i >= 0 && i < kFacilityCount ? m_buttons[i] : nullptr; }
    CFacilityButton* GetHomeButton() const { return m_home; }
    CTextButton* GetLeaveButton() const { return m_leave; }
    CTextButton* GetActionButton() const { return m_action; }
    CPersonButton* GetVisitorButton(int i) const { return i >= 0 && i < kVisitorButtons ? m_visitors[i] : nullptr; }
    CWindow* GetStrip() const { return m_strip; }
    // The first x and the step of `count` facility buttons.
    static void ButtonLayout(int count, int& firstX, int& step);
    // The place-action label ("內政", "工作") for the place, or null.
    static const char* GetPlaceActionLabel(int place);

private:
    void CreateButtonStrip();
    void CreateSideButtons();
    void CreateFacilityButtons();
    void CreateVisitorButtons();
    void DeleteButtons();
    void DeleteVisitorButtons();
    void AttachButtons();
    void HideControlsNow();
    // Sends the protagonist to facility f (the checks end).
    void SendTo(uint32_t facility);
    void FinishArrival();
    void HomeButtonUpkeep();

    CWindow* m_strip = nullptr;
    CSurface* m_stripSurface = nullptr;
    CFacilityButton* m_buttons[kFacilityCount] = {};
    uint32_t m_facilities[kFacilityCount] = {};
    CFacilityButton* m_home = nullptr;
    CTextButton* m_leave = nullptr;
    CTextButton* m_action = nullptr;
    CPersonButton* m_visitors[kVisitorButtons] = {};
    int m_place;
    uint32_t m_enabled = 0;
    uint32_t m_buttonCount = 0;
    uint32_t m_hasHome = 0;
    int m_nextX = 0, m_nextY = 0;
    uint32_t m_shown = 0;
};

// Puts the person into the first free visitor record with the destination;
// 1 when he was put there (persons 0..1099 not yet in a record).
int PostVisitor(int person, int destination);
// 1 when the protagonist should attend his faction's council now.
int IsCouncilDue();
// Trigger 6 for the facility and person; 1 while the destination is still a
// facility (an event may have chosen another).
int bFireFacilityChosen(uint32_t facility, int person);
// The protagonist says the message to the listener.
void TalkProtagonistMessage(int message, int listener);
