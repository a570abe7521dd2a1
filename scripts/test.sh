#!/usr/bin/env bash
# Fresh machine to passing tests: installs what is missing, builds both architectures
# (the 32-bit one is compiled and linked only), and runs every test under Wine.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup-deps.sh"
jobs="$(nproc)"
"$here/scripts/build.sh" x86
"$here/scripts/build.sh" x64
cd "$here/build/x64"
# The test run starts and stops its own Wine servers and virtual display (the fixtures
# wine_start/wine_stop for the headless tier, x11_start/x11_stop for the display tier, whose
# Xvfb the run starts itself); make sure nothing of them is left behind even when ctest is
# interrupted.
trap './wine-prefix.sh stop >/dev/null 2>&1; ./wine-input-prefix.sh stop >/dev/null 2>&1; ./wine-x11-prefix.sh stop >/dev/null 2>&1; true' EXIT
ctest --output-on-failure -j "$jobs" --timeout 600
