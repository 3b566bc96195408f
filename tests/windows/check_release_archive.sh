#!/usr/bin/env bash
# check_release_archive.sh BUILD_DIR VERSION: cpack makes the archive a game
# developer downloads, named with the version, holding exactly the DLL, the
# text on using it, the license, and the page's companion with its
# declarations, byte for byte as in page/.
set -u
build=$1 version=$2
out=$build/release-archive-check
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$out" >"$out.log" 2>&1 || { cat "$out.log"; fail "cpack failed"; }
name=zarvel-gameinput-$version-win64
[[ -f $out/$name.zip ]] || fail "no $name.zip in $out: $(ls "$out")"
listing=$(cd "$out" && cmake -E tar tf "$name.zip" | LC_ALL=C sort)
expected=$(printf '%s\n' "$name/LICENSE.txt" "$name/README.txt" "$name/gamepads.d.ts" "$name/gamepads.js" "$name/zarvel-gameinput.dll")
echo "$listing"
[[ $listing == "$expected" ]] || fail "expected:"$'\n'"$expected"
page=$(cd "$(dirname "$0")/../../page" && pwd)
(cd "$out" && cmake -E tar xf "$name.zip") || fail "cannot unpack $name.zip"
for file in gamepads.js gamepads.d.ts; do
  cmp -s "$out/$name/$file" "$page/$file" || fail "$file in the archive differs from page/$file"
done
grep -q "For the web game" "$out/$name/README.txt" || fail "README.txt has no section for the web game"
