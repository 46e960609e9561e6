// The protagonist takes leave of his faction's head: the farewell (from a
// mountain band he must fight his way out), his subordinates let go or left
// behind, the grudge the head and the faction keep, and a new home as a
// masterless ronin.
#pragma once

// 1 when he left, 0 when he did not break out of a mountain band.
int LeaveService(int person);
// The resignation asked for at the superior's: refused while a job is under
// way (10487), else asked (10486) and, when he wants it, LeaveService; the
// talk window stands open again afterwards. 1 when he left.
int AskToResign(int superior);
void LeaveTalk(int person);
// 1 when he broke out.
int LeaveBandFight(int person);
void ShowHomeBackdrop();
void DismissSubordinatesOnLeaving();
// kind: his faction's kind (0 force, 1 house, 2 mountain band, 3 water
// band); answers the new home place.
int ChooseNewHome(int kind);
