// The title menu's war guide: a menu of the field-battle tutorial and the
// guided start, which begins a game from the fixed save shipped with the
// program.
#pragma once

// Asks whether to start from the guided-start save; 1 when it was loaded.
int ConfirmGuidedStart();
// The war-guide menu over the guide's backdrop; 1 when the guided start was
// loaded (play begins), 0 when the player went back to the title.
int RunGuidedStartMenu();
