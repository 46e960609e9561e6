// The fight's effects: the 36 effect animations (hits, projectiles, auras,
// status icons), their pictures, the effect sprite of every slot with its
// four status icons and the two camp markers, and the full-screen backdrop a
// technique of high grade is announced over.
#pragma once

#include "ui/sprite_window.h"

#include <cstdint>

class CPictureWindow;
class CSurface;

constexpr int EFFECT_ANIM_COUNT = 36;
constexpr int EFFECT_NONE = 36;
constexpr unsigned EFFECT_IMAGE_BASE = 0x4003000;
constexpr unsigned TECHNIQUE_BACKDROP_IMAGE_BASE = 0x400306F;
constexpr int TECHNIQUE_BACKDROP_COUNT = 12;

struct EffectAnim {
    uint32_t imageId;
    uint32_t frames;
    uint32_t anchorX, anchorY;
    uint32_t cellW, cellH;
    uint16_t additive;
};

const EffectAnim& GetEffectAnim(int anim);
int IsDirectionalEffect(int anim);
// The weapon-tip offset of animations 24, 25 and 30 by the owner's 8-way
// direction; (0, 0) for the others.
CPoint EffectTipOffset(int anim, int direction);

class CEffectPictureBank {
public:
    // Animations 0..7 loaded at once.
    CEffectPictureBank();
    ~CEffectPictureBank();
    CEffectPictureBank(const CEffectPictureBank&) = delete;
    CEffectPictureBank& operator=(const CEffectPictureBank&) = delete;

    // The picture of the animation; a directional one keeps one surface per
    // direction and animation, so a sprite never draws a replaced one.
    CSurface* GetSurface(int anim, int direction);
    // Frees animations 8..35 and the directional pictures, except those of
    // effects played and not yet finished.
    void FreeLate();

private:
    CSurface* m_pictures[EFFECT_ANIM_COUNT] = {};
    CSurface* m_directional[EFFECT_ANIM_COUNT][16] = {};
};

CEffectPictureBank* GetEffectPictureBank();

class CEffectSprite : public CSpriteWindow {
public:
    void CreateFor(int owner);
    // Takes the animation (< 36) at the angle (65535 the owner's facing) at
    // the owner's position, hidden and stopped.
    void Play(int anim, int angle);
    void PlaceAt(int x, int y);
    // From frame 0, running and shown (nothing for a finished sprite).
    void Restart();
    // Stopped, hidden, finished.
    void Stop();
    int OnAnimationTick() override;

    uint8_t anim = EFFECT_NONE;
    uint8_t owner = 13;
    uint8_t loop = 0;
};

constexpr int EFFECT_ICON_BASE = 13;
constexpr int EFFECT_CAMP_MARKERS = 65;
constexpr int EFFECT_SPRITE_COUNT = 67;

class CEffectSpriteSet {
public:
    CEffectSprite* Get(int i) const { return i >= 0 && i < EFFECT_SPRITE_COUNT ? sprites[i] : nullptr; }
    void CreateWindows(CAnimationTimer* timer);
    // Effect i is not shown; 13: none of the slots' effects is.
    int IsDone(int i) const;
    int HasVanished(int i) const;
    void AdvanceOnInput(int i);
    void HideStatusIcons(int slot);
    void PlaceStatusIcons(int slot);
    void UpdateStatusIcons(int slot);
    void SetAnimationTimer(CAnimationTimer* timer);
    void Attach();
    void Detach();
    void DestroyAll();

    CEffectSprite* sprites[EFFECT_SPRITE_COUNT] = {};
};

class CTechniqueBackdrop {
public:
    void Create();
    // Fades backdrop n (< 12) in over 15 steps of 100 ms.
    void Show(int n);
    void FadeOut();
    void Attach();
    void Detach();
    void Destroy();
    CPictureWindow* Layer() const { return m_layer; }
    CPictureWindow* Picture() const { return m_picture; }
    int LoadedIndex() const { return m_loaded; }

private:
    void SetOpacities(int value);

    CPictureWindow* m_layer = nullptr;
    CPictureWindow* m_picture = nullptr;
    // No backdrop is loaded yet, so the first Show(0) draws its picture.
    int m_loaded = TECHNIQUE_BACKDROP_COUNT;
};

extern CEffectSpriteSet g_EffectSprites;
extern CTechniqueBackdrop g_TechniqueBackdrop;

void CreateFightEffects();
void FreeFightEffects();

void PlaySlotEffect(int slot, int anim);
void StopSlotEffect(int slot);
void RestartSlotEffect(int slot);
