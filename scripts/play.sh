#!/usr/bin/env bash
# Installs what is missing, builds the game and its sample data, and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DTESSALY_WERROR=OFF
exec "$root/build/bin/tessaly" "$@"
