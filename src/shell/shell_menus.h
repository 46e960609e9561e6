// The shell's menus in their plain form: the system menu (save, load, quit)
// and the information menu.
#pragma once

#include <cstdint>

// The system menu; `fromScene` is 1 when a scene's status panel opened it.
void RunSystemMenu(int fromScene);
// The information menu: its pages open again until cancelled; -1 then, or the
// entry after which a place was marked on the map.
int32_t RunInfoMenu();
// A text the shell itself shows (UTF-8 in the source, Big5 here).
const char* ShellText(const char* utf8);
