#!/usr/bin/env bash
# The shell and `vespane rules` as separate processes on one defaults file: while a shell's
# program uses the file, edits refuse naming it and a second shell does not start; a scenario
# given to the shell plays on defaults in memory; the shell says which defaults it uses.
set -uo pipefail
vespane=$1
dir=$(mktemp -d)
shell=
trap '[ -n "$shell" ] && kill $shell 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_CONFIG_HOME="$dir/config"
own="$XDG_CONFIG_HOME/vespane/app.vespane.Vespane.plist"
file="$dir/d.plist"

"$vespane" rules --defaults "$file" add bundleID:com.example.Kept || fail "setting up"
mkfifo "$dir/in"
"$vespane" shell --defaults "$file" <"$dir/in" >"$dir/out" 2>&1 &
shell=$!
exec 3>"$dir/in"
for _ in $(seq 100); do grep -q "^Defaults: " "$dir/out" && break; sleep 0.1; done
grep -qxF "Defaults: $file" "$dir/out" || fail "the shell did not name its defaults: $(cat "$dir/out")"

cp "$file" "$dir/saved"
for edit in "add bundleID:com.example.Lost" "remove bundleID:com.example.Kept" "reset"; do
  "$vespane" rules --defaults "$file" $edit >/dev/null 2>"$dir/err"
  status=$?
  [ $status -eq 1 ] || fail "$edit under a shell: exit $status"
  grep -qF "is in use by the vespane shell of process $shell" "$dir/err" || fail "$edit: $(cat "$dir/err")"
  cmp -s "$file" "$dir/saved" || fail "$edit under a shell changed the file"
done
"$vespane" rules --defaults "$file" list | grep -q '^bundleID:com.example.Kept' ||
  fail "listing under a shell"
"$vespane" shell --defaults "$file" </dev/null >"$dir/second" 2>&1
status=$?
[ $status -eq 1 ] && grep -qF "in use by the vespane shell of process $shell" "$dir/second" ||
  fail "a second shell: exit $status: $(cat "$dir/second")"
! grep -q "^Defaults:" "$dir/second" || fail "the second shell started"

# The shell's own settings writes, under a file-size limit (1 KiB) below the file's size: the write fails
# with its reason, nothing is left behind, the shell goes on.
exec 3>&-
wait $shell
shell=
ls -A "$dir" >"$dir/before"
printf '%s\n' 'screen 1440x900' 'permission accessibility on' 'launch' 'menu choose menu.enable' 'screen 800x600' |
  (ulimit -f 1; exec "$vespane" shell --defaults "$file" 2>&1) | cat >"$dir/out"
status=${PIPESTATUS[1]}
[ $status -eq 0 ] || fail "under a size limit the shell ended with $status: $(cat "$dir/out")"
grep -q 'not saved.*File too large' "$dir/out" || fail "no reason under a size limit: $(cat "$dir/out")"
ls -A "$dir" | diff - "$dir/before" >/dev/null || fail "files were left: $(ls -A "$dir")"
cmp -s "$file" "$dir/saved" || fail "the file changed under a size limit"

# Once the shell has ended, edits go through.
"$vespane" rules --defaults "$file" add bundleID:com.example.After || fail "edit after the shell"

# A scenario given to the shell acts on defaults in memory; without one, the person's file is used.
"$vespane" rules add bundleID:com.example.Mine || fail "setting up the person's file"
cp "$own" "$dir/own"
printf '%s\n' "defaults set applicationRules data '[]'" 'screen 1440x900' 'launch' \
  'menu choose menu.enable' >"$dir/example.vsc"
"$vespane" shell "$dir/example.vsc" </dev/null >"$dir/out" 2>&1 || fail "shell FILE: $(cat "$dir/out")"
grep -qx "Defaults: in memory" "$dir/out" || fail "shell FILE: $(cat "$dir/out")"
cmp -s "$own" "$dir/own" || fail "a scenario given to the shell changed the person's defaults"
"$vespane" shell </dev/null >"$dir/out" 2>&1 || fail "shell: $(cat "$dir/out")"
grep -qxF "Defaults: $own" "$dir/out" || fail "shell: $(cat "$dir/out")"
echo ok
