#!/usr/bin/env bash
# Fresh machine to a running suite: installs what is missing, builds the deliverables
# of both architectures into build/x64/bin and build/x86/bin, and runs the suite's
# main job under Wine.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup-deps.sh"
"$here/scripts/build.sh" x86
"$here/scripts/build.sh" x64
echo "run: deliverables"
ls -1 "$here"/build/x64/bin/*.exe "$here"/build/x64/bin/*.dll "$here"/build/x86/bin/*.exe "$here"/build/x86/bin/*.dll 2>/dev/null | grep -v -e '/test_' -e '/peer_' -e '/PenCoreSim\.exe' || true
# The driver under Wine beside a settings-window stand-in, with its log.
"$here/scripts/run-driver.sh" "$here/build/x64"
