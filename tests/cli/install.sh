#!/usr/bin/env bash
# `cmake --install` into a prefix of its own: the command runs from the prefix's bin/, finds its
# resources there (not in the build tree) and has its man page.
set -uo pipefail
cmake=$1 build=$2 root=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$dir/prefix" >"$dir/log" 2>&1 || fail "install: $(cat "$dir/log")"
for file in bin/vespane share/vespane/Vespane.app/Contents/Info.plist \
  share/vespane/Vespane.app/Contents/Resources/en.lproj/Localizable.strings share/man/man1/vespane.1; do
  [ -e "$dir/prefix/$file" ] || fail "not installed: $file"
done
cd "$dir" || exit 1
env -u VESPANE_BUNDLE_DIR "$dir/prefix/bin/vespane" run --quiet "$root/examples/red-button.vsc" >out 2>&1 ||
  fail "the installed command: $(cat out)"
grep -qx '1 passed, 0 failed' out || fail "the installed command: $(cat out)"
# Its resources are the installed ones: without them it says so.
rm -rf "$dir/prefix/share/vespane"
env -u VESPANE_BUNDLE_DIR "$dir/prefix/bin/vespane" run --quiet "$root/examples/red-button.vsc" >out 2>&1 &&
  fail "the installed command ran without its resources"
echo ok
