#!/usr/bin/env bash
# start PREFIX: makes the project's Wine prefix when missing and starts a
# persistent server for it, so each test program starts quickly.
# stop PREFIX: ends that server and everything it runs.
set -u
action=$1
export WINEPREFIX=$2 WINEDEBUG=-all
wine=/usr/lib/wine
case $action in
start)
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$WINEPREFIX"
    "$wine/wine64" wineboot --init >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
  fi
  # Its output must not hold the pipes of whoever started the tests.
  "$wine/wineserver" -p </dev/null >/dev/null 2>&1
  ;;
stop)
  "$wine/wineserver" -k </dev/null >/dev/null 2>&1
  "$wine/wineserver" -w </dev/null >/dev/null 2>&1
  exit 0
  ;;
esac
