// The main screen's status panel as the world uses it: nothing is drawn until
// the world-map scene exists.
#pragma once

inline void RedrawStatusPanel() {}
