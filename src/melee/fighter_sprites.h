// The fighters on the fight ground: the picture bank of their figures (five
// sets of 88 sheets, loaded on first use), the fighter sprite that shows a
// fighter's pose, direction and strike sounds, the coloured ring under it,
// and the array of all of them with the player's ghost.
#pragma once

#include "melee/fighter_poses.h"
#include "ui/sprite_window.h"

#include <cstdint>

class CSurface;

constexpr int FIGHTER_SET_COUNT = 5;
constexpr int FIGHTER_FRAMES_PER_SET = 88;
// Frames from here on (poses 6..10) are given up at each round's end.
constexpr int FIGHTER_LATE_POSE_FRAME = 48;

class CFighterPictureBank {
public:
    struct PictureSet {
        CSurface* frames[FIGHTER_FRAMES_PER_SET] = {};
        int32_t base = -1;  // the first image id; -1 a free set
    };

    // All sets free, every slot without a set, the three rings loaded.
    CFighterPictureBank();
    ~CFighterPictureBank();
    CFighterPictureBank(const CFighterPictureBank&) = delete;
    CFighterPictureBank& operator=(const CFighterPictureBank&) = delete;

    // The slot takes the set of the figure, or the first free one whose
    // pose 0 is loaded at once; 0 when a load fails or no set is free (the
    // slot is then left without a set).
    int AssignFigure(int slot, int figure);
    // As AssignFigure; a set that no other slot uses is given up first, so
    // that a bank of five sets takes the new figure into it. Every fighter
    // sprite reloads its frames.
    int ChangeFigure(int slot, int figure);
    // Frame i (< 88) of the slot's set, loaded on first use; null without.
    CSurface* GetFrame(int slot, int i);
    // Ring 0 the player's, 1 the ally's, 2 the enemies'.
    CSurface* GetRing(int ring) const { return ring >= 0 && ring < 3 ? m_rings[ring] : nullptr; }
    // Frees frames 48..87 of every set (reloaded on demand); a sheet a
    // sprite still shows is kept.
    void FreeLatePoses();
    int GetSetOfSlot(int slot) const { return slot >= 0 && slot < 13 ? m_slotSet[slot] : 13; }
    const PictureSet& Set(int i) const { return m_sets[i]; }

private:
    void FreeSet(int i);

    PictureSet m_sets[FIGHTER_SET_COUNT];
    CSurface* m_rings[3] = {};
    uint8_t m_slotSet[13];
};

CFighterPictureBank* GetFighterPictureBank();

class CFighterSprite : public CSpriteWindow {
public:
    void Setup(int slot, uint32_t z, const CRect& rect);
    void SetPosition(int x, int y);
    void SetPose(int pose, int sound1, int sound2);
    void SetFacing(int angle);
    // Reloads the track when the pose or direction differs from the shown
    // ones, or always when forced.
    void ReloadTrack(int force);
    void RefreshFromRecord();
    void RefreshFigure();
    int HasPassedStrikeFrame(int secondTest) const;
    // The track runs (not stopped on its last step).
    int IsAnimating() const;
    int OnAnimationTick() override;
    // One step more without strike sounds.
    void AdvanceExtra();
    // Its sheet is being freed: the sprite shows nothing until its next
    // track.
    void DropSheet();

    CPoint GetPos() const { return {x, y}; }
    int GetStep() const;
    // The slot's weapon kind as the sprite draws it (slot 0's for none).
    int GetWeaponKind() const;

    uint32_t present = 0;
    uint8_t slot = 13;
    uint8_t pose = 11;
    uint8_t direction = 8;
    uint8_t shownPose = 11;
    uint8_t shownDirection = 8;
    uint8_t doubleSpeed = 0;
    uint16_t facing = 0;
    int32_t x = 0, y = 0;
    int32_t sound1 = -1, sound2 = -1;

private:
    void Place();
    int Step(int playSounds);
};

class CFighterMarker : public CSpriteWindow {
public:
    void Setup(int slot, uint32_t z, const CRect& rect);
    void SetPosition(int x, int y);
    void RefreshRing();
    // The ring's track is stopped (not highlighted).
    int IsStopped() const;
    void SetHighlight(int on);

    uint8_t slot = 13;
    int32_t x = 0, y = 0;
};

// The ring a side stands on: 0 the player's, 2 enemies', 1 everyone else.
int RingOfSide(int side);

constexpr int FIGHTER_GHOST = 13;
constexpr int FIGHTER_RING_BASE = 14;
constexpr int FIGHTER_SPRITE_ENTRIES = 28;

class CFighterSpriteArray {
public:
    CFighterSprite* Fighter(int i) const {
        return i >= 0 && i <= 13 ? static_cast<CFighterSprite*>(entries[i]) : nullptr;
    }
    CFighterMarker* Ring(int i) const {
        return i >= 0 && i <= 13 ? static_cast<CFighterMarker*>(entries[i + FIGHTER_RING_BASE]) : nullptr;
    }

    // The sprites and rings of every slot, the hidden ghost pair, each
    // refreshed from the record.
    void Build(CAnimationTimer* timer);
    // One slot, or all given 13 or 14.
    void Refresh(int slot);
    void RefreshFigures(int slot);
    void RefreshRings(int slot);
    int AllStill() const;
    int AllPassedStrike(int slot, int secondTest) const;
    int AllRingsStopped(int slot) const;
    void AdvanceOnInput();
    void SetAnimationTimer(CAnimationTimer* timer);
    void Attach();
    void Detach();
    void DestroyAll();

    CSpriteWindow* entries[FIGHTER_SPRITE_ENTRIES] = {};
};

extern CFighterSpriteArray g_FighterSprites;

// The bank and the empty array, once per fight; FreeFighterSprites deletes
// the sprites and the bank.
void CreateFighterSprites();
void FreeFighterSprites();

// Moves a slot's sprite and its ring (13 the ghost pair).
void PlaceSpritePair(int slot, int x, int y);
CPoint GetSpritePos(int slot);
void SetSpritePose(int slot, int pose, int sound1, int sound2);
// A ring's first track from frame 0, running and looping when on, else
// stopped.
void SetSpriteHighlight(CSpriteWindow* sprite, int on);
