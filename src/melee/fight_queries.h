// The questions the fight asks about its ground and fighters: who are
// opponents, where a fighter may stand and step, and what a weapon or a
// technique can reach. They read the fight record and keep no state.
#pragma once

// When a is an enemy, b is an opponent unless b is an enemy too (a b of 13 or
// more counts as one); otherwise b is an opponent only when b is an enemy.
int AreOpponents(int a, int b);
