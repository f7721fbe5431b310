#!/usr/bin/env bash
# Builds the host and the baseline program and runs the host benchmarks on a
# virtual display with private D-Bus sessions (about 20 minutes).
set -euo pipefail
cd "$(dirname "$0")/../.."
export QZ_BUILD_DIR="${QZ_BUILD_DIR:-build}"
./scripts/build.sh -DQZ_BUILD_BENCH=ON
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
QZ_BUILD_DIR="$(pwd)/$QZ_BUILD_DIR"
export QZ_BUILD_DIR
# The end-to-end suites end every daemon of the user; take turns with them.
flock -o /tmp/quorvane-e2e.lock xvfb-run -a -s "-screen 0 1280x1024x24" node bench/host/host-bench.js
