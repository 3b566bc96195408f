#!/usr/bin/env bash
# check_binary_tables.sh native|windows FILE: the module shows exactly one
# symbol, WrapperExtInit; the Windows DLL imports system DLLs only (no C++
# runtime beside it, no GameInput library, so it loads where GameInput is missing).
set -u
kind=$1 file=$2
fail() { echo "FAIL: $*"; exit 1; }
if [[ $kind == native ]]; then
  symbols=$(nm -D --defined-only "$file" | awk '{print $3}' | sort -u)
  echo "exported: $symbols"
  [[ $symbols == WrapperExtInit ]] || fail "exports other than WrapperExtInit"
else
  dump=$(x86_64-w64-mingw32-objdump -p "$file") || fail "objdump failed"
  exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^[ \t]*\[/ {print $NF; next} on {on=0}' <<<"$dump")
  imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$dump" | sort -u)
  echo "exported: $exports"
  echo "imported: $(tr '\n' ' ' <<<"$imports")"
  [[ $exports == WrapperExtInit ]] || fail "exports other than WrapperExtInit"
  system='^(kernel32|user32|advapi32|version|msvcrt|ntdll|shell32|ole32|bcrypt)\.dll$|^api-ms-win-.*\.dll$'
  while read -r dll; do
    [[ -z $dll ]] && continue
    [[ $dll =~ $system ]] || fail "imports $dll, which is not a Windows system DLL"
  done <<<"$imports"
fi
