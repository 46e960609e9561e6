/*
 * Builds and moves the sprites of the title screens. A creator loads an archive picture, opens a
 * sprite window of its size on the caller's animation timer and shows it; from then on the timer's
 * tick runs Step, which shifts the sprite or changes its opacity. The sprite owns its picture
 * while the base window merely points at it, so Reset and the destructor clear that pointer before
 * deleting.
 */
#include "shell/title_sprites.h"

#include "engine/base.h"
#include "engine/surface.h"
#include "ui/image_library.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBandStep = 3;
constexpr int kBandFarLeft = -1024;
constexpr int kScreenWidth = 800;

struct FallSpeed {
    int x, y;
};
constexpr FallSpeed kFallSpeeds[4] = {{8, 8}, {6, 6}, {4, 4}, {2, 2}};

}  // namespace

CTitleSprite::~CTitleSprite() {
    // The base destructor runs after this one, so it must not be left a pointer to the deleted
    // picture.
    if (surface == m_picture) surface = nullptr;
    delete m_picture;
}

void CTitleSprite::Reset() {
    if (surface == m_picture) surface = nullptr;
    delete m_picture;
    m_picture = nullptr;
    CSpriteWindow::Reset();
}

void CTitleSprite::MakeFromImage(uint32_t imageId, uint32_t z, CAnimationTimer* timer) {
    delete m_picture;
    m_picture = new CSurface;
    LoadArchiveImage(m_picture, imageId, 0);
    if (m_picture->Format() == kFormat8) m_picture->SetColourKey8(0);
    const CSize size{m_picture->width, m_picture->height};
    Create(CRect(0, 0, size.w, size.h), z, timer, nullptr);
    AttachAnimated(1);
    // A picture the archives lack still moves, as a one-pixel frame.
    SetTrack(m_picture, CSize{std::max(1, size.w), std::max(1, size.h)}, 0, nullptr);
}

// ------------------------------------------------------------------ bands

void CTitleScrollBand::CreateBand(int kind, CAnimationTimer* timer) {
    MakeFromImage(kind ? 2 : 3, 3, timer);
    SetPosXY(0, kind ? 486 : 7);
    m_kind = kind;
    SetVisible(1);
}

int CTitleScrollBand::Step() {
    // Going right, 798 + 3 = 801 passes the screen edge and restarts at -1024; going left, -1026
    // restarts at 800.
    int nx = x + (m_kind ? kBandStep : -kBandStep);
    if (m_kind && nx > kScreenWidth) nx = kBandFarLeft;
    else if (!m_kind && nx < kBandFarLeft) nx = kScreenWidth;
    SetPosXY(nx, y);
    return 1;
}

// ------------------------------------------------------------------ pulse

uint8_t CTitlePulseSprite::OpacityAt(uint32_t tick) {
    // The factor is pi / 12, so 24 ticks make one turn: tick 0 gives 255, tick 6 gives 191, tick
    // 12 gives 127. The value never leaves the range of a byte.
    return static_cast<uint8_t>(191.0 + 64.0 * std::cos(tick * 0.2617993));
}

void CTitlePulseSprite::CreatePulse(CAnimationTimer* timer) {
    delete m_picture;
    m_picture = new CSurface;
    LoadArchiveImage(m_picture, 0, 0);
    // The prompt blends over the screen; it must not add its light.
    m_picture->flags = static_cast<uint16_t>(m_picture->flags & ~kSurfaceAdditive);
    if (m_picture->Format() == kFormat8) m_picture->SetColourKey8(0);
    const CSize size{m_picture->width, m_picture->height};
    Create(CRect(0, 471, size.w, size.h), 256, timer, nullptr);
    AttachAnimated(1);
    SetTrack(m_picture, CSize{std::max(1, size.w), std::max(1, size.h)}, 0, nullptr);
    m_tick = 0;
    Step();
    SetVisible(1);
}

int CTitlePulseSprite::Step() {
    SetOpacity(OpacityAt(m_tick));
    m_tick = m_tick >= 23 ? 0 : m_tick + 1;
    return 1;
}

// ---------------------------------------------------------------- falling

void CTitleFallingSprite::CreateFalling(int kind, int left, int top, int width, int height, CAnimationTimer* timer) {
    m_kind = std::clamp(kind, 0, 3);
    m_speedX = kFallSpeeds[m_kind].x;
    m_speedY = kFallSpeeds[m_kind].y;
    m_left = left;
    m_top = top;
    m_width = static_cast<uint16_t>(width);
    m_height = height;
    // The window must exist before Respawn, which places the sprite by its height h.
    MakeFromImage(static_cast<uint32_t>(m_kind) + 5, 2, timer);
    Respawn();
    Step();
    SetVisible(1);
}

// The bottom edge lands on the area's top: with top 188 and a height of 20, y becomes 168.
void CTitleFallingSprite::Respawn() { SetPosXY(m_left + Rand(m_width), m_top - h); }

int CTitleFallingSprite::Step() {
    SetPosXY(x + m_speedX, y + m_speedY);
    if (y > m_top + m_height) Respawn();
    return 1;
}
