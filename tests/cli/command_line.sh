#!/usr/bin/env bash
# The command as a command-line user meets it: its own errors, its exit statuses, inputs that are
# not scenario files, output that cannot be written, limits and signals. Each block is a table of
# cases; a failure names its case.
set -uo pipefail
vespane=$1
dir=$(mktemp -d)
trap 'chmod -R u+w "$dir"; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$dir" || exit 1
export TMPDIR="$dir/tmp"
mkdir "$TMPDIR"

# Every error the command writes starts with its name, CLI11's too.
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  "$vespane" $args </dev/null >out 2>err
  status=$?
  [ $status -eq 2 ] || fail "$name: exit $status, expected 2"
  [ -s err ] || fail "$name: no message"
  ! grep -qv '^vespane: ' err || fail "$name: a line without 'vespane: ': $(cat err)"
done <<'EOF'
unknown subcommand|frobnicate
run without a file|run
unknown option|run --colour x.vsc
options that exclude each other|shell --memory --defaults x.plist
a malformed rule id|rules add nocolon --defaults r.plist
an empty rule value|rules add bundleID: --defaults r.plist
an unknown rules action|rules frobnicate x --defaults r.plist
EOF
"$vespane" run --help | grep -q -- '--pictures DIR' || fail "run's usage does not show --pictures DIR"
"$vespane" demo --help | grep -q -- '--pictures DIR' || fail "demo's usage does not show --pictures DIR"

# Help at the top level as in the shell: a verb, a subcommand, every verb; the list fits a
# 50-row terminal; an unknown topic is a usage error.
while IFS='|' read -r name args expected status; do
  # shellcheck disable=SC2086
  "$vespane" $args >out 2>err
  got=$?
  [ $got -eq "$status" ] || fail "$name: exit $got, expected $status: $(cat out err)"
  grep -qF -- "$expected" out err || fail "$name: no '$expected' in: $(cat out err)"
done <<'EOF'
a verb|help window|example: window |0
a two-word verb|help expect terminated|expect terminated APP|0
every verb|help all|windowlist load FILE|0
a subcommand|help run|Usage: vespane run|0
the list|help|help VERB|0
an unknown topic|help frobnicate|vespane: no subcommand or verb "frobnicate"|2
EOF
[ "$("$vespane" help | wc -l)" -le 50 ] || fail "vespane help takes $("$vespane" help | wc -l) rows"
printf 'help\n' | "$vespane" shell --memory >out 2>&1
[ "$(sed -n '/^The world:/,$p' out | wc -l)" -le 50 ] || fail "the shell's help takes more than 50 rows: $(cat out)"

# What --help and --version print must be written too.
for args in --help "run --help" --version; do
  # shellcheck disable=SC2086
  "$vespane" $args >/dev/full 2>err
  status=$?
  [ $status -ne 0 ] || fail "$args into /dev/full: exit 0"
  grep -q '^vespane: cannot write the output: ' err || fail "$args into /dev/full: $(cat err)"
done

# A pictures folder that cannot be written is refused before anything plays, as a usage error.
printf 'screen 800x600\napp A\n' >plain.vsc
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  "$vespane" $args >out 2>err
  status=$?
  [ $status -eq 2 ] || fail "$name: exit $status, expected 2: $(cat out err)"
  grep -q '^vespane: --pictures: ' err || fail "$name: $(cat err)"
  ! grep -q 'passed' out || fail "$name: something played: $(cat out)"
done <<EOF
run into a file|run --pictures plain.vsc plain.vsc
run under a file|run --pictures plain.vsc/dir plain.vsc
demo into a file|demo --fast --pictures plain.vsc
EOF

# Files that are not scenarios are refused, each for its real reason, with exit 2.
truncate -s 65M big.vsc
printf '\357\273\277screen 800x600\napp A\nexpect windows A 0\n' >bom.vsc
printf 'screen 30000x30000\npicture huge.png\n' >huge.vsc
printf 'windowlist load /dev/zero\n' >zero-list.vsc
while IFS='|' read -r name file expected status; do
  "$vespane" run --quiet "$file" >out 2>err
  got=$?
  [ $got -eq "$status" ] || fail "$name: exit $got, expected $status: $(cat out err)"
  [ -z "$expected" ] || grep -qF -- "$expected" out err || fail "$name: no '$expected' in: $(cat out err)"
done <<'EOF'
a device|/dev/zero|/dev/zero: not a regular file|2
an empty name||'': empty file name|2
a file too large|big.vsc|big.vsc: larger than 64 MB|2
a byte-order mark before the first line|bom.vsc|1 passed, 0 failed|0
a screen no display has|huge.vsc|huge.vsc:1: no display has that size|2
a window list that is a device|zero-list.vsc|cannot read /dev/zero: not a regular file|1
EOF
[ ! -e huge.png ] || fail "the huge screen was drawn"

# Text that is not text: a file holding a NUL (a program, random bytes) is reported once; a file
# of text with bad lines reports each, at most 20 and then how many more; nothing of it plays.
head -c 3000000 /dev/urandom >random.bin
printf 'screen 800x600\napp A\x00\n' >nul.vsc
for i in $(seq 25); do printf 'app A%s caf\351\n' "$i"; done >latin1.vsc
for i in $(seq 20); do printf 'frobnicate%s\n' "$i"; done >twenty.vsc
while IFS='|' read -r name file lines last; do
  "$vespane" run --quiet "$file" >out 2>err
  status=$?
  [ $status -eq 2 ] || fail "$name: exit $status, expected 2"
  [ "$(wc -l <err)" -eq "$lines" ] || fail "$name: $(wc -l <err) lines of errors, expected $lines: $(head -c 2000 err)"
  tail -n 1 err | grep -qF -- "$last" || fail "$name: the last line is $(tail -n 1 err)"
done <<EOF
a program|$(command -v ls)|1|: not a text file: a NUL byte at line
random bytes|random.bin|1|random.bin: not a text file: a NUL byte at line
a NUL in a line of text|nul.vsc|1|nul.vsc: not a text file: a NUL byte at line 2, column 6
25 lines that are not UTF-8|latin1.vsc|21|latin1.vsc: 5 more lines with errors
20 bad lines, all shown|twenty.vsc|20|twenty.vsc:20: unknown verb 'frobnicate20'
EOF
"$vespane" run latin1.vsc >out 2>err
grep -qx "latin1.vsc:1: column 11: not UTF-8 text (the byte 0xE9)" err ||
  fail "a line that is not UTF-8 does not name its column: $(head -3 err)"

# Several files with errors in one: every file is read and checked first, every bad line is
# reported (and only those: the line that failed still makes its handle), the others play, and
# 2 wins over 1.
printf 'screen 800x600\napp A\nexpect windows A 0\n' >a.vsc
printf 'app A colour=red\nwindow w A\nfrobnicate\nclose w\nwait 1s\n' >b.vsc
printf 'screen 800x600\napp C\nexpect terminated C\n' >c.vsc
"$vespane" run --quiet a.vsc b.vsc c.vsc >out 2>err
status=$?
[ $status -eq 2 ] || fail "run with a bad file: exit $status, expected 2"
diff <(printf '%s\n' "b.vsc:1: unknown option 'colour' for 'app'" "b.vsc:3: unknown verb 'frobnicate'" \
  "b.vsc:5: bad number '1s' (seconds)") err || fail "run with a bad file: errors as above"
grep -qx '1 passed, 1 failed, 1 not played' out || fail "a.vsc and c.vsc did not both play: $(cat out)"

# The shell fed by a script: 1 when a line failed, 2 when one did not parse.
while IFS='|' read -r name lines status; do
  printf '%b' "$lines" | "$vespane" shell --memory >out 2>&1
  got=$?
  [ $got -eq "$status" ] || fail "shell, $name: exit $got, expected $status: $(cat out)"
done <<'EOF'
every line held|screen 800x600\napp A\nexpect running A\n|0
a failed expectation|app A\nexpect terminated A\nscreen 800x600\n|1
a refusal|app A pid=600\napp B pid=600\n|1
a line that does not parse|screen 800x600\nfrobnicate\n|2
both, the parse error wins|frobnicate\napp A\nexpect terminated A\n|2
the same, ended by exit|app A\nexpect terminated A\nexit\n|1
EOF

# A shell whose window cannot be shown refuses before anything plays: FILE changes no defaults
# and nothing is recorded.
printf 'screen 800x600\ndefaults set keyboardEnabled bool true\nlaunch\n' >setup.vsc
env -u DISPLAY -u WAYLAND_DISPLAY "$vespane" shell --window setup.vsc --defaults "$dir/window.plist" \
  --record "$dir/window.vsc" </dev/null >out 2>err
status=$?
[ $status -eq 2 ] || fail "--window without a display: exit $status: $(cat out err)"
grep -qx "vespane: cannot open a window: no display" err || fail "--window without a display: $(cat err)"
[ ! -e "$dir/window.plist" ] && [ ! -e "$dir/window.vsc" ] || fail "--window without a display changed files"
! grep -q "vespane starts" out || fail "--window without a display played FILE: $(cat out)"

# Output that cannot be written is a failure with a message, not a silent success.
while IFS='|' read -r name args; do
  for target in /dev/full closed; do
    # shellcheck disable=SC2086
    if [ $target = closed ]; then "$vespane" $args >&- 2>err; else "$vespane" $args >$target 2>err; fi
    status=$?
    [ $status -ne 0 ] || fail "$name into $target: exit 0"
    grep -q '^vespane: cannot write the output: ' err || fail "$name into $target: $(cat err)"
  done
done <<EOF
rules|rules --defaults $dir/rules.plist
run|run a.vsc
demo|demo --fast
EOF

# A picture that cannot be written says why and leaves nothing; under a file-size limit too.
mkdir folder.png
printf 'screen 800x600\npicture folder.png\n' | "$vespane" shell --memory >out 2>&1
grep -qF 'cannot write folder.png: Is a directory' out || fail "picture into a folder: $(cat out)"
for ext in png svg; do
  printf 'screen 1440x900\napp A\nwindow a A\npicture limited.%s\n' "$ext" | (ulimit -f 4 && "$vespane" shell --memory) >out 2>&1
  status=$?
  [ $status -eq 1 ] || fail "picture over the size limit ($ext): exit $status: $(cat out)"
  grep -qF "cannot write limited.$ext: File too large" out || fail "no reason for $ext: $(cat out)"
  [ -z "$(ls -A | grep limited)" ] || fail "a picture over the size limit left $(ls -A | grep limited)"
done

# Whatever ends a run or a shell, its sandbox goes: Ctrl-C to `run`, a hang-up to the shell.
{
  echo 'screen 1440x900'
  echo 'bundle /Applications/Slow.app id=com.example.Slow'
  for _ in $(seq 3000); do echo 'picture slow.png'; done
} >slow.vsc
sandboxes() { ls "$TMPDIR" | grep -c '^vespane-scenario-'; }
"$vespane" run --quiet slow.vsc >out 2>&1 &
run=$!
for _ in $(seq 200); do [ "$(sandboxes)" -gt 0 ] && break; sleep 0.05; done
[ "$(sandboxes)" -gt 0 ] || fail "run made no sandbox"
kill -INT $run
wait $run
status=$?
[ $status -eq 130 ] || fail "run after SIGINT: exit $status"
[ "$(sandboxes)" -eq 0 ] || fail "SIGINT to run left $(ls "$TMPDIR")"

# A FIFO with no writer, as a scenario or as a window list, waits for one; every signal that ends
# a run ends it while it waits. The signal goes once the run holds the FIFO open: before that it
# may not have taken its signals yet, and a background job of this script ignores SIGINT.
mkfifo fifo.vsc fifo.plist
printf 'screen 800x600\nwindowlist load fifo.plist\n' >fifo-list.vsc
waiting() { ls -l /proc/"$1"/fd 2>/dev/null | grep -q "$PWD/fifo\.\(vsc\|plist\)\$"; }
while IFS='|' read -r name file signal status; do
  "$vespane" run --quiet "$file" >out 2>&1 &
  run=$!
  for _ in $(seq 400); do waiting $run && break; sleep 0.05; done
  waiting $run || { kill -9 $run; fail "$name: the run never opened its FIFO: $(cat out)"; }
  kill -"$signal" $run
  for _ in $(seq 100); do kill -0 $run 2>/dev/null || break; sleep 0.05; done
  kill -0 $run 2>/dev/null && { kill -9 $run; fail "$name: SIG$signal did not end the run"; }
  wait $run
  got=$?
  [ $got -eq "$status" ] || fail "$name: SIG$signal: exit $got, expected $status: $(cat out)"
done <<'EOF'
a scenario|fifo.vsc|INT|130
a scenario|fifo.vsc|TERM|143
a window list|fifo-list.vsc|TERM|143
a window list|fifo-list.vsc|HUP|129
EOF
[ "$(sandboxes)" -eq 0 ] || fail "a run ended while waiting left $(ls "$TMPDIR")"
# With a writer it reads what comes.
printf 'screen 800x600\napp A\nexpect running A\n' >fifo.vsc &
"$vespane" run --quiet fifo.vsc >out 2>&1 || fail "a FIFO with a writer: $(cat out)"
grep -qx '1 passed, 0 failed' out || fail "a FIFO with a writer: $(cat out)"

mkfifo in
"$vespane" shell --memory <in >out 2>&1 &
shell=$!
exec 3>in
echo 'bundle /Applications/Hung.app id=com.example.Hung' >&3
for _ in $(seq 200); do [ "$(sandboxes)" -gt 0 ] && break; sleep 0.05; done
[ "$(sandboxes)" -gt 0 ] || fail "the shell made no sandbox"
kill -HUP $shell
for _ in $(seq 100); do kill -0 $shell 2>/dev/null || break; sleep 0.05; done
kill -0 $shell 2>/dev/null && { kill -9 $shell; fail "the shell did not end on SIGHUP"; }
wait $shell
status=$?
exec 3>&-
[ $status -eq 129 ] || fail "shell after SIGHUP: exit $status"
[ "$(sandboxes)" -eq 0 ] || fail "SIGHUP to the shell left $(ls "$TMPDIR")"
echo ok
