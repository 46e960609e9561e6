#!/usr/bin/env bash
# The cold CI run on two cores, taken the same way each time: a fresh clone of
# a commit (or branch) of this repository into a temporary folder, and CI run
# there without a compiler cache, pinned to two cores:
#   CI=true CCACHE_DISABLE=1 taskset -c 0,1 /usr/bin/time -v bash .ci/run
# Then its steps (the marks scripts/test.sh prints), its wall time, CPU
# seconds and peak memory, and the slowest tests of each of the two test runs.
#
#   scripts/measure-ci.sh [REF]        (REF: a commit or branch; HEAD if none)
#
# MEASURE_CPUS=LIST picks other cores (taskset's list, "0,1" if unset),
# MEASURE_SLOWEST=N the number of tests listed per run (15), MEASURE_KEEP=1
# keeps the clone. The whole log is kept (its path is printed). Only what is
# committed is measured. The other cores are left to whatever else runs:
# a CI run shares its machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ref="${1:-HEAD}"
cpus="${MEASURE_CPUS:-0,1}"
slowest="${MEASURE_SLOWEST:-15}"

commit="$(git -C "$root" rev-parse --verify "$ref^{commit}")"
# taskset is in util-linux (always there); /usr/bin/time is its own package.
if [ ! -x /usr/bin/time ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends time
fi

work="$(mktemp -d /tmp/measure-ci-XXXXXX)"
log="$work.log"
[ "${MEASURE_KEEP:-0}" = "1" ] || trap 'rm -rf "$work"' EXIT
git clone --quiet --no-hardlinks --no-checkout "$root" "$work/src"
git -C "$work/src" checkout --quiet --detach "$commit"
echo "measuring $ref ($(git -C "$root" log -1 --format='%h %s' "$commit"))"
echo "clone: $work/src; cores: $cpus; log: $log"
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

set +e
(cd "$work/src" && CI=true CCACHE_DISABLE=1 taskset -c "$cpus" /usr/bin/time -v -o "$work/time" bash .ci/run) \
  >"$log" 2>&1
status=$?
set -e
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# "0m12.345s" -> seconds.
seconds() { awk -v t="$1" 'BEGIN { split(t, a, "m"); sub("s", "", a[2]); printf "%.1f", a[1] * 60 + a[2] }'; }
echo "steps (end, its own wall and CPU seconds):"
last_end=0
last_cpu=0
while IFS= read -r line; do
  step="${line#test.sh: }"
  step="${step%% done at *}"
  end="$(sed -E 's/.* done at ([0-9]+) s;.*/\1/' <<<"$line")"
  read -r user sys < <(sed -E 's/.*: *([0-9]+m[0-9.]+s) ([0-9]+m[0-9.]+s) *$/\1 \2/' <<<"$line")
  cpu="$(awk -v u="$(seconds "$user")" -v s="$(seconds "$sys")" 'BEGIN { printf "%.0f", u + s }')"
  printf '  %-16s at %5d s  (%5d s wall, %5d CPU-s)\n' "$step" "$end" $((end - last_end)) $((cpu - last_cpu))
  last_end=$end
  last_cpu=$cpu
done < <(grep -E '^test\.sh: .* done at [0-9]+ s; CPU so far' "$log")

field() { sed -n "s/^[[:space:]]*$1: //p" "$work/time"; }
if [ -s "$work/time" ]; then
  user="$(field 'User time (seconds)')"
  sys="$(field 'System time (seconds)')"
  echo
  echo "wall time: $(field 'Elapsed (wall clock) time (h:mm:ss or m:ss)')"
  echo "CPU: $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.0f", u + s }') s ($user user + $sys system), $(field 'Percent of CPU this job got') of the cores"
  echo "peak memory (largest process): $(awk -v k="$(field 'Maximum resident set size (kbytes)')" 'BEGIN { printf "%.2f GB", k / 1048576 }')"
fi

# The two ctest runs, one after the other in the log: each ends with its
# summary ("N% tests passed").
echo
awk -v n="$slowest" 'BEGIN { run = 0 }
  / Test +#[0-9]+: / && / sec$/ {
    name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
    t = $(NF - 1); times[run] = times[run] sprintf("%10.1f s  %s\n", t, name)
    if ($0 !~ /Passed/) failed[run] = failed[run] "  " name "\n"
  }
  /tests passed, [0-9]+ tests failed out of/ { summary[run] = $0; run++ }
  END {
    for (r = 0; r <= run; r++) {
      if (times[r] == "") continue
      printf "slowest tests of the %s run (%s):\n", r == 0 ? "normal" : "sanitizer", summary[r]
      cmd = "sort -rn | head -n " n
      printf "%s", times[r] | cmd
      close(cmd)
      if (failed[r] != "") printf "failed:\n%s", failed[r]
    }
  }' "$log"
echo
if [ "$status" -eq 0 ]; then
  echo "CI passed"
else
  echo "CI FAILED (exit status $status); what its log reports:"
  grep -E 'Failure|FAILED|error:|\*\*\*(Failed|Timeout)' "$log" | head -n 40
fi
exit "$status"
