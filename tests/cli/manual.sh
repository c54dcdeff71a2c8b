#!/usr/bin/env bash
# The manual page names every subcommand and option that `--help` shows, at every level: a new
# option without its paragraph fails here.
set -uo pipefail
vespane=$1
page=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -s "$page" ] || fail "no manual page at $page"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

# The subcommands and the long options of one `--help`.
subcommands() { sed -n '/^Subcommands:/,/^$/p' | grep -E '^  [a-z]' | awk '{ print $1 }'; }
options() { grep -oE '^  (-[a-z],)?--[a-z-]+' | sed -E 's/^  (-[a-z],)?//'; }

checked=0
check() {  # $1: what the page must hold (a subcommand or an option), $2: where --help showed it
  local word=$1 where=$2
  if [[ $word == --* ]]; then
    grep -qF -- "${word//-/\\-}" "$page" || fail "$where: the manual page does not name $word"
  else
    grep -qE "^\.(B|BI|BR|RB \[|RB) $word( |$)" "$page" || fail "$where: the manual page does not name '$word'"
  fi
  checked=$((checked + 1))
}

"$vespane" --help >top || fail "vespane --help"
for option in $(options <top); do check "$option" "vespane --help"; done
for sub in $(subcommands <top); do
  check "$sub" "vespane --help"
  "$vespane" "$sub" --help >sub || fail "vespane $sub --help"
  for option in $(options <sub); do [ "$option" = --help ] || check "$option" "vespane $sub --help"; done
  for inner in $(subcommands <sub); do
    check "$inner" "vespane $sub --help"
    "$vespane" "$sub" "$inner" --help >inner || fail "vespane $sub $inner --help"
    for option in $(options <inner); do [ "$option" = --help ] || check "$option" "vespane $sub $inner --help"; done
  done
done
[ $checked -ge 20 ] || fail "only $checked names were checked: is --help read right?"
echo ok
