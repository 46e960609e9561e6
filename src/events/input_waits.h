// The scripts' plain wait for the player: a key waiting or a button down
// ends it, and both the key queue and the buttons are cleared afterwards (the
// engine's WaitForClick wants a fresh click instead).
#pragma once

void WaitForKeyOrButton();
