#!/usr/bin/env bash
# check_release_archive.sh BUILD_DIR VERSION: cpack makes the archive a game
# developer downloads, named with the version, holding exactly the DLL, the
# text on using it and the license.
set -u
build=$1 version=$2
out=$build/release-archive-check
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$out" >"$out.log" 2>&1 || { cat "$out.log"; fail "cpack failed"; }
name=zarvel-gameinput-$version-win64
[[ -f $out/$name.zip ]] || fail "no $name.zip in $out: $(ls "$out")"
listing=$(cd "$out" && cmake -E tar tf "$name.zip" | sort)
expected=$(printf '%s\n' "$name/LICENSE.txt" "$name/README.txt" "$name/zarvel-gameinput.dll")
echo "$listing"
[[ $listing == "$expected" ]] || fail "expected:"$'\n'"$expected"
