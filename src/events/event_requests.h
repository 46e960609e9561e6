// What the world asks of the running event script.
#pragma once

// The protagonist changed faction or his lord changed: the chapter-closing
// pass runs now, or after the running event when a script block is running.
void RequestEventEnd();
