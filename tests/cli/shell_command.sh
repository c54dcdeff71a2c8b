#!/usr/bin/env bash
# `vespane shell` and `vespane run` as a person meets them: a folder where a file is wanted, and
# bytes that would break the lines they are shown on.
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
  ! grep -q passed "$dir/out" || fail "$command DIR reported a pass"
done

# A NUL in a typed line is shown escaped, and the next message starts on a line of its own.
printf 'a\000b\nzzz\n' | "$vespane" shell --memory >"$dir/out" 2>&1 || fail "shell exit $?"
grep -qxF "error: unknown verb 'a\\x00b' (type help for the commands)" "$dir/out" ||
  fail "NUL line: $(od -c "$dir/out" | tail -5)"
grep -qxF "error: unknown verb 'zzz' (type help for the commands)" "$dir/out" ||
  fail "the next line ran into the NUL line"
echo ok
