// The court ending: a lord who rises to a post of the highest court grade
// wins the game for himself.
#pragma once

// Force index 0..69: posts ending 0 for its lord when his post is of court
// grade 14 (persons 29 and 31 never reach it this way).
void CheckCourtEnding(int force);
