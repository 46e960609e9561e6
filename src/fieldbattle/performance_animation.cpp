// The swarm of small sprites a tactic's blow or a volley sends across the
// battle map from the acting hexes to the struck ones.
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/waits.h"
#include "engine/window.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle_map.h"
#include "sim/random_alt.h"
#include "ui/game_sound.h"

#include <algorithm>

namespace {

// The kinds that are the first of sixteen strips, one a direction.
int IsDirectionalKind(int kind) {
    // The first strips stand 16 apart, so adding a direction of 0 to 15 stays clear of the next
    // set: 30 + 15 = 45, and 46 begins another.
    switch (kind) {
    case 30:
    case 46:
    case 62:
    case 78:
    case 94:
    case 110:
    case 126:
    case 142: return 1;
    default: return 0;
    }
}

// The view centred on a cell picture's corner: the corner less half the
// screen without the picture.
void CentreViewOnCorner(CFieldBattleMap* screen, CPoint corner) {
    // The offsets come to 363 and 275, so a corner at (1000, 700) asks for the origin (637, 425).
    screen->SetViewOrigin(CPoint{corner.x - (800 - 73) / 2, corner.y - (600 - 49) / 2});
    screen->Redraw();
}

// One flying picture: its path in map pixels and the frames, first included and last excluded, in
// which it shows. The strip is borrowed from the screen and is null when there is none.
struct Sprite {
    CPoint start, end;
    int first = 0, last = 0;
    CSurface* strip = nullptr;
};

}  // namespace

// Shares out the sprites. Six per pair from three sources to one target are halved to 3, making 9
// in all. Negative counts are taken as 0.
PerformanceAnimationPlan PlanPerformanceAnimation(int perPair, int fromCount, int toCount) {
    PerformanceAnimationPlan plan;
    plan.pairs = std::max(0, fromCount) * std::max(0, toCount);
    uint32_t each = static_cast<uint32_t>(std::max(0, perPair));
    if (plan.pairs > 1) each >>= 1;
    uint32_t total = each * static_cast<uint32_t>(plan.pairs);
    if (total > static_cast<uint32_t>(CFieldBattleMap::kEffectSprites)) {
        // The division is sound because a total above the limit means pairs is not 0. Rounding
        // down keeps the new total within the sprites the screen has.
        each = static_cast<uint32_t>(CFieldBattleMap::kEffectSprites / plan.pairs);
        total = each * static_cast<uint32_t>(plan.pairs);
    }
    plan.perPair = static_cast<int>(each);
    plan.total = static_cast<int>(total);
    plan.follows = plan.pairs == 1 ? 1 : 0;
    return plan;
}

// Flies the planned sprites from sources to targets and leaves a record in lastAnimation, whose
// shown counts the sprite pictures drawn over all frames and stays 0 without a screen.
void CFieldBattleMap::PlayPerformanceAnimation(int sound, int kind, int perPair, const HexPoint* from, int fromCount,
                                               const HexPoint* to, int toCount, int zOrder, int frames, int loop) {
    CFieldBattleMap* screen = View();
    const PerformanceAnimationPlan plan = PlanPerformanceAnimation(perPair, fromCount, toCount);
    lastAnimation = plan;
    lastAnimation.shown = 0;
    if ((!from && fromCount > 0) || (!to && toCount > 0)) return;
    const int wasMode = screen ? SetMapMode(1) : GetMapMode();
    if (screen) screen->OnTimer();
    // A sprite starts within the first half and flies for half the frames: with 20 frames, a start
    // at 7 ends at 17, so no flight is cut off by the end of the loop.
    const int half = frames * 5 / 10;
    // The sprites' offsets and start frames are drawn whether or not a
    // screen shows them: the battle runs the same either way.
    Sprite sprites[CFieldBattleMap::kEffectSprites];
    int src = 0, dst = 0;
    for (int i = 1; i <= plan.total; ++i) {
        Sprite& sp = sprites[i - 1];
        const CPoint a = FieldHexToPixel(from[src].x, from[src].y), b = FieldHexToPixel(to[dst].x, to[dst].y);
        const int strip = IsDirectionalKind(kind) ? kind + nPixelDirection16(a.x, a.y, b.x, b.y) : kind;
        sp.strip = screen ? screen->GetPicture(strip) : nullptr;
        lastAnimation.strip = strip;
        const int h = sp.strip && sp.strip->height ? sp.strip->height : 0;
        // The draws run in the order sy, sx, ey, ex and then the start frame. Adding, dropping or
        // reordering one shifts the random numbers the battle gets afterwards.
        const int sy = static_cast<int>(RandAlt(16)) - 8, sx = static_cast<int>(RandAlt(16)) - 8;
        const int ey = static_cast<int>(RandAlt(16)) - 8, ex = static_cast<int>(RandAlt(16)) - 8;
        // Centres a square of side h on a 72 by 48 cell before the scatter: h of 24 adds 24 across
        // and 12 down.
        sp.start = CPoint{a.x + (72 - h) / 2 + sx, a.y + (48 - h) / 2 + sy};
        sp.end = CPoint{b.x + (72 - h) / 2 + ex, b.y + (48 - h) / 2 + ey};
        sp.first = static_cast<int>(RandAlt(half));
        sp.last = sp.first + half;
        if (CWindow* w = screen ? screen->EffectSprite(i - 1) : nullptr) {
            w->SetZOrder(static_cast<uint32_t>(zOrder));
            w->SetVisible(0);
        }
        // Moves on after a full share: with 3 sources and 3 sprites each, sprites 4 to 6 start
        // from the second. The clamp below holds the index in range after the last share.
        if (fromCount > 1 && plan.perPair > 0 && i % plan.perPair == 0) ++src;
        if (toCount > 1 && plan.perPair > 0 && i % plan.perPair == 0) ++dst;
        src = std::min(src, fromCount - 1);
        dst = std::min(dst, toCount - 1);
    }
    // Returns after the draws above, so the random sequence matches a shown battle; the sound is
    // still played.
    if (!screen) {
        if (sound < FIELD_SOUND_NONE) g_GameSound.PlaySE(sound, 0, 0, 0);
        PlayEffectSound(sound);
        return;
    }
    if (sound < FIELD_SOUND_NONE) g_GameSound.PlaySE(sound, 0, 0, 0);
    // A single pair: the view follows from the source's corner to the target's.
    const CPoint source = plan.follows ? FieldHexToPixel(from[0].x, from[0].y) : CPoint{};
    const CPoint target = plan.follows ? FieldHexToPixel(to[0].x, to[0].y) : CPoint{};
    for (int f = 0; f < frames; ++f) {
        screen->OnTimer();
        // Breaking off skips just the remaining frames; the centring, hiding and mode change after
        // the loop still run.
        if (!bWaitTenthsUnlessInput(1)) break;
        CUpdateScope frame;
        if (plan.follows) {
            // The map drawn at the followed point first: a redraw takes away
            // what is shown over it.
            const CPoint p = PointBetween(source, target, f, frames);
            screen->SetViewOrigin(CPoint{p.x - (800 - 73) / 2, p.y - (600 - 49) / 2});
            screen->Redraw();
        }
        // Read after the view has moved, because the sprites' map positions are turned into screen
        // positions with it.
        const CPoint origin = screen->GetViewOrigin();
        for (int i = 0; i < plan.total; ++i) {
            const Sprite& sp = sprites[i];
            CWindow* w = screen->EffectSprite(i);
            if (!w) continue;
            // The height test also guards the division by h below.
            if (!sp.strip || !sp.strip->height || f < sp.first || f >= sp.last) {
                w->SetVisible(0);
                continue;
            }
            const int h = sp.strip->height, count = std::max(1, sp.strip->width / h);
            // With 4 pictures in the strip, step 6 shows column 2 when looping and holds column 3
            // when not.
            const int step = f - sp.first, column = loop ? step % count : std::min(step, count - 1);
            const CRect part(column * h, 0, h, h);
            const CPoint p = PointBetween(sp.start, sp.end, step, sp.last - sp.first);
            w->SetSurface(sp.strip, &part);
            w->SetRectXYWH(p.x - origin.x, p.y - origin.y, h, h);
            w->SetVisible(1);
            ++lastAnimation.shown;
        }
    }
    // Brings the view to the target even when input ended the flight halfway.
    if (plan.follows) CentreViewOnCorner(screen, target);
    PlayEffectSound(sound);
    {
        CUpdateScope done;
        for (int i = 0; i < plan.total; ++i)
            if (CWindow* w = screen->EffectSprite(i)) w->SetVisible(0);
    }
    screen->OnTimer();
    SetMapMode(wasMode);
    screen->OnTimer();
}
