#!/usr/bin/env bash
# Configures and builds one architecture: scripts/build.sh x64|x86 [build folder]
set -euo pipefail
arch="${1:-x64}"
here="$(cd "$(dirname "$0")/.." && pwd)"
case "$arch" in
  x64) toolchain=mingw-x86_64 ;;
  x86) toolchain=mingw-i686 ;;
  *) echo "usage: $0 x64|x86 [folder]" >&2; exit 2 ;;
esac
dir="${2:-$here/build/$arch}"
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/$toolchain.cmake" >/dev/null
cmake --build "$dir"
