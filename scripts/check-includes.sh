#!/usr/bin/env bash
# Fails when a file under src/ outside src/platform includes an SDL, FFmpeg or
# POSIX header: the game reaches the system only through src/platform/platform.h.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
posix='unistd|dirent|fcntl|iconv|pthread|dlfcn|poll|termios|pwd|grp|spawn|sched|semaphore|libgen|glob|fnmatch|wordexp|syslog|strings|netdb|utime|langinfo|nl_types|aio|mqueue|regex|ftw|ulimit|utmpx|fmtmsg|monetary|mntent|pty'
pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]((SDL2?/|SDL[_.]|libav|libsw|libpostproc|sys/|arpa/|netinet/|net/|linux/|X11/|GL/|EGL/)|(${posix})\.h[>\"])"
hits="$(find "$root/src" -path "$root/src/platform" -prune -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) -print0 |
        xargs -0 -r grep -nE "$pattern" || true)"
if [ -n "$hits" ]; then
  echo "System headers outside src/platform (use platform/platform.h instead):"
  echo "$hits"
  exit 1
fi
echo "no SDL, FFmpeg or POSIX header outside src/platform"
