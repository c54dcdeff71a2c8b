#!/usr/bin/env bash
# Leaves `vespane shell --memory` idle, with its input open but silent, and reports how often it
# woke up and how much processor time it used over the measured seconds (60 by default), after a
# few seconds to settle. Idle, the shell sleeps in poll() until its next timer, the program's
# once-a-second permission check, so it must wake at most once a second and use under 0.05 % of
# one core.
#
# Wake-ups are the voluntary context switches of all its threads (each is one sleep ended), the
# processor time is the kernel's per-thread run time (/proc/PID/task/*/schedstat, nanoseconds).
#
# usage: bench/idle_shell.sh [path/to/vespane] [seconds]   (default: build/cli/vespane 60)
set -euo pipefail
cd "$(dirname "$0")/.."
vespane=${1:-build/cli/vespane}
seconds=${2:-60}
settle=3
[ -x "$vespane" ] || { echo "no executable at $vespane (build the vespane target first)" >&2; exit 2; }

work=$(mktemp -d)
sleeper=""
shell=""
cleanup() {
  [ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null || true
  [ -n "$shell" ] && wait "$shell" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A desktop with the program running, so its timers are live while the shell waits.
printf '%s\n' "screen 1440x900" "app Notes" "window n1 Notes" "permission accessibility on" \
  "launch" > "$work/setup"

# The sleeper holds the shell's input open and silent; when it is killed, the end of input quits
# the shell.
mkfifo "$work/input"
sleep $((seconds + settle + 30)) > "$work/input" &
sleeper=$!
"$vespane" shell --memory "$work/setup" < "$work/input" > /dev/null &
shell=$!

# Sums over the shell's threads: voluntary context switches, and run time in nanoseconds.
sample() {
  local switches=0 runtime=0 task n t
  for task in /proc/"$shell"/task/*; do
    n=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")
    read -r t _ < "$task/schedstat"
    switches=$((switches + n))
    runtime=$((runtime + t))
  done
  echo "$switches $runtime"
}

sleep "$settle"
read -r switches0 runtime0 < <(sample)
start=$(date +%s%N)
sleep "$seconds"
read -r switches1 runtime1 < <(sample)
end=$(date +%s%N)
threads=$(ls /proc/"$shell"/task | wc -l)
peak_kb=$(awk '/^VmHWM/ { print $2 }' /proc/"$shell"/status)

awk -v s0="$switches0" -v s1="$switches1" -v r0="$runtime0" -v r1="$runtime1" \
  -v t0="$start" -v t1="$end" -v threads="$threads" -v peak="$peak_kb" 'BEGIN {
  wall = (t1 - t0) / 1e9
  wakeups = (s1 - s0) / wall
  cpu = (r1 - r0) / 1e9
  share = 100 * cpu / wall
  printf "idle shell: %.1f s wall, %d thread(s), %d wake-ups = %.2f per second, %.4f s processor = %.4f %% of one core, peak memory %.1f MiB\n", wall, threads, s1 - s0, wakeups, cpu, share, peak / 1024
  failed = 0
  if (wakeups > 1.05) { print "FAIL: more than one wake-up a second"; failed = 1 }
  if (share >= 0.05) { print "FAIL: 0.05 % of one core or more"; failed = 1 }
  exit failed
}'
