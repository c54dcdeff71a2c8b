#!/usr/bin/env bash
# A shell session kept with --record (and with `record FILE` half-way) plays back under
# `vespane run` with the same happenings, in the same order, at the same millisecond.
set -uo pipefail
vespane=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export LANG=C LC_ALL=C

{
  printf '%s\n' 'screen 1440x900' 'app Notes bundle=com.example.Notes' 'window n1 Notes frame=50,50,400,300' \
    'app Mail' 'window m1 Mail frame=500,50,400,300' 'window m2 Mail frame=950,50,400,300' 'app TextEdit' 'window t1 TextEdit frame=50,450,400,300' \
    'permission accessibility on' 'defaults set keyboardEnabled bool true' \
    'permission input-monitoring on' 'launch'
  sleep 0.4
  echo 'click n1.close'
  sleep 0.3
  echo 'click m1.close'
  sleep 0.25
  echo "record $dir/late.vsc"
  echo 'focus t1'
  echo 'key cmd+w'
  sleep 0.7
  echo 'menu'
  echo 'wait 0.2'
  sleep 0.3
} | "$vespane" shell --memory --record "$dir/whole.vsc" >"$dir/live.out" 2>&1 ||
  fail "shell exit $?: $(cat "$dir/live.out")"

# The happenings: time and text, one a line.
happenings() { grep -E '^ *[0-9]+\.[0-9]{3}  ' "$1"; }
happenings "$dir/live.out" >"$dir/live.h"
grep -q 'quit   Notes' "$dir/live.h" || fail "the live session did not quit Notes: $(cat "$dir/live.out")"
grep -q 'TextEdit' "$dir/live.h" || fail "the live session did not see Cmd-W: $(cat "$dir/live.out")"

for recording in whole late; do
  "$vespane" run "$dir/$recording.vsc" >"$dir/$recording.out" 2>&1 ||
    fail "$recording.vsc does not play: $(cat "$dir/$recording.out") $(cat "$dir/$recording.vsc")"
  happenings "$dir/$recording.out" >"$dir/$recording.h"
  paste -d'|' "$dir/live.h" "$dir/$recording.h" | awk -F'|' -v name="$recording" '
    $1 != $2 { print name ": line " NR ": live \"" $1 "\", replay \"" $2 "\""; bad = 1 }
    END { exit bad }' || fail "$recording.vsc differs:
$(cat "$dir/$recording.vsc")"
  [ "$(wc -l <"$dir/live.h")" = "$(wc -l <"$dir/$recording.h")" ] ||
    fail "$recording.vsc: $(wc -l <"$dir/$recording.h") happenings, live $(wc -l <"$dir/live.h")"
done
exit 0
