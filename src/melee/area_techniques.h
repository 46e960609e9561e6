// The flights of the area techniques' projectiles: effect sprites moved in
// hundredths of a pixel, tested ahead in eight sub-steps a frame.
#pragma once

#include "engine/geometry.h"

class CFightController;

struct CProjectile {
    int effect = 0;      // the effect sprite that shows it
    int x = 0, y = 0;    // hundredths of a pixel
    int vx = 0, vy = 0;  // hundredths of a pixel a frame
    int flying = 0;
    int hit = 13;  // the fighter it struck, 13 none
};

// (trunc(32 cos a), trunc(32 sin a)) whole pixels a frame, times 100, for a
// direction a in degrees (screen y down).
CPoint ProjectileVelocity(int angle);
// Flies the projectiles a frame of 30 ms at a time until each has struck an
// enemy of the user (only one of the controller's target list with
// `listedOnly`) or left the screen, or 5 s have passed; the enemies struck
// take their hurt pose. Only these projectiles are waited for. Answers how
// many struck.
int FlyProjectiles(int user, CProjectile* shots, int count, int listedOnly, const CFightController& c);
