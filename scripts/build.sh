#!/usr/bin/env bash
# Configures and builds the development bundle into build/ (or $QZ_BUILD_DIR).
# Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/configure.sh
BUILD_DIR="${QZ_BUILD_DIR:-build}"
echo "==> configuring ($BUILD_DIR)"
qz_configure_development "$BUILD_DIR" "$@"
echo "==> building with $(nproc) jobs"
cmake --build "$BUILD_DIR" -j"$(nproc)"
