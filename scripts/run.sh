#!/usr/bin/env bash
# Fresh machine to a running suite: installs what is missing, builds the deliverables
# of both architectures into build/x64/bin and build/x86/bin, and runs the suite's
# main job under Wine (scripts/run-app.sh): NorvexTablet with its driver, on a virtual
# display, with pictures of its main window in build/screens/; and ends naming the
# finished installer, build/x86/bin/Install.exe.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup-deps.sh"
"$here/scripts/build.sh" x86
"$here/scripts/build.sh" x64
echo "run: deliverables"
ls -1 "$here"/build/x64/bin/*.exe "$here"/build/x64/bin/*.dll "$here"/build/x86/bin/*.exe "$here"/build/x86/bin/*.dll 2>/dev/null | grep -v -e '/test_' -e '/peer_' -e '/PenCoreSim\.exe' -e '/InstallTestPayload\.exe' -e '/UninstallOtherBrand\.exe' || true
# The finished product: the installer of the suite (32-bit, with the whole payload).
installer="$here/build/x86/bin/Install.exe"
if [ ! -f "$installer" ]; then
  echo "run: build/x86/bin/Install.exe was not built" >&2
  exit 1
fi
# The settings program and its driver under Wine on a virtual display, with a simulated
# tablet plugged in; pictures in build/screens/.
"$here/scripts/run-app.sh" "$here/build/x64"
# The last line names the finished installer.
echo "run: the suite's installer is $installer"
