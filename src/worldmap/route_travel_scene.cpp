/*
 * Plays a journey along a planned route over a scrolling chart while the world clock runs. Show
 * builds the walker, chart, windows and timer from the navigator's position and target; Run then
 * repeats TravelTick until the walker stops or the shell has a request. A tick moves the clock,
 * steps the walker, stores a changed position in g_Navigator and redraws; a tick that starts a new
 * day may roll an encounter. The walker pointer doubles as the built flag: Show only attaches
 * again while it is set, and Hide returns at once when it is null.
 */
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/waits.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/animation_timers.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/sprite_window.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/map_encounters.h"
#include "worldmap/map_sprites.h"
#include "worldmap/status_panel.h"
#include "worldmap/world_map_scene.h"

#include <algorithm>

namespace {

constexpr uint32_t kChartImage = 0x1000000;
constexpr uint32_t kPanelZ = 768;

bool NoRequest() { return g_Shell.nGetRequestCode() == REQUEST_NONE; }
WorldHeaderRecord& HeaderRecord() { return GetWorld().CWorldHeader::Record(); }

}  // namespace

// Top chart line of the 600-high view, placing the walker near the middle and kept within 0..456.
// Row 20 gives 640 - 300 = 340; row 5 gives -140, so 0; row 24 gives 468, whose lower edge 1068 is
// over the limit, so 456.
int ChartWindowY(int mapY) {
    int y = std::max(0, mapY * 32 - 300);
    if (y + 600 >= 1057) y = 456;
    return y;
}

CRouteTravelScene::~CRouteTravelScene() { CRouteTravelScene::Hide(); }

void CRouteTravelScene::OnArrive(uint32_t) { g_Navigator.arrivalFlag = 1; }

void CRouteTravelScene::Show() {
    if (walker) {
        Attach();
        return;
    }
    spriteCache = new CMapSpriteCache;
    walker = new CProtagonistMover;
    MapPoint here, target;
    g_Navigator.GetMapPosition(here);
    g_Navigator.GetTravelTarget(target);
    walker->ResetAt(here, 1);
    walker->bPlanRouteToPoint(target, 0);
    lastPoint = here;
    Create(256, kSceneZ + 9, CRect{0, 0, 800, 600}, nullptr, 0);
    m_chartWindow = new CWindow;
    m_chartWindow->Init(kSceneZ, CRect{0, 0, 800, 600}, nullptr, 255);
    if (CSurface* backdrop = g_Navigator.Backdrop()) m_chartWindow->SetSurface(backdrop, nullptr);
    m_chartWindow->SetVisible(1);
    chart = new CSurface;
    // A chart that fails to load becomes null; DrawChartWindow then returns early and the journey
    // goes on without it.
    if (!LoadArchiveImage(chart, kChartImage, 0)) {
        delete chart;
        chart = nullptr;
    } else if (chart->Format() == kFormat8) {
        chart->SetColourKey8(0);
    }
    DrawChartWindow();
    // The timer must exist before UpdateBoatSprite, which hands timerId to the sprite; it is
    // started last, after the windows are attached.
    timerId = AddAnimationTimer();
    RedrawStatusPanel();
    stormPictures = new CPictureSet;
    stormPictures->Build(0, CRect{0, 0, 800, 600}, kSceneZ + 7, nullptr, 128, 20);
    stormPictures->SetShown(0);
    UpdateBoatSprite();
    CContainer::Show();
    Attach();
    m_chartWindow->Attach();
    if (CAnimationTimer* t = FindAnimationTimer(timerId)) t->Start(100);
}

void CRouteTravelScene::Hide() {
    if (!walker) return;
    if (g_GameSound.IsSEPlaying(5)) g_GameSound.StopSE(5, 0);
    CContainer::Hide();
    if (CAnimationTimer* t = FindAnimationTimer(timerId)) t->Stop();
    RemoveAnimationTimer(timerId);
    timerId = 0;
    if (chart) {
        chart->Free();
        delete chart;
        chart = nullptr;
    }
    // The sprite goes before spriteCache, because the sheet it shows was chosen through that
    // cache.
    if (boatSprite) {
        boatSprite->Detach();
        boatSprite->Reset();
        delete boatSprite;
        boatSprite = nullptr;
    }
    delete spriteCache;
    spriteCache = nullptr;
    delete walker;
    walker = nullptr;
    if (stormPictures) stormPictures->Destroy();
    delete stormPictures;
    stormPictures = nullptr;
    if (m_chartWindow) {
        m_chartWindow->Detach();
        delete m_chartWindow;
        m_chartWindow = nullptr;
    }
    Detach();
}

void CRouteTravelScene::ShowMarkers(int flag) {
    CUpdateScope update;
    if (boatSprite) boatSprite->SetVisible(flag);
}

void CRouteTravelScene::RefreshScene() {
    CUpdateScope update;
    DrawChartWindow();
    UpdateBoatSprite();
}

void CRouteTravelScene::DrawChartWindow() {
    chartScrollX = 0;
    // Stored even when nothing can be drawn, since UpdateBoatSprite subtracts the scroll; call
    // this first after each move.
    chartScrollY = ChartWindowY(walker ? walker->GetPosition().y : 0);
    CSurface* backdrop = g_Navigator.Backdrop();
    if (!backdrop || !chart) return;
    const CRect from{0, chartScrollY, 800, 600};
    backdrop->Blit(chart, nullptr, &from, 255);
    backdrop->SetDirty(1);
    if (m_chartWindow) m_chartWindow->InvalidateArea();
}

void CRouteTravelScene::UpdateBoatSprite() {
    if (!walker || !spriteCache) return;
    int animated = 0, frames = 8;
    CSurface* sheet = ChooseProtagonistSprite(*spriteCache, *walker, animated, frames, 0, 0);
    SetSpriteSlot(boatSprite, sheet, animated, frames, 3, kSceneZ, timerId, nullptr);
    if (!boatSprite) return;
    const MapPoint p = walker->GetPosition();
    // Centres the sprite on its 32-pixel cell and puts the cell's middle three quarters down the
    // picture. A 64x64 sprite at column 10, row 20 with scroll 340 lands at x 320 - 32 + 16 = 304,
    // y 640 - 340 - 48 + 16 = 268.
    boatSprite->SetPos(
        CPoint{p.x * 32 - chartScrollX - boatSprite->w / 2 + 16, p.y * 32 - chartScrollY - boatSprite->h * 3 / 4 + 16});
}

void CRouteTravelScene::Run(int, uint32_t runMode) {
    BeginScene(this, runMode, kPanelZ);
    const int withEvents = g_Navigator.targetMode == 2 ? 1 : 0;
    while (!walker->bIsStopped() && NoRequest()) TravelTick(withEvents);
    // A request raised on the way takes precedence, so a destination is chosen only after a plain
    // stop.
    if (NoRequest()) {
        const int place = GetMapGrid(walker->IsOnSubMap()).GetPlaceIdAtPoint(walker->GetPosition());
        if (bIsValidPlaceId(place)) g_Navigator.GoToPlace(place);
        else g_Navigator.GoToWorldMap();
    }
    g_ModalClose = 1;
    EndScene(this);
}

void CRouteTravelScene::TravelTick(int withEvents) {
    GetWorld().CWorldHeader::AdvanceMoveTick();
    int redraw = 0, newDay = 0;
    // The calendar steps only when the move tick is back at 0. Quarter 0 after that step marks a
    // new day; other quarters ask for new panel text.
    if (HeaderRecord().moveTick == 0) {
        AdvanceTimeSteps(1);
        if (HeaderRecord().quarter != 0) redraw = 1;
        else newDay = 1;
    }
    {
        CUpdateScope update;
        if (!walker->bIsStopped()) {
            walker->CMapMover::StepAlongRoute();
            const MapPoint now = walker->GetPosition();
            if (!(now == lastPoint)) {
                g_Navigator.SetMapPosition(now);
                lastPoint = now;
                if (boatSprite) boatSprite->StepFrames();
            }
        }
        if (!g_GameSound.IsSEPlaying(5)) g_GameSound.PlaySE(30, 0, 5, 1);
        const int country = g_SubLandMap.GetCountryIdAtPoint(walker->GetPosition());
        if (country != countryHere) {
            countryHere = country;
            RedrawStatusPanelText();
        } else if (redraw) {
            RedrawStatusPanelText();
        }
        DrawChartWindow();
        UpdateBoatSprite();
    }
    // Rolled after the position is stored, because RollSeaEncounter reads it from g_Navigator and
    // not from the walker.
    if (withEvents && newDay) RollSeaEncounter();
    WaitFrames(6);
}

void CRouteTravelScene::RollSeaEncounter() {
    ++seaRolls;
    MapPoint here;
    g_Navigator.GetMapPosition(here);
    const int zone = g_SubLandMap.GetWaterwayAtPoint(here);
    if (zone < 0 || zone >= 20) return;
    // The division drops the remainder: a risk of 90 passes 3 to Chance, and a risk below 30
    // passes 0. This roll comes before the rest check, so it is made even while counter 9 blocks
    // the encounter.
    if (!Chance(static_cast<uint32_t>(GetWaterwayTable().GetZone(zone).GetRisk() / 30))) return;
    CProtagonist& me = GetProtagonistTable();
    if (me.GetEncounterCounter(9) != 0) return;
    const int month = GetMonth();
    const uint32_t pirates = month == 0 || month >= 8 ? 65 : 60;
    if (Chance(pirates)) MeetPiratesAtSea();
    else WeatherStormAtSea();
    me.SetEncounterRest();
}
