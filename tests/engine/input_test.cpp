// Input through the UI manager's poll: routing of clicks, keys and the wheel
// through containers, modal containers, focus, hover, the timer tick, the key
// queue and the order of one poll.
#include "engine/controls.h"
#include "tests/engine/input_fixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace input_test;

// The nested container has z 5 and its parent z 10. A click on it is then logged twice, by the
// inner container first and by the parent after it, both with the id of the control that was hit.
// Where no control lies under the cursor the id is that of the container itself.
TEST_F(InputTest, NestedContainersRouteClicksToTheChildUnderTheCursor) {
    auto top = Box("top", 1, 10, {100, 100, 300, 200});
    auto inner = std::make_unique<Logged>(log, "inner");
    inner->Create(2, 5, {50, 40, 100, 100}, nullptr, 0);
    CControl a(11, 1, {10, 10, 30, 30}, nullptr), b(12, 1, {60, 10, 30, 30}, nullptr),
        side(13, 1, {200, 10, 40, 40}, nullptr);
    inner->AddChild(&a);
    inner->AddChild(&b);
    top->AddChild(inner.get());
    top->AddChild(&side);
    top->Show();
    log.clear();
    ui->nextTickTime = plat::GetTicks() + 1000000;  // no ticks in this test
    struct Case {
        // Screen coordinates, written as the sum of the origins: 100 + 50 + 15 is the top
        // container's x, plus the inner one's x, plus 15 inside it, which falls in control a (10
        // to 39).
        int x, y;
        std::vector<std::string> want;
    } cases[] = {
        {100 + 50 + 15, 100 + 40 + 15, {"inner:1=11", "top:1=11"}},
        {100 + 50 + 75, 100 + 40 + 15, {"inner:1=12", "top:1=12"}},
        {100 + 50 + 5, 100 + 40 + 90, {"inner:1=2", "top:1=2"}},  // inside inner, on no control
        {100 + 210, 100 + 20, {"top:1=13"}},
        {100 + 290, 100 + 190, {"top:1=1"}},  // the top container's own id
        {20, 20, {}},                         // outside everything
    };
    uint64_t t = plat::headless::Now() + 10;
    for (const Case& c : cases) {
        Script(std::to_string(t) + " click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
        log.clear();
        PumpUntil(t + 1);
        g_App.bPumpMessage();
        ui->mouse.leftDown = 1;  // the press as the poll sees it while held
        Poll();
        // A held button is offered again on each poll, so it is let go before the next case.
        ui->ResetButtons();
        EXPECT_EQ(Input(log), c.want) << c.x << "," << c.y;
        // Screen x 390 less the container's own x of 100 gives 290.
        if (c.x == 390) {
            EXPECT_EQ(top->last.x, 290) << "the top container sees the point in its own coordinates";
        }
        // Keeps the next scripted click later than the time the clock has already reached.
        t += 20;
    }
}

// The nested container has z 20, above its parent's 10, so it is offered the click on its own and
// the parent logs nothing. With z 5 under 10, as in the test before, both log it.
TEST_F(InputTest, NestedContainerAboveItsParentIsOfferedFirst) {
    auto top = Box("top", 1, 10, {0, 0, 400, 300});
    auto inner = std::make_unique<Logged>(log, "inner");
    inner->Create(2, 20, {50, 50, 100, 100}, nullptr, 0);
    CControl a(11, 1, {10, 10, 30, 30}, nullptr);
    inner->AddChild(&a);
    top->AddChild(inner.get());
    top->Show();
    ui->nextTickTime = plat::GetTicks() + 1000000;
    ui->mouse.leftDown = 1;
    g_App.ResetInputState();
    // Screen 65 less the inner container's 50 is 15, inside control a.
    Script("5 move 65 65\n");
    PumpUntil(6);
    log.clear();
    Poll();
    EXPECT_EQ(Input(log), (Log{"inner:1=11"})) << "only the nested container's OnEvent sees it";
}

// The modal container covers only 600 to 699 by 400 to 499, and the click at 100, 100 lies outside
// it. It must still shut off the full-screen container below.
TEST_F(InputTest, ModalContainerStopsInputBelowIt) {
    auto below = Box("below", 1, 1, {0, 0, 800, 600});
    auto modal = Box("modal", 2, 5, {600, 400, 100, 100}, 1);
    below->Show();
    modal->Show();
    ui->nextTickTime = plat::GetTicks() + 1000000;
    Script("5 move 100 100\n5 keydown 65\n");
    PumpUntil(6);
    log.clear();
    ui->mouse.leftDown = 1;
    Poll();
    // The click below the modal container reaches nobody, so the key is
    // offered in the same poll, and the modal container takes it.
    EXPECT_EQ(Input(log), (Log{"modal:4=65"}));
    // With the flag gone the button, still held, is offered again and now reaches the lower
    // container.
    modal->flags &= ~kWinModal;
    log.clear();
    Poll();
    EXPECT_EQ(Input(log), (Log{"below:1=1"}));
}

// A container whose handlers run `act` and then pass the event on.
struct Acting : Logged {
    using Logged::Logged;
    // Logs the tick before acting, so the entry is there whatever the action does to the other
    // windows.
    void OnTimer() override {
        Logged::OnTimer();
        if (act) act();
    }
    // Returns 0, meaning the click was not taken, so the poll goes on to the containers below. Any
    // other answer would hide what the test wants to see.
    int OnLeftClick(UiEventRecord&) override {
        if (act) act();
        return 0;
    }
    // Lets the key pass on in the same way as the click.
    int OnKey(UiEventRecord&) override {
        if (act) act();
        return 0;
    }
    // May be empty, which is why the handlers test it first: calling an empty std::function
    // throws.
    std::function<void()> act;
};

// The poll walks the top-level containers while their handlers run, and a handler may delete,
// detach or add containers that the walk has yet to reach. The walk must not touch the ones that
// are gone, must still offer the event to one that was detached and attached again, and must reach
// the lowest container when nothing above it takes the event.
TEST_F(InputTest, AHandlerRemovingLaterWindowsDuringADeliverySkipsThem) {
    enum class How { Delete, Detach, DetachAndAttachAgain, AttachAnother };
    enum class Delivery { Tick, Click, Key };
    struct Case {
        How how;
        Delivery delivery;
        Log expected;  // what the windows below the acting one receive
    };
    // A tick goes to each container still in the walk, while a click or key stops at the first one
    // that takes it. That is why the re-attached mid1 takes the click with its own id 3 and low
    // gets nothing, though low does get the tick.
    const Case cases[] = {
        {How::Delete, Delivery::Tick, {"low:tick"}},
        {How::Detach, Delivery::Tick, {"low:tick"}},
        {How::DetachAndAttachAgain, Delivery::Tick, {"mid1:tick", "low:tick"}},
        {How::AttachAnother, Delivery::Tick, {"mid1:tick", "mid2:tick", "low:tick"}},
        {How::Delete, Delivery::Click, {"low:1=1"}},
        {How::Detach, Delivery::Click, {"low:1=1"}},
        {How::DetachAndAttachAgain, Delivery::Click, {"mid1:1=3"}},
        {How::Delete, Delivery::Key, {"low:4=65"}},
        {How::Detach, Delivery::Key, {"low:4=65"}},
    };
    Script("5 move 400 300\n");
    PumpUntil(6);
    for (const Case& c : cases) {
        // The tens digit is the action and the units digit the delivery: DetachAndAttachAgain with
        // Click shows as 21.
        SCOPED_TRACE(static_cast<int>(c.how) * 10 + static_cast<int>(c.delivery));
        // Four full-screen containers; the top one acts on the two in the middle.
        auto low = Box("low", 1, 1, {0, 0, 800, 600});
        auto mid2 = Box("mid2", 2, 2, {0, 0, 800, 600});
        auto mid1 = Box("mid1", 3, 3, {0, 0, 800, 600});
        auto top = std::make_unique<Acting>(log, "top");
        top->Create(4, 4, {0, 0, 800, 600}, nullptr, 0);
        for (CContainer* w : {static_cast<CContainer*>(low.get()), static_cast<CContainer*>(mid2.get()),
                              static_cast<CContainer*>(mid1.get()), static_cast<CContainer*>(top.get())})
            w->Show();
        std::unique_ptr<Logged> another;
        // Limits the action to one run per case and lets the test prove at the end that the
        // handler was reached at all.
        bool acted = false;
        top->act = [&] {
            if (acted) return;
            acted = true;
            switch (c.how) {
            case How::Delete:
                mid1.reset();
                mid2.reset();
                break;
            case How::Detach:
                mid1->Detach();
                mid2->Detach();
                break;
            case How::DetachAndAttachAgain:
                mid1->Detach();
                mid2->Detach();
                mid1->Attach();
                break;
            case How::AttachAnother:
                // Attached during the walk: not offered this time.
                another = Box("another", 5, 2, {0, 0, 800, 600});
                another->Show();
                break;
            }
        };
        plat::headless::Advance(10);
        PumpUntil(plat::headless::Now() + 1);
        ui->hoverWindow = nullptr;
        log.clear();
        // A tick is made due at once for the tick cases; for the others it is pushed far ahead, so
        // that no tick entries mix with the click or key.
        if (c.delivery == Delivery::Tick) {
            ui->nextTickTime = plat::GetTicks();
        } else {
            ui->nextTickTime = plat::GetTicks() + 1000000;
            if (c.delivery == Delivery::Click) ui->mouse.leftDown = 1;
            else ui->PushKey(65);
        }
        Poll();
        ui->ResetButtons();
        // Drops the acting container's own entries and the focus and hover events, keeping just
        // ticks, clicks, wheel steps and keys of the containers below it.
        Log below;
        for (const std::string& e : log)
            if (e.rfind("top:", 0) != 0 && (e.find(":tick") != std::string::npos || !Input({e}).empty()))
                below.push_back(e);
        EXPECT_EQ(below, c.expected);
        EXPECT_TRUE(acted);
        ui->FlushInput();
    }
}

// The queue holds 16 keys and drops the newest when full, so the first 16 survive in their order:
// codes 65 to 80.
TEST_F(InputTest, SeventeenthQueuedKeyIsLost) {
    auto box = Box("box", 1, 1, {0, 0, 800, 600});
    box->Show();
    ui->nextTickTime = plat::GetTicks() + 1000000;
    std::string script;
    for (int i = 0; i < 17; ++i) script += "1 key " + std::to_string(0x41 + i) + "\n";
    Script(script);
    PumpUntil(10);
    EXPECT_EQ(ui->keyQueue.count, 16);
    log.clear();
    // Each poll hands out one key, so 16 polls empty the queue and the last four find nothing to
    // log.
    for (int i = 0; i < 20; ++i) Poll();
    ASSERT_EQ(log.size(), 16u);
    EXPECT_EQ(log.front(), "box:4=65");
    EXPECT_EQ(log.back(), "box:4=80") << "the 17th key (81) never arrives";
}

// Code 8 is the enter event and 9 the leave event, each with the id of the control, or of the
// container where no control takes the hover. In one poll the leave comes before the enter.
TEST_F(InputTest, HoverEnterAndLeaveEvents) {
    auto box = Box("box", 1, 1, {100, 100, 300, 200});
    CControl a(21, 1, {10, 10, 40, 40}, nullptr), b(22, 1, {100, 10, 40, 40}, nullptr),
        off(23, 1, {200, 10, 40, 40}, nullptr);
    off.flags &= ~kWinEnabled;
    box->AddChild(&a);
    box->AddChild(&b);
    box->AddChild(&off);
    // The box starts at 100, 100. Screen 120 is therefore 20 inside it, on a; 215 is 115, on b;
    // and 310 is 210, on the disabled control.
    Script("10 move 20 20\n20 move 120 120\n30 move 215 125\n40 move 310 120\n50 move 10 10\n60 move -1 -1\n");
    PumpUntil(11);
    box->Show();  // the cursor is outside: no hover yet
    ui->nextTickTime = plat::GetTicks() + 1000000;
    struct Step {
        uint64_t until;
        Log want;
    } steps[] = {
        {21, {"box:8=21"}},
        {31, {"box:9=21", "box:8=22"}},
        {41, {"box:9=22", "box:8=1"}},  // the disabled control is passed over: the container itself
        {51, {"box:9=1"}},
        {61, {}},
    };
    for (const Step& s : steps) {
        PumpUntil(s.until);
        log.clear();
        Poll();
        // Compares the whole log, so a stray focus event, tick or repeated enter would fail the
        // step too.
        EXPECT_EQ(log, s.want) << s.until;
    }
    EXPECT_EQ(ui->hoverWindow, nullptr);
}

// Fixes the order of the work in one poll. Hover and tick do not end it, but a delivered click or
// wheel step does, and a waiting key then stays queued until a later poll.
TEST_F(InputTest, OnePollTakesHoverThenTickThenClickWheelThenKey) {
    auto box = Box("box", 7, 1, {0, 0, 400, 400});
    CControl a(31, 1, {10, 10, 100, 100}, nullptr);
    box->AddChild(&a);
    box->Show();
    Script("100 move 50 50\n100 wheel -1 50 50\n100 key 65\n");
    PumpUntil(105);
    log.clear();
    // Makes the tick due in this very poll, so that its place between hover and wheel can be seen.
    ui->nextTickTime = plat::GetTicks();
    Poll();
    // Hover first, then the tick, then the wheel; the key waits for the next poll.
    EXPECT_EQ(log, (Log{"box:8=31", "box:tick", "box:3=31/-1"}));
    EXPECT_EQ(ui->keyQueue.count, 1);
    log.clear();
    Poll();
    EXPECT_EQ(log, (Log{"box:4=65"})) << "no tick before 50 ms have passed";
    // A held button is offered again on every poll, ahead of a waiting key.
    ui->mouse.leftDown = 1;
    ui->PushKey(66);
    log.clear();
    Poll();
    Poll();
    EXPECT_EQ(log, (Log{"box:1=31", "box:1=31"}));
    // Once the button is let go, the key that waited through two polls is delivered.
    ui->ResetButtons();
    log.clear();
    Poll();
    EXPECT_EQ(log, (Log{"box:4=66"}));
    // The tick comes again once 50 ms have passed.
    plat::headless::Advance(60);
    log.clear();
    // The poll returns 1 when it delivered something, even if that was just a tick, and 0 when it
    // had nothing to do.
    EXPECT_EQ(Poll(), 1);
    EXPECT_EQ(log, (Log{"box:tick"}));
    EXPECT_EQ(Poll(), 0) << "nothing happened";
}

// A step is 120 units: -120 gives -1, 240 gives 2, and 60 gives 0. The event is delivered even
// with zero steps, and the poll clears the moved mark so the same movement is not reported twice.
TEST_F(InputTest, WheelStepsTruncateTowardZero) {
    auto box = Box("box", 7, 1, {0, 0, 400, 400});
    box->Show();
    ui->nextTickTime = plat::GetTicks() + 1000000;
    g_App.ResetInputState();
    Script("5 move 10 10\n");
    PumpUntil(6);
    for (int delta : {-120, 60, 240}) {
        ui->mouse.wheelMoved = 1;
        ui->mouse.wheelDelta = static_cast<int16_t>(delta);
        log.clear();
        Poll();
        ASSERT_EQ(Input(log).size(), 1u);
        EXPECT_EQ(box->last.code, kEventWheel);
        EXPECT_EQ(box->last.wheelSteps, delta / 120);
        EXPECT_EQ(ui->mouse.wheelMoved, 0u);
    }
}

// Both controls cover the same area and the disabled one has the higher z. It is passed over
// because of the enabled bit, while the missing visible bit of the lower one does not stop it from
// taking the click.
TEST_F(InputTest, HiddenControlsStillTakeClicksDisabledOnesNever) {
    auto box = Box("box", 1, 1, {0, 0, 400, 400});
    CControl hidden(51, 1, {0, 0, 50, 50}, nullptr), disabled(52, 2, {0, 0, 50, 50}, nullptr);
    box->AddChild(&hidden);
    box->AddChild(&disabled);
    box->Show();
    hidden.SetVisible(0);
    disabled.flags &= ~kWinEnabled;
    UiEventRecord e;
    e.x = 10;
    e.y = 10;
    ui->mouse.mouseOrigin = CPoint{};
    // Calls the handler directly, without the poll, so the event's point has to be filled in by
    // hand.
    ASSERT_EQ(box->OnLeftClick(e), 1);
    EXPECT_EQ(e.result, 51);
}

// Children are kept from the lowest z to the highest, with a new child placed after those of equal
// z. Clicks are offered from the end of that list, here second, then first, then low.
TEST_F(InputTest, EqualZChildrenLaterAddedIsOfferedFirst) {
    auto box = Box("box", 1, 1, {0, 0, 400, 400});
    CControl first(61, 3, {0, 0, 50, 50}, nullptr), second(62, 3, {0, 0, 50, 50}, nullptr),
        low(63, 1, {0, 0, 50, 50}, nullptr);
    box->AddChild(&first);
    box->AddChild(&second);
    box->AddChild(&low);
    EXPECT_EQ(box->firstChild, &low);
    EXPECT_EQ(box->lastChild, &second);
    box->Show();
    UiEventRecord e;
    e.x = e.y = 5;
    box->OnLeftClick(e);
    EXPECT_EQ(e.result, 62);
    box->RemoveChild(&second);
    box->RemoveChild(&second);  // no longer a child: nothing
    // The record is used again, so the old 62 is wiped; otherwise a click that nobody took could
    // pass for a hit.
    e.result = kNoResult;
    box->OnLeftClick(e);
    EXPECT_EQ(e.result, 61);
    EXPECT_EQ(second.parent, nullptr);
}

// With kWinSolidHit set, a control is hit only where its surface has a solid pixel. A pixel in the
// colour key or with alpha 0 is a hole, and a surface with neither is solid throughout.
TEST_F(InputTest, SolidPixelHitTests) {
    auto box = Box("box", 1, 1, {0, 0, 400, 400});
    CSurface keyed, alpha, plain;
    ASSERT_EQ(keyed.bCreate(kFormat555, CSize{4, 1}, nullptr, nullptr, 0, nullptr, 0), 1);
    keyed.SetPixel(1, 0, 0x7C1F);
    keyed.SetColourKey16(0x7C1F);
    ASSERT_EQ(alpha.bCreate(kFormat555, CSize{4, 1}, nullptr, nullptr, 1, nullptr, 0), 1);
    alpha.FillAlpha(nullptr, 255);
    // The surface is one row high, so index 2 of the alpha plane is the pixel at x 2.
    alpha.alphaPlane[2] = 0;
    ASSERT_EQ(plain.bCreate(kFormat555, CSize{4, 1}, nullptr, nullptr, 0, nullptr, 0), 1);
    struct Case {
        CSurface* s;
        int hole;
    } cases[] = {{&keyed, 1}, {&alpha, 2}, {&plain, -1}};
    for (const Case& c : cases) {
        CControl ctl(1, 1, {10, 10, 4, 1}, nullptr);
        ctl.SetSurface(c.s, nullptr);
        ctl.flags |= kWinSolidHit;
        // The control starts at x 10, so surface pixel px is hit at 10 + px.
        for (int px = 0; px < 4; ++px) EXPECT_EQ(ctl.HitTest({10 + px, 10}), px == c.hole ? 0 : 1) << px;
        // x 14 is one past the four-pixel width and misses for all three surfaces.
        EXPECT_EQ(ctl.HitTest({14, 10}), 0);
    }
}

// Code 5 is focus gained and 6 focus lost, and the loser is told first. Showing a container takes
// the focus, and hiding the one that has it hands the focus to the next.
TEST_F(InputTest, FocusMovesWithShowHideAndLayers) {
    auto a = Box("a", 1, 1, {0, 0, 100, 100});
    auto b = Box("b", 2, 2, {200, 0, 100, 100});
    a->Show();
    EXPECT_EQ(ui->focusWindow, a.get());
    log.clear();
    b->Show();
    EXPECT_EQ(log, (Log{"a:6", "b:5"}));
    EXPECT_EQ(ui->focusWindow, b.get());
    EXPECT_TRUE(b->flags & kWinFocus);
    EXPECT_FALSE(a->flags & kWinFocus);
    log.clear();
    a->Show();  // already shown: only the focus moves
    EXPECT_EQ(log, (Log{"b:6", "a:5"}));
    log.clear();
    a->Hide();
    EXPECT_EQ(log, (Log{"a:6", "b:5"}));
    EXPECT_FALSE(a->bIsAttached());
    EXPECT_FALSE(a->bIsEnabled());
    EXPECT_EQ(ui->focusWindow, b.get());

    // A new layer starts without focus, although b below it is still shown.
    ui->PushLayer(nullptr);
    EXPECT_EQ(ui->focusWindow, nullptr);
    auto c = Box("c", 3, 1, {0, 0, 100, 100});
    c->Show();
    EXPECT_EQ(ui->focusWindow, c.get());
    // Popping the layer also detaches the containers that were on it.
    ui->PopLayer();
    EXPECT_FALSE(c->bIsAttached());
    EXPECT_EQ(ui->focusWindow, b.get()) << "the uncovered layer's topmost enabled container";
}

// Keys are routed by z order and the enabled bit rather than by the cursor: the nested container
// sees the key first, then its parent.
TEST_F(InputTest, AKeyAlwaysReachesTheTopmostEnabledContainer) {
    auto back = Box("back", 1, 1, {0, 0, 800, 600});
    auto front = Box("front", 2, 5, {10, 10, 50, 50});
    auto inner = std::make_unique<Logged>(log, "inner");
    inner->Create(3, 1, {0, 0, 10, 10}, nullptr, 0);
    front->AddChild(inner.get());
    back->Show();
    front->Show();
    ui->nextTickTime = plat::GetTicks() + 1000000;
    // 0x41 | 0x100 is 65 + 256 = 321, and the handlers receive it with the extra bit still in
    // place.
    ui->PushKey(0x41 | 0x100);
    log.clear();
    Poll();
    EXPECT_EQ(log, (Log{"inner:4=321", "front:4=321"}));
    front->flags &= ~kWinEnabled;
    inner->flags &= ~kWinEnabled;
    ui->PushKey(0x42);
    log.clear();
    Poll();
    EXPECT_EQ(log, (Log{"back:4=66"}));
}

TEST_F(InputTest, DestroyedWindowsLeaveListsAndTheUiManager) {
    auto box = Box("box", 1, 1, {0, 0, 400, 400});
    auto* ctl = new CControl(71, 1, {0, 0, 50, 50}, nullptr);
    CControl other(72, 1, {60, 0, 50, 50}, nullptr);
    box->AddChild(ctl);
    box->AddChild(&other);
    box->Show();
    // Set by hand, to show that a destroyed control does not stay behind as the hover.
    ui->hoverWindow = ctl;
    // Deletes through the base class, which needs a virtual destructor in CListElement for the
    // control's own cleanup to run.
    delete static_cast<CListElement*>(ctl);
    EXPECT_EQ(box->firstChild, &other);
    EXPECT_EQ(box->lastChild, &other);
    EXPECT_EQ(ui->hoverWindow, nullptr);
    // The container does not own its children: other lives on the stack, outlasts the box and must
    // end up unlinked from it.
    box.reset();
    EXPECT_EQ(ui->focusWindow, nullptr);
    EXPECT_EQ(other.prevSibling, nullptr);
}

TEST_F(InputTest, APressReleasedBeforeThePollIsStillAClick) {
    // Both messages of a quick click arrive while the game is busy: the poll
    // that follows still delivers it, once, for either button.
    struct Case {
        const char* click;
        const char* entry;
    };
    const Case cases[] = {{"click", "box:1=31"}, {"rclick", "box:2=31"}};
    auto box = Box("box", 7, 1, {0, 0, 400, 400});
    CControl a(31, 1, {10, 10, 100, 100}, nullptr);
    box->AddChild(&a);
    box->Show();
    uint64_t at = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.click);
        Script(std::to_string(at + 100) + " " + k.click + " 50 50\n");
        // The clicks come at 100 and 1100 and the pump runs on to 1000 and 2000, so press and
        // release are both handled before the poll.
        at += 1000;
        PumpUntil(at);
        ASSERT_FALSE(ui->mouse.leftDown || ui->mouse.rightDown) << "both messages are in";
        log.clear();
        Poll();
        EXPECT_EQ(Input(log), (Log{k.entry}));
        log.clear();
        Poll();
        EXPECT_EQ(Input(log), Log{}) << "delivered once";
    }
}

}  // namespace

namespace {

// The start values are zero, one with the top bit set, which is negative if read as signed 32
// bits, and one 256 counts before the counter wraps. The first tick must be due in each case.
TEST_F(InputTest, TheFirstPollAfterStartUpTicksWhateverTheTickCount) {
    for (uint32_t start : {0u, 0x90000000u, 0xFFFFFF00u}) {
        plat::headless::Reset(start);
        // Runs after the clock is set, so each pass is a start-up at that tick count.
        ASSERT_TRUE(ui->Init(CSize{800, 600}));
        auto box = Box("box", 7, 1, {0, 0, 400, 400});
        box->Show();
        log.clear();
        Poll();
        EXPECT_EQ(log, (Log{"box:tick"})) << start;
        box->Hide();
    }
}

}  // namespace

namespace {

TEST_F(InputTest, EnablingAWindowFindsTheHoverAgainOnlyWhenTheBitChanges) {
    auto box = Box("box", 1, 1, {0, 0, 400, 400});
    // Lies at 500, outside the 400 by 400 box, so a new search for the hover cannot find this
    // control. That makes any search visible as a changed hoverWindow.
    CControl ctl(73, 1, {500, 500, 50, 50}, nullptr);
    box->AddChild(&ctl);
    box->Show();
    ASSERT_TRUE(ctl.bIsEnabled());
    // A hover the mouse does not stand on stays while nothing changes.
    ui->hoverWindow = &ctl;
    // The control is already enabled, so this call changes no bit and the hover set by hand has to
    // survive.
    ctl.SetEnabled(1);
    EXPECT_EQ(ui->hoverWindow, &ctl);
    EXPECT_TRUE(ctl.bIsEnabled());
    ctl.SetEnabled(0);
    EXPECT_FALSE(ctl.bIsEnabled());
    EXPECT_NE(ui->hoverWindow, &ctl);
    box->RemoveChild(&ctl);
}

}  // namespace
