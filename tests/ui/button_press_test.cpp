// The push buttons' click: pressed on the button, the press follows the
// cursor on and off it, and only a release over it is a click.
#include "tests/engine/input_fixture.h"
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

}  // namespace
