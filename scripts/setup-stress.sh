#!/usr/bin/env bash
# Kills the installer at random points of its work many times, each time followed by a run
# to the end that must give the same machine as a clean installation:
#   scripts/setup-stress.sh [runs]      (default 200; the ctest run does 20)
# Builds build/x64 when needed and runs in a Wine prefix made fresh for the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-200}"
build="$here/build/x64"
[ -f "$build/build.ninja" ] || "$here/scripts/build.sh" x64
ninja -C "$build" -j4 test_setup_roundtrip >/dev/null
NORVEX_SETUP_KILL_RUNS="$runs" "$build/wine-setup-disposable.sh" "$build/bin/test_setup_roundtrip.exe" \
  --gtest_filter='*Killed*'
