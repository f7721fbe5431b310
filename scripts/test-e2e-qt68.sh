#!/usr/bin/env bash
# Runs the end-to-end suites (gui/tests/e2e) against the host built with
# Qt 6.8, inside the end-to-end Debian 13 root of scripts/debian13-root.sh
# (made on first use), under a virtual display with a private D-Bus, as
# scripts/test.sh runs them against Debian 12's Qt. Builds into
# build-qt68-e2e/ (or $QZ_QT68_E2E_BUILD_DIR); the update tests' releases go
# beside it. Not part of scripts/test.sh.
#
#   scripts/test-e2e-qt68.sh [TEST-FILE...]     (default: every suite)
#
# The suites end every daemon process of the user, so they take turns with
# every other end-to-end run of the machine through the same lock file.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QZ_QT68_E2E_BUILD_DIR:-build-qt68-e2e}"

if [ "${1:-}" != --in-root ]; then
  # mmdebstrap and the npm packages the suites import (the checkout's
  # node_modules/ is what Node.js finds inside the root too).
  ./scripts/install-deps.sh
  ./scripts/debian13-root.sh --e2e run ./scripts/test-e2e-qt68.sh --in-root build
  exec flock -o "${QZ_E2E_LOCK:-/tmp/quorvane-e2e.lock}" \
    ./scripts/debian13-root.sh --e2e run ./scripts/test-e2e-qt68.sh --in-root test "$@"
fi

# Inside the root.
step=$2
shift 2
if [ "$step" = build ]; then
  . scripts/lib/qt68-build.sh
  qz_qt68_build "$BUILD_DIR" -DQZ_BUILD_TESTS=OFF
  exit
fi

# The web engine's renderer sandbox refuses to run as root.
export QTWEBENGINE_DISABLE_SANDBOX=1
QZ_BUILD_DIR="$(pwd)/$BUILD_DIR"
export QZ_BUILD_DIR
[ $# -gt 0 ] || set -- gui/tests/e2e/
echo "==> end-to-end tests against Qt $(dpkg-query -W -f='${Version}' qt6-base-dev) (real host, virtual display, private D-Bus)"
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
  node --test --test-concurrency=1 --test-timeout=900000 "$@"
