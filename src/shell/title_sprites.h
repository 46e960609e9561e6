// The title screen's and title menu's moving pictures: two bands that scroll
// sideways, a prompt whose opacity pulses, and pictures that drift down
// across an area and start again above it. Each moves itself on every tick of
// the animation timer it is attached to.
#pragma once

#include "ui/sprite_window.h"

#include <cstdint>

class CSurface;

// A sprite window that owns the one picture it shows.
class CTitleSprite : public CSpriteWindow {
public:
    ~CTitleSprite() override;
    void Reset() override;

protected:
    // Loads the picture and makes the window of its size on the timer.
    void MakeFromImage(uint32_t imageId, uint32_t z, CAnimationTimer* timer);
    CSurface* m_picture = nullptr;
};

// Kind 1 runs right along the bottom, kind 0 left along the top, 3 pixels a tick.
class CTitleScrollBand : public CTitleSprite {
public:
    void CreateBand(int kind, CAnimationTimer* timer);
    int OnAnimationTick() override { return Step(); }
    int Step();
    int Kind() const { return m_kind; }

private:
    int m_kind = 0;
};

// The prompt; a full pulse takes 24 ticks, from opacity 255 down to 127 and back.
class CTitlePulseSprite : public CTitleSprite {
public:
    void CreatePulse(CAnimationTimer* timer);
    int OnAnimationTick() override { return Step(); }
    int Step();
    static uint8_t OpacityAt(uint32_t tick);
    uint32_t Tick() const { return m_tick; }

private:
    uint32_t m_tick = 0;
};

// Drifts down and to the right at its kind's speed; respawns above the area
// once it is below it.
class CTitleFallingSprite : public CTitleSprite {
public:
    void CreateFalling(int kind, int left, int top, int width, int height, CAnimationTimer* timer);
    int OnAnimationTick() override { return Step(); }
    int Step();
    void Respawn();
    int SpeedX() const { return m_speedX; }
    int SpeedY() const { return m_speedY; }

private:
    int m_kind = 0;
    int m_speedX = 0, m_speedY = 0;
    int m_left = 0, m_top = 0;
    uint16_t m_width = 0;
    int m_height = 0;
};
