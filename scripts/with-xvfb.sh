#!/usr/bin/env bash
# Runs a command inside its own Xvfb display (for tests of the real window).
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is not installed" >&2
  exit 1
fi
for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    trap 'kill $pid 2>/dev/null || true' EXIT
    DISPLAY=":$n" "$@"
    exit $?
  fi
done
echo "could not start Xvfb" >&2
exit 1
