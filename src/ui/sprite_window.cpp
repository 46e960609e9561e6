/*
 * Keeps a window's source and mask rectangles in step with two frame tracks, and builds falling
 * weather sprites on top of that. A tick or a manual step moves a track's frame number,
 * RefreshFrame turns the numbers into sheet rectangles, and Draw blends the picture through the
 * mask when there is one. The tracks belong to the window, while the sheets are borrowed. Create
 * comes before SetTrack, because it deletes the tracks, and it stores the timer without joining
 * it. The weather sprites ignore their frame track on a tick and move down their lane instead.
 */
#include "ui/sprite_window.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "ui/image_library.h"

#include <algorithm>

// ------------------------------------------------------------------ tracks

void SpriteTrackRecord::Init(const CSize& sheet, const CSize& frame, uint32_t count, const uint8_t* sequenceBytes) {
    // A bad frame size leaves the record as it was, and also keeps zero out of the divisions
    // below.
    if (frame.w <= 0 || frame.h <= 0) return;
    flags = 0;
    tickCounter = 0;
    currentFrame = 0;
    columns = frameCount = ticksPerFrame = 1;
    originX = originY = 0;
    frameWidth = static_cast<uint32_t>(frame.w);
    frameHeight = static_cast<uint32_t>(frame.h);
    // A sheet narrower than one frame still has one column (a modulo by zero
    // otherwise).
    columns = std::max<uint32_t>(1, static_cast<uint32_t>(std::max(0, sheet.w)) / frameWidth);
    // With no count given, the whole cells of the sheet are counted: a 100 by 64 sheet with 32 by
    // 32 frames has 3 columns and 2 rows, so 6 frames. A sequence passed along must hold that many
    // bytes, since SetSequence copies frameCount of them.
    frameCount = count ? count : static_cast<uint32_t>(std::max(0, sheet.h)) / frameHeight * columns;
    frameCount = std::max<uint32_t>(1, frameCount);
    if (sequenceBytes) SetSequence(sequenceBytes, frameCount);
    else sequence.clear();
}

// A zero length rewinds the track but keeps its old sequence and frame count. Null bytes with a
// length give a sequence that shows cell 0 throughout.
void SpriteTrackRecord::SetSequence(const uint8_t* bytes, uint32_t length) {
    currentFrame = 0;
    if (!length) return;
    frameCount = length;
    sequence.assign(length, 0);
    if (bytes) std::copy(bytes, bytes + length, sequence.begin());
}

// Without kLoop the track stops on its last frame and marks itself held: with 3 frames it goes 0,
// 1, 2 and sets kHeld on reaching 2, so later timer ticks skip it. With kLoop it wraps from 2 to
// 0.
int SpriteTrackRecord::Advance() {
    uint32_t before = currentFrame;
    if (flags & kLoop) {
        currentFrame = (currentFrame + 1) % std::max<uint32_t>(1, frameCount);
    } else {
        currentFrame = std::min(currentFrame + 1, frameCount ? frameCount - 1 : 0);
        if (currentFrame + 1 >= frameCount) flags |= kHeld;
    }
    return currentFrame != before;
}

CRect SpriteTrackRecord::GetFrameRect() const {
    // The sequence maps the frame number to a cell, and a number past its end falls back to cell
    // 0. With 3 columns, cell 4 lies in column 1 of row 1.
    uint32_t n = sequence.empty() ? currentFrame : (currentFrame < sequence.size() ? sequence[currentFrame] : 0);
    uint32_t cols = std::max<uint32_t>(1, columns);
    return CRect(static_cast<int32_t>(originX + frameWidth * (n % cols)),
                 static_cast<int32_t>(originY + frameHeight * (n / cols)), static_cast<int32_t>(frameWidth),
                 static_cast<int32_t>(frameHeight));
}

// ----------------------------------------------------------- sprite windows

CSpriteWindow::~CSpriteWindow() { DeleteTracks(); }

void CSpriteWindow::DeleteTracks() {
    delete m_primary;
    delete m_maskTrack;
    m_primary = m_maskTrack = nullptr;
}

int CSpriteWindow::bIsSurfaceDirty() {
    return (surface && surface->bIsDirty()) || (m_mask && m_mask->bIsDirty()) ? 1 : 0;
}

void CSpriteWindow::SetSurfaceDirty(int flag) {
    if (surface) surface->SetDirty(flag);
    if (m_mask) m_mask->SetDirty(flag);
}

void CSpriteWindow::Reset() {
    DeleteTracks();
    CWindow::Reset();
    m_maskRect = CRect();
}

int CSpriteWindow::Detach() {
    int r = CWindow::Detach();
    // m_timer is kept after leaving the list, so AttachAnimated(1) can join the same timer again.
    if (m_linked && m_timer) m_timer->RemoveWindow(this);
    m_linked = 0;
    return r;
}

void CSpriteWindow::Create(const CRect& rect, uint32_t z, CAnimationTimer* timer, CNode* newParent) {
    Init(z, rect, newParent, 255);
    // The old timer's list must be left before m_timer is overwritten, or that timer would keep an
    // entry nobody removes.
    if (m_linked && m_timer) m_timer->RemoveWindow(this);
    m_linked = 0;
    m_timer = timer;
    DeleteTracks();
    SetVisible(0);
}

int CSpriteWindow::AttachAnimated(int join) {
    int r = CWindow::Attach();
    if (r && join && m_timer) {
        m_timer->AddWindow(this);
        m_linked = 1;
    }
    return r;
}

// Unlike Create, this joins the new timer at once. Null just leaves the old one.
void CSpriteWindow::SetAnimationTimer(CAnimationTimer* timer) {
    if (timer == m_timer) return;
    if (m_linked && m_timer) m_timer->RemoveWindow(this);
    m_linked = 0;
    m_timer = timer;
    if (m_timer) {
        m_timer->AddWindow(this);
        m_linked = 1;
    }
}

void CSpriteWindow::SetTrack(CSurface* sheet, const CSize& frame, uint32_t count, const uint8_t* sequence) {
    if (!sheet) return;
    delete m_primary;
    // A fresh record starts at frame 0, one tick per frame, neither held nor looping, so flags and
    // speed have to be set again after each call.
    m_primary = new SpriteTrackRecord;
    m_primary->Init(CSize{sheet->width, sheet->height}, frame, count, sequence);
    CRect r = m_primary->GetFrameRect();
    SetSurface(sheet, &r);
}

void CSpriteWindow::SetSecondTrack(CSurface* mask, const CSize& frame, uint32_t count, const uint8_t* sequence) {
    if (!mask) return;
    delete m_maskTrack;
    m_maskTrack = new SpriteTrackRecord;
    m_maskTrack->Init(CSize{mask->width, mask->height}, frame, count, sequence);
    CRect r = m_maskTrack->GetFrameRect();
    SetMaskSurface(mask, &r);
}

void CSpriteWindow::SetMaskSurface(CSurface* mask, const CRect* rect) {
    bool changed = mask != m_mask;
    m_mask = mask;
    if (!mask || mask->Format() != kFormat8) return;
    SetMaskRect(rect ? *rect : mask->GetBounds());
    // SetMaskRect redraws only when the rectangle differs, so a new mask with the same rectangle
    // needs its own redraw.
    if (changed) InvalidateIfShown();
}

void CSpriteWindow::SetMaskRect(const CRect& rect) {
    if (rect == m_maskRect) return;
    m_maskRect = rect;
    InvalidateIfShown();
}

void CSpriteWindow::MatchFrameSurface(CSurface* other) {
    // Equal sizes keep the current frame rectangle valid on the new sheet, so the animation goes
    // on from the same frame.
    if (!surface || !other || other->width != surface->width || other->height != surface->height) return;
    CRect r = m_primary ? m_primary->GetFrameRect() : sourceRect;
    SetSurface(other, &r);
}

void CSpriteWindow::SetFrames(uint32_t primary, uint32_t mask) {
    if (m_primary && primary != 0xFFFFFFFFu) m_primary->currentFrame = primary < m_primary->frameCount ? primary : 0;
    if (m_maskTrack && mask != 0xFFFFFFFFu) m_maskTrack->currentFrame = mask < m_maskTrack->frameCount ? mask : 0;
    RefreshFrame();
}

void CSpriteWindow::SetFrameSequences(const uint8_t* first, uint32_t firstLength, const uint8_t* second,
                                      uint32_t secondLength) {
    if (m_primary && first && firstLength) m_primary->SetSequence(first, firstLength);
    if (m_maskTrack && second && secondLength) m_maskTrack->SetSequence(second, secondLength);
    RefreshFrame();
}

// Moves just the held tracks, the ones OnAnimationTick skips, so a track is never advanced by
// both.
void CSpriteWindow::StepFrames() {
    int changed = 0;
    for (SpriteTrackRecord* t : {m_primary, m_maskTrack})
        if (t && (t->flags & SpriteTrackRecord::kHeld)) changed |= t->Advance();
    if (!changed) return;
    BeginScreenUpdate();
    RefreshFrame();
    EndScreenUpdate();
}

void CSpriteWindow::RefreshFrame() {
    if (m_primary) SetSourceRect(m_primary->GetFrameRect());
    if (m_maskTrack) SetMaskRect(m_maskTrack->GetFrameRect());
}

int CSpriteWindow::OnAnimationTick() {
    int changed = 0;
    for (SpriteTrackRecord* t : {m_primary, m_maskTrack}) {
        if (!t || (t->flags & SpriteTrackRecord::kHeld)) continue;
        // With ticksPerFrame 3 the frame moves on the third tick; 0 acts like 1.
        if (++t->tickCounter >= t->ticksPerFrame) {
            t->tickCounter = 0;
            changed |= t->Advance();
        }
    }
    if (changed) {
        BeginScreenUpdate();
        RefreshFrame();
        EndScreenUpdate();
    }
    return changed;
}

void CSpriteWindow::Draw() {
    if (!m_mask) {
        CWindow::Draw();
        return;
    }
    if (!surface || opacity == 0) return;
    CScreenBuffer* sb = GetScreenBuffer();
    if (!sb) return;
    CRect dest, src, maskSource;
    if (!bDrawRects(sb->dirtyRect, dest, src)) return;
    // A sequence frame outside the sheet draws nothing.
    if (src.x < 0 || src.y < 0 || src.x + src.w > surface->width || src.y + src.h > surface->height) return;
    // The mask rectangle is cut to the part of the window being drawn, which keeps coverage and
    // picture aligned when the window is clipped.
    if (!AdjustSourceRectToClip(GetAbsoluteRect(), dest, m_maskRect, maskSource)) return;
    sb->DrawSpriteBlend(surface, m_mask, dest, src, maskSource, opacity);
}

// ------------------------------------------------------ the weather overlay

CFallingSprite::~CFallingSprite() {
    // The window must let go of the surface before it is freed, or the base class would be left
    // with a dangling pointer.
    if (surface == m_own) surface = nullptr;
    delete m_own;
}

void CFallingSprite::Reset() {
    if (surface == m_own) surface = nullptr;
    delete m_own;
    // Destroy deletes the sprite right after Reset, and the destructor deletes m_own again, so it
    // has to be null by then.
    m_own = nullptr;
    m_mask = nullptr;
    ClearClip();
    CSpriteWindow::Reset();
}

// The picture is loaded first because its size becomes the window's size, and the lane is chosen
// last because placement uses the window's height and parent. For an area 600 high the lanes are
// 450, 480, 510, 540 and 570 high.
void CFallingSprite::Setup(const CRect& area, uint32_t z, uint8_t base, CAnimationTimer* timer, CNode* newParent) {
    baseOpacity = base;
    static const int kScales[5] = {75, 80, 85, 90, 95};
    for (int i = 0; i < 5; ++i) lanes[i] = CRect(area.x, area.y, area.w, area.h * kScales[i] / 100);
    delete m_own;
    m_own = new CSurface;
    LoadArchiveImage(m_own, GetImageId(), 0);
    CSize size{m_own->width, m_own->height};
    Create(CRect(0, 0, size.w, size.h), z, timer, newParent);
    AttachAnimated(1);
    // A picture that no archive holds still falls, as a one-pixel frame.
    SetTrack(m_own, CSize{std::max(1, size.w), std::max(1, size.h)}, 0, nullptr);
    PlaceInLane(false);
    SetVisible(1);
}

void CFallingSprite::PlaceInLane(bool above) {
    int lane = Rand(5);
    m_lane = lane;
    const CRect& r = lanes[lane];
    SetClip(r, parent ? dynamic_cast<CWindow*>(parent) : nullptr);
    // Higher lanes are more opaque: a base of 128 gives 128 in lane 0 and 128 + 127 * 4 / 5 = 229
    // in lane 4.
    if (m_own && m_own->HasAlpha()) SetOpacity(static_cast<uint8_t>(baseOpacity + (255 - baseOpacity) * lane / 5));
    int32_t px = r.x + Rand(static_cast<uint16_t>(std::clamp(r.w, 0, 0xFFFF)));
    // A respawn puts the sprite's bottom edge on the lane's top edge, so it slides into view.
    int32_t py = above ? r.y - h : r.y + Rand(static_cast<uint16_t>(std::clamp(r.h, 0, 0xFFFF)));
    SetPosXY(px, py);
    SetLaneSpeed(lane);
}

void CFallingSprite::Respawn() { PlaceInLane(true); }

int CFallingSprite::Fall() {
    SetPosXY(x, y + static_cast<int32_t>(speed));
    const CRect& lane = lanes[m_lane];
    // The lane is left once the sprite's top edge is below the bottom: in a lane from 0 to 450, a
    // step of 20 from 440 gives 460 and respawns it.
    if (y > lane.y + lane.h) Respawn();
    return 1;
}

void CRainSprite::SetLaneSpeed(int lane) {
    // Pixels per tick, rising with the lane number as height and opacity do.
    static const uint32_t kSpeeds[5] = {20, 35, 50, 65, 80};
    speed = kSpeeds[std::clamp(lane, 0, 4)];
}

void CSnowSprite::SetLaneSpeed(int lane) {
    static const uint32_t kSpeeds[5] = {2, 3, 4, 5, 6};
    speed = kSpeeds[std::clamp(lane, 0, 4)];
}

// Overwrites the sprite pointers and the timer id, so an earlier set must go through Destroy
// first. Any kind other than 0 builds snow.
void CPictureSet::Build(int kind, const CRect& area, uint32_t z, CNode* parent, uint8_t baseOpacity, uint32_t n) {
    timerId = AddAnimationTimer();
    CAnimationTimer* timer = FindAnimationTimer(timerId);
    count = std::min(n, kPictureSetMax);
    for (uint32_t i = 0; i < count; ++i) {
        CFallingSprite* s =
            kind == 0 ? static_cast<CFallingSprite*>(new CRainSprite) : static_cast<CFallingSprite*>(new CSnowSprite);
        s->Setup(area, z, baseOpacity, timer, parent);
        if (kind == 0 && s->surface) s->surface->SetColourKey8(0);
        sprites[i] = s;
    }
    if (timer) timer->Start(50);
    shown = 1;
}

void CPictureSet::SetShown(int flag) {
    if ((flag != 0) == (shown != 0)) return;
    // The timer stops while the set is hidden, so the sprites resume from where they were.
    CAnimationTimer* timer = FindAnimationTimer(timerId);
    BeginScreenUpdate();
    for (uint32_t i = 0; i < count; ++i)
        if (sprites[i]) sprites[i]->SetVisible(flag);
    EndScreenUpdate();
    if (timer) {
        if (flag) timer->Start(50);
        else timer->Stop();
    }
    shown = flag ? 1 : 0;
}

void CPictureSet::Destroy() {
    if (CAnimationTimer* timer = FindAnimationTimer(timerId)) timer->Stop();
    for (uint32_t i = 0; i < count; ++i) {
        if (!sprites[i]) continue;
        sprites[i]->Reset();
        delete sprites[i];
        sprites[i] = nullptr;
    }
    // The timer goes last, because the sprites hold a pointer to it until they are deleted.
    RemoveAnimationTimer(timerId);
    count = 0;
    shown = 0;
}
