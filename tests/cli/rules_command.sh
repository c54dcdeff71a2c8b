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

"$vespane" rules --defaults "$defaults" add bundleID:com.example.Editor
grep -q $'^bundleID:com.example.Editor\tcom.example.Editor$' <<<"$("$vespane" rules --defaults "$defaults")" ||
  fail "added rule not listed"
"$vespane" rules --defaults "$defaults" remove applicationName:Bob
! grep -q '^applicationName:Bob' <<<"$("$vespane" rules --defaults "$defaults")" || fail "Bob still listed"
[ "$("$vespane" rules --defaults "$defaults" | wc -l)" -eq 23 ] || fail "expected 23 rules after add and remove"

# A malformed id: exit status 2, a message, the file as it was.
before=$(cat "$defaults")
set +e
"$vespane" rules --defaults "$defaults" add com.example.Editor 2>"$dir/err"
status=$?
set -e
[ "$status" -eq 2 ] || fail "malformed id gave status $status"
grep -q 'malformed' "$dir/err" || fail "no message for a malformed id"
[ "$before" = "$(cat "$defaults")" ] || fail "a malformed id changed the file"
echo "rules command: ok"
