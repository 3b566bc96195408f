#!/usr/bin/env bash
# Runs the page tests in headless Chromium, or with --bench the page
# benchmark (page/bench/report-cost.mjs) instead, or with --archive DIR the
# tests of an unpacked release archive (test/archive/, which
# tests/windows/check_release_archive.sh runs). Installs what is missing
# first: Debian's chromium (through the project's need_packages) and the npm
# packages (when page/node_modules is absent or older than the lockfile).
# Exits non-zero on any failure or missed target.
set -euo pipefail

PAGE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=../../scripts/lib/common.sh
source "$PAGE_DIR/../scripts/lib/common.sh"
cd "$PAGE_DIR"
exec </dev/null

need_packages chromium

# A tree from before a dependency was added is installed again.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "run.sh: installing npm packages"
  # No package needs its install scripts (the browser is Debian's), so none run.
  npm ci --no-audit --no-fund --ignore-scripts
fi

# Every browser profile of this run lives here, so a browser left behind can
# be recognised by its command line and ended by its process id.
BROWSER_TMP="$(mktemp -d "${TMPDIR:-/tmp}/page-tests.XXXXXX")"
export BROWSER_TMP
export CHROMIUM=/usr/bin/chromium

leftovers() {
  pgrep -f -- "$BROWSER_TMP" || true
}

cleanup() {
  local pids
  pids="$(leftovers)"
  if [ -n "$pids" ]; then
    echo "run.sh: ending browser processes left behind: $pids" >&2
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null || true
  fi
  rm -rf "$BROWSER_TMP"
}
trap cleanup EXIT

status=0
if [ "${1:-}" = --bench ]; then
  node bench/report-cost.mjs || status=$?
elif [ "${1:-}" = --archive ]; then
  ARCHIVE="$(cd "$2" && pwd)" node --test test/archive/*.test.mjs || status=$?
else
  echo "run.sh: tsc --noEmit --strict (noUncheckedIndexedAccess, exactOptionalPropertyTypes) on a typed example of gamepads.d.ts"
  node_modules/.bin/tsc --noEmit --strict -p test/types || status=$?
  node --test test/*.test.mjs || status=$?
fi

if [ -n "$(leftovers)" ]; then
  echo "run.sh: a browser outlived the tests" >&2
  status=1
fi
exit "$status"
