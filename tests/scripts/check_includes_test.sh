#!/usr/bin/env bash
# scripts/check-includes.sh on a small source tree: each case plants one
# include in a clean tree, which the check must refuse or let pass.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-includes.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A clean tree: each layer includes only what it may.
clean_tree() {
  rm -rf "$work/src"
  mkdir -p "$work/src/platform/common" "$work/src/platform/headless" "$work/src/engine" "$work/src/shell"
  printf '#pragma once\n#include <string>\n' >"$work/src/platform/platform.h"
  printf '#include "platform/platform.h"\n#include <unistd.h>\n' >"$work/src/platform/common/files.cpp"
  printf '#include "platform/platform.h"\n#include "platform/common/files.h"\n' >"$work/src/platform/headless/backend.cpp"
  printf '#pragma once\n#include "platform/platform.h"\n' >"$work/src/engine/app.h"
  printf '#include "engine/app.h"\n#include <vector>\n' >"$work/src/engine/waits.cpp"
  printf '#include "engine/app.h"\n#include "platform/platform.h"\n' >"$work/src/shell/game_shell.cpp"
}

# FILE (below src/, empty: none) | INCLUDE | expected exit code (0 pass, 1 refused)
cases=(
  '||0'
  'engine/waits.cpp|#include "shell/game_shell.h"|1'
  'engine/app.h|#include <shell/game_shell.h>|1'
  'engine/waits.cpp|  #  include "platform/headless/headless.h"|1'
  'engine/waits.cpp|#include "tools/kit.h"|1'
  'engine/waits.cpp|#include "platform/platform.h"|0'
  'platform/common/files.cpp|#include "engine/app.h"|1'
  'platform/headless/backend.cpp|#include "shell/game_shell.h"|1'
  'platform/headless/backend.cpp|#include "platform/common/files.h"|0'
  'shell/game_shell.cpp|#include <unistd.h>|1'
  'shell/game_shell.cpp|#include "engine/waits.h"|0'
)

failures=0
for c in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$c"
  clean_tree
  [ -n "$file" ] && printf '%s\n' "$line" >>"$work/src/$file"
  out="$(bash "$check" "$work" 2>&1)"
  got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line' in ${file:-(nothing)}: exit $got, expected $want"
    echo "$out"
    failures=$((failures + 1))
  elif [ "$want" = 1 ] && ! grep -qF "src/$file:" <<<"$out"; then
    echo "FAIL: '$line' in $file refused without naming the file"
    echo "$out"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "every case as expected"
exit $((failures > 0))
