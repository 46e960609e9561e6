// Land grids painted by the kit for the map tests: a main map of impassable
// ground (terrain 11, no country) with small areas drawn on it, and an empty
// protagonist so that no flag eases the way.
#pragma once

#include "tools/map_grid_writer.h"
#include "world/land_map.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstring>

class MapFixture : public ::testing::Test {
protected:
    static constexpr int kCountry = 3;
    kit::MapGridCanvas main{MAIN_MAP_WIDTH, MAIN_MAP_HEIGHT, kit::MapCell(11, 86)};
    kit::MapGridCanvas sub{SUB_MAP_WIDTH, SUB_MAP_HEIGHT, kit::MapCell(11, 86)};

    void SetUp() override { std::memset(GetProtagonistTable().Record(), 0, PROTAGONIST_RECORD_SIZE); }
    void TearDown() override {
        g_LandMap.FreeCells();
        g_SubLandMap.FreeCells();
        std::memset(GetProtagonistTable().Record(), 0, PROTAGONIST_RECORD_SIZE);
    }
    // Takes the painted canvases as the two grids.
    void Apply() {
        g_LandMap.AssignCells(main.width, main.height, 0, main.cells);
        g_SubLandMap.AssignCells(sub.width, sub.height, 1, sub.cells);
    }
    // Land of one terrain over a rectangle of the main map.
    void Land(int x, int y, int w, int h, int terrain = 2) { main.Fill(x, y, w, h, kit::MapCell(terrain, kCountry)); }
    static void SetProtagonistFlagB(int i) { GetProtagonistTable().SetFlag54(i, 1); }
};
