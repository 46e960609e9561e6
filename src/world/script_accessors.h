// Small shared operations of the event scripts' operands: the range clamp of
// the operand evaluator, and keeping the looping ambient effect of sound
// channel 7 silent while a fight runs.
#pragma once

// Signed: low when value <= low, else the smaller of value and high.
int ClampToRange(int low, int value, int high);

// Remembers the effect on channel 7 (one for the whole program; a second
// suspension overwrites it) and stops the channel; the resumption plays it
// again, looping.
void SuspendChannel7Sound();
void ResumeChannel7Sound();
