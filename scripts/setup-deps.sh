#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build and test the suite:
# the mingw-w64 toolchains, Wine, and the jsoncpp / minizip sources (Debian source
# packages, fetched once into a cache), and what the windows need: a virtual display,
# fonts, and rsvg-convert for the art. Safe to run again: every step is skipped when done.
set -euo pipefail

PKGS=(cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
      libz-mingw-w64-dev googletest wine wine64 python3 zip dpkg-dev
      xvfb xcompmgr x11-utils imagemagick xdotool fonts-wine fonts-wqy-microhei librsvg2-bin
      openssl osslsigncode)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

# Source packages need a source entry for the running release: derived from the
# machine's own package sources (the mirror its binary packages come from) when none
# is configured yet.
need_src=0
CACHE="${NORVEX_DEPS_CACHE:-$HOME/.cache/norvex-deps}"
mkdir -p "$CACHE"
ls "$CACHE"/libjsoncpp_*.orig.tar.* >/dev/null 2>&1 || need_src=1
ls "$CACHE"/zlib_*.orig.tar.* >/dev/null 2>&1 || need_src=1

if [ "$need_src" -eq 1 ]; then
  added="$($SUDO bash "$(dirname "$0")/apt-source-entry.sh" --write)"
  [ -z "$added" ] || echo "setup: $added"
fi

if [ "${#missing[@]}" -gt 0 ] || [ "$need_src" -eq 1 ]; then
  echo "setup: apt-get update"
  $SUDO apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ "$need_src" -eq 1 ]; then
  echo "setup: fetching jsoncpp and zlib sources into $CACHE"
  (cd "$CACHE" && apt-get source --download-only libjsoncpp zlib >/dev/null)
fi
echo "setup: done"
