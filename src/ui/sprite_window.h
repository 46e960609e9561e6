// Sprite windows: a window that shows one frame of a sprite sheet and steps
// through the frames on the ticks of an animation timer. A second sheet, an
// 8-bit mask whose frames give the picture a per-pixel coverage, may come with
// it on its own frame track. Screens drive the frames from the timer (running
// tracks) or by hand (held tracks).
//
// CPictureSet builds on it: up to 40 falling sprites, the rain and snow of the
// battle and map screens, in five depth lanes.
#pragma once

#include "engine/geometry.h"
#include "ui/animation_timers.h"

#include <cstdint>
#include <vector>

class CSurface;

// One frame track of a sprite window.
struct SpriteTrackRecord {
    enum : uint8_t { kHeld = 1, kLoop = 2 };

    uint32_t tickCounter = 0;
    uint32_t currentFrame = 0;
    uint32_t columns = 1;
    uint32_t frameCount = 1;
    uint32_t ticksPerFrame = 1;
    uint32_t frameWidth = 0, frameHeight = 0;
    uint32_t originX = 0, originY = 0;
    std::vector<uint8_t> sequence;  // frame numbers; empty: the cells in order
    uint8_t flags = 0;

    void Init(const CSize& sheet, const CSize& frame, uint32_t count, const uint8_t* sequenceBytes);
    void SetSequence(const uint8_t* bytes, uint32_t length);
    // 1 when the current frame changed.
    int Advance();
    CRect GetFrameRect() const;
};

class CSpriteWindow : public CAnimatedWindow {
public:
    CSpriteWindow() = default;
    ~CSpriteWindow() override;

    int bIsSurfaceDirty() override;
    void SetSurfaceDirty(int flag) override;
    void Reset() override;
    int Detach() override;  // also leaves the timer's list
    void Draw() override;
    virtual void RefreshFrame();
    virtual int AttachAnimated(int join);
    int StepAnimation() override { return OnAnimationTick(); }
    virtual int OnAnimationTick();

    void Create(const CRect& rect, uint32_t z, CAnimationTimer* timer, CNode* parent);
    void SetAnimationTimer(CAnimationTimer* timer);
    void SetTrack(CSurface* sheet, const CSize& frame, uint32_t count, const uint8_t* sequence);
    void SetSecondTrack(CSurface* mask, const CSize& frame, uint32_t count, const uint8_t* sequence);
    void SetMaskSurface(CSurface* mask, const CRect* rect);
    void SetMaskRect(const CRect& rect);
    void MatchFrameSurface(CSurface* other);
    // -1 (0xFFFFFFFF) leaves a track alone; a frame past the end shows frame 0.
    void SetFrames(uint32_t primary, uint32_t mask);
    void SetFrameSequences(const uint8_t* first, uint32_t firstLength, const uint8_t* second, uint32_t secondLength);
    void StepFrames();

    SpriteTrackRecord* PrimaryTrack() const { return m_primary; }
    SpriteTrackRecord* MaskTrack() const { return m_maskTrack; }
    CSurface* MaskSurface() const { return m_mask; }
    const CRect& MaskRect() const { return m_maskRect; }
    CAnimationTimer* Timer() const { return m_timer; }
    uint32_t bIsLinked() const { return m_linked; }

protected:
    void DeleteTracks();

    CRect m_maskRect;
    CSurface* m_mask = nullptr;
    CAnimationTimer* m_timer = nullptr;
    uint32_t m_linked = 0;
    SpriteTrackRecord* m_primary = nullptr;
    SpriteTrackRecord* m_maskTrack = nullptr;
};

// ------------------------------------------------------ the weather overlay

// A rain drop or snow flake falling in one of five lanes of the area.
class CFallingSprite : public CSpriteWindow {
public:
    ~CFallingSprite() override;
    void Reset() override;
    int OnAnimationTick() override { return Fall(); }
    virtual int Fall();
    virtual void Setup(const CRect& area, uint32_t z, uint8_t baseOpacity, CAnimationTimer* timer, CNode* parent);
    virtual uint32_t GetImageId() const = 0;
    virtual void SetLaneSpeed(int lane) = 0;
    virtual void Respawn();

    uint32_t speed = 0;
    uint8_t baseOpacity = 128;
    CRect lanes[5];

protected:
    // Lane placement: a random lane, its clip, opacity and speed, and a
    // position inside it (or just above it for a respawn).
    void PlaceInLane(bool above);
    CSurface* m_own = nullptr;
    int m_lane = 0;
};

class CRainSprite : public CFallingSprite {
public:
    uint32_t GetImageId() const override { return 0x2100012E; }
    void SetLaneSpeed(int lane) override;
};

class CSnowSprite : public CFallingSprite {
public:
    uint32_t GetImageId() const override { return 0x2100012C; }
    void SetLaneSpeed(int lane) override;
};

constexpr uint32_t kPictureSetMax = 40;

// The weather overlay: a record of up to 40 falling sprites with their timer.
struct CPictureSet {
    CFallingSprite* sprites[kPictureSetMax] = {};
    uint32_t count = 0;
    uint32_t timerId = 0;
    uint32_t shown = 0;

    // Kind 0 rain, 1 snow; count is held at 40. Built shown.
    void Build(int kind, const CRect& area, uint32_t z, CNode* parent, uint8_t baseOpacity, uint32_t count);
    void SetShown(int flag);
    void Destroy();
};
