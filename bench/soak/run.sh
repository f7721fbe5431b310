#!/usr/bin/env bash
# The soak benchmark: the real host on a linked install, hidden for
# SOAK_MINUTES (default 60) with the daemon's supervisor killed at random and
# the window opened now and then (see soak-bench.js). It takes the end-to-end
# lock, since it runs the simulated daemon for a long time.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/build.sh
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
QZ_BUILD_DIR="$(pwd)/${QZ_BUILD_DIR:-build}"
export QZ_BUILD_DIR
flock -o "${QZ_E2E_LOCK:-/tmp/quorvane-e2e.lock}" \
  xvfb-run -a -s "-screen 0 1280x1024x24" node bench/soak/soak-bench.js
