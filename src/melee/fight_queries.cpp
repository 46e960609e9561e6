#include "melee/fight_queries.h"

#include "melee/fight_record.h"

int AreOpponents(int a, int b) {
    if (IsEnemyFighter(a)) return b >= FIGHT_NO_SLOT || !IsEnemyFighter(b) ? 1 : 0;
    return b < FIGHT_NO_SLOT && IsEnemyFighter(b) ? 1 : 0;
}
