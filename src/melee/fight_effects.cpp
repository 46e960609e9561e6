/*
 * Loads, plays and places a fight's effect pictures and fades the full-screen backdrop of an
 * announced technique. The picture bank owns the surfaces the sprites draw from, so it must exist
 * before an effect is played and outlive the sprites. An effect takes two calls: Play picks the
 * animation and leaves it hidden, then Restart shows it and lets it run until the tick finds it
 * finished and stops it. Position and facing come from the fight record, the weapon-tip direction
 * from the fighter's sprite. The backdrop's fades block the caller, and input cuts their steps
 * short.
 */
#include "melee/fight_effects.h"

#include "engine/app.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/waits.h"
#include "melee/fight_record.h"
#include "melee/fighter_poses.h"
#include "melee/fighter_sprites.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"


CEffectSpriteSet g_EffectSprites;
CTechniqueBackdrop g_TechniqueBackdrop;

namespace {

// The row number is the animation number used everywhere else, so rows can't change places. A
// directional row needs sixteen consecutive images: row 22 starts at 0x4003011 and row 23 sixteen
// ids later at 0x4003021.
const EffectAnim kEffects[EFFECT_ANIM_COUNT] = {
    {0x4003000, 6, 40, 80, 80, 80, 1},     {0x4003001, 6, 60, 100, 120, 120, 1},
    {0x4003002, 6, 100, 140, 200, 200, 1}, {0x400306a, 1, 80, 100, 160, 160, 0},
    {0x400306b, 5, 28, 80, 56, 32, 1},     {0x400306c, 5, 28, 80, 56, 32, 1},
    {0x400306d, 5, 24, 80, 48, 32, 1},     {0x400306e, 5, 20, 16, 40, 32, 1},
    {0x4003003, 8, 80, 120, 160, 160, 1},  {0x4003004, 10, 100, 140, 200, 200, 0},
    {0x4003005, 6, 80, 80, 160, 160, 1},   {0x4003006, 10, 80, 140, 160, 160, 1},
    {0x4003007, 6, 80, 120, 160, 160, 1},  {0x4003008, 6, 80, 100, 160, 160, 1},
    {0x4003009, 9, 80, 180, 160, 240, 1},  {0x400300a, 6, 80, 120, 160, 160, 1},
    {0x400300b, 6, 80, 100, 160, 160, 1},  {0x400300c, 6, 80, 100, 160, 160, 1},
    {0x400300d, 6, 80, 100, 160, 160, 1},  {0x400300e, 6, 80, 100, 160, 160, 1},
    {0x400300f, 10, 80, 80, 160, 160, 0},  {0x4003010, 6, 80, 100, 160, 160, 0},
    {0x4003011, 3, 80, 120, 160, 160, 0},  {0x4003021, 3, 80, 120, 160, 160, 0},
    {0x4003031, 8, 80, 80, 160, 160, 1},   {0x4003032, 8, 80, 80, 160, 160, 1},
    {0x4003033, 3, 80, 120, 160, 160, 0},  {0x4003043, 3, 80, 120, 160, 160, 0},
    {0x4003053, 3, 80, 120, 160, 160, 1},  {0x4003063, 8, 100, 100, 200, 200, 1},
    {0x4003064, 3, 40, 40, 80, 80, 1},     {0x4003065, 10, 80, 100, 160, 160, 0},
    {0x4003066, 10, 80, 120, 160, 160, 0}, {0x4003067, 8, 80, 180, 160, 160, 1},
    {0x4003068, 8, 80, 140, 160, 160, 1},  {0x4003069, 8, 80, 120, 160, 160, 0},
};

// The status icons of a slot: status counter and animation of icon k.
const int kIconStatus[4] = {1, 3, 2, 0};
// Read side by side with kIconStatus: icon 0 plays animation 4 while status 1 is above zero, icon
// 3 plays animation 7 while status 0 is.
const int kIconAnim[4] = {4, 6, 5, 7};

// Owned here and freed with the effect sprites, never by the process's exit
// (see the fighter picture bank).
CEffectPictureBank* g_effectBank = nullptr;

// The caller owns the surface returned. A failed load gives null, which the bank keeps as "not
// loaded", so the next request tries again.
CSurface* LoadEffectImage(uint32_t id, int additive) {
    auto* s = new CSurface;
    if (!LoadArchiveImage(s, id, 1)) {
        delete s;
        return nullptr;
    }
    if (s->Format() == kFormat8) s->SetColourKey8(0);
    if (additive) s->flags |= kSurfaceAdditive;
    return s;
}

// Clears the pointer as well, which makes GetSurface load the picture afresh when it is next
// wanted.
void FreeSurface(CSurface*& s) {
    if (!s) return;
    s->Free();
    delete s;
    s = nullptr;
}

}  // namespace

// A number outside the table, EFFECT_NONE included, gets the row of animation 0.
const EffectAnim& GetEffectAnim(int anim) { return kEffects[anim >= 0 && anim < EFFECT_ANIM_COUNT ? anim : 0]; }

int IsDirectionalEffect(int anim) { return anim == 22 || anim == 23 || anim == 26 || anim == 27 || anim == 28; }

CPoint EffectTipOffset(int anim, int d) {
    static const CPoint kLaunch[8] = {{53, -41},  {34, -12},  {-5, -4}, {-42, -16},
                                      {-53, -47}, {-34, -77}, {5, -85}, {42, -72}};
    static const CPoint kParry[8] = {{30, -40},  {20, -20},  {0, -10}, {-20, -20},
                                     {-30, -40}, {-20, -60}, {0, -70}, {20, -60}};
    // A direction outside 0 to 7 counts as 0. Animation 24 in direction 2 gives (-5, -4).
    if (d < 0 || d >= 8) d = 0;
    if (anim == 24 || anim == 25) return kLaunch[d];
    if (anim == 30) return kParry[d];
    return {0, 0};
}

// --------------------------------------------------------- effect pictures

CEffectPictureBank::CEffectPictureBank() {
    for (int a = 0; a < 8; ++a) {
        // Messages are handled between the loads so that the window goes on answering. FreeLate
        // starts at 8 and leaves these pictures alone.
        GetSurface(a, 0);
        g_App.bPumpMessage();
    }
}

CEffectPictureBank::~CEffectPictureBank() {
    for (CSurface*& s : m_pictures) FreeSurface(s);
    for (auto& row : m_directional)
        for (CSurface*& s : row) FreeSurface(s);
}

// Loads a picture on first use and keeps it; the surface stays the bank's, so callers must not
// free it. Animation 23 in direction 5 is image 0x4003021 + 5 = 0x4003026. Other animations ignore
// the direction.
CSurface* CEffectPictureBank::GetSurface(int anim, int direction) {
    if (anim < 0 || anim >= EFFECT_ANIM_COUNT) return nullptr;
    const EffectAnim& e = kEffects[anim];
    if (IsDirectionalEffect(anim)) {
        const int d = direction >= 0 && direction < 16 ? direction : 0;
        CSurface*& s = m_directional[anim][d];
        if (!s) s = LoadEffectImage(e.imageId + static_cast<uint32_t>(d), e.additive);
        return s;
    }
    CSurface*& s = m_pictures[anim];
    if (!s) s = LoadEffectImage(e.imageId, e.additive);
    return s;
}

void CEffectPictureBank::FreeLate() {
    for (int a = 8; a < EFFECT_ANIM_COUNT; ++a) {
        // An effect played and still to be shown keeps its picture as much
        // as one showing it.
        bool inUse = false;
        // All sprites are looked at, status icons and camp markers too. Stop sets anim to
        // EFFECT_NONE, and that is what releases a picture here.
        for (const CEffectSprite* s : g_EffectSprites.sprites) inUse = inUse || (s && s->anim == a);
        if (inUse) continue;
        FreeSurface(m_pictures[a]);
        for (CSurface*& s : m_directional[a]) FreeSurface(s);
    }
}

CEffectPictureBank* GetEffectPictureBank() { return g_effectBank; }

// ----------------------------------------------------------- effect sprite

void CEffectSprite::CreateFor(int o) {
    // There is no picture yet, hence the one-pixel window; Play brings the sheet and the real cell
    // size.
    anim = EFFECT_NONE;
    owner = static_cast<uint8_t>(o);
    Create(CRect(0, 0, 1, 1), 256, nullptr, nullptr);
}

// An animation outside the table, or a missing bank, leaves the sprite as it was. Owner 13 has no
// fighter, so his facing and position count as 0.
void CEffectSprite::Play(int a, int angle) {
    if (a < 0 || a >= EFFECT_ANIM_COUNT || !g_effectBank) return;
    const CFightRecord* r = GetFightRecord();
    if (angle == 65535) angle = r && owner < 13 ? r->GetFacing(owner) : 0;
    anim = static_cast<uint8_t>(a);
    loop = 0;
    const int d = IsDirectionalEffect(a) ? EffectDirectionOfAngle(angle) : 0;
    const EffectAnim& e = kEffects[a];
    CSurface* sheet = g_effectBank->GetSurface(a, d);
    if (sheet) SetTrack(sheet, CSize{int(e.cellW), int(e.cellH)}, e.frames, nullptr);
    SetSizeWH(int(e.cellW), int(e.cellH));
    const CPoint p = r && owner < 13 ? r->GetPos(owner) : CPoint{0, 0};
    PlaceAt(p.x, p.y);
    SetVisible(0);
    if (SpriteTrackRecord* t = PrimaryTrack()) t->flags |= SpriteTrackRecord::kHeld;
}

// The point given is where the effect belongs, not the window's corner: the anchor is taken off
// and the tip offset added. Animation 24 is anchored at (80, 80), so at (400, 300) with the owner
// in direction 2 the window goes to (400 - 80 - 5, 300 - 80 - 4) = (315, 216).
void CEffectSprite::PlaceAt(int x, int y) {
    const EffectAnim& e = kEffects[anim < EFFECT_ANIM_COUNT ? anim : 0];
    int d = 0;
    // The tip offsets use the 8-way direction of the fighter's sprite, not the 16-way one that
    // picks the picture.
    if (const CFighterSprite* f = g_FighterSprites.Fighter(owner)) d = f->direction < 8 ? f->direction : 0;
    const CPoint tip = anim < EFFECT_ANIM_COUNT ? EffectTipOffset(anim, d) : CPoint{0, 0};
    SetPosXY(x - int(e.anchorX) + tip.x, y - int(e.anchorY) + tip.y);
    // Depth follows the point's y, not the window's top. It is set only while attached, so Attach
    // has to place the sprite again.
    if (bIsAttached()) SetZOrder(static_cast<uint32_t>(EffectZOrder(y)));
}

void CEffectSprite::Restart() {
    if (anim >= EFFECT_ANIM_COUNT) return;
    if (SpriteTrackRecord* t = PrimaryTrack()) {
        t->currentFrame = 0;
        t->tickCounter = 0;
        // Releases the track and adds the loop flag if asked for. Taking that flag off is left to
        // Stop.
        t->flags = static_cast<uint8_t>((t->flags & ~SpriteTrackRecord::kHeld) | (loop ? SpriteTrackRecord::kLoop : 0));
    }
    BeginScreenUpdate();
    RefreshFrame();
    SetVisible(1);
    EndScreenUpdate();
}

void CEffectSprite::Stop() {
    if (SpriteTrackRecord* t = PrimaryTrack())
        t->flags = static_cast<uint8_t>((t->flags | SpriteTrackRecord::kHeld) & ~SpriteTrackRecord::kLoop);
    SetVisible(0);
    // From here on Restart ignores the sprite and FreeLate may free its picture; Play must come
    // first again.
    anim = EFFECT_NONE;
}

int CEffectSprite::OnAnimationTick() {
    const int changed = CSpriteWindow::OnAnimationTick();
    const SpriteTrackRecord* t = PrimaryTrack();
    // A held track on its last frame has run out: with 6 frames that is frame 5. Animation 35 is
    // excepted and keeps showing its last frame until something else stops it.
    if (anim < EFFECT_ANIM_COUNT && anim != 35 && bIsVisible() && t && (t->flags & SpriteTrackRecord::kHeld) &&
        t->currentFrame + 1 >= t->frameCount) {
        BeginScreenUpdate();
        Stop();
        EndScreenUpdate();
        // Hiding the sprite is a change too, whatever the base tick returned.
        return 1;
    }
    return changed;
}

// ------------------------------------------------------- effect sprite set

void CEffectSpriteSet::CreateWindows(CAnimationTimer* timer) {
    for (int i = 0; i < EFFECT_SPRITE_COUNT; ++i) {
        DeleteWindow(sprites[i]);
        sprites[i] = new CEffectSprite;
        // Sprites 13 to 64 are four icons for each slot: sprite 22 gives (22 - 13) / 4 = 2, an
        // icon of slot 2. The camp markers get 13, no fighter.
        const int owner = i < 13 ? i : i < EFFECT_CAMP_MARKERS ? (i - EFFECT_ICON_BASE) / 4 : 13;
        sprites[i]->CreateFor(owner);
    }
    SetAnimationTimer(timer);
}

// A finished effect is hidden by its tick, so visibility tells whether one is running. Status
// icons are not asked, since a looping icon would hold the answer at 0.
int CEffectSpriteSet::IsDone(int i) const {
    if (i >= 13) {
        for (int s = 0; s < 13; ++s)
            if (sprites[s] && sprites[s]->bIsVisible()) return 0;
        return 1;
    }
    return !sprites[i] || !sprites[i]->bIsVisible() ? 1 : 0;
}

// Animation 9 counts as vanished from frame 6 of its 10, before it ends. A sprite with another
// animation, or none, answers 1 at once.
int CEffectSpriteSet::HasVanished(int i) const {
    if (i >= 13 || i < 0 || !sprites[i]) return 1;
    if (sprites[i]->anim != 9) return 1;
    const SpriteTrackRecord* t = sprites[i]->PrimaryTrack();
    return t && t->currentFrame >= 6 ? 1 : 0;
}

// Input gives running effects an extra tick, which hurries them but still ends them the usual way.
// An index of 13 or more means all slots.
void CEffectSpriteSet::AdvanceOnInput(int i) {
    if (!bAnyInput()) return;
    for (int s = 0; s < 13; ++s) {
        if (i < 13 && s != i) continue;
        CEffectSprite* e = sprites[s];
        const SpriteTrackRecord* t = e ? e->PrimaryTrack() : nullptr;
        if (e && e->bIsVisible() && t && !(t->flags & SpriteTrackRecord::kHeld)) e->OnAnimationTick();
    }
}

// A slot below 13 is handled even if its fighter is inactive; 13 or more means all active
// fighters. Icons are hidden, not stopped, and so keep their animation.
void CEffectSpriteSet::HideStatusIcons(int slot) {
    for (int s = 0; s < 13; ++s) {
        if ((slot < 13 && s != slot) || (slot >= 13 && !IsFighterActive(s))) continue;
        for (int k = 0; k < 4; ++k)
            if (CEffectSprite* icon = sprites[EFFECT_ICON_BASE + 4 * s + k]) icon->SetVisible(0);
    }
}

void CEffectSpriteSet::PlaceStatusIcons(int slot) {
    for (int s = 0; s < 13; ++s) {
        if ((slot < 13 && s != slot) || (slot >= 13 && !IsFighterActive(s))) continue;
        // This asks for the sprite's position, whereas UpdateStatusIcons reads the record's.
        const CPoint p = GetSpritePos(s);
        for (int k = 0; k < 4; ++k)
            if (CEffectSprite* icon = sprites[EFFECT_ICON_BASE + 4 * s + k]) icon->PlaceAt(p.x, p.y);
    }
}

// Brings the icons in line with the record. An inactive fighter shows none whatever his statuses,
// and an icon that stays on starts again from frame 0 at each call.
void CEffectSpriteSet::UpdateStatusIcons(int slot) {
    const CFightRecord* r = GetFightRecord();
    if (!r) return;
    BeginScreenUpdate();
    for (int s = 0; s < 13; ++s) {
        if (slot < 13 && s != slot) continue;
        const CPoint p = r->GetPos(s);
        for (int k = 0; k < 4; ++k) {
            CEffectSprite* icon = sprites[EFFECT_ICON_BASE + 4 * s + k];
            if (!icon) continue;
            const bool on = IsFighterActive(s) && r->GetStatus(s, kIconStatus[k]) > 0;
            if (!on) {
                icon->PlaceAt(p.x, p.y);
                icon->SetVisible(0);
                continue;
            }
            icon->Play(kIconAnim[k], 0);
            // Must stand between these two calls: Play clears loop, and Restart carries it into
            // the track.
            icon->loop = 1;
            icon->Restart();
            icon->PlaceAt(p.x, p.y);
        }
    }
    EndScreenUpdate();
}

void CEffectSpriteSet::SetAnimationTimer(CAnimationTimer* timer) {
    for (CEffectSprite* s : sprites)
        if (s) s->SetAnimationTimer(timer);
}

void CEffectSpriteSet::Attach() {
    for (CEffectSprite* s : sprites)
        if (s) {
            s->AttachAnimated(1);
            if (s->anim < EFFECT_ANIM_COUNT) {
                const CFightRecord* r = GetFightRecord();
                const CPoint p = r && s->owner < 13 ? r->GetPos(s->owner) : CPoint{0, 0};
                s->PlaceAt(p.x, p.y);
            }
        }
}

void CEffectSpriteSet::Detach() {
    for (int i = EFFECT_SPRITE_COUNT - 1; i >= 0; --i)
        if (sprites[i]) sprites[i]->Detach();
}

void CEffectSpriteSet::DestroyAll() {
    for (CEffectSprite*& s : sprites) DeleteWindow(s);
}

// ---------------------------------------------------------------- backdrop

void CTechniqueBackdrop::Create() {
    Destroy();
    // Loaded only for its colours, with which the plain layer is made.
    CSurface palette;
    LoadArchiveImage(&palette, 0x4000012, 1);
    m_layer = new CPictureWindow;
    m_layer->CreateSurface(CPoint{0, 0}, 2, kFormat8, CSize{800, 600}, nullptr, nullptr, palette.palette, nullptr, 0,
                           0);
    if (CSurface* s = m_layer->OwnedSurface(); s && s->pixels) s->FillRect(nullptr, 5);
    m_picture = new CPictureWindow;
    m_picture->CreateSurface(CPoint{0, 0}, 3, kFormat8, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    palette.Free();
    // Nothing is loaded yet: the first backdrop shown, backdrop 0 too, is
    // drawn into the picture rather than taken for one already there.
    m_loaded = TECHNIQUE_BACKDROP_COUNT;
    for (CPictureWindow* w : {m_layer, m_picture}) {
        w->SetOpacity(0);
        w->SetVisible(0);
    }
}

// Both windows change in one update, so they are not seen at different opacities.
void CTechniqueBackdrop::SetOpacities(int value) {
    BeginScreenUpdate();
    for (CPictureWindow* w : {m_layer, m_picture})
        if (w) w->SetOpacity(static_cast<uint8_t>(value));
    EndScreenUpdate();
}

void CTechniqueBackdrop::Show(int n) {
    if (n < 0 || n >= TECHNIQUE_BACKDROP_COUNT || !m_layer || !m_picture) return;
    BeginScreenUpdate();
    for (CPictureWindow* w : {m_layer, m_picture}) {
        // Opacity 0 comes before visibility, so nothing appears ahead of the first fade step.
        w->SetOpacity(0);
        w->SetVisible(1);
    }
    if (n != m_loaded) {
        CSurface* s = m_picture->OwnedSurface();
        if (s && LoadArchiveImage(s, TECHNIQUE_BACKDROP_IMAGE_BASE + static_cast<uint32_t>(n), 1)) {
            m_picture->SetSurface(s, nullptr);
            s->SetDirty(1);
            // Set only after a successful load, so a picture that failed is tried again at the
            // next Show.
            m_loaded = n;
        }
    }
    EndScreenUpdate();
    // Opacity climbs 8, 16 and so on to 120, which leaves the finished backdrop see-through. The
    // time is taken before drawing, so drawing counts into the 100 ms.
    for (int i = 1; i <= 15; ++i) {
        const uint32_t start = GetTickCount();
        SetOpacities(8 * i);
        WaitInputOrTime(start, 100);
    }
}

void CTechniqueBackdrop::FadeOut() {
    // With no backdrop up, the call returns at once instead of waiting through 15 steps.
    if (!m_picture || !m_picture->bIsVisible()) return;
    for (int i = 15; i >= 1; --i) {
        const uint32_t start = GetTickCount();
        SetOpacities(8 * i);
        WaitInputOrTime(start, 100);
    }
    BeginScreenUpdate();
    for (CPictureWindow* w : {m_layer, m_picture}) {
        w->SetOpacity(0);
        w->SetVisible(0);
    }
    EndScreenUpdate();
}

void CTechniqueBackdrop::Attach() {
    if (m_layer) m_layer->Attach();
    if (m_picture) m_picture->Attach();
}

void CTechniqueBackdrop::Detach() {
    if (m_picture) m_picture->Detach();
    if (m_layer) m_layer->Detach();
}

void CTechniqueBackdrop::Destroy() {
    DeleteWindow(m_picture);
    DeleteWindow(m_layer);
    m_loaded = TECHNIQUE_BACKDROP_COUNT;
}

// ------------------------------------------------------------------ global

void CreateFightEffects() {
    if (!g_effectBank) g_effectBank = new CEffectPictureBank;
    // The pointers are cleared without deleting anything, so earlier sprites must already have
    // gone through FreeFightEffects. CreateWindows makes the new ones.
    for (CEffectSprite*& s : g_EffectSprites.sprites) s = nullptr;
    g_TechniqueBackdrop.Create();
}

// The sprites go before the bank because they draw from its surfaces.
void FreeFightEffects() {
    g_EffectSprites.DestroyAll();
    g_TechniqueBackdrop.Destroy();
    delete g_effectBank;
    g_effectBank = nullptr;
}

// The angle 65535 stands for the fighter's own facing. Nothing is seen until RestartSlotEffect.
void PlaySlotEffect(int slot, int anim) {
    if (slot < 0 || slot >= 13 || !g_EffectSprites.sprites[slot]) return;
    g_EffectSprites.sprites[slot]->Play(anim, 65535);
}

void StopSlotEffect(int slot) {
    if (slot < 0 || slot >= 13 || !g_EffectSprites.sprites[slot]) return;
    // Stop opens no screen update of its own, unlike Restart, so it is done here.
    BeginScreenUpdate();
    g_EffectSprites.sprites[slot]->Stop();
    EndScreenUpdate();
}

void RestartSlotEffect(int slot) {
    if (slot < 0 || slot >= 13 || !g_EffectSprites.sprites[slot]) return;
    g_EffectSprites.sprites[slot]->Restart();
}
