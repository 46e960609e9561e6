#!/usr/bin/env bash
# Sums what the seeded runs of a build write, to compare two builds:
#   compare-runs.sh BUILD_DIR OUT_FILE
# OUT_FILE gets one "sha256  name" line per capture and save of
# - every whole-program run of tests_e2e (the shipped scripts of
#   scripts/headless among them), each test's folder kept
#   (TESSALY_E2E_KEEP) and its captures (*.png, messagebox.log) and saves
#   (the documents folder's SAVEDATA) summed under the test's name;
# - `tessaly-headless simulate` for a few seeds: the save's hash and the sum
#   of the transcript (the speed line, which is timing, is left out).
# Two builds whose files are equal wrote the same pictures and saves; a diff of
# the two files names the runs that moved. The runs use a virtual clock and
# fixed seeds; files that still differ between two runs of one build (the
# save slots' captures, which show the save's wall-clock date) are named with
# "unsteady" in place of their sum.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: compare-runs.sh BUILD_DIR OUT_FILE}" && pwd)"
out="${2:?usage: compare-runs.sh BUILD_DIR OUT_FILE}"
bin="$build/bin"
work="$(mktemp -d "${TMPDIR:-/tmp}/tessaly-compare-XXXXXX")"
trap 'rm -rf "$work"' EXIT

sums="$work/sums"
: >"$sums"

# Sums the files of FOLDER that match the find expression, named PREFIX/path.
sum_files() {
  local prefix="$1" folder="$2"
  shift 2
  (cd "$folder" && find . -type f \( "$@" \) -print0 | sort -z | xargs -0 -r sha256sum) |
    sed -E "s#  \./#  $prefix/#" >>"$sums"
}

# The whole-program test runs (the shipped headless scripts among them), one
# process per suite, every test's folder kept.
e2e="$work/e2e"
mkdir -p "$e2e"
jobs="${COMPARE_JOBS:-4}"
TESSALY_TEST=1 "$bin/tests_e2e" --gtest_list_tests | sed -n -E 's/^([A-Za-z0-9_]+)\.$/\1/p' >"$work/suites"
export TEST_TMPDIR="$e2e" TESSALY_E2E_KEEP=1 TESSALY_TEST=1
xargs -P "$jobs" -I{} sh -c '"$1" --gtest_filter="$2.*" --gtest_brief=1 >"$3/$2.log" 2>&1 ||
  echo "compare-runs: suite $2 failed (its sums are those of the runs that were made)" >&2' \
  _ "$bin/tests_e2e" {} "$work" <"$work/suites"
unset TEST_TMPDIR TESSALY_E2E_KEEP TESSALY_TEST
for dir in "$e2e"/tessaly-*; do
  [ -d "$dir" ] || continue
  name="$(basename "$dir" | sed -E 's/-[0-9]+$//')"
  sum_files "e2e/$name" "$dir" -name '*.png' -o -name messagebox.log -o -path '*/SAVEDATA/*'
done

# The world simulation, a few seeds and lengths.
for run in "1 1" "2 7" "5 1" "10 3"; do
  set -- $run
  "$bin/tessaly-headless" simulate "$1" --seed "$2" --transcript >"$work/simulate.txt" 2>&1 || true
  hash="$(sed -n 's/^save hash: //p' "$work/simulate.txt")"
  echo "${hash:-none}  simulate/years-$1-seed-$2/save-hash" >>"$sums"
  grep -a -v '^simulated days per second' "$work/simulate.txt" | sha256sum | sed "s#  -#  simulate/years-$1-seed-$2/transcript#" >>"$sums"
done

# Captures of the save slots show the wall-clock date and minute of each save:
# their bytes differ from run to run and are named without a sum.
unsteady='ShippedScriptsRun-ANewGameIsSavedThenLoadedAndSavedAgain/captures/(load-screen|saved)\.png$'
sort -k2 "$sums" | sed -E "/$unsteady/s/^[0-9a-f]+  /unsteady  /" >"$out"
echo "compare-runs: $(wc -l <"$out") sums written to $out"
