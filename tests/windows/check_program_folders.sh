#!/usr/bin/env bash
# check_program_folders.sh SCRATCH CHECK MODULE STAND_IN STAND_IN_VERSION EMULATOR: the live
# check program finds the DLL beside it, and the DLL the runtime beside it,
# in folders a player's machine may have: one whose name has letters outside
# ASCII and outside the ANSI code page (as C:\Users\Jörg\Spiele\ゲーム), and
# one whose full path is longer than MAX_PATH (260 characters). Each copy is
# started by its full path from another folder, as a shortcut starts it, so
# nothing comes from the current directory; without the DLL beside it, it
# names its folder whole. STAND_IN_VERSION is the file version of the
# stand-in's version resource, which the program names with its path.
set -u
scratch=$1 check=$2 module=$3 stand_in=$4 stand_in_version=$5 emulator=$6
fail() { echo "FAIL: $*"; failed=1; }
failed=0

program=$(basename "$check")
name=${program%.exe}
module_file=$(basename "$module")
# Written out by hand, as the program prints it with a runtime and no
# device: all but the last line, which names the runtime in FOLDER.
started='   0.000 host SetStartupOption 2
   0.000 host SetComponentName zarvel-gameinput
   0.000 log  info  [GameInput] Loaded extension
   0.000 page -> init [true] (async 1)
   0.000 log  info  [GameInput] Successfully initialized GameInput
   0.000 page <- reply (async 1) isOk=true'
runtime_line() { echo "   0.000 runtime $1\\GameInputRedist.dll, file version $stand_in_version"; }

# expect WHAT STATUS OUTPUT ERRORS DIR: runs DIR's copy from the scratch folder.
expect() {
  local what=$1 status=$2 output=$3 errors=$4 dir=$5
  local actual
  actual=$(cd "$scratch" && "$emulator" "$dir/$program" --seconds 0.05 2>"$scratch/stderr" </dev/null)
  local got=$?
  ((got == status)) || fail "$what: exit status $got, not $status; errors: $(cat "$scratch/stderr")"
  [[ $actual == "$output" ]] || fail "$what: output differs:"$'\n'"$(diff <(echo "$output") <(echo "$actual"))"
  [[ $(cat "$scratch/stderr") == "$errors" ]] || fail "$what: errors differ: $(cat "$scratch/stderr")"
}

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
long=$scratch/long
while ((${#long} < 300)); do long+=/$(printf 'x%.0s' {1..100}); done
for dir in "$scratch/Users/Jörg/Spiele/ゲーム" "$long"; do
  mkdir -p "$dir" && cp "$check" "$module" "$stand_in" "$dir/" || exit 1
  folder="Z:${dir//\//\\}"  # winepath -w cuts paths at 260 characters
  what="in $folder (${#folder} characters)"
  echo "$what"
  expect "$what" 0 "$started"$'\n'"$(runtime_line "$folder")" "$name: GameInput started; press buttons and move the sticks
$name: no controller connected yet; connect one or press Ctrl+C
$name: no controller was seen" "$dir"
  rm "$dir/$module_file"
  expect "$what, without the DLL" 1 "" \
    "$name: $module_file is not in this program's folder ($folder\\): keep $program in the folder of $module_file" "$dir"
done
((${#folder} > 260)) || fail "the long folder's path has only ${#folder} characters"
exit "$failed"
