// The fight's animations captured on the sample pictures at set times: a
// dodge, a knock-down, the victory banner and the fan volley's three shots.
#include "engine/tick_count.h"
#include "melee/fight_effects.h"
#include "melee/fight_operations.h"
#include "melee/fight_status.h"
#include "melee/fighter_sprites.h"
#include "tests/melee/fight_test_fixture.h"

#include <string>

namespace {

// The red of the victory banner.
bool FightCapturesBannerRed(uint32_t c) { return (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 60 && (c & 0xFF) < 60; }

class FightCaptures : public FightTest {
protected:
    // Captures NAME-00.. every `step` ms from `from` ms on, `count` of them.
    static void CaptureEvery(const std::string& name, uint32_t from, uint32_t step, int count) {
        std::string script;
        const uint64_t now = plat::headless::Now();
        for (int i = 0; i < count; ++i) {
            const std::string shot = name + "-" + (i < 10 ? "0" : "") + std::to_string(i);
            ForgetCaptured(shot);
            script += std::to_string(now + from + step * static_cast<uint32_t>(i)) + " capture " + shot + "\n";
        }
        plat::headless::ScriptError error;
        ASSERT_TRUE(plat::headless::LoadScript(script, &error)) << error.reason;
    }
    // The fighters of a duel close together on ground 0.
    void Duel() {
        Scene({1090});
        R().SetPerson(0, 13);
        Place(0, 400, 330, 0);
        Place(2, 460, 330, 180);
        for (int s : {0, 2}) {
            R().SetHealth(s, 10000);
            R().SetAction(s, ACTION_MOVE);
        }
        CUpdateScope update;
        g_FighterSprites.Refresh(13);
        scene->pHealthBars->Place(13);
        scene->pHealthBars->Redraw();
    }
};

TEST_F(FightCaptures, ADodgeAKnockDownAndTheVictoryBanner) {
    // A dodge: the ronin strikes with level -4 and precision 0, never a hit.
    Duel();
    R().SetLevel(2, 0);
    R().SetLevel(0, 4);
    R().SetPrecision(2, 0);
    R().SetPrecisionMod(2, 0);
    CaptureEvery("fight-dodge", 100, 50, 30);
    ClickAt(200, 560, 2500);
    C().PlainAttack(2, 0);
    EXPECT_EQ(R().GetHealth(0), 10000);
    // A knock-down: a ronin on his last health under a sure hit.
    R().SetHealth(2, 1);
    R().SetLevel(0, 5);
    R().SetLevel(2, 0);
    R().SetPrecision(0, 100);
    // A miss dodges and speaks: a click ends its words; the next try hits.
    for (int i = 0; i < 10 && R().GetHealth(2) > 0; ++i) {
        SetRandomSeed(static_cast<uint32_t>(40 + i));
        ClickAt(200, 560, 3000);
        if (i == 0) CaptureEvery("fight-down", 200, 100, 30);
        C().PlainAttack(0, 2);
    }
    EXPECT_EQ(R().GetHealth(2), 0);
    EXPECT_EQ(C().GetResult(), 0);
    // The victory banner: the scene runs again; the player, stunned, skips
    // his input and the round's end finds no enemy standing.
    R().SetStatus(0, 0, 2);
    CaptureEvery("fight-victory", 2000, 250, 40);
    scene->Run();
    EXPECT_EQ(scene->GetResult(), 0);
    // The moments looked at, each against the first capture of its run: the
    // dodge's step aside and its words in a talk box, the ronin down beside
    // the player, the banner over the middle of the ground.
    EXPECT_GT(e2e::Differing(Captured("fight-dodge-00"), Captured("fight-dodge-13"), {360, 220, 160, 140}), 500);
    EXPECT_GT(e2e::Count(Captured("fight-dodge-21"), {400, 495, 390, 95}, e2e::IsPaper), 2000);
    EXPECT_GT(e2e::Differing(Captured("fight-down-00"), Captured("fight-down-16"), {420, 290, 120, 60}), 250);
    EXPECT_GT(e2e::Count(Captured("fight-victory-10"), {220, 210, 360, 180}, FightCapturesBannerRed), 6000);
}

TEST_F(FightCaptures, TheFanVolleyFliesItsThreeShots) {
    // The player faces east; a ronin stands on each of the three rays.
    Scene({1090, 1090, 1090});
    R().SetPerson(0, 13);
    Place(0, 300, 330, 0);
    Place(2, 520, 330, 180);
    Place(3, 440, 470, 225);
    Place(4, 440, 190, 135);
    for (int s : {0, 2, 3, 4}) {
        R().SetHealth(s, 10000);
        R().SetLevel(s, 5);
        R().SetPoints(s, R().nGetMaxPoints(s));
        R().SetAction(s, ACTION_GUARD);
    }
    uint8_t bits[9] = {};
    bits[0] = 1u << 3;
    R().SetTechniqueBits(0, bits);
    for (int item = 0; item < FIGHT_NO_ITEM; ++item) {
        R().SetWeaponItem(0, item);
        if (DoesWeaponSuitTechnique(3, GetSlotWeaponKind(0))) break;
    }
    R().SetTechnique(0, 3);
    R().SetTechniqueTarget(0, 2);
    R().SetAction(0, ACTION_TECHNIQUE);
    {
        CUpdateScope update;
        g_FighterSprites.Refresh(13);
        scene->pHealthBars->Place(13);
        scene->pHealthBars->Redraw();
    }
    int damage[5] = {};
    for (int s : {2, 3, 4}) damage[s] = nTechniqueDamage(0, s, 3);
    for (uint32_t at = 1000; at <= 20000; at += 1000) ClickAt(200, 560, at);
    CaptureEvery("fight-volley", 0, 150, 40);
    C().ExecuteTechnique(0);
    for (int s : {2, 3, 4}) EXPECT_EQ(R().GetHealth(s), 10000 - damage[s]) << s;
    // The moment looked at: the three shots on their rays, against the
    // capture before them.
    EXPECT_GT(e2e::Differing(Captured("fight-volley-24"), Captured("fight-volley-25"), {0, 0, 800, 600}), 150);
}

}  // namespace
