// The world map and the route travel as scenes: the map drawn by the kit and
// a menu of the places the player can go to. Labels and markers come with
// the map's own screen.
#pragma once

#include "shell/scene_base.h"

#include <cstdint>

class CPictureWindow;
class CTextButton;

class CWorldMapView : public CSceneBase {
public:
    static constexpr uint32_t kGoCommand = 0x6001;
    static constexpr uint32_t kMapImage = 0x10016000;

    CWorldMapView() = default;
    ~CWorldMapView() override;
    void Run(int one, uint32_t runMode) override;
    void OnArrive(uint32_t runMode) override {}
    void Show() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    void ShowControls(int flag) override;
    void EnableControls(int flag) override;

private:
    // Asks for a place among the recent places and the places of the map;
    // goes there, or stays on the map when the player cancels.
    void ChoosePlace();

    CPictureWindow* m_map = nullptr;
    CTextButton* m_go = nullptr;
};

class CRouteTravelView : public CWorldMapView {};
