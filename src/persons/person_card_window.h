// The windows of the person interactions that the scripts open: the person
// card (a person with the class he would be offered) and the lesson scene of
// the ten teachers. Each is a plain framed window; the lesson scene stays
// until the player clicks.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CPictureWindow;
class CSurface;

constexpr int PERSON_CARD_WIDTH = 304;
constexpr int PERSON_CARD_HEIGHT = 112;

// A new attached, hidden window at (0, 0) with the person's portrait, name
// and the class; the caller places, shows and deletes it.
CPictureWindow* MakePersonCardWindow(int person, int offeredClass, uint32_t z);

// Waits until either mouse button is down, then until both are up.
void WaitForMouseClick();
