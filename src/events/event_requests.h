// What the world asks of the running event script.
#pragma once

// Asks the running event script to end: at once when no script block runs,
// else at the end of the running block. Nothing runs scripts yet.
inline void RequestEventEnd() {}
