// The facility scenes: the scene of one facility of a place, made for one
// pass of the game loop by the factory of the place's kind. Until each
// facility has its own keeper, persons and menu, one scene serves every
// facility: its backdrop and name plate, and a way back to the place view.
#pragma once

#include "shell/scene_base.h"

#include <cstdint>

class CPlace;
class CPictureWindow;
class CTextButton;

class CScene : public CSceneBase {
public:
    static constexpr uint32_t kLeaveCommand = 0x4001;

    CScene(CPlace& place, uint32_t facility);
    ~CScene() override;

    void Run(int one, uint32_t runMode) override;
    // Passes a quarter day (not when moving between the council hall and the
    // command room), takes the navigator's arrival flag and sets it back to 1.
    void OnArrive(uint32_t runMode) override;
    void Show() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    void ShowControls(int flag) override;
    void EnableControls(int flag) override;

    uint32_t Facility() const { return m_facility; }
    int PlaceId() const { return m_place; }
    uint32_t ArrivalFlag() const { return m_arrivalFlag; }
    // The quarter days that arriving here passes (for tests).
    static int QuarterDaysOnArrival(uint32_t facility, uint32_t previousDestination);

private:
    int m_place;
    uint32_t m_facility;
    uint32_t m_arrivalFlag = 1;
    CPictureWindow* m_backdrop = nullptr;
    CTextButton* m_leave = nullptr;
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
