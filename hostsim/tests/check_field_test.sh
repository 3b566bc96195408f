#!/usr/bin/env bash
# check_field_test.sh SCRATCH CHECK MODULE STAND_IN TESTER DRIVEN_CLOCK SCENARIO [EMULATOR]:
# the check program's field test run as a tester runs it, in folders laid out
# as on a machine: with the stand-in as the runtime, whose tester library
# (TESTER, on DRIVEN_CLOCK) plays the hands of SCENARIO at the program's own
# polls, and the motors' answers typed on standard input once the first is
# asked for; with the stand-in and no device and no standard input; without
# any runtime. Each writes field-test.json, which jq reads.
set -u
scratch=$1 check=$2 module=$3 stand_in=$4 tester=$5 driven_clock=$6 scenario=$7
emulator=(${8:+"$8"})
fail() { echo "FAIL: $*"; failed=1; }
failed=0
program=./$(basename "$check")

source "$(dirname "${BASH_SOURCE[0]}")/folders.sh"

# holds DIR WHAT JQ: the file in DIR makes the jq expression true.
holds() {
  jq -e "$3" "$1/field-test.json" >/dev/null || fail "$2: $(jq -c "$3" "$1/field-test.json" 2>&1 | head -c 2000)"
}

# A whole run: every step done as the script and the answers say.
whole=$(folder whole "$check" "$module" "$stand_in" "$tester" "$driven_clock")
cp "$scenario" "$whole/tester.scenario"
mkfifo "$whole/answers"
(
  cd "$whole" && GAMEINPUT_STANDIN_TESTER=tester.scenario "${emulator[@]}" "$program" --field-test --step-seconds 3 \
    <answers >out 2>err
  echo $? >status
) &
run=$!
exec 3>"$whole/answers"
# The answers wait in the pipe from the first motor's question on, one for each.
until grep -q 'motor rumbles' "$whole/out" 2>/dev/null || [[ -e $whole/status ]]; do sleep 0.1; done
printf 'y\ny\nn\ny\n' >&3
wait "$run"
exec 3>&-
status=$(cat "$whole/status")
((status == 0)) || fail "whole run: exit status $status; errors: $(cat "$whole/err")"
holds "$whole" "whole run: every step done" '[.steps[].status] | length == 34 and all(. == "done")'
holds "$whole" "whole run: the swapped sign is the one mismatch" \
  '.mismatches == ["pad 0 '"'"'Elite'"'"': move the left stick all the way right: believed axes[0] +, seen axes[0] - (to -1.00)"]'
holds "$whole" "whole run: the device from the reports and from GameInput" \
  '.devices | length == 1 and .[0].name == "Elite" and .[0].report.buttons == 21 and .[0].gameInput.gamepadInfo.layout == "0x3fff3fff"'
holds "$whole" "whole run: readings while still" \
  '.steps[0].devices[0].gameInput | .perSecond > 240 and .perSecond < 260 and .unchanged == .readings'
holds "$whole" "whole run: taps" '[.steps[] | select(.step == "taps")][0] | .tapsInFrames == 5 and .tapsByPolls == 0'
holds "$whole" "whole run: the home button" '[.steps[] | select(.step == "home")][0].delivered == true'
holds "$whole" "whole run: focus under each policy" \
  '[.steps[] | select(.step == "focus") | .presses] == [0, 2]'
holds "$whole" "whole run: the quarter turn, its sign as believed, read through the history" \
  '[.steps[] | select(.step == "motion")][0] | .seen == .believed and .rotation[1] < -0.78 and .rotation[1] > -1.58 and .sensors.readings > 100 and (.rotationLost | not)'
holds "$whole" "whole run: the motors as answered" '[.steps[] | select(.step == "rumble") | .felt] == [true, true, false, true]'
holds "$whole" "whole run: the runtime and the module" \
  '(.machine.runtime.path | test("GameInputRedist")) and (.machine.module.path | test("zarvel-gameinput")) and .console'
if ((${#emulator[@]})); then
  holds "$whole" "whole run: Windows's version and the module's" '.machine.system == "Windows" and (.machine.build | type) == "number" and (.machine.module.version | type) == "string"'
fi

# A runtime but no device, and no standard input: the machine and the runtime, "no device", no error.
bare=$(folder no-device "$check" "$module" "$stand_in")
(cd "$bare" && "${emulator[@]}" "$program" --field-test </dev/null >out 2>err)
status=$?
((status == 0)) || fail "no device: exit status $status; errors: $(cat "$bare/err")"
holds "$bare" "no device" '.noDevice and .devices == [] and .start.isOk and (.machine.runtime.path | test("GameInputRedist")) and (.console | not)'
grep -q '^No controller: the file records the machine and the runtime.$' "$bare/out" || fail "no device: not said: $(cat "$bare/out")"

# No runtime at all: the file and the console say so, as the check program does.
none=$(folder no-runtime "$check" "$module")
(cd "$none" && "${emulator[@]}" "$program" --field-test </dev/null >out 2>err)
status=$?
((status == 3)) || fail "no runtime: exit status $status, not 3"
holds "$none" "no runtime" '(.start.isOk | not) and .machine.runtime == null and (.start.inWords[1] | test("0x8007007E\\) means: no GameInput runtime was found"))'
grep -q 'means: no GameInput runtime was found on this machine' "$none/out" || fail "no runtime: not said: $(cat "$none/out")"
exit "$failed"
