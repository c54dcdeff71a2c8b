#!/usr/bin/env bash
# `vespane shell` and `vespane run` as a person meets them: a folder where a file is wanted,
# bytes that would break the lines they are shown on, and Ctrl-C.
set -uo pipefail
vespane=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A folder is not a scenario: exit 2 and `PATH: reason`, for both commands.
for command in run shell; do
  "$vespane" $command "$dir" </dev/null >"$dir/out" 2>"$dir/err"
  status=$?
  [ $status -eq 2 ] || fail "$command DIR: exit $status, expected 2"
  grep -qx "$dir: Is a directory" "$dir/err" || fail "$command DIR: $(cat "$dir/err")"
  ! grep -q '^[1-9][0-9]* passed' "$dir/out" || fail "$command DIR reported a pass"
done

# A line that is not text is refused where the first such byte stands, and the next message starts
# on a line of its own. (Lines that do not parse: a script's shell ends with 2.)
printf 'a\000b\nzzz\n' | "$vespane" shell --memory >"$dir/out" 2>&1
status=$?
[ $status -eq 2 ] || fail "shell exit $status on lines that do not parse"
grep -qxF "error: column 2: a NUL byte (type help for the commands)" "$dir/out" ||
  fail "NUL line: $(od -c "$dir/out" | tail -5)"
grep -qxF "error: unknown verb 'zzz' (type help for the commands)" "$dir/out" ||
  fail "the next line ran into the NUL line"
# What the world cannot do is answered with one line and the shell goes on: none of these lines
# ends the process.
printf '%s\n' 'app A pid=600' 'app B pid=600' 'window v B' 'quit A' 'window w A' 'quit A' \
  'app C' 'window c C' 'close c' 'focus c' 'app D' 'expect running D' |
  "$vespane" shell --memory >"$dir/out" 2>&1
status=$?
[ $status -eq 1 ] || fail "shell exit $status on refused lines: $(cat "$dir/out")"
for line in 'typed:2: cannot launch B: pid 600 is in use by a running application' \
  'typed:3: cannot open v: no such application' \
  'typed:5: cannot open w: the application has ended' \
  'typed:6: cannot quit A: the application has ended' \
  'typed:10: cannot focus c: the window has closed'; do
  grep -qF "$line" "$dir/out" || fail "refused line not answered: $line: $(cat "$dir/out")"
done
! grep -q "typed:12" "$dir/out" || fail "the shell stopped playing after a refusal: $(cat "$dir/out")"

# The greeting's first commands, one a line, paste as they stand and play.
"$vespane" shell --memory </dev/null >"$dir/greeting" 2>&1
sed -n '/^To begin/,$p' "$dir/greeting" | tail -n +2 >"$dir/paste"
[ "$(wc -l <"$dir/paste")" -ge 5 ] || fail "no commands to paste in the greeting: $(cat "$dir/greeting")"
{ cat "$dir/paste"; echo 'expect terminated Notes'; } | "$vespane" shell --memory >"$dir/out" 2>&1
! grep -Eq "error:|expected" "$dir/out" || fail "the greeting's commands did not paste: $(cat "$dir/out")"

# After a FILE, the greeting says what was played and what to try next, which plays as it stands.
printf 'screen 1440x900\napp Notes\nwindow n1 Notes\npermission accessibility on\nlaunch\n' >"$dir/set.vsc"
"$vespane" shell "$dir/set.vsc" </dev/null >"$dir/greeting" 2>&1
grep -qxF "Played $dir/set.vsc (5 lines). To go on, try:" "$dir/greeting" || fail "greeting after FILE: $(cat "$dir/greeting")"
! grep -q "^To begin" "$dir/greeting" || fail "the greeting after FILE says to begin: $(cat "$dir/greeting")"
sed -n '/^Played /,$p' "$dir/greeting" | sed -n '2,/^ /p' | grep -v '^ ' >"$dir/paste"
[ "$(wc -l <"$dir/paste")" -ge 2 ] || fail "nothing to try after FILE: $(cat "$dir/greeting")"
{ cat "$dir/paste"; echo 'expect terminated Notes'; } | "$vespane" shell "$dir/set.vsc" >"$dir/out" 2>&1 ||
  fail "what the greeting offers did not play: $(cat "$dir/paste") $(cat "$dir/out")"

# A click on no screen says so.
printf 'screen 800x600\nclick 99999,5\nclick 5,5\n' | "$vespane" shell --memory >"$dir/out" 2>&1
[ "$(grep -c 'landed on no screen' "$dir/out")" -eq 1 ] && grep -q 'click at 99999,5 landed on no screen' "$dir/out" ||
  fail "a click on no screen: $(cat "$dir/out")"

# help VERB shows the verb's options and an example; `picture` in the shell writes where the
# person says, absolute too, and tells where.
# The shell's own words: help lists them after the verbs, and a built-in given more words than
# it takes is read as a scenario line.
printf 'help\nexit now\nexit\nzzz\n' | "$vespane" shell --memory >"$dir/out" 2>&1
status=$?
[ $status -eq 2 ] || fail "shell exit $status after a line that does not parse"
sed -n '/^The shell:$/,/^ *line being typed$/p' "$dir/out" >"$dir/help"
cat >"$dir/expected" <<'HELP'
The shell:
  help [VERB|all]   this list, a verb's usage, or every verb's
  record [FILE]     keep this session in FILE as a scenario, from its first line;
                    alone, say where it is kept
  exit              leave (so does the end of input, Ctrl-D)
  Ctrl-C            end a running command (a long wait); at the prompt, drop the
                    line being typed
HELP
cmp -s "$dir/help" "$dir/expected" || fail "the shell's help: $(diff "$dir/expected" "$dir/help")"
grep -qxF "error: unknown verb 'exit' (type help for the commands)" "$dir/out" ||
  fail "exit with a word more: $(cat "$dir/out")"
! grep -q "'zzz'" "$dir/out" || fail "a line after exit ran: $(cat "$dir/out")"

# A picture in a folder that is not there is refused with the reason, no folder made.
mkdir "$dir/shots"
printf '%s\n' 'help window' 'screen 800x600' "picture $dir/shots/desk.png" 'picture ../up.png' "picture $dir/desk.jpg" \
  "picture $dir/missing/deeper/x.png" |
  (mkdir "$dir/here" && cd "$dir/here" && "$vespane" shell --memory) >"$dir/out" 2>&1
grep -qF 'example: window ' "$dir/out" || fail "help window: $(cat "$dir/out")"
grep -qF '  kind=standard|dialog|floating|system-dialog' "$dir/out" || fail "help window options: $(cat "$dir/out")"
[ -s "$dir/shots/desk.png" ] || fail "picture at an absolute path: $(cat "$dir/out")"
grep -qF "picture written to $dir/shots/desk.png" "$dir/out" || fail "picture did not say where: $(cat "$dir/out")"
[ -s "$dir/up.png" ] || fail "picture ../up.png: $(cat "$dir/out")"
grep -qF "error: a picture is a .png or .svg file" "$dir/out" || fail "picture .jpg: $(cat "$dir/out")"
grep -qF "cannot write $dir/missing/deeper/x.png" "$dir/out" && grep -q "No such file or directory" "$dir/out" ||
  fail "picture in a missing folder: $(cat "$dir/out")"
[ ! -e "$dir/missing" ] || fail "picture made the folders on the way to it"

# Ctrl-C (SIGINT) ends a long wait and the shell goes on; at the prompt it drops the line being
# typed. Only `exit` ends the shell.
mkfifo "$dir/in"
"$vespane" shell --memory --record "$dir/cut.vsc" <"$dir/in" >"$dir/out" 2>&1 &
shell=$!
exec 3>"$dir/in"
printf 'wait 1000000\n' >&3
# A Ctrl-C that comes before the wait has begun only clears an empty line, so on a busy machine
# it is sent again until the wait says it was interrupted.
for _ in $(seq 100); do
  sleep 0.2
  kill -INT $shell
  sleep 0.1
  grep -qx "interrupted" "$dir/out" && break
done
printf 'par' >&3
sleep 1
kill -INT $shell
sleep 1
printf 'screen 800x600\nexit\n' >&3
exec 3>&-
for _ in $(seq 50); do kill -0 $shell 2>/dev/null || break; sleep 0.1; done
if kill -0 $shell 2>/dev/null; then kill -9 $shell; fail "the shell did not end after Ctrl-C and exit"; fi
wait $shell
status=$?
[ $status -eq 0 ] || fail "shell exit $status after Ctrl-C: $(cat "$dir/out")"
grep -qx "interrupted" "$dir/out" || fail "the wait was not interrupted: $(cat "$dir/out")"
! grep -q "error:" "$dir/out" || fail "the line typed before Ctrl-C was kept: $(cat "$dir/out")"
# The interrupted wait is recorded as long as it really waited (seconds, not 1000000).
grep -qxE "wait [0-9]{1,2}\.[0-9]{3,6}" "$dir/cut.vsc" || fail "the cut wait was recorded whole: $(cat "$dir/cut.vsc")"
! grep -qx "wait 1000000" "$dir/cut.vsc" || fail "the cut wait was recorded whole: $(cat "$dir/cut.vsc")"
echo ok
