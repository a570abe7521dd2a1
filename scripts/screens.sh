#!/usr/bin/env bash
# Renders every window of the suite, in its representative states, to
# build/screens/<window>-<state>.png, and refreshes the few pictures the README shows
# (docs/screens/).
#
# The pictures come from the screens test groups (ctest label "screens"):
#   tests/screens_<name>/          headless: the kit's own painting into memory
#   tests/display_screens_<name>/  the virtual display: real windows read back from the screen
# Each group's tests hand their pictures to SaveScreen (tests/support/Screens.h), which
# writes them to the folder named by NORVEX_SCREENS. The test run starts and stops the Wine
# prefixes and the virtual display itself.
#
#   scripts/screens.sh            build build/x64 when needed, then render everything
#   scripts/screens.sh -R menu    only the screens groups whose name matches "menu"
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/x64"
out="$here/build/screens"

if [ ! -f "$build/build.ninja" ]; then
  "$here/scripts/build.sh" x64
else
  cmake --build "$build" -- -j4
fi

rm -rf "$out"
mkdir -p "$out"
# Wine maps Z: to the Linux root.
export NORVEX_SCREENS="Z:$(echo "$out" | tr '/' '\\')"
cd "$build"
trap './wine-prefix.sh stop >/dev/null 2>&1; ./wine-input-prefix.sh stop >/dev/null 2>&1; ./wine-x11-prefix.sh stop >/dev/null 2>&1; true' EXIT
ctest -L screens -j 4 --output-on-failure "$@"
# The contact sheets of the skins (build/screens/art-<skin>.png).
if ninja -C "$build" -t query art_sheets >/dev/null 2>&1; then
  cmake --build "$build" --target art_sheets -- -j4 >/dev/null
fi

# The README's pictures: small, committed, regenerated here.
readme_pictures=(
  basedialog-default
  controls-states
  menu-submenu
  promo-popup
)
mkdir -p "$here/docs/screens"
for name in "${readme_pictures[@]}"; do
  if [ -f "$out/$name.png" ]; then
    cp "$out/$name.png" "$here/docs/screens/$name.png"
  fi
done

count=$(find "$out" -name '*.png' | wc -l)
echo "screens: $count pictures in $out"
