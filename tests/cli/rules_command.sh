#!/usr/bin/env bash
# `vespane rules` over a defaults file of its own: listing, adding, removing, and a malformed
# id that must leave the file untouched.
set -euo pipefail
vespane=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
defaults="$dir/rules.plist"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Nothing stored: the 23 built-in rules, in display order, and nothing written.
out=$("$vespane" rules --defaults "$defaults")
[ "$(wc -l <<<"$out")" -eq 23 ] || fail "expected 23 built-in rules, got: $out"
[ ! -e "$defaults" ] || fail "listing wrote the defaults file"
swish=$(grep -n $'^applicationName:Swish\t' <<<"$out" | cut -d: -f1)
v2ray=$(grep -n $'^applicationName:v2rayN\t' <<<"$out" | cut -d: -f1)
wetype=$(grep -n $'^applicationName:WeType\t' <<<"$out" | cut -d: -f1)
[ "$swish" -lt "$v2ray" ] && [ "$v2ray" -lt "$wetype" ] || fail "v2rayN not between Swish and WeType"

# Each edit says what it did, an addition of a rule already there too, which writes nothing.
[ "$("$vespane" rules --defaults "$defaults" add bundleID:com.example.Editor)" = "added bundleID:com.example.Editor" ] ||
  fail "an addition did not say so"
cp "$defaults" "$dir/saved"
[ "$("$vespane" rules --defaults "$defaults" add bundleID:com.example.Editor)" = "already a rule: bundleID:com.example.Editor" ] ||
  fail "a second addition did not say the rule was there"
cmp -s "$defaults" "$dir/saved" || fail "a rule already there was written again"
grep -q $'^bundleID:com.example.Editor\tcom.example.Editor$' <<<"$("$vespane" rules --defaults "$defaults")" ||
  fail "added rule not listed"
[ "$("$vespane" rules --defaults "$defaults" remove applicationName:Bob)" = "removed applicationName:Bob" ] ||
  fail "a removal did not say so"
! grep -q '^applicationName:Bob' <<<"$("$vespane" rules --defaults "$defaults")" || fail "Bob still listed"
[ "$("$vespane" rules --defaults "$defaults" | wc -l)" -eq 23 ] || fail "expected 23 rules after add and remove"

# A malformed id: exit status 2, a message, the file as it was.
cp "$defaults" "$dir/saved"
set +e
"$vespane" rules --defaults "$defaults" add com.example.Editor 2>"$dir/err"
status=$?
set -e
[ "$status" -eq 2 ] || fail "malformed id gave status $status"
grep -q 'malformed' "$dir/err" || fail "no message for a malformed id"
cmp -s "$dir/saved" "$defaults" || fail "a malformed id changed the file"

# Escapes keep one rule a line; an id that is not UTF-8 is refused, not stored altered.
"$vespane" rules --defaults "$defaults" add "applicationName:Tab"$'\t'"and"$'\n'"line\\"
grep -qxF 'applicationName:Tab\tand\nline\\	Tab\tand\nline\\' <<<"$("$vespane" rules --defaults "$defaults")" ||
  fail "a tab or newline in a value was not escaped"
[ "$("$vespane" rules --defaults "$defaults" | wc -l)" -eq 24 ] || fail "a value broke the listing's lines"
cp "$defaults" "$dir/saved"
set +e
"$vespane" rules --defaults "$defaults" add "$(printf 'applicationName:A\377B')" 2>"$dir/err"
status=$?
set -e
[ "$status" -eq 2 ] || fail "an id that is not UTF-8 gave status $status"
cmp -s "$dir/saved" "$defaults" || fail "an id that is not UTF-8 changed the file"

# An edit keeps the file's permissions and writes through a symbolic link to its target.
chmod 0644 "$defaults"
ln -s rules.plist "$dir/link.plist"
"$vespane" rules --defaults "$dir/link.plist" add bundleID:com.example.Linked
[ -L "$dir/link.plist" ] || fail "the symbolic link was replaced"
grep -q '^bundleID:com.example.Linked' <<<"$("$vespane" rules --defaults "$defaults")" ||
  fail "the link's target did not get the rule"
[ "$(stat -c %a "$defaults")" = 644 ] || fail "mode became $(stat -c %a "$defaults")"

# Files that cannot be read: a listing reports one line and changes nothing; an edit refuses and
# moves nothing.
mkdir "$dir/folder.plist"
: >"$dir/empty.plist"
printf 'not a property list' >"$dir/garbage.plist"
for name in folder empty garbage; do
  file="$dir/$name.plist"
  set +e
  "$vespane" rules --defaults "$file" >"$dir/out" 2>"$dir/err"
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$name: listing gave status $status"
  [ ! -s "$dir/out" ] || fail "$name: listing printed rules as if nothing were wrong"
  [ "$(wc -l <"$dir/err")" -eq 1 ] && grep -qF "$file: " "$dir/err" || fail "$name: $(cat "$dir/err")"
  set +e
  "$vespane" rules --defaults "$file" add bundleID:com.example.Editor 2>"$dir/err"
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$name: edit gave status $status"
  [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "$name: $(cat "$dir/err")"
  [ "$name" = folder ] || grep -q 'start afresh' "$dir/err" || fail "$name: no way to start afresh"
  [ ! -e "$file.unreadable" ] || fail "$name: the file was moved aside"
  [ ! -e "$file.lock" ] || fail "$name: a refused edit left a lock file"
done
[ -d "$dir/folder.plist" ] && [ ! -s "$dir/empty.plist" ] || fail "an unreadable file was changed"
[ "$(cat "$dir/garbage.plist")" = 'not a property list' ] || fail "the garbage file was changed"
if [ "$(id -u)" -ne 0 ]; then  # root reads any file
  printf '<plist><dict/></plist>' >"$dir/private.plist"
  chmod 000 "$dir/private.plist"
  set +e
  "$vespane" rules --defaults "$dir/private.plist" 2>"$dir/err"
  status=$?
  set -e
  [ "$status" -eq 1 ] && grep -q 'Permission denied' "$dir/err" || fail "unreadable: $(cat "$dir/err")"
  [ -e "$dir/private.plist" ] || fail "the unreadable file was moved"
fi

# `rules list` is the listing.
[ "$("$vespane" rules --defaults "$defaults" list)" = "$("$vespane" rules --defaults "$defaults")" ] ||
  fail "rules list differs from the listing"

# A property list whose root is not a dictionary says so.
printf '<plist version="1.0"><array/></plist>' >"$dir/array.plist"
"$vespane" rules --defaults "$dir/array.plist" 2>"$dir/err" && fail "array root listed"
grep -q 'root is an array, not a dictionary' "$dir/err" || fail "array root: $(cat "$dir/err")"

# A stored rule list that cannot be read: the listing shows the built-in rules and says why on
# one line with exit 1; edits refuse and change no byte; `rules reset` keeps the value beside the
# file and starts afresh.
xml() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>enabled</key><false/>%s</dict></plist>\n' "$1"
}
data() { printf '<key>applicationRules</key><data>%s</data>' "$(printf '%s' "$1" | base64 -w0)"; }
while IFS='|' read -r name entry reason; do
  file="$dir/list-$name.plist"
  xml "$entry" >"$file"
  cp "$file" "$dir/saved"
  set +e
  "$vespane" rules --defaults "$file" >"$dir/out" 2>"$dir/err"
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$name: listing gave status $status"
  [ "$(wc -l <"$dir/out")" -eq 23 ] || fail "$name: the listing is not what the program would use"
  [ "$(wc -l <"$dir/err")" -eq 1 ] &&
    grep -qF "$file: the rule list under applicationRules cannot be read ($reason)" "$dir/err" ||
    fail "$name: $(cat "$dir/err")"
  for edit in "add bundleID:com.example.X" "remove applicationName:Bob" "remove bundleID:a"; do
    set +e
    "$vespane" rules --defaults "$file" $edit 2>"$dir/err"
    status=$?
    set -e
    [ "$status" -eq 1 ] && grep -q 'vespane rules reset' "$dir/err" ||
      fail "$name: $edit: $status $(cat "$dir/err")"
    cmp -s "$file" "$dir/saved" || fail "$name: $edit changed the file"
    [ ! -e "$file.lock" ] || fail "$name: $edit left a lock file"
  done
  kept=$("$vespane" rules --defaults "$file" reset) || fail "$name: reset failed"
  kept=${kept##* }
  [ "$kept" = "$dir/list-$name.applicationRules.plist" ] || fail "$name: kept as '$kept'"
  set +e
  "$vespane" rules --defaults "$kept" >/dev/null 2>"$dir/err"
  set -e
  grep -qF "($reason)" "$dir/err" || fail "$name: the kept value is not the stored one: $(cat "$dir/err")"
  [ "$("$vespane" rules --defaults "$file" | wc -l)" -eq 23 ] || fail "$name: reset did not store the built-in rules"
done <<EOF
json|$(data '[{')|not JSON
string|$(data '"bundleID:a"')|JSON, but not a list of rules
utf8|$(data "$(printf '["\377"]')")|not UTF-8 text
text|<key>applicationRules</key><string>[]</string>|a string, not data
kind|$(data '[{"match":"bundleID","value":"a"},{"match":"path","value":"/A.app"}]')|rule 2 has the unknown match kind "path"
EOF

# A file made read-only, and one holding a value that cannot be written back exactly, are left
# byte for byte.
xml "" >"$dir/readonly.plist"
chmod 0444 "$dir/readonly.plist"
xml '<key>huge</key><integer>18446744073709551616</integer>' >"$dir/huge.plist"
for name in readonly huge; do
  file="$dir/$name.plist"
  cp "$file" "$dir/saved"
  set +e
  "$vespane" rules --defaults "$file" add bundleID:com.example.X 2>"$dir/err"
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$name: edit gave status $status"
  cmp -s "$file" "$dir/saved" || fail "$name: the file was changed"
done
grep -q 'the value of huge cannot be written back exactly' "$dir/err" || fail "huge: $(cat "$dir/err")"
[ "$(stat -c %a "$dir/readonly.plist")" = 444 ] || fail "the read-only file's mode changed"

# Under a file-size limit an edit fails with a reason and leaves no temporary file behind.
for i in $(seq 1 40); do "$vespane" rules --defaults "$dir/big.plist" add "bundleID:com.example.Big$i"; done
cp "$dir/big.plist" "$dir/saved"
ls -A "$dir" >"$dir/before"
set +e
(ulimit -f 1; exec "$vespane" rules --defaults "$dir/big.plist" add bundleID:com.example.Limit) 2>"$dir/err"
status=$?
set -e
[ "$status" -eq 1 ] || fail "under a size limit: status $status"
grep -q 'File too large' "$dir/err" || fail "under a size limit: $(cat "$dir/err")"
cmp -s "$dir/big.plist" "$dir/saved" || fail "under a size limit the file changed"
ls -A "$dir" | diff - "$dir/before" >/dev/null || fail "under a size limit files were left: $(ls -A "$dir")"

# A listing writes nothing, not even a lock.
ls -A "$dir" >"$dir/before"
"$vespane" rules --defaults "$dir/fresh.plist" >/dev/null
"$vespane" rules --defaults "$defaults" >/dev/null
ls -A "$dir" | diff - "$dir/before" >/dev/null || fail "a listing left files: $(ls -A "$dir")"

# Concurrent edits by separate processes: every addition survives.
for i in $(seq 1 20); do
  "$vespane" rules --defaults "$dir/shared.plist" add "bundleID:com.example.App$i" &
done
wait
for i in $(seq 1 20); do
  grep -q "^bundleID:com.example.App$i	" <<<"$("$vespane" rules --defaults "$dir/shared.plist")" ||
    fail "the concurrent addition App$i was lost"
done
echo "rules command: ok"
