#!/usr/bin/env bash
# Builds the development bundle and runs the app against a sandbox data folder
# (.sandbox/appdata) and the simulated capture daemon that the development
# bundle carries. Your real data folder is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
./scripts/build.sh

SANDBOX="$(pwd)/.sandbox"
mkdir -p "$SANDBOX/appdata"
export APPDATA="$SANDBOX/appdata"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
echo "==> data folder: $APPDATA/Quorvane"
exec "${QZ_BUILD_DIR:-build}/bundle/quorvane-zevovevor"
