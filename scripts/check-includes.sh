#!/usr/bin/env bash
# Holds the layers to their includes; fails naming every include that breaks
# one of these rules:
# - a file under src/ outside src/platform includes an SDL, FFmpeg or POSIX
#   header: the game reaches the system only through src/platform/platform.h;
# - a file under src/platform includes a header of the project outside
#   src/platform;
# - a file under src/engine includes a header of the project outside
#   src/engine other than the platform interface (platform/platform.h).
# Usage: check-includes.sh [ROOT] (the source tree; this script's by default).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
sources=(-type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \))
failed=0

posix='unistd|dirent|fcntl|iconv|pthread|dlfcn|poll|termios|pwd|grp|spawn|sched|semaphore|libgen|glob|fnmatch|wordexp|syslog|strings|netdb|utime|langinfo|nl_types|aio|mqueue|regex|ftw|ulimit|utmpx|fmtmsg|monetary|mntent|pty'
pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]((SDL2?/|SDL[_.]|libav|libsw|libpostproc|sys/|arpa/|netinet/|net/|linux/|X11/|GL/|EGL/)|(${posix})\.h[>\"])"
hits="$(find "$root/src" -path "$root/src/platform" -prune -o "${sources[@]}" -print0 |
        xargs -0 -r grep -nE "$pattern" || true)"
if [ -n "$hits" ]; then
  echo "System headers outside src/platform (use platform/platform.h instead):"
  echo "$hits"
  failed=1
fi

# The project's own folders: those of src/ and the trees beside it.
folders="$(cd "$root/src" && find . -mindepth 1 -maxdepth 1 -type d -printf '%f|')tools|tests|bench|fuzz"
include="#[[:space:]]*include[[:space:]]*[<\"]"

# upward LAYER ALLOWED MESSAGE: the includes of project headers in src/LAYER
# whose path does not match ALLOWED.
upward() {
  local layer="$1" allowed="$2" message="$3" found
  [ -d "$root/src/$layer" ] || return 0
  found="$(find "$root/src/$layer" "${sources[@]}" -print0 |
           xargs -0 -r grep -HnE "^[[:space:]]*${include}(${folders})/" |
           grep -vE "^[^:]*:[0-9]+:[[:space:]]*${include}(${allowed})[>\"]" || true)"
  if [ -n "$found" ]; then
    echo "$message"
    echo "$found"
    failed=1
  fi
}
upward platform 'platform/[^>"]*' "Includes from src/platform of the layers above it:"
upward engine 'engine/[^>"]*|platform/platform\.h' \
       "Includes from src/engine of anything but the engine and platform/platform.h:"

[ "$failed" -eq 0 ] || exit 1
echo "no SDL, FFmpeg or POSIX header outside src/platform; src/platform and src/engine include nothing above them"
