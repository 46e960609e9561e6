// The push buttons' click: pressed on the button, the press follows the
// cursor on and off it, and only a release over it is a click. A press let go
// before the click is looked at is a whole click.
#include "tests/engine/input_fixture.h"
#include "ui/list_header.h"
#include "ui/sprite_button.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace input_test;

struct Button : CSpriteButton {
    void UpdateFace(int pressed) override { faces.push_back(pressed); }
    std::vector<int> faces;
};

class ButtonPress : public InputTest {};

TEST_F(ButtonPress, ReleaseOutsideThePressedButtonGivesNoClick) {
    auto box = Box("box", 1, 1, {100, 100, 300, 200});
    Button button;
    button.Create(42, 2, {20, 20, 60, 30}, nullptr);
    box->AddChild(&button);
    box->Show();
    button.faces.clear();  // the container's refresh on showing drew the released face
    ui->nextTickTime = plat::GetTicks() + 1000000;
    // Pressed on the button, moved off, released: no click.
    Script(
        "10 move 130 130\n11 ldown 130 130\n20 move 300 250\n30 lup 300 250\n"
        "40 move 130 130\n41 ldown 130 130\n50 move 300 250\n60 move 135 135\n70 lup 135 135\n");
    PumpUntil(12);
    log.clear();
    Poll();
    EXPECT_EQ(Input(log), (Log{"box:1=1"})) << "the button reports nothing; the container its own id";
    EXPECT_EQ(button.faces, (std::vector<int>{1, 0}));
    // Pressed, moved off and back on, released: the click.
    PumpUntil(42);
    log.clear();
    button.faces.clear();
    Poll();
    EXPECT_EQ(Input(log), (Log{"box:1=42"}));
    EXPECT_EQ(button.faces, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(button.buttonFlags & CSpriteButton::kPressed, 0);
}

// The column title above a list's fixed names: a quick click (down and up
// before the poll, as a script or a fast hand gives it) and a held click both
// deliver its command and leave it lit; a press let go off it delivers the
// container's own id and leaves it plain.
TEST_F(ButtonPress, TheColumnTitleTakesQuickAndHeldClicksNotAPressLetGoOffIt) {
    auto box = Box("box", 1, 1, {100, 100, 300, 200});
    CColumnTitleButton* title = CColumnTitleButton::Create(4099, 2, CRect(20, 20, 100, 26), "ab", box.get());
    box->AddChild(title);
    title->Attach();
    title->SetVisible(1);
    box->Show();
    ui->nextTickTime = plat::GetTicks() + 1000000;
    const struct {
        const char* what;
        const char* script;
        uint64_t poll;
        bool held;  // still down at the poll; else down and up before it
        const char* delivered;
        uint32_t state;
    } cases[] = {
        {"quick", "10 click 130 130\n", 12, false, "box:1=4099", kCellHover},
        {"held", "110 move 130 130\n111 ldown 130 130\n130 lup 130 130\n", 112, true, "box:1=4099", kCellHover},
        {"let go off it", "210 move 130 130\n211 ldown 130 130\n220 move 300 250\n230 lup 300 250\n", 212, true,
         "box:1=1", kCellNormal},
    };
    for (const auto& c : cases) {
        Script(c.script);
        PumpUntil(c.poll);
        ASSERT_EQ(ui->bIsLeftButtonDown(), c.held) << c.what;
        ASSERT_TRUE(c.held || ui->mouse.leftPressPending) << c.what;
        log.clear();
        Poll();
        EXPECT_EQ(Input(log), (Log{c.delivered})) << c.what;
        EXPECT_EQ(title->cellState, c.state) << c.what;
        EXPECT_EQ(title->buttonFlags & CSpriteButton::kPressed, 0) << c.what;
        PumpUntil(c.poll + 40);
    }
    box->RemoveChild(title);
    title->Detach();
    delete title;
}

}  // namespace
