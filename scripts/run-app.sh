#!/usr/bin/env bash
# The suite as a user meets it, under Wine on a virtual Full HD display of its own:
# NorvexTablet starts in the tray and starts its driver PenCore from its folder; a second
# start brings its window forward (the disconnected page); a tablet is plugged in (the
# device view); the tray menu's "exit" ends the program, which ends its driver. Pictures
# of each step go to build/screens/run-*.png.
#
# No tablet exists on this machine: the driver's test build PenCoreSim stands in as
# PenCore.exe (the real driver on the simulated tablet bus) and the tablet is plugged in
# through its control channel (peer_sim_control.exe).
#
#   scripts/run-app.sh [build folder]      (default build/x64, built beforehand)
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/x64}"
bin="$build/bin"
out="$here/build/screens"
folder="$build/run-app"
state="$build/wine-state-demo"

for f in NorvexTablet.exe PenCoreSim.exe peer_sim_control.exe data.rs; do
  if [ ! -f "$bin/$f" ]; then
    echo "run-app: $bin/$f is missing (build x64 first)" >&2
    exit 1
  fi
done
for tool in xdotool import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "run-app: $tool is missing (scripts/setup-deps.sh installs it)" >&2
    exit 1
  fi
done

winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
say() { echo "run: $*"; }
fail() {
  echo "run-app: $*" >&2
  [ -f "$folder/wine.log" ] && tail -n 20 "$folder/wine.log" >&2
  exit 1
}

# Polls a condition (a shell command) every 0.1 s for at most $1 seconds.
wait_for() {
  local limit=$(( $1 * 10 )) n=0
  shift
  until "$@"; do
    n=$((n + 1))
    [ "$n" -ge "$limit" ] && return 1
    sleep 0.1
  done
}

app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  "$build/wine-demo-prefix.sh" stop >/dev/null 2>&1
  true
}
trap cleanup EXIT

say "starting Wine on a virtual 1920 x 1080 display"
"$build/wine-demo-prefix.sh" start || fail "the virtual display or Wine did not start"
export DISPLAY=":$(cat "$state/display")"
export WINEPREFIX="$build/wineprefix-demo"
wine_run() { "$build/wine-demo-run.sh" "$@"; }

# The program folder as the installer lays it out, with the driver's test build as the
# driver; and a first start for this user (no settings from an earlier run).
rm -rf "$folder"
mkdir -p "$folder/AD" "$out"
cp "$bin/NorvexTablet.exe" "$bin/data.rs" "$folder/"
cp "$bin/PenCoreSim.exe" "$folder/PenCore.exe"
cp "$bin"/AD/*.png "$folder/AD/" 2>/dev/null
cat >"$folder/SimStartup.json" <<'EOF'
{ "SimInstance": "_run", "SimScreens": [ { "x": 0, "y": 0, "width": 1920, "height": 1080 } ] }
EOF
brand="$(sed -n 's/.*"BrandName"[^"]*"\([^"]*\)".*/\1/p' "$here/data/ProjectController.json" | head -n 1)"
title="$(sed -n 's/.*"WndTitle"[^"]*"\([^"]*\)".*/\1/p' "$here/data/ProjectController.json" | head -n 1)"
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/"${brand:-Norvex}"
program="$(winpath "$folder/NorvexTablet.exe")"

say "starting NorvexTablet (it starts its driver PenCore and sits in the tray)"
wine_run "$program" </dev/null >"$folder/wine.log" 2>&1 &
app_pid=$!

# The driver is up once its control channel answers; the foreground program it reports is
# nobody yet.
sim() { wine_run "$bin/peer_sim_control.exe" --folder "$(winpath "$folder")" "$@" </dev/null >/dev/null 2>&1; }
sim --wait 60000 foreground pid=0 || fail "the driver was not started"
say "the driver is running"

window=""
find_window() {
  window="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)"
  [ -n "$window" ]
}
# A second start brings the first copy's window forward and ends at once; one made while
# the first copy is still settling into the tray is undone by it, so start again then.
show_window() {
  local tries=0
  while ! find_window; do
    tries=$((tries + 1))
    [ "$tries" -gt 10 ] && return 1
    wine_run "$program" </dev/null >>"$folder/wine.log" 2>&1
    wait_for 3 find_window && return 0
  done
}
show_window || fail "the main window did not come up"

geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}
shoot() { import -window root -crop "$(geometry)" +repage "$1" 2>/dev/null; }
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null; }

# Waits until the window shows the caption bar and two pictures in a row are the same.
settled() {
  shoot "$folder/a.png" && [ "$(pixel "$folder/a.png" 600 5)" = "090909" ] || return 1
  sleep 0.3
  shoot "$folder/b.png" && cmp -s "$folder/a.png" "$folder/b.png"
}
wait_for 20 settled || fail "the main window did not paint"
cp "$folder/b.png" "$out/run-mainwindow-disconnected.png"
say "picture: the main window with no tablet"

say "plugging in a simulated Norvex P106 pen tablet"
sim add id=A customerCode=NVX rdCode=P106 instance=run_A plugged=true notify=true || fail "the tablet was not plugged in"
connected() {
  shoot "$folder/a.png" && [ "$(pixel "$folder/a.png" 45 400)" = "F8F8F8" ]
}
wait_for 20 connected || fail "the device view did not come up"
wait_for 20 settled || fail "the device view did not paint"
cp "$folder/b.png" "$out/run-mainwindow-connected.png"
say "picture: the main window with the tablet"

# The tablet's page: its express keys on the tablet's picture.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync $((X + 46)) $((Y + 352)) click 1 mousemove --sync $((X + 600)) $((Y + 20))
wait_for 20 settled || fail "the tablet page did not paint"
cp "$folder/b.png" "$out/run-mainwindow-tablet.png"
say "picture: the tablet page"

say "ending NorvexTablet from its tray menu"
# The tray icon is the first one of Wine's tray window at the top left of the screen.
xdotool mousemove --sync 12 32 click 3
owner="$(xdotool getwindowpid "$window" 2>/dev/null)"
menu=""
find_menu() {
  local w
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    if [ "$w" != "$window" ] && [ -n "$owner" ] && [ "$(xdotool getwindowpid "$w" 2>/dev/null)" = "$owner" ]; then
      menu="$w"
      return 0
    fi
  done
  return 1
}
if wait_for 5 find_menu; then
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  import -window root -crop "$((X + WIDTH + 40))x$((Y + HEIGHT + 40))+0+0" +repage "$out/run-traymenu.png" 2>/dev/null
  xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2 > 2 ? Y + HEIGHT / 2 : 2)) click 1
fi
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
if ! wait_for 20 ended; then
  say "the tray menu did not end it: closing its window"
  wine_run taskkill /IM NorvexTablet.exe </dev/null >/dev/null 2>&1
  wait_for 20 ended || fail "NorvexTablet did not end"
fi
app_pid=""
say "NorvexTablet ended"

# The driver ends with the program; the Wine server and the display go with it.
"$build/wine-demo-prefix.sh" stop >/dev/null 2>&1
stray=""
for p in /proc/[0-9]*; do
  case "$(cat "$p/comm" 2>/dev/null)" in
    wine*|*.exe|Xvfb|xcompmgr) ;;
    *) continue ;;
  esac
  if tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; then
    stray="$stray ${p#/proc/}"
  fi
done
[ -z "$stray" ] || fail "processes left behind: $stray"
[ ! -s "$state/display" ] || fail "the virtual display is still up"
rm -f "$folder/a.png" "$folder/b.png"

say "pictures:"
for f in "$out"/run-*.png; do
  echo "  $f"
done
