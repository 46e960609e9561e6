// The drill battle a teacher holds to test skills 0 (kind 2) and 3 (kind 3).
// The battle itself comes with the field battle's drill armies; until then
// it answers a fixed score that tests may set.
#pragma once

int RunDrillBattle(int kind, int teacher, int place);
void SetFixedDrillScore(int score);
