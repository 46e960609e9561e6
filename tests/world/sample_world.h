// The sample world as the world tests start from it: the constants file, a
// reset (with the route file) and scenario 1 of the program folder, with no
// protagonist and no pending shell request; and the save body in memory.
#pragma once

#include "engine/descrambler.h"
#include "shell/game_shell.h"
#include "shell/save_file.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/protagonist.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <vector>

namespace worldtest {

inline std::vector<uint8_t> SaveWorld() {
    CSaveMemoryStream stream;
    stream.OpenForWrite();
    EXPECT_EQ(g_World.bSave(&stream), 1);
    return stream.Bytes();
}

inline int LoadWorld(std::vector<uint8_t> bytes) {
    CSaveMemoryStream stream;
    stream.OpenForRead(std::move(bytes));
    return g_World.bLoad(&stream);
}

// Takes the titles and items of the sample from a person (and, from the
// protagonist, the stock he carries), so that his abilities count as their
// base values.
inline void StripAbilityBonuses(int person) {
    CPerson& p = GetPerson(person);
    for (int t = 0; t < TITLE_COUNT; ++t) p.SetHoldsTitle(t, 0);
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.GetOwner() == person) item.ClearOwner();
        if (person == GetProtagonistId()) item.SetCount(0);
    }
    for (int a = 0; a < 5; ++a) {
        EXPECT_EQ(GetTitleAbilityBonus(person, a), 0);
        EXPECT_EQ(GetItemAbilityBonus(person, a), 0);
    }
}

// A custom item of the sample's free rows that raises the ability by the
// bonus, owned by the person; null when no row is free.
inline CItem* OwnAbilityItem(int owner, int ability, int bonus) {
    const int id = GetItemTable().FindFreeCustomItem();
    EXPECT_NE(id, ITEM_NONE);
    if (id == ITEM_NONE) return nullptr;
    CItem& item = GetItemById(id);
    item.ClearCustom();
    item.SetValue(100);
    item.SetGrade(6);
    item.SetKind(10);
    item.SetBonusAbility(ability);
    item.SetAbilityBonus(bonus);
    item.SetOwner(owner);
    return &item;
}

class SampleWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
        SetInvalidWorldWritesFatal(false);
        ASSERT_TRUE(LoadWorldConstants());
        g_World.Reset();
        ASSERT_EQ(g_World.LoadScenario(1), 1);
        g_Shell.SetProtagonistId(PERSON_NONE);
        g_Shell.ClearRequest();
    }
    void TearDown() override {
        SetInvalidWorldWritesFatal(true);
        SetDailyStepObserver(nullptr);
        g_Shell.SetProtagonistId(PERSON_NONE);
        g_Shell.ClearRequest();
    }
};

}  // namespace worldtest
