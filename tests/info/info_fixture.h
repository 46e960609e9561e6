// The sample world on the headless screen with the picture archives, the
// message files and the talk window, as the information screens need them.
#pragma once

#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/person_table.h"
#include "world/player.h"
#include "worldmap/map_picture_cache.h"

#include <gtest/gtest.h>

#include <string>

// With person 0 as the protagonist, his faces made.
class InfoTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(0);
        GetAnyPersonById(0).InitProtagonistFaces();
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(1101);
        SampleScreenTest::TearDown();
    }
    // Gives the protagonist an order of the type (under way, its days left).
    static PersonJobRecord& GiveProtagonistOrder(int type, int target, int days) {
        COfficer& me = GetProtagonist();
        PersonJobRecord& job = *me.GetAttachedRows().job;
        job = PersonJobRecord{};
        job.jobType = static_cast<uint8_t>(type);
        job.target = static_cast<uint16_t>(target);
        job.daysLeft = static_cast<uint8_t>(days);
        me.SetJobStatus(1);
        return job;
    }
};

// The same with the world map's pictures loaded, for the screens drawn on
// the maps.
class InfoMapTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        if (HasFatalFailure()) return;
        BuildMapPictureCache();
    }
    void TearDown() override {
        FreeMapPictureCache();
        InfoTest::TearDown();
    }
};
