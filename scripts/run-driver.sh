#!/usr/bin/env bash
# Runs the driver (PenCore.exe of the x64 build) under Wine for a few seconds beside a
# stand-in for the settings window, shows the driver's log, then stops it the way the
# suite does: the stand-in goes away and the driver closes itself at its next
# 2000 ms check. Everything runs in the build's private Wine prefix, which is stopped
# at the end.
#   scripts/run-driver.sh [build folder] [seconds]
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/x64}"
seconds="${2:-4}"
bin="$build/bin"

if [ ! -x "$build/wine-run.sh" ] || [ ! -f "$bin/PenCore.exe" ]; then
  echo "run-driver: $bin/PenCore.exe or the Wine harness is missing (build x64 first)" >&2
  exit 1
fi

work="$(mktemp -d /tmp/norvex-driver.XXXXXX)"
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | sed 's|/|\\|g')"; }
jsonpath() { winpath "$1" | sed 's|\\|\\\\|g'; }

peer_pid=""
driver_pid=""
cleanup() {
  [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
  "$build/wine-prefix.sh" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "run: driver (PenCore.exe under Wine, about ${seconds} s)"
"$build/wine-prefix.sh" start

# The settings-window stand-in: a window of its own process that lives for the run and
# then ends; the driver watches it through "CfgWnd".
cfg=0
if [ -f "$bin/peer_marker_window.exe" ]; then
  life_ms=$(( (seconds + 1) * 1000 ))
  "$build/wine-run.sh" "$bin/peer_marker_window.exe" --hwnd-file "$(winpath "$work/cfgwnd.txt")" \
    --timeout "$life_ms" </dev/null >/dev/null 2>&1 &
  peer_pid=$!
  for _ in $(seq 1 200); do
    [ -s "$work/cfgwnd.txt" ] && break
    sleep 0.1
  done
  cfg="$(tr -dc '0-9' < "$work/cfgwnd.txt" 2>/dev/null || true)"
  [ -n "$cfg" ] || cfg=0
fi
if [ "$cfg" = "0" ]; then
  echo "run-driver: no settings-window stand-in; the driver closes itself at its first check"
fi

data="$work/data"
mkdir -p "$data"
# The command line the settings program writes: "Json=" + JSON with every quote as \@ + "JsonEnd".
cmdjson="Json={\\@CfgWnd\\@:${cfg},\\@DataPath\\@:\\@$(jsonpath "$data")\\@,\\@BrandName\\@:\\@Norvex\\@}JsonEnd"
# A Chinese ANSI code page, so that the driver's Chinese log lines read back as text.
LC_ALL=zh_CN.UTF-8 timeout $(( seconds + 20 )) "$build/wine-run.sh" "$bin/PenCore.exe" "$cmdjson" </dev/null >/dev/null 2>&1 &
driver_pid=$!

# Wait for the stand-in to go away and the driver to close itself.
status=0
if ! wait "$driver_pid"; then
  status=1
fi
driver_pid=""
[ -n "$peer_pid" ] && wait "$peer_pid" 2>/dev/null
peer_pid=""

logs=("$data"/Log/Driver/*.txt)
if [ ! -f "${logs[0]}" ]; then
  echo "run-driver: the driver wrote no log" >&2
  exit 1
fi
for log in "${logs[@]}"; do
  echo "--- driver log: Log/Driver/$(basename "$log")"
  iconv -f GBK -t UTF-8 "$log" 2>/dev/null || cat "$log"
done
if ! grep -q "Exit process" "${logs[@]}"; then
  echo "run-driver: the driver did not shut down cleanly" >&2
  exit 1
fi
exit "$status"
