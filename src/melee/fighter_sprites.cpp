/*
 * Shows the fighters of a fight as the fight record describes them, with a ring under each and a
 * ghost pair that copies slot 0. CreateFighterSprites must come before Build, because sprites ask
 * the picture bank for sheets while they are set up; Attach then puts the windows on screen, and
 * FreeFighterSprites ends the fight. A change of pose, direction or figure ends in ReloadTrack,
 * which fetches one sheet from the bank, and animation ticks step that track and play its strike
 * sounds. The bank owns the sheets and sprites only borrow them, so a sheet still shown must be
 * dropped by its sprites before it is freed.
 */
#include "melee/fighter_sprites.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/waits.h"
#include "melee/fight_effects.h"
#include "melee/fight_record.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>

CFighterSpriteArray g_FighterSprites;

namespace {

// Owned here and freed with the sprites. A process that ends in the middle of
// a fight leaves it alone: freeing it would reach sprites and a screen that
// the exit has already torn down.
CFighterPictureBank* g_bank = nullptr;

// An 8-bit sheet with colour key 0, or null when the archive lacks it.
CSurface* LoadKeyedImage(uint32_t id) {
    auto* s = new CSurface;
    if (!LoadArchiveImage(s, id, 1)) {
        delete s;
        return nullptr;
    }
    if (s->Format() == kFormat8) s->SetColourKey8(0);
    return s;
}

// The pointer is cleared through the reference, because GetFrame takes a null entry as a sheet
// still to be loaded.
void FreeSurface(CSurface*& s) {
    if (!s) return;
    s->Free();
    delete s;
    s = nullptr;
}

// The id of pose 0, direction 0; the other sheets of the figure follow at base + i. It also serves
// as the key of a set, so slots whose figures have the same base share one.
int FigureBase(int figure) { return static_cast<int>(FighterFigureImage(figure, 0, 0)); }

// The figure a slot is drawn with: 63 takes slot 0's, and 63 there too
// draws figure 0.
int DrawnFigure(int slot) {
    const CFightRecord* r = GetFightRecord();
    if (!r) return 0;
    int f = r->GetFigure(slot);
    if (f >= FIGHT_NO_FIGURE) f = r->GetFigure(0);
    return f >= FIGHT_NO_FIGURE ? 0 : f;
}

// Taken by Place for the anchor. The range test keeps ids outside 0..1059 from the table lookup;
// such a slot counts as 0.
int PersonBit6(int slot) {
    const CFightRecord* r = GetFightRecord();
    if (!r) return 0;
    const int person = r->GetPerson(slot);
    return person >= 0 && person < 1060 ? GetPersonOrTownspersonById(person).GetBaseBit6() : 0;
}

}  // namespace

// ------------------------------------------------------------ picture bank

CFighterPictureBank::CFighterPictureBank() {
    // 13 marks a slot without a set; GetFrame refuses any set number from FIGHTER_SET_COUNT up.
    std::fill(m_slotSet, m_slotSet + 13, uint8_t{13});
    for (int r = 0; r < 3; ++r) m_rings[r] = LoadKeyedImage(FIGHTER_RING_IMAGE_BASE + static_cast<uint32_t>(r));
}

// FreeSet looks through g_FighterSprites, so its entries must be live sprites or null while the
// bank is deleted.
CFighterPictureBank::~CFighterPictureBank() {
    for (int i = 0; i < FIGHTER_SET_COUNT; ++i) FreeSet(i);
    for (CSurface*& s : m_rings) FreeSurface(s);
}

// Leaves m_slotSet alone. A slot that still names this set gets null from GetFrame, since the base
// is -1 and nothing can be loaded from it.
void CFighterPictureBank::FreeSet(int i) {
    for (CSurface*& s : m_sets[i].frames) {
        if (!s) continue;
        // No sprite goes on drawing a freed sheet.
        for (int f = 0; f <= 13; ++f)
            if (CFighterSprite* sprite = g_FighterSprites.Fighter(f); sprite && sprite->surface == s)
                sprite->DropSheet();
        FreeSurface(s);
    }
    m_sets[i].base = -1;
}

int CFighterPictureBank::AssignFigure(int slot, int figure) {
    if (slot < 0 || slot >= 13 || figure < 0 || figure >= FIGHT_NO_FIGURE) return 0;
    // A set that already holds this base is looked for first, and a free one only after that, so
    // no figure takes up two sets.
    const int base = FigureBase(figure);
    int set = -1;
    for (int i = 0; i < FIGHTER_SET_COUNT && set < 0; ++i)
        if (m_sets[i].base == base) set = i;
    if (set < 0) {
        for (int i = 0; i < FIGHTER_SET_COUNT && set < 0; ++i)
            if (m_sets[i].base == -1) set = i;
        if (set < 0) {
            // A sixth figure: the slot stays without a set.
            m_slotSet[slot] = 13;
            return 0;
        }
        // Recorded before the sheets are loaded, since GetFrame needs the base to load the
        // remaining ones, or to try a failed one again.
        m_sets[set].base = base;
        for (int d = 0; d < 8; ++d) {
            if (!m_sets[set].frames[d]) m_sets[set].frames[d] = LoadKeyedImage(static_cast<uint32_t>(base + d));
            // Window messages are handled between the loads, so that the window still answers
            // while eight sheets are read.
            g_App.bPumpMessage();
            if (!m_sets[set].frames[d]) {
                m_slotSet[slot] = static_cast<uint8_t>(set);
                return 0;
            }
        }
    }
    m_slotSet[slot] = static_cast<uint8_t>(set);
    return 1;
}

// Only a set that would change is given up: if the new figure has the same base, the sheets stay
// loaded and AssignFigure finds them again.
int CFighterPictureBank::ChangeFigure(int slot, int figure) {
    if (slot < 0 || slot >= 13) return 0;
    const int old = m_slotSet[slot];
    if (old < FIGHTER_SET_COUNT && m_sets[old].base != FigureBase(figure)) {
        bool used = false;
        for (int s = 0; s < 13; ++s) used = used || (s != slot && m_slotSet[s] == old);
        // Given up before the new figure looks for a set: with five figures
        // on the ground it is the only one free.
        if (!used) {
            // The slot lets go of the set before it is freed, so it does not point at an empty set
            // if AssignFigure then fails.
            m_slotSet[slot] = 13;
            FreeSet(old);
        }
    }
    const int ok = AssignFigure(slot, figure);
    // Forced, because pose and direction may be the same as before while the sheet behind them is
    // another. The loop runs to 13 so that the ghost, which draws with slot 0's set, follows too.
    for (int s = 0; s <= 13; ++s)
        if (CFighterSprite* f = g_FighterSprites.Fighter(s)) f->ReloadTrack(1);
    return ok;
}

CSurface* CFighterPictureBank::GetFrame(int slot, int i) {
    const int set = GetSetOfSlot(slot);
    if (set >= FIGHTER_SET_COUNT || i < 0 || i >= FIGHTER_FRAMES_PER_SET) return nullptr;
    PictureSet& ps = m_sets[set];
    // A failed load leaves the entry null, so the next call for this frame tries the archive
    // again.
    if (!ps.frames[i] && ps.base >= 0) ps.frames[i] = LoadKeyedImage(static_cast<uint32_t>(ps.base + i));
    return ps.frames[i];
}

void CFighterPictureBank::FreeLatePoses() {
    // The base of each set stays, which lets GetFrame bring the freed sheets back. Frame 48 is
    // pose 6, direction 0, as 6 * 8 + 0.
    for (PictureSet& ps : m_sets)
        for (int i = FIGHTER_LATE_POSE_FRAME; i < FIGHTER_FRAMES_PER_SET; ++i) {
            // A sheet a sprite still shows stays until it takes another pose.
            bool shown = false;
            for (int s = 0; s <= 13; ++s)
                if (const CFighterSprite* f = g_FighterSprites.Fighter(s))
                    shown = shown || (ps.frames[i] && f->surface == ps.frames[i]);
            if (!shown) FreeSurface(ps.frames[i]);
        }
}

CFighterPictureBank* GetFighterPictureBank() { return g_bank; }

// ---------------------------------------------------------- fighter sprite

int CFighterSprite::GetWeaponKind() const {
    // Without a weapon item the kind comes from slot 0, the same fallback DrawnFigure uses for the
    // figure. 7 is returned when there is no record or no valid slot.
    const CFightRecord* r = GetFightRecord();
    if (!r || slot >= 13) return 7;
    return r->GetWeaponItem(slot) >= FIGHT_NO_ITEM ? GetSlotWeaponKind(0) : GetSlotWeaponKind(slot);
}

void CFighterSprite::Setup(int s, uint32_t z, const CRect& rect) {
    slot = static_cast<uint8_t>(s);
    pose = POSE_READY;
    direction = 0;
    // 11 and 8 lie outside the valid poses and directions, so nothing counts as shown yet.
    shownPose = 11;
    shownDirection = 8;
    // Must precede ReloadTrack, which gets no sheet while the slot has no set.
    if (g_bank) g_bank->AssignFigure(s, DrawnFigure(s));
    Create(rect, z, nullptr, nullptr);
    ReloadTrack(1);
}

// x and y are the fighter's point on the ground; the window's corner lies up and left of it by an
// anchor that varies with pose, weapon and direction. If the anchor were (80, 120), a fighter at
// (400, 300) would have its window at (320, 180). Pose and direction fall back to 0 while they
// still hold their starting values of 11 and 8.
void CFighterSprite::Place() {
    const CPoint a =
        FighterAnchor(pose < POSE_COUNT ? pose : 0, GetWeaponKind(), PersonBit6(slot), direction < 8 ? direction : 0);
    SetPosXY(x - a.x, y - a.y);
    // The lower a fighter stands, the more its order changes, so it follows y at each move. Before
    // attaching it is left out, and Attach places every sprite again for that reason.
    if (bIsAttached()) SetZOrder(static_cast<uint32_t>(FighterZOrder(y)));
}

void CFighterSprite::SetPosition(int nx, int ny) {
    x = nx;
    y = ny;
    Place();
}

// The sounds are stored before the pose is checked, so they change even when the pose does not.
// Asking again for the current pose plays it from the start, as for a second blow, except for the
// ready pose, which just goes on looping.
void CFighterSprite::SetPose(int p, int s1, int s2) {
    sound1 = s1;
    sound2 = s2;
    if (p < 0 || p >= POSE_COUNT) return;
    if (p != pose) {
        pose = static_cast<uint8_t>(p);
        // The anchor depends on the pose, so the window has to move although x and y stay the
        // same.
        Place();
        ReloadTrack(0);
        return;
    }
    if (p == POSE_READY) return;
    if (SpriteTrackRecord* t = PrimaryTrack()) {
        t->currentFrame = 0;
        t->tickCounter = 0;
        // A finished track is held on its last step; without clearing the flag it would not run
        // again.
        t->flags = static_cast<uint8_t>(t->flags & ~SpriteTrackRecord::kHeld);
        RefreshFrame();
    } else {
        ReloadTrack(1);
    }
}

// The exact angle is always kept, but the sheet is reloaded only when the angle falls into another
// of the eight directions. Angles outside 0..359 are ignored.
void CFighterSprite::SetFacing(int angle) {
    if (angle < 0 || angle >= 360) return;
    facing = static_cast<uint16_t>(angle);
    const int d = FighterDirectionOfFacing(angle);
    if (d == direction) return;
    direction = static_cast<uint8_t>(d);
    Place();
    ReloadTrack(0);
}

void CFighterSprite::ReloadTrack(int force) {
    if (!force && pose == shownPose && direction == shownDirection) return;
    if (!g_bank || pose >= POSE_COUNT || direction >= 8) return;
    // Eight directions per pose: pose 2 with direction 3 is frame 19.
    CSurface* sheet = g_bank->GetFrame(slot, pose * 8 + direction);
    // shownPose and shownDirection are not updated here, so the next call tries again even when it
    // is not forced.
    if (!sheet) return;
    const int kind = GetWeaponKind();
    const int frames = PoseFrameCount(pose, kind);
    // Room for 40 steps, which PoseFrameCount must not exceed, as the loop fills one entry per
    // step.
    uint8_t sequence[40];
    for (int i = 0; i < frames; ++i) sequence[i] = static_cast<uint8_t>(PoseSheetCell(pose, kind, i));
    SetTrack(sheet, CSize{160, 160}, static_cast<uint32_t>(frames), sequence);
    // The ready pose loops from a random step, so fighters standing ready do not all move in time.
    if (SpriteTrackRecord* t = PrimaryTrack(); t && pose == POSE_READY) {
        t->flags |= SpriteTrackRecord::kLoop;
        t->currentFrame = Rand(static_cast<uint16_t>(frames));
        RefreshFrame();
    }
    shownPose = pose;
    shownDirection = direction;
}

// The ghost carries slot 0, so it goes to slot 0's place. The last ReloadTrack matters when the
// direction did not change but a sheet was dropped or failed to load earlier.
void CFighterSprite::RefreshFromRecord() {
    const CFightRecord* r = GetFightRecord();
    if (!r || slot >= 13) return;
    const CPoint p = r->GetPos(slot);
    SetFacing(r->GetFacing(slot));
    SetPosition(p.x, p.y);
    ReloadTrack(0);
}

void CFighterSprite::RefreshFigure() {
    if (g_bank && slot < 13) g_bank->ChangeFigure(slot, DrawnFigure(slot));
}

int CFighterSprite::GetStep() const { return PrimaryTrack() ? static_cast<int>(PrimaryTrack()->currentFrame) : 0; }

// Answers 1 when there is no blow to wait for (an absent fighter or one without a weapon item), so
// that AllPassedStrike is not held up by it. The leading :: is needed to reach the free function,
// which this method's name would otherwise hide.
int CFighterSprite::HasPassedStrikeFrame(int secondTest) const {
    const CFightRecord* r = GetFightRecord();
    if (!present || !r || slot >= 13 || r->GetWeaponItem(slot) >= FIGHT_NO_ITEM) return 1;
    return ::HasPassedStrikeFrame(pose, GetWeaponKind(), GetStep(), secondTest);
}

int CFighterSprite::IsAnimating() const {
    const SpriteTrackRecord* t = PrimaryTrack();
    return t && !(t->flags & SpriteTrackRecord::kHeld) ? 1 : 0;
}

int CFighterSprite::Step(int playSounds) {
    SpriteTrackRecord* t = PrimaryTrack();
    if (!t || (t->flags & SpriteTrackRecord::kHeld)) return 0;
    // Read before the track advances, since the strike sound is chosen by the step that was
    // showing.
    const int began = static_cast<int>(t->currentFrame);
    int changed = t->Advance();
    // At double speed a second step follows, unless the first one brought the track to its end.
    if (doubleSpeed && !(t->flags & SpriteTrackRecord::kHeld)) changed |= t->Advance();
    if (playSounds && present) {
        const CFightRecord* r = GetFightRecord();
        if (r && slot < 13 && r->GetWeaponItem(slot) < FIGHT_NO_ITEM) {
            int bolt = 0;
            const int sound = StrikeSoundAt(pose, GetWeaponKind(), began, doubleSpeed, sound1, sound2, &bolt);
            if (sound >= 0) g_GameSound.PlaySE(sound, 0, 2, 0);
            if (sound >= 0 && bolt) RestartSlotEffect(slot);
        }
    }
    if (changed) {
        BeginScreenUpdate();
        RefreshFrame();
        EndScreenUpdate();
    }
    return changed;
}

int CFighterSprite::OnAnimationTick() { return Step(1); }

void CFighterSprite::AdvanceExtra() { Step(0); }

// The area is invalidated while the old track still exists. Resetting the shown pose and direction
// makes even an unforced ReloadTrack fetch a sheet again.
void CFighterSprite::DropSheet() {
    InvalidateIfShown();
    DeleteTracks();
    surface = nullptr;
    shownPose = 11;
    shownDirection = 8;
}

// ------------------------------------------------------------------- rings

int RingOfSide(int side) { return side == 1 ? 0 : side == 3 ? 2 : 1; }

void CFighterMarker::Setup(int s, uint32_t z, const CRect& rect) {
    slot = static_cast<uint8_t>(s);
    x = rect.x;
    y = rect.y;
    Create(CRect(rect.x, rect.y, 40, 40), z, nullptr, nullptr);
    RefreshRing();
}

// Side 0 and slots out of range get ring 1. The track is held at once, so the ring stands still
// until it is highlighted.
void CFighterMarker::RefreshRing() {
    const CFightRecord* r = GetFightRecord();
    CSurface* ring = g_bank ? g_bank->GetRing(RingOfSide(r && slot < 13 ? r->GetSide(slot) : 0)) : nullptr;
    if (!ring) return;
    SetTrack(ring, CSize{40, 40}, 5, nullptr);
    if (SpriteTrackRecord* t = PrimaryTrack()) t->flags |= SpriteTrackRecord::kHeld;
}

void CFighterMarker::SetPosition(int nx, int ny) {
    x = nx;
    y = ny;
    // 20 is half the ring's size, so its centre lies on the ground point: (300, 200) puts the
    // corner at (280, 180).
    SetPosXY(nx - 20, ny - 20);
    if (bIsAttached()) SetZOrder(static_cast<uint32_t>(RingZOrder(ny)));
}

// A missing track counts as stopped, so a ring whose picture failed to load does not block
// AllRingsStopped.
int CFighterMarker::IsStopped() const {
    const SpriteTrackRecord* a = PrimaryTrack();
    const SpriteTrackRecord* b = MaskTrack();
    return (!a || (a->flags & SpriteTrackRecord::kHeld)) && (!b || (b->flags & SpriteTrackRecord::kHeld)) ? 1 : 0;
}

void CFighterMarker::SetHighlight(int on) { SetSpriteHighlight(this, on); }

void SetSpriteHighlight(CSpriteWindow* sprite, int on) {
    if (!sprite) return;
    SpriteTrackRecord* t = sprite->PrimaryTrack();
    if (!t) return;
    t->currentFrame = 0;
    // Held and loop are switched in opposite senses: a lit ring runs without end, an unlit one
    // rests on frame 0, and IsStopped reads the difference from the held flag.
    if (on) t->flags = static_cast<uint8_t>((t->flags & ~SpriteTrackRecord::kHeld) | SpriteTrackRecord::kLoop);
    else t->flags = static_cast<uint8_t>((t->flags | SpriteTrackRecord::kHeld) & ~SpriteTrackRecord::kLoop);
    BeginScreenUpdate();
    sprite->RefreshFrame();
    EndScreenUpdate();
}

// ------------------------------------------------------------------- array

void CreateFighterSprites() {
    if (!g_bank) g_bank = new CFighterPictureBank;
    // Entries are cleared without being deleted, so the sprites of an earlier fight must have been
    // destroyed by now.
    for (CSpriteWindow*& e : g_FighterSprites.entries) e = nullptr;
}

void CFighterSpriteArray::Build(CAnimationTimer* timer) {
    const CFightRecord* r = GetFightRecord();
    if (!r) return;
    for (int s = 0; s <= 13; ++s) {
        const bool ghost = s == FIGHTER_GHOST;
        const int from = ghost ? 0 : s;
        const CPoint p = r->GetPos(from);
        const bool shown = !ghost && r->GetSide(s) != 0;
        auto* f = new CFighterSprite;
        f->Setup(from, ghost ? 258 : static_cast<uint32_t>(FighterZOrder(p.y)), CRect(p.x, p.y, 160, 160));
        // The ghost is marked present although it starts hidden, so AllStill takes it into
        // account.
        f->present = ghost || shown ? 1 : 0;
        auto* ring = new CFighterMarker;
        ring->Setup(from, ghost ? 256 : static_cast<uint32_t>(RingZOrder(p.y)), CRect(p.x, p.y, 40, 40));
        if (ghost) {
            f->SetOpacity(128);
            ring->SetOpacity(128);
        }
        f->SetVisible(shown ? 1 : 0);
        ring->SetVisible(shown ? 1 : 0);
        entries[s] = f;
        entries[s + FIGHTER_RING_BASE] = ring;
    }
    SetAnimationTimer(timer);
    // 13 means every slot. This also centres the rings, which Setup had placed with their corner
    // on the ground point.
    Refresh(13);
}

void CFighterSpriteArray::Refresh(int slot) {
    for (int s = 0; s <= 13; ++s) {
        if (slot < 13 && s != slot) continue;
        CFighterSprite* f = Fighter(s);
        if (!f) continue;
        f->RefreshFromRecord();
        if (CFighterMarker* ring = Ring(s)) ring->SetPosition(f->x, f->y);
    }
}

// Stops at slot 12: the ghost has no set of its own and is reloaded by ChangeFigure.
void CFighterSpriteArray::RefreshFigures(int slot) {
    for (int s = 0; s < 13; ++s)
        if ((slot >= 13 || s == slot) && Fighter(s)) Fighter(s)->RefreshFigure();
}

void CFighterSpriteArray::RefreshRings(int slot) {
    for (int s = 0; s < 13; ++s)
        if ((slot >= 13 || s == slot) && Ring(s)) Ring(s)->RefreshRing();
}

// The ready pose is passed over because its track loops and is never held; counting it would keep
// the answer at 0.
int CFighterSpriteArray::AllStill() const {
    for (int s = 0; s <= 13; ++s) {
        const CFighterSprite* f = Fighter(s);
        if (f && f->present && f->pose != POSE_READY && f->IsAnimating()) return 0;
    }
    return 1;
}

int CFighterSpriteArray::AllPassedStrike(int slot, int secondTest) const {
    for (int s = 0; s <= 13; ++s) {
        if (slot < 13 && s != slot) continue;
        const CFighterSprite* f = Fighter(s);
        if (f && !f->HasPassedStrikeFrame(secondTest)) return 0;
    }
    return 1;
}

int CFighterSpriteArray::AllRingsStopped(int slot) const {
    for (int s = 0; s <= 13; ++s) {
        if (slot < 13 && s != slot) continue;
        const CFighterMarker* m = Ring(s);
        if (m && !m->IsStopped()) return 0;
    }
    return 1;
}

// While there is input, each running fighter gets one silent step more per call, which shortens
// the animation.
void CFighterSpriteArray::AdvanceOnInput() {
    for (int s = 0; s <= 13; ++s) {
        g_App.bPumpMessage();
        CFighterSprite* f = Fighter(s);
        if (f && f->IsAnimating() && bAnyInput()) f->AdvanceExtra();
    }
}

void CFighterSpriteArray::SetAnimationTimer(CAnimationTimer* timer) {
    for (CSpriteWindow* e : entries)
        if (e) e->SetAnimationTimer(timer);
}

void CFighterSpriteArray::Attach() {
    for (CSpriteWindow* e : entries)
        if (e) e->AttachAnimated(1);
    // Positions are set once more because the drawing order is applied only to attached windows.
    for (int s = 0; s <= 13; ++s) {
        if (CFighterSprite* f = Fighter(s)) f->SetPosition(f->x, f->y);
        if (CFighterMarker* m = Ring(s)) m->SetPosition(m->x, m->y);
    }
}

void CFighterSpriteArray::Detach() {
    for (int i = FIGHTER_SPRITE_ENTRIES - 1; i >= 0; --i)
        if (entries[i]) entries[i]->Detach();
}

void CFighterSpriteArray::DestroyAll() {
    for (CSpriteWindow*& e : entries) DeleteWindow(e);
}

void FreeFighterSprites() {
    // Sprites go first: they borrow the bank's sheets, and the bank's destructor walks the sprite
    // array.
    g_FighterSprites.DestroyAll();
    delete g_bank;
    g_bank = nullptr;
}

// Moves only the windows. The record keeps its own position, and the next Refresh puts the pair
// back there.
void PlaceSpritePair(int slot, int x, int y) {
    if (CFighterSprite* f = g_FighterSprites.Fighter(slot)) f->SetPosition(x, y);
    if (CFighterMarker* m = g_FighterSprites.Ring(slot)) m->SetPosition(x, y);
}

CPoint GetSpritePos(int slot) {
    const CFighterSprite* f = g_FighterSprites.Fighter(slot);
    return f ? f->GetPos() : CPoint{0, 0};
}

void SetSpritePose(int slot, int pose, int sound1, int sound2) {
    if (CFighterSprite* f = g_FighterSprites.Fighter(slot)) f->SetPose(pose, sound1, sound2);
}
