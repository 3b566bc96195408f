#!/usr/bin/env bash
# check_golden.sh GOLDEN COMMAND...: runs COMMAND and compares its output,
# byte for byte, with the file GOLDEN; shows the difference when they differ.
set -u
golden=$1
shift
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$@" >"$actual" </dev/null
status=$?
if ((status != 0)); then
  echo "exit status $status from: $*"
  exit 1
fi
if ! cmp -s "$golden" "$actual"; then
  echo "output differs from $golden (- expected, + actual):"
  diff -u "$golden" "$actual" | head -40 | cut -c1-400
  exit 1
fi
