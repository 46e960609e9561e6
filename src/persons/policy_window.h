// The small window of a lord's policy ("大方針", "戰略", "方針") shown beside
// the audience and council talk.
#pragma once

class CPictureWindow;

// Draws the policy window of the person into the window (280x104 at
// (260, 88)) and shows it. With policy 0 or 2 the place 0..273 is its target.
void ShowPolicyWindow(CPictureWindow* window, int person, int policy, int place);

// Takes the window off the screen and forgets its picture in one drawing
// bracket.
void ResetWindowInBracket(CPictureWindow* window);
