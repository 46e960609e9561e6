// The operations the technique executors and the round's phases share: the
// damage formulas, the conversion resistances, the readiness tests, the hit
// animations of gauges and bars, fading, idle and knocked-out poses, the
// announcement of a technique, the wind-up of the kind-2 techniques, the dash,
// and the flights of effect sprites across the ground.
#pragma once

class CFightController;

// Health a plain hit takes (0 a miss); a hit of grade 1..3 takes at least 100.
int nPlainHitDamage(int attacker, int defender);
// Health a technique hit takes, at least 100.
int nTechniqueDamage(int attacker, int defender, int t);
// The grade of a plain hit's roll and its damage factor.
int PlainHitGrade(int roll);
int PlainHitFactor(int grade);

// Percent 0..90 taken off a conversion technique's chance.
int nResistByGreed(int person);
int nResistByTemperament(int person);
int nResistByDuty(int person);

int IsReadyToAct(int slot);
int IsUnhurtByArea(int slot);
void ReleaseProvoked(int victim);
void AnimateHitGauges(int attacker, int victim, int pointsDelta, int healthDelta, int gain);
void FadeFighter(int slot, int fadeIn);
void FadeFighters(const int* slots, int count, int fadeIn);
void SetIdlePose(int slot);
void KnockOutFighter(int slot);
void AnnounceTechnique(int user, int target, int t);
class CWindow;
void SlideWindow(int x, int y, int steps, int ms, int slideIn, CWindow* window);
void FlashScreen();
int nWindUpKind2(int user, int target, int t);
void DashThroughTargets(CFightController& controller, int user, int t);
int nShootEffect(int slot, int angle, int animate, int detect);
void ThrowEffectAt(int slot, int target);
void SweepEffectForward(int slot);
void RaiseEffect(int slot);
int nPickByWeaponRange(int attacker, int defender, int nearValue, int farValue);
