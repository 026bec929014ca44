#!/usr/bin/env bash
# Sets up whatever is missing, builds the Windows program and starts it under
# Wine (on a virtual display when none is set).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh >/dev/null
cmake --preset win64 >/dev/null
cmake --build --preset win64
. tools/xvfb.sh
trap lumivarta_stop_xvfb EXIT
tools/wine-run build/win64/bin/Lumivarta.exe
