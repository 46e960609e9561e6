// A UI manager with its screen buffer on the headless backend, and captures
// of the presented picture into the build tree.
#pragma once

#include "engine/app.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/ui/capture_pixels.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

// The path of captures/NAME.png in the build tree; the folder is made.
inline std::string CapturePath(const std::string& name) {
    const std::string dir = TESSALY_BIN_DIR + "/../captures";
    plat::MakeDirectory(dir);
    return dir + "/" + name + ".png";
}

// An Enter key pressed and released now on the headless platform.
inline void PressEnterKey() {
    plat::Event down;
    down.kind = plat::EventKind::KeyDown;
    down.vk = 13;
    plat::Event up = down;
    up.kind = plat::EventKind::KeyUp;
    plat::headless::PushEvent(down, plat::headless::Now());
    plat::headless::PushEvent(up, plat::headless::Now() + 10);
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::headless::Reset();
        g_App.ResetInputState();
        ASSERT_TRUE(plat::CreateFrameWindow(false));
        ASSERT_TRUE(g_App.bInit(800, 600, 0));
        ui = g_App.g_pUiManager;
        sb = &ui->screenBuffer;
        // The first present shows the whole screen and leaves the changed
        // pictures listed; the second repaints them, so tests start clean.
        sb->Present();
        sb->Present();
    }
    void TearDown() override {
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }

    // The presented pixel at (x, y).
    static uint16_t Shown(int x, int y) { return plat::headless::Frame()[static_cast<size_t>(y) * 800 + x]; }

    // Writes the presented picture as captures/NAME.png in the build tree and
    // returns the path.
    static std::string Capture(const std::string& name) {
        const std::string path = CapturePath(name);
        EXPECT_TRUE(plat::headless::WritePng(path, plat::headless::Frame().data(), 800, 600, 800));
        return path;
    }

    // captures/NAME.png removed before the run that is to write it, so that a
    // file an earlier run left cannot pass for it; returns the path.
    static std::string ForgetCaptured(const std::string& name) { return e2e::ForgetCapture(CapturePath(name)); }
    // captures/NAME.png as this run wrote it (width 0 when there is none).
    static e2e::Picture Captured(const std::string& name) { return e2e::ReadCapture(CapturePath(name)); }

    // Each sight in captures/NAME.png of this run.
    static void ExpectSights(std::initializer_list<e2e::Sight> sights) {
        for (const e2e::Sight& s : sights)
            EXPECT_GE(e2e::Measure(Captured(s.capture), s), s.least)
                << s.capture << " at " << s.area.x << "," << s.area.y << " " << s.area.w << "x" << s.area.h;
    }

    // Presents the screen and captures it as NAME; returns the path.
    std::string Shoot(const std::string& name) {
        sb->Present();
        return Capture(name);
    }

    // Before a run that is to capture NAME: the capture an earlier run left
    // removed and the screen as it stands now taken as NAME_before, the
    // reference it is compared with.
    void ShootBefore(const std::string& name) {
        ForgetCaptured(name);
        Shoot(name + "_before");
    }
    // The pixels (of every second row and column) of the area that NAME
    // changed against NAME_before (-1 when either is missing).
    static int ChangedFromBefore(const std::string& name, const e2e::Area& area = {0, 0, 800, 600}) {
        return e2e::Differing(Captured(name + "_before"), Captured(name), area);
    }

    // Loads script lines for the headless input (see At and Click).
    void Script(const std::string& lines) {
        plat::headless::ScriptError error;
        ASSERT_TRUE(plat::headless::LoadScript(lines, &error)) << error.line << ": " << error.reason;
    }
    // The script's time stamp `ms` milliseconds from now on the virtual clock.
    static std::string At(uint64_t ms) { return std::to_string(plat::headless::Now() + ms) + " "; }
    // A press and a release 30 ms apart (a poll sees the button down).
    static std::string Click(uint64_t ms, int x, int y, const char* button = "l") {
        std::string xy = std::to_string(x) + " " + std::to_string(y) + "\n";
        return At(ms) + "move " + xy + At(ms) + button + "down " + xy + At(ms + 30) + button + "up " + xy;
    }

    CUiManager* ui = nullptr;
    CScreenBuffer* sb = nullptr;
};

// A zeroed surface of the format and size (with an alpha plane when asked).
inline std::unique_ptr<CSurface> MakeSurface(int format, int w, int h, bool alpha = false) {
    auto s = std::make_unique<CSurface>();
    EXPECT_EQ(s->bCreate(format, CSize{w, h}, nullptr, nullptr, alpha ? 1 : 0, nullptr, 0), 1);
    return s;
}

// RGB555 from 8-bit channels.
constexpr uint16_t Rgb(int r, int g, int b) {
    return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}
constexpr int Red5(uint16_t c) { return (c >> 10) & 0x1F; }
constexpr int Green5(uint16_t c) { return (c >> 5) & 0x1F; }
constexpr int Blue5(uint16_t c) { return c & 0x1F; }
