// One running copy per user: a lock file and, beside it, a local socket on
// which the running copy hears a second start asking it to come forward.
//
// The files live in XDG_RUNTIME_DIR, or else in a folder of the user's own
// under /tmp (tessaly-UID, mode 0700); a folder that others may write to is
// never used. The lock is an flock on the file, so it
// dies with its process; a socket file left by a process that died is
// replaced by the next holder. Requests are taken only from processes of the
// same user.
#pragma once

#include <functional>
#include <string>

namespace plat::instance {

// Takes the lock `name`. On success a listener is started that calls
// `onRaise` (from its own thread) whenever a later start of the same name asks
// for it. False when another live process holds the lock; that process has
// then been asked to come forward. When no private folder can be had the start
// goes on without a lock (true).
bool Acquire(const std::string& name, std::function<void()> onRaise);
// Stops the listener, removes the socket and drops the lock.
void Release();

// The folder of the lock and socket files (for tests); empty when there is
// no private one.
std::string Folder();

}  // namespace plat::instance
