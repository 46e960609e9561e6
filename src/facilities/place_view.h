// The place view: the scene of a place as the player stands in it, with the
// place's picture and a button for each facility of its kind.
#pragma once

#include "shell/scene_base.h"

#include <cstdint>
#include <vector>

class CPictureWindow;
class CTextButton;

class CPlaceView : public CSceneBase {
public:
    static constexpr uint32_t kFacilityCommand = 0x3000;  // + facility id
    static constexpr uint32_t kMapCommand = 0x3100;

    explicit CPlaceView(int place);
    ~CPlaceView() override;

    void Run(int one, uint32_t runMode) override;
    // Fires the opening events of a new game, else the place's own; either
    // may send the player elsewhere.
    void OnArrive(uint32_t runMode) override;
    void Show() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    void ShowControls(int flag) override;
    void EnableControls(int flag) override;

    int PlaceId() const { return m_place; }
    // The facilities that have a button in a place of the kind.
    static std::vector<uint32_t> FacilitiesOfKind(int placeKind);

private:
    // The world map, or the voyage from an outlying place.
    void LeaveForMap();
    int m_place;
    CPictureWindow* m_backdrop = nullptr;
    std::vector<CTextButton*> m_buttons;
};
