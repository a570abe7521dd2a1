#!/usr/bin/env bash
# Runs a benchmark under Wine and prints its results.
#   scripts/bench.sh [bench_penroad options, e.g. --reports 1000000 --check]
#   scripts/bench.sh uikit [bench_uikit options, e.g. --repeats 500 --png Z:/tmp/kit.png]
#   scripts/bench.sh pressure [bench_pressure options, e.g. --packets 5000]
#   scripts/bench.sh flood [stress_settings_flood options, e.g. --messages 230000 --seconds 900]
#   scripts/bench.sh search [bench_driversearch options, e.g. --windows 1000 --commands 500]
#   scripts/bench.sh startup [bench_startup options, e.g. --runs 11]   (on the virtual display,
#                    where the tray exists)
# The x64 build folder is build/x64 (NORVEX_BUILD_DIR overrides it). A folder that is not
# configured yet is built whole; otherwise only the benchmark is brought up to date.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="${NORVEX_BUILD_DIR:-$here/build/x64}"
bench=bench_penroad
tier=""
if [ "${1:-}" = "uikit" ]; then
  bench=bench_uikit
  shift
elif [ "${1:-}" = "pressure" ]; then
  bench=bench_pressure
  shift
elif [ "${1:-}" = "flood" ]; then
  bench=stress_settings_flood
  shift
elif [ "${1:-}" = "search" ]; then
  bench=bench_driversearch
  shift
elif [ "${1:-}" = "startup" ]; then
  bench=bench_startup
  tier=-x11
  shift
fi
if [ ! -f "$dir/build.ninja" ]; then
  "$here/scripts/build.sh" x64 "$dir"
else
  cmake --build "$dir" --target "$bench"
fi
# The build's own Wine prefix: started for the run, stopped at the end (also on failure).
trap '"$dir/wine${tier}-prefix.sh" stop >/dev/null 2>&1 || true' EXIT
"$dir/wine${tier}-prefix.sh" start
"$dir/wine${tier}-run.sh" "$dir/bin/$bench.exe" "$@"
