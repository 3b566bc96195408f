#!/usr/bin/env bash
# check_live.sh CASES SCRATCH CHECK MODULE STAND_IN STAND_IN_VERSION [EMULATOR]:
# runs the live check program as a developer does, in folders laid out as on
# a machine with and without a GameInput runtime, and compares its exit
# status, output and messages. STAND_IN_VERSION is the file version of the
# stand-in's version resource (Windows).
# CASES: "folders" (runtime beside it, none, no module; natively also Ctrl+C),
# "redist-dir-32" (Wine only: the runtime in the folder that RedistDir of
# the 32-bit registry view names, as the redistributable installs it) or
# "both-runtimes" (Wine only, CHECK the preloading check program: the process
# holds a copy of the other file name too, which the runtime line must not
# name; it places GameInput.dll in the prefix's system folder for a while).
set -u
cases=$1 scratch=$2 check=$3 module=$4 stand_in=$5 stand_in_version=$6
emulator=(${7:+"$7"})
fail() { echo "FAIL: $*"; failed=1; }
failed=0

start='   0.000 host SetStartupOption 2
   0.000 host SetComponentName zarvel-gameinput
   0.000 log  info  [GameInput] Loaded extension
   0.000 page -> init [true] (async 1)'
# windows_path DIR: DIR as Wine names it, on its Z: drive.
windows_path() {
  local dir
  dir=$(cd "$1" && pwd -P)
  echo "Z:${dir//\//\\}"
}
# started DIR [FILE]: the start with the stand-in in DIR, the runtime line
# after the reply naming the file it loaded: under Wine by its drive path
# (DIR may be one already) and the file version of its version resource.
started() {
  local runtime
  if ((${#emulator[@]})); then
    local dir=$1
    [[ $dir == [A-Z]:* ]] || dir=$(windows_path "$dir")
    runtime="$dir\\${2:-GameInputRedist.dll}, file version $stand_in_version"
  else
    runtime="$(cd "$1" && pwd -P)/libGameInputRedist.so, the project's GameInput stand-in"
  fi
  echo "$start
   0.000 log  info  [GameInput] Successfully initialized GameInput
   0.000 page <- reply (async 1) isOk=true
   0.000 runtime $runtime"
}
missing="$start
   0.000 log  error [GameInput] Failed to initialize GameInput (-2147024770)
   0.000 page <- reply (async 1) isOk=false"

source "$(dirname "${BASH_SOURCE[0]}")/folders.sh"

# expect WHAT STATUS OUTPUT DIR ARGUMENTS...: runs the program in DIR.
expect() {
  local what=$1 status=$2 output=$3 dir=$4
  shift 4
  local actual
  actual=$(cd "$dir" && "${emulator[@]}" "./$(basename "$check")" "$@" 2>"$dir/stderr" </dev/null)
  local got=$?
  ((got == status)) || fail "$what: exit status $got, not $status; errors: $(cat "$dir/stderr")"
  [[ $actual == "$output" ]] || fail "$what: output differs:"$'\n'"$(diff <(echo "$output") <(echo "$actual"))"
}

case $cases in
folders)
  with=$(folder with-runtime "$check" "$module" "$stand_in")
  expect "runtime beside it" 0 "$(started "$with")" "$with" --seconds 0.05
  bare=$(folder no-runtime "$check" "$module")
  expect "no runtime" 3 "$missing" "$bare" --seconds 0.05
  # What the code means and what to do, in words; the runtime's place by system.
  runtime=libGameInputRedist.so
  ((${#emulator[@]})) && runtime=GameInputRedist.msi
  mapfile -t words <"$bare/stderr"
  [[ ${#words[@]} == 3 && ${words[0]} == 'zarvel-gameinput-check: "init" answered false: GameInput could not be started.' &&
    ${words[1]} == 'zarvel-gameinput-check: -2147024770 (0x8007007E) means: no GameInput runtime was found on this machine.' &&
    ${words[2]} == "zarvel-gameinput-check: next step: "*"$runtime"*"; then run this check again." ]] ||
    fail "no runtime: not explained: $(cat "$bare/stderr")"
  # A runtime file that does not load is named by its full path, whatever the code.
  broken=$(folder broken-runtime "$check" "$module")
  printf 'not a library\n' >"$broken/$(basename "$stand_in")"
  broken_dir=$(cd "$broken" && pwd -P)
  if ((${#emulator[@]})); then
    broken_file="Z:${broken_dir//\//\\}\\GameInputRedist.dll" broken_code='-2147024703 (0x800700C1) means: a GameInput runtime file is not a 64-bit DLL'
  else
    broken_file="$broken_dir/libGameInputRedist.so" broken_code='-2147024770 (0x8007007E) means: the runtime file, or a DLL it needs, could not be found or loaded.'
  fi
  expect "a runtime that does not load" 3 "${missing/-2147024770/${broken_code%% *}}" "$broken" --seconds 0.05
  mapfile -t words <"$broken/stderr"
  [[ ${#words[@]} == 4 && ${words[1]} == "zarvel-gameinput-check: the GameInput runtime $broken_file could not be loaded." &&
    ${words[2]} == "zarvel-gameinput-check: $broken_code"* ]] ||
    fail "a runtime that does not load: not named: $(cat "$broken/stderr")"
  none=$(folder no-module "$check")
  expect "no module" 1 "" "$none" --seconds 0.05
  module_file=$(basename "$module")
  [[ $(cat "$none/stderr") == "zarvel-gameinput-check: $module_file is not in this program's folder ("*"): keep $(basename "$check") in the folder of $module_file" ]] ||
    fail "no module: not said so: $(cat "$none/stderr")"
  expect "bad command line" 2 "" "$with" --fast
  if ((${#emulator[@]} == 0)); then
    # Ctrl+C: once GameInput has started, SIGINT ends the run as the time does.
    out=$with/interrupted
    (cd "$with" && exec "./$(basename "$check")" >"$out" 2>/dev/null </dev/null) &
    pid=$!
    until grep -q 'isOk=' "$out" 2>/dev/null || ! kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    kill -INT "$pid"
    wait "$pid"
    status=$?
    ((status == 0)) || fail "Ctrl+C: exit status $status, not 0"
    [[ $(cat "$out") == "$(started "$with")" ]] || fail "Ctrl+C: output differs: $(cat "$out")"
  fi
  ;;
redist-dir-32)
  app=$(folder redist-app "$check" "$module")
  redist=$(folder "redist dir" "$stand_in")
  key='HKLM\SOFTWARE\Microsoft\GameInput'
  reg() { "${emulator[@]}" reg "$@" >/dev/null 2>&1 </dev/null; }
  reg delete "$key" /f /reg:32
  reg delete "$key" /f /reg:64
  reg add "$key" /v RedistDir /t REG_SZ /d "Z:${redist//\//\\}" /f /reg:32 || fail "reg add failed"
  # A plain read of a 64-bit program does not see the 32-bit view's value.
  reg query "$key" /v RedistDir && fail "the 32-bit view's RedistDir is seen by a plain read"
  expect "RedistDir of the 32-bit view" 0 "$(started "$redist")" "$app" --seconds 0.05
  reg delete "$key" /f /reg:32
  ;;
both-runtimes)
  own=$(folder "own copies" "$stand_in")
  cp "$stand_in" "$own/GameInput.dll"
  own=$(windows_path "$own")
  # The newest copy, which the module loads, is the system's GameInput.dll;
  # the host holds a GameInputRedist.dll of its own from another folder.
  system=${WINEPREFIX:?}/drive_c/windows/system32
  app=$(folder both-in-system "$check" "$module")
  cp "$stand_in" "$system/GameInput.dll"
  expect "the system's GameInput.dll beside another GameInputRedist.dll" 0 \
    "$(started 'C:\windows\system32' GameInput.dll)" "$app" "$own\\GameInputRedist.dll" -- --seconds 0.05
  rm -f "$system/GameInput.dll"
  # The module's GameInputRedist.dll beside the program; the host holds a GameInput.dll.
  app=$(folder both-beside "$check" "$module" "$stand_in")
  expect "GameInputRedist.dll beside it and another GameInput.dll" 0 "$(started "$app")" "$app" \
    "$own\\GameInput.dll" -- --seconds 0.05
  ;;
*)
  fail "unknown cases '$cases'"
  ;;
esac
exit "$failed"
