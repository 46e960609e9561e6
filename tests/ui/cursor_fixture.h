// The headless screen with the picture archives and the cursors loaded: what
// a button needs to show its faces and push its focus cursor.
#pragma once

#include "tests/engine/ui_fixture.h"
#include "ui/cursor_set.h"
#include "ui/image_library.h"

#include <gtest/gtest.h>

class CursorUiTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        g_CursorSet.LoadCursors();
    }
    void TearDown() override {
        g_CursorSet.FreeCursors();
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
};
