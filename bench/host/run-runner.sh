#!/usr/bin/env bash
# Builds the host and runs the daemon-runner benchmarks on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/../.."
export QZ_BUILD_DIR="${QZ_BUILD_DIR:-build}"
./scripts/build.sh
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
QZ_BUILD_DIR="$(pwd)/$QZ_BUILD_DIR"
export QZ_BUILD_DIR
xvfb-run -a -s "-screen 0 1280x1024x24" node bench/host/runner-bench.js
