#!/usr/bin/env bash
# A shell session kept with --record (and with `record FILE` half-way) plays back under
# `vespane run` with the same happenings, in the same order, at the same moment: also when it
# played a FILE first, had a line refused, or wrote pictures.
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

# A session whose recording must replay whatever it did: a FILE played first loads a window list
# beside it, a line is refused, pictures are typed at absolute paths inside and outside the
# recording's folder, `record` reads its argument as a line does, and one recording cannot be
# written at all.
mkdir -p "$dir/scen/lists" "$dir/rec/shots"
printf '<plist version="1.0"><array/></plist>\n' >"$dir/scen/lists/w.plist"
printf '%s\n' 'screen 1440x900' 'app Notes' 'window n1 Notes' 'windowlist load lists/w.plist' \
  'windowlist ok' 'permission accessibility on' >"$dir/scen/setup.vsc"
{
  echo 'launch'
  echo 'launch'
  echo "picture $dir/rec/shots/inside.png"
  echo "picture $dir/outside.png"
  echo "record \"$dir/rec/quoted name.vsc\" # a comment"
  echo 'record'
  sleep 0.2
  echo 'click n1.close'
  sleep 0.2
} | (cd "$dir" && "$vespane" shell scen/setup.vsc --record "$dir/rec/two.vsc") >"$dir/two.out" 2>&1
status=$?
[ $status -eq 1 ] || fail "a session with a refused line: exit $status: $(cat "$dir/two.out")"
grep -qxF "recording to $dir/rec/two.vsc" "$dir/two.out" || fail "--record did not say so: $(cat "$dir/two.out")"
grep -qxF "recording to $dir/rec/quoted name.vsc" "$dir/two.out" || fail "bare record: $(cat "$dir/two.out")"
grep -qx "# not replayed, it failed here: launch" "$dir/rec/two.vsc" || fail "the refused line: $(cat "$dir/rec/two.vsc")"
grep -qx 'picture "shots/inside.png"' "$dir/rec/two.vsc" || fail "the picture inside: $(cat "$dir/rec/two.vsc")"
grep -qx "# not replayed, a picture outside this folder: picture $dir/outside.png" "$dir/rec/two.vsc" ||
  fail "the picture outside: $(cat "$dir/rec/two.vsc")"
grep -qxF "windowlist load \"$dir/scen/lists/w.plist\"" "$dir/rec/two.vsc" || fail "the window list: $(cat "$dir/rec/two.vsc")"
happenings "$dir/two.out" | grep -v 'typed:' >"$dir/two.live"
grep -q 'quit   Notes' "$dir/two.live" || fail "the session did not quit Notes: $(cat "$dir/two.out")"
for recording in two "quoted name"; do
  rm -f "$dir/rec/shots/inside.png"
  "$vespane" run "$dir/rec/$recording.vsc" >"$dir/replay.out" 2>&1 ||
    fail "$recording.vsc does not play: $(cat "$dir/replay.out") $(cat "$dir/rec/$recording.vsc")"
  happenings "$dir/replay.out" | grep -v 'picture written to' >"$dir/replay.h"
  grep -v 'picture written to' "$dir/two.live" | tail -n "$(wc -l <"$dir/replay.h")" | diff - "$dir/replay.h" >/dev/null ||
    fail "$recording.vsc replays differently: $(diff "$dir/two.live" "$dir/replay.h")"
done
[ -s "$dir/rec/shots/inside.png" ] || fail "the replay did not write the picture inside"

# A recording that cannot be written says so with the system's reason, and the shell's status
# says it failed.
printf '%s\n' 'screen 800x600' 'app A' | "$vespane" shell --memory --record /dev/full >"$dir/full.out" 2>&1
status=$?
[ $status -eq 1 ] || fail "a recording into /dev/full: exit $status: $(cat "$dir/full.out")"
grep -q "cannot write the recording /dev/full: No space left on device" "$dir/full.out" ||
  fail "a recording into /dev/full: $(cat "$dir/full.out")"
[ "$(grep -c 'cannot write the recording' "$dir/full.out")" -eq 1 ] || fail "said more than once: $(cat "$dir/full.out")"
exit 0
