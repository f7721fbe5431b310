#!/usr/bin/env bash
# Builds the host with Qt 6.8 and runs its C++ and shell suites, inside the
# Debian 13 root of scripts/debian13-root.sh (made on first use), in a build
# folder of its own: build-qt68/ (or $QZ_QT68_BUILD_DIR). Called by
# scripts/test.sh; runs alone too. The end-to-end suites against Qt 6.8 are
# scripts/test-e2e-qt68.sh. QZ_ONLY=build or run does one stage
# (scripts/lib/stages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QZ_QT68_BUILD_DIR:-build-qt68}"

if [ "${1:-}" != --in-root ]; then
  exec ./scripts/debian13-root.sh run ./scripts/test-qt68.sh --in-root
fi

# Inside the root.
. scripts/lib/qt68-build.sh
. scripts/lib/stages.sh
if qz_builds; then qz_qt68_build "$BUILD_DIR"; fi
qz_runs || exit 0
echo "==> C++ and shell tests with Qt $(dpkg-query -W -f='${Version}' qt6-base-dev)"
cd "$BUILD_DIR"
ctest --output-on-failure --no-tests=error -j2
