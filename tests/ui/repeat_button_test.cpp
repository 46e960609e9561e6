// A held repeating button delivers only while the cursor is over it: off it
// the button shows released and says nothing; back on it, it starts again
// as at the press.
#include "tests/ui/cursor_fixture.h"
#include "ui/cursor_set.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/text_button.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Receiver : CContainer {
    void OnEvent(UiEventRecord& ev) override {
        if (ev.code == kEventLeftClick && ev.result != static_cast<int32_t>(commandId))
            times.push_back(plat::GetTicks());
    }
    // The button's face on every tick of the held press.
    void OnTimer() override {
        if (button) faces.emplace_back(plat::GetTicks(), (button->buttonFlags & CSpriteButton::kPressed) != 0);
    }
    std::vector<uint32_t> times;
    CSpriteButton* button = nullptr;
    std::vector<std::pair<uint32_t, bool>> faces;
};

using RepeatButton = CursorUiTest;

TEST_F(RepeatButton, NothingIsDeliveredWhileTheCursorIsOffTheButton) {
    struct Case {
        const char* what;
        int offAt, backAt;                // ms after the press; -1 stays on it
        std::vector<uint32_t> delivered;  // ms after the press
        int upAt = 750;                   // the release, ms after the press
    } cases[] = {
        {"stays on", -1, -1, {0, 500, 600, 700}},
        {"leaves before the delay", 200, -1, {0}},
        {"leaves and comes back", 520, 610, {0, 500, 610}},
        // Pressed and released at once (a tap): one delivery.
        {"a tap", -1, -1, {0}, 0},
    };
    for (const Case& c : cases) {
        Receiver receiver;
        receiver.Create(1, 10, CRect{0, 0, 800, 600}, nullptr, 0);
        std::unique_ptr<CTextButton> b(
            CTextButton::CTextButtonCreate(9, 11, CRect{100, 100, 120, 40}, 2, "+", &receiver));
        b->buttonFlags2 |= CSpriteButton::kAutoRepeat;
        receiver.AddChild(b.get());
        receiver.Show();
        const uint64_t t0 = plat::headless::Now() + 20;
        std::string lines = std::to_string(t0 - 5) + " move 150 120\n" + std::to_string(t0) + " ldown 150 120\n";
        if (c.offAt >= 0) lines += std::to_string(t0 + c.offAt) + " move 400 400\n";
        if (c.backAt >= 0) lines += std::to_string(t0 + c.backAt) + " move 150 120\n";
        lines += std::to_string(t0 + c.upAt) + " lup 150 120\n";
        Script(lines);
        UiEventRecord ev;
        while (plat::headless::Now() < t0 + 800) ui->PollInputKeepOrigin(ev);
        std::vector<uint32_t> at;
        for (uint32_t t : receiver.times) at.push_back(t - static_cast<uint32_t>(t0));
        // Deliveries fall on the 50 ms ticks of the wait: within 5 ms.
        ASSERT_EQ(at.size(), c.delivered.size()) << c.what;
        for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.delivered[i], 5) << c.what << " " << i;
        EXPECT_EQ(b->buttonFlags & CSpriteButton::kPressed, 0) << c.what;
        receiver.Hide();
    }
}

TEST_F(RepeatButton, LeavingTheButtonShowsItReleasedAtOnce) {
    Receiver receiver;
    receiver.Create(1, 10, CRect{0, 0, 800, 600}, nullptr, 0);
    std::unique_ptr<CTextButton> b(CTextButton::CTextButtonCreate(9, 11, CRect{100, 100, 120, 40}, 2, "+", &receiver));
    b->buttonFlags2 |= CSpriteButton::kAutoRepeat;
    b->buttonFlags |= CSpriteButton::kParentTimer;
    receiver.button = b.get();
    receiver.AddChild(b.get());
    receiver.Show();
    const uint64_t t0 = plat::headless::Now() + 20;
    Script(std::to_string(t0 - 5) + " move 150 120\n" + std::to_string(t0) + " ldown 150 120\n" +
           std::to_string(t0 + 200) + " move 400 400\n" + std::to_string(t0 + 450) + " lup 400 400\n");
    UiEventRecord ev;
    while (plat::headless::Now() < t0 + 500) ui->PollInputKeepOrigin(ev);
    // Pressed while on it, released on the first tick after it was left,
    // long before the repeat delay of 500 ms ran out.
    bool sawPressed = false, sawReleased = false;
    for (const auto& [t, pressed] : receiver.faces) {
        const uint32_t at = t - static_cast<uint32_t>(t0);
        if (at < 190) sawPressed = sawPressed || pressed;
        if (at >= 260 && at < 440) {
            EXPECT_FALSE(pressed) << at;
            sawReleased = true;
        }
    }
    EXPECT_TRUE(sawPressed);
    EXPECT_TRUE(sawReleased);
    receiver.Hide();
}

}  // namespace
