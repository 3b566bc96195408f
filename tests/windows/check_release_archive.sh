#!/usr/bin/env bash
# check_release_archive.sh BUILD_DIR VERSION EMULATOR: cpack makes the archive
# a game developer downloads, named with the version, holding exactly the
# DLL, the live check program, the text on using them, the license, the
# reference, and in page/ the npm package (its package.json and README, the
# companion, the host adapter and the replay with their declarations) and
# the viewer and the example game, byte for byte as in the repository, the
# golden recording of the default scenario for the replay to play and the
# quick start page that plays it (from packaging/); the text names every
# file the archive holds, in its list of them, and has the sections a game
# developer needs. Both
# binaries import only Windows system DLLs: the check program brings no
# GameInput of its own, which would stand in for the machine's runtime. Run
# from the unpacked archive, the check program loads the DLL and, with no
# runtime on this Wine, reports that "init" answered false; and the page side
# works from the archive alone (page/test/archive/).
set -u
build=$1 version=$2 emulator=$3
out=$build/release-archive-check
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$out" >"$out.log" 2>&1 || { cat "$out.log"; fail "cpack failed"; }
name=zarvel-gameinput-$version-win64
[[ -f $out/$name.zip ]] || fail "no $name.zip in $out: $(ls "$out")"
# The files; the folders' own entries aside.
listing=$(cd "$out" && cmake -E tar tf "$name.zip" | grep -v '/$' | LC_ALL=C sort)
page_files="package.json README.md gamepads.js gamepads.d.ts host-transport.js host-transport.d.ts replay.js replay.d.ts
  viewer.html viewer.js example-game.html example-game.js"
files="LICENSE.txt README.txt docs/reference.md zarvel-gameinput-check.exe zarvel-gameinput.dll
  $(printf 'page/%s ' $page_files recording.jsonl quick-start.html)"
# shellcheck disable=SC2086
expected=$(printf "$name/%s\n" $files | LC_ALL=C sort)
echo "$listing"
[[ $listing == "$expected" ]] || fail "expected:"$'\n'"$expected"

(cd "$out" && cmake -E tar xf "$name.zip") || fail "cannot unpack $name.zip"
root=$(cd "$(dirname "$0")/../.." && pwd)
for file in $page_files; do
  cmp -s "$out/$name/page/$file" "$root/page/$file" || fail "page/$file in the archive differs from page/$file"
done
cmp -s "$out/$name/docs/reference.md" "$root/docs/reference.md" || fail "docs/reference.md in the archive differs from docs/reference.md"
cmp -s "$out/$name/page/quick-start.html" "$root/packaging/quick-start.html" ||
  fail "page/quick-start.html in the archive differs from packaging/quick-start.html"
cmp -s "$out/$name/page/recording.jsonl" "$root/hostsim/golden/default.jsonl" ||
  fail "page/recording.jsonl in the archive differs from hostsim/golden/default.jsonl"
# README.txt's list of the folder ("In this folder:", up to the blank line)
# names every file, and only those: each entry starts two spaces in, names
# separated by ", ", up to two spaces or the end of the line; a folder's
# own entry ends with "/".
named=$(tr -d '\r' <"$out/$name/README.txt" | sed -n '/^In this folder:$/,/^$/p' | sed -n 's/^  \([^ ,][^ ,]*\(, [^ ,][^ ,]*\)*\)\(  .*\)\{0,1\}$/\1/p' |
  tr ',' '\n' | tr -d ' ' | grep -v '/$' | LC_ALL=C sort)
# shellcheck disable=SC2086
[[ $named == "$(printf '%s\n' $files | LC_ALL=C sort)" ]] || fail "README.txt's list of the folder names:"$'\n'"$named"
for section in "Quick start for the web developer" "Switching to the host" "What recording.jsonl holds" "Checking on a real machine" "The field test" \
  "Installing in the host application" "Reference"; do
  grep -q "^$section"$'\r'"\$" "$out/$name/README.txt" || fail "README.txt has no section \"$section\""
done
grep -q "zarvel-gameinput-page-$version.tgz" "$out/$name/README.txt" || fail "README.txt names no npm tarball of version $version"
system_dlls=" advapi32.dll kernel32.dll msvcrt.dll shell32.dll user32.dll version.dll "
for binary in zarvel-gameinput.dll zarvel-gameinput-check.exe; do
  imports=$(x86_64-w64-mingw32-objdump -p "$out/$name/$binary" | awk '/DLL Name:/ {print tolower($3)}')
  [[ -n $imports ]] || fail "$binary: no imports read"
  for dll in $imports; do
    [[ $system_dlls == *" $dll "* ]] || fail "$binary imports $dll, not a Windows system DLL"
  done
  echo "$binary imports:" $imports
done

actual=$(cd "$out/$name" && "$emulator" ./zarvel-gameinput-check.exe --seconds 0.05 2>/dev/null </dev/null)
status=$?
((status == 3)) || fail "zarvel-gameinput-check.exe without a runtime: exit status $status, not 3"
[[ $actual == *'[GameInput] Failed to initialize GameInput (-2147024770)'*'isOk=false' ]] ||
  fail "zarvel-gameinput-check.exe without a runtime printed: $actual"
echo "zarvel-gameinput-check.exe from the archive: exit status 3, \"init\" answered false"

# The page side from the archive alone, in Chromium and with TypeScript.
bash "$root/page/test/run.sh" --archive "$out/$name" || fail "the page side of the unpacked archive (page/test/archive/)"
