#!/usr/bin/env bash
# `vespane shell --window` under a virtual X server, used as a person would: a click on one
# application's red button and Super+W in the other quit both; a status-menu row and an
# exceptions-window button clicked at their pixels do what they say. Every wait is bounded.
set -uo pipefail
vespane=$1
marks_tool=$2
dir=$(mktemp -d)
fail() { echo "FAIL: $*" >&2; [ -n "${LIVE_WINDOW_SHOTS:-}" ] && cp "$dir"/*.png "$LIVE_WINDOW_SHOTS"/ 2>/dev/null; [ -f "$dir/out" ] && sed 's/^/  | /' "$dir/out" >&2; exit 1; }
for tool in Xvfb xdotool xwd convert; do
  command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

# Xvfb picks a free display itself and names it once it listens: a number picked here at random
# could be another test's server, which goes away when that test ends.
Xvfb -displayfd 7 -screen 0 1600x1000x24 -nolisten tcp 7>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
shell=
cleanup() {
  [ -n "$shell" ] && kill $shell 2>/dev/null
  kill $xvfb 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
for ((i = 0; i < 100; i++)); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
display=:$(head -n 1 "$dir/display")
export DISPLAY=$display LANG=C.UTF-8 LC_ALL=C.UTF-8 GDK_BACKEND=x11 GSK_RENDERER=cairo NO_AT_BRIDGE=1 GTK_A11Y=none

# Waits up to $1 tenths of a second for the command after it to succeed.
within() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
within 100 xdotool getdisplaygeometry || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"

cat >"$dir/two.vsc" <<'VSC'
screen 1440x900
app Notes bundle=com.example.Notes
window n1 Notes frame=100,120,500,350
app TextEdit bundle=com.example.TextEdit
window t1 TextEdit frame=700,220,500,350
defaults set applicationRules data '[{"match":"bundleID","value":"com.example.Music"}]'
defaults set keyboardEnabled bool true
bundle /Applications/Notes.app id=com.example.Notes
permission input-monitoring on
permission accessibility on
launch
VSC

# The terminal side: a pipe held open, so the shell reads its lines from us.
mkfifo "$dir/in"
"$vespane" shell --window "$dir/two.vsc" --memory --record "$dir/recorded.vsc" <"$dir/in" \
  >"$dir/out" 2>&1 &
shell=$!
exec 3>"$dir/in"
typed() { echo "$*" >&3; }

within 150 xdotool search --name "simulated Mac" || fail "no window"
win=$(xdotool search --name "simulated Mac" | head -1)
# Scale 1 when it fits: a window pixel is the world's point, from the window's top-left.
eval "$(xdotool getwindowgeometry --shell "$win")"
ox=$X
oy=$Y
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; }
shot() { xwd -root -silent | convert xwd:- "$dir/$1.png"; }
pixel() { convert "$dir/$1.png" -format "%[fx:int(255*p{$((ox + $2)),$((oy + $3))}.r)] %[fx:int(255*p{$((ox + $2)),$((oy + $3))}.g)] %[fx:int(255*p{$((ox + $2)),$((oy + $3))}.b)]" info:; }
# A person's drag through window points: pressed at the first, moved through each, released at the last.
drag() {
  local at=(${1//,/ })
  xdotool mousemove $((ox + at[0])) $((oy + at[1])) mousedown 1
  shift
  for point in "$@"; do
    sleep 0.2
    at=(${point//,/ })
    xdotool mousemove $((ox + at[0])) $((oy + at[1]))
  done
  sleep 0.2
  xdotool mouseup 1
}
transcript_has() { grep -qF "$1" "$dir/out"; }

sleep 0.5
shot before
# At scale 1 the buttons are at the world's points: TextEdit's lit, Notes' grey behind it.
read -r r g b <<<"$(pixel before 715 234)"
[ "$r" -gt 200 ] && [ "$g" -lt 140 ] || fail "TextEdit's red button is not where the world has it: $r $g $b"
read -r r g b <<<"$(pixel before 115 134)"
[ "$r" -gt 180 ] && [ "$r" = "$g" ] || fail "Notes' grey button is not where the world has it: $r $g $b"

# The red button of Notes, at its pixel (it is behind TextEdit's window: a first click on it
# reaches it all the same, as on a Mac).
click 115 134
within 50 transcript_has "quit requested: source=redButton kind=standard pid=501" ||
  fail "the red button's click did not quit Notes"

# Super+W in TextEdit, brought to the front from the prompt, which works alongside the window.
typed "focus t1"
within 50 transcript_has "focus" || sleep 0.5
xdotool key super+w
within 50 transcript_has "key down delivered to TextEdit" || fail "Super+W did not reach TextEdit"
within 50 grep -qE "quit +TextEdit" "$dir/out" || fail "Super+W did not quit TextEdit"
sleep 0.5
shot after
for point in "115 134" "300 300" "715 234" "900 400"; do
  read -r r g b <<<"$(pixel after $point)"
  # The desktop picture shows there again: blue to violet, no window's white or grey.
  [ "$b" -gt "$r" ] && [ "$b" -gt 120 ] || fail "a window is still drawn at $point: $r $g $b"
done

# The status menu: its item, then the Exceptions… row, at their pixels; where they are comes
# from the same layout the window draws, for the same lines.
export VESPANE_BUNDLE_DIR=${VESPANE_BUNDLE_DIR:-$(dirname "$vespane")/../Vespane.app}
marks() { "$marks_tool" "$dir/now.vsc" >"$dir/now.marks" || fail "live_marks failed"; }
at() { awk -F'\t' -v n="$1" '$1 == n { printf "%d %d\n", $2 + $4 / 2, $3 + $5 / 2; exit }' "$dir/now.marks"; }
{ cat "$dir/two.vsc"; echo "click n1.close"; echo "key cmd+w"; echo "wait 1"; echo "menu"; } >"$dir/now.vsc"
marks
read -r x y <<<"$(at status-item)"
[ -n "${x:-}" ] || fail "no status item drawn"
click $x $y
within 50 grep -q "Exceptions…" "$dir/out" || fail "the status item did not open the menu"
sleep 0.3
read -r x y <<<"$(awk -F'\t' '$6 == "Exceptions…" { printf "%d %d\n", $2 + $4 / 2, $3 + $5 / 2 }' "$dir/now.marks")"
[ -n "${x:-}" ] || fail "no Exceptions… row drawn: $(cat "$dir/now.marks")"
click $x $y
within 50 transcript_has 'menu   chose "Exceptions…"' || fail "the Exceptions… row was not chosen"
sleep 0.5
shot exceptions

# The exceptions window's Remove button on its one row.
echo "menu choose menu.exceptions" >>"$dir/now.vsc"
marks
read -r x y <<<"$(at "row-button:1:Remove")"
[ -n "${x:-}" ] || fail "no Remove button drawn: $(cat "$dir/now.marks")"
click $x $y
sleep 0.5
typed "expect rules 0"
typed "expect rules 7"
within 50 grep -q "expected 7" "$dir/out" || fail "the shell did not answer"
! grep -qE "typed:[0-9]+: expected 0" "$dir/out" || fail "the Remove button did not remove the rule"
shot removed

# The Add button shows the open panel; its Notes row, clicked, adds Notes to the list.
echo "view-click settings.remove row=1" >>"$dir/now.vsc"
marks
read -r x y <<<"$(at "button:Add App…")"
[ -n "${x:-}" ] || fail "no Add button drawn: $(cat "$dir/now.marks")"
click $x $y
sleep 0.5
shot panel
"$marks_tool" "$dir/now.vsc" --open-panel >"$dir/now.marks" || fail "live_marks failed"
read -r x y <<<"$(at "panel-item:0")"
[ -n "${x:-}" ] || fail "no open panel drawn: $(cat "$dir/now.marks")"
read -r r g b <<<"$(pixel panel $x $((y - 8)))"
[ "$r" -gt 240 ] && [ "$g" -gt 240 ] && [ "$b" -gt 240 ] || fail "the open panel's list is not shown: $r $g $b"
click $x $y
within 50 grep -q "Notes.app" "$dir/out" || fail "the panel's pick was not played"
sleep 0.3
typed "expect rules 1"
typed "expect rules 9"
within 50 grep -q "expected 9" "$dir/out" || fail "the shell did not answer"
! grep -qE "typed:[0-9]+: expected 1" "$dir/out" || fail "the pick did not add Notes"

# A modal alert waits for the person, drawn, the program inside it; Return answers it with its
# first button.
typed 'login-item not-registered fail="Operation not permitted"'
typed "menu choose menu.login"
within 50 transcript_has 'menu   chose "Open at Login"' || fail "the login row was not chosen"
sleep 0.5
shot alert
transcript_has "answered" && fail "the alert was answered for the person: $(grep answered "$dir/out")"
xdotool key Return
within 50 transcript_has "[OK] answered OK" || fail "Return did not answer the alert"
transcript_has "no answer was arranged" && fail "the alert took its default"

# A title bar dragged: the window follows the pointer, and the drag is recorded as the press,
# drags and release that move it in a replay.
typed "app Drag"
typed "window g1 Drag frame=1050,100,300,200"
sleep 0.5
drag 1150,110 1170,300 1200,510
sleep 0.5
shot dragged
read -r r g b <<<"$(pixel dragged 1115 514)"
[ "$r" -gt 200 ] && [ "$g" -lt 140 ] || fail "the dragged window's red button is not where the drag left it: $r $g $b"

# A typed wait serves the window: a click made during it plays at once, and the recording
# keeps it between the two parts of the wait.
typed "app Radio pid=600"
typed "window r1 Radio frame=100,700,300,150"
sleep 0.5
typed "wait 4"
sleep 0.5
click 115 714
within 20 transcript_has "quit requested: source=redButton kind=standard pid=600" ||
  fail "a click during a wait was not played until it ended"

# The window takes the screens' size: a second screen makes it too wide for the display, so one
# window pixel is three points, and a click there is played at exactly that point.
typed "screen 1920x1080"
size() { xdotool getwindowgeometry --shell "$win" | awk -F= '$1 == "WIDTH" { print $2 }'; }
within 50 bash -c "[ \"\$(xdotool getwindowgeometry --shell $win | awk -F= '\$1 == \"WIDTH\" { print \$2 }')\" = 1120 ]" ||
  fail "the window did not follow the screens: $(size) wide, not (1440 + 1920) / 3"
sleep 0.3
shot scaled
click 400 250
within 50 transcript_has "delivered" || sleep 0.5
sleep 0.3

# What the person did is in the recording, as scenario lines.
typed "exit"
exec 3>&-
within 100 bash -c "! kill -0 $shell" || fail "the shell did not end"
shell=
for line in "click n1.close" "key cmd+w" "menu" "menu choose menu.exceptions" \
  "view-click settings.remove row=1" "press 1150,110" "release 1200,510" "click 1200,750"; do
  grep -qxF "$line" "$dir/recorded.vsc" || fail "not recorded: $line: $(cat "$dir/recorded.vsc")"
done
# The pick goes before the click that runs the panel, so the recording replays on its own.
# (a wait of the milliseconds between the two may come in between).
awk '/^panel-answer "\/Applications\/Notes.app"$/ { picked = 1; next }
  picked && /^wait / { next }
  picked { ok = $0 == "view-click settings.addApp"; exit }
  END { exit !ok }' "$dir/recorded.vsc" || fail "the pick is not recorded before its click: $(cat "$dir/recorded.vsc")"
awk 'clicked { ok = /^wait /; exit } /^wait / { waited = 1; next }
  waited && $0 == "click r1.close" { clicked = 1; next } { waited = 0 } END { exit !ok }' "$dir/recorded.vsc" ||
  fail "the click is not kept inside the wait: $(cat "$dir/recorded.vsc")"
# The answer the person gave goes before the line that opened the alert, where a replay
# arranges it.
grep -A1 -xF "alert-answer 1" "$dir/recorded.vsc" | tail -1 | grep -qxF "menu choose menu.login" ||
  fail "the answer is not recorded before its alert's line: $(cat "$dir/recorded.vsc")"

# A person's hands in a second session: a title bar dragged, the yellow button, the minimized
# window's tile in the Dock, Command-Option-W and the green button. The recording made of them
# replays to the same happenings, in the same order.
cat >"$dir/hands.vsc" <<'VSC'
screen 1440x900
app Notes bundle=com.example.Notes
window n1 Notes frame=100,120,500,350
window n2 Notes frame=300,500,400,250
app TextEdit bundle=com.example.TextEdit
window t1 TextEdit frame=800,200,500,350
permission accessibility on
launch
VSC
mkfifo "$dir/in3"
"$vespane" shell --window "$dir/hands.vsc" --memory --record "$dir/hands-recorded.vsc" \
  <"$dir/in3" >"$dir/out" 2>&1 &
shell=$!
exec 5>"$dir/in3"
within 150 xdotool search --name "simulated Mac" || fail "no window for the second session"
win=$(xdotool search --name "simulated Mac" | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
ox=$X
oy=$Y
sleep 0.5
shot hands
# The Dock along the bottom: Notes' and TextEdit's icons, each with its dot.
cp "$dir/hands.vsc" "$dir/now.vsc"
marks
for icon in dock-icon:0 dock-icon:1; do
  read -r x y <<<"$(at $icon)"
  [ -n "${x:-}" ] || fail "no $icon drawn: $(cat "$dir/now.marks")"
  read -r r g b <<<"$(pixel hands $x $((y + 29)))"
  [ "$r" -lt 90 ] && [ "$g" -lt 90 ] && [ "$b" -lt 90 ] || fail "no dot under $icon: $r $g $b"
done
drag 350,130 380,160 400,180
sleep 0.3
# n1 now lies at 150,170: its yellow button sends it to the Dock.
click 185 184
sleep 0.5
shot minimized
printf 'press 350,130\ndrag 400,180\nrelease 400,180\nclick n1.minimize\n' >>"$dir/now.vsc"
marks
read -r x y <<<"$(at dock-tile:0)"
[ -n "${x:-}" ] || fail "no tile drawn for the minimized window: $(cat "$dir/now.marks")"
read -r r g b <<<"$(pixel minimized $((x - 18)) $((y + 14)))"
[ "$r" -gt 240 ] && [ "$g" -gt 240 ] && [ "$b" -gt 240 ] || fail "the tile does not show the window: $r $g $b"
click $x $y
sleep 0.5
shot restored
read -r r g b <<<"$(pixel restored 165 184)"
[ "$r" -gt 200 ] && [ "$g" -lt 140 ] || fail "the Dock's tile did not bring n1 back where it was: $r $g $b"
# Command-Option-W (Ctrl+Alt+W here) closes every window of Notes on screen.
xdotool key ctrl+alt+w
within 50 transcript_has "Notes closed n2" || fail "Command-Option-W did not close Notes' windows"
transcript_has "Notes closed n1" || fail "Command-Option-W left n1"
# The green button takes TextEdit full screen.
click 855 214
within 50 transcript_has "mouse up delivered to TextEdit" || fail "the green button was not clicked"
sleep 0.5
shot zoomed
read -r r g b <<<"$(pixel zoomed 1400 400)"
[ "$r" -gt 240 ] && [ "$g" -gt 240 ] && [ "$b" -gt 240 ] || fail "TextEdit did not fill the screen: $r $g $b"
echo "exit" >&5
exec 5>&-
within 100 bash -c "! kill -0 $shell" || fail "the second shell did not end"
shell=
for line in "press 350,130" "release 400,180" "click n1.minimize" "dock-click n1" "key opt+cmd+w" \
  "click t1.zoom"; do
  grep -qxF "$line" "$dir/hands-recorded.vsc" || fail "not recorded: $line: $(cat "$dir/hands-recorded.vsc")"
done
happenings() { sed -nE 's/^ +[0-9]+\.[0-9]{3}  //p' "$1"; }
"$vespane" run "$dir/hands-recorded.vsc" >"$dir/replayed" 2>&1 || fail "the recording did not replay: $(cat "$dir/replayed")"
happenings "$dir/out" >"$dir/live.happenings"
happenings "$dir/replayed" >"$dir/replay.happenings"
grep -q "closed n2" "$dir/live.happenings" || fail "no happenings kept from the live session"
cmp -s "$dir/live.happenings" "$dir/replay.happenings" ||
  fail "the replay's happenings differ: $(diff "$dir/live.happenings" "$dir/replay.happenings")"

# When the display goes away the shell says why and leaves no sandbox behind.
export TMPDIR="$dir/tmp"
mkdir -p "$TMPDIR"
printf 'screen 800x600\nbundle /Applications/Notes.app id=com.example.Notes\n' >"$dir/gone.vsc"
mkfifo "$dir/in2"
"$vespane" shell --window "$dir/gone.vsc" --memory <"$dir/in2" >"$dir/out" 2>&1 &
shell=$!
exec 4>"$dir/in2"
within 150 xdotool search --name "simulated Mac" || fail "no window before the display went away"
[ -n "$(ls "$TMPDIR")" ] || fail "the scenario made no sandbox"
[ -n "${LIVE_WINDOW_SHOTS:-}" ] && cp "$dir"/*.png "$LIVE_WINDOW_SHOTS"/
kill $xvfb
within 100 bash -c "! kill -0 $shell" || fail "the shell outlived its display"
wait $shell
status=$?
shell=
exec 4>&-
[ $status -eq 1 ] || fail "display gone: exit $status"
grep -qxF "vespane: the window's display went away" "$dir/out" || fail "display gone: no reason said"
[ -z "$(ls "$TMPDIR")" ] || fail "display gone: left $(ls "$TMPDIR")"
exit 0
