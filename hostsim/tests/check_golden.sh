#!/usr/bin/env bash
# check_golden.sh [--plain] GOLDEN COMMAND...: runs COMMAND and compares its
# output, byte for byte, with the file GOLDEN; shows the difference when they
# differ. With --plain, GOLDEN is a recording with extended reports (frame
# reports among them) and the output must be that recording without them: no
# parameters on "init", no frames, times or "now", no kind, labels, mapping,
# motion or USB ids in the pads, no buttons after a gamepad's sixteen (its home
# button and paddles) and no effects they can play, and no controller of
# another kind than gamepad (plain reports never register one): neither its
# pad objects nor its connection lines.
set -u
plain=0
if [[ $1 == --plain ]]; then
  plain=1
  shift
fi
golden=$1
shift
expected=$(mktemp)
actual=$(mktemp)
trap 'rm -f "$expected" "$actual"' EXIT
if ((plain)); then
  # First the frame reports' own members: a frame is its axes (numbers), its
  # buttons (objects without brackets) and its time, inside a report's text
  # (quotes escaped once more).
  frame='\{\\"axes\\":\[[^]]*\],\\"buttons\\":\[[^]]*\],\\"timestamp\\":[0-9]+\}'
  sed -E -e "s/,\\\\\"frames\\\\\":\[($frame,?)*\],\\\\\"framesLost\\\\\":(true|false)//g" \
    -e 's/,\\"timestamp\\":[0-9]+//g' -e 's/\],\\"now\\":[0-9]+\}/]}/' "$golden" >"$expected.extended"
  # A pad of another kind, and its index and name, "index name" a line, for
  # its connection lines.
  other='\{\\"axes\\":\[[^]]*\],\\"buttons\\":\[[^]]*\],\\"id\\":\\"([^\\]|\\\\.)*\\",\\"index\\":[0-9]+,\\"kind\\":\\"(racing-wheel|flight-stick|arcade-stick|controller)\\"[^}]*\}'
  lines=()
  while read -r index name; do
    lines+=(-e "Device index $index connected: '$name' (" -e "Device index $index disconnected: '$name' (")
  done < <(grep -oE "$other" "$expected.extended" | sed -E 's/.*\\"id\\":\\"(.*)\\",\\"index\\":([0-9]+),.*/\2 \1/' | sort -u)
  ((${#lines[@]})) || lines=(-e "$(printf '\1')")  # none: a line that no recording has
  grep -vF "${lines[@]}" "$expected.extended" |
    sed -E -e "s/,$other//g" -e "s/$other,//g" -e "s/$other//g" |
    sed -E 's/(\\"buttons\\":\[(\{[^}]*\},){15}\{[^}]*\})(,\{[^}]*\})*\]/\1]/g' |
    sed -e 's/\\"kind\\":\\"gamepad\\",\\"labels\\":\[[^]]*\],\\"mapping\\":\\"standard\\",//g' \
    -e 's/\\"motion\\":\(null\|{[^}]*}\),//g' \
    -e 's/\\"productId\\":[0-9]*,\\"vendorId\\":[0-9]*,//g' \
    -e 's/\\"vibrationEffects\\":\[[^]]*\]/\\"vibrationEffects\\":[]/g' \
    -e 's/^\({"asyncId":1\.0,"id":"init","kind":"page-sends",\)"params":\[true\(,true\)\{0,1\}\],/\1/' >"$expected"
  rm -f "$expected.extended"
  if cmp -s "$golden" "$expected"; then
    echo "$golden has no extended reports to take out"
    exit 1
  fi
else
  cp "$golden" "$expected"
fi
"$@" >"$actual" </dev/null
status=$?
if ((status != 0)); then
  echo "exit status $status from: $*"
  exit 1
fi
if ! cmp -s "$expected" "$actual"; then
  echo "output differs from $golden$( ((plain)) && echo ' in plain form') (- expected, + actual):"
  diff -u "$expected" "$actual" | head -40 | cut -c1-400
  exit 1
fi
