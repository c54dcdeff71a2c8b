#!/usr/bin/env bash
# The shell and `vespane rules` as separate processes on one defaults file: while a shell's
# program uses the file, edits refuse naming it and a second shell does not start; a scenario
# given to the shell plays on defaults in memory; the shell says which defaults it uses; what
# stands beside the file (a planted lock, a writer's leftovers) is never followed nor kept.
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

# Once the shell has ended, edits go through, and no lock file is left beside the defaults.
"$vespane" rules --defaults "$file" add bundleID:com.example.After || fail "edit after the shell"
[ ! -e "$file.lock" ] || fail "a lock file was left behind"

# Whatever stands where the lock file goes, nothing but the defaults file is written, nothing
# waits for ever, and both commands say why they refuse. A plain file is a lock file.
echo precious >"$dir/precious.txt"
while IFS='|' read -r name plant reason; do
  rm -rf "$file.lock"
  eval "$plant"
  cp "$file" "$dir/saved"
  timeout 20 "$vespane" rules --defaults "$file" add bundleID:com.example.Planted >/dev/null 2>"$dir/err"
  status=$?
  timeout 20 "$vespane" shell --defaults "$file" </dev/null >"$dir/out" 2>&1
  shell_status=$?
  if [ -z "$reason" ]; then
    [ $status -eq 0 ] && [ $shell_status -eq 0 ] ||
      fail "$name: exit $status, $shell_status: $(cat "$dir/err" "$dir/out")"
    [ ! -e "$file.lock" ] || fail "$name: the lock file was left"
    continue
  fi
  [ $status -eq 1 ] || fail "$name: rules add exit $status: $(cat "$dir/err")"
  grep -qF "$file.lock: $reason" "$dir/err" || fail "$name: $(cat "$dir/err")"
  [ $shell_status -eq 1 ] || fail "$name: shell exit $shell_status: $(cat "$dir/out")"
  grep -qF "$file.lock: $reason" "$dir/out" || fail "$name: the shell said $(cat "$dir/out")"
  cmp -s "$file" "$dir/saved" || fail "$name: the defaults changed"
  [ "$(cat "$dir/precious.txt")" = precious ] || fail "$name: precious.txt became '$(cat "$dir/precious.txt")'"
done <<EOF
a link to another file|ln -s "$dir/precious.txt" "$file.lock"|it is a symbolic link
a dangling link|ln -s "$dir/nowhere" "$file.lock"|it is a symbolic link
a second name of another file|ln "$dir/precious.txt" "$file.lock"|it has another name
a FIFO|mkfifo "$file.lock"|it is not a regular file
an empty file|: >"$file.lock"|
EOF
rm -rf "$file.lock"
[ ! -e "$dir/nowhere" ] || fail "a dangling link's target was made"

# An edit killed in the middle of its write leaves its temporary file; the next edit removes the
# ones of writers that have ended, and only those.
sleep 0 &
ended=$!
wait $ended
base=$(basename "$file")
for name in ".$base.$ended-0.tmp" ".$base.$$-0.tmp" ".other.plist.$ended-0.tmp" ".$base.$ended-x.tmp"; do
  head -c 100000 /dev/zero >"$dir/$name"
done
"$vespane" rules --defaults "$file" add bundleID:com.example.Cleaner || fail "edit beside leftovers"
[ ! -e "$dir/.$base.$ended-0.tmp" ] || fail "the ended writer's temporary file is still there"
for kept in ".$base.$$-0.tmp" ".other.plist.$ended-0.tmp" ".$base.$ended-x.tmp"; do
  [ -e "$dir/$kept" ] || fail "$kept, not an ended writer's of this file, was removed"
done

# An explicit defaults file must have a name and be in a folder that is there: refused before
# anything is done. Only the program's own location is made.
mkdir "$dir/here"
for command in "rules" "rules add bundleID:a" "shell"; do
  for path in "" "$dir/missing/deeper/d.plist"; do
    # shellcheck disable=SC2086
    (cd "$dir/here" && "$vespane" $command --defaults "$path" </dev/null >"$dir/out" 2>&1)
    status=$?
    [ $status -eq 2 ] || fail "$command --defaults '$path': exit $status: $(cat "$dir/out")"
    grep -q "^vespane: --defaults: " "$dir/out" || fail "$command --defaults '$path': $(cat "$dir/out")"
    ! grep -q "^Defaults:" "$dir/out" || fail "$command --defaults '$path' started"
  done
done
[ ! -e "$dir/missing" ] || fail "a missing folder was made"
[ -z "$(ls -A "$dir/here")" ] || fail "files were made in the current folder: $(ls -A "$dir/here")"
XDG_CONFIG_HOME="$dir/fresh" "$vespane" rules add bundleID:com.example.Own || fail "the program's own folder"
[ -f "$dir/fresh/vespane/app.vespane.Vespane.plist" ] || fail "the program's own folder was not made"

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
