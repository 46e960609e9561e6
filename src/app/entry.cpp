// The program's entry on either backend.
//
// Until the application frame takes over, the entry shows a test pattern in
// the frame window and waits for two clicks (or a close request).
#include "platform/platform.h"

#include <vector>

namespace {

uint16_t Rgb555(int r, int g, int b) {
    return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

std::vector<uint16_t> Pattern(int marks) {
    std::vector<uint16_t> page(plat::kPageWidth * plat::kPageHeight);
    for (int y = 0; y < plat::kPageHeight; ++y)
        for (int x = 0; x < plat::kPageWidth; ++x) {
            int band = x / 100;  // eight colour bars
            int r = (band & 1) ? 255 : 0, g = (band & 2) ? 255 : 0, b = (band & 4) ? 255 : 0;
            int shade = 255 - y * 255 / plat::kPageHeight;
            uint16_t c = Rgb555(r * shade / 255, g * shade / 255, b * shade / 255);
            if ((x / 20 + y / 20) % 2 == 0 && y >= 500) c = Rgb555(128, 128, 128);
            if (marks > 0 && x >= 350 && x < 450 && y >= 250 && y < 350) c = Rgb555(255, 255, 255);
            page[static_cast<size_t>(y) * plat::kPageWidth + x] = c;
        }
    return page;
}

}  // namespace

int GameEntry() {
    if (!plat::CreateFrameWindow(false)) return 1;
    plat::SetWindowTitle(plat::Utf8ToBig5("Orvane Tessaly"));
    plat::ShowFrameWindow();
    int clicks = 0;
    auto page = Pattern(clicks);
    plat::Present(page.data(), plat::kPageWidth, {0, 0, plat::kPageWidth, plat::kPageHeight});
    while (clicks < 2) {
        plat::Event ev;
        if (!plat::PollEvent(ev)) continue;
        if (ev.kind == plat::EventKind::Close) break;
        if (ev.kind == plat::EventKind::Paint)
            plat::Present(page.data(), plat::kPageWidth, {0, 0, plat::kPageWidth, plat::kPageHeight});
        if (ev.kind == plat::EventKind::LButtonUp) {
            ++clicks;
            page = Pattern(clicks);
            plat::Present(page.data(), plat::kPageWidth, {0, 0, plat::kPageWidth, plat::kPageHeight});
        }
    }
    plat::DestroyFrameWindow();
    return 0;
}
