#!/usr/bin/env bash
# Checks the code against .clang-format and .clang-tidy: lint.sh [BASE]
# With BASE, only the files changed since that revision (committed or not) are
# checked; without it, the whole tree. Exits non-zero on any finding.
# LINT_BUILD_DIR names the build folder whose compile commands are used
# (default: build, configured here when it has none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

missing=()
for p in clang-format clang-tidy python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  "$root/scripts/deps.sh"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

base="${1:-}"
sources_re='\.(cpp|h)$'
if [ -n "$base" ]; then
  git rev-parse --verify -q "$base^{commit}" >/dev/null || { echo "lint: unknown revision '$base'" >&2; exit 2; }
  mapfile -t files < <({ git diff --name-only --diff-filter=ACMR "$base" --; git ls-files --others --exclude-standard; } |
                         sort -u | grep -E "$sources_re" | grep -E '^(src|tools|tests|bench|fuzz)/' || true)
else
  mapfile -t files < <(git ls-files | grep -E "$sources_re" | grep -E '^(src|tools|tests|bench|fuzz)/' || true)
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
files=("${existing[@]}")
if [ ${#files[@]} -eq 0 ]; then
  echo "lint: nothing to check"
  exit 0
fi

status=0
jobs="$(nproc)"

# Formatting: every checked file as clang-format would write it.
echo "lint: clang-format over ${#files[@]} files"
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$jobs" clang-format --dry-run -Werror --style=file; then
  status=1
fi

# Static analysis: the game's and the kit's translation units. The build's
# commands are used without the precompiled header (made by another compiler)
# and without warning options clang does not know.
build="${LINT_BUILD_DIR:-$root/build}"
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
lintdb="$build/lint"
mkdir -p "$lintdb"
# A unity build's commands compile batches of files, not the files: the
# commands are then taken from a configuration of the tree file by file (only
# configured, never built).
commands="$build/compile_commands.json"
if grep -q '/Unity/unity_' "$commands"; then
  cmake -S "$root" -B "$lintdb/by-file" -G Ninja -DTESSALY_UNITY=OFF >/dev/null
  commands="$lintdb/by-file/compile_commands.json"
fi
python3 - "$commands" "$lintdb/compile_commands.json" <<'PY'
import json, re, shlex, sys
src, dst = sys.argv[1], sys.argv[2]
drop_flags = {"-Winvalid-pch", "-Wno-stringop-overflow", "-Werror"}
out = []
for entry in json.load(open(src)):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a == "-include":
            skip = True
            continue
        if a in drop_flags or re.match(r"-include.*cmake_pch", a):
            continue
        kept.append(a)
    entry.pop("command", None)
    entry["arguments"] = kept
    out.append(entry)
json.dump(out, open(dst, "w"), indent=1)
PY
# Headers are checked through the sources that include them; a changed header
# brings in every source of the game or the kit that names it.
mapfile -t units < <(printf '%s\n' "${files[@]}" | grep -E '^(src|tools)/.*\.cpp$' || true)
mapfile -t headers < <(printf '%s\n' "${files[@]}" | grep -E '^(src|tools)/.*\.h$' || true)
if [ ${#headers[@]} -ne 0 ] && [ -n "$base" ]; then
  for h in "${headers[@]}"; do
    inc="${h#src/}"
    mapfile -t -O "${#units[@]}" units < <(git grep -l -F "\"$inc\"" -- 'src/*.cpp' 'tools/*.cpp' || true)
  done
fi
mapfile -t units < <(printf '%s\n' "${units[@]}" | sort -u | grep . || true)
if [ ${#units[@]} -ne 0 ]; then
  echo "lint: clang-tidy over ${#units[@]} translation units"
  report="$lintdb/tidy.log"
  if ! printf '%s\0' "${units[@]}" |
       xargs -0 -n 4 -P "$jobs" clang-tidy -p "$lintdb" --quiet --warnings-as-errors='*' >"$report" 2>/dev/null; then
    grep -E -A3 '^[^ ].*(warning|error): ' "$report" || true
    echo "lint: clang-tidy findings:"
    grep -oE '\[[A-Za-z0-9.,-]+\]$' "$report" | sed 's/,-warnings-as-errors//' | sort | uniq -c | sort -rn
    status=1
  fi
fi
[ $status -eq 0 ] && echo "lint: clean"
exit $status
