// The fight's sprites and status panels on the sample pictures: thirteen
// fighters in every pose with their rings, health bars, markers, status icons,
// the gauges, a card, an activation effect and a technique backdrop, captured
// on grounds 0 and 8; and the panels' measures as the windows show them.
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/waits.h"
#include "melee/fight_effects.h"
#include "melee/fight_grounds.h"
#include "melee/fight_party.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_status.h"
#include "melee/fighter_setup.h"
#include "melee/fighter_sprites.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/animation_timers.h"
#include "ui/game_sound.h"
#include "ui/picture_window.h"
#include "world/item_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

class FightDisplay : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        ASSERT_NE(CreateFightRecord(), nullptr);
        timerId = AddAnimationTimer();
        timer = FindAnimationTimer(timerId);
        ASSERT_NE(timer, nullptr);
    }
    void TearDown() override {
        TearDownScene();
        RemoveAnimationTimer(timerId);
        FreeFightRecord();
        SampleScreenTest::TearDown();
    }

    static CFightRecord& R() { return *GetFightRecord(); }

    void TearDownScene() {
        CUpdateScope update;
        if (timer) timer->Stop();
        markers.Destroy();
        bars.Destroy();
        card.Destroy();
        gauges.Destroy();
        FreeFightEffects();
        FreeFighterSprites();
        DeleteWindow(ground);
    }

    // Thirteen fighters on the ground's start points: the player, the ally,
    // five opponents and three clones of either side, every weapon kind.
    void Fill(int g) {
        const FightGroundPoints& pts = kFightGrounds[g];
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
            const int side = s == 0 || (s >= 7 && s <= 9) ? 1 : s == 1 ? 2 : 3;
            R().SetSide(s, side);
            R().SetPerson(s, s < 7 ? 10 + s : s <= 9 ? 10 : 12);
            R().FillSlot(s, s % 6);
            if (s >= 7) R().SetClone(s, 1);
            const CPoint p = s == 0 ? pts.player : s == 1 ? pts.ally : pts.enemies[(s - 2) % 10];
            const CPoint shifted = s >= 12 ? CPoint{p.x - 60, p.y + 40} : p;
            R().SetPos(s, shifted.x, shifted.y);
            R().SetFacing(s, s == 0 || s == 1 || (s >= 7 && s <= 9) ? 0 : 180);
            R().SetHealth(s, 10000 - 700 * s);
            R().SetPoints(s, R().nGetMaxPoints(s));
            R().SetAction(s, s % 5);
        }
        R().SetStatus(2, 1, 3);
        R().SetStatus(3, 0, 2);
        R().SetStatus(4, 2, 2);
        R().SetStatus(5, 3, 2);
    }

    void Build(int g) {
        CUpdateScope update;
        ground = new CPictureWindow;
        ASSERT_EQ(ground->LoadImage(CPoint{0, 0}, 1, FIGHT_BACKDROP_IMAGE_BASE + static_cast<uint32_t>(g), nullptr, 0),
                  1);
        ground->SetVisible(1);
        ground->Attach();
        CreateFighterSprites();
        g_FighterSprites.Build(timer);
        CreateFightEffects();
        g_EffectSprites.CreateWindows(timer);
        g_TechniqueBackdrop.Attach();
        g_EffectSprites.Attach();
        g_FighterSprites.Attach();
        gauges.Create();
        card.Create();
        bars.Create();
        markers.Create();
        gauges.Attach();
        card.Attach();
        bars.Attach();
        markers.Attach();
        timer->Start(60);
    }

    // Lets the sprites' timer run for the time on the virtual clock.
    void Run(uint32_t ms) {
        WaitInputOrTime(GetTickCount(), ms);
        sb->Present();
    }

    static size_t Colours() {
        std::set<uint16_t> seen;
        for (uint16_t c : plat::headless::Frame()) seen.insert(c);
        return seen.size();
    }

    uint32_t timerId = 0;
    CAnimationTimer* timer = nullptr;
    CPictureWindow* ground = nullptr;
    CFightGauges gauges;
    CFighterCard card;
    CHealthBars bars;
    CActionMarkers markers;
};

TEST_F(FightDisplay, TheSceneOnGroundsZeroAndEight) {
    for (int g : {0, 8}) {
        SCOPED_TRACE(g);
        Fill(g);
        Build(g);
        {
            CUpdateScope update;
            for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) SetSpritePose(s, s % POSE_COUNT, -1, -1);
            g_EffectSprites.UpdateStatusIcons(13);
            PlaySlotEffect(1, 13);
            RestartSlotEffect(1);
            bars.Show(1, 13);
            markers.Show(13);
            card.ShowSlot(3);
        }
        bars.Animate(4, -3000);
        Run(180);
        bars.Step();
        sb->Present();
        EXPECT_GT(Colours(), 200u);
        Capture("fight-scene-ground" + std::to_string(g));
        // Every fighter drawn from the kit's figure sheets; rings, icons and
        // the activation effect running.
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
            const CFighterSprite* f = g_FighterSprites.Fighter(s);
            ASSERT_NE(f, nullptr);
            EXPECT_NE(f->surface, nullptr) << s;
            EXPECT_EQ(f->pose, s % POSE_COUNT);
        }
        EXPECT_EQ(g_EffectSprites.IsDone(1), 0);
        EXPECT_TRUE(g_EffectSprites.Get(EFFECT_ICON_BASE + 4 * 2 + 0)->bIsVisible());
        EXPECT_TRUE(g_EffectSprites.Get(EFFECT_ICON_BASE + 4 * 3 + 3)->bIsVisible());
        EXPECT_FALSE(g_EffectSprites.Get(EFFECT_ICON_BASE + 4 * 6 + 0)->bIsVisible());
        EXPECT_FALSE(g_FighterSprites.Ring(3)->IsStopped());
        g_TechniqueBackdrop.Show(2);
        sb->Present();
        EXPECT_EQ(g_TechniqueBackdrop.LoadedIndex(), 2);
        EXPECT_EQ(g_TechniqueBackdrop.Picture()->opacity, 120);
        Capture("fight-scene-ground" + std::to_string(g) + "-backdrop2");
        g_TechniqueBackdrop.FadeOut();
        EXPECT_FALSE(g_TechniqueBackdrop.Picture()->bIsVisible());
        TearDownScene();
    }
}

TEST_F(FightDisplay, BarsAndGaugesShowTheHealthAndShrinkALossInEightFrames) {
    Fill(0);
    R().SetHealth(0, 1);
    Build(0);
    bars.Show(1, 13);
    EXPECT_EQ(gauges.bar->w, 2);
    for (int s : {2, 3}) {
        const CPoint p = GetSpritePos(s);
        EXPECT_EQ(bars.frames[s]->x, p.x - 24);
        EXPECT_EQ(bars.frames[s]->y, p.y + 8);
        EXPECT_EQ(bars.bars[s]->w, 42 * R().GetHealth(s) / 10000);
    }
    // The enemy takes the enemy's colours, a friend the own side's.
    EXPECT_EQ(bars.colour[2], 1);
    EXPECT_EQ(bars.colour[1], 0);
    // A loss: the bar drops at once and the lost part shrinks away.
    const int before = R().GetHealth(2);
    bars.Animate(2, -4000);
    int last = 1 << 30;
    for (int frame = 0; frame < 8; ++frame) {
        bars.Step();
        EXPECT_EQ(bars.bars[2]->w, 42 * (before - 4000) / 10000);
        const int change = bars.changes[2]->bIsVisible() ? bars.changes[2]->w : 0;
        EXPECT_LT(change, last);
        last = change;
    }
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(bars.IsIdle());
    // A fallen fighter shows no bar.
    R().SetHealth(5, 0);
    bars.Show(1, 13);
    EXPECT_FALSE(bars.frames[5]->bIsVisible());
}

TEST_F(FightDisplay, TheCardFollowsTheFighterAndLightsHisRing) {
    Fill(0);
    R().SetPos(3, 600, 30);
    R().SetPos(4, 150, 300);
    Build(0);
    card.ShowSlot(3);
    EXPECT_EQ(card.card->x, 600 - 320);
    EXPECT_EQ(card.card->y, 8);
    EXPECT_FALSE(g_FighterSprites.Ring(3)->IsStopped());
    card.ShowSlot(4);
    EXPECT_EQ(card.card->x, 150 + 20);
    EXPECT_TRUE(g_FighterSprites.Ring(3)->IsStopped());
    card.ShowSlot(13);
    EXPECT_FALSE(card.card->bIsVisible());
    EXPECT_TRUE(g_FighterSprites.Ring(4)->IsStopped());
}

// The card shows the name and face of whoever it shows, a generic opponent
// (whose name and face number are in his own base record) as much as a
// person with records.
TEST_F(FightDisplay, TheCardShowsAGenericOpponentsNameAndFace) {
    Fill(0);
    R().SetPerson(4, 1060);
    Build(0);
    auto inked = [](const CSurface* s, uint16_t ground) {
        int n = 0;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) n += s->GetPixel16({x, y}) != ground;
        return n;
    };
    card.ShowSlot(3);
    ASSERT_GT(inked(card.name->OwnedSurface(), 0x8000), 20);
    ASSERT_GT(inked(card.portrait->OwnedSurface(), 0), 400);
    card.ShowSlot(4);
    EXPECT_GT(inked(card.name->OwnedSurface(), 0x8000), 20);
    EXPECT_GT(inked(card.portrait->OwnedSurface(), 0), 400);
}

TEST_F(FightDisplay, FightersFacingEachOtherPutTheirMarkersOnOppositeSides) {
    Fill(0);
    R().SetPos(2, 300, 300);
    R().SetFacing(2, 0);
    R().SetPos(3, 400, 300);
    R().SetFacing(3, 180);
    Build(0);
    markers.Show(13);
    EXPECT_EQ(markers.markers[2]->x, 300);
    EXPECT_EQ(markers.markers[3]->x, 400 - 48);
}

// In the first round no marker is shown yet: the later slot's marker still
// makes way for the window of the one drawn before it.
TEST_F(FightDisplay, AMarkerMakesWayAlsoBeforeAnyIsShown) {
    Fill(0);
    R().SetPos(2, 300, 300);
    R().SetFacing(2, 0);
    R().SetPos(3, 310, 300);
    R().SetFacing(3, 0);
    Build(0);
    ASSERT_FALSE(markers.markers[2]->bIsVisible());
    ASSERT_FALSE(markers.markers[3]->bIsVisible());
    EXPECT_EQ(markers.markers[2]->x, 300);
    EXPECT_EQ(markers.markers[3]->x, 310 - 48);
}

TEST_F(FightDisplay, APoseRestartsWhenSetAgainExceptTheReadyPose) {
    Fill(0);
    Build(0);
    CFighterSprite* f = g_FighterSprites.Fighter(2);
    f->SetPose(POSE_GUARD, -1, -1);
    Run(600);
    ASSERT_FALSE(f->IsAnimating());
    ASSERT_EQ(f->GetStep(), PoseFrameCount(POSE_GUARD, f->GetWeaponKind()) - 1);
    f->SetPose(POSE_GUARD, -1, -1);
    EXPECT_EQ(f->GetStep(), 0);
    EXPECT_TRUE(f->IsAnimating());
    CFighterSprite* ready = g_FighterSprites.Fighter(3);
    ASSERT_EQ(ready->pose, POSE_READY);
    Run(120);
    const int step = ready->GetStep();
    const CSurface* sheet = ready->surface;
    ready->SetPose(POSE_READY, -1, -1);
    EXPECT_EQ(ready->GetStep(), step);
    EXPECT_EQ(ready->surface, sheet);
    EXPECT_TRUE(g_FighterSprites.AllStill() == 0);
}

// A sword's strike sounds at the tick that begins on step 3; at double speed
// the sprite never begins a tick there and sounds from step 4 instead. The
// sprite's own sound replaces the default 85.
TEST_F(FightDisplay, AStrikeSoundsAtItsStepOrTheNextAtDoubleSpeed) {
    Fill(0);
    int sword = 0;
    while (sword < FIGHT_NO_ITEM && GetItemById(sword).GetKind() != 0) ++sword;
    ASSERT_LT(sword, FIGHT_NO_ITEM);
    R().SetWeaponItem(2, sword);
    Build(0);
    timer->Stop();
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    CFighterSprite* f = g_FighterSprites.Fighter(2);
    ASSERT_EQ(f->GetWeaponKind(), 0);
    struct Case {
        int doubleSpeed, sound1, step, sound;
    };
    for (const Case c : {Case{0, -1, 3, 85}, Case{1, -1, 4, 85}, Case{0, 77, 3, 77}}) {
        SCOPED_TRACE(c.doubleSpeed);
        g_GameSound.StopSE(2, 0);
        f->doubleSpeed = static_cast<uint8_t>(c.doubleSpeed);
        f->SetPose(POSE_STRIKE, c.sound1, -1);
        ASSERT_EQ(f->GetStep(), 0);
        while (f->GetStep() < c.step) {
            EXPECT_EQ(g_GameSound.GetChannelSE(2), -1) << f->GetStep();
            f->OnAnimationTick();
        }
        ASSERT_EQ(f->GetStep(), c.step);
        EXPECT_EQ(g_GameSound.GetChannelSE(2), -1);
        f->OnAnimationTick();
        EXPECT_EQ(g_GameSound.GetChannelSE(2), c.sound);
    }
    f->doubleSpeed = 0;
    g_GameSound.Terminate();
}

// A point is free for a fighter by where the others are drawn: a sprite
// walking ahead of its recorded position blocks the point it shows.
TEST_F(FightDisplay, APointIsFreeByTheOthersDrawnPositions) {
    Fill(0);
    R().SetGroundBits(std::vector<uint8_t>(100 * 600, 0xFF));
    Build(0);
    const CPoint recorded = R().GetPos(3);
    const CPoint drawn{recorded.x - 100, recorded.y + 60};
    PlaceSpritePair(3, drawn.x, drawn.y);
    ASSERT_EQ(GetSpritePos(3), drawn);
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
        if (s != 3) {
            ASSERT_GT(SquaredDistanceOfPoints(GetSpritePos(s), drawn), 1600) << s;
            ASSERT_GT(SquaredDistanceOfPoints(GetSpritePos(s), recorded), 1600) << s;
        }
    EXPECT_EQ(IsPointFreeForSlot(0, drawn.x, drawn.y), 0);
    EXPECT_EQ(IsPointFreeForSlot(0, recorded.x, recorded.y), 1);
    EXPECT_EQ(IsPointFreeForSlot(3, drawn.x, drawn.y), 1);
}

TEST_F(FightDisplay, ASlotWithoutFigureOrWeaponIsDrawnWithSlotZeros) {
    Fill(0);
    R().SetFigure(5, FIGHT_NO_FIGURE);
    R().SetWeaponItem(5, FIGHT_NO_ITEM);
    Build(0);
    CFighterPictureBank* bank = GetFighterPictureBank();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->GetSetOfSlot(5), bank->GetSetOfSlot(0));
    EXPECT_EQ(g_FighterSprites.Fighter(5)->GetWeaponKind(), GetSlotWeaponKind(0));
    // A weaponless sprite has always passed its strike frame.
    g_FighterSprites.Fighter(5)->SetPose(POSE_STRIKE, -1, -1);
    EXPECT_EQ(g_FighterSprites.Fighter(5)->HasPassedStrikeFrame(0), 1);
}

TEST_F(FightDisplay, LatePosesAreFreedAtARoundsEndUnlessShown) {
    Fill(0);
    Build(0);
    CFighterPictureBank* bank = GetFighterPictureBank();
    SetSpritePose(2, POSE_VICTORY, -1, -1);
    SetSpritePose(3, POSE_CAST, -1, -1);
    const int set2 = bank->GetSetOfSlot(2);
    const int frame2 = POSE_VICTORY * 8 + g_FighterSprites.Fighter(2)->direction;
    ASSERT_NE(bank->Set(set2).frames[frame2], nullptr);
    SetSpritePose(2, POSE_READY, -1, -1);
    bank->FreeLatePoses();
    EXPECT_EQ(bank->Set(set2).frames[frame2], nullptr);
    EXPECT_NE(bank->Set(set2).frames[g_FighterSprites.Fighter(2)->direction], nullptr);
    // Slot 3 still shows its cast sheet: it stays.
    const int set3 = bank->GetSetOfSlot(3);
    EXPECT_NE(bank->Set(set3).frames[POSE_CAST * 8 + g_FighterSprites.Fighter(3)->direction], nullptr);
    // Taking the pose again loads it again.
    SetSpritePose(2, POSE_VICTORY, -1, -1);
    EXPECT_NE(bank->Set(set2).frames[frame2], nullptr);
    EXPECT_EQ(g_FighterSprites.Fighter(2)->surface, bank->Set(set2).frames[frame2]);
}

TEST_F(FightDisplay, ASixthFigureFindsNoSet) {
    Fill(0);
    Build(0);
    CFighterPictureBank* bank = GetFighterPictureBank();
    std::set<int> figures;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) figures.insert(R().GetFigure(s));
    int f = 0;
    while (figures.size() < 5 || figures.count(f)) {
        if (!figures.count(f) && figures.size() < 5) {
            EXPECT_EQ(bank->AssignFigure(12, f), 1) << f;
            figures.insert(f);
        }
        ++f;
    }
    ASSERT_EQ(figures.size(), 5u);
    EXPECT_EQ(bank->AssignFigure(11, f), 0);
    EXPECT_EQ(bank->GetSetOfSlot(11), 13);
}

// A fighter whose figure changes (a conversion) gives up the set only he
// used and takes the new figure; with all five sets taken the new figure
// goes into the set he gave up, and his sprite shows a sheet of it. A set
// another fighter still uses stays.
TEST_F(FightDisplay, AChangedFigureTakesTheSetItsFighterGaveUp) {
    Fill(0);
    const int figures[FIGHT_SLOT_COUNT] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 0, 0, 0};
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) R().SetFigure(s, figures[s]);
    Build(0);
    CFighterPictureBank* bank = GetFighterPictureBank();
    std::set<int> sets;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) sets.insert(bank->GetSetOfSlot(s));
    ASSERT_EQ(sets.size(), 5u);
    ASSERT_EQ(sets.count(13), 0u);
    const int gaveUp = bank->GetSetOfSlot(9);
    R().SetFigure(9, 5);
    g_FighterSprites.Fighter(9)->RefreshFigure();
    const int now = bank->GetSetOfSlot(9);
    ASSERT_LT(now, FIGHTER_SET_COUNT);
    EXPECT_EQ(now, gaveUp);
    EXPECT_EQ(bank->Set(now).base, static_cast<int>(FighterFigureImage(5, 0, 0)));
    const CFighterSprite* f = g_FighterSprites.Fighter(9);
    EXPECT_EQ(f->surface, bank->Set(now).frames[f->pose * 8 + f->direction]);
    // Slot 8 shares figure 3 with slot 7: turning to figure 1 it joins
    // slots 3 and 4, and the set stays for slot 7.
    const int shared = bank->GetSetOfSlot(8);
    R().SetFigure(8, 1);
    g_FighterSprites.Fighter(8)->RefreshFigure();
    EXPECT_EQ(bank->GetSetOfSlot(8), bank->GetSetOfSlot(3));
    EXPECT_EQ(bank->GetSetOfSlot(7), shared);
    EXPECT_EQ(bank->Set(shared).base, static_cast<int>(FighterFigureImage(3, 0, 0)));
    sb->Present();
}

TEST_F(FightDisplay, EffectsHideWhenDoneAndTheBackdropFadesInFifteenSteps) {
    Fill(0);
    Build(0);
    PlaySlotEffect(2, 36);
    EXPECT_EQ(g_EffectSprites.Get(2)->anim, EFFECT_NONE);
    PlaySlotEffect(2, 0);
    RestartSlotEffect(2);
    EXPECT_EQ(g_EffectSprites.IsDone(2), 0);
    Run(600);
    EXPECT_EQ(g_EffectSprites.IsDone(2), 1);
    EXPECT_EQ(g_EffectSprites.Get(2)->anim, EFFECT_NONE);
    // A finished effect is not shown again until it is played anew.
    RestartSlotEffect(2);
    EXPECT_EQ(g_EffectSprites.IsDone(2), 1);
    // The vanishing effect counts as gone from its seventh step.
    PlaySlotEffect(3, 9);
    RestartSlotEffect(3);
    EXPECT_EQ(g_EffectSprites.HasVanished(3), 0);
    Run(750);
    EXPECT_EQ(g_EffectSprites.HasVanished(3), 1);
    // The first backdrop asked for is drawn, 8 .. 120 over 1.5 seconds.
    ASSERT_EQ(g_TechniqueBackdrop.LoadedIndex(), TECHNIQUE_BACKDROP_COUNT);
    const uint32_t start = GetTickCount();
    g_TechniqueBackdrop.Show(0);
    EXPECT_GE(GetTickCount() - start, 1500u);
    EXPECT_EQ(g_TechniqueBackdrop.LoadedIndex(), 0);
    EXPECT_EQ(g_TechniqueBackdrop.Picture()->opacity, 120);
    EXPECT_NE(g_TechniqueBackdrop.Picture()->surface->palette, nullptr);
    g_TechniqueBackdrop.Show(12);
    EXPECT_EQ(g_TechniqueBackdrop.LoadedIndex(), 0);
}

// Every update of the status icons plays each running icon again from its
// first frame, looping; a counter run out hides its icon.
TEST_F(FightDisplay, AnUpdateRestartsEveryRunningStatusIcon) {
    Fill(0);
    Build(0);
    CEffectSprite* poisoned = g_EffectSprites.Get(EFFECT_ICON_BASE + 4 * 2 + 0);
    CEffectSprite* stunned = g_EffectSprites.Get(EFFECT_ICON_BASE + 4 * 3 + 3);
    ASSERT_NE(poisoned, nullptr);
    ASSERT_NE(stunned, nullptr);
    g_EffectSprites.UpdateStatusIcons(13);
    Run(150);
    for (CEffectSprite* icon : {poisoned, stunned}) {
        ASSERT_TRUE(icon->bIsVisible());
        ASSERT_NE(icon->PrimaryTrack(), nullptr);
        ASSERT_GT(icon->PrimaryTrack()->currentFrame, 0);
    }
    R().SetStatus(3, 0, 0);
    g_EffectSprites.UpdateStatusIcons(13);
    EXPECT_TRUE(poisoned->bIsVisible());
    EXPECT_EQ(poisoned->anim, 4);
    EXPECT_EQ(poisoned->PrimaryTrack()->currentFrame, 0);
    EXPECT_TRUE(poisoned->PrimaryTrack()->flags & SpriteTrackRecord::kLoop);
    EXPECT_FALSE(poisoned->PrimaryTrack()->flags & SpriteTrackRecord::kHeld);
    EXPECT_FALSE(stunned->bIsVisible());
}

// The round's end frees the later effect pictures, but not one an effect
// has been played with and is still to show: shown afterwards, it draws the
// picture the bank holds.
TEST_F(FightDisplay, TheRoundsEndKeepsThePicturesOfEffectsStillToShow) {
    Fill(0);
    Build(0);
    CEffectPictureBank* bank = GetEffectPictureBank();
    ASSERT_NE(bank, nullptr);
    PlaySlotEffect(2, 9);
    PlaySlotEffect(3, 11);
    RestartSlotEffect(3);
    Run(1200);
    ASSERT_EQ(g_EffectSprites.IsDone(3), 1);
    ASSERT_FALSE(g_EffectSprites.Get(2)->bIsVisible());
    bank->FreeLate();
    RestartSlotEffect(2);
    EXPECT_EQ(g_EffectSprites.Get(2)->surface, bank->GetSurface(9, 0));
    sb->Present();
}

TEST_F(FightDisplay, TheConditionsNameTheLeaderOfASingleOpponent) {
    Fill(0);
    Build(0);
    CFightParty party;
    ASSERT_EQ(party.nFlags & 0x40, 0);
    R().pParty = &party;
    party.SetMembers(12, 1101, 1101, 1101, 1101);
    EXPECT_EQ(FightVictoryMessage(), 3405);
    party.SetMembers(12, 13, 14, 1101, 1101);
    EXPECT_EQ(FightVictoryMessage(), 3406);
    party.nFlags |= 0x40;
    EXPECT_EQ(FightVictoryMessage(), 3405);
    party.nFlags = 0x08 | 0x02;
    party.SetMembers(12, 1101, 1101, 1101, 1101);
    // The dialog stands until a right click closes it.
    Script(At(400) + "capture fight-conditions\n" + At(600) + "rclick 400 300\n");
    const uint64_t start = plat::headless::Now();
    ShowFightConditions();
    EXPECT_GE(plat::headless::Now() - start, 600u);
    sb->Present();
    R().pParty = nullptr;
    // What stood at the dialog's place is the fight again.
    EXPECT_NE(Shown(240, 240), Rgb(0, 0, 0));
}

TEST_F(FightDisplay, TheKitDrewEverySheetInItsSize) {
    auto sizeOf = [](uint32_t id) {
        CSize size{0, 0};
        g_ImageLibrary.GetImageInfo(id, &size);
        return size;
    };
    int figures = 0;
    for (int f = 0; f < FIGHT_NO_FIGURE; ++f) {
        int weapon = -1;
        for (int k = 0; k < 15 && weapon < 0; ++k)
            for (int w = 0; w < 6 && weapon < 0; ++w)
                if (FighterFigureOf(k, w) == f) weapon = w;
        if (weapon < 0) continue;
        ++figures;
        for (int pose = 0; pose < POSE_COUNT; ++pose) {
            int cells = 1;
            for (int step = 0; step < PoseFrameCount(pose, weapon); ++step)
                cells = std::max(cells, PoseSheetCell(pose, weapon, step) + 1);
            for (int d = 0; d < 8; ++d)
                ASSERT_EQ(sizeOf(FighterFigureImage(f, pose, d)), (CSize{160 * cells, 160}))
                    << f << " " << pose << " " << d;
        }
    }
    EXPECT_GT(figures, 40);
    for (int a = 0; a < EFFECT_ANIM_COUNT; ++a) {
        const EffectAnim& e = GetEffectAnim(a);
        for (uint32_t d = 0; d < (IsDirectionalEffect(a) ? 16u : 1u); ++d)
            EXPECT_EQ(sizeOf(e.imageId + d), (CSize{int(e.cellW * e.frames), int(e.cellH)})) << a << " " << d;
    }
    for (uint32_t n = 0; n < TECHNIQUE_BACKDROP_COUNT; ++n)
        EXPECT_EQ(sizeOf(TECHNIQUE_BACKDROP_IMAGE_BASE + n), (CSize{800, 600}));
    for (uint32_t r = 0; r < 3; ++r) EXPECT_EQ(sizeOf(FIGHTER_RING_IMAGE_BASE + r), (CSize{200, 40}));
    struct Picture {
        uint32_t id;
        CSize size;
    };
    const Picture panels[] = {{0x04000016, {312, 112}}, {0x04000017, {300, 96}},  {0x04000018, {300, 96}},
                              {0x0400001C, {128, 16}},  {0x0400001F, {48, 8}},    {0x04000021, {42, 8}},
                              {0x04000024, {200, 64}},  {0x04000025, {72, 64}},   {0x04000027, {40, 640}},
                              {0x04000028, {460, 180}}, {0x04000029, {384, 210}}, {0x0400002A, {384, 210}},
                              {0x0400002C, {240, 24}},  {0x0400002D, {80, 8}}};
    for (const Picture& p : panels) EXPECT_EQ(sizeOf(p.id), p.size) << std::hex << p.id;
}

}  // namespace
