#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once in the
# normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# TESSALY_SKIP_SANITIZE=1 skips the second run. Under CI (CI=true) a compiler
# warning fails the build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Each step's end in the log: seconds since the start, and the CPU time (user
# and system) its programs have used so far, so a slow step shows.
# (`times` runs in this shell: in a pipeline or $(...) it would count nothing.)
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
mark() {
  times >"$times_file"
  echo "test.sh: $1 done at ${SECONDS} s; CPU so far (user, system): $(tail -n 1 "$times_file")"
}
"$root/scripts/deps.sh"
mark "set-up"
jobs="$(nproc)"
werror=OFF
normal_options=()
if [ "${CI:-}" = "true" ]; then
  werror=ON
  # CI reads no debugger's variables: line tables (for a crash's stack) are
  # all it keeps of the debug information, which costs compile and link time.
  normal_options=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi
sanitize=1
[ "${TESSALY_SKIP_SANITIZE:-0}" = "1" ] && sanitize=0
# The sample data is the normal build's: the same kit writes the same files,
# so they are copied, not written again. Line tables are all a sanitizer's
# report needs (the full debug information costs compile and link time).
# The game is optimised a little (-O1): it compiles no slower than unoptimised
# under the sanitizers and runs the tests much faster (the test programs'
# own code stays at -O0).
sanitize_options=(-DTESSALY_SANITIZE=ON -DTESSALY_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
                  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
                  -DTESSALY_WERROR=$werror -DTESSALY_SAMPLE_DATA="$root/build-sanitize/sample-data")
if [ "$sanitize" = 1 ]; then
  # The sanitizer build runs alongside the normal build and its tests, at the
  # lowest priority: it takes what they leave idle (the kit writing the sample
  # data alone, the links, the tests that wait on a clock) and barely slows
  # them. Its compiles begin at once; the rest (its sample data is the normal
  # build's) once the normal build is done. Its output is shown when it ends.
  # setsid gives it a scheduling group of its own, where a nice value ranks
  # only within the group: the group itself is made the lowest, where the
  # system allows it.
  cmake -S "$root" -B "$root/build-sanitize" -G Ninja "${sanitize_options[@]}" >/dev/null
  side_log="$(mktemp)"
  normal_built="$(mktemp -u)"
  trap 'rm -f "$times_file" "$side_log" "$normal_built"; [ -n "${side:-}" ] && kill -- "-$side" 2>/dev/null; true' EXIT
  setsid -w nice -n 19 bash -c '{ echo 19 >/proc/self/autogroup; } 2>/dev/null || true
    cmake --build "$1" --target tessaly_compiles -j "$2" &&
    while [ ! -e "$3" ]; do sleep 2; done && cmake --build "$1" -j "$2"' \
    _ "$root/build-sanitize" "$jobs" "$normal_built" >"$side_log" 2>&1 &
  side=$!
fi
"$root/scripts/build.sh" "$root/build" -DTESSALY_WERROR=$werror "${normal_options[@]}"
mark "normal build"
if [ "$sanitize" = 1 ]; then
  # The sample data the normal build's kit wrote (the folders and the files
  # that are not programs of its program folder), taken before its tests add
  # files of their own there.
  rm -rf "$root/build-sanitize/sample-data"
  mkdir -p "$root/build-sanitize/sample-data"
  find "$root/build/bin" -mindepth 1 -maxdepth 1 \( -type d -o -type f ! -perm -u+x \) \
    -exec cp -a -t "$root/build-sanitize/sample-data" {} +
  touch "$normal_built"
fi
(cd "$root/build" && TESSALY_START_TICKS=3600007 ctest --output-on-failure -j "$jobs")
mark "normal tests"
if [ "$sanitize" = 1 ]; then
  side_status=0
  wait "$side" || side_status=$?
  side=""
  cat "$side_log"
  [ "$side_status" -eq 0 ] || exit "$side_status"
  mark "sanitizer build"
  # Many of these tests wait on a clock or on another process for part of
  # their time: one more of them runs than there are cores, to keep the cores
  # busy (not more: the real-window test must keep to its time limit).
  (cd "$root/build-sanitize" && TESSALY_START_TICKS=4294907296 ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$((jobs + 1))")
  mark "sanitizer tests"
fi
