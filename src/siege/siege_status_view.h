// The world map's overview of the player's running siege: the status panel's
// extra part. Over the whole screen it shows the siege screen's top panel,
// the castle with its areas and works, the defenders' commander and unit
// markers, and one block per attacking side. The war record shown is read
// anew by every redraw; its redraw mark asks for a repaint.
#pragma once

#include "siege/siege_screen.h"
#include "siege/war_table.h"

#include <cstdint>

class CPanelFrame;
class CSurface;

// Where the overview puts its blocks.
// The top of attacking block k (0 for the first listed side).
constexpr int GetSiegeOverviewSideY(int k) { return 464 - 101 * k; }
// The framed panel behind n attacking blocks.
struct SiegeOverviewPanel {
    int x, y, w, h;
};
constexpr SiegeOverviewPanel GetSiegeOverviewAttackersPanel(int n) { return {8, 548 - 101 * n, 258, 101 * n + 16}; }
// The left edge of the area column of each area (areas 0..6) as the overview
// lays them out for the record's present works; -1 for an area not drawn.
void GetSiegeOverviewAreaColumns(const CWarRecord& record, int (&xs)[7]);

// Its owner destroys it (the status panel when it hides).
class SiegeStatusView {
public:
    SiegeStatusView() = default;
    SiegeStatusView(const SiegeStatusView&) = delete;
    SiegeStatusView& operator=(const SiegeStatusView&) = delete;

    void Create(uint32_t z);
    void Destroy();
    void Redraw();
    void SetShown(int flag);
    int bIsShown() const { return shown; }
    int bIsCreated() const { return created; }

    int created = 0;
    int shown = 0;
    CPanelFrame* frame = nullptr;
    CSurface* interfacePictures[SIEGE_INTERFACE_PICTURES] = {};
    CSurface* markerPictures[SIEGE_MARKER_PICTURES] = {};
    uint32_t timer = 0;
    SiegeUnitMarker* markers[WAR_UNIT_COUNT] = {};
    uint32_t zOrder = 0;

private:
    void Build();
    void Draw(const CWarRecord& record);
};
