#!/usr/bin/env bash
# Runs a command inside its own Xvfb display (for tests of the real window).
# Xvfb picks a free display number itself (-displayfd), so several runs at
# once never share or steal a display. The display is as bare as a user's can
# be: no X core fonts beyond the server's built-in ones (-fp built-ins) and no
# window manager, so nothing the game shows may depend on either. The server
# is not reset when its last client leaves: a test connecting during such a
# reset would find no display.
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is not installed" >&2
  exit 1
fi
tmp="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -fp built-ins 3>"$tmp/display" >"$tmp/log" 2>&1 &
xvfb_pid=$!
# The display number is written once the server accepts connections.
for _ in $(seq 1 300); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
display="$(tr -dc '0-9' <"$tmp/display" 2>/dev/null || true)"
if [ -z "$display" ]; then
  echo "could not start Xvfb:" >&2
  cat "$tmp/log" >&2
  exit 1
fi
set +e
DISPLAY=":$display" "$@"
rc=$?
exit "$rc"
