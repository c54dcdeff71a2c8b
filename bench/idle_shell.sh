#!/usr/bin/env bash
# Leaves `vespane shell --memory` idle for 10 seconds, with its input open but silent, and
# prints the processor time it used and its peak memory. Idle, the shell sleeps until its next
# timer (the program's once-a-second permission check), so its processor time must stay under
# 1 % of the wall time.
#
# usage: bench/idle_shell.sh [path/to/vespane]   (default: build/cli/vespane)
set -euo pipefail
cd "$(dirname "$0")/.."
vespane=${1:-build/cli/vespane}
seconds=10
[ -x "$vespane" ] || { echo "no executable at $vespane (build the vespane target first)" >&2; exit 2; }

setup=$(mktemp)
report=$(mktemp)
trap 'rm -f "$setup" "$report"' EXIT
# A desktop with the program running, so its timers are live while the shell waits.
printf '%s\n' "screen 1440x900" "app Notes" "window n1 Notes" "permission accessibility on" \
  "launch" > "$setup"

# The sleep keeps standard input open and empty; when it ends, the end of input quits the shell.
sleep "$seconds" | /usr/bin/time -f '%U %S %e %M' -o "$report" \
  "$vespane" shell --memory "$setup" > /dev/null
read -r user system wall peak_kb < "$report"

awk -v u="$user" -v s="$system" -v w="$wall" -v m="$peak_kb" 'BEGIN {
  cpu = u + s
  share = w > 0 ? 100 * cpu / w : 0
  printf "idle shell: %.2f s wall, %.3f s processor (%.3f user, %.3f system) = %.3f %% of the wall time, peak memory %.1f MiB\n", w, cpu, u, s, share, m / 1024
  if (share >= 1) { print "FAIL: idle processor time is 1 % of the wall time or more"; exit 1 }
}'
