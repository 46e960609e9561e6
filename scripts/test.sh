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
[ "${CI:-}" = "true" ] && werror=ON
"$root/scripts/build.sh" "$root/build" -DTESSALY_WERROR=$werror
mark "normal build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")
mark "normal tests"
if [ "${TESSALY_SKIP_SANITIZE:-0}" != "1" ]; then
  # The sample data comes from the normal build's kit: the same files, without
  # running the kit under the sanitizers. Line tables are all a sanitizer's
  # report needs (the full debug information costs compile and link time).
  # The game is optimised a little (-O1): it compiles no slower than unoptimised
  # under the sanitizers and runs the tests much faster (the test programs'
  # own code stays at -O0).
  "$root/scripts/build.sh" "$root/build-sanitize" -DTESSALY_SANITIZE=ON -DTESSALY_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    -DTESSALY_WERROR=$werror -DTESSALY_SAMPLE_KIT="$root/build/bin/tessaly-kit"
  mark "sanitizer build"
  (cd "$root/build-sanitize" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$jobs")
  mark "sanitizer tests"
fi
