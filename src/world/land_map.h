// The two land grids of the world map ("MapLand_j.QZR" and "MapLand_n.QZR").
// The grid files are not read yet: both grids stay without cells.
#pragma once

class CLandMap {
public:
    // Load the main or the sub grid; 0 while the grids are not read.
    int LoadMainMap() { return 0; }
    int LoadSubMap() { return 0; }
    // Frees the cells; safe when none are held.
    void FreeCells() {}
};

extern CLandMap g_LandMap;
extern CLandMap g_SubLandMap;
