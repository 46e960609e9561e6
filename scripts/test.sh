#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once in the
# normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# TESSALY_SKIP_SANITIZE=1 skips the second run. Under CI (CI=true) a compiler
# warning fails the build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="$(nproc)"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
"$root/scripts/build.sh" "$root/build" -DTESSALY_WERROR=$werror
(cd "$root/build" && ctest --output-on-failure -j "$jobs")
if [ "${TESSALY_SKIP_SANITIZE:-0}" != "1" ]; then
  # The sample data comes from the normal build's kit: the same files, without
  # running the kit under the sanitizers. Line tables are all a sanitizer's
  # report needs (the full debug information costs compile and link time).
  "$root/scripts/build.sh" "$root/build-sanitize" -DTESSALY_SANITIZE=ON -DTESSALY_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DTESSALY_WERROR=$werror -DTESSALY_SAMPLE_KIT="$root/build/bin/tessaly-kit"
  (cd "$root/build-sanitize" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$jobs")
fi
