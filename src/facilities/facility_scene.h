// The facility scenes: the scene of one facility of a place, made for one
// pass of the game loop by the factory of the place's kind. CScene is what
// every facility shares: the backdrop, up to nine buttons for the persons
// present, the exit button, the arrival (a quarter day, the indoor trigger,
// music and ambience), the talk trigger on a person and the way back to the
// place view. A facility adds its keeper, its Enter, its Run and its TalkTo.
#pragma once

#include "shell/scene_base.h"

#include <cstdint>

class CPerson;
class CPersonButton;
class CPlace;
class CTextButton;

class CScene : public CSceneBase {
public:
    static constexpr int kPersonButtons = 9;
    static constexpr uint32_t kExitCommand = 11;
    static constexpr int kOriginX = 697, kOriginY = 50;

    CScene() = default;
    ~CScene() override;

    // The Show slot is the facility's Enter.
    void Show() override { Enter(); }
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override { OnCommand(ev); }
    void OnArrive(uint32_t runMode) override;
    void ShowControls(int flag) override;
    void EnableControls(int flag) override;
    void RefreshScene() override { RefreshPersons(); }
    void RemovePerson(int person) override { RemovePersonButton(person); }
    int GetAmbientSound() override;

    // Chooses the keeper and opens the scene.
    virtual void Enter() = 0;
    // What a click on a person does.
    virtual void TalkTo(CPerson& person) {}

    // Sets up the container, the backdrop and the person buttons, and with
    // `withExit` the exit button. Always 1.
    int Open(uint32_t facility, int withExit);
    // Deletes the buttons, returns to the place view unless a new destination
    // was chosen, and empties the present and the visited persons.
    void Close();
    // 1 while the scene goes on: no leave flag and no shell request.
    int bIsActive();
    void OnCommand(UiEventRecord& ev);
    void BuildPersonButtons();
    void RefreshPersons();
    void LayoutPersonButtons();
    void SetControlsShown(int flag);
    void RemovePersonButtons();
    void RemovePersonButton(int person);
    void ToggleButtonLayout();
    // Trigger 4 on the person; 1 when an event sent the player away.
    int bFireTalkTrigger(int person);
    // A lesson with the controls disabled.
    void LearnSkill(int skill, int teacher);

    uint32_t GetFacilityId() const { return m_facility; }
    int GetButtonCount() const { return static_cast<int>(m_buttonCount); }
    CPersonButton* GetPersonButton(int i) const { return i >= 0 && i < kPersonButtons ? m_persons[i] : nullptr; }
    CTextButton* GetExitButton() const { return m_exit; }
    CPoint GetOrigin() const { return CPoint{m_originX, m_originY}; }
    uint32_t GetLayoutFlag() const { return m_layoutFlag; }
    uint32_t GetGreetingFlag() const { return m_greeting; }
    uint32_t GetLeaveFlag() const { return m_leave; }
    void SetLeaveFlag() { m_leave = 1; }
    uint32_t GetControlsLocked() const { return m_locked; }

    // The quarter days that arriving at `facility` from `previous` passes:
    // none between the own home and the command room.
    static int QuarterDaysOnArrival(uint32_t facility, uint32_t previous);

protected:
    // The facility pattern's Run: BeginScene, the greeting and menu (talk
    // window open), the modal loop, EndScene.
    void RunPattern(uint32_t runMode);
    // The facility's greeting on a fresh entry; may set the leave flag.
    virtual void Greet() {}
    // The keeper's menu loop.
    virtual void RunMenu() {}

    uint32_t m_greeting = 1;
    uint32_t m_leave = 0;

private:
    CPersonButton* m_persons[kPersonButtons] = {};
    CTextButton* m_exit = nullptr;
    int m_originX = kOriginX, m_originY = kOriginY;
    uint32_t m_layoutFlag = 1;
    uint32_t m_buttonCount = 0;
    uint32_t m_facility = 47;
    uint32_t m_locked = 0;
    uint32_t m_opened = 0;
};

// Where button i (0..8) of the person buttons stands for the origin: the
// first four down the right, the next four beside them lower by 36, the
// ninth beside those at the bottom.
CRect GetPersonButtonRect(int i, const CPoint& origin);
// Tells the navigator where an event sent the player: 39 the place view, 40
// the world map, 0..38 a facility; any other code changes nothing.
void NavigateAfterEvent(uint32_t destination);
// A visitor who is no longer present: his record is cleared (90 %) or he
// waits in the place view again.
void DismissVisitor(int person);
// The music track of a facility.
int GetFacilityBgmTrack(uint32_t facility);
// The ambient sound of a facility, -1 for none.
int GetFacilityAmbientSound(uint32_t facility);

// The scene of a facility whose own keeper and menu are not there yet: its
// backdrop, the persons present and the exit button.
class CGenericFacilityScene : public CScene {
public:
    CGenericFacilityScene(CPlace& place, uint32_t facility);
    void Enter() override;
    void Run(int one, uint32_t runMode) override;

private:
    int m_place;
    uint32_t m_facilityToOpen;
};

// The factories of the four kinds of place: the scene of the facility, or
// null for a facility the kind does not have (and for 20 and 34, which no
// kind makes).
CSceneBase* CreateCastleScene(CPlace& place, uint32_t facility);
CSceneBase* CreateTownScene(CPlace& place, uint32_t facility);
CSceneBase* CreateMountainFortScene(CPlace& place, uint32_t facility);
CSceneBase* CreateSeaFortScene(CPlace& place, uint32_t facility);
// The factory of the place's kind.
CSceneBase* CreateSceneForPlaceKind(CPlace& place, uint32_t facility);
// 1 when the factory of the place kind (0..3) makes a scene for the facility.
int bPlaceKindHasFacilityScene(int placeKind, uint32_t facility);
